/*
 * Drives progress reports on a real status bar and checks what the bar shows, when it shows it and
 * how a cancel request gets back to the reporting code. The fixture registers one bar with a pane
 * of its own as the progress bar and gives it a clock that stands still until a test moves it, so
 * thresholds are met at exact milliseconds. Cancel tests press real keys and buttons, which needs
 * the host window in front first. Thread flags and the static bar and clock outlive a test, so
 * TearDown puts them back.
 */
#include "foundation/errors/TException.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/StringUtilities.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/gadgets/GadgetsThreadState.h"
#include "framework/gadgets/Gauge.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace UvelleTest;

// Milliseconds handed to the bar by FakeClock. Two calls with no addition between them happen at
// the same instant.
DWORD gNow = 1000000;
DWORD FakeClock() {
  return gNow;
}

// Expected times go through GetTimeString as well, so the tests check which duration is shown and
// not how it is written.
std::string TimeOf(long ms, int precise) {
  char text[64] = "";
  GetTimeString(text, ms, precise);
  return text;
}

class ProgressTest : public THostTest {
protected:
  // The clock goes in before the bar is built, so that even a reading during construction would be
  // the fake time. If Create fails, the ASSERT leaves SetUp early; googletest then skips the test
  // body but still runs TearDown, which must not rely on the later lines.
  void SetUp() override {
    THostTest::SetUp();
    gNow = 1000000;
    StatusBar::SetClock(&FakeClock);
    Bar = new StatusBar(&Host);
    Bar->GetAttr().W = 390;
    Bar->InsertGadget(*new TextGadget(71, TGadget::Recessed, TTextGadget::Left, 5, "own"));
    ASSERT_TRUE(Bar->Create());
    StatusBar::SetProgressBar(Bar);
    // Taken after Create, so the count covers the inserted pane and those the bar has by itself.
    Panes = Bar->GadgetCount();
  }
  void TearDown() override {
    StatusBar::SetProgressBar(nullptr);
    StatusBar::SetClock(nullptr);
    // A cancelled test leaves UserCancelled set for the thread, and the next test runs on the same
    // thread.
    if (TGadgetsThreadState* const gadgets = GetGadgetsThreadState()) {
      gadgets->UserCancelled = false;
    }
    if (TUIThreadData* const data = GetUIThreadData()) {
      data->InputBlocked = false;
    }
    THostTest::TearDown();
  }
  // Time passes, then a report.
  bool Report(AutoProgressBar& progress, DWORD ms, long position,
              StatusBar::Mode mode = StatusBar::NoDetect) {
    // Time moves before the report, so ms counts from the previous report or from the start. From
    // 1000000, a report with 600 arrives at 1000600 and a following one with 200 at 1000800. The
    // result is true to go on and false after a cancel.
    gNow += ms;
    return progress.NotifyProgress(position, mode);
  }
  // The count alone would also match if as many other panes stood in their place, so two are
  // looked up by id: 71 from SetUp and 30000, which the bar brings itself.
  bool OwnPanesInPlace() const {
    return Bar->GadgetCount() == Panes && Bar->GadgetWithId(71) && Bar->GadgetWithId(30000);
  }
  StatusBar* Bar = nullptr;
  int Panes = 0;
};

