// The QIF output: one field per line.
#pragma once

#include <cstddef>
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
/// line writer under the amount, category and text writers below (which make the cuts) and
/// the flush's held lines (cut when they were held). The code is one of the program's own. Inline,
/// so that each caller's code is copied as the constant it is: where the buffer has room and no
/// charset translates, the line is copied straight into it and tested for 13 and 10 on the way.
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

// The three writers of QIF lines, each with its own cut and trim rule, all over PutQifLine.
// A line is cut to 255 bytes, code included, as a joined text is, except where a writer says
// otherwise. The amount and category writers take their code as a template argument, so that
// each line's rule is settled where it is written, with nothing tested per line but the
// option that changes it.

/// The first `most` bytes of `text`, or all of it when it is shorter: a cut with no bound to
/// check, so that it stays inline in every writer.
[[gnu::always_inline]] inline std::string_view CutTo(std::string_view text, size_t most) {
  return std::string_view(text.data(), text.size() < most ? text.size() : most);
}

/// The one-byte code `kCode` as a constant text, as a literal code is.
template <char kCode>
inline constexpr char kQifCode[2] = {kCode, 0};

/// An amount line: T carries the whole amount (up to 256 bytes with its code); a $ line is
/// cut at 255. With ImportReady both lose their trailing spaces, after the cut.
template <char kCode>
[[gnu::always_inline]] inline void WriteAmountLine(OutputChannel& out,
                                                   const ConversionOptions& options,
                                                   std::string_view amount) {
  static_assert(kCode == 'T' || kCode == '$', "an amount line is a T or a $ line");
  if constexpr (kCode == '$') amount = CutTo(amount, Text::kMax - 1);
  if (options.ImportReady) amount = WithoutTrailingSpaces(amount);
  PutQifLine(out, std::string_view(kQifCode<kCode>, 1), amount);
}

/// A category line, L or S: cut at 255, or with FullCategories the whole name, like the T
/// line its amount.
template <char kCode>
[[gnu::always_inline]] inline void WriteCategoryLine(OutputChannel& out,
                                                     const ConversionOptions& options,
                                                     std::string_view name) {
  static_assert(kCode == 'L' || kCode == 'S', "a category line is an L or an S line");
  if (!options.FullCategories) name = CutTo(name, Text::kMax - 1);
  PutQifLine(out, std::string_view(kQifCode<kCode>, 1), name);
}

/// Any other line (D, N, C*, P, A, M, E, ^): `code` and `text` cut at 255 together.
[[gnu::always_inline]] inline void WriteTextLine(OutputChannel& out, std::string_view code,
                                                 std::string_view text) {
  PutQifLine(out, code, CutTo(text, Text::kMax - code.size()));
}

}  // namespace ledgrix
