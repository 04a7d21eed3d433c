// The registries of adjusted category names: ordered sets of their own copies of texts.
#pragma once

#include <set>
#include <string>

#include "run/text.h"

namespace ledgrix {

/// An ordered set of texts, each its own copy, in CompareText order (unsigned bytes, a prefix
/// before the longer text), each text once. Adding costs a logarithmic number of
/// comparisons; there is no cap on the count.
class SortedTextSet {
 public:
  /// Adds a copy of `text` at its place unless an equal text is present.
  void Add(const Text& text) { texts_.emplace(text.view()); }
  size_t Count() const { return texts_.size(); }
  /// Frees every text.
  void Release() { texts_.clear(); }

  // std::string compares its bytes as unsigned values, shorter prefix first: the order of
  // CompareText.
  using const_iterator = std::set<std::string>::const_iterator;
  const_iterator begin() const { return texts_.begin(); }
  const_iterator end() const { return texts_.end(); }

 private:
  std::set<std::string> texts_;
};

}  // namespace ledgrix