TEST_F(ProgressTest, ShortWorkShowsNothingAndLongWorkTakesThePanesAndGivesThemBack) {
  {
    // The reports come at 100 ms and 450 ms, both before the delay of 500, so the panes stay.
    AutoProgressBar quick(1000, "Quick", true, 500);
    EXPECT_TRUE(Report(quick, 100, 100));
    EXPECT_TRUE(Report(quick, 350, 900));
    EXPECT_FALSE(Bar->IsGaugeOpen());
  }
  EXPECT_TRUE(OwnPanesInPlace());
  EXPECT_EQ(0, AutoProgressBar::GetLevel());
  {
    AutoProgressBar nearlyDone(1000, "Nearly", true, 500);
    // 800 of 1000 in 600 ms leaves about 150 ms of work, and 950 in 1000 ms leaves about 53 ms.
    // Both are less than the delay of 500, so a gauge would hardly be seen.
    EXPECT_TRUE(Report(nearlyDone, 600, 800));
    EXPECT_TRUE(Report(nearlyDone, 400, 950));
    EXPECT_FALSE(Bar->IsGaugeOpen()) << "past 75 % and ending within the next delay";
  }
  {
    AutoProgressBar slow(1000, "Slow", true, 500);
    // 600 ms is past the delay and 425 of 1000 is below 75 %, so the gauge opens. 42.5 % is shown
    // as 42, the fraction dropped.
    EXPECT_TRUE(Report(slow, 600, 425));
    ASSERT_TRUE(Bar->IsGaugeOpen());
    EXPECT_STREQ("Slow 42%", Bar->GetGauge()->GetText().c_str());
    // The bar's own panes are set aside together while the gauge is open, so pane 71 cannot be
    // found until the object ends.
    EXPECT_EQ(Panes, static_cast<int>(Bar->GetSavedGadgetCount()));
    EXPECT_EQ(nullptr, Bar->GadgetWithId(71));
    ASSERT_NE(nullptr, Bar->GetCancelGadget());
    // Elapsed time counts from the construction of the object, not from the opening of the gauge,
    // which has only just happened.
    EXPECT_EQ(std::string(GetStaticString(kElapsedLabelId)) + TimeOf(600, 1),
              Bar->GetElapsedGadget()->GetText());
    EXPECT_FALSE(Bar->IsHintTextEnabled()) << "no hints over the progress display";
  }
  EXPECT_FALSE(Bar->IsGaugeOpen());
  EXPECT_TRUE(OwnPanesInPlace());
  EXPECT_TRUE(Bar->IsHintTextEnabled());
  EXPECT_FALSE(GetUIThreadData()->InputBlocked);
}

TEST_F(ProgressTest, NestedProgressTakesTheGaugeAndGivesTitleAndTotalBack) {
  AutoProgressBar outer(1000, "Outer", false, 500);
  Report(outer, 600, 100);
  ASSERT_TRUE(Bar->IsGaugeOpen());
  {
    // The constructor alone retitles the open gauge and sets its total, before any report. The
    // title is the given name with the percent format added.
    AutoProgressBar inner(50, "Inner", false, 500);
    EXPECT_EQ(2, AutoProgressBar::GetLevel());
    EXPECT_STREQ("Inner %d%%", Bar->GetGaugeTitle().c_str());
    EXPECT_EQ(50, Bar->GetTotal());
    // Only 200 ms have passed for the inner object, less than its own delay of 500, but the gauge
    // is open already, so 25 of 50 shows at once.
    Report(inner, 200, 25);
    EXPECT_STREQ("Inner 50%", Bar->GetGauge()->GetText().c_str());
  }
  EXPECT_STREQ("Outer %d%%", Bar->GetGaugeTitle().c_str());
  EXPECT_EQ(1000, Bar->GetTotal());
  EXPECT_TRUE(Bar->IsGaugeOpen()) << "the panes come back only at the outermost end";
  // Asked for before the end, because the duration is written as a hint when the object ends.
  outer.ValidateTimeDisplay();
  // Destroy ends the display while the object is still in scope, so the result can be checked. The
  // second call, and the destructor later, must find nothing left to undo, or the level would fall
  // below 0.
  outer.Destroy();
  outer.Destroy();
  EXPECT_TRUE(OwnPanesInPlace());
  EXPECT_EQ(0, AutoProgressBar::GetLevel());
  // 600 ms before the inner object and 200 ms during it make 800.
  std::string const done = std::string("Outer") + GetStaticString(kDurationJoinId) + TimeOf(800, 1);
  EXPECT_STREQ(done.c_str(), Bar->GetHintText()) << "the name stops at the percent format";
}

TEST_F(ProgressTest, LongTotalsKeepTheirArithmeticInSixtyFourBits) {
  // The total fits a signed 32-bit long, whose limit is 2147483647, but products of it do not:
  // half of it times 100 for the percentage is 100000000000.
  long const total = 2000000000L;
  AutoProgressBar big(total, "Samples", false, 500);
  Report(big, 600, 1);
  ASSERT_TRUE(Bar->IsGaugeOpen());
  Report(big, 1000, total / 2);
  EXPECT_STREQ("Samples 50%", Bar->GetGauge()->GetText().c_str());
  EXPECT_GT(Bar->GetNextCheckProgress(), total / 2) << "the prediction did not wrap";
  // Half the work in the 1000 ms since the first report: 1000 ms to go.
  EXPECT_EQ(std::string(GetStaticString(kRemainingLabelId)) + TimeOf(1000, 0),
            Bar->GetRemainingGadget()->GetText());
}

