#include "run/text.h"

#include <gtest/gtest.h>
TEST(Text, Placeholder) { EXPECT_EQ(ledgrix::Substring(ledgrix::Text("abc"), 0, 2).view(), "ab"); }
