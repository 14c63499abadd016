// The left button in a wave pane as a person uses it: presses, drags and
// double clicks through the system's input, the document's selection,
// cursor and undo history read back.
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/views/RulerScrub.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/WaveMouseTool.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WavePaneGesture.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/RulerTestSupport.h"

#include <windows.h>

#include <vector>

namespace {

using namespace RulerTest;
using UvelleTest::LeftButton;
using UvelleTest::MoveMouseTo;
using UvelleTest::PumpFor;

// Each press apart from the last, so that none makes a double click.
void ClickAt(WavePane& pane, int x, int y) {
  PumpFor(600);
  MoveMouseTo(OnScreen(pane, x, y));
  LeftButton(true);
  LeftButton(false);
}

// Drags with the pointer itself, so that the pane sees where it is.
void DragAcross(WavePane& pane, int fromX, int toX, int y) {
  PumpFor(600);
  MoveMouseTo(OnScreen(pane, fromX, y));
  LeftButton(true);
  MoveMouseTo(OnScreen(pane, (fromX + toX) / 2, y));
  MoveMouseTo(OnScreen(pane, toX, y));
  LeftButton(false);
}

// No snapping at the release and the select tool, whatever a test left.
class PaneMouse : public TRulerWindowTest {
protected:
  void SetUp() override {
    TRulerWindowTest::SetUp();
    Kept = WaveToggles();
    WaveToggles().Snap = false;
    WaveToggles().SnapTime = false;
    WaveMouseTool() = kWaveToolSelect;
  }
  void TearDown() override {
    WaveToggles() = Kept;
    WaveMouseTool() = kWaveToolSelect;
    TRulerWindowTest::TearDown();
  }
  TWaveToggles Kept;
};

TEST_F(PaneMouse, AClickOutsideTheSelectionClearsItAndSetsTheCursorUnlessItActivatesTheWindow) {
  TWave* const first = MakeWave("first.wav", 1, 88200);
  TWave* const second = MakeWave("second.wav", 1, 88200);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const a = shell.Open(first, RECT{0, 0, 700, 220});
    DoubleView* const b = shell.Open(second, RECT{0, 230, 700, 450});
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    a->GetMainView()->OnZoomAll();
    WavePane& pane = *a->GetMainView()->GetPane(0);
    int const y = pane.GetClientRect().Height() / 2;
    first->SetSelection(40000, 60000, 1, true);
    // b was opened last and is active: this press only brings a forward.
    ClickAt(pane, 40, y);
    EXPECT_EQ(40000, first->SelectionStart);
    EXPECT_EQ(60000, first->SelectionEnd);
    EXPECT_FALSE(PaneGesture().ActivationClick);

    ClickAt(pane, 40, y);
    EXPECT_EQ(-1, first->SelectionStart);
    EXPECT_EQ(pane.ClientXToFrame(40), first->Cursor);

    // Activated by a press elsewhere (its caption, its ruler), the window
    // got that release: the pointer crossing a pane does not end the
    // activating click, the frame's timer does once both buttons are up,
    // and the next press is a click.
    first->SetSelection(40000, 60000, 1, true);
    PaneGesture().ActivationClick = true;
    MoveMouseTo(OnScreen(pane, 60, y));
    EXPECT_TRUE(PaneGesture().ActivationClick);
    EndActivationClickWhenButtonsUp();
    EXPECT_FALSE(PaneGesture().ActivationClick);
    ClickAt(pane, 40, y);
    EXPECT_EQ(-1, first->SelectionStart);

    // A press inside and a release that moved at most 2 pixels clears it too.
    first->SetSelection(40000, 60000, 1, true);
    int const inside = static_cast<int>(pane.FrameToClientX(50000));
    MoveMouseTo(OnScreen(pane, inside, y));
    LeftButton(true);
    MoveMouseTo(OnScreen(pane, inside + 2, y));
    LeftButton(false);
    EXPECT_EQ(-1, first->SelectionStart);
    EXPECT_EQ(pane.ClientXToFrame(inside + 2), first->Cursor);
  });
}

