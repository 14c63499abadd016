// The rulers' context menus used as a person uses them: a right click on the
// ruler, the item's access key typed into the open menu, and the looks of
// this and the other wave windows read back afterwards.
#include "framework/window/TCommandEnabler.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/RulerTestSupport.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace RulerTest;
using UvelleTest::PumpFor;

class RulerMenus : public TRulerWindowTest {};

// Both views of the window with their rulers and level scales.
void ShowRulers(DoubleView& view) {
  for (WaveView* v : {view.GetMainView(), view.GetOverview()}) {
    if (v == nullptr)
      continue;
    v->ShowTimeRuler(true);
    // The overview gets a time ruler but no level scales, so the tests below read level scales
    // from main views.
    if (!v->IsOverview())
      v->ShowLevelScales(true);
    v->Relayout();
  }
  // Lets the posted layout and paint messages run before a test clicks or reads anything.
  PumpFor(40);
}

// The middle of the client area in client coordinates, as ChooseFromContextMenu expects. A client
// rectangle starts at 0,0, so right and bottom are its size.
POINT Inside(TWindow& window) {
  RECT r{};
  ::GetClientRect(window.GetHandle(), &r);
  return POINT{r.right / 2, r.bottom / 2};
}

// Stands in for a menu item when a test calls a command's enable handler directly. It keeps the
// last state the handler gave, and text and check marks are ignored because no menu exists. An
// object used twice keeps its old state until the handler calls Enable again.
class TStateEnabler : public TCommandEnabler {
public:
  explicit TStateEnabler(unsigned id) : TCommandEnabler(id) {}
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  void SetText(char const*) override {}
  void SetCheck(bool) override {}
  bool Enabled = false;
};

TEST_F(RulerMenus, TheTimeRulerMenuChangesTheUnitAndLookOfThisWindowOnly) {
  TWave* const first = MakeWave("first.wav", 1, 44100);
  TWave* const second = MakeWave("second.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const a = shell.Open(first, RECT{0, 0, 600, 300});
    DoubleView* const b = shell.Open(second, RECT{40, 200, 640, 500});
    ASSERT_TRUE(a != nullptr && b != nullptr);
    ShowRulers(*a);
    ShowRulers(*b);
    ::BringWindowToTop(::GetParent(a->GetHandle()));
    // The two windows overlap on screen; this lets the first one come to the front before its
    // ruler is clicked.
    PumpFor(40);
    TimeScale& ruler = *a->GetMainView()->GetTimeRuler();
    // A true result says that the menu showed and the key was typed, not that the command worked.
    // The style checks that follow prove the effect.
    ASSERT_TRUE(ChooseFromContextMenu(ruler.GetHandle(), Inside(ruler), 's'));
    EXPECT_EQ(kTimeUnitSamples, ruler.GetStyle().Unit);
    // The other window still has the time unit it started with, which shows that a menu choice
    // without Ctrl stays in its own window.
    EXPECT_EQ(kTimeUnitTime, b->GetMainView()->GetTimeRuler()->GetStyle().Unit);
    if (a->GetOverview() != nullptr && a->GetOverview()->GetTimeRuler() != nullptr) {
      // The overview of the same window has a ruler of its own, and a choice made in the main view
      // does not reach it either.
      EXPECT_EQ(kTimeUnitTime, a->GetOverview()->GetTimeRuler()->GetStyle().Unit);
    }
    // The flat look, then the raised one again.
    ASSERT_TRUE(ChooseFromContextMenu(ruler.GetHandle(), Inside(ruler), 'f'));
    // On the time ruler Style 1 is the flat look and 0 the raised one.
    EXPECT_EQ(1, ruler.GetStyle().Style);
    EXPECT_EQ(0, b->GetMainView()->GetTimeRuler()->GetStyle().Style);
    ASSERT_TRUE(ChooseFromContextMenu(ruler.GetHandle(), Inside(ruler), 'r'));
    EXPECT_EQ(0, ruler.GetStyle().Style);
    // Escape chooses nothing.
    ASSERT_TRUE(ChooseFromContextMenu(ruler.GetHandle(), Inside(ruler), 0));
    // The unit is still the one chosen at the start, so neither the look changes nor Escape
    // touched it.
    EXPECT_EQ(kTimeUnitSamples, ruler.GetStyle().Unit);
    // The owner is recorded in a global while a menu is open; it must be cleared even when nothing
    // was chosen.
    EXPECT_EQ(nullptr, ContextMenuOwner);
  });
}

