// The text operations with their edge rules: every cut, join and comparison of texts.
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

Text JoinText(const Text& a, const Text& b) {
  Text result = a;
  result.Append(b);
  return result;
}

int CompareText(const Text& a, const Text& b) {
  int common = std::min(a.size(), b.size());
  int diff = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (diff != 0) return diff;
  return a.size() - b.size();
}

}  // namespace ledgrix
