#include "foundation/text/TString.h"

#include <gtest/gtest.h>

TEST(TString, Smoke) {
  TString<char> s("abc");
  EXPECT_STREQ(s, "abc");
}
