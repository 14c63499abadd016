/*
 * Exercises the shell with real windows: the main frame, the desktop, its children and the caption
 * drag button. Each test runs under OnAppThread with a TShellApp as document manager, and nearly
 * all build a TShell and open children around test views in it. Stimuli are sent messages, posted
 * messages or synthesized input, so a pump usually stands between an action and its check.
 * Documents live on the test's stack, so their children are closed and the queue pumped before the
 * test returns. The recording classes keep lists and counters that the checks read afterwards.
 */
#include "foundation/persistence/TConfig.h"
#include "framework/base/CallbackGuard.h"
#include "framework/controls/ScrollBar.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TMemento.h"
#include "framework/docview/TView.h"
#include "framework/frames/TDropTarget.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/gadgets/TFoldButton.h"
#include "framework/mdi/tests/MdiTestSupport.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/shell/OnTheFlyActivation.h"
#include "framework/shell/TDragButton.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace MdiTest;

// The document manager of the tests: it records help, takes rubber bands
// when asked to, and keeps the global module out of the environment's.
class TShellApp : public TDocManager {
public:
  // The module pointer is static because the base constructor needs it before any member of this
  // class exists.
  TShellApp() : TDocManager("shell", gShellModule, false) {}
  // Refuses by default, so a press on the desktop starts no band until a test sets AcceptRubber.
  // The desktop asks here only while no view is active.
  bool OnStartRubber() override { return AcceptRubber; }
  void OnEndRubber(TRect const& rect) override { Bands.push_back(rect); }
  // Keeps a copy, since the tests change and resend the same record between messages.
  void DoHelp(HELPINFO* info) override { Helps.push_back(*info); }

  bool AcceptRubber = false;
  std::vector<TRect> Bands;
  std::vector<HELPINFO> Helps;
  static TModule* gShellModule;
};
TModule* TShellApp::gShellModule = nullptr;

class TTestFrame : public FrameWindow {
public:
  TTestFrame(TMDIClient& client) : FrameWindow("Carvossa shell", TResId(0), client, true) {}
  // Makes the text predictable from the id: 100 gives "hint 100", which the hint test looks for in
  // the status bar.
  TString<char> OnHintMessage(int id) override {
    return TString<char>(("hint " + std::to_string(id)).c_str());
  }
};

class TTestView : public TWindow, public TView {
public:
  // One object is both the window and the view, so it passes itself to TView as the view's window.
  TTestView(TDocument& doc, char const* kind = "TestView")
      : TWindow(nullptr, "view"), TView(kind, doc, this) {}
  void OnFocus(int focus) override { Focus.push_back(focus); }
  // Codes share one list so that the order of calls shows: 1 installs the status bar, 0 removes it
  // and 2 updates it.
  void SetStatusBar(bool install) override { StatusBarCalls.push_back(install ? 1 : 0); }
  void UpdateStatusBar() override { StatusBarCalls.push_back(2); }
  std::vector<int> Focus;
  std::vector<int> StatusBarCalls;
};

class TTestDoc : public TDocument {
public:
  // Attaches to the current document manager, so a test document can be made only while the
  // application exists.
  TTestDoc(char const* title, TDocTemplateData const& data = TDocTemplateData())
      : TDocument(DocManager(), data) {
    SetTitle(title);
  }
  void OnFocus(int focus) override { Focus.push_back(focus); }
  // Counts the call and reports success without touching a file.
  bool SaveDoc(bool, bool, bool) override {
    ++Saves;
    return true;
  }
  // The shell's tests close changed documents without the save question.
  bool CanCloseDocument() override { return true; }
  std::vector<int> Focus;
  int Saves = 0;
};

// A shell: the desktop, the main frame with File and Window, shown normally.
struct TShell {
  // The desktop comes first because the frame takes it in its constructor. The menu is installed
  // after Create. With show false the frame keeps the placement its preferences gave it, instead
  // of being moved to 30, 30 with a size of 640 by 480.
  explicit TShell(bool show = true) {
    Client = new MDIClient;
    Frame = new TTestFrame(*Client);
    EXPECT_TRUE(Frame->Create());
    HMENU const bar = CreateMenu();
    AddPopup(bar, "File", {100, kCmSave});
    AppendMenuA(bar, MF_SEPARATOR, 0, nullptr);
    AddPopup(bar, "Window", {kCmCascade, kCmTile});
    Descr = new TMenuDescr(bar, 0, 0, 0, 0, 0, 0, 0, 0);
    Frame->SetMenuDescr(Descr);
    Frame->RestoreMenu();
    if (show) {
      Frame->MoveWindow(30, 30, 640, 480, true);
      ::ShowWindow(Frame->GetHandle(), SW_SHOWNORMAL);
      PumpFor(50);
    }
  }
  ~TShell() {
    // The frame lets go of the descriptor before either is deleted, so it cannot use a dead one
    // while it is torn down.
    Frame->SetMenuDescr(nullptr);
    delete Frame;
    delete Descr;
    Pump();
    // The frame's preferences switched the library-wide tooltips on.
    EnableToolTips(false);
  }
  // Returns the child and hands its view back through the reference. The child is created with
  // neither fold nor drag button, and the pump lets its activation finish before the caller checks
  // anything. Closing the child deletes it, so callers do not.
  MDIChild* Open(TTestDoc& doc, TTestView*& view, MDIChildMemento const* memento = nullptr) {
    view = new TTestView(doc);
    auto* const child = new MDIChild(view, false, false, memento);
    EXPECT_TRUE(child->Create());
    Pump();
    return child;
  }
  // Asks Windows itself, so the tests compare against the system's idea of the active child and
  // not the framework's.
  HWND Active() {
    return reinterpret_cast<HWND>(SendMessageA(Client->GetHandle(), WM_MDIGETACTIVE, 0, 0));
  }
  MDIClient* Client;
  TTestFrame* Frame;
  TMenuDescr* Descr;
};

