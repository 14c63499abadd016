#include "foundation/persistence/TConfig.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/valueedit/tests/EditTestControls.h"
#include "framework/valueedit/tests/EditTestFixture.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace UvelleTest;
using WString = TString<unsigned short>;

class ValueEditorsTest : public TEditControlFixture<> {
protected:
  // One number token of 0 to 999 in a control of the given range.
  TTestNumericControl* Number(double value, double min, double max, TRect const& rect) {
    TNumberOptions options;
    options.Max = 999;
    return new TTestNumericControl(&Host, 300, rect, 0, TTestNumericControl::Number, options, value,
                                   min, max);
  }
  TTestNumericControl* Clock(TRect const& rect) {
    TNumberOptions minutes;
    minutes.Fill = '0';
    return new TTestNumericControl(&Host, 301, rect, 0, TTestNumericControl::Clock, minutes, 65, 0,
                                   3599);
  }
  void FocusByClick(TWindow& control) {
    MoveMouseTo(CentreOf(control.GetHandle()));
    LeftButton(true);
    LeftButton(false);
    PumpFor(30);
  }
  static std::string Shown(TEditControl& control) {
    std::string s;
    for (TEditToken* t = control.GetEditUnit()->FirstToken(); t; t = TEditUnit::Next(t)) {
      s += t->GetText().to_astr().c_str();
    }
    return s;
  }
  void PutOnClipboard(void const* bytes, std::size_t size) {
    ASSERT_TRUE(::OpenClipboard(Host.GetHandle()));
    ::EmptyClipboard();
    HGLOBAL const memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(::GlobalLock(memory), bytes, size);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_TEXT, memory);
    ::CloseClipboard();
  }
};

TEST_F(ValueEditorsTest, AnOutOfRangeEntryShowsInvalidThenSettlesAtTheBound) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
  ASSERT_TRUE(control->Create());
  FocusByClick(*control);
  ASSERT_EQ(::GetFocus(), control->GetHandle());
  Host.Received.clear();
  Type("150");
  EXPECT_EQ(Shown(*control), "150");
  EXPECT_FALSE(control->IsValueValid());
  EXPECT_EQ(::GetFocus(), control->GetHandle());
  EXPECT_TRUE(PumpUntil([&] { return Count(kEditValueChanged) > 0; }, 2500));
  PumpFor(100);
  EXPECT_EQ(Count(kEditValueChanged), 1);
  EXPECT_EQ(Shown(*control), "100");
  EXPECT_TRUE(control->IsValueValid());
  double value = 0;
  control->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 100);
}

TEST_F(ValueEditorsTest, ValuesBoundsAndTheUnmodifiedRead) {
  TTestNumericControl* const control = Number(5, 0, 100, TRect(20, 20, 160, 44));
  ASSERT_TRUE(control->Create());
  control->SetValue(40.0, false, false, true);
  double value = 0;
  control->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 5);
  control->SetValue(40.0, false, false, false);
  int whole = 0;
  control->GetValue(&whole, false);
  EXPECT_EQ(whole, 40);
  TRealNumberEditControl* const real =
      TRealNumberEditControl::New(&Host, 304, TRect(20, 60, 160, 84), nullptr, 0, -100, 100, 1);
  ASSERT_TRUE(real->Create());
  real->SetValue(-7.9, false, false, false);
  short truncated = 0;
  real->GetValue(&truncated, false);
  EXPECT_EQ(truncated, -7);
  // A minimum above the value takes it along without a word to the parent.
  control->SetValue(40.0, false, false, false);
  Host.Received.clear();
  control->SetMin(60);
  EXPECT_DOUBLE_EQ(control->GetValue(), 60);
  EXPECT_EQ(Shown(*control), "60");
  EXPECT_EQ(Count(kEditValueChanged) + Count(kEditValueTracking), 0);
  control->SetMax(50);
  EXPECT_DOUBLE_EQ(control->GetValue(), 50);
}

