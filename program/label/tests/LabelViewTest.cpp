// The label view in its own MDI desktop on an application thread, used as a
// person uses it: tabs clicked and keys typed through SendInput, commands
// from the child's menu, state read back from the view.
#include "program/label/TLabelView.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "framework/controls/TGroupBoxEx.h"
#include "framework/controls/TSftKits.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/TextViewer.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TMemento.h"
#include "framework/frames/TDropTarget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TApplication.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "kits/arbolis/SftTree.h"
#include "kits/tabrix/SftTabs.h"
#include "program/label/LabelColorSwatch.h"
#include "program/label/LabelTexts.h"
#include "program/label/TGetTextVariableDialog.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelObjectDialogs.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelViewParts.h"
#include "program/label/TTextVariablesDialog.h"
#include "program/label/VariableLists.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using UvelleTest::Pump;
using UvelleTest::PumpFor;
using UvelleTest::PumpUntil;

// The application's loop: every window from the message's up to the top
// pre-processes it (the child's accelerators among them).
void PumpAsTheApplication(DWORD ms) {
  // The end is kept as a tick value and compared through a signed difference, so the loop still
  // ends properly when the tick count wraps. The body runs before the test, so even 0 ms empties
  // the queue once.
  DWORD const end = ::GetTickCount() + ms;
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The thread data and its application are looked up for each message, because handling the
      // previous one may have changed them. Without an application the message is simply
      // translated and dispatched.
      TUIThreadData* const data = GetUIThreadData();
      if (data && data->Application && data->Application->ProcessAppMsg(msg)) {
        continue;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
}

// The same loop until done holds or ms pass; whether it held.
bool PumpAsTheApplicationUntil(std::function<bool()> const& done, DWORD ms = 5000) {
  // The condition is tested before the time, so one that already holds returns true without
  // pumping a message. The unsigned difference from the start stays right across a wrap of the
  // tick count.
  DWORD const start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start >= ms) {
      return false;
    }
    // Short slices let the condition be tested about every 10 ms, so the wait ends soon after it
    // comes true and overruns its limit by little more than one slice.
    PumpAsTheApplication(10);
  }
  return true;
}

// The application object that UvelleTest::OnAppThread is given as its type in the tests below. It
// adds nothing to TDocManager but fixed constructor arguments.
class TViewApp : public TDocManager {
public:
  TViewApp() : TDocManager("labelview", nullptr, false, 0, 0, 0, false, false) {}
};

// An enabler that records what the view set.
class TRecordingEnabler : public TCommandEnabler {
public:
  // Both flags start false, so a command the view does not answer reads as disabled and unchecked.
  explicit TRecordingEnabler(unsigned id) : TCommandEnabler(id) {}
  void Enable(bool enable) override {
    // The base class is told first, so whatever it keeps about the command stays in step with the
    // recorded flag.
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  void SetText(char const*) override {}
  // Plain checks and radio checks end in the same flag, so a test can ask for the state of a tool
  // or a switch in the same way.
  void SetCheck(bool check) override { Checked = check; }
  void SetRadioCheck(bool check) override { Checked = check; }
  bool Enabled = false;
  bool Checked = false;
};

// A frame with its MDI desktop, the language libraries of this thread, and
// one label in its view.
struct TLabelShell {
  // The order matters: the handle for posted failures is saved before the frame exists, and both
  // language libraries are in place before any window or view that may ask for texts is created.
  TLabelShell() {
    PostHandle = TException::GetPostHandle();
    // ProgramFolder gives the folder that holds the system directory, so the test depends on the
    // libraries lying beside the program and not on the current directory.
    Localized = std::make_unique<TModule>((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(),
                                          true, true);
    Common = std::make_unique<TModule>((ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true,
                                       true);
    SetLocalizedRsc(Localized.get(), false);
    SetCommonRsc(Common.get(), false);
    // The client is handed to the frame as its client window. The destructor below deletes only
    // the frame and has no delete for the client or the document.
    Client = new MDIClient;
    Frame = new FrameWindow("labels", TResId(0), *Client, true);
    Frame->GetAttr().X = 10;
    Frame->GetAttr().Y = 10;
    Frame->GetAttr().W = 700;
    Frame->GetAttr().H = 560;
    // An EXPECT and not an ASSERT, because a fatal assertion returns from the function and cannot
    // stand in a constructor. The tests therefore check View themselves before using it.
    EXPECT_TRUE(Frame->Create());
    ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
    ::SetForegroundWindow(Frame->GetHandle());
    // Gives the frame time to be shown and activated, since keys and clicks sent later go to
    // whatever window is in the foreground.
    PumpFor(30);
    Document = CreateLabelDocument(TUserVariableSet());
    // The cast is not checked at run time. A null result stays null, which is what the first
    // assertion of each test looks for.
    View = static_cast<TLabelView*>(CreateLabelViewWindow(*Document, nullptr, 0));
    Pump();
  }
  ~TLabelShell() {
    // Keys or buttons that a failed test left pressed are let go first, while the windows that may
    // be holding them still exist.
    UvelleTest::ReleaseInput();
    // As at the end of a run: the frame's window goes first, and with it the
    // frame's claim on posted failures.
    Frame->Destroy(0);
    delete Frame;
    // Messages still queued from the frame's end are handled while the language libraries are
    // loaded.
    Pump();
    TException::NotifyPostHandle(PostHandle);
    // The two resource pointers are cleared in the body because Localized and Common are destroyed
    // only after it. Otherwise the pointers would refer to unloaded libraries for a while.
    SetLocalizedRsc(nullptr, false);
    SetCommonRsc(nullptr, false);
  }
  // The unit is asked for on each call, so after a tab click or ShowUnit the helpers work on the
  // unit now shown. Objects that Add appends go to the end, which is why tests find a new one at
  // the old count.
  TLabelUnit& Unit() { return View->CurrentUnit(); }
  // An object of the current unit, not selected.
  TLabelObject* Add(TRect const& rect) { return Unit().Append(new TLabelCircle(rect)); }
  // Asks the view directly with a new enabler for each call, so no answer is left over from an
  // earlier question. The check state is written only when the caller passes a place for it.
  bool Enabled(unsigned id, bool* checked = nullptr) {
    TRecordingEnabler enabler(id);
    View->EvCommandEnable(enabler);
    if (checked != nullptr) {
      *checked = enabler.Checked;
    }
    return enabler.Enabled;
  }
  // The message is sent, not posted, so the command has run when the call returns. A modal dialog
  // runs inside it, and so its answer has to be arranged before Command is called.
  void Command(int id) {
    ::SendMessageA(View->GetChild()->GetHandle(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    Pump();
  }
  // Keys go to the focused window of the foreground frame.
  void Keys(WORD key, WORD modifier = 0) {
    ::SetFocus(View->GetPane()->GetHandle());
    // The focus change is worked off before the first key, so the key reaches the pane and not the
    // window that had the focus before.
    Pump();
    if (modifier) {
      UvelleTest::SendKey(modifier, true);
    }
    UvelleTest::SendKey(key, true);
    UvelleTest::SendKey(key, false);
    // The modifier is released after the key, as a person does it. Releasing it earlier could turn
    // Ctrl+A into a plain A.
    if (modifier) {
      UvelleTest::SendKey(modifier, false);
    }
    // The application's own loop is needed here, since a loop that only translates and dispatches
    // would never try the child's accelerators.
    PumpAsTheApplication(120);
  }

  // The value TException had before this shell was built. The destructor puts it back so that the
  // next shell or test finds it unchanged.
  std::uintptr_t PostHandle = 0;
  // These two own the loaded libraries, while the global resource settings only refer to them.
  // They must therefore live longer than the frame and the view.
  std::unique_ptr<TModule> Localized;
  std::unique_ptr<TModule> Common;
  MDIClient* Client = nullptr;
  FrameWindow* Frame = nullptr;
  TLabelDocument* Document = nullptr;
  TLabelView* View = nullptr;
};

class LabelView : public ProgramTest::TLanguageFilesTest {
protected:
  // The application is restored before the base class undoes its own setup, the reverse of the
  // order in which they were made ready.
  void TearDown() override {
    UvelleTest::RestoreApp();
    ProgramTest::TLanguageFilesTest::TearDown();
  }
};

std::string TabText(HWND tabs, int index) {
  // The buffer starts as zeros, so a tab that does not exist gives an empty string if the control
  // writes nothing.
  char text[64] = {};
  ::SendMessageA(tabs, SFTTABSM_GETTABTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text));
  return text;
}

TEST_F(LabelView, OpensInALabelChildWithUnitTabsAndAPaintedPane) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    // A fatal assertion in this lambda leaves only the lambda. The shell's destructor still runs,
    // so windows and resources are cleaned up before the next test.
    ASSERT_NE(nullptr, shell.View);
    char name[32] = {};
    ::GetClassNameA(shell.View->GetChild()->GetHandle(), name, sizeof name);
    EXPECT_STREQ("Label", name);
    ::GetClassNameA(shell.View->GetPane()->GetHandle(), name, sizeof name);
    EXPECT_STREQ("LabelPane", name);
    EXPECT_STREQ("BackupPlanView", shell.View->GetViewName());
    EXPECT_EQ(shell.View, shell.Document->View);
    // Painting comes through the message queue, so the test waits for the counter to rise and does
    // not expect it straight after creation.
    EXPECT_TRUE(PumpUntil([&] { return shell.View->GetPane()->PaintCount > 0; }));

    HWND const tabs = shell.View->GetTabs()->GetHandle();
    // A fatal check, because the texts and the click below need tabs 0 to 2 to exist.
    ASSERT_EQ(3, ::SendMessageA(tabs, SFTTABSM_GETTABCOUNT, 0, 0));
    EXPECT_EQ("Front", TabText(tabs, 0));
    EXPECT_EQ("Back", TabText(tabs, 1));
    EXPECT_EQ("Disc", TabText(tabs, 2));
    EXPECT_EQ(0, shell.Unit().Kind);

    // A click on the back's tab shows the back.
    SFTTABS_TAB tab{};
    // The tab's rectangle comes from the control itself, so the click hits it whatever the font
    // and the text widths are. It is in the control's client coordinates and has to be turned into
    // screen coordinates.
    ASSERT_TRUE(::SendMessageA(tabs, SFTTABSM_GETTABINFO, 1, reinterpret_cast<LPARAM>(&tab)));
    POINT centre{tab.Left + tab.Width / 2, tab.Top + tab.Height / 2};
    ::ClientToScreen(tabs, &centre);
    UvelleTest::MoveMouseTo(centre);
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
    // The click travels through the system's input queue, so the change of unit is awaited. Kind 0
    // is the front and kind 1 the back, in the order of the tabs.
    EXPECT_TRUE(PumpUntil([&] { return shell.Unit().Kind == 1; }));
    EXPECT_EQ(&shell.Document->Back, shell.Document->CurrentUnit);

    // The pane sits below the strip and fills the rest of the view.
    RECT strip{};
    // Both rectangles are taken in screen coordinates, so they can be compared directly although
    // they belong to different windows.
    RECT pane{};
    ::GetWindowRect(tabs, &strip);
    ::GetWindowRect(shell.View->GetPane()->GetHandle(), &pane);
    EXPECT_GE(pane.top, strip.bottom);
    EXPECT_GT(pane.bottom - pane.top, 100);
  });
}

// How many label windows the MDI desktop holds.
int ChildCount(HWND desktop) {
  int count = 0;
  // Only direct children of the desktop are walked, so windows inside a label child are not
  // counted. Other kinds of children are passed over by their class name.
  for (HWND w = ::GetWindow(desktop, GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
    char name[32] = {};
    ::GetClassNameA(w, name, sizeof name);
    count += std::string(name) == "Label";
  }
  return count;
}

// How many pixels of a window's client rectangle show the colour on screen.
int ScreenPixelsOf(HWND window, RECT const& area, COLORREF color) {
  int count = 0;
  // Right and bottom are exclusive, as in a Windows rectangle: an area from 0 to 10 reads ten
  // columns. The pixels come from the screen, so another window lying over this one would change
  // the count.
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += UvelleTest::ScreenPixel(window, x, y) == color ? 1 : 0;
    }
  }
  return count;
}

