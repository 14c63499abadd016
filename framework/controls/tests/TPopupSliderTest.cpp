/*
 * Drives the popup of faders that a numeric control opens for its unit and checks which values
 * reach the control. The fixture puts a recording control with a test unit into a host window;
 * Range sets the limits and empties the record, Open creates the popup from the unit, and Notify
 * sends the popup the scroll message of a fader. The position then travels through the popup into
 * the control's SetValue, where the tests read the value and whether it came as a tracking or a
 * final one.
 */
#include "framework/valueedit/TPopupSlider.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/frames/TFloatingFrame.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/TNumericEditControl.h"
#include "framework/valueedit/TNumericEditUnit.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace UvelleTest;

// A numeric control that records what the faders set.
class TRecordingControl : public TNumericEditControl {
public:
  using TNumericEditControl::TNumericEditControl;
  // One call of SetValue. Tracking is true for a value set while a drag is going on and false for
  // a final one, which is what Finals counts.
  struct TSet {
    double Value;
    bool Tracking;
  };
  std::vector<TSet> Sets;
  void SetValue(double value, bool validate, bool tracking, bool keepUnmodified) override {
    Sets.push_back({value, tracking});
    TNumericEditControl::SetValue(value, validate, tracking, keepUnmodified);
  }
  int Finals() const {
    int n = 0;
    for (TSet const& set : Sets) {
      n += set.Tracking ? 0 : 1;
    }
    return n;
  }
};

// A unit whose value is the control's and whose faders a test chooses.
class TTestUnit : public TNumericEditUnit {
public:
  using TNumericEditUnit::TNumericEditUnit;
  bool Refuse = false;
  std::function<void(TTestUnit&)> Prepare;
  // Answering false keeps CreateInstance from making a popup. With Prepare unset the unit adds no
  // fader of its own, and the popup comes up with a single one over the control's range.
  bool PrepareSliders() override {
    if (Refuse) {
      return false;
    }
    if (Prepare) {
      Prepare(*this);
    }
    return true;
  }
  bool TokensToValue(double* value, bool clamp) const override {
    *value = GetControl()->GetValue();
    return TNumericEditUnit::TokensToValue(value, clamp);
  }
};

class TPopupSliderTest : public ::testing::Test {
protected:
  void SetUp() override {
    Control = new TRecordingControl(&Host, 300, 200, 120, 100, 22);
    Unit = new TTestUnit(Control);
    Control->SetUnit(Unit);
    ASSERT_TRUE(Host.Create());
    SetForegroundWindow(Host.GetHandle());
    PumpFor(30);
  }
  void TearDown() override {
    // Once the popup has closed, Frame may point to a deleted object, so the window handle decides
    // whether Popup may still be called.
    if (FrameHandle && IsWindow(FrameHandle)) {
      Popup()->CloseWindow(0);
    }
    PumpFor(30);
    // The closed popup is deleted now, while the control and the unit it
    // reports to still exist, not in a later test.
    App().DeleteCondemned();
    ReleaseInput();
    RestoreApp();
  }
  // The starting value passes through the recording SetValue too, so the record is emptied
  // afterwards and holds just what the faders set. The value goes in without validation because
  // one case starts outside its range, with -20 in -10 to 10.
  void Range(double min, double max, double value) {
    Control->MinValue() = min;
    Control->MaxValue() = max;
    Control->SetValue(value, false, false, true);
    Control->Sets.clear();
  }
  bool Open() {
    Frame = TPopupSlider::CreateInstance(Unit, false, false);
    FrameHandle = Frame ? Frame->GetHandle() : nullptr;
    PumpFor(30);
    return Frame != nullptr;
  }
  TPopupSlider* Popup() { return dynamic_cast<TPopupSlider*>(Frame->GetClientWindow()); }
  void Notify(int index, int code, int position) {
    Slider* const fader = Popup()->GetSlider(index);
    // The scroll code goes into the low word and the position into the high word, so a position
    // has to fit in 16 bits; the largest range here, 19984, does.
    SendMessageA(Popup()->GetHandle(), WM_VSCROLL, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(fader->GetHandle()));
  }
  bool Closed() const { return !IsWindow(FrameHandle); }