// Calls the propagation functions directly, with the modifier keys as data, so no keys have to be
// held down. Two windows share the first document and a third shows another, which tells the
// document's reach from the program's.
TEST_F(RulerMenus, ChangesReachTheDocumentsWindowsWithCtrlAndEveryWindowWithCtrlShift) {
  TWave* const first = MakeWave("first.wav", 1, 44100);
  TWave* const second = MakeWave("second.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const a1 = shell.Open(first, RECT{0, 0, 500, 260});
    DoubleView* const a2 = shell.Open(first, RECT{20, 100, 520, 360});
    DoubleView* const b = shell.Open(second, RECT{40, 200, 540, 460});
    ASSERT_TRUE(a1 != nullptr && a2 != nullptr && b != nullptr);
    for (DoubleView* v : {a1, a2, b})
      ShowRulers(*v);
    // One digit for each main view in the order a1, a2, b, so that one string shows how far a
    // change went. This works as long as unit values stay below 10.
    auto units = [&] {
      std::string text;
      for (DoubleView* v : {a1, a2, b})
        text += char('0' + v->GetMainView()->GetTimeRuler()->GetStyle().Unit);
      return text;
    };
    // The cases build on each other, because no ruler is reset between them. From 000, no keys
    // changes a1 alone (100), Ctrl takes a2 along (220), Ctrl+Shift reaches b as well (555), and
    // Shift alone gives 055. In another order the strings would differ.
    struct TCase {
      unsigned Keys;
      int Unit;
      char const* Expected;
    } const cases[] = {
        {0, kTimeUnitSamples, "100"},
        {MK_CONTROL, kTimeUnitTimecode, "220"},
        {MK_CONTROL | MK_SHIFT, kTimeUnitBytes, "555"},
        // Shift alone is this window's own change.
        {MK_SHIFT, kTimeUnitTime, "055"},
    };
    for (TCase const& c : cases) {
      WaveView* const source = a1->GetMainView();
      // The source ruler is changed first: the change record carries no value, only the source,
      // the kind and the keys, so the others take the value from the source's style.
      source->GetTimeRuler()->GetStyle().Unit = c.Unit;
      TimeScaleChange change;
      change.Source = source;
      change.Kind = kRulerChangeUnit;
      change.Keys = c.Keys;
      PropagateTimeScaleChange(change);
      EXPECT_EQ(c.Expected, units()) << "keys " << c.Keys;
    }
    // An overview's change goes to overviews only.
    if (a1->GetOverview() != nullptr && a1->GetOverview()->GetTimeRuler() != nullptr) {
      WaveView* const overview = a1->GetOverview();
      overview->GetTimeRuler()->GetStyle().Style = 1;
      TimeScaleChange change;
      change.Source = overview;
      change.Kind = kRulerChangeStyle;
      // The widest reach is used on purpose, so that main views left alone are left alone because
      // of their kind and not because of the keys.
      change.Keys = MK_CONTROL | MK_SHIFT;
      PropagateTimeScaleChange(change);
      EXPECT_EQ(0, b->GetMainView()->GetTimeRuler()->GetStyle().Style);
      if (b->GetOverview() != nullptr && b->GetOverview()->GetTimeRuler() != nullptr) {
        // The other document's overview does follow, so the change crossed windows and skipped
        // only the main view.
        EXPECT_EQ(1, b->GetOverview()->GetTimeRuler()->GetStyle().Style);
      }
    }
    // The level scales follow the same rules, from the source pane's scale.
    WaveView* const source = a1->GetMainView();
    source->GetLevelScale(0)->GetStyle().Unit = kLevelUnitDecibels;
    LevelScaleChange levels;
    levels.Source = source;
    levels.Kind = kRulerChangeUnit;
    levels.Keys = MK_CONTROL;
    PropagateLevelScaleChange(levels);
    // With Ctrl the second window on the same document follows, while the other document keeps
    // percent.
    EXPECT_EQ(kLevelUnitDecibels, a2->GetMainView()->GetLevelScale(0)->GetStyle().Unit);
    EXPECT_EQ(kLevelUnitPercent, b->GetMainView()->GetLevelScale(0)->GetStyle().Unit);
    levels.Kind = kRulerChangeHide;
    levels.Keys = MK_CONTROL | MK_SHIFT;
    // Hiding applies to the source window too, so the scale whose style was set above is gone from
    // here on.
    PropagateLevelScaleChange(levels);
    for (DoubleView* v : {a1, a2, b})
      EXPECT_EQ(nullptr, v->GetMainView()->GetLevelScale(0));

    // A target without a ruler ignores all but a show.
    b->GetMainView()->ShowTimeRuler(false);
    TimeScaleChange change;
    change.Source = a1->GetMainView();
    change.Kind = kRulerChangeUnit;
    // Even the widest reach must not create a ruler in b, where it was just hidden.
    change.Keys = MK_CONTROL | MK_SHIFT;
    PropagateTimeScaleChange(change);
    EXPECT_EQ(nullptr, b->GetMainView()->GetTimeRuler());
    // Show is the kind that makes a ruler where there is none.
    change.Kind = kRulerChangeShow;
    PropagateTimeScaleChange(change);
    ASSERT_NE(nullptr, b->GetMainView()->GetTimeRuler());
  });
}