TEST_F(ValueEditorsTest, DraggingUpAnInchStepsTheTokenAndBackRestoresIt) {
  TTestNumericControl* const clock = Clock(TRect(20, 200, 160, 224));
  ASSERT_TRUE(clock->Create());
  HDC const screen = ::GetDC(nullptr);
  int const inch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  int const dead = ::GetSystemMetrics(SM_CYDRAG) / 2;
  // The seconds token, right of the middle.
  TRect const window = clock->GetWindowRect();
  POINT const start{window.left + window.Width() * 3 / 4, window.top + window.Height() / 2};
  MoveMouseTo(start);
  Host.Received.clear();
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  ASSERT_EQ(::GetCapture(), clock->GetHandle());
  DragTo(clock->GetHandle(), {start.x, start.y - inch - dead});
  PumpFor(30);
  // 0..59: fifty a inch; 1:05 becomes 1:55.
  EXPECT_DOUBLE_EQ(clock->GetValue(), 115);
  DragTo(clock->GetHandle(), start);
  PumpFor(30);
  EXPECT_DOUBLE_EQ(clock->GetValue(), 65);
  DragTo(clock->GetHandle(), {start.x, start.y - inch / 5 - dead});
  PumpFor(30);
  MouseButton(MOUSEEVENTF_LEFTUP);
  PumpFor(30);
  EXPECT_DOUBLE_EQ(clock->GetValue(), 65 + (inch / 5) * 50 / inch);
  EXPECT_EQ(Count(kEditValueChanged), 1);
}

TEST_F(ValueEditorsTest, ValuesGoToTheClipboardAndShortTextsComeBack) {
  TTestNumericControl* const control = Number(42, 0, 100, TRect(20, 20, 160, 44));
  ASSERT_TRUE(control->Create());
  FocusByClick(*control);
  Key(VK_CONTROL, true);
  Key('C', true);
  Key('C', false);
  Key(VK_CONTROL, false);
  PumpFor(30);
  ASSERT_TRUE(::OpenClipboard(Host.GetHandle()));
  HANDLE const data = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(static_cast<char const*>(::GlobalLock(data)), "42.00000000");
  ::GlobalUnlock(data);
  ::CloseClipboard();

  struct {
    char const* Bytes;
    std::size_t Size;
    double Value;
  } const pastes[] = {
      {"17", 3, 17},
      // 50 bytes or more are ignored.
      {"12345678901234567890123456789012345678901234567890", 51, 17},
      {"abc", 4, 0},
  };
  for (auto const& p : pastes) {
    PutOnClipboard(p.Bytes, p.Size);
    Key(VK_CONTROL, true);
    Key('V', true);
    Key('V', false);
    Key(VK_CONTROL, false);
    PumpFor(30);
    EXPECT_DOUBLE_EQ(control->GetValue(), p.Value) << p.Bytes;
  }
}

TEST_F(ValueEditorsTest, NumericHistoriesKeepTheirLimitInTheConfiguration) {
  TTestNumericControl* const control = Number(0, 0, 100, TRect(20, 20, 160, 44));
  control->AllowHistory("Gain", 5, true);
  ASSERT_TRUE(control->Create());
  EXPECT_TRUE(control->IsButtonVisible(TEditControl::HistoryButton));
  TConfig config("root", TConfig::M_None);
  for (int i = 1; i <= 7; ++i) {
    control->SetValue(static_cast<double>(i * 10), false, false, false);
    Host.OnSaveConfig(config, 0);
  }
  // The newest equals the value: no second copy.
  Host.OnSaveConfig(config, 0);
  ASSERT_EQ(control->GetHistory().size(), 7u);
  EXPECT_DOUBLE_EQ(control->GetHistory()[0], 70);
  ASSERT_TRUE(config.MoveDownIfExist("Gain"));
  ASSERT_TRUE(config.MoveDownIfExist("History"));
  EXPECT_DOUBLE_EQ(config.GetValue(0.0, "Item"), 70);
  EXPECT_DOUBLE_EQ(config.GetValue(0.0, "Item", 4), 30);
  EXPECT_FALSE(config.ExistValue("Item", 5));
  config.MoveToRoot();

  // A new control reads the history and, asked to, takes the newest value.
  control->Destroy();
  delete control;
  TTestNumericControl* const fresh = Number(0, 0, 100, TRect(20, 20, 160, 44));
  fresh->AllowHistory("Gain", 5, true);
  ASSERT_TRUE(fresh->Create());
  Host.OnLoadConfig(config, 0);
  ASSERT_EQ(fresh->GetHistory().size(), 5u);
  double value = 0;
  fresh->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 70);
  // The menu offers the entries, newest first; choosing one sets it.
  Host.Received.clear();
  ::SetTimer(nullptr, 0, 150, ChooseSecondMenuItem);
  fresh->ShowHistoryMenu(fresh->GetWindowRect(), true);
  PumpFor(30);
  fresh->GetValue(&value, false);
  EXPECT_DOUBLE_EQ(value, 60);
  EXPECT_EQ(Count(kEditValueChanged), 1);
}