TEST_F(PaneMouse, DraggingMakesASelectionAndTheMagnetTakesAnEdgeFourPixelsAwayNotFive) {
  TWave* const wave = MakeWave("magnet.wav", 1, 88200);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.OnZoomAll();
    PumpFor(30);
    WavePane& pane = *main.GetPane(0);
    int const y = pane.GetClientRect().Height() / 2;
    int const zero = static_cast<int>(pane.FrameToClientX(0));
    ASSERT_GE(zero, 0);

    DragAcross(pane, 300, zero + 4, y);
    EXPECT_EQ(0, wave->SelectionStart);
    EXPECT_EQ(pane.ClientXToFrameClamped(300) - 1, wave->SelectionEnd);
    // The start edge was dragged: the cursor goes to the selection start.
    EXPECT_EQ(0, wave->Cursor);

    wave->ClearSelection(true);
    DragAcross(pane, 300, zero + 5, y);
    EXPECT_EQ(pane.ClientXToFrame(zero + 5), wave->SelectionStart);

    // The same rule straight: a candidate (the cursor) 4 pixels away
    // attracts, 5 do not.
    wave->ClearSelection(true);
    wave->SetCursor(1, pane.ClientXToFrame(200), false, false);
    int const at = static_cast<int>(pane.FrameToClientX(wave->Cursor));
    int x = at + 4;
    EXPECT_EQ(wave->Cursor, pane.SnapToMagnet(x, 2));
    EXPECT_EQ(at, x);
    x = at - 5;
    EXPECT_EQ(-1, pane.SnapToMagnet(x, 2));
    EXPECT_EQ(at - 5, x);
    WaveToggles().MagnetMark = false;
    x = at + 1;
    EXPECT_EQ(-1, pane.SnapToMagnet(x, 2));
  });
}

TEST_F(PaneMouse, CtrlShiftMovesTheSelectionWhichKeepsItsLengthAgainstTheStart) {
  TWave* const wave = MakeWave("move.wav", 1, 88200);
  InWindow([&](TWaveShell& shell) {
    WavePane* const opened = shell.OpenWhole(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, opened);
    WavePane& pane = *opened;
    int const y = pane.GetClientRect().Height() / 2;
    wave->SetSelection(30000, 39999, 1, true);
    int const inside = static_cast<int>(pane.FrameToClientX(35000));
    // The keys go down after the pointer moved: the display's pointer
    // events carry its own (empty) modifier state.
    MoveMouseTo(OnScreen(pane, inside, y));
    UvelleTest::Key(VK_CONTROL, true);
    UvelleTest::Key(VK_SHIFT, true);
    LeftButton(true);
    EXPECT_TRUE(PaneGesture().MovingSelection);
    MoveMouseTo(OnScreen(pane, inside + 20, y));
    std::int64_t const moved = pane.PixelToFrame(20);
    EXPECT_EQ(30000 + moved, wave->SelectionStart);
    EXPECT_EQ(39999 + moved, wave->SelectionEnd);
    MoveMouseTo(OnScreen(pane, 1, y));
    LeftButton(false);
    UvelleTest::Key(VK_SHIFT, false);
    UvelleTest::Key(VK_CONTROL, false);
    EXPECT_EQ(0, wave->SelectionStart);
    EXPECT_EQ(9999, wave->SelectionEnd);
    EXPECT_FALSE(PaneGesture().MovingSelection);
    // Only the selection moved, not the samples.
    EXPECT_EQ(88200, wave->GetLength());
    EXPECT_EQ(0, wave->GetNumUndoMementos());
  });
}