TEST_F(RulerMenus, TheOriginMovesToTheCursorAndBackAndHidingKeepsIt) {
  TWave* const wave = MakeWave("origin.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    ShowRulers(*view);
    WaveView& main = *view->GetMainView();
    // A pointer and not a reference, because hiding and showing the ruler below replaces it.
    TimeScale* ruler = main.GetTimeRuler();
    wave->SetCursor(wave->GetActiveChannels(), 5000, false, true);
    TStateEnabler here(kCmRulerOffsetHere);
    ruler->CeOffsetHere(here);
    // The cursor is at 5000 and the origin still at 0, so moving the origin would change
    // something.
    EXPECT_TRUE(here.Enabled);
    TStateEnabler clear(kCmRulerClearOffset);
    ruler->CeClearOffset(clear);
    // With the origin at 0 there is nothing to clear.
    EXPECT_FALSE(clear.Enabled);
    ASSERT_TRUE(ChooseFromContextMenu(ruler->GetHandle(), Inside(*ruler), 'o'));
    EXPECT_EQ(5000, ruler->GetOffset());
    ruler->CeOffsetHere(here);
    // Origin and cursor are now both at 5000, so the command has nothing left to do. The enabler
    // was true before, so the handler must have switched it off.
    EXPECT_FALSE(here.Enabled);
    // Without Shift the overview keeps its own origin.
    if (view->GetOverview() != nullptr && view->GetOverview()->GetTimeRuler() != nullptr) {
      EXPECT_EQ(0, view->GetOverview()->GetTimeRuler()->GetOffset());
    }
    // Hidden from its menu, the ruler leaves its origin with the view.
    ASSERT_TRUE(ChooseFromContextMenu(ruler->GetHandle(), Inside(*ruler), 'h'));
    // Gives the hide command time to finish; after it the old ruler pointer must not be used.
    PumpFor(60);
    EXPECT_EQ(nullptr, main.GetTimeRuler());
    EXPECT_EQ(0, main.GetStyle().ShowTimeScale);
    main.ShowTimeRuler(true);
    // Fetched again, since this is the ruler made by the show above.
    ruler = main.GetTimeRuler();
    ASSERT_NE(nullptr, ruler);
    // The new ruler takes its origin from the view, where the hidden one left it.
    EXPECT_EQ(5000, ruler->GetOffset());
    ASSERT_TRUE(ChooseFromContextMenu(ruler->GetHandle(), Inside(*ruler), 'c'));
    EXPECT_EQ(0, ruler->GetOffset());
  });
}