TEST_F(ValueEditorsTest, StringHistoriesFoldLetterCaseWhenAsked) {
  auto* const text = new TSimpleEditControl(&Host, 302, TRect(20, 60, 220, 84), WString("Take"));
  text->AllowHistory("Names", 10, false, true, false);
  ASSERT_TRUE(text->Create());
  TConfig config("root", TConfig::M_None);
  for (char const* entry : {"Take", "TAKE", "mix"}) {
    text->SetText(WString(entry));
    Host.OnSaveConfig(config, 0);
  }
  ASSERT_EQ(text->GetHistory().size(), 2u);
  EXPECT_EQ(std::string(text->GetHistory()[0].to_astr().c_str()), "mix");
  EXPECT_EQ(std::string(text->GetHistory()[1].to_astr().c_str()), "TAKE");
  // Sorted menu: "mix", "TAKE"; the second replaces the text and reports.
  text->SetText(WString("x"));
  Host.Received.clear();
  ::SetTimer(nullptr, 0, 150, ChooseSecondMenuItem);
  text->ShowHistoryMenu(text->GetWindowRect(), false);
  PumpFor(30);
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "TAKE");
  EXPECT_EQ(Count(kEditStringChanged), 1);
}

TEST_F(ValueEditorsTest, TheTreeEditorsCallSelectsTheWholeText) {
  auto* const text = TSimpleEditControl::New(&Host, 302, TRect(20, 60, 220, 84), WString("a"));
  ASSERT_TRUE(text->Create());
  Host.Received.clear();
  text->SetText(WString("label"), true);
  EXPECT_EQ(text->GetSelection(), TInterval<int>(0, 5));
  EXPECT_EQ(text->GetCaretPosition(), 5);
  EXPECT_EQ(Count(kEditStringChanged), 0);
  text->InsertText(WString("my "), -4, true);
  EXPECT_EQ(std::string(text->GetText().to_astr().c_str()), "my label");
  EXPECT_EQ(text->GetSelection(), TInterval<int>(0, 3));
  EXPECT_EQ(Count(kEditStringChanged), 1);
}

TEST_F(ValueEditorsTest, TheValueBarAndTheRangeLabelShowTheRatio) {
  // Client width 101 (dialog margins of 2).
  TRealNumberEditControl* const control =
      TRealNumberEditControl::New(&Host, 303, TRect(20, 20, 125, 44), nullptr, 25, 0, 100, 0);
  ASSERT_TRUE(control->Create());
  ASSERT_EQ(control->GetClientRect().Width(), 101);
  control->Invalidate(false);
  control->UpdateWindow();
  PumpFor(30);
  COLORREF const bar = RGB(231, 212, 255);
  EXPECT_EQ(ScreenPixel(control->GetHandle(), 25, 1), bar);
  EXPECT_NE(ScreenPixel(control->GetHandle(), 26, 1), bar);

  TSize size(0, 0);
  TNumericEditUnit* const unit = control->GetUnit();
  unit->CB_RangeLabel(0, &size);
  EXPECT_GT(size.cx, 10);
  GraphicsTest::TCanvas canvas(size.cx, size.cy);
  unit->CB_RangeLabel(1, static_cast<HDC>(canvas.DC()));
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(0, 0, 0));
  int const blue = (size.cx - 2 + 3) / 4;
  EXPECT_EQ(canvas.Pixel(1, size.cy - 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(blue, size.cy - 2), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(blue + 1, size.cy - 2), TColor::LtGray.GetValue());
  // The shown tokens are back as they were.
  EXPECT_EQ(Shown(*control), "25");
}

TEST_F(ValueEditorsTest, RightClickOpensThePopupSlidersOnlyForARange) {
  TTestNumericControl* const flat = Number(5, 5, 5, TRect(20, 20, 160, 44));
  ASSERT_TRUE(flat->Create());
  MoveMouseTo(CentreOf(flat->GetHandle()));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_EQ(flat->GetPopupSliders(), nullptr);

  TTestNumericControl* const ranged = Number(5, 0, 100, TRect(20, 60, 160, 84));
  ASSERT_TRUE(ranged->Create());
  MoveMouseTo(CentreOf(ranged->GetHandle()));
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_NE(ranged->GetPopupSliders(), nullptr);
  MouseButton(MOUSEEVENTF_RIGHTDOWN);
  MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_EQ(ranged->GetPopupSliders(), nullptr);
  PumpFor(30);
  App().DeleteCondemned();
}

} // namespace