TEST_F(PaneMouse, ShiftDoubleClickLeftOfTheSelectionExtendsToTheStartAndATripleClickRepeatsIt) {
  TWave* const wave = MakeWave("edges.wav", 1, 88200);
  InWindow([&](TWaveShell& shell) {
    WavePane* const opened = shell.OpenWhole(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, opened);
    WavePane& pane = *opened;
    int const y = pane.GetClientRect().Height() / 2;
    int const x = static_cast<int>(pane.FrameToClientX(20000));
    std::int64_t const p = pane.ClientXToFrame(x);
    wave->SetSelection(50000, 60000, 1, true);
    MoveMouseTo(OnScreen(pane, x, y));
    UvelleTest::Key(VK_SHIFT, true);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN, 0);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP, 0);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN, 0);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP, 40);
    EXPECT_EQ(0, wave->SelectionStart);
    EXPECT_EQ(60000, wave->SelectionEnd);
    // Now the point lies inside: alone it would change nothing, the third
    // click repeats the extension to the start.
    wave->SetSelection(p - 5000, 60000, 1, true);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN, 0);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP, 40);
    UvelleTest::Key(VK_SHIFT, false);
    EXPECT_EQ(0, wave->SelectionStart);
    EXPECT_EQ(60000, wave->SelectionEnd);

    // A plain double click selects the whole wave.
    PumpFor(400);
    wave->ClearSelection(true);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN, 0);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP, 0);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN, 0);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP, 40);
    EXPECT_EQ(0, wave->SelectionStart);
    EXPECT_EQ(88199, wave->SelectionEnd);
  });
}

TEST_F(PaneMouse, ThePlayToolPastTheEndDoesNothing) {
  TWave* const wave = MakeWave("play.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    WavePane* const opened = shell.OpenWhole(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, opened);
    WavePane& pane = *opened;
    int const y = pane.GetClientRect().Height() / 2;
    int const end = static_cast<int>(pane.FrameToClientX(wave->GetLength()));
    ASSERT_LT(end + 20, pane.GetClientRect().Width());
    WaveMouseTool() = kWaveToolPlay;
    std::int64_t const cursor = wave->Cursor;
    MoveMouseTo(OnScreen(pane, end + 10, y));
    LeftButton(true);
    EXPECT_FALSE(PaneGesture().Scrubbing);
    EXPECT_NE(pane.GetHandle(), ::GetCapture());
    LeftButton(false);
    EXPECT_FALSE(IsPlayingObject(wave));
    EXPECT_EQ(cursor, wave->Cursor);
  });
}

// What the frame's timer saw when the play tool ran it.
int g_ticks = 0;
bool g_scrubbingAtTick = false;
std::int64_t g_pressFrameAtTick = -1;
void CountTick() {
  ++g_ticks;
  g_scrubbingAtTick = PaneGesture().Scrubbing;
  g_pressFrameAtTick = PaneGesture().PressFrame;
}

TEST_F(PaneMouse, ThePlayToolRunsTheFrameTimerOnceAtItsPressAfterPlaybackStarted) {
  TWave* const wave = MakeWave("tick.wav", 1, 88200);
  InWindow([&](TWaveShell& shell) {
    WavePane* const opened = shell.OpenWhole(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, opened);
    WavePane& pane = *opened;
    int const y = pane.GetClientRect().Height() / 2;
    int const end = static_cast<int>(pane.FrameToClientX(wave->GetLength()));
    ASSERT_LT(end + 20, pane.GetClientRect().Width());
    AudioTest::TWaveOutSeam seam;
    seam.Device.AutoComplete = false;
    g_ticks = 0;
    g_scrubbingAtTick = false;
    g_pressFrameAtTick = -1;
    FrameTimerHandler = &CountTick;
    WaveMouseTool() = kWaveToolPlay;
    MoveMouseTo(OnScreen(pane, 200, y));
    LeftButton(true);
    UvelleTest::PumpUntil([] { return g_ticks > 0; }, 3000);
    EXPECT_EQ(1, g_ticks);
    EXPECT_TRUE(g_scrubbingAtTick);
    EXPECT_EQ(pane.ClientXToFrame(200), g_pressFrameAtTick);
    MoveMouseTo(OnScreen(pane, 220, y));
    LeftButton(false);
    EXPECT_EQ(1, g_ticks);
    // Past the end the press does nothing: no tick either.
    PumpFor(600);
    MoveMouseTo(OnScreen(pane, end + 10, y));
    LeftButton(true);
    LeftButton(false);
    EXPECT_EQ(1, g_ticks);
    FrameTimerHandler = nullptr;
    StopPlayback();
  });
}

