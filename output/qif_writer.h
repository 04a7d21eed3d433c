// The QIF output: one field per line, and the flush of a held line-mode transaction.
#pragma once

#include <string_view>

#include "run/conversion.h"

namespace ledgrix {

/// Writes `code`, `body` and 13 10 to `out`, each 13 and 10 of the body as a space: the one
/// writer of QIF lines, whatever cuts the caller has made.
void PutQifLine(OutputChannel& out, std::string_view code, std::string_view body);

/// An amount without the spaces behind it, which readers of today take as a zero amount.
/// A 13 or 10 there counts as the space it is written as.
inline std::string_view WithoutTrailingSpaces(std::string_view amount) {
  size_t end = amount.find_last_not_of(" \r\n");
  return amount.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

/// Writes the line `code` + `text` and 13 10 to OutFile. The line is cut to 255 bytes,
/// except a T line, which carries the whole amount (up to 256 bytes), and with
/// FullCategories an L or S line, which carries the whole name. With ImportReady the T and $
/// lines lose their trailing spaces.
inline void WriteQifLine(Conversion& run, std::string_view code, std::string_view text) {
  // The join of code and text keeps its first 255 bytes; the T line keeps the whole amount,
  // and with whole category names the L and S lines keep the whole name.
  bool whole = code == "T" || (run.state.FullCategories && (code == "L" || code == "S"));
  if (!whole) text = text.substr(0, Text::kMax - code.size());
  if (run.state.ImportReady && (code == "T" || code == "$")) text = WithoutTrailingSpaces(text);
  PutQifLine(run.out, code, text);
}
inline void WriteQifLine(Conversion& run, std::string_view code, const Text& text) {
  WriteQifLine(run, code, text.view());
}

/// With ImportReady: the account block (when an account is named) and the !Type: line that
/// import-ready readers need before the first record. Written as given, not cut.
void WriteImportHeader(Conversion& run);

/// Line mode: writes the held P, A and M lines and ^ of the open transaction, then closes
/// it. Writes nothing when no payee is held.
void FlushTransaction(Conversion& run);

}  // namespace ledgrix
