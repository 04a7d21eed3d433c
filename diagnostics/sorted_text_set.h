// The registries of adjusted category names: sets of their own copies of texts, listed in
// byte order.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "run/text.h"

namespace ledgrix {

/// A set of texts, each its own copy and each once, listed in CompareText order (unsigned
/// bytes, a prefix before the longer text). The same names recur on many category lines, so
/// membership is a hash lookup that copies nothing; the order is made once, for the report.
/// There is no cap on the count.
class SortedTextSet {
 public:
  /// Adds a copy of `text` unless an equal text is present.
  void Add(const Text& text) {
    std::string_view bytes = text.view();
    if (texts_.find(bytes) == texts_.end()) texts_.emplace(bytes);
  }
  size_t Count() const { return texts_.size(); }
  /// Frees every text.
  void Release() {
    texts_.clear();
    texts_.rehash(0);
  }

  /// The texts in ascending order. std::string_view compares its bytes as unsigned values,
  /// shorter prefix first: the order of CompareText.
  std::vector<std::string_view> InOrder() const {
    std::vector<std::string_view> ordered(texts_.begin(), texts_.end());
    std::sort(ordered.begin(), ordered.end());
    return ordered;
  }

 private:
  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
  };
  std::unordered_set<std::string, BytesHash, std::equal_to<>> texts_;
};

}  // namespace ledgrix