TEST_F(ProgressTest, ADisabledObjectChangesNothing) {
  // A delay of -1 disables the object. It does not raise the level, and a report after 2000 ms
  // with 1 % done still answers true and opens nothing.
  AutoProgressBar quiet(1000, "Quiet", true, -1);
  EXPECT_TRUE(quiet.IsDisabled());
  EXPECT_EQ(0, AutoProgressBar::GetLevel());
  EXPECT_TRUE(Report(quiet, 2000, 10, StatusBar::ReturnOnCancel));
  EXPECT_FALSE(Bar->IsGaugeOpen());
  EXPECT_TRUE(OwnPanesInPlace());
}

TEST_F(ProgressTest, WithoutConfirmationARightClickCancelsAndTheCancelSticks) {
  {
    AutoProgressBar work(1000, "Work", true, 500);
    Report(work, 600, 100);
    ASSERT_TRUE(Bar->IsGaugeOpen());
    // Without this the report would raise a question box and wait there for an answer that nobody
    // gives in this test.
    work.ConfirmCancel(false);
    EXPECT_TRUE(Report(work, 200, 200, StatusBar::ReturnOnCancel)) << "nobody asked";
    SetForegroundWindow(Host.GetHandle());
    // On the client: a right click left on a caption would open the system
    // menu and its modal loop.
    MoveCursor(CentreOf(Host.GetHandle()).x, CentreOf(Host.GetHandle()).y);
    MouseButton(MOUSEEVENTF_RIGHTDOWN, 0);
    EXPECT_FALSE(Report(work, 200, 300, StatusBar::ReturnOnCancel));
    MouseButton(MOUSEEVENTF_RIGHTUP, 0);
    EXPECT_TRUE(GetGadgetsThreadState()->UserCancelled);
  }
  EXPECT_TRUE(AutoProgressBar::GetConfirmCancel()) << "back to asking";
  // Thrown twice, because throwing does not clear UserCancelled: the flag outlives the cancelled
  // object, and a later check stops as well. The start of the next progress object clears it.
  EXPECT_THROW(ThrowIfUserCancel(), TException);
  EXPECT_THROW(ThrowIfUserCancel(), TException);
  AutoProgressBar next(1000, "Next", true, 500);
  EXPECT_NO_THROW(ThrowIfUserCancel());
}

// The system's question box of this thread.
bool IsQuestionBox(HWND window) {
  // Message boxes use the system's dialog class, #32770. A longer class name is cut to 15
  // characters by the buffer and still cannot match.
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == "#32770";
}

std::string CaptionOf(HWND window) {
  char text[128] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Escape held as a person holds it while the operation reports; a timer
// answers the question that the report raises.
TEST_F(ProgressTest, ACancelRequestAsksAndOnlyYesCancels) {
  AutoProgressBar work(1000, "Work", true, 500);
  Report(work, 600, 100);
  ASSERT_TRUE(Bar->IsGaugeOpen());

  std::string asked;
  // No comes first because the operation goes on after it, while Yes ends it.
  struct {
    int button;
    bool goesOn;
  } const answers[] = {{IDNO, true}, {IDYES, false}};
  for (auto const& answer : answers) {
    SCOPED_TRACE(answer.button == IDNO ? "No" : "Yes");
    // Only a request while the program is in front counts.
    SetForegroundWindow(Host.GetHandle());
    PumpUntil([&] { return GetForegroundWindow() == Host.GetHandle(); }, 1000);
    // The display's focus news, which resets the keys that it does not see
    // held, arrives before the key goes down.
    PumpFor(150);
    // Emptied so that the caption of the No round cannot pass for that of the Yes round.
    asked.clear();
    // Set up before the key goes down, because the report does not return until the question is
    // answered. The answer is posted rather than sent, so this callback returns before the box
    // acts on it.
    AnswerWhenShown(IsQuestionBox, [&asked, &answer](HWND box) {
      asked = CaptionOf(box);
      PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(answer.button), 0);
    });
    Key(VK_ESCAPE, true);
    bool const goesOn =
        Report(work, 200, answer.button == IDNO ? 200 : 300, StatusBar::ReturnOnCancel);
    Key(VK_ESCAPE, false);
    EXPECT_TRUE(Answered()) << "the question was asked";
    EXPECT_EQ(std::string(App().GetName()), asked) << "captioned with the program's name";
    EXPECT_EQ(answer.goesOn, goesOn);
    EXPECT_EQ(!answer.goesOn, GetGadgetsThreadState()->UserCancelled);
  }
  EXPECT_THROW(ThrowIfUserCancel(), TException);
}

