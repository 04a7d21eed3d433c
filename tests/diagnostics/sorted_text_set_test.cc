// The registry of adjusted category names: its own copies, each text once, in unsigned byte
// order with a text before every longer text that begins with it, and no cap on the count.
#include "diagnostics/sorted_text_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "bench/colliding_names.h"
#include "platform/keyed_hash.h"
#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

std::vector<std::string> Escaped(const std::vector<std::string>& texts) {
  std::vector<std::string> shown;
  for (const std::string& t : texts) shown.push_back(Escape(t));
  return shown;
}

struct OrderCase {
  const char* shows;
  std::vector<std::string> added;     // in the order they are added
  std::vector<std::string> expected;  // the registry afterwards, in its order
};

TEST(SortedTextSet, OrderTable) {
  using namespace std::string_literals;
  const std::vector<OrderCase> cases = {
      {"the same text added again is held once",
       {"Auto:Fuel", "Auto:Fuel", "Auto:Fuel"},
       {"Auto:Fuel"}},
      {"upper case (65 to 90) comes before lower case (97 to 122)",
       {"auto", "Zebra", "Auto", "aUTO"},
       {"Auto", "Zebra", "aUTO", "auto"}},
      {"a text comes before every longer text that begins with it",
       {"Household Expenses", "House", "Household", "Hous"},
       {"Hous", "House", "Household", "Household Expenses"}},
      {"bytes from 128 on come after every ASCII byte, compared unsigned",
       {"\xff", "\xe9t\xe9", "~", "\x80", "zebra", "\x7f"},
       {"zebra", "~", "\x7f", "\x80", "\xe9t\xe9", "\xff"}},
      {"byte 0 is the smallest byte and is kept in the text",
       {"A", "\x01"s, "A\x01"s, "A\0"s, "\0Z"s, "\0"s},
       {"\0"s, "\0Z"s, "\x01"s, "A", "A\0"s, "A\x01"s}},
      {"texts that differ late are ordered by their first differing byte",
       {"Gifts/Charity2", "Gifts/Charity1", "Gifts/Charity10"},
       {"Gifts/Charity1", "Gifts/Charity10", "Gifts/Charity2"}},
  };
  for (const OrderCase& c : cases) {
    SortedTextSet set;
    for (const std::string& t : c.added) set.Add(Text(t));
    EXPECT_EQ(Escaped(Held(set)), Escaped(c.expected)) << c.shows;
    EXPECT_EQ(set.Count(), c.expected.size()) << c.shows;
  }
}

TEST(SortedTextSet, KeepsItsOwnCopy) {
  SortedTextSet set;
  Text name("Auto:Fuel");
  set.Add(name);
  name = Text("Changed afterwards");
  EXPECT_EQ(Held(set), std::vector<std::string>{"Auto:Fuel"});
}

TEST(SortedTextSet, ReleaseEmptiesIt) {
  SortedTextSet set;
  set.Add(Text("Gifts/Charity"));
  set.Add(Text("Auto:Fuel"));
  set.Release();
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_TRUE(Held(set).empty());
}

// The room grows past 100, past 150 and past the 16380 of the old fixed layout: the 101st,
// the 151st and the 16381st different text are stored at their places like all others.
TEST(SortedTextSet, HoldsTextsBeyondEveryOldRoomStep) {
  const int total = 16381;
  // Numbers written with five digits order as the numbers do. They are added in a
  // scrambled order (a stride that is coprime to the count) so that every place is used.
  auto name = [](int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "Category %05d/x", n);
    return std::string(buffer);
  };
  SortedTextSet set;
  std::vector<std::string> expected;
  for (int i = 0; i < total; ++i) expected.push_back(name(i));
  for (int i = 0; i < total; ++i) {
    set.Add(Text(name(static_cast<int>((static_cast<long>(i) * 7919) % total))));
    if (i == 99 || i == 100 || i == 149 || i == 150) {
      EXPECT_EQ(set.Count(), size_t(i + 1));
    }
  }
  ASSERT_EQ(set.Count(), size_t(total));
  std::vector<std::string> held = Held(set);
  ASSERT_EQ(held.size(), expected.size());
  EXPECT_EQ(held[100], "Category 00100/x");
  EXPECT_EQ(held[150], "Category 00150/x");
  EXPECT_EQ(held[16380], "Category 16380/x");
  EXPECT_TRUE(held == expected) << "the registry is not in ascending order";
  // Adding all of them once more changes nothing.
  for (int i = 0; i < total; ++i) set.Add(Text(name(i)));
  EXPECT_EQ(set.Count(), size_t(total));
}

// Under one key: a text and the same text with zero bytes after it (the last piece is filled
// up with zeros), and the same bytes in other places, have hash values of their own; every
// length up to 255 is read within the text (the sanitizers would see a byte beyond).
TEST(KeyedHash, TheLengthAndEveryPlaceCount) {
  HashKey key;
  uint64_t state = 1994;
  for (uint64_t& word : key.words)
    word = state = state * 6364136223846793005u + 1442695040888963407u;
  std::set<uint32_t> seen;
  std::string zeros;
  for (int n = 0; n <= 255; ++n, zeros += '\0') {
    EXPECT_TRUE(seen.insert(KeyedHash(key, zeros)).second) << n << " zero bytes";
  }
  std::string text(255, 'a');
  for (int at = 0; at < 255; ++at) {
    std::string moved = text;
    moved[at] = 'b';
    EXPECT_TRUE(seen.insert(KeyedHash(key, moved)).second) << "b at " << at;
  }
  EXPECT_NE(KeyedHash(key, "Auto:Fuel"), KeyedHash(key, std::string("Auto:Fuel\0", 10)));
}

// The probes of converting an export whose category lines carry `names` in turn: every name
// is too long, so each goes into the registry of cut names.
size_t ProbesOfConverting(const std::vector<std::string>& names) {
  std::string input = "first line\r\n";
  for (const std::string& name : names) {
    input += "\"1/5/1994\",\"\",12.34,\"\",\"Payee\",-12.34,\"" + name + "\"\r\n";
  }
  MemoryConversion conversion(input);
  ConvertExport(conversion.run());
  EXPECT_EQ(conversion.state().CategoryLines, static_cast<long>(names.size()));
  return conversion.run().LongSet.Probes();
}

// 20,000 names that all shared one value of the former, unkeyed hash: with it they cost
// each name a walk past all the names before, some 380 million probes in all, the growing of the
// table included. With the keyed hash they cost what random names of the same shape cost: under
// four probes a name, the growing of the table included.
TEST(SortedTextSet, NamesMadeToCollideCostWhatRandomNamesCost) {
  const size_t count = 20000;
  std::vector<std::string> colliding = colliding_names::Colliding(count);
  ASSERT_EQ(colliding.size(), count);
  for (const std::string& name : colliding) {
    ASSERT_EQ(name.size(), 16u);
    ASSERT_EQ(colliding_names::FormerHash16(name), colliding_names::FormerHash16(colliding[0]));
  }
  std::vector<std::string> random = colliding_names::RandomOfTheSameShape(count, 1994);
  size_t colliding_probes = ProbesOfConverting(colliding);
  size_t random_probes = ProbesOfConverting(random);
  // The count varies a little with each run's key; the former hash gave 10,000 times more.
  EXPECT_LE(colliding_probes, random_probes * 5 / 4) << random_probes;
  EXPECT_LE(colliding_probes, 5 * count);
}

}  // namespace
}  // namespace ledgrix::testing
