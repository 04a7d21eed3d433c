// The text operations with their edge rules: every cut, search, join and comparison of texts.
#include "run/text.h"

#include <algorithm>

namespace ledgrix {

Text Substring(const Text& text, int start, int count) {
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  Text result;
  if (start > text.size()) return result;
  int n = std::min(count, text.size() - start + 1);
  result.Assign(text.view().substr(start - 1, n));
  return result;
}

int FindText(const Text& piece, const Text& text) {
  if (piece.empty() || piece.size() > text.size()) return 0;
  size_t at = text.view().find(piece.view());
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

Text JoinText(const Text& a, const Text& b) {
  Text result = a;
  result.Append(b);
  return result;
}

void DeleteText(Text& text, int at, int count) {
  if (count <= 0 || at <= 0 || at > Text::kMax || at > text.size()) return;
  count = std::min(count, Text::kMax);
  Text rest = Substring(text, at + count, Text::kMax);
  text.Truncate(at - 1);
  text.Append(rest);
}

void InsertText(const Text& piece, Text& text, int at) {
  if (at < 1) at = 1;
  Text rest = Substring(text, at, Text::kMax);
  text.Truncate(std::min(at - 1, text.size()));
  text.Append(piece);
  text.Append(rest);
}

int CompareText(const Text& a, const Text& b) {
  int common = std::min(a.size(), b.size());
  int diff = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (diff != 0) return diff;
  return a.size() - b.size();
}

}  // namespace ledgrix