TEST_F(LabelView, UnitTabsShowTheirIconsWhichTheLastViewFrees) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TSftTabs& tabs = *shell.View->GetTabs();
    // The handles are remembered here so that they can still be compared and probed after the view
    // that first showed them is gone.
    HICON shown[3] = {};
    for (int kind = 0; kind < 3; ++kind) {
      shown[kind] = TLabelView::GetSharedTabIcon(kind);
      ASSERT_NE(nullptr, shown[kind]) << kind;
      // The control must hold the shared handle itself, not a copy of the icon.
      EXPECT_EQ(shown[kind], tabs.GetTabIcon(kind)) << kind;
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);

    // The front's icon is a blue square of 10 x 10 pixels inside its
    // border; the other icons have no blue.
    ::UpdateWindow(tabs.GetHandle());
    // The strip has to be on the screen before its pixels are read, hence the forced update
    // followed by a short wait.
    PumpFor(50);
    for (int kind = 0; kind < 3; ++kind) {
      SFTTABS_TAB tab{};
      ASSERT_TRUE(::SendMessageA(tabs.GetHandle(), SFTTABSM_GETTABINFO, static_cast<WPARAM>(kind),
                                 reinterpret_cast<LPARAM>(&tab)));
      RECT const area{tab.Left, tab.Top, tab.Left + tab.Width, tab.Top + tab.Height};
      // The count is exact: 10 x 10 gives 100 blue pixels for the front and 0 for the others. A
      // scaled icon or a blue pixel elsewhere in the tab would fail it.
      EXPECT_EQ(kind == 0 ? 100 : 0, ScreenPixelsOf(tabs.GetHandle(), area, RGB(0, 0, 255)))
          << kind;
    }

    // A second view shares them; they outlive the first view to close and
    // go with the last.
    TLabelDocument* const second = CreateLabelDocument(TUserVariableSet());
    auto* const other = static_cast<TLabelView*>(CreateLabelViewWindow(*second, nullptr, 0));
    ASSERT_NE(nullptr, other);
    Pump();
    // The second view shows the very handle the first one got, which proves sharing where an equal
    // picture would not.
    EXPECT_EQ(shown[2], other->GetTabs()->GetTabIcon(2));
    HWND const desktop = shell.Client->GetHandle();
    ::SendMessageA(shell.View->GetChild()->GetHandle(), WM_CLOSE, 0, 0);
    // Closing may go on after WM_CLOSE returns, so the test waits until the desktop holds one
    // label window instead of two.
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(desktop) == 1; }));
    ICONINFO info{};
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(shown[kind], TLabelView::GetSharedTabIcon(kind)) << kind;
      // GetIconInfo succeeds only for a live icon, which makes it the probe for whether the handle
      // still exists. Each success creates two new bitmaps that the caller has to delete.
      ASSERT_TRUE(::GetIconInfo(shown[kind], &info)) << kind;
      ::DeleteObject(info.hbmMask);
      ::DeleteObject(info.hbmColor);
    }
    ::SendMessageA(other->GetChild()->GetHandle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(desktop) == 0; }));
    for (int kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(nullptr, TLabelView::GetSharedTabIcon(kind)) << kind;
      // The shared pointers being null is not enough. This shows that the icons themselves were
      // destroyed and not merely forgotten.
      EXPECT_FALSE(::GetIconInfo(shown[kind], &info)) << kind << ": destroyed";
    }
  });
}

TEST_F(LabelView, ZoomStepsThroughTheTableAndStopsAtTheEnds) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    EXPECT_STREQ("100 %", shell.View->GetZoomText());
    // 800 stands twice on purpose: the ninth step starts at the top of the table and must leave
    // the zoom where it is.
    int const expected[] = {150, 200, 300, 400, 500, 600, 700, 800, 800};
    for (int percent : expected) {
      shell.Command(kCmLabelZoomIn);
      EXPECT_EQ(std::to_string(percent) + " %", shell.View->GetZoomText());
    }
    EXPECT_FALSE(shell.Enabled(kCmLabelZoomIn));
    EXPECT_TRUE(shell.Enabled(kCmLabelZoomOut));
    // Twelve steps must be enough to get from 800 % to the lowest entry. Steps left over at the
    // end change nothing, just as at the top.
    for (int i = 0; i < 12; ++i) {
      shell.Command(kCmLabelZoomOut);
    }
    EXPECT_STREQ("25 %", shell.View->GetZoomText());
    EXPECT_FALSE(shell.Enabled(kCmLabelZoomOut));
    // At 25 % the whole front fits: neither axis scrolls.
    EXPECT_TRUE(shell.View->GetAxis(false).Fixed);
    EXPECT_TRUE(shell.View->GetAxis(true).Fixed);
    // A fixed axis has the range 1, not 0, which is also the scope its scroll bar gets.
    EXPECT_EQ(1, shell.View->GetAxis(false).Range);
    shell.Command(kCmLabelZoom100);
    EXPECT_STREQ("100 %", shell.View->GetZoomText());
    // A zoom outside the table is left alone by the steps.
    shell.View->SetZoom(1.3f);
    // The null pointer means that there is no mouse position to hold in place, as when the command
    // comes from a menu.
    shell.View->ZoomStep(true, nullptr);
    EXPECT_FLOAT_EQ(1.3f, shell.View->GetZoom());
  });
}

TEST_F(LabelView, ZoomingAtAPointKeepsItUnderTheMouse) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    // The zoom is set first and SetZoomText follows, and only then are the axes read. At 400 % the
    // label is wider than the pane, so the horizontal axis must scroll.
    shell.View->SetZoom(4.0f);
    shell.View->SetZoomText(0.0, 0.0);
    ASSERT_FALSE(shell.View->GetAxis(false).Fixed);
    // The view is scrolled away from its origin on both axes, so a zoom that merely kept the
    // scroll position would move the point and fail.
    shell.View->ScrollTo(false, 3000);
    shell.View->ScrollTo(true, 2000);
    TPoint const point(150, 120);
    // The hit test has to find the point inside the label. Outside it there would be no label
    // point to follow through the zoom.
    TLabelHitTest const before = shell.View->GetPane()->HitTest(point);
    ASSERT_TRUE(before.Inside);
    // From 400 % the next entry of the table is 500 %, hence the divisors 4 and 5 below.
    shell.View->ZoomStep(true, &point);
    EXPECT_FLOAT_EQ(5.0f, shell.View->GetZoom());
    TLabelHitTest const after = shell.View->GetPane()->HitTest(point);
    // The same label point, within a pixel of the new zoom.
    int const pixel = shell.View->OnePixel.cx;
    // Hit points are in zoomed units, so dividing by the zoom gives the label point. Label
    // position 1000, for example, is 4000 at zoom 4 and 5000 at zoom 5, and both come back as
    // 1000.
    EXPECT_NEAR(before.Point.x / 4.0, after.Point.x / 5.0, pixel);
    EXPECT_NEAR(before.Point.y / 4.0, after.Point.y / 5.0, pixel);
  });
}

TEST_F(LabelView, EditCommandsWorkOnTheCurrentUnitFromKeysAndMenu) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    // The label clipboard outlives a single view, so it is emptied before and after. Without that
    // the check that Paste is disabled would depend on earlier tests.
    LabelClipboard().DeleteAll();
    shell.Add(TRect(1000, -1000, 3000, -3000));
    shell.Add(TRect(4000, -1000, 6000, -3000));
    // The count is read and not assumed to be 2, because a unit can also hold its frame among its
    // objects. All later checks are relative to it.
    int const count = shell.Unit().GetCount();
    EXPECT_FALSE(shell.Enabled(kCmCopy));
    EXPECT_FALSE(shell.Enabled(kCmDelete));
    EXPECT_FALSE(shell.Enabled(kCmPaste));
    EXPECT_FALSE(shell.Enabled(kCmUndo));
    // This command follows the selection too: it is off with nothing selected and on once both
    // circles are.
    EXPECT_FALSE(shell.Enabled(2161));

    shell.Keys('A', VK_CONTROL);
    // SelectedCount is a stored number, so it is counted afresh before it is read. Two means that
    // the circles are selected and nothing else is.
    shell.Unit().CountSelected();
    EXPECT_EQ(2, shell.Unit().SelectedCount);
    EXPECT_TRUE(shell.Enabled(2161));
    shell.Command(kCmCopy);
    // Copy puts objects on the label clipboard without touching the unit, so the unit's count is
    // not checked again here.
    EXPECT_EQ(2, LabelClipboard().GetCount());
    EXPECT_TRUE(shell.Enabled(kCmPaste));

    shell.Keys(VK_DELETE);
    // From here the count runs through count - 2 after Delete, count after Undo, count - 2 after
    // Redo and count again after Paste.
    EXPECT_EQ(count - 2, shell.Unit().GetCount());
    EXPECT_TRUE(shell.Enabled(kCmUndo));
    shell.Keys('Z', VK_CONTROL);
    EXPECT_EQ(count, shell.Unit().GetCount());
    EXPECT_TRUE(shell.Enabled(kCmRedo));
    shell.Command(kCmRedo);
    EXPECT_EQ(count - 2, shell.Unit().GetCount());
    shell.Command(kCmPaste);
    EXPECT_EQ(count, shell.Unit().GetCount());

    // Commands act on the unit shown: the disc knows nothing of these.
    shell.View->ShowUnit(2);
    // Undo steps belong to the unit and not to the view. Showing the disc hides the front's steps,
    // and going back finds them still there.
    EXPECT_FALSE(shell.Enabled(kCmUndo));
    shell.View->ShowUnit(0);
    EXPECT_TRUE(shell.Enabled(kCmUndo));
    LabelClipboard().DeleteAll();
  });
}

