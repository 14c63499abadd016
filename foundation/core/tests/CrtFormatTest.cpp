// The project formats texts with the system C runtime's rules (msvcrt), which
// the stored texts and the display assume; MinGW's own stdio differs. These
// cases pin the differences the code relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

TEST(CrtFormat, SystemRuntimeRules) {
  char buffer[64];
  _snprintf(buffer, sizeof buffer, "%e", 1.0);
  EXPECT_STREQ(buffer, "1.000000e+000");
  _snprintf(buffer, sizeof buffer, "%g", 1e-5);
  EXPECT_STREQ(buffer, "1e-005");
  _snprintf(buffer, sizeof buffer, "%.1f|%5d|%-3s|", 2.25, 42, "ab");
  // Exact halves round away from zero, not to even.
  EXPECT_STREQ(buffer, "2.3|   42|ab |");
  _snprintf(buffer, sizeof buffer, "%I64d", static_cast<long long>(1) << 40);
  EXPECT_STREQ(buffer, "1099511627776");

  wchar_t wide[64];
  // In the runtime's wide functions %s takes a wide text and %S an 8-bit one.
  _snwprintf(wide, 64, L"%s-%S", L"wide", "narrow");
  EXPECT_EQ(std::wstring(wide), L"wide-narrow");
}
