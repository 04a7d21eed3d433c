// The registries' table of texts: open addressing over a hash of their bytes.
#include "diagnostics/sorted_text_set.h"

#include <algorithm>
#include <cstring>

namespace ledgrix {
namespace {

uint64_t LoadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

uint64_t LoadHalfWord(const char* p) {
  uint32_t half;
  std::memcpy(&half, p, 4);
  return half;
}

// The bytes that do not fill the last round, as one word loaded in pieces of a fixed size
// (no call): the last eight bytes of a text of eight or more, overlapping the round before;
// a shorter text whole.
uint64_t LastWord(std::string_view bytes) {
  size_t size = bytes.size();
  const char* p = bytes.data();
  if (size >= 8) return LoadWord(p + size - 8);
  if (size >= 4) return LoadHalfWord(p) | LoadHalfWord(p + size - 4) << 32;
  uint64_t word = 0;
  for (size_t i = 0; i < size; ++i) word |= uint64_t{static_cast<unsigned char>(p[i])} << 8 * i;
  return word;
}

// Eight bytes a round, each round a multiply and a shift: enough to spread names that differ
// in one byte over the whole table.
uint32_t HashBytes(std::string_view bytes) {
  constexpr uint64_t kMultiplier = 0xbf58476d1ce4e5b9;
  uint64_t h = 0x9e3779b97f4a7c15 ^ bytes.size();
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    h = (h ^ LoadWord(bytes.data() + at)) * kMultiplier;
    h ^= h >> 31;
  }
  if (at < bytes.size()) {
    h = (h ^ LastWord(bytes)) * kMultiplier;
    h ^= h >> 31;
  }
  h *= kMultiplier;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

bool SortedTextSet::Add(std::string_view text) {
  if (2 * (count_ + 1) > slots_.size()) Grow();
  uint32_t hash = HashBytes(text);
  size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.bytes == nullptr) {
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
    size_t at = slot.hash & mask;
    while (slots_[at].bytes != nullptr) at = (at + 1) & mask;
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
  ordered.reserve(count_);
  for (const Slot& slot : slots_) {
    if (slot.bytes != nullptr) ordered.emplace_back(slot.bytes, slot.size);
  }
  std::sort(ordered.begin(), ordered.end());
  return ordered;
}

}  // namespace ledgrix