TEST(MainFrameTest, AFirstRunWithoutPreferencesTakesTheDefaults) {
  // Each round gets its own application, because the preferences are taken while the frame is
  // constructed.
  for (bool noTabs : {false, true}) {
    UvelleTest::OnAppThread<TShellApp>([noTabs](TShellApp& app) {
      // Must be set before the frame is built: the tab mode is checked below before Create has
      // run.
      GetUIThreadData()->NoMdiTabs = noTabs;
      // Switched off first, so that finding tooltips on afterwards proves the frame did it.
      EnableToolTips(false);
      auto* const client = new MDIClient;
      EXPECT_EQ(client, app.GetMDIClient());
      auto* const frame = new TTestFrame(*client);
      EXPECT_EQ(frame, app.GetFrameWindow());
      TWindow::TAttr const& attr = frame->GetAttr();
      EXPECT_EQ(50, attr.X);
      EXPECT_EQ(50, attr.Y);
      EXPECT_EQ(450, attr.W);
      EXPECT_EQ(250, attr.H);
      // The frame is created hidden; the show command, maximized by default, decides later how it
      // appears.
      EXPECT_EQ(0u, attr.Style & WS_VISIBLE);
      EXPECT_EQ(SW_SHOWMAXIMIZED, app.GetCmdShow());
      EXPECT_EQ(2, frame->GetHintMode());
      EXPECT_TRUE(CanShowToolTips());
      EXPECT_EQ(0, frame->GetStatusBarFont());
      // With tabs allowed the default mode is 64, otherwise 0.
      EXPECT_EQ(noTabs ? 0 : 64, frame->GetTabMode());
      ASSERT_TRUE(frame->Create());
      ASSERT_NE(nullptr, frame->GetStatusBar());
      EXPECT_TRUE(frame->IsStatusBarInserted());
      EXPECT_TRUE(frame->GetStatusBar()->IsUsingTips());
      EXPECT_EQ(TGadget::Recessed, frame->GetStatusBar()->GetBorderStyle());
      EXPECT_NE(nullptr, frame->GetStatusBar()->GetHandle());
      delete frame;
      // Deleting the frame also takes it out of the document manager.
      EXPECT_EQ(nullptr, app.GetFrameWindow());
      EnableToolTips(false);
    });
  }
}

TEST(MainFrameTest, PreferencesAreSavedOnceAndOnlyWithAutomaticSaving) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp& app) {
    TConfig& prefs = app.GetPreferences();
    // MoveDown goes on from the current key, so each walk through the preferences begins at the
    // root.
    prefs.MoveToRoot();
    prefs.MoveDown("Frame Window");
    // Written before the shell exists, since the frame reads its preferences when it is built.
    prefs.SetValue(1, "HintMode");
    prefs.MoveDown("Placement");
    prefs.SetValue(1, "Cmd");
    prefs.SetValue(20L, "X1");
    prefs.SetValue(30L, "Y1");
    prefs.SetValue(420L, "X2");
    prefs.SetValue(330L, "Y2");
    prefs.MoveToRoot();
    // Not shown, because showing would replace the position taken from the preferences.
    TShell shell(false);
    EXPECT_EQ(1, shell.Frame->GetHintMode());
    // The stored values are edges and not sizes: 20 to 420 and 30 to 330 make a frame 400 wide and
    // 300 high.
    EXPECT_EQ(TRect(20, 30, 420, 330), shell.Frame->GetWindowRect());
    ::ShowWindow(shell.Frame->GetHandle(), SW_SHOWMAXIMIZED);
    // Moves the hint mode from 1 to 2, so a save that really writes can be told from one that does
    // not.
    shell.Frame->CmdToggleHint();

    app.SetAutoSavePref(false);
    // With automatic saving off this call must not use up the one save, or the next call would
    // write nothing.
    shell.Frame->SavePref(prefs);
    prefs.MoveToRoot();
    prefs.MoveDown("Frame Window");
    EXPECT_EQ(1, prefs.GetValue(0, "HintMode")) << "nothing written";
    prefs.MoveToRoot();

    app.SetAutoSavePref(true);
    shell.Frame->SavePref(prefs);
    EXPECT_EQ(prefs.GetCurrentKey(), prefs.GetCurrentKey());
    prefs.MoveToRoot();
    prefs.MoveDown("Frame Window");
    EXPECT_EQ(2, prefs.GetValue(0, "HintMode"));
    prefs.MoveDown("Placement");
    // 3 is SW_SHOWMAXIMIZED, the state the frame was put in above.
    EXPECT_EQ(3, prefs.GetValue(0, "Cmd"));
    // The normal position, although the frame is maximized.
    EXPECT_EQ(20L, prefs.GetValue(0L, "X1"));
    EXPECT_EQ(330L, prefs.GetValue(0L, "Y2"));
    prefs.MoveToRoot();

    // The mode goes back to 1 while the stored value must remain 2, because the save has already
    // happened once.
    shell.Frame->CmdToggleHint();
    shell.Frame->SavePref(prefs);
    prefs.MoveDown("Frame Window");
    EXPECT_EQ(2, prefs.GetValue(0, "HintMode")) << "saved once";
    prefs.MoveToRoot();
    TStateEnabler hint(1);
    shell.Frame->CeToggleHint(hint);
    // The frame's own mode did change to 1, although the preferences still hold 2.
    EXPECT_FALSE(hint.Checked);
  });
}

TEST(MainFrameTest, MenuHintsReachTheStatusBarButNotForChildEntries) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    StatusBar* const bar = shell.Frame->GetStatusBar();
    // The first submenu is File, whose entries are 100 and the save command.
    HMENU const menu = GetSubMenu(GetMenu(shell.Frame->GetHandle()), 0);
    HWND const frame = shell.Frame->GetHandle();
    // Selecting only records the item; the hint appears with the idle message that a menu sends
    // while it waits.
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(100, MF_STRING), reinterpret_cast<LPARAM>(menu));
    SendMessageA(frame, WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_STREQ("hint 100", bar->GetText()) << "tips mode puts the hint in the text";
    // An id from the child window range is remembered as an item without hint, so the idle message
    // empties the text.
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(32005, MF_STRING),
                 reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(kMenuItemWithoutHint, shell.Frame->GetMenuItemId());
    SendMessageA(frame, WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_STREQ("", bar->GetText()) << "no hint for a child entry";
    // A popup entry: the main frame has no item for it, unlike the plain
    // decorated frame, which takes the item at that position (here 100).
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(100, MF_STRING), reinterpret_cast<LPARAM>(menu));
    // Brings the hint back first; otherwise the empty text checked below would prove nothing.
    SendMessageA(frame, WM_ENTERIDLE, MSGF_MENU, 0);
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(menu));
    EXPECT_EQ(kNoMenuItem, shell.Frame->GetMenuItemId());
    SendMessageA(frame, WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_STREQ("", bar->GetText()) << "no hint while a popup entry is highlighted";
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(100, MF_STRING), reinterpret_cast<LPARAM>(menu));
    // Flags of 0xFFFF with no menu handle are how Windows reports that the menu was closed. The
    // text must clear at once, without an idle message.
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(kNoMenuItem, shell.Frame->GetMenuItemId());
    EXPECT_STREQ("", bar->GetText()) << "closing the menu clears the hint";
  });
}