// The pane's top row on the screen: where the caret shows without the
// waveform (the level zoom at 1 keeps the wave away from the margin).
std::vector<COLORREF> TopRow(WavePane& pane) {
  std::vector<COLORREF> row;
  HDC const dc = ::GetDC(pane.GetHandle());
  int const width = pane.GetClientRect().Width();
  for (int x = 0; x < width; ++x)
    row.push_back(::GetPixel(dc, x, 1));
  ::ReleaseDC(pane.GetHandle(), dc);
  return row;
}

bool PaintsPending(WavePane& pane) {
  return ::GetUpdateRect(pane.GetHandle(), nullptr, FALSE) != FALSE;
}

TEST_F(PaneMouse, ASelectionDragSetsTheCaretSelectorToZeroSoThatAnUpdateErasesTheCaret) {
  TWave* const wave = MakeWave("selector.wav", 1, 88200);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.OnZoomAll();
    main.SetLevelZoom(0, true, -1);
    PumpFor(30);
    WavePane& pane = *main.GetPane(0);
    int const y = pane.GetClientRect().Height() / 2;
    pane.ShowCaretAtCursor();
    EXPECT_EQ(2, WavePaneCaretSelector());
    PumpFor(600);
    MoveMouseTo(OnScreen(pane, 100, y));
    LeftButton(true);
    // The press put the caret where it went down.
    ASSERT_TRUE(pane.IsCaretShown());
    EXPECT_EQ(2, WavePaneCaretSelector());
    MoveMouseTo(OnScreen(pane, 160, y));
    EXPECT_EQ(1, PaneGesture().State);
    EXPECT_EQ(0, WavePaneCaretSelector());
    UvelleTest::PumpUntil([&] { return !PaintsPending(pane); }, 3000);
    WavePaneColors const& colors = pane.GetColors();
    int const x = static_cast<int>(pane.FrameToClientX(pane.GetCaretFrame()));
    ASSERT_TRUE(pane.IsCaretShown());
    EXPECT_EQ(colors.SelBack ^ colors.Caret, TopRow(pane)[std::size_t(x)]);
    // With the selector at 0 an update erases the caret instead of keeping it.
    pane.UpdateCaret(pane.GetCaretFrame());
    EXPECT_FALSE(pane.IsCaretShown());
    EXPECT_EQ(colors.SelBack, TopRow(pane)[std::size_t(x)]);
    LeftButton(false);
    EXPECT_EQ(pane.ClientXToFrame(100), wave->SelectionStart);
  });
}

TEST_F(PaneMouse, NudgesShareOneUndoStepOnlyWhileTheyFollowEachOther) {
  TWave* const wave = MakeWave("nudge.wav", 1, 88200);
  InWindow([&](TWaveShell& shell) {
    WavePane* const opened = shell.OpenWhole(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, opened);
    WavePane& pane = *opened;
    int const y = pane.GetClientRect().Height() / 2;
    std::int64_t const k = pane.GetView().TimeZoom.Magnitude;
    wave->SetSelection(10000, 19999, 1, true);
    WaveMouseTool() = kWaveToolNudgeRight;
    ClickAt(pane, 300, y);
    PumpFor(400);
    ClickAt(pane, 300, y);
    EXPECT_EQ(10000 + 2 * k, wave->SelectionStart);
    EXPECT_EQ(1, wave->GetNumUndoMementos());

    // Another edit of the same name records its own step...
    wave->MoveRange(1, 60000, 1, 1000, 1999, true);
    EXPECT_EQ(2, wave->GetNumUndoMementos());
    // ...and the next nudge starts a step of its own.
    wave->SetSelection(10000, 19999, 1, true);
    ClickAt(pane, 300, y);
    EXPECT_EQ(3, wave->GetNumUndoMementos());
    PumpFor(400);
    WaveMouseTool() = kWaveToolNudgeLeft;
    ClickAt(pane, 300, y);
    EXPECT_EQ(3, wave->GetNumUndoMementos());
    EXPECT_EQ(10000, wave->SelectionStart);
  });
}

} // namespace

