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

void Store(unsigned char* p, uint64_t word, size_t n) { std::memcpy(p, &word, n); }

// The bytes of the word that are below 14 (13 and 10 among them; almost no byte of a QIF line
// is), as their high bits: exact for whether there is one, not for which.
uint64_t BytesBelow14(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  return (word - kOnes * 14) & ~word & kHighBits;
}

bool HoldsLineEndByteExactly(std::string_view text) {
  for (char c : text) {
    if (IsLineEndByte(c)) return true;
  }
  return false;
}

// Copies `n` bytes to `to` and tells whether one of them may be a 13 or a 10. Every line is
// copied so, eight bytes at a time (the last word overlapping the one before) and four at a
// time below eight, reading and writing only the n bytes.
bool CopyNotingLineEnds(unsigned char* to, const char* from, size_t n) {
  if (n >= 8) {
    uint64_t low = 0;
    for (size_t at = 0; at + 8 < n; at += 8) {
      uint64_t word = Load(from + at, 8);
      Store(to + at, word, 8);
      low |= BytesBelow14(word);
    }
    uint64_t last = Load(from + n - 8, 8);
    Store(to + n - 8, last, 8);
    return (low | BytesBelow14(last)) != 0;
  }
  if (n >= 4) {
    uint64_t head = Load(from, 4);
    uint64_t tail = Load(from + n - 4, 4);
    Store(to, head, 4);
    Store(to + n - 4, tail, 4);
    return BytesBelow14(head | tail << 32) != 0;
  }
  bool low = false;
  for (size_t i = 0; i < n; ++i) {
    to[i] = static_cast<unsigned char>(from[i]);
    low |= to[i] < 14;
  }
  return low;
}

// The line with each 13 and 10 of its text written as a space.
[[gnu::noinline]] void PutMendedLine(OutputChannel& out, std::string_view code,
                                     std::string_view body) {
  char mended[Text::kMax];
  size_t n = body.size() < sizeof mended ? body.size() : sizeof mended;
  for (size_t i = 0; i < n; ++i) mended[i] = IsLineEndByte(body[i]) ? ' ' : body[i];
  out.PutLine(code, std::string_view(mended, n));
}

// The line where it cannot be copied straight into the buffer, or must be mended.
[[gnu::noinline]] void PutLineThroughChannel(OutputChannel& out, std::string_view code,
                                             std::string_view body) {
  if (HoldsLineEndByteExactly(body)) {
    PutMendedLine(out, code, body);
  } else {
    out.PutLine(code, body);
  }
}

}  // namespace

// The one writer of QIF lines. A 13 or 10 of the line's text would end the line early and let
// the rest of the text pass for lines of its own (a forged record, say): each is written as a
// space. The line's code is one of the program's own. Where the buffer has room and no
// charset translates, the line is copied straight into it and tested on the way.
void PutQifLine(OutputChannel& out, std::string_view code, std::string_view body) {
  size_t size = code.size() + body.size() + 2;
  if (unsigned char* to = out.Room(size)) {
    for (size_t i = 0; i < code.size(); ++i) to[i] = static_cast<unsigned char>(code[i]);
    if (!CopyNotingLineEnds(to + code.size(), body.data(), body.size()) ||
        !HoldsLineEndByteExactly(body)) {
      to[size - 2] = '\r';
      to[size - 1] = '\n';
      out.Commit(size);
      return;
    }
  }
  PutLineThroughChannel(out, code, body);
}

namespace {

void WriteHeldLine(Conversion& run, std::string_view line) { PutQifLine(run.out, "", line); }

}  // namespace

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
  if (!s.HeldPayee.empty()) WriteQifLine(run, "^", "");
  s.HeldPayee.Clear();
  s.InTxn = false;
  s.CategoryWritten = false;
  s.FieldText.Clear();
  s.TxnAmount.Clear();
  s.SplitAmount.Clear();
}

}  // namespace ledgrix