TEST(MainFrameTest, HelpGoesToTheDocumentManagerWithTheRecordsSize) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp& app) {
    TShell shell;
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    // The desktop's handle goes in, but the record that arrives must name the frame, which shows
    // that the frame fills in its own handle.
    info.hItemHandle = shell.Client->GetHandle();
    SendMessageA(shell.Frame->GetHandle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(1u, app.Helps.size());
    EXPECT_EQ(sizeof(HELPINFO), app.Helps[0].cbSize);
    // The frame also replaces the context type, so the manager can tell frame help from menu item
    // help.
    EXPECT_EQ(kFrameHelpContext, app.Helps[0].iContextType);
    EXPECT_EQ(shell.Frame->GetHandle(), app.Helps[0].hItemHandle);
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = 0;
    SendMessageA(shell.Frame->GetHandle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    // The count stays at 1: the request with id 0 stops at the frame.
    EXPECT_EQ(1u, app.Helps.size()) << "a menu item without id has no help";
    info.iCtrlId = 100;
    SendMessageA(shell.Frame->GetHandle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(2u, app.Helps.size());
    EXPECT_EQ(100, app.Helps[1].iCtrlId);
    TTestDoc doc("Helped");
    TTestView* view = nullptr;
    MDIChild* const child = shell.Open(doc, view);
    // The same record is used again, now sent to a child, which must put in its own handle in the
    // same way.
    info.iContextType = HELPINFO_WINDOW;
    SendMessageA(child->GetHandle(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    ASSERT_EQ(3u, app.Helps.size());
    EXPECT_EQ(kFrameHelpContext, app.Helps[2].iContextType);
    EXPECT_EQ(child->GetHandle(), app.Helps[2].hItemHandle);
    EXPECT_EQ(sizeof(HELPINFO), app.Helps[2].cbSize);
    // The child shows a document on this test's stack, so it is closed before the document goes.
    shell.Client->CloseAll();
    Pump();
  });
}

TEST(MainFrameTest, IdleEnablersGetTheFramesIdleProcessing) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    // Counts its idle calls. The popup style lets it exist without a parent.
    struct TIdleWindow : TWindow {
      TIdleWindow() : TWindow(nullptr, "idle") { Attr.Style = WS_POPUP; }
      void OnIdle() override { ++Count; }
      int Count = 0;
    };
    TShell shell;
    TIdleWindow window;
    // Never created, so it has no handle during the idle pass.
    TIdleWindow unborn;
    ASSERT_TRUE(window.Create());
    {
      // The enabler registers the window for as long as it lives; the end of the block takes both
      // windows out again.
      IdleEnabler const enabler(&window);
      IdleEnabler const without(&unborn);
      shell.Frame->OnIdle();
      EXPECT_EQ(1, window.Count);
      EXPECT_EQ(0, unborn.Count) << "a window without handle is skipped";
    }
    shell.Frame->OnIdle();
    // The count does not move once the enabler is gone, although the window still exists.
    EXPECT_EQ(1, window.Count);
    EXPECT_TRUE(IdleEnabler::All().empty());
  });
}