TEST_F(ProgressTest, TheReportedDurationNamesTheOperationUpToItsFirstPercentSign) {
  // The name is cut at the percent sign and loses its trailing blanks: "Mixing \t%s of 2" gives
  // "Mixing \t" and then "Mixing". An empty title leaves a hint that starts with the joining text.
  struct {
    char const* title;
    char const* name;
  } const cases[] = {{"Mixing \t%s of 2", "Mixing"}, {"Copy 50% done", "Copy 50"}, {"", ""}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.title);
    {
      AutoProgressBar work(100, c.title, false, 500);
      // No report is made and the 300 ms stay under the delay of 500, yet the duration is expected
      // because it is asked for here. It is written when work leaves the block.
      work.ValidateTimeDisplay();
      gNow += 300;
    }
    std::string const shown =
        std::string(c.name) + GetStaticString(kDurationJoinId) + TimeOf(300, 1);
    EXPECT_STREQ(shown.c_str(), Bar->GetHintText());
  }
}

// Escape held while the operation asks now and then.
TEST_F(ProgressTest, CheckIfCancelLooksOnlyAtEveryNthCallAndNotTwiceWithin100ms) {
  AutoProgressBar work(1000, "Work", true, 500);
  Report(work, 600, 100);
  ASSERT_TRUE(Bar->IsGaugeOpen());
  std::vector<bool> answers;
  for (int i = 0; i < 8; ++i) {
    // 200 ms per call is more than the 100 ms pause between looks, so the count of 4 alone decides
    // which calls look.
    gNow += 200;
    answers.push_back(Bar->CheckIfCancel(false, 4));
  }
  EXPECT_EQ(0, std::count(answers.begin(), answers.end(), true)) << "nobody asked";

  SetForegroundWindow(Host.GetHandle());
  PumpUntil([&] { return GetForegroundWindow() == Host.GetHandle(); }, 1000);
  PumpFor(150);
  work.ConfirmCancel(false);
  Key(VK_ESCAPE, true);
  answers.clear();
  for (int i = 0; i < 8; ++i) {
    gNow += 200;
    answers.push_back(Bar->CheckIfCancel(false, 4));
  }
  Key(VK_ESCAPE, false);
  ASSERT_EQ(2, std::count(answers.begin(), answers.end(), true)) << "two calls of eight looked";
  // Which call looks first depends on the count so far, so the test fixes the distance and not the
  // position. The calls in between answer false although Escape is down.
  auto const first = std::find(answers.begin(), answers.end(), true);
  EXPECT_TRUE(*(first + 4)) << "four calls apart";

  // The cancel from the loop is cleared so that it cannot colour the next answers. The look 200 ms
  // later starts a new pause, and the call after it falls into that pause because the clock has
  // not moved.
  GetGadgetsThreadState()->UserCancelled = false;
  gNow += 200;
  EXPECT_FALSE(Bar->CheckIfCancel(false, 1)) << "a look without a request";
  Key(VK_ESCAPE, true);
  EXPECT_FALSE(Bar->CheckIfCancel(false, 1)) << "within 100 ms of the last look";
  gNow += 150;
  EXPECT_TRUE(Bar->CheckIfCancel(false, 1));
  Key(VK_ESCAPE, false);
}

