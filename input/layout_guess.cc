// The layout guess: a few hundred lines of the export's start, classified by their first bytes.
#include "input/layout_guess.h"

#include <algorithm>
#include <cstring>

namespace ledgrix {
namespace {

constexpr std::string_view kAddressPrefix = "\"\",\"\",\"\",\"\",\"";

// The length of a quoted date at the start of `line` (a quote, digits, spaces and slashes, a
// quote), or 0 when the line does not begin with one.
size_t QuotedDateLength(std::string_view line) {
  if (line.size() < 2 || line[0] != '"') return 0;
  size_t i = 1;
  while (i < line.size() &&
         ((line[i] >= '0' && line[i] <= '9') || line[i] == ' ' || line[i] == '/'))
    ++i;
  if (i == 1 || i >= line.size() || line[i] != '"') return 0;
  return i + 1;
}

bool IsLineLayoutLine(std::string_view line) {
  if (line.substr(0, kAddressPrefix.size()) == kAddressPrefix) return true;
  size_t date = QuotedDateLength(line);
  return date > 0 && date + 1 < line.size() && line[date] == ',' && line[date + 1] != ' ';
}

bool IsStreamLayoutLine(std::string_view line) {
  if (line.substr(0, 5) == "     ") return true;
  size_t date = QuotedDateLength(line);
  return date > 0 && date + 1 < line.size() && line[date] == ',' && line[date + 1] == ' ';
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

LayoutGuess GuessLayout(std::string_view head) {
  // The title line is the export's own heading, whatever it holds.
  size_t at = 0;
  while (at < head.size() && !IsLineEnd(head[at])) ++at;
  bool line_layout = false, stream_layout = false;
  int looked_at = 0;
  while (at < head.size() && looked_at < kGuessLines) {
    while (at < head.size() && IsLineEnd(head[at])) ++at;
    size_t end = at;
    while (end < head.size() && !IsLineEnd(head[end])) ++end;
    if (end == at) break;
    std::string_view line = head.substr(at, end - at);
    line_layout = line_layout || IsLineLayoutLine(line);
    stream_layout = stream_layout || IsStreamLayoutLine(line);
    ++looked_at;
    at = end;
  }
  if (line_layout && !stream_layout) return LayoutGuess::kLine;
  if (stream_layout && !line_layout) return LayoutGuess::kStream;
  return LayoutGuess::kUnknown;
}

void ReadExportHead(ByteSource& source, std::string& head) {
  head.clear();
  int lines = -1;  // the title line does not count
  bool in_line = false;
  char block[4096];
  while (head.size() < kGuessBytes && lines < kGuessLines) {
    size_t n = source.Read(reinterpret_cast<unsigned char*>(block),
                           std::min(sizeof block, kGuessBytes - head.size()));
    if (n == 0) return;
    for (size_t i = 0; i < n; ++i) {
      if (IsLineEnd(block[i])) {
        if (in_line || lines < 0) ++lines;
        in_line = false;
      } else {
        in_line = true;
      }
    }
    head.append(block, n);
  }
}

size_t PrefixedSource::Read(unsigned char* buffer, size_t capacity) {
  if (pos_ < prefix_.size()) {
    size_t n = std::min(capacity, prefix_.size() - pos_);
    std::memcpy(buffer, prefix_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  return rest_->Read(buffer, capacity);
}

}  // namespace ledgrix
