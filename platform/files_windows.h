// The rules of files_windows.cc that need no file: what the log may be, and how two last
// name parts compare. Declared here so that the tests can give them any attributes.
#pragma once

#include <cstdint>
#include <string>

namespace ledgrix {

/// What a look at a name finds without following a link: whether it is a file on a disk (not
/// a device such as NUL or a pipe), its attributes (FILE_ATTRIBUTE_*) and its number of names.
struct FileFacts {
  bool disk_file = false;
  uint32_t attributes = 0;
  uint32_t links = 0;
};

/// True when the log must never be written through what `facts` describe: a link or other
/// reparse point (to a folder too), a device, or a file with more than one name. A folder
/// itself is not refused here; its create fails later with its own report.
bool IsRefusedAsLog(const FileFacts& facts);

/// True when two last name parts (UTF-8) name one entry of a folder: Windows compares them
/// without case, in its own upper-case table.
bool SameNamePart(const std::string& a, const std::string& b);

}  // namespace ledgrix