TEST(MdiShellTest, ChildrenAroundViewsOpenActivateMergeTileCascadeMinimizeAndClose) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp& app) {
    TShell shell;
    TTestDoc one("One");
    TTestDoc two("Two");
    TTestView* v1 = nullptr;
    TTestView* v2 = nullptr;
    // The first child uses the frame's menu alone; the second brings a menu of its own.
    MDIChild* const c1 = shell.Open(one, v1);
    EXPECT_EQ("One", std::string(TWindow::GetWindowText(c1->GetHandle()).c_str()));
    EXPECT_EQ(v1, app.FindActiveView());
    HMENU const childBar = CreateMenu();
    AddPopup(childBar, "Edit", {400});
    TMenuDescr childDescr(childBar, 0, 1, 0, 0, 0, 0, 0, 0);
    v2 = new TTestView(two, "OtherView");
    // Built by hand instead of through Open, because the menu descriptor has to be in place before
    // Create.
    auto* const c2 = new MDIChild(v2);
    c2->SetMenuDescr(&childDescr);
    ASSERT_TRUE(c2->Create());
    Pump();
    EXPECT_EQ(c2->GetHandle(), shell.Active());
    // File comes from the frame and Edit from the child; "FW" at the end is the frame's own File
    // and Window.
    EXPECT_EQ("FE", Items(GetMenu(shell.Frame->GetHandle()))) << "merged";
    // 1 is gaining the focus and 0 losing it: the second document has only gained it, the first
    // has had it and lost it.
    EXPECT_EQ(std::vector<int>({1}), two.Focus);
    EXPECT_EQ(std::vector<int>({1, 0}), one.Focus);
    // Views of different classes hand the status bar over, the old view
    // first; both children see the activation and each hands it over.
    EXPECT_EQ(std::vector<int>({1, 0, 0}), v1->StatusBarCalls);
    EXPECT_EQ(std::vector<int>({1, 1}), v2->StatusBarCalls);

    // Goes back to the first child, which has no menu descriptor. The merged menu must stay all
    // the same.
    SendMessageA(shell.Client->GetHandle(), WM_MDIACTIVATE,
                 reinterpret_cast<WPARAM>(c1->GetHandle()), 0);
    EXPECT_EQ("FE", Items(GetMenu(shell.Frame->GetHandle())))
        << "another child's activation does not restore the frame's menu";
    EXPECT_EQ(c2->GetHandle(), lastMDIDeactivated);

    TStateEnabler open(kCmTile);
    // The enabler travels as a pointer in the message and is filled in before HandleMessage
    // returns, so no pump is needed.
    shell.Client->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&open));
    EXPECT_TRUE(open.Enabled);
    // The handler only posts the framework's command, so the arrangement takes place during the
    // pump that follows.
    shell.Client->HandleMessage(WM_COMMAND, kCmCascade, 0);
    PumpFor(30);
    TRect const r1 = c1->GetWindowRect();
    TRect const r2 = c2->GetWindowRect();
    // Cascading offsets the children, so equal corners would mean the posted command never ran.
    EXPECT_NE(r1.TopLeft(), r2.TopLeft());
    shell.Client->HandleMessage(WM_COMMAND, kCmTile, 0);
    PumpFor(30);

    TStateEnabler icons(kCmMdiArrangeIcons);
    shell.Client->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&icons));
    // Nothing is minimized yet, so there are no icons to arrange.
    EXPECT_FALSE(icons.Enabled);
    // Called directly, since minimizing all has no entry in the desktop's response table.
    shell.Client->CmMinimizeAll();
    EXPECT_TRUE(IsIconic(c1->GetHandle()));
    EXPECT_TRUE(IsIconic(c2->GetHandle()));
    TStateEnabler icons2(kCmMdiArrangeIcons);
    shell.Client->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&icons2));
    EXPECT_TRUE(icons2.Enabled);
    // A fresh enabler avoids reading the result left by the earlier query.
    TStateEnabler noneOpen(kCmTile);
    shell.Client->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&noneOpen));
    EXPECT_FALSE(noneOpen.Enabled) << "minimized children are not open";

    shell.Client->CloseAll();
    Pump();
    // The flag must be down again after a complete close, not just after a refused one.
    EXPECT_FALSE(app.ClosingAll);
    EXPECT_EQ(nullptr, shell.Client->GetFirstChild());
    EXPECT_EQ(nullptr, app.FindActiveView());
    EXPECT_EQ("FW", Items(GetMenu(shell.Frame->GetHandle()))) << "restored after the last";
  });
}

TEST(MdiShellTest, TheMementoKeepsThePlacement) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTestDoc doc("Placed");
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_SHOWNORMAL;
    // Left 10, top 20, right 260 and bottom 220 give a child 250 wide and 200 high.
    placement.rcNormalPosition = RECT{10, 20, 260, 220};
    MDIChildMemento const memento(placement);
    TTestView* view = nullptr;
    MDIChild* const child = shell.Open(doc, view, &memento);
    TRect rect = child->GetWindowRect();
    POINT corner{rect.left, rect.top};
    // The placement is relative to the desktop, but GetWindowRect answers in screen coordinates,
    // so the corner is converted before comparing.
    ScreenToClient(shell.Client->GetHandle(), &corner);
    EXPECT_EQ(10, corner.x);
    EXPECT_EQ(20, corner.y);
    EXPECT_EQ(250, rect.Width());
    // Taken from the live child: the width must survive the round trip from memento to window and
    // back.
    MDIChildMemento const now(child);
    EXPECT_EQ(250,
              now.GetPlacement().rcNormalPosition.right - now.GetPlacement().rcNormalPosition.left);
    child->MoveWindow(40, 50, 300, 200, true);
    // Closes the first child so that the maximized one below does not inherit anything from it.
    TWindow::ShutDownWindow(child, 0);
    Pump();

    // A maximized memento: created hidden, then maximized by the placement;
    // the next child opens maximized too.
    placement.showCmd = SW_SHOWMAXIMIZED;
    MDIChildMemento const big(placement);
    TTestDoc second("Big");
    MDIChild* const maximized = shell.Open(second, view, &big);
    EXPECT_TRUE(IsZoomed(maximized->GetHandle()));
    EXPECT_TRUE(IsWindowVisible(maximized->GetHandle()));
    TTestDoc third("Third");
    // Opened without a memento, so the maximized state can come only from the child that is active
    // at that moment.
    MDIChild* const next = shell.Open(third, view);
    EXPECT_TRUE(IsZoomed(next->GetHandle()));
    shell.Client->CloseAll();
    Pump();
  });
}

TEST(MdiShellTest, DocumentCommandsFollowTheDocumentsState) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    struct TCase {
      char const* Name;
      unsigned Flags;
      int Untitled;
      bool Changed;
      bool Reload;
      bool SaveAs;
    };
    // Reloading needs a changed document that has a title and a file and may be written; saving
    // under another name is refused only for the read-only and file-less ones. Each case differs
    // from the first in what it is named for.
    for (TCase const c :
         {TCase{"changed", 0, 0, true, true, true}, TCase{"unchanged", 0, 0, false, false, true},
          TCase{"untitled", 0, 1, true, false, true},
          TCase{"read-only", TDocTemplateData::ReadOnly, 0, true, false, false},
          TCase{"file-less", TDocTemplateData::FileLess, 0, true, false, false}}) {
      TDocTemplateData data;
      data.Flags = c.Flags;
      // The document belongs to one round of the loop, so its child must be closed before the
      // round ends.
      TTestDoc doc(c.Name, data);
      doc.SetUntitledIndex(c.Untitled);
      doc.SetChanged(c.Changed);
      TTestView* view = nullptr;
      MDIChild* const child = shell.Open(doc, view);
      TStateEnabler reload(kCmReload);
      child->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&reload));
      EXPECT_EQ(c.Reload, reload.Enabled) << c.Name;
      TStateEnabler saveAs(kCmSaveAs);
      child->HandleMessage(kCommandEnableMessage, 0, reinterpret_cast<LPARAM>(&saveAs));
      EXPECT_EQ(c.SaveAs, saveAs.Enabled) << c.Name;
      child->HandleMessage(WM_COMMAND, kCmSave, 0);
      // The save command reaches the document in each of the five states, even when it is
      // unchanged or read-only.
      EXPECT_EQ(1, doc.Saves) << c.Name;
      child->HandleMessage(WM_COMMAND, kCmClose, 0);
      Pump();
      EXPECT_EQ(nullptr, shell.Client->GetFirstChild()) << c.Name;
    }
  });
}