TEST_F(RulerMenus, TheLevelScaleMenuSetsEveryScaleOfTheViewAndDoubleClicksFit) {
  // Two channels give two panes, each with its own level scale.
  TWave* const wave = MakeWave("levels.wav", 2, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 360});
    ASSERT_NE(nullptr, view);
    ShowRulers(*view);
    WaveView& main = *view->GetMainView();
    LevelScale* const top = main.GetLevelScale(0);
    LevelScale* const bottom = main.GetLevelScale(1);
    ASSERT_TRUE(top != nullptr && bottom != nullptr);
    // The choice is made on the lower scale and read from the upper one as well, so it cannot
    // depend on which scale was clicked.
    ASSERT_TRUE(ChooseFromContextMenu(bottom->GetHandle(), Inside(*bottom), 'd'));
    EXPECT_EQ(kLevelUnitDecibels, top->GetStyle().Unit);
    EXPECT_EQ(kLevelUnitDecibels, bottom->GetStyle().Unit);
    ASSERT_TRUE(ChooseFromContextMenu(top->GetHandle(), Inside(*top), 'f'));
    // After the same key a level scale has Style 0 where the time ruler has 1; the two sets of
    // style numbers are not interchangeable.
    EXPECT_EQ(0, bottom->GetStyle().Style);
    ASSERT_TRUE(ChooseFromContextMenu(top->GetHandle(), Inside(*top), '1'));
    EXPECT_EQ(kLevelUnitSample16, bottom->GetStyle().Unit);

    // Ctrl+double click at level zoom 1 leaves the level scroll alone.
    ASSERT_EQ(1, main.LevelZoom.Magnitude);
    long const before = main.GetLevelScrollPosition();
    TPoint point(5, 5);
    // The handler is called directly, so Ctrl comes in the argument and no key has to be held.
    top->EvLButtonDblClk(MK_CONTROL, point);
    EXPECT_EQ(before, main.GetLevelScrollPosition());
    EXPECT_EQ(1, main.LevelZoom.Magnitude);
    // A plain double click fits the levels to the visible peak (8000 of
    // 32767 at most): the view zooms in.
    top->EvLButtonDblClk(0, point);
    PumpFor(30);
    // 32767 / 8000 is about 4, so there is room to zoom in. The test asks only for more than 1 and
    // leaves the exact step open.
    EXPECT_GT(main.LevelZoom.Magnitude, 1);

    // Hiding from one scale removes both, so top and bottom must not be used after this.
    ASSERT_TRUE(ChooseFromContextMenu(top->GetHandle(), Inside(*top), 'h'));
    PumpFor(60);
    EXPECT_EQ(nullptr, main.GetLevelScale(0));
    EXPECT_EQ(nullptr, main.GetLevelScale(1));
    EXPECT_EQ(0, main.GetStyle().ShowLevelScale);
  });
}

// A named callback: i686's timers call back with stdcall.
void CALLBACK CancelActiveDialog(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  // The active window of this thread, which is the dialog if it has opened by now. With no active
  // window the name stays empty and nothing is posted.
  HWND const dialog = ::GetActiveWindow();
  char name[32] = {};
  ::GetClassNameA(dialog, name, sizeof name);
  // #32770 is the window class of standard dialogs. Checking it keeps the cancel command from
  // reaching a test window, and posting it lets this callback return before the dialog closes.
  if (std::string(name) == "#32770")
    ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(RulerMenus, ACancelledColourDialogChangesNothing) {
  TWave* const wave = MakeWave("colour.wav", 1, 44100);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    ShowRulers(*view);
    TimeScale& ruler = *view->GetMainView()->GetTimeRuler();
    // A colour set by the test, so that any change by the dialog would show.
    ruler.GetStyle().TickColor = RGB(10, 20, 30);
    bool dialogSeen = false;
    // The dialog runs its own message loop inside the menu command, so the test cannot close it
    // afterwards. The answer to the menu therefore starts a timer, which the dialog's loop then
    // delivers.
    UvelleTest::AnswerWhenShown(&IsPopupMenu, [&dialogSeen](HWND) {
      // The colour dialog comes up from the menu's command: Escape it.
      UvelleTest::SendKey('K', true);
      UvelleTest::SendKey('K', false);
      ::SetTimer(nullptr, 0, 300, &CancelActiveDialog);
      dialogSeen = true;
    });
    // Ends a menu that the key did not reach; otherwise the menu's own loop would hold up the
    // test.
    UINT_PTR const guard = ::SetTimer(nullptr, 0, 4000, &EndStrayMenu);
    POINT const at = Inside(ruler);
    ::PostMessageA(ruler.GetHandle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    // Long enough for the menu, the 300 ms timer and the closing of the dialog.
    PumpFor(800);
    ::KillTimer(nullptr, guard);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(RGB(10, 20, 30), ruler.GetStyle().TickColor);
  });
}

