#include "foundation/time/ValueFormatting.h"

#include <gtest/gtest.h>

TEST(ValueFormatting, Smoke) {
  EXPECT_STREQ(IntToString(5, 2, 0), "05");
}