  GraphicsTest::TCommonRscScope Resources;
  THost Host;
  TRecordingControl* Control = nullptr;
  TTestUnit* Unit = nullptr;
  PopupFrame* Frame = nullptr;
  HWND FrameHandle = nullptr;
};

TEST_F(TPopupSliderTest, AFrequencyRangeGetsOneLogarithmicFader) {
  Range(16, 20000, 1000);
  ASSERT_TRUE(Open());
  TPopupSlider* const popup = Popup();
  ASSERT_EQ(popup->GetSliderCount(), 1);
  Slider* const fader = popup->GetSlider(0);
  EXPECT_EQ(fader->GetBaseOffset(), 16);
  int low = 0;
  int span = 0;
  fader->GetRange(low, span);
  // The range starts at the base offset of 16, so 20000 - 16 = 19984 positions remain.
  EXPECT_EQ(span, 19984);
  // 1000 Hz lies at ln(1000 / 16) / ln(1250) of the way.
  EXPECT_NEAR(fader->GetPosition(), 19984 * std::log(1000.0 / 16) / std::log(1250.0), 1);
  // The middle is the geometric mean.
  Notify(0, Slider::DragStart, span / 2);
  Notify(0, Slider::ThumbDragged, span / 2);
  // Half the way gives 16 * sqrt(1250), about 565.7; a linear fader would give 10008 there.
  EXPECT_NEAR(Control->GetValue(), 565.7, 1);
  Notify(0, Slider::ThumbDragged, span);
  EXPECT_DOUBLE_EQ(Control->GetValue(), 20000);
  Notify(0, Slider::ThumbDragged, 0);
  EXPECT_DOUBLE_EQ(Control->GetValue(), 16);
  EXPECT_TRUE(Unit->IsSliderEditing());
  EXPECT_EQ(GetFocus(), fader->GetHandle());
}

TEST_F(TPopupSliderTest, AUnitThatRefusesGetsNoPopup) {
  Range(0, 100, 5);
  Unit->Refuse = true;
  EXPECT_EQ(TPopupSlider::CreateInstance(Unit, false, false), nullptr);
  Unit->Refuse = false;
  // An empty range opens nothing from the control either.
  Control->MaxValue() = 0;
  Control->MinValue() = 0;
  Control->CreateSliderPopup();
  EXPECT_EQ(Control->GetPopupSliders(), nullptr);
}

TEST_F(TPopupSliderTest, ADragEndingOnItsStartValueSetsNothingAtTheEnd) {
  Range(16, 20000, 16);
  ASSERT_TRUE(Open());
  Notify(0, Slider::DragStart, 0);
  Notify(0, Slider::ThumbDragged, 500);
  Notify(0, Slider::ThumbDragged, 0);
  Notify(0, Slider::ThumbSet, 0);
  Notify(0, Slider::ActionEnd, 0);
  // The two sets are the tracking ones for 500 and 0. The value is then the one the drag started
  // from, so ThumbSet and ActionEnd add nothing.
  ASSERT_EQ(Control->Sets.size(), 2u);
  EXPECT_EQ(Control->Finals(), 0);
  EXPECT_DOUBLE_EQ(Control->GetValue(), 16);
  // Ending elsewhere sets the value once more, as a final one.
  Notify(0, Slider::DragStart, 0);
  Notify(0, Slider::ThumbDragged, 19984);
  Notify(0, Slider::ThumbSet, 19984);
  Notify(0, Slider::ActionEnd, 19984);
  EXPECT_EQ(Control->Finals(), 1);
  EXPECT_DOUBLE_EQ(Control->Sets.back().Value, 20000);
}

