/*
 * Checks the hot key wrapper's value format and the animation wrapper's behaviour without a clip,
 * and that both constructors throw when the common controls are reported missing. That report is a
 * static switch on TCommCtrl, so the fixture resets it after each test.
 */
#include "framework/base/TXUvelle.h"
#include "framework/controls/THotKey.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/window/TCommCtrl.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace UvelleTest;

class HotKeyTest : public THostTest {
protected:
  // The switch outlives a single test; left on, it would make the following constructors throw.
  void TearDown() override {
    TCommCtrl::SetMissing(false);
    THostTest::TearDown();
  }
};

TEST_F(HotKeyTest, TheValueCarriesTheModifiersInItsHighByte) {
  auto* const hotKey = new THotKey(&Host, 951, 10, 10, 150, 24);
  ASSERT_TRUE(hotKey->Create());
  // Wine reports the NT family: the control has its border.
  EXPECT_NE(hotKey->GetStyle() & WS_BORDER, 0u);
  hotKey->SetHotKey(0x41, HOTKEYF_CONTROL);
  // The key is the low byte and the modifiers are the high byte: 0x41 with HOTKEYF_CONTROL, which
  // is 2, gives 0x0241. Transfer moves the same 16-bit word and answers its size, 2.
  EXPECT_EQ(hotKey->GetHotKey(), 0x0241);
  std::uint16_t value = 0;
  EXPECT_EQ(hotKey->Transfer(&value, tdGetData), 2u);
  EXPECT_EQ(value, 0x0241);
  value = 0x0146;
  EXPECT_EQ(hotKey->Transfer(&value, tdSetData), 2u);
  EXPECT_EQ(hotKey->GetHotKey(), 0x0146);
}

TEST_F(HotKeyTest, BothWrappersRefuseToExistWithoutTheCommonControls) {
  TCommCtrl::SetMissing(true);
  EXPECT_THROW(THotKey(&Host, 952, 0, 0, 10, 10), TXCommCtrl);
  EXPECT_THROW(THotKey(&Host, 953), TXCommCtrl);
  EXPECT_THROW(TAnimateCtrl(&Host, 954, 0, 0, 10, 10), TXCommCtrl);
  EXPECT_THROW(TAnimateCtrl(&Host, 955), TXCommCtrl);
  // A constructor that throws must not leave a half-made child in the parent's list.
  EXPECT_EQ(Host.GetFirstChild(), nullptr);
}

TEST_F(HotKeyTest, AnAnimationWithoutAClipPlaysNothing) {
  auto* const animate = new TAnimateCtrl(&Host, 956, 10, 40, 60, 60);
  EXPECT_EQ(animate->GetAttr().Style, 0x50000003u);
  ASSERT_TRUE(animate->Create());
  char name[32] = {};
  GetClassNameA(animate->GetHandle(), name, sizeof name);
  EXPECT_STREQ(name, "SysAnimate32");
  // With the clip missing Open fails, and Play then has to report failure as well; Stop is still
  // called on the empty control.
  EXPECT_FALSE(animate->Open("no such clip.avi"));
  EXPECT_FALSE(animate->Play(0, 1, 1));
  animate->Stop();
}

} // namespace