// The window's own keys, pressed as a person presses them and translated by
// the application's loop through the child's accelerator table: each one's
// command shows in the view.
TEST_F(LabelView, TheWindowsShortcutKeysGiveTheirCommands) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelObject* const circle = shell.Add(TRect(1000, -1000, 3000, -3000));
    // Waits for the effect of a key and not for a fixed time, so a slow machine does not fail the
    // test and a fast one loses no time. The result tells whether the effect came before the
    // limit.
    auto press = [&](WORD key, WORD modifier, std::function<bool()> const& done) {
      ::SetFocus(shell.View->GetPane()->GetHandle());
      // The focus has to have settled in the pane before any key is sent, as in TLabelShell::Keys.
      Pump();
      if (modifier) {
        UvelleTest::SendKey(modifier, true);
      }
      UvelleTest::SendKey(key, true);
      UvelleTest::SendKey(key, false);
      if (modifier) {
        UvelleTest::SendKey(modifier, false);
      }
      return PumpAsTheApplicationUntil(done);
    };
    auto zoomIs = [&](char const* text) {
      // The returned function runs after zoomIs has ended, so the text pointer is captured by
      // value. The shell outlives both and can be captured by reference.
      return [&shell, text] { return std::strcmp(text, shell.View->GetZoomText()) == 0; };
    };
    EXPECT_TRUE(press(VK_ADD, VK_CONTROL, zoomIs("150 %"))) << shell.View->GetZoomText();
    EXPECT_TRUE(press(VK_SUBTRACT, VK_CONTROL, zoomIs("100 %"))) << shell.View->GetZoomText();
    EXPECT_TRUE(press('A', VK_CONTROL, [&] { return circle->Selected; }));
    // The position is taken just before the arrow key, since the key's step size is not known
    // here. Only the direction is checked.
    int const left = circle->Rect.left;
    EXPECT_TRUE(press(VK_RIGHT, 0, [&] { return circle->Rect.left > left; }));
    // The right edge started at 3000. If the left moved by 100 to 1100, the right must stand at
    // 3100, so that both sides give 100; a mere resize would differ.
    EXPECT_EQ(circle->Rect.left - left, circle->Rect.right - 3000) << "moved whole";
  });
}

TEST_F(LabelView, ToolsAndSwitchesShowTheirState) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    bool checked = false;
    // The return value tells whether the command can be used, and the second argument whether it
    // is marked. Here both are wanted, further down only the mark.
    EXPECT_TRUE(shell.Enabled(kCmLabelToolSelect, &checked));
    EXPECT_TRUE(checked);
    shell.Command(kCmLabelToolCircle);
    EXPECT_EQ(TLabelView::kToolCircle, shell.View->GetTool());
    // The tools exclude each other, so choosing the circle must also take the mark from the
    // selection tool.
    shell.Enabled(kCmLabelToolSelect, &checked);
    EXPECT_FALSE(checked);
    shell.Enabled(kCmLabelToolCircle, &checked);
    EXPECT_TRUE(checked);
    // Escape goes through the pane as a real key and must lead back to the selection tool from a
    // drawing tool.
    shell.Keys(VK_ESCAPE);
    EXPECT_EQ(TLabelView::kToolSelect, shell.View->GetTool());

    // The starting state is read because the test only cares that the command flips it, not which
    // way the default goes.
    bool const grid = shell.Document->Options.GridShown;
    shell.Command(kCmLabelGrid);
    EXPECT_NE(grid, shell.Document->Options.GridShown);
    shell.Enabled(kCmLabelGrid, &checked);
    EXPECT_EQ(shell.Document->Options.GridShown, checked);
    shell.Command(2197);
    EXPECT_TRUE(shell.Document->Options.ShowCodes);
    // Once codes are shown, the other command of the pair must no longer be marked.
    shell.Enabled(2198, &checked);
    EXPECT_FALSE(checked);
  });
}

TEST_F(LabelView, PacksItsChildsPlacement) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TPackedMemento* const packed = shell.View->CreatePackedMemento();
    ASSERT_NE(nullptr, packed);
    // 8 bytes of header and 44 bytes of WINDOWPLACEMENT.
    EXPECT_EQ(52u, packed->Size);
    std::unique_ptr<ViewMemento> back(LabelTemplate().CreateUnpackedViewMemento(packed));
    // The packed block comes from the NH_Heap and goes back there, not through delete. The
    // unpacked memento is used afterwards, so it must not point into the block.
    NH_Heap::FreeMem(packed);
    auto const* child = dynamic_cast<MDIChildMemento const*>(back.get());
    ASSERT_NE(nullptr, child);
    RECT window{};
    ::GetWindowRect(shell.View->GetChild()->GetHandle(), &window);
    // The normal position is relative to the MDI client while the window rectangle is in screen
    // coordinates. Only the widths can be compared without converting.
    RECT const& normal = child->GetPlacement().rcNormalPosition;
    EXPECT_EQ(window.right - window.left, normal.right - normal.left);
  });
}

} // namespace

namespace {

// The pixel length of 10 mm at the zoom on this display.
int PixelsPer10mm(TWindow& window, float zoom) {
  // 1000 units of MM_HIMETRIC are 10 mm. At 96 pixels an inch that is about 38 pixels at 100 %,
  // about 9 at 25 % and about 302 at 800 %.
  TPoint p(static_cast<int>(1000 * zoom), 0);
  window.ScaleFromLogicalUnitsToPixels(&p, 1, MM_HIMETRIC);
  return std::abs(p.x);
}

// The rule the ruler must follow, written out a second time for the test: fewer pixels for 10 mm
// mean a coarser step. At 96 pixels an inch 100 % gives 100 and 25 % gives 500.
int ExpectedStep(int pixels) {
  return pixels < 7 ? 1000 : pixels < 30 ? 500 : 100;
}

RECT WindowRect(TWindow* window) {
  // Starts as zeros, so a window that cannot be asked gives an empty rectangle and not leftover
  // memory.
  RECT r{};
  ::GetWindowRect(window->GetHandle(), &r);
  return r;
}

TEST(LabelRulerStep, FollowsThePixelLengthOfTenMillimetres) {
  // The values lie on both sides of each limit: 6 is still the coarse step and 7 the middle one,
  // 29 still the middle one and 30 the fine one.
  EXPECT_EQ(1000, LabelRulerStep(0));
  EXPECT_EQ(1000, LabelRulerStep(6));
  EXPECT_EQ(500, LabelRulerStep(7));
  EXPECT_EQ(500, LabelRulerStep(29));
  EXPECT_EQ(100, LabelRulerStep(30));
}

// A client rectangle starts at 0, 0, so its right and bottom are the width and height the window
// can draw on.
RECT ClientRect(TWindow& window) {
  RECT r;
  ::GetClientRect(window.GetHandle(), &r);
  return r;
}

TEST_F(LabelView, RulersScrollBarsAndMenuBarFollowZoomAndScrolling) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelView& view = *shell.View;
    ASSERT_NE(nullptr, view.GetMenuBar());
    EXPECT_STREQ("100 %", view.GetMenuBar()->GetZoomGadget()->GetText());
    TLabelRuler& ruler = *view.GetRuler(false);
    EXPECT_TRUE(::IsWindowVisible(ruler.GetHandle()));

    // The zooms reach from a very fine to a very coarse scale, and the last one returns to 100 %.
    // The expected step is computed from the display, so the test does not depend on its
    // resolution.
    for (float zoom : {8.0f, 0.25f, 1.0f}) {
      view.SetZoom(zoom);
      view.SetZoomText(0.0, 0.0);
      // LastStep tells what the last drawing used, so the rulers are redrawn before it is read.
      view.RedrawRulers(true);
      EXPECT_EQ(ExpectedStep(PixelsPer10mm(ruler, zoom)), ruler.LastStep) << zoom;
    }
    view.SetZoom(8.0f);
    view.SetZoomText(0.0, 0.0);
    view.RedrawRulers(true);
    EXPECT_EQ(100, ruler.LastStep);
    EXPECT_STREQ("800 %", view.GetMenuBar()->GetZoomGadget()->GetText());

    // The vertical ruler writes every number whole, two digits too: each
    // lies inside the ruler, however narrow.
    TLabelRuler& vertical = *view.GetRuler(true);
    // The size is kept because the ruler is stretched below for this part only. The later checks
    // on the layout need it back as it was.
    RECT const rulerWas = WindowRect(&vertical);
    // As long as a tall window's ruler, so that 10 cm and more show.
    ::SetWindowPos(vertical.GetHandle(), nullptr, 0, 0, rulerWas.right - rulerWas.left, 700,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (float zoom : {0.75f, 0.5f}) {
      view.SetZoom(zoom);
      view.SetZoomText(0.0, 0.0);
      view.RedrawRulers(true);
      ASSERT_FALSE(vertical.LastNumbers.empty()) << zoom;
      // The ruler must reach at least 11, so that both 1 and 10 can be among the numbers measured
      // below and two digits really are tested.
      EXPECT_GE(vertical.LastNumbers.back(), 11) << zoom;
      RECT const client = ClientRect(vertical);
      // The two lists run in parallel: box i belongs to number i. The loop below relies on their
      // having the same length.
      ASSERT_EQ(vertical.LastNumbers.size(), vertical.LastNumberBoxes.size());
      int oneDigit = 0;
      int twoDigits = 0;
      for (std::size_t i = 0; i < vertical.LastNumbers.size(); ++i) {
        // Each box has to lie within the ruler's width. On the way the height of the box for 1 is
        // kept in oneDigit and that for 10 in twoDigits, while the other numbers leave both as
        // they are.
        TRect const& box = vertical.LastNumberBoxes[i];
        EXPECT_GE(box.left, client.left) << vertical.LastNumbers[i] << " at " << zoom;
        EXPECT_LE(box.right, client.right) << vertical.LastNumbers[i] << " at " << zoom;
        (vertical.LastNumbers[i] == 1 ? oneDigit : twoDigits) =
            vertical.LastNumbers[i] == 1 || vertical.LastNumbers[i] == 10 ? box.Height()
                                                                          : twoDigits;
      }
      // With its digits one below the other, 10 needs more height than 1. Digits written side by
      // side would give equal heights and fail.
      EXPECT_GT(twoDigits, oneDigit) << "the digits of 10 run down the ruler at " << zoom;
    }
    ::SetWindowPos(vertical.GetHandle(), nullptr, 0, 0, rulerWas.right - rulerWas.left,
                   rulerWas.bottom - rulerWas.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // At 25 % the frame fits: both bars get the scope (0, 1).
    view.SetZoom(0.25f);
    view.SetZoomText(0.0, 0.0);
    EXPECT_EQ(1, view.GetScrollBar(false)->GetScope());
    EXPECT_EQ(1, view.GetScrollBar(true)->GetScope());

    // Scrolled, the ruler's 0 stands over the frame's left edge.
    view.SetZoom(2.0f);
    view.SetZoomText(0.0, 0.0);
    // At 200 % there must be something to scroll. Otherwise the position set below could not be
    // reached.
    ASSERT_GT(view.GetScrollBar(false)->GetScope(), 1);
    // 600 units are 6 mm of the zoomed label. The bar has to report the same position as the one
    // the view was given.
    view.ScrollTo(false, 600);
    EXPECT_EQ(600, view.GetScrollBar(false)->GetPosition());
    ASSERT_FALSE(ruler.LastNumbers.empty());
    // The numbering starts at the frame's edge, so the first number drawn is 0 even though the
    // view is scrolled.
    EXPECT_EQ(0, ruler.LastNumbers.front());
    // The number's position is in the ruler's logical units. It is turned into ruler pixels and
    // then mapped to the pane's client area, so that it can be compared with the pane.
    TPoint zero(ruler.LastNumberPositions.front(), 0);
    ruler.ScaleFromLogicalUnitsToPixels(&zero, 1, MM_HIMETRIC);
    ::MapWindowPoints(ruler.GetHandle(), view.GetPane()->GetHandle(),
                      reinterpret_cast<POINT*>(&zero), 1);
    // Unscrolled, the frame's left edge lies kMargin into the pane. Scrolling by 600 moves it left
    // by the same amount, so kMargin - 600 can be negative.
    TPoint frameLeft(TLabelView::kMargin - 600, 0);
    view.GetPane()->ScaleFromLogicalUnitsToPixels(&frameLeft, 1, MM_HIMETRIC);
    // One pixel is allowed, since the two positions are rounded separately.
    EXPECT_NEAR(frameLeft.x, zero.x, 1);

    // Hidden rulers give their room to the pane, shown again take it back.
    RECT const withRulers = WindowRect(view.GetPane());
    shell.Command(kCmLabelRulers);
    EXPECT_FALSE(::IsWindowVisible(ruler.GetHandle()));
    RECT const without = WindowRect(view.GetPane());
    // Each ruler takes 20 pixels, so the pane's left and top edges move out by that much while its
    // right edge stays.
    EXPECT_EQ(withRulers.left - 20, without.left);
    EXPECT_EQ(withRulers.top - 20, without.top);
    EXPECT_EQ(withRulers.right, without.right);
    shell.Command(kCmLabelRulers);
    RECT const again = WindowRect(view.GetPane());
    // Showing the rulers again must restore the same rectangle. Otherwise each switch would shift
    // the pane a little further.
    EXPECT_EQ(withRulers.left, again.left);
    EXPECT_EQ(withRulers.top, again.top);
  });
}

} // namespace

