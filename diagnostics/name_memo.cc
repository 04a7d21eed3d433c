// The memo of adjusted category names: open addressing over a keyed hash of the names.
#include "diagnostics/name_memo.h"

#include <cstring>

namespace ledgrix {

// Looks names up by walking from the place the hash gives to the first empty one, so a miss ends
// exactly where Record must put the entry. Record packs the texts into a block and points the
// place at them. Growing moves places, never blocks, so views given out hold until Release.
bool NameMemo::Find(std::string_view name, std::string_view& adjusted, Place& place) {
  // Grown before the look, so that the place found stays right for Record.
  if (2 * (count_ + 1) > slots_.size()) Grow();
  uint32_t hash = KeyedHash(*key_, name);
  size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.entry == nullptr) {
      place = {at, hash};
      return false;
    }
    const unsigned char* entry = slot.entry;
    const char* bytes = reinterpret_cast<const char*>(entry + kEntryHead);
    if (slot.hash == hash && entry[0] == name.size() &&
        std::memcmp(bytes, name.data(), name.size()) == 0) {
      // With sizes 6 and 4 and byte 2 at 0, the form is the 4 bytes that start 6 after the name
      // does.
      adjusted = std::string_view(entry[2] ? bytes : bytes + entry[0], entry[1]);
      return true;
    }
  }
}

void NameMemo::Record(const Place& place, std::string_view name, std::string_view adjusted) {
  bool same = adjusted == name;
  unsigned char* entry = Room(kEntryHead + name.size() + (same ? 0 : adjusted.size()));
  entry[0] = static_cast<unsigned char>(name.size());
  entry[1] = static_cast<unsigned char>(adjusted.size());
  entry[2] = same;
  if (!name.empty()) std::memcpy(entry + kEntryHead, name.data(), name.size());
  if (!same && !adjusted.empty()) {
    std::memcpy(entry + kEntryHead + name.size(), adjusted.data(), adjusted.size());
  }
  slots_[place.slot] = {entry, place.hash};
  ++count_;
}

void NameMemo::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  // With 128 entries held, 2 * 129 > 256 makes the next Find double the table to 512; the empty
  // half is what ends each walk.
  slots_.resize(old.empty() ? 256 : 2 * old.size());
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == nullptr) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].entry != nullptr) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

unsigned char* NameMemo::Room(size_t size) {
  if (blocks_.empty() || size > room_) {
    blocks_.push_back(std::make_unique<unsigned char[]>(kBlockSize));
    room_ = kBlockSize;
  }
  unsigned char* at = blocks_.back().get() + (kBlockSize - room_);
  room_ -= size;
  return at;
}

void NameMemo::Release() {
  // The swap gives the table's memory back, where clear() would keep it; the next Find starts
  // again at 256 places.
  std::vector<Slot>().swap(slots_);
  count_ = 0;
  blocks_.clear();
  room_ = 0;
}

}  // namespace ledgrix
