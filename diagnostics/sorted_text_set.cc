// The registries' table of texts: open addressing over a keyed hash of their bytes.
#include "diagnostics/sorted_text_set.h"

#include <algorithm>
#include <cstring>

namespace ledgrix {

// Keeps one copy of each distinct text: a walk from the place the hash gives either meets an equal
// text or stops at the empty place that takes the copy. Places point into blocks that stay put
// while the table grows, so InOrder can sort views instead of copies.
bool SortedTextSet::Add(std::string_view text) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  uint32_t hash = KeyedHash(*key_, text);
  size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    ++probes_;
    Slot& slot = slots_[at];
    if (slot.bytes == nullptr) {
      // An empty text gets a non-null address too, since Store opens a block first, so its place
      // counts as taken.
      slot = {Store(text), hash, static_cast<uint32_t>(text.size())};
      ++count_;
      return true;
    }
    if (slot.hash == hash && slot.size == text.size() &&
        std::memcmp(slot.bytes, text.data(), text.size()) == 0)
      return false;
  }
}

void SortedTextSet::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.resize(old.empty() ? 256 : 2 * old.size());
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.bytes == nullptr) continue;
    // The stored hash gives the new place without reading the text again, and as the texts are
    // distinct none needs comparing.
    size_t at = slot.hash & mask;
    for (++probes_; slots_[at].bytes != nullptr; ++probes_) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

const char* SortedTextSet::Store(std::string_view bytes) {
  if (blocks_.empty() || bytes.size() > room_) {
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    room_ = kBlockSize;
  }
  char* copy = blocks_.back().get() + (kBlockSize - room_);
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  room_ -= bytes.size();
  return copy;
}

void SortedTextSet::Release() {
  std::vector<Slot>().swap(slots_);
  count_ = 0;
  blocks_.clear();
  room_ = 0;
}

std::vector<std::string_view> SortedTextSet::InOrder() const {
  std::vector<std::string_view> ordered;
  // count_ equals the number of taken places, so one allocation is enough.
  ordered.reserve(count_);
  for (const Slot& slot : slots_) {
    if (slot.bytes != nullptr) ordered.emplace_back(slot.bytes, slot.size);
  }
  std::sort(ordered.begin(), ordered.end());
  return ordered;
}

}  // namespace ledgrix