namespace {

// The screen point of a label point in the pane.
POINT ScreenOf(TLabelView& view, TPoint const& label) {
  // Label points are scaled by the zoom, moved in by the margin and shifted by the scroll
  // position. As y grows upwards, its signs are turned round. At zoom 2 with both axes at 600, the
  // label point 1000, -1000 gives kMargin + 1400 and -1400 - kMargin.
  TPoint logical(static_cast<int>(label.x * view.GetZoom()) + TLabelView::kMargin -
                     view.GetAxis(false).Position,
                 static_cast<int>(label.y * view.GetZoom()) + view.GetAxis(true).Position -
                     TLabelView::kMargin);
  // The logical point becomes client pixels of the pane first and screen pixels after that,
  // because the simulated mouse works in screen coordinates.
  view.GetPane()->ScaleFromLogicalUnitsToPixels(&logical, 1, MM_HIMETRIC);
  POINT p{logical.x, logical.y};
  ::ClientToScreen(view.GetPane()->GetHandle(), &p);
  return p;
}

// The offsets are screen pixels, so a positive dy goes down, unlike the label's own coordinates.
POINT Plus(POINT p, int dx, int dy) {
  return POINT{p.x + dx, p.y + dy};
}

// Presses a button at a, drags to b (if apart) and releases there.
void Drag(TLabelShell& shell, POINT a, POINT b, bool right = false, WORD modifier = 0) {
  HWND const pane = shell.View->GetPane()->GetHandle();
  UvelleTest::MoveMouseTo(a);
  if (modifier) {
    // The modifier has to be down and worked off before the button, since the pane looks at it
    // when the press arrives.
    UvelleTest::SendKey(modifier, true);
    Pump();
  }
  UvelleTest::MouseButton(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  // Equal points make a plain click with no movement in between. A real drag passes a point
  // halfway, so the pane sees more than one move before the release.
  if (a.x != b.x || a.y != b.y) {
    UvelleTest::DragTo(pane, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
    UvelleTest::DragTo(pane, b);
  }
  UvelleTest::MouseButton(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
  if (modifier) {
    UvelleTest::SendKey(modifier, false);
  }
  // The release and what follows from it are handled here, including a popup menu that a
  // right-button drag opens.
  PumpFor(80);
}

// Answers the next popup menu with keys from another thread: downs presses
// of the down arrow, then Return (or Escape when downs is negative).
std::thread AnswerMenu(int downs) {
  // A popup menu runs its own loop on the application's thread and holds up the test there, so the
  // keys must come from another thread. The caller has to start it before the action that opens
  // the menu, and join it afterwards.
  return std::thread([downs] {
    // Looks for a window of the system's menu class for up to 100 x 20 ms, about two seconds. The
    // keys are sent after that even if no menu was found.
    for (int i = 0; i < 100 && ::FindWindowA("#32768", nullptr) == nullptr; ++i) {
      ::Sleep(20);
    }
    ::Sleep(100);
    // A negative count only closes the menu and must not choose an entry on the way.
    if (downs < 0) {
      UvelleTest::SendKey(VK_ESCAPE, true);
      UvelleTest::SendKey(VK_ESCAPE, false);
      return;
    }
    // The first press marks the first entry, so one press and Return choose the first and two
    // presses the second.
    for (int i = 0; i < downs; ++i) {
      UvelleTest::SendKey(VK_DOWN, true);
      UvelleTest::SendKey(VK_DOWN, false);
      ::Sleep(30);
    }
    UvelleTest::SendKey(VK_RETURN, true);
    UvelleTest::SendKey(VK_RETURN, false);
  });
}

TEST_F(LabelView, DrawingMakesOneObjectPerDragAndNothingForAClick) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelView& view = *shell.View;
    int const count = shell.Unit().GetCount();
    POINT const at = ScreenOf(view, TPoint(2000, -2000));

    shell.Command(kCmLabelToolCircle);
    // The same point twice is a click. It must leave neither an object nor an undo step behind.
    Drag(shell, at, at);
    EXPECT_EQ(count, shell.Unit().GetCount());
    EXPECT_FALSE(shell.Unit().CanUndoOperation());

    // The offset is in screen pixels and goes right and down, so the new object's top left corner
    // is the starting point.
    Drag(shell, at, Plus(at, 80, 60));
    ASSERT_EQ(count + 1, shell.Unit().GetCount());
    // A drawing tool serves for one object, after which the view returns to selecting. That is why
    // the line tool has to be chosen anew below.
    EXPECT_EQ(TLabelView::kToolSelect, view.GetTool());
    // With count objects before, the appended one stands at index count.
    TRect const circle = shell.Unit()[count]->Rect;
    // The tolerance of two pixels covers the rounding from label units to the screen and back.
    EXPECT_NEAR(2000, circle.left, 2 * view.OnePixel.cx);
    EXPECT_NEAR(-2000, circle.top, 2 * view.OnePixel.cy);
    EXPECT_GT(circle.right, circle.left);
    EXPECT_LT(circle.bottom, circle.top);
    shell.Command(kCmUndo);
    EXPECT_EQ(count, shell.Unit().GetCount());

    // A vertical line 40 pixels high becomes a band 12 pixels wide.
    shell.Command(kCmLabelToolLine);
    Drag(shell, at, Plus(at, 3, 40));
    ASSERT_EQ(count + 1, shell.Unit().GetCount());
    TRect const line = shell.Unit()[count]->Rect;
    // The expected band is given in pixels and converted to label units. Downward pixels become
    // negative in MM_HIMETRIC, hence the minus sign before band.y below.
    TPoint band(12, 40);
    view.GetPane()->ScaleFromPixelsToLogicalUnits(&band, 1, MM_HIMETRIC);
    EXPECT_NEAR(band.x, line.right - line.left, view.OnePixel.cx);
    EXPECT_NEAR(-band.y, line.top - line.bottom, view.OnePixel.cy);

    // A right click with a drawing tool goes back to selecting.
    shell.Command(kCmLabelToolText);
    Drag(shell, at, at, true);
    EXPECT_EQ(TLabelView::kToolSelect, view.GetTool());
    // Still one more than at the start: the line drawn above remains and the right click added
    // nothing.
    EXPECT_EQ(count + 1, shell.Unit().GetCount());
  });
}

// What the editor of a new object saw when it was called.
TLabelView* g_drawnView = nullptr;
// Written by the editor function and read by the test. Both are globals because the editor is
// installed as a plain function and cannot capture anything.
int g_paintsSeen = 0;

// Stands in for the object dialog. It notes how often the pane has painted at this moment and
// confirms with true, so that the object is kept.
bool NoteThePaintsAndConfirm(TLabelObject&, TLabel&) {
  g_paintsSeen = g_drawnView->GetPane()->PaintCount;
  return true;
}

// The new object is drawn before its dialog comes up: the user sees what
// the dialog edits.
TEST_F(LabelView, ANewObjectIsDrawnBeforeItsDialogOpens) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    g_drawnView = shell.View;
    // Any painting still pending is done now. Otherwise it could raise the counter later and look
    // like the drawing of the new object.
    shell.View->GetPane()->UpdateWindow();
    int const before = shell.View->GetPane()->PaintCount;
    SetLabelObjectEditor(&NoteThePaintsAndConfirm);
    // The editor runs inside this call, so g_paintsSeen is filled in when it returns.
    TLabelObject const* const circle = shell.Document->CreateLabelObjectAt(
        TRect(1000, -1000, 4000, -4000), TLabel::kToolCircle, true);
    // The editor is removed before the assertions, so that a failure cannot leave it installed for
    // other tests.
    SetLabelObjectEditor(nullptr);
    ASSERT_NE(nullptr, circle);
    EXPECT_GT(g_paintsSeen, before) << "the pane painted the new object first";
    g_drawnView = nullptr;
  });
}

TEST_F(LabelView, ClicksSelectAndDragsMoveAsOneUndoStep) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelView& view = *shell.View;
    TLabelObject* const a = shell.Add(TRect(1000, -1000, 3000, -3000));
    TLabelObject* const b = shell.Add(TRect(4000, -1000, 6000, -3000));
    view.Redraw(true);
    // The centres of the two circles, which keep the mouse well away from the resizing handles at
    // the corners.
    POINT const inA = ScreenOf(view, TPoint(2000, -2000));
    POINT const inB = ScreenOf(view, TPoint(5000, -2000));

    // Shift-click without a current object makes the clicked one current.
    Drag(shell, inA, inA, false, VK_SHIFT);
    EXPECT_TRUE(a->Selected);
    EXPECT_EQ(a->GetId(), shell.Unit().CurrentObjectId);
    // Ctrl-click adds, a second Ctrl-click takes away.
    Drag(shell, inB, inB, false, VK_CONTROL);
    // The same click is made twice with opposite results, so Ctrl toggles the object under the
    // mouse and does not merely add it.
    EXPECT_TRUE(b->Selected);
    Drag(shell, inB, inB, false, VK_CONTROL);
    EXPECT_FALSE(b->Selected);

    // A rubber band over both selects both.
    Drag(shell, ScreenOf(view, TPoint(500, -500)), ScreenOf(view, TPoint(6500, -3500)));
    EXPECT_TRUE(a->Selected);
    EXPECT_TRUE(b->Selected);

    // A live drag moves the selection; one undo puts both back.
    TRect const before = a->Rect;
    // Both objects are selected at this point, so dragging one has to take the other along.
    Drag(shell, inA, Plus(inA, 30, 0));
    EXPECT_GT(a->Rect.left, before.left);
    // The second object began at 4000, so both differences are the distance moved and must be
    // equal.
    EXPECT_EQ(a->Rect.left - before.left, b->Rect.left - 4000);
    // Undo swaps the objects back in: find them again by id.
    std::uint32_t const idA = a->GetId();
    std::uint32_t const idB = b->GetId();
    shell.Command(kCmUndo);
    EXPECT_EQ(before.left, shell.Unit().FindById(idA)->Rect.left);
    EXPECT_EQ(4000, shell.Unit().FindById(idB)->Rect.left);
    // One undo has emptied the list, so neither the many moves of the drag nor the clicks and the
    // rubber band before it made steps of their own.
    EXPECT_FALSE(shell.Unit().CanUndoOperation());

    // A locked object is selected but stays.
    shell.Unit().SelectAll(false);
    TLabelObject* const locked = shell.Unit().FindById(idB);
    locked->Locked = true;
    Drag(shell, inB, Plus(inB, 30, 20));
    // Locking stops the movement only. The object can still be selected, so its other settings
    // stay within reach.
    EXPECT_TRUE(locked->Selected);
    EXPECT_EQ(4000, locked->Rect.left);
    EXPECT_EQ(-1000, locked->Rect.top);
  });
}

