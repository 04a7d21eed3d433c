// The registries of adjusted category names: sets of their own copies of texts, listed in
// byte order.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "run/text.h"

namespace ledgrix {

/// A set of texts, each its own copy and each once, listed in CompareText order (unsigned
/// bytes, a prefix before the longer text). The same names recur on many category lines, so
/// membership is a hash lookup that copies nothing; the order is made once, for the report.
/// The copies are packed into large blocks, so that many distinct names cost little memory
/// and no allocation of their own. There is no cap on the count.
class SortedTextSet {
 public:
  /// Adds a copy of `text` unless an equal text is present.
  void Add(const Text& text) {
    std::string_view bytes = text.view();
    if (texts_.find(bytes) == texts_.end()) texts_.insert(Store(bytes));
  }
  size_t Count() const { return texts_.size(); }
  /// Frees every text; every view InOrder gave dies with them.
  void Release() {
    std::unordered_set<std::string_view>().swap(texts_);
    blocks_.clear();
    room_ = 0;
  }

  /// The texts in ascending order. std::string_view compares its bytes as unsigned values,
  /// shorter prefix first: the order of CompareText. The views point into the set's own
  /// blocks: they stay valid while texts are added and die at Release or with the set.
  std::vector<std::string_view> InOrder() const {
    std::vector<std::string_view> ordered(texts_.begin(), texts_.end());
    std::sort(ordered.begin(), ordered.end());
    return ordered;
  }

 private:
  static constexpr size_t kBlockSize = 1 << 16;  // holds 257 texts of the longest kind

  // Copies the bytes into the current block, starting a new one when they do not fit.
  std::string_view Store(std::string_view bytes) {
    if (bytes.size() > room_) {
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      room_ = kBlockSize;
    }
    char* copy = blocks_.back().get() + (kBlockSize - room_);
    std::memcpy(copy, bytes.data(), bytes.size());
    room_ -= bytes.size();
    return std::string_view(copy, bytes.size());
  }

  std::unordered_set<std::string_view> texts_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t room_ = 0;
};

}  // namespace ledgrix