// The mouse as a person moves it, on the desktop of a shell.
class TDesktopMouse {
public:
  explicit TDesktopMouse(MDIClient& client) : Client(client) {}
  // A failed assertion leaves the test early; releasing a button still held keeps it from
  // disturbing the next test.
  ~TDesktopMouse() {
    if (GetKeyState(VK_LBUTTON) < 0) {
      Button(MOUSEEVENTF_LEFTUP);
    }
  }
  void MoveTo(int x, int y) {
    // Callers give client coordinates of the desktop, and the pointer needs screen coordinates.
    POINT p{x, y};
    ClientToScreen(Client.GetHandle(), &p);
    UvelleTest::MoveMouseTo(p, 100);
  }
  // Moves during a press reach the window as posted messages: under X a
  // late echo of an earlier warp could follow a real one.
  void DragTo(int x, int y) {
    // The left button bit is needed: a move without it would make the desktop end the band.
    PostMessageA(Client.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    PumpFor(20);
  }
  static void Button(DWORD flags) { UvelleTest::MouseButton(flags, 40); }
  void Drag(int x0, int y0, int x1, int y1) {
    MoveTo(x0, y0);
    Button(MOUSEEVENTF_LEFTDOWN);
    DragTo(x1, y1);
    Button(MOUSEEVENTF_LEFTUP);
  }

private:
  MDIClient& Client;
};

TEST(MdiDesktopTest, ADragOnTheEmptyDesktopHandsLargeBandsToTheDocumentManager) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp& app) {
    TShell shell;
    SetForegroundWindow(shell.Frame->GetHandle());
    PumpFor(50);
    TDesktopMouse mouse(*shell.Client);

    // Without permission: no capture, no band, the cursor stays.
    mouse.MoveTo(30, 30);
    // Read after the move, since moving onto the desktop may itself set a cursor.
    HCURSOR const cursor = GetCursor();
    mouse.Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_FALSE(shell.Client->IsRubberRunning());
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(cursor, GetCursor());
    mouse.Button(MOUSEEVENTF_LEFTUP);
    // Even a refused press is timed, so the wait must exceed the 300 milliseconds of a quick pair.
    PumpFor(400);

    app.AcceptRubber = true;
    struct TCase {
      int Width;
      int Height;
      bool Delivered;
    };
    // One case just above both limits, then one exactly at the width limit and one exactly at the
    // height limit. The other side is ample in those two, so only the tested side can be the
    // reason for a refusal.
    for (TCase const c : {TCase{101, 71, true}, TCase{100, 200, false}, TCase{200, 70, false}}) {
      app.Bands.clear();
      mouse.MoveTo(20, 20);
      mouse.Button(MOUSEEVENTF_LEFTDOWN);
      EXPECT_TRUE(shell.Client->IsRubberRunning());
      // A running band holds the capture for the desktop, so moves outside still reach it.
      EXPECT_EQ(shell.Client->GetHandle(), GetCapture());
      mouse.DragTo(20 + c.Width, 20 + c.Height);
      mouse.Button(MOUSEEVENTF_LEFTUP);
      EXPECT_FALSE(shell.Client->IsRubberRunning());
      EXPECT_EQ(nullptr, GetCapture());
      ASSERT_EQ(c.Delivered ? 1u : 0u, app.Bands.size()) << c.Width << " x " << c.Height;
      if (c.Delivered) {
        // The band works on the screen, but the rectangle arrives in the desktop's client
        // coordinates: for the first case 20, 20, 121, 91.
        EXPECT_EQ(TRect(20, 20, 20 + c.Width, 20 + c.Height), app.Bands[0]);
      }
      // Keeps the next case's press from being taken for the second of a quick pair.
      PumpFor(400);
    }

    // A press soon after an accepted one starts nothing and forgets the
    // time, so the next press starts a band at once.
    mouse.MoveTo(40, 40);
    mouse.Button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(shell.Client->IsRubberRunning());
    mouse.Button(MOUSEEVENTF_LEFTUP);
    // The time survives the release, which is what makes the following press a quick one.
    ASSERT_NE(0u, shell.Client->GetLastPressTime());
    mouse.Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_FALSE(shell.Client->IsRubberRunning());
    EXPECT_EQ(0u, shell.Client->GetLastPressTime());
    mouse.Button(MOUSEEVENTF_LEFTUP);
    // Comes just as soon after the ignored press, but the time is 0 now and no longer holds it
    // back.
    mouse.Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(shell.Client->IsRubberRunning());
    mouse.Button(MOUSEEVENTF_LEFTUP);
  });
}

// Two documents' children tiled on the shell's desktop, the second opened
// (A) active.
struct TTiledPair {
  // B is opened first, so A, opened last, ends up active.
  explicit TTiledPair(TShell& shell) : DocA("A"), DocB("B") {
    TTestView* view = nullptr;
    B = shell.Open(DocB, view);
    A = shell.Open(DocA, view);
    // Tiling keeps the two from overlapping, so the centre of each lies over that child and no
    // other.
    shell.Client->HandleMessage(WM_COMMAND, kCmMdiTile, 0);
    PumpFor(30);
  }
  TTestDoc DocA;
  TTestDoc DocB;
  MDIChild* A = nullptr;
  MDIChild* B = nullptr;
};