TEST_F(LabelView, RightDragMovesOnlyWhenTheMenuSaysSo) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelView& view = *shell.View;
    TLabelObject* const a = shell.Add(TRect(1000, -1000, 3000, -3000));
    view.Redraw(true);
    POINT const inA = ScreenOf(view, TPoint(2000, -2000));
    int const count = shell.Unit().GetCount();

    // The thread has to be waiting before the drag, because the menu opens when the button is
    // released and Drag does not return until the menu is closed.
    std::thread dismiss = AnswerMenu(-1);
    Drag(shell, inA, Plus(inA, 40, 0), true);
    dismiss.join();
    PumpFor(80);
    EXPECT_EQ(1000, a->Rect.left);
    // Escape must leave no trace: no movement, no copy and no step to undo.
    EXPECT_EQ(count, shell.Unit().GetCount());
    EXPECT_FALSE(shell.Unit().CanUndoOperation());

    // One press of the down arrow chooses the menu's first entry, which moves the selection.
    std::thread move = AnswerMenu(1);
    Drag(shell, inA, Plus(inA, 40, 0), true);
    move.join();
    PumpFor(80);
    EXPECT_GT(a->Rect.left, 1000);
    EXPECT_EQ(count, shell.Unit().GetCount());
    int const moved = a->Rect.left;
    // The id is kept because the undo may put another object in the place of the one a points to.
    std::uint32_t const id = a->GetId();
    shell.Command(kCmUndo);
    TLabelObject* const back = shell.Unit().FindById(id);
    EXPECT_EQ(1000, back->Rect.left);

    // Two presses choose the second entry, which leaves the original and appends a copy.
    std::thread copy = AnswerMenu(2);
    Drag(shell, inA, Plus(inA, 40, 0), true);
    copy.join();
    PumpFor(80);
    EXPECT_EQ(1000, back->Rect.left);
    ASSERT_EQ(count + 1, shell.Unit().GetCount());
    // The copy was dragged from the same start by the same 40 pixels as the move before, so it
    // must end at the same left edge.
    EXPECT_EQ(moved, shell.Unit()[count]->Rect.left);
  });
}

} // namespace

namespace {

TEST_F(LabelView, AHandleResizesAndOnlyAMovedHandleMakesAnUndoStep) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelView& view = *shell.View;
    TLabelObject* const a = shell.Add(TRect(1000, -1000, 3000, -3000));
    shell.Unit().SelectObject(a, false);
    view.Redraw(true);
    // Just inside the bottom-right corner: its handle.
    POINT const corner = Plus(ScreenOf(view, TPoint(3000, -3000)), -2, -2);
    // A press and release on the handle without movement changes no size, so nothing may be
    // recorded for undo.
    Drag(shell, corner, corner);
    EXPECT_FALSE(shell.Unit().CanUndoOperation());
    EXPECT_EQ(3000, a->Rect.right);

    Drag(shell, corner, Plus(corner, 40, 20));
    // At 96 pixels an inch 40 pixels are about 1058 units and 20 pixels about 529. The limits of
    // 500 and 200 leave room for other resolutions.
    EXPECT_GT(a->Rect.right, 3500);
    EXPECT_LT(a->Rect.bottom, -3200);
    // Only the edges that meet at the dragged corner may move, so left and top must be exactly as
    // before.
    EXPECT_EQ(1000, a->Rect.left);
    EXPECT_EQ(-1000, a->Rect.top);
    std::uint32_t const id = a->GetId();
    shell.Command(kCmUndo);
    TLabelObject const* const back = shell.Unit().FindById(id);
    EXPECT_EQ(3000, back->Rect.right);
    EXPECT_EQ(-3000, back->Rect.bottom);
  });
}

} // namespace

namespace {

// The click is posted and not sent, so the callback that presses the button can return before the
// dialog starts to close.
void Press(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Gives null when the control is missing or of another class. The callers use the result at once,
// so the ids they pass must be those of number fields.
TRealNumberEditControl* NumberEdit(HWND dialog, int id) {
  return dynamic_cast<TRealNumberEditControl*>(GetWindowPtr(::GetDlgItem(dialog, id)));
}

using ProgramTest::Titled;

// The text of the static that stands right of a control on its row: the
// unit the field is in.
std::string TextRightOf(HWND dialog, int id) {
  // All rectangles are compared in screen coordinates. A child is on the same row when its
  // vertical extent overlaps the field's, so small differences in height do not matter.
  RECT field;
  ::GetWindowRect(::GetDlgItem(dialog, id), &field);
  std::string found;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(child, &r);
    char text[64] = {};
    ::GetWindowTextA(child, text, sizeof text);
    // The child has to start at or beyond the field's right edge and have some text. If several
    // qualify, the last one in window order wins, and if none does the result is empty.
    if (r.left >= field.right && r.top < field.bottom && r.bottom > field.top && text[0] != 0) {
      found = text;
    }
  }
  return found;
}

// A modal dialog shows nothing that looks like a minimise button.
bool ShowsAMinimiseButton(HWND dialog) {
  // A fold button the framework draws itself and the system's own minimise box are both looked
  // for, since either would look the same to a user.
  TWindow const* const window = GetWindowPtr(dialog);
  return (window != nullptr && window->HasFoldButton()) ||
         (::GetWindowLongPtrA(dialog, GWL_STYLE) & WS_MINIMIZEBOX) != 0;
}

TEST_F(LabelView, SizeDialogShowsCentimetresAppliesAndCancelRestores) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelObject* const a = shell.Add(TRect(2000, -1000, 6000, -3000));
    shell.Unit().SelectObject(a, false);
    // These locals are filled in by the callback while the dialog is open. They can be captured by
    // reference because Command returns only after the dialog has closed.
    double shown[4] = {};
    double applied = 0;
    bool hidden = false;
    ProgramTest::AnswerWhenShown(Titled("Size and position"), [&](HWND dialog) {
      // Fields 100 to 103 hold left, top, width and height in centimetres, with the top counted
      // downwards. For the rectangle above that is 2.0, 1.0, 4.0 and 2.0.
      for (int i = 0; i < 4; ++i) {
        shown[i] = NumberEdit(dialog, 100 + i)->GetValue();
      }
      // A width of 1.5 cm is 1500 units, so the right edge becomes 2000 + 1500 = 3500 while the
      // left stays.
      NumberEdit(dialog, 102)->SetValue(1.5, true, false, false);
      ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(104, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 104)));
      // The click on button 104 was sent and so has already been carried out. The object can be
      // read while the dialog is still open.
      applied = a->Rect.right;
      hidden = shell.View->HideSelection;
      Press(dialog, IDCANCEL);
    });
    shell.Command(kCmLabelObjectSize);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_DOUBLE_EQ(2.0, shown[0]);
    EXPECT_DOUBLE_EQ(1.0, shown[1]);
    EXPECT_DOUBLE_EQ(4.0, shown[2]);
    EXPECT_DOUBLE_EQ(2.0, shown[3]);
    EXPECT_EQ(3500, applied);
    // The selection marks are hidden while the dialog is up and must come back when it closes,
    // which is checked after the cancel.
    EXPECT_TRUE(hidden);
    EXPECT_EQ(TRect(2000, -1000, 6000, -3000), a->Rect);
    EXPECT_FALSE(shell.View->HideSelection);
    // The values were applied and then taken back, so the cancelled dialog must not leave a step
    // to undo.
    EXPECT_FALSE(shell.Unit().CanUndoOperation());

    // OK keeps the values and makes one undo step.
    ProgramTest::AnswerWhenShown(Titled("Size and position"), [&](HWND dialog) {
      // A height of 0.5 cm is 500 units. The bottom moves from -3000 to -1000 - 500 = -1500.
      NumberEdit(dialog, 103)->SetValue(0.5, true, false, false);
      Press(dialog, IDOK);
    });
    shell.Command(kCmLabelObjectSize);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(-1500, a->Rect.bottom);
    std::uint32_t const id = a->GetId();
    shell.Command(kCmUndo);
    EXPECT_EQ(-3000, shell.Unit().FindById(id)->Rect.bottom);
  });
}

TEST_F(LabelView, ConditionDialogDisablesTheVariableWhileSwitchedOff) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelObject* const a = shell.Add(TRect(2000, -1000, 6000, -3000));
    a->ConditionVariable = "ALBUM";
    a->ShowCondition = true;
    shell.Unit().SelectObject(a, false);
    // Both flags start with the value that would fail, so the test cannot pass if the callback
    // never runs.
    bool enabledOn = false;
    bool enabledOff = true;
    ProgramTest::AnswerWhenShown(Titled("Show if"), [&](HWND dialog) {
      enabledOn = ::IsWindowEnabled(::GetDlgItem(dialog, 101)) != FALSE;
      ::SendMessageA(::GetDlgItem(dialog, 100), BM_CLICK, 0, 0);
      PumpFor(100);
      // The rules that enable and disable controls are run by hand here, so the state read below
      // does not depend on when the dialog would next do it.
      auto* const self = dynamic_cast<Dialog*>(GetWindowPtr(dialog));
      if (self != nullptr) {
        self->ExecuteRules();
      }
      // Either control still being enabled counts as a failure, hence the "or" between the two.
      enabledOff = ::IsWindowEnabled(::GetDlgItem(dialog, 101)) != FALSE ||
                   ::IsWindowEnabled(::GetDlgItem(dialog, 102)) != FALSE;
      Press(dialog, IDOK);
    });
    shell.Command(kCmLabelCondition);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_TRUE(enabledOn);
    EXPECT_FALSE(enabledOff);
    EXPECT_FALSE(a->ShowCondition);
    // Switching the condition off keeps the variable's name, so switching it on again later finds
    // the old choice.
    EXPECT_STREQ("ALBUM", a->ConditionVariable.c_str());
    EXPECT_TRUE(shell.Unit().CanUndoOperation());
  });
}

TEST_F(LabelView, PreferencesTakeGridOneAndSerialZeroAndCancelChangesNothing) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelOptions& options = shell.Document->Options;
    options.SerialNumber = 42;
    // A copy and not a reference, so it keeps the values from before the dialog.
    TLabelOptions const before = options;
    ProgramTest::AnswerWhenShown(Titled("Label preferences"), [&](HWND dialog) {
      NumberEdit(dialog, 100)->SetValue(1.0, true, false, false);
      NumberEdit(dialog, 104)->SetValue(0.0, true, false, false);
      Press(dialog, IDCANCEL);
    });
    shell.Command(kCmLabelPreferences);
    ASSERT_TRUE(ProgramTest::Answered());
    // All options are compared, so a cancelled dialog may not even change one it was not asked to.
    EXPECT_TRUE(options.IsEqual(before));

    ProgramTest::AnswerWhenShown(Titled("Label preferences"), [&](HWND dialog) {
      NumberEdit(dialog, 100)->SetValue(1.0, true, false, false);
      NumberEdit(dialog, 101)->SetValue(1.0, true, false, false);
      NumberEdit(dialog, 104)->SetValue(0.0, true, false, false);
      ::SendMessageA(::GetDlgItem(dialog, 102), BM_CLICK, 0, 0);
      Press(dialog, IDOK);
    });
    shell.Command(kCmLabelPreferences);
    ASSERT_TRUE(ProgramTest::Answered());
    // 1 and 0 are the low values a check for "something was entered" could wrongly refuse, so they
    // have to arrive unchanged.
    EXPECT_EQ(TSize(1, 1), options.GridSize);
    EXPECT_EQ(0, options.SerialNumber);
    EXPECT_NE(before.PrintFrameLines, options.PrintFrameLines);
    // Preferences belong to the document's options and not to a unit's objects, so they make no
    // undo step.
    EXPECT_FALSE(shell.Unit().CanUndoOperation());
  });
}

