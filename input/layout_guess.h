// Telling the two export layouts apart from the export itself, for runs that are not asked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "channel/channel.h"

namespace ledgrix {

enum class LayoutGuess { kLine, kStream, kUnknown };

/// How many non-empty lines after the title line the guess looks at, and how many bytes it
/// reads at most to find them.
constexpr int kGuessLines = 200;
constexpr size_t kGuessBytes = 1 << 20;

/// The layout that the lines of `head` (the start of an export, title line included) show:
/// line layout when some line begins with the address or memo prefix or with a quoted date
/// whose closing quote is followed by a comma and a character other than a space; stream
/// layout when some line has a quoted date followed by a comma and a space, or begins with
/// five or more spaces. A layout is chosen only when the other has no such line.
LayoutGuess GuessLayout(std::string_view head);

/// Reads the start of `source` that GuessLayout needs into `head`: the title line and up to
/// kGuessLines non-empty lines after it, at most kGuessBytes. A line ends at 13 or 10.
void ReadExportHead(ByteSource& source, std::string& head);

/// A source that gives the bytes already read, then the rest of another source: the export
/// is converted whole after its start was looked at, also when it cannot be read twice.
class PrefixedSource : public ByteSource {
 public:
  PrefixedSource(std::string prefix, ByteSource* rest) : prefix_(std::move(prefix)), rest_(rest) {}
  size_t Read(unsigned char* buffer, size_t capacity) override;
  void Close() override { rest_->Close(); }

 private:
  std::string prefix_;
  size_t pos_ = 0;
  ByteSource* rest_;
};

}  // namespace ledgrix