// Each label of the ruler stands over the frame it names in the panes, and
// the cursor line stands over the cursor's frame: after every zoom, scroll,
// End and Home, in both views of the window.
void ExpectRulerOverItsFrames(WaveView& view, char const* step) {
  // Adds the step's name to each failure below, since many steps share these checks.
  SCOPED_TRACE(step);
  TimeScale* const ruler = view.GetTimeRuler();
  WavePane* const pane = view.GetFirstPane();
  ASSERT_TRUE(ruler != nullptr && pane != nullptr);
  RECT rulerBox{};
  RECT paneBox{};
  ::GetWindowRect(ruler->GetHandle(), &rulerBox);
  ::GetWindowRect(pane->GetHandle(), &paneBox);
  // Without this an unpainted ruler would pass, because the loop below would check nothing.
  ASSERT_FALSE(ruler->GetDrawnLabels().empty());
  // The number of frames one pixel column covers, used as the tolerance. Zoomed in, neighbouring
  // pixels can fall on the same frame and give 0, so it is at least 1.
  std::int64_t const frameWidth =
      std::max<std::int64_t>(1, pane->ClientXToFrame(1) - pane->ClientXToFrame(0));
  for (TimeScale::TDrawnLabel const& label : ruler->GetDrawnLabels()) {
    // Reads the text back as a frame number, which needs the ruler in the sample unit with its
    // origin at 0.
    long long const frame = std::atoll(label.Text.c_str());
    // Ruler and pane may start at different screen columns. With the ruler at 100 and the pane at
    // 130, label column 80 is pane column 50.
    std::int64_t const under = pane->ClientXToFrame(label.X + rulerBox.left - paneBox.left);
    EXPECT_LE(std::llabs(under - frame), frameWidth) << label.Text << " drawn at " << label.X;
  }
  if (pane->IsCaretShown()) {
    // The caret pixel is counted from the start of the wave's picture, so the scroll position is
    // taken off before comparing it with a client column.
    EXPECT_EQ(pane->GetCaretPixel() - view.GetScrollPosition(),
              pane->FrameToClientX(pane->GetCaretFrame()));
  }
}

TEST_F(RulerMenus, TheRulerAndTheCursorLineFollowEveryZoomAndScroll) {
  TWave* const wave = MakeWave("follow.wav", 1, 44100 * 20);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 420});
    ASSERT_NE(nullptr, view);
    ShowRulers(*view);
    WaveView& main = *view->GetMainView();
    for (WaveView* v : {view->GetMainView(), view->GetOverview()})
      if (v != nullptr && v->GetTimeRuler() != nullptr) {
        // ExpectRulerOverItsFrames reads the labels as frame numbers, so both rulers must show
        // samples before the first check.
        v->GetTimeRuler()->GetStyle().Unit = kTimeUnitSamples;
        v->GetTimeRuler()->Invalidate(false);
      }
    main.SetZoom(-64, false, true, 0, -1, false, nullptr);
    wave->SetCursor(wave->GetActiveChannels(), 2 * 44100, false, true);
    // Starts away from both ends, so that the steps have room to move either way.
    main.CenterOnPosition(2 * 44100, true);
    PumpFor(100);
    // The commands of the keys (Ctrl+Minus, Ctrl+Plus, Page Down, End, Home).
    struct {
      char const* Step;
      unsigned Command;
    } const steps[] = {{"zoom out", 573}, {"zoom out again", 573},
                       {"zoom in", 574},  {"page right", 325},
                       {"end", 328},      {"home", 327}};
    // Each step starts where the last one ended. Home comes after End so that it has somewhere to
    // go.
    for (auto const& step : steps) {
      std::int64_t const left = main.GetLeftSample();
      std::int32_t const zoom = main.TimeZoom.Code;
      ::SendMessageA(view->GetHandle(), WM_COMMAND, step.Command, 0);
      // The labels are recorded when the ruler paints, so the paint has to happen before they are
      // read.
      PumpFor(150);
      // A command that did nothing would leave an old picture that still matches, so each step
      // must change the left edge or the zoom.
      EXPECT_TRUE(main.GetLeftSample() != left || main.TimeZoom.Code != zoom) << step.Step;
      ExpectRulerOverItsFrames(main, step.Step);
      if (view->GetOverview() != nullptr && view->GetOverview()->GetTimeRuler() != nullptr)
        ExpectRulerOverItsFrames(*view->GetOverview(), step.Step);
    }
    // A narrower window shows other columns: the ruler follows them too.
    HWND const child = ::GetParent(view->GetHandle());
    // The child window is set to half its width and keeps its height and place, so only the number
    // of visible columns changes.
    RECT box{};
    ::GetWindowRect(child, &box);
    ::SetWindowPos(child, nullptr, 0, 0, (box.right - box.left) / 2, box.bottom - box.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(150);
    ExpectRulerOverItsFrames(main, "resize");
  });
}

} // namespace