TEST(LabelImagePicture, KeepsTheWidthAndTakesTheAspectIn64Bits) {
  TRect const object(0, -1000, 4000, -1500);
  // The object is 4000 wide and the picture twice as wide as high, so the height becomes 4000 x
  // 100 / 200 = 2000 and the bottom -1000 - 2000 = -3000.
  EXPECT_EQ(-3000, ImageBottomForPicture(object, 200, 100));
  // Tall pictures: the product passes 32 bits.
  TRect const wide(0, -1000, 2000000, -1500);
  // 2000000 x 60000 is 120000000000, far beyond 32 bits, although the result of -4001000 fits
  // easily. The LL keeps the test's own sum in 64 bits too.
  EXPECT_EQ(-1000 - 2000000LL * 60000 / 30000, ImageBottomForPicture(wide, 30000, 60000));
  // No width, or a result outside 32 bits: the bottom stays.
  EXPECT_EQ(-1500, ImageBottomForPicture(object, 0, 100));
  // Here the height itself would be 120000000000, which no 32-bit rectangle can hold, so the old
  // bottom of -1500 must remain.
  EXPECT_EQ(-1500, ImageBottomForPicture(wide, 1, 60000));
}

} // namespace

namespace {

TEST_F(LabelView, FrameColourFromTheChooserIsOneUndoStep) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TLabelFrame* const frame = shell.Unit().GetFrame();
    // The colour is copied out before the change, because the frame the pointer refers to may be
    // replaced by the undo.
    COLORREF const before = frame->BackgroundColor;
    // The colour chooser is recognised by one of its own controls and not by its title. The three
    // fields then take red, green and blue.
    ProgramTest::AnswerWhenShown([](HWND window) { return ::GetDlgItem(window, 706) != nullptr; },
                                 [](HWND chooser) {
                                   ::SetDlgItemTextA(chooser, 706, "10");
                                   ::SetDlgItemTextA(chooser, 707, "20");
                                   ::SetDlgItemTextA(chooser, 708, "200");
                                   Press(chooser, IDOK);
                                 });
    shell.Command(2194);
    ASSERT_TRUE(ProgramTest::Answered());
    // The frame is fetched from the unit again and not read through the earlier pointer, so the
    // check sees the object now in use.
    EXPECT_EQ(RGB(10, 20, 200), shell.Unit().GetFrame()->BackgroundColor);
    shell.Command(kCmUndo);
    EXPECT_EQ(before, shell.Unit().GetFrame()->BackgroundColor);
  });
}

} // namespace

namespace {

// A window that takes drops everywhere, of a class the test names.
class TDropWindow : public TWindow, public TDropTarget {
public:
  // The window is its own drop target. The cast on the null parent only tells the compiler which
  // constructor is meant.
  explicit TDropWindow(char const* className)
      : TWindow(static_cast<TWindow*>(nullptr), "drop"), TDropTarget(this), ClassName(className) {
    Attr.Style = WS_POPUP | WS_VISIBLE;
  }
  // The pointer is kept without copying the text, so the name has to outlive the window. The test
  // passes string literals.
  char const* GetClassName() override { return ClassName; }
  // Says yes to whatever is dropped and wherever, so the result of a drag depends only on the
  // window's class.
  EDropRegionType FindDropRegion(TDropableItem const&, TPoint const&) override {
    return DropRegion;
  }
  char const* ClassName;
};

void DragChildTo(MDIChild& child, TWindow& target) {
  RECT r{};
  ::GetWindowRect(target.GetHandle(), &r);
  POINT const centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The pointer rests there before the drag asks what lies under it.
  UvelleTest::MoveMouseTo(centre, 120);
  // The child's drag methods are called in the order a real drag uses: begin, over the target,
  // end. The result of OnDragging has to be passed on to OnEndDrag.
  ASSERT_TRUE(child.OnBeginDrag());
  void* const result = child.OnDragging(TPoint(centre.x, centre.y), MK_LBUTTON);
  child.OnEndDrag(true, result, TPoint(centre.x, centre.y), 0);
  Pump();
}

TEST_F(LabelView, DroppedOnTheDesktopTheWindowOpensACopyElsewhereNothing) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    // Installs the view's creator and object editor for the whole program. Both are taken out
    // again at the end, so that other tests start without them.
    InstallLabelView();
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    HWND const desktop = shell.Client->GetHandle();
    // One window to begin with, so the counts 1 and 2 below show directly whether a copy was
    // opened.
    ASSERT_EQ(1, ChildCount(desktop));
    // The two targets differ only in their class name, so that name alone decides between no copy
    // and a copy. Both are destroyed before the shell, being declared after it.
    TDropWindow other("LabelDropOther");
    TDropWindow empty("OrvelleDesktop");
    ASSERT_TRUE(other.Create());
    ASSERT_TRUE(empty.Create());
    ::MoveWindow(other.GetHandle(), 720, 40, 80, 80, TRUE);
    ::MoveWindow(empty.GetHandle(), 720, 200, 80, 80, TRUE);
    // The targets were placed at x = 720, right of the frame that ends at 710, so the frame cannot
    // lie over them when the drag looks under the pointer.
    Pump();
    DragChildTo(*shell.View->GetChild(), other);
    EXPECT_EQ(1, ChildCount(desktop));
    DragChildTo(*shell.View->GetChild(), empty);
    EXPECT_EQ(2, ChildCount(desktop));
    SetLabelViewCreator(nullptr);
    SetLabelObjectEditor(nullptr);
  });
}

} // namespace

namespace {

// --- The object dialogs ------------------------------------------------------

Dialog* DialogOfWindow(HWND window) {
  // Null when the window belongs to no framework object or to one that is not a dialog. The
  // helpers below test for that before they use it.
  return dynamic_cast<Dialog*>(GetWindowPtr(window));
}

// A missing control also reads as disabled, so a check that something is off should stand beside
// one that it can be on.
bool EnabledIn(HWND dialog, int id) {
  return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE;
}

void Click(HWND dialog, int id) {
  ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
  // The click is sent, what it causes is pumped, and then the rules run. On return the enabled
  // states already reflect the new choice.
  PumpFor(30);
  if (Dialog* const self = DialogOfWindow(dialog)) {
    self->ExecuteRules();
  }
}

// A check group's check box clicked as a person does.
void ClickGroupCheck(HWND dialog, int id) {
  // The check box is part of the group box's own drawing, so its rectangle is asked for and a real
  // mouse click is placed in its middle.
  auto* const box = dynamic_cast<TGroupBoxEx*>(GetWindowPtr(::GetDlgItem(dialog, id)));
  ASSERT_NE(nullptr, box) << id;
  TRect const check = box->GetCheckRect();
  POINT at{check.left + check.Width() / 2, check.top + check.Height() / 2};
  ::ClientToScreen(box->GetHandle(), &at);
  UvelleTest::MoveMouseTo(at);
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
  PumpFor(60);
  // The rules are run once more after the click, so that the controls inside the group are in
  // their final state when the caller looks at them.
  if (Dialog* const self = DialogOfWindow(dialog)) {
    self->ExecuteRules();
  }
}

TLabelColorSwatch* SwatchIn(HWND dialog, int id) {
  // Null for a missing control or one of another class, and the callers use the result without a
  // check.
  return dynamic_cast<TLabelColorSwatch*>(GetWindowPtr(::GetDlgItem(dialog, id)));
}

std::string EditText(HWND dialog, int id) {
  // Up to 255 characters are read and longer text is cut off. A missing control gives an empty
  // string.
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

TEST_F(LabelView, TextBoxDialogRulesFollowRotationJustificationAndBorder) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    auto* const box = new TLabelBoxText(TRect(1000, -1000, 5000, -2000));
    // The border is on and the corners are square, so the dialog opens in the state from which the
    // corner rules below begin.
    box->Frame.DrawBorder = true;
    box->Frame.RoundCorners = false;
    shell.Unit().Append(box);
    shell.Unit().SelectObject(box, false);
    // The checks inside the dialog only collect texts. They are reported after it has closed, so
    // one failed rule does not stop the dialog from being cancelled.
    std::vector<std::string> failures;
    auto expect = [&](bool ok, char const* what) {
      if (!ok) {
        failures.push_back(what);
      }
    };
    ProgramTest::AnswerWhenShown(Titled("Text box"), [&](HWND dialog) {
      // Control 119 is a switch, so each click flips it. The first click ends in "no wrap", and
      // the later one turns wrapping on again.
      Click(dialog, 200);
      Click(dialog, 119);
      expect(EnabledIn(dialog, 119) && EnabledIn(dialog, 120), "left, no wrap: both on");
      // Turned text allows neither wrapping nor a leader, so both controls must go off together.
      Click(dialog, 401);
      expect(!EnabledIn(dialog, 119) && !EnabledIn(dialog, 120), "turned: both off");
      // The rotation is taken back before the justification is changed, so that the next check
      // sees the effect of centring alone.
      Click(dialog, 400);
      Click(dialog, 201);
      expect(EnabledIn(dialog, 119) && !EnabledIn(dialog, 120), "centred: no leader");
      Click(dialog, 200);
      Click(dialog, 119);
      // The leader needs text that is aligned left, not turned and not wrapped. Each of the three
      // conditions is broken once in this test.
      expect(!EnabledIn(dialog, 120), "wrapped: no leader");
      // Corner size only with the border and round corners.
      expect(EnabledIn(dialog, 102) && !EnabledIn(dialog, 107), "square corners");
      Click(dialog, 105);
      expect(EnabledIn(dialog, 106) && EnabledIn(dialog, 107), "round corners");
      ClickGroupCheck(dialog, 100);
      // With the border off, each control from 101 to 107 must be disabled. The id goes into the
      // message so that a failure names the control.
      for (int id = 101; id <= 107; ++id) {
        if (EnabledIn(dialog, id)) {
          failures.push_back("border off leaves " + std::to_string(id));
        }
      }
      expect(EnabledIn(dialog, 110) && EnabledIn(dialog, 117), "the rest stays");
      Press(dialog, IDCANCEL);
    });
    // The copy is made just before the dialog opens and is what the cancelled object is compared
    // with.
    TLabelBoxText const before(*box, true);
    shell.Command(kCmLabelEditObject);
    ASSERT_TRUE(ProgramTest::Answered());
    for (std::string const& failure : failures) {
      ADD_FAILURE() << failure;
    }
    EXPECT_TRUE(box->IsEqual(before));
    EXPECT_FALSE(shell.Unit().CanUndoOperation());
  });
}