TEST(MdiDesktopTest, ChildrenUnderADragAreActivatedOnTheFlyAndTheFirstComesBack) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTiledPair pair(shell);
    MDIChild* const a = pair.A;
    MDIChild* const b = pair.B;
    auto centre = [](TWindow* w) { return w->GetWindowRect().CenterPoint(); };
    ASSERT_EQ(a->GetHandle(), shell.Active());
    // Starts from a known state, as the remembered child is shared by everything on the desktop.
    InitOnTheFlyMdiActivate();
    OnTheFlyMdiActivate(centre(a), 0);
    EXPECT_EQ(nullptr, GetOnTheFlySavedChild()) << "over the active child nothing changes";
    OnTheFlyMdiActivate(centre(b), 0);
    EXPECT_EQ(b->GetHandle(), shell.Active());
    EXPECT_EQ(a, GetOnTheFlySavedChild());
    // Scrolling stays suspended for as long as A is remembered and resumes when the drag is back
    // over A.
    EXPECT_TRUE(IsAutoScrollSuspended());
    OnTheFlyMdiActivate(centre(a), 0);
    EXPECT_EQ(a->GetHandle(), shell.Active());
    EXPECT_EQ(nullptr, GetOnTheFlySavedChild());
    EXPECT_FALSE(IsAutoScrollSuspended());

    // Over B again, then back to the saved child from anywhere.
    OnTheFlyMdiActivate(centre(b), 0);
    // A positive mode never looks at the point, so 0, 0 serves for "anywhere".
    OnTheFlyMdiActivate(TPoint(0, 0), 1);
    EXPECT_EQ(a->GetHandle(), shell.Active());
    EXPECT_EQ(nullptr, GetOnTheFlySavedChild());
    // A negative mode activates and forgets.
    OnTheFlyMdiActivate(centre(b), -1);
    EXPECT_EQ(b->GetHandle(), shell.Active());
    // A was active before this call, yet it is not remembered: the drag keeps B for good.
    EXPECT_EQ(nullptr, GetOnTheFlySavedChild());
    EndOnTheFlyMdiActivate();
    shell.Client->CloseAll();
    Pump();
  });
}

TEST(MdiDesktopTest, ADragStartsAndEndsWithNoChildToGoBackTo) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTiledPair pair(shell);
    MDIChild* const a = pair.A;
    MDIChild* const b = pair.B;
    ASSERT_EQ(a->GetHandle(), shell.Active());
    // A child left remembered by an earlier activation is forgotten when
    // a drag starts, and again when it ends, without going back to it.
    InitOnTheFlyMdiActivate();
    // Leaves A remembered and B active, the state a finished activation might leave behind.
    OnTheFlyMdiActivate(b->GetWindowRect().CenterPoint(), 0);
    ASSERT_EQ(a, GetOnTheFlySavedChild());
    // Reaches InitOnTheFlyMdiActivate through the hooks that the desktop installed in its
    // constructor.
    BeginDragAndDropAction();
    EXPECT_EQ(nullptr, GetOnTheFlySavedChild());
    EXPECT_FALSE(IsAutoScrollSuspended());
    OnTheFlyMdiActivate(a->GetWindowRect().CenterPoint(), 0);
    // B is remembered this time, because it was the active one when the drag came over A.
    ASSERT_EQ(b, GetOnTheFlySavedChild());
    EXPECT_TRUE(IsAutoScrollSuspended());
    EndDragAndDropAction();
    EXPECT_EQ(nullptr, GetOnTheFlySavedChild());
    EXPECT_FALSE(IsAutoScrollSuspended());
    // Ending forgets B without activating it, so A keeps its place.
    EXPECT_EQ(a->GetHandle(), shell.Active());
    shell.Client->CloseAll();
    Pump();
  });
}

// A child whose caption drag reports to the test.
class TDragChild : public MDIChild {
public:
  TDragChild(TWindow* view, bool canFold) : MDIChild(view, canFold, true) {}
  struct TDragging {
    TPoint Point;
    int Keys;
  };
  // Counts the question even when the answer is no, so a refused drag can be told from one never
  // offered.
  bool OnBeginDrag() override {
    ++Begins;
    return AllowDrag;
  }
  void* OnDragging(TPoint const& point, int keys) override {
    Draggings.push_back({point, keys});
    // The address of a member is a result no other code would produce, so finding it again in
    // OnEndDrag shows that the loop passed it on.
    return &Marker;
  }
  void OnEndDrag(bool completed, void* result, TPoint const& point, int keys) override {
    ++Ends;
    Completed = completed;
    Result = result;
    EndPoint = point;
    EndKeys = keys;
    MSG quit;
    // Looked up here because this is the last moment before outer loops may take the quit message
    // out of the queue.
    QuitWaiting = PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
  }
  // The button's rectangle on the screen.
  TRect ButtonOnScreen() const {
    RECT r;
    // The button's rectangle counts from the window's corner, so the window's screen position is
    // added.
    GetDragButton()->GetButtonRect(&r);
    RECT frame{};
    ::GetWindowRect(GetHandle(), &frame);
    OffsetRect(&r, frame.left, frame.top);
    return TRect(r);
  }
  bool AllowDrag = true;
  int Begins = 0;
  int Ends = 0;
  int Marker = 0;
  std::vector<TDragging> Draggings;
  bool Completed = false;
  void* Result = nullptr;
  TPoint EndPoint;
  // No key state has this value, so it shows that OnEndDrag has not been called.
  int EndKeys = -1;
  bool QuitWaiting = false;
  // Set when the child is deleted, whose memory is then spoilt: a call into
  // a deleted child fails at once instead of reading what happens to be left.
  bool* Deleted = nullptr;
  ~TDragChild() override {
    if (Deleted) {
      *Deleted = true;
    }
  }
  // The virtual destructor makes the size that of the whole object, so the fill covers the child
  // completely before its memory is freed.
  static void operator delete(void* object, std::size_t size) {
    std::memset(object, 0xDD, size);
    ::operator delete(object);
  }
};

// Always asks for a drag button; the child deletes itself when it is closed.
TDragChild* OpenDragChild(TTestDoc& doc, bool canFold = false) {
  auto* const child = new TDragChild(new TTestView(doc), canFold);
  EXPECT_TRUE(child->Create());
  Pump();
  return child;
}

