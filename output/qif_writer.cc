// Writing QIF lines through the output buffer, and the line-mode transaction flush.
#include "output/qif_writer.h"

#include <cstdint>
#include <cstring>

namespace ledgrix {
namespace {

bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

uint64_t Load(const char* p, size_t n) {
  uint64_t word = 0;
  std::memcpy(&word, p, n);
  return word;
}

// True when a byte of the word is below 14 (13 and 10 among them; almost no byte of a QIF
// line is). Exact for the word as a whole, not for which byte it is.
bool HasByteBelow14(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  return ((word - kOnes * 14) & ~word & kHighBits) != 0;
}

bool HoldsLineEndByteExactly(std::string_view text) {
  for (char c : text) {
    if (IsLineEndByte(c)) return true;
  }
  return false;
}

// True when `text` holds a 13 or a 10. Every line is tested, so the test takes the text eight
// bytes at a time (the last word overlapping the one before) and four at a time below eight.
bool HoldsLineEndByte(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  if (n >= 8) {
    for (size_t at = 0; at + 8 <= n; at += 8) {
      if (HasByteBelow14(Load(p + at, 8))) return HoldsLineEndByteExactly(text);
    }
    return HasByteBelow14(Load(p + n - 8, 8)) && HoldsLineEndByteExactly(text);
  }
  if (n >= 4) {
    uint64_t both = Load(p, 4) | Load(p + n - 4, 4) << 32;
    return HasByteBelow14(both) && HoldsLineEndByteExactly(text);
  }
  return HoldsLineEndByteExactly(text);
}

// The line with each 13 and 10 of its text written as a space.
[[gnu::noinline]] void PutMendedLine(Conversion& run, std::string_view code,
                                     std::string_view body) {
  char mended[Text::kMax];
  size_t n = body.size() < sizeof mended ? body.size() : sizeof mended;
  for (size_t i = 0; i < n; ++i) mended[i] = IsLineEndByte(body[i]) ? ' ' : body[i];
  run.out.PutLine(code, std::string_view(mended, n));
}

// The one writer of QIF lines. A 13 or 10 of the line's text would end the line early and let
// the rest of the text pass for lines of its own (a forged record, say): each is written as a
// space. The line's code is one of the program's own.
void PutQifLine(Conversion& run, std::string_view code, std::string_view body) {
  if (HoldsLineEndByte(body)) {
    PutMendedLine(run, code, body);
  } else {
    run.out.PutLine(code, body);
  }
}

void WriteHeldLine(Conversion& run, std::string_view line) { PutQifLine(run, "", line); }

// An amount without the spaces behind it, which readers of today take as a zero amount.
// A 13 or 10 there counts as the space it is written as.
std::string_view WithoutTrailingSpaces(std::string_view amount) {
  size_t end = amount.find_last_not_of(" \r\n");
  return amount.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

void WriteQifLine(Conversion& run, std::string_view code, const Text& text) {
  // The join of code and text keeps its first 255 bytes; the T line keeps the whole amount,
  // and with whole category names the L and S lines keep the whole name.
  bool whole = code == "T" || (run.state.FullCategories && (code == "L" || code == "S"));
  std::string_view body = text.view();
  if (!whole) body = body.substr(0, Text::kMax - code.size());
  if (run.state.ImportReady && (code == "T" || code == "$")) body = WithoutTrailingSpaces(body);
  PutQifLine(run, code, body);
}

// The header is written as given on the command line: never through the character set.
void WriteImportHeader(Conversion& run) {
  if (!run.AccountName.empty()) {
    run.out.PutRawLine("!Account", "");
    run.out.PutRawLine("N", run.AccountName);
    run.out.PutRawLine("T", run.AccountType);
    run.out.PutRawLine("^", "");
  }
  run.out.PutRawLine("!Type:", run.AccountType);
}

void FlushTransaction(Conversion& run) {
  ConversionState& s = run.state;
  s.LinePos = 1;
  if (!s.HeldPayee.empty()) WriteHeldLine(run, s.HeldPayee.view());
  for (int64_t k = 0; k < s.HeldAddress.Count(); ++k) {
    if (!s.HeldAddress[k].empty()) WriteHeldLine(run, s.HeldAddress[k]);
  }
  for (int64_t k = 0; k < s.HeldMemo.Count(); ++k) {
    if (!s.HeldMemo[k].empty()) WriteHeldLine(run, s.HeldMemo[k]);
  }
  s.HeldAddress.Clear();
  s.HeldMemo.Clear();
  s.HeldLinesFull = false;
  if (!s.HeldPayee.empty()) WriteQifLine(run, "^", Text());
  s.HeldPayee.Clear();
  s.InTxn = false;
  s.CategoryWritten = false;
  s.FieldText.Clear();
  s.TxnAmount.Clear();
  s.SplitAmount.Clear();
}

}  // namespace ledgrix
