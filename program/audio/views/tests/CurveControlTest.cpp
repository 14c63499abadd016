// The envelope curve control as a person uses it: a real control over a test
// document under Xvfb, its commands, the mouse through SendInput, and the
// envelopes, the undo list and the drawn handles read back.
#include "program/audio/processing/TVerticalRulerControl.h"
#include "program/audio/views/CurveControlActions.h"
#include "program/audio/views/TCurveControl.h"
#include "program/audio/views/TEnvelopeControlMenuBar.h"

#include "framework/gadgets/TControlBar.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace {

using namespace AudioTest;
using UvelleTest::PumpFor;

// The document that the control under test sees. SetDocumentSource takes a plain function, which
// cannot reach the fixture's members, so the pointer lives at file scope. A test may swap or clear
// it, and then calls CheckDocument or Repaint so that the control notices.
TWave* g_document = nullptr;
TWave* TestDocument() {
  return g_document;
}

// Positions count from 0, so selections and the envelope's last point end at kFrames - 1, which is
// 9999.
constexpr long kFrames = 10000;

// A 16-bit amplitude of 12000, scaled by 256 after the rounding, so that each sample is a multiple
// of 256 and the peak is 3072000. At 0.01 radians a frame one period takes about 628 frames, which
// puts some 16 periods into the document.
std::int32_t Sine(long frame, int) {
  return static_cast<std::int32_t>(std::lround(std::sin(frame * 0.01) * 12000.0)) * 256;
}

