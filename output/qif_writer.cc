// Writing QIF lines through the output buffer.
#include "output/qif_writer.h"

#include <cstring>

namespace ledgrix {
namespace {

bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

bool HoldsLineEndByteExactly(std::string_view text) {
  for (char c : text) {
    if (IsLineEndByte(c)) return true;
  }
  return false;
}

// The line with each 13 and 10 of its text written as a space.
[[gnu::noinline]] void PutMendedLine(OutputChannel& out, std::string_view code,
                                     std::string_view body) {
  char mended[Text::kMax];
  size_t n = body.size() < sizeof mended ? body.size() : sizeof mended;
  for (size_t i = 0; i < n; ++i) mended[i] = IsLineEndByte(body[i]) ? ' ' : body[i];
  out.PutLine(code, std::string_view(mended, n));
}

}  // namespace

std::string_view WithoutTrailingSpaces(std::string_view amount) {
  size_t end = amount.size();
  while (end > 0 && (amount[end - 1] == ' ' || amount[end - 1] == '\r' || amount[end - 1] == '\n'))
    --end;
  return amount.substr(0, end);
}

// A 13 or 10 of a line's text would end the line early and let the rest of the text pass for
// lines of its own (a forged record, say): each is written as a space.
void PutQifLineThroughChannel(OutputChannel& out, std::string_view code, std::string_view body) {
  if (HoldsLineEndByteExactly(body)) {
    PutMendedLine(out, code, body);
  } else {
    out.PutLine(code, body);
  }
}

}  // namespace ledgrix
