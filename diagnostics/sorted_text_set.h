// The registries of adjusted category names: sets of their own copies of texts, listed in
// byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "platform/keyed_hash.h"

namespace ledgrix {

/// A set of texts, each its own copy and each once, listed in CompareText order (unsigned
/// bytes, a prefix before the longer text). The same names recur on many category lines, so
/// membership is one probe of an open hash table that copies nothing; the order is made
/// once, for the report. The hash is keyed afresh in each run, so that no export can make its
/// names share places on purpose. The copies are packed into large blocks, so that many
/// distinct names cost little memory and no allocation of their own. There is no cap on the
/// count.
class SortedTextSet {
 public:
  /// Adds a copy of `text` unless an equal text is present; true when it was added.
  bool Add(std::string_view text);
  bool Add(const Text& text) { return Add(text.view()); }
  size_t Count() const { return count_; }
  /// The places of the table looked at so far, when adding and when growing it (and not
  /// reset by Release): the work the set has done, which names that shared a hash would make
  /// grow with the square of their count.
  size_t Probes() const { return probes_; }
  /// Frees every text; every view InOrder gave dies with them.
  void Release();

  /// The texts in ascending order. std::string_view compares its bytes as unsigned values,
  /// shorter prefix first: the order of CompareText. The views point into the set's own
  /// blocks: they stay valid while texts are added and die at Release or with the set.
  std::vector<std::string_view> InOrder() const;

 private:
  static constexpr size_t kBlockSize = 1 << 16;  // holds 257 texts of the longest kind

  // One place of the table: a stored text (none while `bytes` is null) and its hash.
  struct Slot {
    const char* bytes = nullptr;
    uint32_t hash = 0;
    uint32_t size = 0;
  };

  // Copies the bytes into the current block, starting a new one when they do not fit.
  const char* Store(std::string_view bytes);
  // Doubles the table and puts every text in its new place.
  void Grow();

  std::vector<Slot> slots_;  // a power of two long, never more than half full
  size_t count_ = 0;
  size_t probes_ = 0;
  const HashKey* key_ = &ProcessHashKey();
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t room_ = 0;
};

}  // namespace ledgrix