// Puts a ruler and a curve control side by side in a host window, over one document with its whole
// length selected and one level envelope. Tests change the envelope set directly or through
// commands and the mouse, then read the same set, the undo counts and the draw caches of the last
// paint.
class CurveControl : public TWaveTest {
protected:
  // The order matters: the document source, the selection and the envelope are in place before the
  // control exists, so its first paint already has content to draw. The ASSERT on the document
  // ends the set-up before the null pointer would be used.
  void SetUp() override {
    TWaveTest::SetUp();
    TCurveControl::SetDocumentSource(&TestDocument);
    g_document = OpenWave("curve.wav", 1, kFrames, &Sine);
    ASSERT_NE(g_document, nullptr);
    g_document->SetSelection(0, kFrames - 1, 1, false);
    TEnvelope level;
    level.MakeLevel(kFrames - 1);
    Set.Add(level);
    UvelleTest::CreateBound(Host, "curvehost");
    ::MoveWindow(Host.GetHandle(), 20, 20, 520, 340, TRUE);
    ::ShowWindow(Host.GetHandle(), SW_SHOWNORMAL);
    // The ruler comes before the control because the control's constructor takes a pointer to it.
    Ruler = new TVerticalRulerControl(&Host, 301);
    Ruler->SetScale(1.0);
    ASSERT_TRUE(Ruler->Create());
    ::MoveWindow(Ruler->GetHandle(), 0, 0, 50, 266, TRUE);
    // The control starts at x 50, where the ruler ends, and has the same top and the same height
    // of 266. A vertical position therefore means the same in both windows, which the ruler test
    // relies on. The host keeps room below them for the menu bar at y 270.
    Control = new TCurveControl(&Host, 300, Ruler, Set);
    ASSERT_TRUE(Control->Create());
    ::MoveWindow(Control->GetHandle(), 50, 0, 416, 266, TRUE);
    Repaint();
  }
  // Input is released first because an ASSERT may end a test in the middle of a drag with the
  // button or Shift still down, and the next test would inherit it. The host window goes before
  // the document source is cleared, so no control window is left to ask for a document.
  void TearDown() override {
    UvelleTest::ReleaseInput();
    PumpFor(30);
    Host.Destroy();
    TCurveControl::SetDocumentSource(nullptr);
    g_document = nullptr;
    TWaveTest::TearDown();
  }
  // Needed after every direct change to the set, since the control cannot see such a change by
  // itself. RDW_UPDATENOW paints before the call returns, so the cached handles match the envelope
  // from then on; without it HandleOnScreen would give the old places.
  void Repaint() {
    Control->MarkEnvelopesChanged();
    ::RedrawWindow(Control->GetHandle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpFor(30);
  }
  TEnvelope& Envelope() { return Set[0]; }
  // Where the last paint drew the handle of a point, in screen coordinates.
  POINT HandleOnScreen(int point) {
    TEnvelopeDrawCache const& cache = Control->GetDrawCaches().Caches.at(0);
    // The cache holds a run of handles that begins at FirstHandlePoint, hence the subtraction:
    // with a first point of 1, point 3 is entry 2. A point before the run turns into a huge index,
    // and at() throws for it just as for one past the end.
    TPoint const& h = cache.Handles.at(std::size_t(point - cache.FirstHandlePoint));
    POINT screen{h.x, h.y};
    ::ClientToScreen(Control->GetHandle(), &screen);
    return screen;
  }
  // Integer division drops half pixels, so the result may lie slightly off the line between the
  // two points.
  POINT Between(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
  void Click(POINT at) {
    UvelleTest::MoveMouseTo(at);
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
  }
  void DoubleClick(POINT at) {
    Click(at);
    // The second press follows without any pumping or waiting, at the same spot, so that it falls
    // within the system's double-click time.
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
    // The action ends after the double-click time.
    PumpFor(::GetDoubleClickTime() + 100);
  }
  // A move of the capture that carries the keys held, as the system's moves
  // do (Wine's pointer events do not know of keys sent through SendInput).
  void MoveHolding(POINT to, WPARAM keys) {
    // WM_MOUSEMOVE carries client coordinates, while the tests reckon in screen coordinates. The
    // copy leaves the caller's point as it was.
    POINT client = to;
    ::ScreenToClient(Control->GetHandle(), &client);
    ::PostMessageA(Control->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON | keys,
                   MAKELPARAM(client.x, client.y));
    // The move is posted, not sent, so it is handled while this pumps; without it the caller would
    // check the envelope before the drag step had happened.
    PumpFor(50);
  }
  // Press, moves of the capture, release.
  void Drag(POINT from, std::initializer_list<POINT> path) {
    UvelleTest::MoveMouseTo(from);
    UvelleTest::LeftButton(true);
    for (POINT const& p : path) {
      UvelleTest::DragTo(Control->GetHandle(), p);
      // Pumping after each step lets the control handle it as a move of its own before the next
      // one arrives.
      PumpFor(30);
    }
    UvelleTest::LeftButton(false);
    // Waiting out the double-click time also keeps the next press from pairing with this one as a
    // double click.
    PumpFor(::GetDoubleClickTime() + 100);
  }
  // On the fresh two-point envelope the new point becomes index 1 and the old end moves to 2; a
  // second one with a later position then becomes index 2. The set is edited behind the control's
  // back, so this adds no undo step.
  void InsertInner(double position, float level) {
    Envelope().InsertPoint(position, level, kEnvHandle | kEnvLevelGroup, 0);
    Repaint();
  }

  TWindow Host{nullptr, "curvehost"};
  TVerticalRulerControl* Ruler = nullptr;
  TCurveControl* Control = nullptr;
  // The control edits this very set, which is why tests can read the result of a command or a drag
  // from it without asking the control.
  TEnvelopeSet Set;
};

TEST_F(CurveControl, WithoutADocumentOrSelectionOnlyTheHintShowsAndNothingIsHit) {
  ASSERT_TRUE(Control->HasContent());
  POINT const first = HandleOnScreen(0);
  // The client position of the first handle is kept for the whole test. The same pixel that is a
  // hit at first must stop being one when the content goes, so a miss cannot come from a wrong
  // position.
  POINT client = first;
  ::ScreenToClient(Control->GetHandle(), &client);
  EXPECT_EQ(kCurveHitHandle, Control->HitTest(TPoint(client.x, client.y)).Kind);

  g_document->ClearSelection(false);
  EXPECT_TRUE(Control->CheckDocument());
  Repaint();
  EXPECT_FALSE(Control->HasContent()) << "an empty selection shows the hint";
  EXPECT_EQ(kCurveHitNothing, Control->HitTest(TPoint(client.x, client.y)).Kind);
  EXPECT_EQ(0, Ruler->GetCentre()) << "the ruler goes back to its middle";

  g_document->SetSelection(0, kFrames - 1, 1, false);
  Repaint();
  EXPECT_TRUE(Control->HasContent());
  g_document = nullptr;
  Repaint();
  EXPECT_FALSE(Control->HasContent()) << "no active document shows the hint";
  EXPECT_EQ(kCurveHitNothing, Control->HitTest(TPoint(client.x, client.y)).Kind);
  EXPECT_EQ(nullptr, Control->OnStartMouseAction(MouseButtonLeft, 0, TPoint(client.x, client.y)));
}

TEST_F(CurveControl, AResizeHitsNothingUntilTheNextPaint) {
  TEnvelopeDrawCache const& cache = Control->GetDrawCaches().Caches.at(0);
  // A copy, because the paint further down fills the caches anew and the old place is still needed
  // for comparison.
  TPoint const last = cache.Handles.back();
  EXPECT_EQ(kCurveHitHandle, Control->HitTest(last).Kind);
  ::SetWindowPos(Control->GetHandle(), nullptr, 0, 0, 300, 200,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  // SWP_NOREDRAW keeps the resize from painting, so the caches still describe the old size here. A
  // handle found through them would be in the wrong place.
  EXPECT_EQ(kCurveHitNothing, Control->HitTest(last).Kind) << "the caches are stale";
  ::UpdateWindow(Control->GetHandle());
  ::RedrawWindow(Control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  TPoint const moved = Control->GetDrawCaches().Caches.at(0).Handles.back();
  EXPECT_LT(moved.x, last.x) << "the narrower control draws the end further left";
  EXPECT_EQ(kCurveHitHandle, Control->HitTest(moved).Kind);
}

TEST_F(CurveControl, TheRulerFollowsTheMiddleLineOfTheLanes) {
  // One lane: the centre is the level-1.0 tick, in the ruler's coordinates
  // (the ruler and the control share their top).
  EXPECT_EQ(Control->GetLayout().Channels[0].Axis, Ruler->GetCentre());
  // The line above compares the ruler with the layout; this one pins the axis itself, one pixel
  // and half a height below the top of the area. With a top of 0 and a half height of 100 the
  // centre would be 101.
  EXPECT_EQ(Control->GetArea().top + 1 + Control->GetHalfHeight(), Ruler->GetCentre());
}

TEST_F(CurveControl, ResetWithTheSplineOnGivesUnityEnvelopesWithTheSplineOn) {
  InsertInner(3000, 0.4f);
  InsertInner(6000, 1.6f);
  // Switched on the envelope itself, which records nothing, so the one undo step counted below
  // belongs to the reset.
  Envelope().ToggleSpline(0, nullptr, true);
  ASSERT_TRUE(Control->IsSplineOn());
  Control->ExecuteCommand(kCmEnvResetAll);
  ASSERT_EQ(2, Envelope().Points.Count());
  EXPECT_EQ(0.0, Envelope().Points[0].Position);
  // A reset envelope runs from 0 to a provisional 1000, whatever the selection. The paint at the
  // end of the test stretches it to 9999.
  EXPECT_EQ(1000.0, Envelope().Points[1].Position);
  EXPECT_EQ(1.0f, Envelope().Points[0].Level);
  EXPECT_EQ(1.0f, Envelope().Points[1].Level);
  EXPECT_TRUE(Control->IsSplineOn());
  EXPECT_EQ(1, Control->GetNumUndoMementos());
  // The next paint stretches the unity envelope to the selection.
  Repaint();
  EXPECT_EQ(double(kFrames - 1), Envelope().Points[1].Position);
}

TEST_F(CurveControl, ACommandThatChangesNothingLeavesNoUndoStep) {
  Control->ExecuteCommand(kCmEnvDeleteSelected);
  EXPECT_EQ(0, Control->GetNumUndoMementos()) << "nothing selected: nothing deleted";
  Control->ExecuteCommand(kCmEnvResetSelected);
  EXPECT_EQ(0, Control->GetNumUndoMementos());
  Control->ExecuteCommand(kCmEnvDeselectAll);
  EXPECT_EQ(0, Control->GetNumUndoMementos()) << "selections are not undone";

  InsertInner(5000, 1.5f);
  // Inverting mirrors a level around 1.0: 1.5 becomes 2.0 - 1.5 = 0.5, and the two ends at 1.0
  // stay. That is a real change, so unlike the commands above it leaves an undo step.
  Control->ExecuteCommand(kCmEnvInvert);
  ASSERT_EQ(1, Control->GetNumUndoMementos());
  EXPECT_FLOAT_EQ(0.5f, Envelope().Points[1].Level);
  Control->ExecuteCommand(kCmEnvUndo);
  EXPECT_FLOAT_EQ(1.5f, Envelope().Points[1].Level);
  EXPECT_EQ(1, Control->GetNumRedoMementos());
  Control->ExecuteCommand(kCmEnvRedo);
  EXPECT_FLOAT_EQ(0.5f, Envelope().Points[1].Level);
  // Segments are derived from the points, so undo and redo must build them again and not just put
  // the points back.
  EXPECT_GT(Envelope().Segments.Count(), 0) << "a restored set is rebuilt";
}

TEST_F(CurveControl, SwitchingTheSplineOnWithTwoPointsTellsWhyNothingBends) {
  // Records the message boxes for the rest of the test. The list keeps growing, so a count that
  // stays at 1 in the later checks means that no further box came up.
  ProgramTest::TBoxRecorder boxes;
  Control->ExecuteCommand(kCmEnvSpline);
  EXPECT_TRUE(Control->IsSplineOn());
  ASSERT_EQ(1u, boxes.Boxes.size());
  EXPECT_EQ(std::string(ProgramText(kTextEnvSplineInfo)), boxes.Boxes[0].Text);
  Control->ExecuteCommand(kCmEnvSpline);
  EXPECT_FALSE(Control->IsSplineOn());
  EXPECT_EQ(1u, boxes.Boxes.size()) << "switching it off says nothing";
  InsertInner(5000, 1.5f);
  Control->ExecuteCommand(kCmEnvSpline);
  EXPECT_EQ(1u, boxes.Boxes.size()) << "three points bend";
}

TEST_F(CurveControl, CommandsAreEnabledByWhatTheyWouldChange) {
  // Stands in for a menu item or button and keeps what the control says about it. Enabled starts
  // as false, so a command that the control does not answer for reads as disabled.
  struct TProbe : TCommandEnabler {
    explicit TProbe(unsigned id) : TCommandEnabler(id, nullptr) {}
    void Enable(bool enable) override { Enabled = enable; }
    void SetText(char const*) override {}
    void SetCheck(bool check) override { Checked = check; }
    bool Enabled = false;
    bool Checked = false;
  };
  auto enabled = [&](int id) {
    // A new probe for each question, so that no answer is left over from an earlier command.
    TProbe probe(static_cast<unsigned>(id));
    Control->EnableCommand(probe);
    return probe.Enabled;
  };
  EXPECT_FALSE(enabled(kCmEnvDeselectAll));
  EXPECT_FALSE(enabled(kCmEnvInvert)) << "a flat unity set";
  EXPECT_TRUE(enabled(kCmEnvSpline));
  EXPECT_FALSE(enabled(kCmEnvUndo));
  // A level of 1.5 gives Invert something to change; at 1.0 the mirrored level would be 1.0 again.
  // The flag set next does the same for the two commands that work on a selection.
  InsertInner(5000, 1.5f);
  Envelope().Points[1].Flags |= kEnvSelected;
  EXPECT_TRUE(enabled(kCmEnvDeselectAll));
  EXPECT_TRUE(enabled(kCmEnvDeleteSelected));
  EXPECT_TRUE(enabled(kCmEnvInvert));
  Control->ExecuteCommand(kCmEnvDeleteSelected);
  EXPECT_EQ(2, Envelope().Points.Count());
  EXPECT_TRUE(enabled(kCmEnvUndo));
}

TEST_F(CurveControl, TheStatusTextGivesTimeAndLevelUnderThePointer) {
  Control->SetLevelFactor(1.0f);
  TCurveHit hit;
  // 44100 lies beyond the 10000 frames of the document: the text is reckoned from the hit alone.
  // With a level factor of 1 the offset of 0.25 appears unchanged.
  hit.Sample = 44100;
  hit.LevelOffset = 0.25;
  Control->UpdateStatusText(hit);
  std::string const text = Control->GetStatusText().c_str();
  EXPECT_NE(std::string::npos, text.find("0.25")) << text;
  EXPECT_NE(std::string::npos, text.find('1')) << "one second at 44.1 kHz: " << text;
  g_document = nullptr;
  Control->CheckDocument();
  Repaint();
  Control->UpdateStatusText(hit);
  EXPECT_STREQ("", Control->GetStatusText().c_str());
}

// Half of full scale, as 16384 is half of 32768. Being constant, it draws the wave's edge at the
// same height in every column, so one x is enough to look at.
std::int32_t Constant(long, int) {
  return 16384 * 256;
}
std::int32_t Silence(long, int) {
  return 0;
}

TEST_F(CurveControl, AnotherDocumentIsNeverDrawnFromTheLastOnesPeaks) {
  // Two documents with the same change count: only the document tells
  // them apart.
  TWave* const loud = OpenWave("loud.wav", 1, kFrames, &Constant);
  TWave* const silent = OpenWave("silent.wav", 1, kFrames, &Silence);
  ASSERT_TRUE(loud != nullptr && silent != nullptr);
  ASSERT_EQ(loud->ChangeCounter, silent->ChangeCounter);
  loud->SetSelection(0, kFrames - 1, 1, false);
  silent->SetSelection(0, kFrames - 1, 1, false);
  COLORREF const wave = RGB(0xD9, 0xDA, 0xF5);
  // Where half of full scale lands: half a half height above the axis.
  int const x = 200;
  // With a half height of 100 this is 50 pixels above the axis. The search below takes two rows to
  // either side, since rounding may shift the edge a little.
  int const y = Control->GetLayout().Channels[0].Axis - Control->GetHalfHeight() / 2;
  auto waveNear = [&] {
    int found = 0;
    for (int dy = -2; dy <= 2; ++dy) {
      found += UvelleTest::ScreenPixel(Control->GetHandle(), x, y + dy) == wave ? 1 : 0;
    }
    return found;
  };
  g_document = loud;
  Repaint();
  EXPECT_GT(waveNear(), 0) << "the loud document's wave";
  g_document = silent;
  EXPECT_TRUE(Control->CheckDocument());
  Repaint();
  EXPECT_EQ(0, waveNear()) << "the silent one draws its own silence";
}

// --- The mouse ------------------------------------------------------------------------

TEST_F(CurveControl, DoubleClickingTheFirstPointSetsUnityAnInnerPointGoes) {
  Envelope().Points[0].Level = 0.5f;
  // Levels written straight into the points do not reach the segments until they are rebuilt.
  Envelope().BuildSegments();
  InsertInner(5000, 1.5f);
  ASSERT_EQ(3, Envelope().Points.Count());
  // The first handle sits on the control's left edge: press inside it.
  POINT first = HandleOnScreen(0);
  first.x += 2;
  DoubleClick(first);
  EXPECT_EQ(1.0f, Envelope().Points[0].Level);
  EXPECT_EQ(3, Envelope().Points.Count());
  // HandleOnScreen reads the last paint, so the control is painted again before the inner handle
  // is looked up.
  Repaint();
  DoubleClick(HandleOnScreen(1));
  EXPECT_EQ(2, Envelope().Points.Count()) << "the inner point is deleted";
  EXPECT_EQ(0, Envelope().CountSelected(false));
  EXPECT_GE(Control->GetNumUndoMementos(), 1);
}

TEST_F(CurveControl, DoubleClickingALineInsertsAPointOnIt) {
  Envelope().Points[0].Level = 0.5f;
  Envelope().Points[1].Level = 1.5f;
  Envelope().BuildSegments();
  Repaint();
  POINT const middle = Between(HandleOnScreen(0), HandleOnScreen(1));
  DoubleClick(middle);
  ASSERT_EQ(3, Envelope().Points.Count());
  TEnvelopePoint const& inserted = Envelope().Points[1];
  // The line climbs from 0.5 to 1.5 over 9999 samples, so half way along it the level is 1.0.
  // Reckoning from the point's own position keeps the level check independent of the pixel where
  // the click landed, for which the next check allows 200 samples.
  float const onLine = 0.5f + float(inserted.Position / (kFrames - 1));
  EXPECT_NEAR(onLine, inserted.Level, 0.002f);
  EXPECT_NEAR(kFrames / 2, inserted.Position, kFrames / 50);
}

TEST_F(CurveControl, DraggingALineRaisesTheLevelGroupAndSidewaysKeepsIt) {
  POINT const a = HandleOnScreen(0);
  POINT const b = HandleOnScreen(1);
  POINT const middle = Between(a, b);
  // One half height of pixels is a level of 1.0, so with a half height of 100 a rise of 20 pixels
  // would give 1.2.
  float const expected = 1.0f + 20.0f / Control->GetHalfHeight();
  // The line's own point starts the drag: it may lie a pixel off the press.
  float const pixel = 1.5f / Control->GetHalfHeight();
  // Done step by step and not through Drag, because the levels are checked while the button is
  // still down.
  UvelleTest::MoveMouseTo(middle);
  UvelleTest::LeftButton(true);
  UvelleTest::DragTo(Control->GetHandle(), POINT{middle.x, middle.y - 10});
  UvelleTest::DragTo(Control->GetHandle(), POINT{middle.x, middle.y - 20});
  PumpFor(30);
  EXPECT_NEAR(expected, Envelope().Points[0].Level, pixel);
  EXPECT_NEAR(expected, Envelope().Points[1].Level, pixel);
  float const raised = Envelope().Points[0].Level;
  UvelleTest::DragTo(Control->GetHandle(), POINT{middle.x + 60, middle.y - 20});
  PumpFor(30);
  EXPECT_EQ(raised, Envelope().Points[0].Level) << "sideways keeps the level";
  EXPECT_EQ(raised, Envelope().Points[1].Level);
  EXPECT_EQ(0.0, Envelope().Points[0].Position);
  UvelleTest::LeftButton(false);
  PumpFor(::GetDoubleClickTime() + 100);
  EXPECT_EQ(0, Envelope().CountSelected(false)) << "the line's selection returns";
  EXPECT_EQ(1, Control->GetNumUndoMementos());
  Control->ExecuteCommand(kCmEnvUndo);
  EXPECT_EQ(1.0f, Envelope().Points[0].Level);
}

TEST_F(CurveControl, ShiftDraggingASelectedHandleWithAnotherMovesBothHorizontally) {
  InsertInner(3000, 1.2f);
  InsertInner(6000, 0.8f);
  Envelope().Points[1].Flags |= kEnvSelected;
  Envelope().Points[2].Flags |= kEnvSelected;
  Repaint();
  POINT const handle = HandleOnScreen(1);
  // The same conversion as the control's zoom gives the expected shift in whole samples, so the
  // positions can be compared exactly.
  std::int64_t const dx = Control->GetZoom().PixelsToSamples(30);
  UvelleTest::Key(VK_SHIFT, true);
  UvelleTest::MoveMouseTo(handle);
  UvelleTest::LeftButton(true);
  MoveHolding(POINT{handle.x + 10, handle.y - 5}, MK_SHIFT);
  MoveHolding(POINT{handle.x + 30, handle.y - 15}, MK_SHIFT);
  EXPECT_DOUBLE_EQ(3000.0 + double(dx), Envelope().Points[1].Position);
  EXPECT_DOUBLE_EQ(6000.0 + double(dx), Envelope().Points[2].Position);
  EXPECT_FLOAT_EQ(1.2f, Envelope().Points[1].Level) << "Shift keeps the levels";
  EXPECT_FLOAT_EQ(0.8f, Envelope().Points[2].Level);
  // Without Shift the same drag moves the levels too.
  MoveHolding(POINT{handle.x + 30, handle.y - 15}, 0);
  // One pixel higher than the move before. The checks ask just for the direction, so they do not
  // fix how much of the 15 pixels moved under Shift counts once Shift is gone.
  MoveHolding(POINT{handle.x + 30, handle.y - 16}, 0);
  EXPECT_GT(Envelope().Points[1].Level, 1.2f);
  EXPECT_GT(Envelope().Points[2].Level, 0.8f);
  UvelleTest::LeftButton(false);
  UvelleTest::Key(VK_SHIFT, false);
  PumpFor(::GetDoubleClickTime() + 100);
  EXPECT_EQ(2, Envelope().CountSelected(false)) << "an already selected handle stays so";
}

TEST_F(CurveControl, DraggingAHandleMovesItAndARubberBandOverNothingDeselects) {
  InsertInner(5000, 1.0f);
  POINT const handle = HandleOnScreen(1);
  Drag(handle, {POINT{handle.x, handle.y - 10}, POINT{handle.x, handle.y - 20}});
  // A far tighter tolerance than for a line: the drag starts from the handle's own level, so no
  // pixel is lost between the press and the point.
  EXPECT_NEAR(1.0f + 20.0f / Control->GetHalfHeight(), Envelope().Points[1].Level, 1e-4f);
  EXPECT_EQ(0, Envelope().CountSelected(false)) << "a handle selected by the press lets go";

  Envelope().Points[1].Flags |= kEnvSelected;
  Repaint();
  // Well below the line, away from every handle.
  POINT corner{handle.x - 60, handle.y + 60};
  // The band ends 20 pixels left of the handle and 80 below it, so it never touches the handle.
  Drag(corner, {POINT{corner.x + 20, corner.y + 10}, POINT{corner.x + 40, corner.y + 20}});
  EXPECT_EQ(0, Envelope().CountSelected(false));

  // A band around the inner handle selects it.
  POINT const now = HandleOnScreen(1);
  // The first drag raised the handle, hence the new look-up. The band runs from 20 left and 30
  // below it to 20 right and 20 above, and so encloses it.
  Drag(POINT{now.x - 20, now.y + 30}, {POINT{now.x + 10, now.y}, POINT{now.x + 20, now.y - 20}});
  EXPECT_EQ(1, Envelope().CountSelected(false));
  EXPECT_TRUE(Envelope().Points[1].Flags & kEnvSelected);
}

TEST_F(CurveControl, TheMenuBarOffersTheCommandsAndShowsTheStatus) {
  auto* const bar = new TEnvelopeControlMenuBar(&Host, *Control);
  ASSERT_TRUE(bar->Create());
  ::MoveWindow(bar->GetHandle(), 0, 270, 500, 28, TRUE);
  PumpFor(50);
  ASSERT_NE(nullptr, bar->GetStatusGadget());
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(Control->GetHandle()));
  PumpFor(50);
  auto shown = [&] {
    char const* const text = bar->GetStatusGadget()->GetText();
    // A gadget without text may hand out null, from which a std::string must not be built; it
    // counts as empty here.
    return std::string(text != nullptr ? text : "");
  };
  bar->UpdateStatus();
  EXPECT_EQ(std::string(Control->GetStatusText().c_str()), shown());
  EXPECT_NE("", shown());
  // The control's own status text is not touched. Where the pointer is when UpdateStatus runs
  // decides whether the bar shows it.
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(bar->GetHandle()));
  bar->UpdateStatus();
  EXPECT_EQ("", shown()) << "outside the control";
}

class PeripheryTexts : public ProgramTest::TLanguageFilesTest {};

TEST_F(PeripheryTexts, EveryNamedTextHasItsWords) {
  for (int i = 0; i < kNamedPeripheryTextCount; ++i) {
    // A text missing from the language files would read as empty. The identifier is printed
    // because the loop goes on after a failure.
    EXPECT_STRNE("", ProgramText(kNamedPeripheryTexts[i])) << kNamedPeripheryTexts[i];
  }
}

} // namespace