namespace {

TEST_F(PaneMouse, DraggingAboveTheTimeRulerZoomsOutAroundTheCursorAndInsideItMovesTheCursor) {
  TWave* const wave = MakeWave("rulerzoom.wav", 1, 441000);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 400});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    main.SetZoom(-64, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    PumpFor(60);
    TimeScale& ruler = *main.GetTimeRuler();
    RECT client{};
    ::GetClientRect(ruler.GetHandle(), &client);
    POINT at{200, client.bottom / 2};
    POINT screen = at;
    ::ClientToScreen(ruler.GetHandle(), &screen);
    MoveMouseTo(screen);
    LeftButton(true);
    ASSERT_TRUE(::Scrub().Scrubbing);
    std::int32_t const before = main.TimeZoom.Code;

    // Along the ruler the cursor follows and the zoom stays.
    POINT along{300, client.bottom / 2};
    ::ClientToScreen(ruler.GetHandle(), &along);
    UvelleTest::DragTo(ruler.GetHandle(), along);
    TPoint alongPoint(300, client.bottom / 2);
    EXPECT_EQ(ruler.PointToPaneSample(alongPoint, nullptr), wave->Cursor);
    EXPECT_EQ(before, main.TimeZoom.Code);

    // Far above it the view zooms out, the cursor kept where it was.
    std::int64_t const cursor = wave->Cursor;
    POINT above{300, -120};
    ::ClientToScreen(ruler.GetHandle(), &above);
    UvelleTest::DragTo(ruler.GetHandle(), above);
    EXPECT_LT(main.TimeZoom.Code, before);
    EXPECT_EQ(cursor, wave->Cursor);
    LeftButton(false);
    EXPECT_FALSE(::Scrub().Scrubbing);
  });
}

} // namespace

namespace {

// The scrub's zoom slides the picture under the caret: the paint it causes
// draws the caret anew at the cursor, once, at the new zoom.
TEST_F(PaneMouse, TheScrubsZoomDrawsTheCaretAnewAtTheCursor) {
  TWave* const wave = MakeWave("rulercaret.wav", 1, 441000);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 400});
    ASSERT_NE(nullptr, view);
    WaveView& main = *view->GetMainView();
    main.ShowTimeRuler(true);
    main.SetZoom(-64, false, true, 0, -1, false, nullptr);
    main.ScrollToSample(0, true, true, true);
    main.SetLevelZoom(0, true, -1);
    PumpFor(60);
    WavePane& pane = *main.GetPane(0);
    TimeScale& ruler = *main.GetTimeRuler();
    RECT client{};
    ::GetClientRect(ruler.GetHandle(), &client);
    POINT screen{300, client.bottom / 2};
    ::ClientToScreen(ruler.GetHandle(), &screen);
    MoveMouseTo(screen);
    LeftButton(true);
    ASSERT_TRUE(::Scrub().Scrubbing);
    std::int32_t const before = main.TimeZoom.Code;
    ASSERT_TRUE(pane.IsCaretShown());
    POINT above{300, -120};
    ::ClientToScreen(ruler.GetHandle(), &above);
    UvelleTest::DragTo(ruler.GetHandle(), above);
    ASSERT_LT(main.TimeZoom.Code, before);
    EXPECT_FALSE(WavePaneMarkersReset());
    // The caret stands at the cursor at the new zoom...
    EXPECT_EQ(wave->Cursor, pane.GetCaretFrame());
    EXPECT_EQ(pane.FrameToPixel(wave->Cursor), pane.GetCaretPixel());
    // ...and the screen shows it there and nowhere else.
    UvelleTest::PumpUntil([&] { return !PaintsPending(pane); }, 3000);
    WavePaneColors const& colors = pane.GetColors();
    std::vector<COLORREF> const row = TopRow(pane);
    int const x = static_cast<int>(pane.FrameToClientX(wave->Cursor));
    int inverted = 0;
    for (COLORREF const pixel : row)
      inverted += pixel == (colors.Back ^ colors.Caret) ? 1 : 0;
    EXPECT_EQ(main.GetStyle().WCaret, inverted);
    ASSERT_GE(x, 0);
    EXPECT_EQ(colors.Back ^ colors.Caret, row[std::size_t(x)]);
    LeftButton(false);
  });
}

} // namespace