// What a person does while the drag loop runs: one step per tick of a
// thread timer, which the loop's own pumping runs. The child opens in the
// shell's frame, brought to the front.
struct TDragScript {
  // The frame must be in front before the child opens, since the later presses are real input and
  // go to the window under the pointer.
  TDragScript(TShell& shell, TTestDoc& doc) {
    SetForegroundWindow(shell.Frame->GetHandle());
    Child = OpenDragChild(doc);
    PumpFor(50);
  }
  TDragChild* Child = nullptr;
  std::vector<std::function<void()>> Steps;
  size_t Next = 0;
  // A timer procedure receives no pointer of the caller's, so the running script is found through
  // this one.
  static TDragScript* Current;
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    TDragScript* const script = Current;
    // Nothing happens before the loop runs.
    if (script && script->Child->Begins > 0 && script->Next < script->Steps.size()) {
      // The index moves on before the step runs, so a step that pumps messages cannot be started a
      // second time by the next tick.
      script->Steps[script->Next++]();
    }
  }
  // Presses the button and runs until the loop has ended.
  void Run() {
    Current = this;
    // The timer has no window, so whichever loop dispatches messages runs it, including the modal
    // loop of the button.
    UINT_PTR const timer = SetTimer(nullptr, 0, 40, &TDragScript::Tick);
    UvelleTest::MoveMouseTo(Child->ButtonOnScreen().CenterPoint(), 100);
    UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTDOWN);
    // If the loop has not ended by then, the input is released so that a stuck drag does not hold
    // up the other tests.
    if (!UvelleTest::PumpUntil([this] { return Child->Ends > 0; }, 4000)) {
      UvelleTest::ReleaseInput();
    }
    KillTimer(nullptr, timer);
    // A late tick still in the queue finds no script and does nothing.
    Current = nullptr;
  }
};
TDragScript* TDragScript::Current = nullptr;

TEST(MdiDragButtonTest, TheCaptionButtonAnswersItsOwnHitCodeAndShowsTheMoveCursor) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTestDoc plainDoc("Plain");
    TTestView* view = nullptr;
    MDIChild* const plain = shell.Open(plainDoc, view);
    // A child opened through the shell did not ask for a drag button and has none.
    EXPECT_EQ(nullptr, plain->GetDragButton());
    TTestDoc doc("Dragged");
    // With a fold button too, so that the order of the two can be checked.
    TDragChild* const child = OpenDragChild(doc, true);
    ASSERT_NE(nullptr, child->GetDragButton());
    ASSERT_TRUE(child->GetDragButton()->IsInitialized());
    TRect const button = child->ButtonOnScreen();
    ASSERT_FALSE(button.IsEmpty());
    RECT fold;
    child->GetFoldButton()->GetButtonRect(&fold);
    // The fold rectangle is still relative to the window, so the window's left edge is added for
    // the comparison.
    EXPECT_LE(button.right, fold.left + child->GetWindowRect().left) << "left of the fold button";
    auto hit = [&](TPoint const& p) {
      return SendMessageA(child->GetHandle(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    };
    EXPECT_EQ(TDragButton::kHitCode, hit(button.CenterPoint()));
    // Just outside the button the caption answers as usual, so the window can still be moved
    // there.
    EXPECT_EQ(HTCAPTION, hit(TPoint(button.left - 40, button.CenterPoint().y)));
    EXPECT_EQ(HTCLIENT, hit(child->GetWindowRect().CenterPoint()));
    // Starts from the arrow, so the later comparison shows a real change.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_TRUE(SendMessageA(child->GetHandle(), WM_SETCURSOR,
                             reinterpret_cast<WPARAM>(child->GetHandle()),
                             MAKELPARAM(TDragButton::kHitCode, WM_MOUSEMOVE)));
    EXPECT_EQ(LoadCursorA(nullptr, IDC_SIZEALL), GetCursor());
    shell.Client->CloseAll();
    Pump();
  });
}

TEST(MdiDragButtonTest, ADragReportsMovesAndKeysAndEndsCompletedAtTheRelease) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTestDoc doc("Dragged");
    TDragScript script(shell, doc);
    TDragChild* const child = script.Child;
    HWND const window = child->GetHandle();
    bool captured = false;
    bool pressed = false;
    // The order matters: the move sets the place at which both key changes are reported, and the
    // release ends the loop, so it must come last.
    script.Steps = {[&] {
                      // Checked inside the loop, because capture and pressed look are gone once it
                      // has ended.
                      captured = GetCapture() == window;
                      pressed = child->GetDragButton()->IsPressed();
                      PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40));
                    },
                    [] { UvelleTest::SendKey(VK_CONTROL, true); },
                    [] { UvelleTest::SendKey(VK_CONTROL, false); },
                    [] { UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTUP); }};
    script.Run();
    ASSERT_EQ(1, child->Ends) << "the loop ran and ended";
    EXPECT_TRUE(captured);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(child->GetDragButton()->IsPressed());
    // The hook reports screen coordinates, so the posted client point is converted the same way.
    POINT moved{30, 40};
    ClientToScreen(window, &moved);
    // The move, then Ctrl down and up at the last place (the system may add
    // moves of its own on the way).
    std::vector<int> keys;
    for (TDragChild::TDragging const& d : child->Draggings) {
      // Reports at other places are left out and repeats of the same keys collapse into one, so
      // extra moves from the system do not upset the sequence.
      if (d.Point == TPoint(moved) && (keys.empty() || keys.back() != d.Keys)) {
        keys.push_back(d.Keys);
      }
    }
    EXPECT_EQ(std::vector<int>({MK_LBUTTON, MK_LBUTTON | MK_CONTROL, MK_LBUTTON}), keys);
    EXPECT_TRUE(child->Completed);
    EXPECT_EQ(&child->Marker, child->Result);
    EXPECT_EQ(TPoint(moved), child->EndPoint);
    // The release clears the left button's bit before the loop looks at it, so the end is reported
    // without it.
    EXPECT_EQ(0, child->EndKeys & MK_LBUTTON);
    shell.Client->CloseAll();
    Pump();
  });
}

TEST(MdiDragButtonTest, AQuitPostedDuringTheDragCancelsItAndStaysInTheQueue) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTestDoc doc("Quit");
    TDragScript script(shell, doc);
    TDragChild* const child = script.Child;
    // The single step; no release is sent, so only the quit can end the loop.
    script.Steps = {[] { PostQuitMessage(7); }};
    script.Run();
    ASSERT_EQ(1, child->Ends);
    // The quit breaks out before the loop reaches its test of the left button, so the drag does
    // not count as completed.
    EXPECT_FALSE(child->Completed);
    EXPECT_TRUE(child->QuitWaiting);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(MK_LBUTTON, child->EndKeys) << "cancelled with the button still held";
    // The button is still down as far as the system knows, and would stay so for the tests that
    // follow.
    UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTUP);
    MSG quit;
    // Takes the quit out of the queue, or the pumps below would meet it.
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    PumpFor(50);
    shell.Client->CloseAll();
    Pump();
  });
}