TEST_F(LabelView, TextBoxCancelAfterTwoAppliesRestoresAndOkIsOneUndoStep) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    auto* const box = new TLabelBoxText(TRect(1000, -1000, 5000, -2000));
    box->Style.SourceText = "Before";
    shell.Unit().Append(box);
    shell.Unit().SelectObject(box, false);
    // Taken before the first apply. The copy also keeps the object's id, which is compared after
    // the cancel.
    TLabelBoxText const before(*box, true);
    std::string applied[2];
    std::int32_t appliedMargin = 0;
    bool hidden = false;
    ProgramTest::AnswerWhenShown(Titled("Text box"), [&](HWND dialog) {
      ::SetDlgItemTextA(dialog, 113, "First");
      ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(111, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 111)));
      // The apply button was sent its click, so the object already holds the new text here, while
      // the dialog is still open.
      applied[0] = box->Style.SourceText.c_str();
      ::SetDlgItemTextA(dialog, 113, "Second");
      NumberEdit(dialog, 117)->SetValue(0.5, true, false, false);
      // The second apply changes text, margin and rotation at once, so the cancel has more than
      // one property to put back.
      Click(dialog, 402);
      ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(111, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, 111)));
      applied[1] = box->Style.SourceText.c_str();
      appliedMargin = box->Style.Margin;
      hidden = shell.View->HideSelection;
      Press(dialog, IDCANCEL);
    });
    shell.Command(kCmLabelEditObject);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_EQ("First", applied[0]);
    EXPECT_EQ("Second", applied[1]);
    // The field's 0.5 is stored as 50, a hundred times the number shown.
    EXPECT_EQ(50, appliedMargin);
    EXPECT_TRUE(hidden);
    // Cancel must go back to the state before the dialog opened and not merely to the one after
    // the first apply, which had the text "First".
    EXPECT_TRUE(box->IsEqual(before));
    EXPECT_EQ(before.Id, box->Id);
    EXPECT_FALSE(shell.View->HideSelection);
    EXPECT_FALSE(shell.Unit().CanUndoOperation());

    ProgramTest::AnswerWhenShown(Titled("Text box"), [&](HWND dialog) {
      ::SetDlgItemTextA(dialog, 113, "After");
      Click(dialog, 401);
      Press(dialog, IDOK);
    });
    shell.Command(kCmLabelEditObject);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_STREQ("After", box->Style.SourceText.c_str());
    // The angle is kept in tenths of a degree, so 900 is a quarter turn.
    EXPECT_EQ(900, box->Style.Angle);
    std::uint32_t const id = box->GetId();
    shell.Command(kCmUndo);
    // Text and angle were changed in one dialog, so a single undo must bring back both.
    auto const* const undone = dynamic_cast<TLabelBoxText const*>(shell.Unit().FindById(id));
    ASSERT_NE(nullptr, undone);
    EXPECT_STREQ("Before", undone->Style.SourceText.c_str());
    EXPECT_EQ(0, undone->Style.Angle);
  });
}

TEST_F(LabelView, CircleAndLineDialogsWriteColourThicknessAndGroups) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    auto* const circle = new TLabelCircle(TRect(1000, -1000, 3000, -3000));
    // The circle is not selected, since the object is handed to ExecuteCommand directly below.
    shell.Unit().Append(circle);
    bool borderOffDisables = false;
    std::string circleUnit;
    // Starts as true so that the check fails if the dialog was never looked at.
    bool circleMinimises = true;
    ProgramTest::AnswerWhenShown(Titled("Circle"), [&](HWND dialog) {
      circleUnit = TextRightOf(dialog, 102);
      circleMinimises = ShowsAMinimiseButton(dialog);
      NumberEdit(dialog, 102)->SetValue(7, true, false, false);
      SwatchIn(dialog, 104)->SetSwatchColor(RGB(200, 10, 20));
      // Switches the background off. Nothing else in the callback touches it, so the object must
      // end without one.
      ClickGroupCheck(dialog, 108);
      // The border group is switched off, looked at and switched on again. The circle must
      // therefore keep its border, with the thickness and colour set before.
      ClickGroupCheck(dialog, 100);
      borderOffDisables = !EnabledIn(dialog, 102) && !EnabledIn(dialog, 104) &&
                          !EnabledIn(dialog, 101) && !EnabledIn(dialog, 103);
      ClickGroupCheck(dialog, 100);
      Press(dialog, IDOK);
    });
    EXPECT_TRUE(shell.View->ExecuteCommand(kCmLabelEditObject, circle));
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_TRUE(borderOffDisables);
    EXPECT_EQ("x 0.1 mm", circleUnit) << "the thickness shows its unit";
    EXPECT_FALSE(circleMinimises);
    // The thickness counts tenths of a millimetre, so 7 is 0.7 mm, and the line's 12 below is 1.2
    // mm.
    EXPECT_EQ(7, circle->BorderThickness);
    EXPECT_EQ(RGB(200, 10, 20), circle->BorderColor);
    EXPECT_TRUE(circle->DrawBorder);
    EXPECT_FALSE(circle->DrawBackground);

    auto* const line = new TLabelLine(TRect(1000, -4000, 5000, -4100));
    shell.Unit().Append(line);
    std::string lineUnit;
    bool lineMinimises = true;
    ProgramTest::AnswerWhenShown(Titled("Line"), [&](HWND dialog) {
      lineUnit = TextRightOf(dialog, 102);
      lineMinimises = ShowsAMinimiseButton(dialog);
      NumberEdit(dialog, 102)->SetValue(12, true, false, false);
      SwatchIn(dialog, 104)->SetSwatchColor(RGB(0, 90, 0));
      Press(dialog, IDOK);
    });
    EXPECT_TRUE(shell.View->ExecuteCommand(kCmLabelEditObject, line));
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(12, line->Thickness);
    EXPECT_EQ("x 0.1 mm", lineUnit);
    EXPECT_FALSE(lineMinimises);
    EXPECT_EQ(RGB(0, 90, 0), line->Color);
  });
}

// Finds a variable's row by its code, since the order of the rows is up to the list. The result is
// -1 when the code is not there.
int ChooserRow(TVariableListBase& list, char const* code) {
  int const count = SftTree_GetCount(list.GetHandle());
  for (int row = 0; row < count; ++row) {
    TUserVariable const* variable = list.GetRowVariable(row);
    // Rows can have no variable of their own, and these are skipped before the code is compared.
    if (variable != nullptr && std::strcmp(variable->Code.to_astr().c_str(), code) == 0) {
      return row;
    }
  }
  return -1;
}

TEST_F(LabelView, TrackListTakesATrackCodeIntoTheExtraLineWithoutAskingNumbers) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    // Without the built-in variables the chooser would have no row for the track title.
    shell.Document->Variables.AddBuiltInVariables();
    auto* const list = new TLabelList(TRect(1000, -1000, 6000, -5000));
    shell.Unit().Append(list);
    bool numbersAsked = false;
    // -2 means the chooser never came up, while -1 means it came up without the wanted row.
    int row = -2;
    std::string extra;
    ProgramTest::AnswerWhenShown(Titled("Track list"), [&](HWND dialog) {
      ::SetDlgItemTextA(dialog, 153, "");
      // First is set greater than last on purpose, to show that the dialog does not swap or
      // correct the two.
      NumberEdit(dialog, 151)->SetValue(3, true, false, false);
      NumberEdit(dialog, 152)->SetValue(2, true, false, false);
      // The answer for the next dialog is arranged inside the callback of the current one, before
      // the button that opens it is pressed. The dialog handle is captured by value because it is
      // only a parameter of the outer callback.
      ProgramTest::AnswerWhenShown(Titled("Insert a text variable"), [&, dialog](HWND window) {
        auto* const chooser = dynamic_cast<TGetTextVariableDialog*>(GetWindowPtr(window));
        row = chooser != nullptr ? ChooserRow(*chooser->GetList(), "%TrkTitle()%") : -1;
        if (row >= 0) {
          chooser->GetList()->SelectRow(row);
        }
        // Waits for whichever happens first: a question for a track number, or the code appearing
        // in the extra line. The line was emptied at the start, so any text in it must come from
        // the chooser.
        ProgramTest::AnswerWhenShown(
            [dialog](HWND shown) {
              return Titled("Track number")(shown) ||
                     (shown == dialog && !EditText(dialog, 153).empty());
            },
            [&, dialog](HWND shown) {
              // A window other than the track list dialog can only be the question for numbers. It
              // is noted and cancelled.
              if (shown != dialog) {
                numbersAsked = true;
                Press(shown, IDCANCEL);
                return;
              }
              extra = EditText(dialog, 153);
              Press(dialog, IDOK);
            });
        Press(window, 101);
      });
      // Opens the chooser. The click is posted, so this callback ends first and the nested answer
      // can then take over.
      Press(dialog, 154);
    });
    EXPECT_TRUE(shell.View->ExecuteCommand(kCmLabelEditObject, list));
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_GE(row, 0);
    EXPECT_FALSE(numbersAsked);
    EXPECT_EQ("%TrkTitle()%", extra);
    EXPECT_STREQ("%TrkTitle()%", list->ExtraStyle.SourceText.c_str());
    // First and last are taken as entered.
    EXPECT_EQ(3, list->FirstTrack);
    EXPECT_EQ(2, list->LastTrack);
  });
}

} // namespace

