// The memo of adjusted category names: a name recorded once is found again with the form it
// was recorded with, whatever was recorded around it; a name never recorded is not found.
#include "diagnostics/name_memo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/lines.h"

namespace ledgrix::testing {
namespace {

using namespace std::string_literals;

struct Recorded {
  std::string name;
  std::string adjusted;
};

// Records each name not found yet; a name found again must not be recorded twice.
void RecordAll(NameMemo& memo, const std::vector<Recorded>& entries) {
  for (const Recorded& e : entries) {
    std::string_view adjusted;
    NameMemo::Place place;
    ASSERT_FALSE(memo.Find(e.name, adjusted, place)) << Escape(e.name) << " found before";
    memo.Record(place, e.name, e.adjusted);
  }
}

TEST(NameMemo, FindsEachNameWithItsOwnForm) {
  const std::vector<Recorded> entries = {
      {"Auto:Fuel/Oil Change", "Auto*Fuel@Oil C"},
      {"Gifts", "Gifts"},  // left as it was: its own form
      {"", ""},            // an empty name is a name too
      {"Gifts/", "Gifts@"},
      {"Gift", "Gift"},  // a prefix of a name held is another name
      {"Cat\0:Dog"s, "Cat\0*Dog"s},
      {"Cat\0:Doh"s, "Cat\0*Doh"s},  // differs in its last byte only
      {std::string(255, 'L'), std::string(15, 'L')},
      {std::string(254, 'L') + "/", std::string(254, 'L') + "@"},
  };
  NameMemo memo;
  RecordAll(memo, entries);
  EXPECT_EQ(memo.Count(), entries.size());
  for (const Recorded& e : entries) {
    std::string_view adjusted;
    NameMemo::Place place;
    ASSERT_TRUE(memo.Find(e.name, adjusted, place)) << Escape(e.name);
    EXPECT_EQ(Escape(std::string(adjusted)), Escape(e.adjusted)) << Escape(e.name);
  }
  std::string_view adjusted;
  NameMemo::Place place;
  for (std::string never : {"Auto:Fuel/Oil Chang"s, "Gifts "s, "\0"s, "Cat\0"s}) {
    EXPECT_FALSE(memo.Find(never, adjusted, place)) << Escape(never);
  }
}

// Names recorded while the table doubles again and again keep their places and their forms,
// the ones recorded first as much as the last.
TEST(NameMemo, KeepsEveryNameAcrossGrowth) {
  std::vector<Recorded> entries;
  for (int n = 0; n < 20000; ++n) {
    char name[40], adjusted[40];
    std::snprintf(name, sizeof name, "Category:%05d/long name", n);
    std::snprintf(adjusted, sizeof adjusted, "Category*%05d@", n);
    entries.push_back({name, adjusted});
  }
  NameMemo memo;
  RecordAll(memo, entries);
  EXPECT_EQ(memo.Count(), 20000u);
  for (const Recorded& e : entries) {
    std::string_view adjusted;
    NameMemo::Place place;
    ASSERT_TRUE(memo.Find(e.name, adjusted, place)) << e.name;
    ASSERT_EQ(adjusted, e.adjusted) << e.name;
  }
}

TEST(NameMemo, ReleaseForgetsEveryName) {
  NameMemo memo;
  RecordAll(memo, {{"Auto:Fuel", "Auto*Fuel"}, {"Gifts", "Gifts"}});
  memo.Release();
  EXPECT_EQ(memo.Count(), 0u);
  // Found no more, and recorded afresh with another form.
  RecordAll(memo, {{"Auto:Fuel", "Auto*Fuel/"}});
  std::string_view adjusted;
  NameMemo::Place place;
  ASSERT_TRUE(memo.Find("Auto:Fuel", adjusted, place));
  EXPECT_EQ(adjusted, "Auto*Fuel/");
  EXPECT_FALSE(memo.Find("Gifts", adjusted, place));
}

}  // namespace
}  // namespace ledgrix::testing