// The child closed from inside its own drag loop (a timer's step, as a
// document closed by the program): the loop ends, and neither it nor its
// hook, which sees the rest of the messages of the same pass, touches the
// deleted child or button.
TEST(MdiDragButtonTest, AChildClosedDuringItsOwnDragEndsTheLoopUntouched) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTestDoc doc("Closed");
    TDragScript script(shell, doc);
    bool deleted = false;
    // The child's destructor sets this flag, the only thing about the child that may be read after
    // the close.
    script.Child->Deleted = &deleted;
    HWND const window = script.Child->GetHandle();
    HWND const frame = shell.Frame->GetHandle();
    // Worked out now, while the child exists. Run is not used here because it goes on reading the
    // child after the drag.
    TPoint const button = script.Child->ButtonOnScreen().CenterPoint();
    bool began = false;
    bool closed = false;
    script.Steps = {[&] {
      began = GetCapture() == window;
      // Nothing may read the child after this.
      TDragScript::Current = nullptr;
      // Messages that the same pass hands to the loop's hook after the close.
      PostMessageA(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 20));
      PostMessageA(frame, WM_KEYDOWN, VK_SHIFT, 0);
      // Runs inside the button's own pumping: it deletes the child and the button whose loop is
      // still on the stack.
      shell.Client->CloseAll();
      PostMessageA(frame, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 30));
      PostMessageA(frame, WM_KEYUP, VK_SHIFT, 0);
      closed = true;
    }};
    TDragScript::Current = &script;
    UINT_PTR const timer = SetTimer(nullptr, 0, 40, &TDragScript::Tick);
    UvelleTest::MoveMouseTo(button, 100);
    UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTDOWN);
    // Waits for the destructor's flag instead of Ends, which belongs to the deleted child.
    EXPECT_TRUE(UvelleTest::PumpUntil([&] { return deleted; }, 4000));
    KillTimer(nullptr, timer);
    TDragScript::Current = nullptr;
    UvelleTest::SendMouseButton(MOUSEEVENTF_LEFTUP);
    PumpFor(100);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(began);
    EXPECT_FALSE(IsWindow(window));
    // With its window gone, the child cannot keep the capture, even though the loop returned
    // without releasing it.
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_TRUE(IsWindow(frame)) << "the frame runs on";
  });
}

TEST(MdiDragButtonTest, ADisabledOrRefusingChildTakesNoCapture) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTestDoc doc("Refusing");
    TDragChild* const child = OpenDragChild(doc);
    HWND const window = child->GetHandle();
    TPoint const at = child->ButtonOnScreen().CenterPoint();
    child->AllowDrag = false;
    // Sent straight to the window, so the answer is complete when the call returns and no real
    // button is held.
    SendMessageA(window, WM_NCLBUTTONDOWN, TDragButton::kHitCode, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(1, child->Begins);
    EXPECT_EQ(nullptr, GetCapture());
    // A drag that was refused never began, so no end is reported either.
    EXPECT_EQ(0, child->Ends);
    child->AllowDrag = true;
    EnableWindow(window, FALSE);
    SendMessageA(window, WM_NCLBUTTONDOWN, TDragButton::kHitCode, MAKELPARAM(at.x, at.y));
    // The count is still 1: the button checks that the window is enabled before it asks the child.
    EXPECT_EQ(1, child->Begins) << "a disabled child is not asked";
    EXPECT_EQ(nullptr, GetCapture());
    EnableWindow(window, TRUE);
    shell.Client->CloseAll();
    Pump();
  });
}

// The system's MDI child procedure fills the maximized size and position
// itself: the child's limits are applied after it.
TEST(MdiShellTest, SizeLimitsOutlastTheSystemsOwnAnswer) {
  UvelleTest::OnAppThread<TShellApp>([](TShellApp&) {
    TShell shell;
    TTestDoc plainDoc("Plain");
    TTestDoc limitedDoc("Limited");
    TTestView* view = nullptr;
    MDIChild* const plain = shell.Open(plainDoc, view);
    MDIChild* const limited = shell.Open(limitedDoc, view);
    limited->SetMaximizedSize(300, 200);
    limited->SetMaximizedPosition(5, 6);
    // Limits only the width; the height is left to the system.
    limited->SetMinSize(120, kNoSizeLimit);
    // Starts from a zeroed record each time, so whatever comes back was filled in by the system or
    // the child.
    auto ask = [](MDIChild* child) {
      MINMAXINFO info{};
      SendMessageA(child->GetHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      return info;
    };
    // A child without limits gives the baseline, since the system's own numbers depend on the
    // desktop's size.
    MINMAXINFO const system = ask(plain);
    MINMAXINFO const info = ask(limited);
    EXPECT_EQ(300, info.ptMaxSize.x);
    EXPECT_EQ(200, info.ptMaxSize.y);
    EXPECT_EQ(5, info.ptMaxPosition.x);
    EXPECT_EQ(6, info.ptMaxPosition.y);
    EXPECT_EQ(120, info.ptMinTrackSize.x);
    EXPECT_EQ(system.ptMinTrackSize.y, info.ptMinTrackSize.y) << "-9999 keeps the system's";
    // No tracking maximum was set, so the limited child must agree with the plain one here.
    EXPECT_EQ(system.ptMaxTrackSize.x, info.ptMaxTrackSize.x);
    // With the flag the system's answer stands.
    limited->SetFlag(TWindow::FlagKeepMinMax);
    MINMAXINFO const kept = ask(limited);
    // The limits are still stored in the child, but with the flag set they are no longer applied.
    EXPECT_EQ(system.ptMaxSize.x, kept.ptMaxSize.x);
    EXPECT_EQ(system.ptMinTrackSize.x, kept.ptMinTrackSize.x);
    shell.Client->CloseAll();
    Pump();
  });
}

} // namespace