namespace {

// A 24-bit picture of the size, written from the format's rules.
void WriteBmp(std::string const& path, int width, int height) {
  // Rows of a bitmap are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes and gets 16,
  // while 200 needs 600 and stays at 600.
  int const stride = (width * 3 + 3) & ~3;
  std::string bits(static_cast<std::size_t>(stride) * height, '\x80');
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  // The pixels follow directly after the two headers, 14 + 40 = 54 bytes from the start.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  FILE* const out = std::fopen(path.c_str(), "wb");
  // A fatal failure here only leaves this function, and the caller goes on without the picture.
  ASSERT_NE(nullptr, out);
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(bits.data(), 1, bits.size(), out);
  std::fclose(out);
}

bool IsOpenDialog(HWND window) {
  // The name is cut to the buffer's size, which is enough to tell the system's dialog class from
  // others.
  char name[16] = {};
  ::GetClassNameA(window, name, sizeof name);
  // The chooser's own part is a dialog inside the system's.
  return std::strcmp(name, "#32770") == 0 &&
         ::FindWindowExA(window, nullptr, "#32770", nullptr) != nullptr;
}

// Answers the picture chooser with the file, or cancels it for an empty
// name; recentFolders tells whether the chooser's own part was there.
void AnswerChooser(std::string const& file, bool* recentFolders = nullptr) {
  // The callback runs after this function has returned, so the file name is captured by value. The
  // flag behind recentFolders must still exist when the dialog appears.
  ProgramTest::AnswerWhenShown(IsOpenDialog, [file, recentFolders](HWND dialog) {
    if (recentFolders != nullptr) {
      HWND const part = ::FindWindowExA(dialog, nullptr, "#32770", nullptr);
      *recentFolders = part != nullptr && ::GetDlgItem(part, 501) != nullptr;
    }
    if (file.empty()) {
      ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // The name is set under both control ids, so it arrives whichever of the two this chooser uses
    // for its file name field.
    for (int box : {0x47C, 0x480}) {
      ::SendMessageA(dialog, CDM_SETCONTROLTEXT, box, reinterpret_cast<LPARAM>(file.c_str()));
    }
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
}

TEST_F(LabelView, APictureKeepsTheImagesWidthAndTakesItsProportions) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    // Declared before the shell and so destroyed after it: the view and its picture are gone
    // before the scratch folder is.
    ProgramTest::TScratchFolder folder("labelpictures");
    std::string const picture = folder / "wide.bmp";
    WriteBmp(picture, 200, 100);
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    auto* const image = new TLabelImage(TRect(0, -1000, 4000, -1500));
    shell.Unit().Append(image);

    AnswerChooser("");
    // A cancelled chooser makes EditImage return false, and the image keeps its size.
    EXPECT_FALSE(shell.View->EditImage(*image));
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_EQ(-1500, image->Rect.bottom);

    bool recentFolders = false;
    AnswerChooser(picture, &recentFolders);
    EXPECT_TRUE(shell.View->ExecuteCommand(kCmLabelEditObject, image));
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_TRUE(recentFolders);
    // The width of 4000 stays and the picture is 200 x 100, so the height becomes 2000 and the
    // bottom -3000.
    EXPECT_EQ(TRect(0, -1000, 4000, -3000), image->Rect);
    EXPECT_NE(
        std::string::npos,
        std::string(image->Picture.GetFileName().GetName().to_astr().c_str()).find("wide.bmp"));
    std::uint32_t const id = image->GetId();
    shell.Command(kCmUndo);
    // One undo must bring back the old height, so choosing the picture and fitting the rectangle
    // are a single step.
    EXPECT_EQ(-1500, shell.Unit().FindById(id)->Rect.bottom);
  });
}

// A damaged picture: the image object's chooser names it as damaged and
// changes nothing; the frame's names it and still sets it, untiled, as one
// undo step, and drawing it names it once more.
TEST_F(LabelView, AnUnreadablePictureFromTheChooserIsReported) {
  UvelleTest::OnAppThreadServingMain<TViewApp>([](TViewApp&) {
    ProgramTest::TScratchFolder folder("labelbrokenpicture");
    std::string const broken = folder / "broken.bmp";
    // The content begins like a bitmap but has no valid header after it, so the file is found and
    // fails only when it is read.
    ASSERT_TRUE(ProgramTest::WriteWholeFile(broken, "BM not a picture"));
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    auto* const image = new TLabelImage(TRect(0, -1000, 4000, -1500));
    shell.Unit().Append(image);
    // The expected message is the localized text followed by a blank line and the file's name, put
    // together the same way for each box below.
    std::string const damaged = std::string(::GetStaticString(kMsgDamagedFile)) + "\n\n" +
                                TFileName(broken.c_str()).GetName().to_astr().c_str();
    ProgramTest::TBoxRecorder boxes;

    AnswerChooser(broken);
    EXPECT_FALSE(shell.View->EditImage(*image));
    ASSERT_TRUE(ProgramTest::Answered());
    ASSERT_EQ(1u, boxes.Boxes.size());
    EXPECT_EQ(damaged, boxes.Boxes[0].Text);
    EXPECT_EQ(TRect(0, -1000, 4000, -1500), image->Rect);
    EXPECT_TRUE(image->Picture.GetFileName().IsEmpty());

    // Emptied so that the next count covers only the frame's picture.
    boxes.Boxes.clear();
    AnswerChooser(broken);
    shell.Command(2195);
    ASSERT_TRUE(ProgramTest::Answered());
    // The frame is redrawn through the message queue, so the second box can only come after some
    // pumping.
    PumpFor(100);
    ASSERT_EQ(2u, boxes.Boxes.size());
    for (auto const& box : boxes.Boxes) {
      EXPECT_EQ(damaged, box.Text);
    }
    TLabelImageRef const& set = shell.Unit().GetFrame()->Picture;
    EXPECT_NE(std::string::npos,
              std::string(set.GetFileName().GetName().to_astr().c_str()).find("broken.bmp"));
    EXPECT_FALSE(set.IsTiled());
    shell.Command(kCmUndo);
    EXPECT_TRUE(shell.Unit().GetFrame()->Picture.GetFileName().IsEmpty());
    // A single undo has taken the picture away again and left nothing more to undo.
    EXPECT_FALSE(shell.Unit().CanUndoOperation());
  });
}

// A picture bigger than the frame is set untiled without a question, as one
// undo step; a cancelled chooser changes nothing.
TEST_F(LabelView, AFramePictureFromTheChooserIsOneUndoStep) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    ProgramTest::TScratchFolder folder("labelframepicture");
    std::string const picture = folder / "big.bmp";
    // 900 x 900 pixels, larger than the frame, so there is nothing to repeat and no reason to ask
    // about tiling.
    WriteBmp(picture, 900, 900);
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    // The cancelled chooser comes first, while the frame has no picture and no undo step, so any
    // trace of it would show.
    AnswerChooser("");
    shell.Command(2195);
    ASSERT_TRUE(ProgramTest::Answered());
    EXPECT_TRUE(shell.Unit().GetFrame()->Picture.GetFileName().IsEmpty());
    EXPECT_FALSE(shell.Unit().CanUndoOperation());

    AnswerChooser(picture);
    shell.Command(2195);
    ASSERT_TRUE(ProgramTest::Answered());
    TLabelImageRef const& set = shell.Unit().GetFrame()->Picture;
    EXPECT_NE(std::string::npos,
              std::string(set.GetFileName().GetName().to_astr().c_str()).find("big.bmp"));
    EXPECT_FALSE(set.IsTiled());
    shell.Command(kCmUndo);
    EXPECT_TRUE(shell.Unit().GetFrame()->Picture.GetFileName().IsEmpty());
  });
}

// The view menu's button of the view's menu bar clicked, the menu answered
// with keys: downs presses of the down arrow, then Return.
void ChooseFromViewMenu(TLabelShell& shell, int downs) {
  TGadgetWindow& bar = *shell.View->GetMenuBar();
  TGadget* gadget = bar.FirstGadget();
  // Steps from the first gadget to the fourth and stops early at the end of the bar. A new gadget
  // placed before the view menu would change this count.
  for (int i = 0; i < 3 && gadget != nullptr; ++i) {
    gadget = bar.NextGadget(*gadget);
  }
  ASSERT_NE(nullptr, gadget);
  TRect const bounds = gadget->GetBounds();
  POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  ::ClientToScreen(bar.GetHandle(), &centre);
  // Started only after the assertion above, since returning with a thread that has not been joined
  // would end the program.
  std::thread answer = AnswerMenu(downs);
  UvelleTest::MoveMouseTo(centre);
  UvelleTest::LeftButton(true);
  UvelleTest::LeftButton(false);
  // The thread ends after its last key. Only then is the chosen command given time to run.
  answer.join();
  PumpFor(80);
}

std::string g_viewedReport;
// Takes the place of the text viewer and only keeps the file's name, so no viewer window opens and
// the test can read the report itself.
void RecordReport(TFileName const& file, bool) {
  g_viewedReport = file.GetName().to_astr().c_str();
}

// View > Text variables... edits the label's own variables: a person opens
// it from the view's menu bar, types a new value into the list and presses
// OK; the text box that shows the variable shows the new value and the
// label counts as changed. View > Text variables report hands the label's
// variables, the new value among them, to the text viewer.
TEST_F(LabelView, TheViewMenuEditsAndReportsTheLabelsOwnVariables) {
  UvelleTest::OnAppThread<TViewApp>([](TViewApp&) {
    TLabelShell shell;
    ASSERT_NE(nullptr, shell.View);
    TUserVariableSet& variables = shell.Document->Variables;
    variables.AddBuiltInVariables();
    // The result is used without a check. That is possible because the built-in variables were
    // added in the line above.
    variables.FindByCode(TString<unsigned short>("%Name%").c_str())->Text =
        TString<unsigned short>("Ann");
    auto* const box = new TLabelBoxText(TRect(1000, -1000, 6000, -2000));
    box->Style.SourceText = "By %Name%";
    shell.Unit().Append(box);
    // Values, not codes, whatever options an earlier label left behind.
    shell.Document->Options.ShowCodes = false;
    // Puts the variables' values into the shown text, so "By %Name%" becomes "By Ann" before the
    // dialog opens.
    shell.View->RefreshVariables();
    ASSERT_STREQ("By Ann", box->Style.ShownText.c_str());
    // The label must not count as changed yet, or the check after the dialog would prove nothing.
    ASSERT_FALSE(shell.Document->IsChanged());

    // An assertion that fails in the callback leaves only the callback. This flag tells the test
    // that the editing was carried through.
    bool edited = false;
    ProgramTest::AnswerWhenShown(ProgramTest::Titled("Text variables"), [&](HWND window) {
      auto* const dialog = dynamic_cast<TTextVariablesDialog*>(GetWindowPtr(window));
      ASSERT_NE(nullptr, dialog);
      TTextVariableList& list = *dialog->GetList();
      HWND const kit = list.GetHandle();
      int const row = ChooserRow(list, "%Name%");
      ASSERT_GE(row, 0);
      // A click selects the cell, a second one after the double-click time
      // opens its editor.
      SftTree_MakeRowVisible(kit, row);
      // The list may have scrolled to bring the row into view, so that is worked off before the
      // cell's position is asked for.
      Pump();
      RECT cell{};
      SftTree_GetCellRect(kit, row, kColumnValue, 1, &cell, 0);
      POINT point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
      ::ClientToScreen(kit, &point);
      UvelleTest::MoveMouseTo(point);
      UvelleTest::LeftButton(true);
      UvelleTest::LeftButton(false);
      ::Sleep(::GetDoubleClickTime() + 50);
      UvelleTest::LeftButton(true);
      UvelleTest::LeftButton(false);
      // Typing may begin only when the cell's editor is open. Earlier keys would go to the list.
      ASSERT_TRUE(PumpUntil([&] { return list.NowEditing(); }));
      // The old value is selected as a whole first, so that the typed text replaces "Ann" and is
      // not added to it.
      UvelleTest::Key(VK_CONTROL, true);
      UvelleTest::Key('A', true);
      UvelleTest::Key('A', false);
      UvelleTest::Key(VK_CONTROL, false);
      UvelleTest::Type("Bea");
      UvelleTest::Key(VK_RETURN, true);
      UvelleTest::Key(VK_RETURN, false);
      // Return closes the editor and takes the value over. The test waits for that before it
      // presses the dialog's OK button.
      ASSERT_TRUE(PumpUntil([&] { return !list.NowEditing(); }));
      edited = true;
      UvelleTest::MoveMouseTo(UvelleTest::CentreOf(::GetDlgItem(window, IDOK)));
      UvelleTest::LeftButton(true);
      UvelleTest::LeftButton(false);
    });
    // Zoom 100 %, rulers, grid, snap to grid, to objects, to frame lines,
    // codes, values, then the variables.
    ChooseFromViewMenu(shell, 9);
    ASSERT_TRUE(ProgramTest::Answered());
    ASSERT_TRUE(edited);
    EXPECT_STREQ(
        "Bea",
        variables.FindByCode(TString<unsigned short>("%Name%").c_str())->Text.to_astr().c_str());
    EXPECT_STREQ("By Bea", box->Style.ShownText.c_str());
    EXPECT_TRUE(shell.Document->IsChanged());

    g_viewedReport.clear();
    // The previous viewer is returned by the setter and put back straight after the menu command.
    TTextViewer const previous = SetTextViewer(&RecordReport);
    // One entry further down than the variables dialog, so ten presses where that took nine.
    ChooseFromViewMenu(shell, 10);
    SetTextViewer(previous);
    ASSERT_NE(std::string::npos, g_viewedReport.find("TextVariables.txt")) << g_viewedReport;
    TArray<TString<char>> shown;
    TFile::ReadLines(TFileName(g_viewedReport.c_str()), shown, false, false);
    // The report has many lines whose order does not matter here, so it is enough that one of them
    // contains the new value.
    bool found = false;
    for (int i = 0; i < shown.GetCount(); ++i) {
      found = found || std::string(shown[i].c_str()).find("Bea") != std::string::npos;
    }
    EXPECT_TRUE(found) << "the report holds the label's new value";
    ::DeleteFileA(g_viewedReport.c_str());
  });
}

} // namespace
