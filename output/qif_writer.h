// The QIF output: one field per line, and the flush of a held line-mode transaction.
#pragma once

#include <string_view>

#include "output/line_copy.h"
#include "run/conversion.h"

namespace ledgrix {

/// PutQifLine where the line cannot be copied straight into the buffer (no room, or a
/// charset translates) or may hold a 13 or a 10.
void PutQifLineThroughChannel(OutputChannel& out, std::string_view code, std::string_view body);

/// Writes `code`, `body` and 13 10 to `out`, each 13 and 10 of the body as a space: the one
/// writer of QIF lines, whatever cuts the caller has made. The code is one of the program's
/// own. Inline, so that each caller's code is copied as the constant it is: where the buffer
/// has room and no charset translates, the line is copied straight into it and tested for
/// 13 and 10 on the way.
[[gnu::always_inline]] inline void PutQifLine(OutputChannel& out, std::string_view code,
                                              std::string_view body) {
  size_t size = code.size() + body.size() + 2;
  if (unsigned char* to = out.Room(size)) {
    if (!line_copy::CopyNotingLineEnds(to + code.size(), body.data(), body.size())) {
      for (size_t i = 0; i < code.size(); ++i) to[i] = static_cast<unsigned char>(code[i]);
      to[size - 2] = '\r';
      to[size - 1] = '\n';
      out.Commit(size);
      return;
    }
  }
  PutQifLineThroughChannel(out, code, body);
}

/// An amount without the spaces behind it, which readers of today take as a zero amount.
/// A 13 or 10 there counts as the space it is written as. Not inline: only import-ready
/// files take it.
std::string_view WithoutTrailingSpaces(std::string_view amount);

/// Writes the line `code` + `text` and 13 10 to `out`. The line is cut to 255 bytes, except a
/// T line, which carries the whole amount (up to 256 bytes), and with whole names an L or S
/// line, which carries the whole name. With trimmed amounts the T and $ lines lose their
/// trailing spaces. Every code is one byte but C*; the test on that byte is all a line pays
/// for these rules.
[[gnu::always_inline]] inline void WriteQifLine(OutputChannel& out, QifForm form,
                                                std::string_view code, std::string_view text) {
  char kind = code.size() == 1 ? code[0] : 0;
  bool whole = kind == 'T' || (form.whole_names && (kind == 'L' || kind == 'S'));
  if (!whole) text = text.substr(0, Text::kMax - code.size());
  if (form.trimmed_amounts && (kind == 'T' || kind == '$')) text = WithoutTrailingSpaces(text);
  PutQifLine(out, code, text);
}
[[gnu::always_inline]] inline void WriteQifLine(OutputChannel& out, QifForm form,
                                                std::string_view code, const Text& text) {
  WriteQifLine(out, form, code, text.view());
}

/// With ImportReady: the account block (when an account is named) and the !Type: line that
/// import-ready readers need before the first record. Written as given, not cut.
void WriteImportHeader(Conversion& run);

/// Writes the $ line of the split line before, when it is held (see HeldSplitAmount).
inline void WriteHeldSplitAmount(Conversion& run) {
  ConversionState& s = run.state;
  if (!s.SplitAmountHeld) return;
  s.SplitAmountHeld = false;
  WriteQifLine(run.out, s.Form, "$", s.HeldSplitAmount);
}

/// Line mode: writes a held $ line, the held P, A and M lines and ^ of the open transaction,
/// then closes it. Writes nothing more when no payee is held.
void FlushTransaction(Conversion& run);

}  // namespace ledgrix
