/*
 * Hands messages directly to event filters and window plug-ins and checks who answers, what the
 * application reports as the current event meanwhile and what is left afterwards. A filter looks
 * in its own response table on behalf of the window it watches. A plug-in is a proxy that can also
 * pass a message on to the procedure of the window it is attached to. The handlers return distinct
 * numbers or add to the result, so an answer shows which way the message went.
 */
#include "framework/window/TEventFilter.h"
#include "framework/window/TApplication.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using UvelleTest::App;
using UvelleTest::CreateBound;

constexpr UINT kWatched = WM_APP + 40;
constexpr UINT kPassedOn = WM_APP + 41;
// Named in no response table here, so it shows what a message without a match does.
constexpr UINT kUnnamed = WM_APP + 42;

// The window that filters and plug-ins watch: it answers kPassedOn with 77.
class TWatchedWindow : public TWindow {
public:
  TWatchedWindow() : TWindow(nullptr, "watched") {}

protected:
  LRESULT EvPassedOn() { return 77; }
  DECLARE_RESPONSE_TABLE(TWatchedWindow);
};

DEFINE_RESPONSE_TABLE1(TWatchedWindow, TWindow)
EV_MESSAGE(kPassedOn, EvPassedOn, U), END_RESPONSE_TABLE;

// Records the current event its handler sees and the marks it found.
class TRecordingFilter : public TEventFilter {
public:
  explicit TRecordingFilter(TWindow* window) : TEventFilter(window) {}
  // Copied inside the handler, because the application's current event is put back once the
  // message is done.
  TApplication::TCurrentEvent Seen{};
  int Calls = 0;
  // Starts as true, so a false can only come from a handler that found the mark cleared.
  bool MarkAtEntry = true;

protected:
  LRESULT EvWatched(WPARAM wParam) {
    ++Calls;
    Seen = App().GetCurrentEvent();
    // The mark is read before it is set, so the next message shows whether it was cleared in
    // between.
    MarkAtEntry = FirstMark;
    FirstMark = true;
    // One more than the parameter, so that even a parameter of 0 gives 1 and differs from the 0 of
    // an unhandled message.
    return static_cast<LRESULT>(wParam) + 1;
  }
  DECLARE_RESPONSE_TABLE(TRecordingFilter);
};

DEFINE_RESPONSE_TABLE1(TRecordingFilter, TEventFilter)
EV_MESSAGE(kWatched, EvWatched, i_WPARAM), END_RESPONSE_TABLE;

TEST(TEventFilter, AWindowWithoutHandleGetsZeroAndNoHandlerRuns) {
  TWatchedWindow window;
  TRecordingFilter filter(&window);
  EXPECT_EQ(filter.HandleMessage(kWatched, 5, 0), 0);
  EXPECT_EQ(filter.Calls, 0);
  TRecordingFilter noWindow(nullptr);
  EXPECT_EQ(noWindow.HandleMessage(kWatched, 5, 0), 0);
}

TEST(TEventFilter, TheHandlerSeesItsMessageAsTheCurrentEventAndThePreviousOneComesBack) {
  TWatchedWindow window;
  ASSERT_NE(CreateBound(window), nullptr);
  TRecordingFilter filter(&window);
  // A reference, so the checks below read the application's live event.
  TApplication::TCurrentEvent& current = App().GetCurrentEvent();
  TApplication::TCurrentEvent const before{nullptr, 0x1234, 1, 2};
  // A recognisable event is planted, which shows that the earlier one is put back and not merely
  // wiped.
  current = before;

  EXPECT_EQ(filter.HandleMessage(kWatched, 5, 9), 6);
  EXPECT_EQ(filter.Seen.Win, &window);
  EXPECT_EQ(filter.Seen.Message, kWatched);
  EXPECT_EQ(filter.Seen.Param1, 5u);
  EXPECT_EQ(filter.Seen.Param2, 9);
  EXPECT_EQ(current.Message, 0x1234u);
  EXPECT_EQ(current.Param2, 2);

  // The marks are cleared before every message.
  EXPECT_EQ(filter.HandleMessage(kWatched, 0, 0), 1);
  EXPECT_FALSE(filter.MarkAtEntry);

  EXPECT_EQ(filter.HandleMessage(kUnnamed, 0, 0), 0);
  // The earlier event has to survive a message that found no handler as well.
  EXPECT_EQ(current.Message, 0x1234u);
  // The application is shared with other tests, so the planted event is not left behind.
  current = TApplication::TCurrentEvent{};
}

