// The adjusted form of every category name seen so far, in front of the registries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/keyed_hash.h"

namespace ledgrix {

/// Each distinct name once, with the form the adjustment rules gave it. The rules are fixed
/// for a run and the registries are sets, so a name seen before needs neither the rules nor
/// the registries again: one probe of an open hash table, under the same keyed hash as the
/// registries, gives its adjusted form. Memory grows by one entry per distinct name, as the
/// registries do: a place of 16 bytes in a table at most half full, and the name with its
/// adjusted form (when the rules changed it) packed into large blocks. Names are texts of at
/// most 255 bytes.
class NameMemo {
 public:
  /// Where Find looked: the place a name not yet held goes to, for Record.
  struct Place {
    size_t slot = 0;
    uint32_t hash = 0;
  };

  /// The adjusted form of `name` when it is held: true, with `adjusted` viewing the memo's
  /// own copy (valid until Release). Otherwise false, with `place` set for Record.
  bool Find(std::string_view name, std::string_view& adjusted, Place& place);
  /// Holds `name` and its `adjusted` form at the place Find gave for it, with no Find or
  /// Record between the two.
  void Record(const Place& place, std::string_view name, std::string_view adjusted);
  size_t Count() const { return count_; }
  /// Frees every entry.
  void Release();

 private:
  static constexpr size_t kBlockSize = 1 << 16;  // holds 128 entries of the longest kind

  // One place of the table: an entry (none while it is null) and the hash of its name. An
  // entry is the name's size, the adjusted form's size, 1 when the adjusted form is the name
  // itself (else 0), the name's bytes and, when it differs, the adjusted form's bytes.
  struct Slot {
    const unsigned char* entry = nullptr;
    uint32_t hash = 0;
  };
  static constexpr size_t kEntryHead = 3;

  // Room for `size` bytes in the current block, starting a new one when they do not fit.
  unsigned char* Room(size_t size);
  // Doubles the table and puts every entry in its new place.
  void Grow();

  std::vector<Slot> slots_;  // a power of two long, never more than half full
  size_t count_ = 0;
  const HashKey* key_ = &ProcessHashKey();
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t room_ = 0;
};

}  // namespace ledgrix