// Reporters outside the bar keep its rhythm through its fields: what a
// report leaves there is what they read, and what they write steers the
// bar's next report.
TEST_F(ProgressTest, TheApplicationBarsProgressFieldsAreTheOnesItsReportsUse) {
  EXPECT_EQ(ApplicationStatusBar::Get(), Bar);
  AutoProgressBar work(1000, "Work", true, 500);
  Report(work, 600, 100);
  // A shown report leaves its value, its time and a next update time 100 ms later.
  EXPECT_EQ(ApplicationStatusBar::LastShownValue(*Bar), 100);
  EXPECT_EQ(ApplicationStatusBar::LastUpdateTime(*Bar), gNow);
  EXPECT_EQ(ApplicationStatusBar::NextUpdateTime(*Bar), gNow + 100);
  EXPECT_GE(ApplicationStatusBar::NextValueWorthShowing(*Bar), 100);
  // The accessor gives a reference into the bar, so this assignment moves its threshold. 500 is
  // below 900 and is skipped although 200 ms have passed; 950 is above it and is shown.
  ApplicationStatusBar::NextValueWorthShowing(*Bar) = 900;
  Report(work, 200, 500);
  EXPECT_EQ(ApplicationStatusBar::LastShownValue(*Bar), 100)
      << "below the next value worth showing";
  Report(work, 200, 950);
  EXPECT_EQ(ApplicationStatusBar::LastShownValue(*Bar), 950);
  ApplicationStatusBar::LastShownValue(*Bar) = 7;
  ApplicationStatusBar::LastUpdateTime(*Bar) = gNow;
  EXPECT_EQ(Bar->GetNextCheckProgress(), ApplicationStatusBar::NextValueWorthShowing(*Bar));

  // A poll is counted even when it finds no request.
  int const polls = ApplicationStatusBar::CancelPollCount(*Bar);
  gNow += 200;
  EXPECT_FALSE(Bar->CheckIfCancel(false, 1));
  EXPECT_EQ(ApplicationStatusBar::CancelPollCount(*Bar), polls + 1);
  SetForegroundWindow(Host.GetHandle());
  PumpUntil([&] { return GetForegroundWindow() == Host.GetHandle(); }, 1000);
  PumpFor(150);
  work.ConfirmCancel(false);
  // Puts the next look 1000 ms ahead, so the held Escape goes unnoticed. At exactly that time a
  // look is due again, so the limit itself counts as reached.
  ApplicationStatusBar::NextCancelCheckTime(*Bar) = gNow + 1000;
  Key(VK_ESCAPE, true);
  EXPECT_FALSE(Bar->CheckIfCancel(false, 1)) << "before the next cancel-check time";
  gNow += 1000;
  EXPECT_TRUE(Bar->CheckIfCancel(false, 1));
  Key(VK_ESCAPE, false);
  GetGadgetsThreadState()->UserCancelled = false;
}

TEST_F(ProgressTest, AProgressWhoseBarWentEndsWithoutTouchingItAndUnlocksInput) {
  // A second bar takes over as the progress bar, so that it can be shut down during the work while
  // the fixture's bar stays whole.
  auto* const other = new StatusBar(&Host);
  other->GetAttr().W = 390;
  ASSERT_TRUE(other->Create());
  StatusBar::SetProgressBar(other);
  {
    AutoProgressBar outer(1000, "Outer", true, 500);
    {
      AutoProgressBar inner(100, "Inner", true, 500);
      Report(inner, 600, 10);
      ASSERT_TRUE(other->IsGaugeOpen());
      EXPECT_TRUE(GetUIThreadData()->InputBlocked);
      // Two progress objects still count on the bar when it goes. The test does not use the
      // pointer after this line.
      TWindow::ShutDownWindow(other);
      EXPECT_TRUE(Report(inner, 200, 50, StatusBar::ReturnOnCancel)) << "nothing to report to";
    }
    EXPECT_EQ(1, AutoProgressBar::GetLevel());
    // The end of the inner object lowers the level from 2 to 1 and must leave the input blocked
    // for the outer one.
    EXPECT_TRUE(GetUIThreadData()->InputBlocked);
  }
  EXPECT_EQ(0, AutoProgressBar::GetLevel());
  EXPECT_FALSE(GetUIThreadData()->InputBlocked) << "the input lock went with the outermost";
}

// The callback's answer: 1 goes on, 0 stops. It is a global because the callback is a plain
// function without arguments.
int gStopAnswer = 1;
int StopCallback() {
  return gStopAnswer;
}