TEST(TEventFilter, ACopyWatchesTheSameWindow) {
  TWatchedWindow window;
  ASSERT_NE(CreateBound(window), nullptr);
  TRecordingFilter filter(&window);
  TRecordingFilter copy(filter);
  EXPECT_EQ(copy.HandleMessage(kWatched, 1, 0), 2);
  EXPECT_EQ(copy.Seen.Win, &window);
}

// Handles kWatched by passing the message on to default processing, and
// kPassedOn with its own answer.
class TTestPlugIn : public TWindowPlugIn {
public:
  TTestPlugIn() = default;
  explicit TTestPlugIn(TWindow& window) : TWindowPlugIn(window) {}
  TApplication::TCurrentEvent Seen{};

protected:
  LRESULT EvWatched() {
    Seen = App().GetCurrentEvent();
    // The 1000 marks that this handler ran; what exceeds it is the answer of the default
    // processing.
    return 1000 + DefaultProcessing();
  }
  DECLARE_RESPONSE_TABLE(TTestPlugIn);
};

DEFINE_RESPONSE_TABLE1(TTestPlugIn, TWindowPlugIn)
EV_MESSAGE(kWatched, EvWatched, U), END_RESPONSE_TABLE;

TEST(TWindowPlugIn, AnUnconnectedPlugInAnswersZeroAndGoesQuietly) {
  TTestPlugIn plugIn;
  EXPECT_EQ(plugIn.GetHandle(), nullptr);
  EXPECT_EQ(plugIn.HandleMessage(kWatched, 0, 0), 0);
}

TEST(TWindowPlugIn, DefaultProcessingReachesTheAttachedWindowsProcedure) {
  TWatchedWindow parent;
  ASSERT_NE(CreateBound(parent), nullptr);
  TWatchedWindow child;
  // Made as a child, so that the plug-in on it has a parent to report.
  HWND const handle = CreateBound(child, "child", parent.GetHandle(), 5);
  ASSERT_NE(handle, nullptr);
  {
    TTestPlugIn plugIn(child);
    EXPECT_EQ(plugIn.GetHandle(), handle);
    EXPECT_EQ(plugIn.GetParentO(), &parent);
    EXPECT_EQ(plugIn.GetApplication(), &App());
    EXPECT_TRUE(plugIn.IsFlagSet(TWindow::FlagProxy));

    // The plug-in's handler passes kWatched on: the attached window's table
    // does not name it, so the system's default answers 0.
    EXPECT_EQ(plugIn.HandleMessage(kWatched, 0, 0), 1000);
    // Here the event names the plug-in itself, whereas a filter's event names the watched window.
    EXPECT_EQ(plugIn.Seen.Win, &plugIn);
    EXPECT_EQ(plugIn.Seen.Message, kWatched);
  }
  // Gone without touching the handle or its procedure.
  EXPECT_TRUE(IsWindow(handle));
  // The handle still points to the child's own thunk, so its messages go on reaching the child.
  EXPECT_EQ(GetWindowLongPtrA(handle, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(child.GetThunk()));
}

// The plug-in handles kPassedOn itself by passing it on: the attached window
// answers 77 through its own procedure.
class TPassingPlugIn : public TWindowPlugIn {
public:
  explicit TPassingPlugIn(TWindow& window) : TWindowPlugIn(window) {}

protected:
  LRESULT EvPassedOn() { return DefaultProcessing() + 1; }
  DECLARE_RESPONSE_TABLE(TPassingPlugIn);
};

DEFINE_RESPONSE_TABLE1(TPassingPlugIn, TWindowPlugIn)
EV_MESSAGE(kPassedOn, EvPassedOn, U), END_RESPONSE_TABLE;

TEST(TWindowPlugIn, DefaultProcessingOfAProxyIsTheHandlesProcedureAtConnection) {
  TWatchedWindow window;
  ASSERT_NE(CreateBound(window), nullptr);
  TPassingPlugIn plugIn(window);
  // The window's own handler gives 77 and the plug-in adds 1.
  EXPECT_EQ(plugIn.HandleMessage(kPassedOn, 0, 0), 78);
}

} // namespace
