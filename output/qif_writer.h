// The QIF output: one field per line.
#pragma once

#include <string_view>

#include "base/conversion_options.h"
#include "base/text.h"
#include "channel/channel.h"
#include "output/line_copy.h"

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
/// T line, which carries the whole amount (up to 256 bytes), and with FullCategories an L or
/// S line, which carries the whole name. With ImportReady the T and $ lines lose their
/// trailing spaces. Every code is one byte but C*; the test on that byte is all a line pays
/// for these rules.
[[gnu::always_inline]] inline void WriteQifLine(OutputChannel& out,
                                                const ConversionOptions& options,
                                                std::string_view code, std::string_view text) {
  char kind = code.size() == 1 ? code[0] : 0;
  bool whole = kind == 'T' || (options.FullCategories && (kind == 'L' || kind == 'S'));
  if (!whole) text = text.substr(0, Text::kMax - code.size());
  if (options.ImportReady && (kind == 'T' || kind == '$')) text = WithoutTrailingSpaces(text);
  PutQifLine(out, code, text);
}
[[gnu::always_inline]] inline void WriteQifLine(OutputChannel& out,
                                                const ConversionOptions& options,
                                                std::string_view code, const Text& text) {
  WriteQifLine(out, options, code, text.view());
}

}  // namespace ledgrix