TEST_F(ProgressTest, TheStopCallbackDecidesAndEscapeInTheBackgroundDoesNotCancel) {
  AutoProgressBar work(1000, "Work", true, 500);
  work.SetStopMessageCallback(&StopCallback);
  Report(work, 600, 100);
  ASSERT_TRUE(Bar->IsGaugeOpen());

  // Another thread's window in front: Escape does not reach this operation.
  std::atomic<HWND> other{nullptr};
  std::atomic<bool> done{false};
  // A window gets its messages on the thread that created it and can be destroyed only there, so
  // this thread does both and pumps in between. Keep fatal assertions out of the lines up to the
  // join: an early return would destroy a joinable std::thread and end the process.
  std::thread front([&] {
    HWND const window = CreateWindowExA(0, "STATIC", "front", WS_POPUP | WS_VISIBLE, 600, 100, 80,
                                        40, nullptr, nullptr, nullptr, nullptr);
    other = window;
    while (!done) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
      }
      Sleep(5);
    }
    DestroyWindow(window);
  });
  PumpUntil([&] { return other.load() != nullptr; });
  SetForegroundWindow(other);
  PumpUntil([&] { return GetForegroundWindow() == other.load(); }, 1000);
  // Windows may refuse to bring a window to the front. The background half would then prove
  // nothing and is skipped.
  bool const inBackground = GetForegroundWindow() == other.load();
  Key(VK_ESCAPE, true);
  if (inBackground) {
    EXPECT_TRUE(Report(work, 200, 200, StatusBar::ReturnOnCancel));
  }
  Key(VK_ESCAPE, false);
  // Set before the join, which would otherwise wait forever for the loop above.
  done = true;
  front.join();

  SetForegroundWindow(Host.GetHandle());
  PumpUntil([&] { return GetForegroundWindow() == Host.GetHandle(); }, 1000);
  // One press is held across both reports, so the callback's answer alone makes the difference.
  Key(VK_ESCAPE, true);
  gStopAnswer = 1;
  EXPECT_TRUE(Report(work, 200, 300, StatusBar::ReturnOnCancel)) << "the callback goes on";
  gStopAnswer = 0;
  EXPECT_FALSE(Report(work, 200, 400, StatusBar::ReturnOnCancel));
  Key(VK_ESCAPE, false);
  gStopAnswer = 1;
}

TEST_F(ProgressTest, DurationsAreReportedUnlessPrevented) {
  {
    // The duration is written when the object goes out of scope, with no gauge involved.
    AutoDisplayDuration saving(TString<char>("Saving"));
    gNow += 1500;
  }
  std::string const shown =
      std::string("Saving") + GetStaticString(kDurationJoinId) + TimeOf(1500, 1);
  EXPECT_STREQ(shown.c_str(), Bar->GetHintText());
  // The first hint is removed, so that a null hint after the second block shows that nothing was
  // written.
  Bar->SetHintText(nullptr);
  {
    AutoDisplayDuration quiet(TString<char>("Quiet"));
    quiet.PreventDisplay();
  }
  EXPECT_EQ(nullptr, Bar->GetHintText());
}

class GaugeModeTest : public THostTest {};

TEST_F(GaugeModeTest, PerMilleShowsPerCentValuesClampAndAnimationStops) {
  auto* const gauge = new Gauge(&Host, "%d%%", 300, Gauge::SunkenBorder, 150, 20);
  gauge->SetRange(0, 1000);
  ASSERT_TRUE(gauge->Create());
  // 425 of 1000 is 42.5 per cent and gives the same text as 42 of 100 below.
  EXPECT_TRUE(gauge->SetValue(425));
  EXPECT_STREQ("42%", gauge->GetText().c_str());
  gauge->SetRange(0, 100);
  gauge->SetValue(42);
  EXPECT_STREQ("42%", gauge->GetText().c_str());
  // 500 is clamped to the top of the range, 100. That is still a change from 42, so the result is
  // true, while setting 100 again gives false.
  EXPECT_TRUE(gauge->SetValue(500));
  EXPECT_EQ(100, gauge->GetValue());
  // Paints what is pending, so that an update rectangle found below could come only from the
  // repeated value.
  gauge->UpdateWindow();
  EXPECT_FALSE(gauge->SetValue(100));
  RECT dirty{};
  EXPECT_FALSE(GetUpdateRect(gauge->GetHandle(), &dirty, FALSE)) << "a repeat repaints nothing";

  gauge->SetMode(Gauge::StripesLeft);
  // The stripes move on a window timer, which must not keep running once the mode is a plain bar.
  EXPECT_NE(0u, gauge->GetTimerId());
  gauge->SetMode(Gauge::Bar);
  EXPECT_EQ(0u, gauge->GetTimerId());

  auto* const plain = new Gauge(&Host, nullptr, 301, Gauge::NoBorder, 100, 20);
  ASSERT_TRUE(plain->Create());
  EXPECT_STREQ("", plain->GetText().c_str()) << "no caption, the bar alone";
}

} // namespace