TEST_F(TPopupSliderTest, CtrlKeepsThePopupOpenAndEscapeClosesIt) {
  Range(0, 100, 10);
  ASSERT_TRUE(Open());
  ASSERT_EQ(GetFocus(), Popup()->GetSlider(0)->GetHandle());
  Key(VK_CONTROL, true);
  Key(VK_CONTROL, false);
  PumpFor(20);
  EXPECT_FALSE(Closed());
  Key(VK_ESCAPE, true);
  Key(VK_ESCAPE, false);
  PumpFor(30);
  EXPECT_TRUE(Closed());
  // The unit was told, and the control forgot its popup.
  EXPECT_FALSE(Unit->IsSliderEditing());
  EXPECT_EQ(Control->GetPopupSliders(), nullptr);
}

// A logarithm needs a minimum above zero, so these ranges must take the linear path, and the
// results must stay finite.
TEST_F(TPopupSliderTest, AMinimumAtOrBelowZeroMapsTheMasterLinearly) {
  struct TCase {
    double Min;
    double Max;
    double Value;
    int FaderValue;
  };
  // The third case starts below its range: -20 is shown by the fader as -10.
  for (TCase const& c : {TCase{0, 100, 25, 25}, TCase{-10, 10, 5, 5}, TCase{-10, 10, -20, -10},
                         TCase{0, 100, 0, 0}}) {
    Range(c.Min, c.Max, c.Value);
    ASSERT_TRUE(Open());
    Slider* const fader = Popup()->GetSlider(0);
    EXPECT_EQ(fader->GetValue(), c.FaderValue) << c.Min << " " << c.Value;
    int low = 0;
    int span = 0;
    fader->GetRange(low, span);
    Notify(0, Slider::ThumbDragged, span / 4);
    // The same integer quarter is used for the message and for the expected value, so a span that
    // four does not divide still compares exactly.
    EXPECT_DOUBLE_EQ(Control->GetValue(), c.Min + (c.Max - c.Min) * (span / 4) / span);
    EXPECT_TRUE(std::isfinite(Control->GetValue()));
    // The next case opens a popup of its own, so this one is closed and pumped away first.
    Popup()->CloseWindow(0);
    PumpFor(30);
  }
}

TEST_F(TPopupSliderTest, DigitFadersShowAndSetTheirTokenGroup) {
  Range(0, 99, 47);
  TNumberToken* const digits = TNumberToken::Create(*Unit, 0, 0, false, 0, 99, 1);
  digits->SetNaturalDivision(10);
  Unit->AddToken(digits);
  // The faders are placed from what the token shows.
  digits->ValueToString(47, false, false, true);
  // Both faders work on the same token and run from 0 to 9, the first in steps of 10 and the
  // second in steps of 1, so 47 is shown as 4 and 7.
  Unit->Prepare = [](TTestUnit& unit) {
    unit.AddSlider(new TSpinSliderFactory(0, 1, 0, 9, 10.0, 0, false, Slider::Automatic));
    unit.AddSlider(new TSpinSliderFactory(0, 0, 0, 9, 1.0, 0, false, Slider::Automatic));
  };
  ASSERT_TRUE(Open());
  TPopupSlider* const popup = Popup();
  ASSERT_EQ(popup->GetSliderCount(), 2);
  EXPECT_EQ(popup->GetSlider(0)->GetValue(), 4);
  EXPECT_EQ(popup->GetSlider(1)->GetValue(), 7);
  EXPECT_EQ(popup->GetSlider(0)->GetId(), TPopupSlider::kFirstFaderId);
  EXPECT_EQ(popup->GetSlider(1)->GetId(), TPopupSlider::kFirstFaderId + 1);
  Notify(0, Slider::ThumbDragged, 6);
  // Moving the tens from 4 to 6 leaves the other digit alone: 47 becomes 67.
  EXPECT_DOUBLE_EQ(Control->GetValue(), 67);
  // The fader with the focus tells the unit its token.
  EXPECT_EQ(Unit->GetFocusedTokenIndex(), 0);
}

} // namespace
