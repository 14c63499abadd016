// Regions dragged out of a pane with the pointer itself: copied and moved
// within a wave, crossfaded into another wave's selection, refused where
// they would change nothing; out of the program and back as an OLE drag.
// The OLE data object and drop source are also asked directly.
#include "framework/base/UvelleMessageBox.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/TDropTarget.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/window/TApplication.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveMouseTool.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WavePaneGesture.h"
#include "program/audio/views/WaveRegionDrag.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/RulerTestSupport.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace RulerTest;
using UvelleTest::LeftButton;
using UvelleTest::MoveMouseTo;
using UvelleTest::PumpFor;

std::string g_boxText;
int g_boxes = 0;
int RecordBox(HWND, char const* text, char const*, unsigned) {
  g_boxText = text != nullptr ? text : "";
  ++g_boxes;
  return IDOK;
}

class RegionDrag : public TRulerWindowTest {
protected:
  void SetUp() override {
    TRulerWindowTest::SetUp();
    Kept = WaveToggles();
    WaveToggles().Snap = false;
    WaveToggles().SnapTime = false;
    WaveToggles().MagnetMark = false;
    WaveMouseTool() = kWaveToolSelect;
    g_boxText.clear();
    g_boxes = 0;
    KeptBox = SetUvelleMessageBoxFunction(&RecordBox);
  }
  void TearDown() override {
    SetUvelleMessageBoxFunction(KeptBox);
    WaveToggles() = Kept;
    TRulerWindowTest::TearDown();
  }
  // Presses inside the source's selection and drags to the target point,
  // with Shift held when asked.
  struct TSourceAndTarget {
    WavePane* Source = nullptr;
    WavePane* Target = nullptr;
  };
  // The two waves' windows one above the other, each showing its whole
  // wave, the source's in front: their first panes (none when a window did
  // not open).
  static TSourceAndTarget OpenSourceAboveTarget(TWaveShell& shell, TWave* from, TWave* into) {
    DoubleView* const a = shell.Open(from, RECT{0, 0, 700, 220});
    DoubleView* const b = shell.Open(into, RECT{0, 230, 700, 450});
    if (a == nullptr || b == nullptr)
      return {};
    a->GetMainView()->OnZoomAll();
    b->GetMainView()->OnZoomAll();
    ::BringWindowToTop(::GetParent(a->GetHandle()));
    PumpFor(60);
    return {a->GetMainView()->GetPane(0), b->GetMainView()->GetPane(0)};
  }
  static void DragRegion(WavePane& source, int fromX, WavePane& target, int toX, bool shift) {
    int const y = source.GetClientRect().Height() / 2;
    // Apart from the last press, so that this one is no double click.
    PumpFor(600);
    MoveMouseTo(OnScreen(source, fromX, y));
    LeftButton(true);
    MoveMouseTo(OnScreen(source, fromX + 6, y));
    MoveMouseTo(OnScreen(target, toX, target.GetClientRect().Height() / 2));
    // Shift decides at the release (held at the press it would extend the
    // selection instead); after the last move, whose pointer event carries
    // the display's empty modifier state.
    if (shift)
      UvelleTest::Key(VK_SHIFT, true);
    LeftButton(false);
    if (shift)
      UvelleTest::Key(VK_SHIFT, false);
  }
  TWaveToggles Kept;
  TUvelleMessageBoxFunction KeptBox = nullptr;
};

TEST_F(RegionDrag, WithinAWaveACopyInsertsShiftMovesAndTheOwnSelectionChangesNothing) {
  TWave* const wave = MakeWave("within.wav", 1, 132300);
  InWindow([&](TWaveShell& shell) {
    WavePane* const opened = shell.OpenWhole(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, opened);
    WavePane& pane = *opened;
    auto x = [&](std::int64_t frame) { return static_cast<int>(pane.FrameToClientX(frame)); };

    // Into its own selection on its own channel: nothing.
    wave->SetSelection(10000, 29999, 1, true);
    DragRegion(pane, x(15000), pane, x(25000), false);
    EXPECT_EQ(132300, wave->GetLength());
    EXPECT_EQ(0, wave->GetNumUndoMementos());
    EXPECT_FALSE(PaneGesture().DragStarted);

    // Without Shift: a copy at the drop point.
    wave->SetSelection(10000, 29999, 1, true);
    int const copyX = x(88200);
    std::int64_t const copyAt = pane.ClientXToFrame(copyX);
    DragRegion(pane, x(15000), pane, copyX, false);
    EXPECT_EQ(132300 + 20000, wave->GetLength());
    EXPECT_EQ(1, wave->GetNumUndoMementos());
    EXPECT_EQ(copyAt, wave->SelectionStart);
    EXPECT_EQ(copyAt + 19999, wave->SelectionEnd);

    // With Shift: the range moves, the length stays.
    wave->SetSelection(10000, 29999, 1, true);
    DragRegion(pane, x(15000), pane, copyX, true);
    EXPECT_EQ(152300, wave->GetLength());
    EXPECT_EQ(2, wave->GetNumUndoMementos());
    EXPECT_EQ(20000, wave->SelectionEnd - wave->SelectionStart + 1);
    EXPECT_NE(10000, wave->SelectionStart);
    EXPECT_EQ(nullptr, PaneGesture().MarkerPane);
  });
}

TEST_F(RegionDrag, AShortRegionIntoALongerSelectionOfAnotherWaveIsRefused) {
  TWave* const from = MakeWave("from.wav", 1, 132300);
  TWave* const into = MakeWave("into.wav", 1, 132300);
  InWindow([&](TWaveShell& shell) {
    TSourceAndTarget const opened = OpenSourceAboveTarget(shell, from, into);
    ASSERT_NE(nullptr, opened.Source);
    ASSERT_NE(nullptr, opened.Target);
    WavePane& source = *opened.Source;
    WavePane& target = *opened.Target;
    from->SetSelection(0, 44099, 1, true);
    into->SetSelection(22050, 110249, 1, true);
    // The source window is active before the press.
    MoveMouseTo(OnScreen(source, 5, 5));
    LeftButton(true);
    LeftButton(false);
    from->SetSelection(0, 44099, 1, true);
    DragRegion(source, static_cast<int>(source.FrameToClientX(20000)), target,
               static_cast<int>(target.FrameToClientX(60000)), false);
    EXPECT_EQ(1, g_boxes);
    EXPECT_EQ(std::string(ProgramText(306)), g_boxText);
    EXPECT_EQ(132300, into->GetLength());
    EXPECT_EQ(0, into->GetNumUndoMementos());
    EXPECT_EQ(22050, into->SelectionStart);
    EXPECT_EQ(132300, from->GetLength());

    // Two seconds into one: crossfaded, the rest inserted after it, one step.
    from->SetSelection(0, 88199, 1, true);
    into->SetSelection(22050, 66149, 1, true);
    DragRegion(source, static_cast<int>(source.FrameToClientX(40000)), target,
               static_cast<int>(target.FrameToClientX(44100)), false);
    EXPECT_EQ(1, g_boxes);
    EXPECT_EQ(132300 + 44100, into->GetLength());
    EXPECT_EQ(1, into->GetNumUndoMementos());
    EXPECT_EQ(132300, from->GetLength());
  });
}

// With Shift the region moves into another wave at the drop point; a
// selection the target has elsewhere is not what the drop points at and is
// neither replaced nor pasted over.
TEST_F(RegionDrag, ShiftMovesIntoAnotherWaveAtTheDropPointLeavingItsSelectionElsewhere) {
  TWave* const from = MakeWave("movefrom.wav", 1, 132300);
  TWave* const into = MakeWave("moveinto.wav", 1, 132300);
  InWindow([&](TWaveShell& shell) {
    TSourceAndTarget const opened = OpenSourceAboveTarget(shell, from, into);
    ASSERT_NE(nullptr, opened.Source);
    ASSERT_NE(nullptr, opened.Target);
    WavePane& source = *opened.Source;
    WavePane& target = *opened.Target;
    // The source window is active before the press.
    MoveMouseTo(OnScreen(source, 5, 5));
    LeftButton(true);
    LeftButton(false);
    from->SetSelection(10000, 29999, 1, true);
    into->SetSelection(60000, 70000, 1, true);
    int const dropX = static_cast<int>(target.FrameToClientX(20000));
    std::int64_t const dropAt = target.ClientXToFrame(dropX);
    DragRegion(source, static_cast<int>(source.FrameToClientX(15000)), target, dropX, true);
    EXPECT_EQ(132300 - 20000, from->GetLength());
    EXPECT_EQ(132300 + 20000, into->GetLength());
    EXPECT_EQ(1, into->GetNumUndoMementos());
    // The moved frames stand where the drop pointed.
    EXPECT_EQ(dropAt, into->SelectionStart);
  });
}

// A window of another thread, standing for another program under the
// pointer.
class TForeignWindow {
public:
  TForeignWindow(RECT const& screen) {
    Thread = std::thread([this, screen] {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = &::DefWindowProcA;
      windowClass.hInstance = ::GetModuleHandleA(nullptr);
      windowClass.lpszClassName = "ForeignDragWindow";
      windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
      ::RegisterClassA(&windowClass);
      Window = ::CreateWindowExA(WS_EX_TOPMOST, "ForeignDragWindow", "other", WS_POPUP | WS_VISIBLE,
                                 screen.left, screen.top, screen.right - screen.left,
                                 screen.bottom - screen.top, nullptr, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
      Ready = true;
      MSG msg;
      while (::GetMessageA(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageA(&msg);
      ::DestroyWindow(Window);
    });
    while (!Ready)
      ::Sleep(5);
    ThreadId = ::GetWindowThreadProcessId(Window, nullptr);
  }
  ~TForeignWindow() {
    ::PostThreadMessageA(ThreadId, WM_QUIT, 0, 0);
    Thread.join();
  }
  TForeignWindow(TForeignWindow const&) = delete;
  TForeignWindow& operator=(TForeignWindow const&) = delete;
  HWND Window = nullptr;

private:
  std::atomic<bool> Ready{false};
  DWORD ThreadId = 0;
  std::thread Thread;
};

void SendPointer(POINT const& screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = ::MulDiv(screen.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = ::MulDiv(screen.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input, sizeof input);
}

std::atomic<bool> g_oleEntered{false};
std::atomic<bool> g_oleReturned{false};
std::string g_oleText;
bool RecordOleDrag(TString<char> const& text) {
  g_oleText = text.c_str();
  g_oleEntered = true;
  bool const down = StartOleDrag(text);
  g_oleReturned = true;
  return down;
}

TEST_F(RegionDrag, OutOfTheProgramTheDragGoesOnAsAnOleDragAndComesBack) {
  TWave* const wave = MakeWave("outside.wav", 1, 132300);
  InWindow([&](TWaveShell& shell) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    view->GetMainView()->OnZoomAll();
    PumpFor(30);
    WavePane& pane = *view->GetMainView()->GetPane(0);
    RECT frame{};
    ::GetWindowRect(shell.Frame->GetHandle(), &frame);
    TForeignWindow other(RECT{frame.right + 10, frame.top, frame.right + 110, frame.top + 100});
    int const y = pane.GetClientRect().Height() / 2;
    wave->SetSelection(10000, 29999, 1, true);
    int const fromX = static_cast<int>(pane.FrameToClientX(15000));
    int const toX = static_cast<int>(pane.FrameToClientX(88200));
    std::int64_t const copyAt = pane.ClientXToFrame(toX);
    POINT const back = OnScreen(pane, toX, y);
    g_oleEntered = false;
    g_oleReturned = false;
    OleDragRunner = &RecordOleDrag;
    // Another person's hand: once the OLE drag runs, the pointer comes back
    // over the pane (Escape ends the drag should it never come back).
    std::thread hand([back] {
      for (int i = 0; i < 500 && !g_oleEntered; ++i)
        ::Sleep(10);
      ::Sleep(300);
      SendPointer(back);
      for (int i = 0; i < 300 && !g_oleReturned; ++i)
        ::Sleep(10);
      if (!g_oleReturned) {
        UvelleTest::SendKey(VK_ESCAPE, true);
        UvelleTest::SendKey(VK_ESCAPE, false);
      }
    });
    MoveMouseTo(OnScreen(pane, fromX, y));
    LeftButton(true);
    MoveMouseTo(OnScreen(pane, fromX + 6, y));
    // A late echo of an earlier pointer event may take it back: it is sent
    // again until the OLE drag began.
    POINT const outside{frame.right + 50, frame.top + 50};
    for (int i = 0; i < 30 && !g_oleEntered; ++i) {
      SendPointer(outside);
      UvelleTest::PumpUntil([] { return g_oleEntered.load(); }, 100);
    }
    PumpFor(200);
    hand.join();
    OleDragRunner = &StartOleDrag;
    EXPECT_TRUE(g_oleEntered);
    EXPECT_TRUE(g_oleReturned);
    EXPECT_NE(std::string::npos, g_oleText.find("outside.wav")) << g_oleText;
    EXPECT_TRUE(PaneGesture().DragStarted);
    EXPECT_EQ(pane.GetHandle(), ::GetCapture());
    MoveMouseTo(back);
    LeftButton(false);
    EXPECT_EQ(132300 + 20000, wave->GetLength());
    EXPECT_EQ(copyAt, wave->SelectionStart);
    ::OleUninitialize();
  });
}

TEST(OleRegionData, TheDataObjectGivesItsTextOnlyAsCfTextInGlobalMemory) {
  auto* const data = new TOleDataObject("<region/>");
  FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(S_OK, data->QueryGetData(&format));
  STGMEDIUM medium{};
  ASSERT_EQ(S_OK, data->GetData(&format, &medium));
  EXPECT_EQ(DWORD(TYMED_HGLOBAL), medium.tymed);
  EXPECT_EQ(nullptr, medium.pUnkForRelease);
  EXPECT_EQ(10u, ::GlobalSize(medium.hGlobal));
  char const* const text = static_cast<char const*>(::GlobalLock(medium.hGlobal));
  EXPECT_STREQ("<region/>", text);
  ::GlobalUnlock(medium.hGlobal);
  ::ReleaseStgMedium(&medium);

  struct TCase {
    CLIPFORMAT Format;
    DWORD Aspect;
    DWORD Medium;
  };
  for (TCase const& c : {TCase{CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_HGLOBAL},
                         TCase{CF_TEXT, DVASPECT_ICON, TYMED_HGLOBAL},
                         TCase{CF_TEXT, DVASPECT_CONTENT, TYMED_ISTREAM}}) {
    FORMATETC other{c.Format, nullptr, c.Aspect, -1, c.Medium};
    EXPECT_EQ(DV_E_FORMATETC, data->GetData(&other, &medium));
  }
  FORMATETC unicode{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(S_FALSE, data->QueryGetData(&unicode));
  EXPECT_EQ(E_NOTIMPL, data->GetDataHere(&format, &medium));
  EXPECT_EQ(E_NOTIMPL, data->SetData(&format, &medium, FALSE));
  IEnumFORMATETC* formats = reinterpret_cast<IEnumFORMATETC*>(1);
  EXPECT_EQ(E_NOTIMPL, data->EnumFormatEtc(DATADIR_GET, &formats));
  EXPECT_EQ(nullptr, formats);
  DWORD connection = 0;
  EXPECT_EQ(OLE_E_ADVISENOTSUPPORTED, data->DAdvise(&format, 0, nullptr, &connection));

  void* asked = nullptr;
  EXPECT_EQ(E_NOINTERFACE, data->QueryInterface(IID_IDropSource, &asked));
  EXPECT_EQ(nullptr, asked);
  ASSERT_EQ(S_OK, data->QueryInterface(IID_IDataObject, &asked));
  EXPECT_EQ(static_cast<IDataObject*>(data), asked);
  EXPECT_EQ(1u, data->Release());
  EXPECT_EQ(0u, data->Release());
}

TEST(OleRegionData, TheDropSourceCancelsOverItsOwnThreadsWindowsAndOnEscape) {
  auto* const source = new TOleDropSource;
  EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source->GiveFeedback(DROPEFFECT_COPY));
  EXPECT_EQ(DRAGDROP_S_CANCEL, source->QueryContinueDrag(TRUE, MK_LBUTTON));

  // A window of this thread that takes hits (a static control lets them
  // through).
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &::DefWindowProcA;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "OwnDragWindow";
  ::RegisterClassA(&windowClass);
  HWND const own =
      ::CreateWindowExA(WS_EX_TOPMOST, "OwnDragWindow", "own", WS_POPUP | WS_VISIBLE, 300, 300, 100,
                        100, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(nullptr, own);
  // Placed as a person would and waited for: an echo of an earlier pointer
  // position must not be what the source reads.
  UvelleTest::MoveCursor(350, 350);
  ASSERT_EQ(own, ::WindowFromPoint(POINT{350, 350}));
  EXPECT_EQ(DRAGDROP_S_CANCEL, source->QueryContinueDrag(FALSE, MK_LBUTTON));
  ::DestroyWindow(own);

  TForeignWindow other(RECT{300, 300, 400, 400});
  UvelleTest::MoveCursor(350, 350);
  ASSERT_EQ(other.Window, ::WindowFromPoint(POINT{350, 350}));
  EXPECT_EQ(S_OK, source->QueryContinueDrag(FALSE, MK_LBUTTON));
  EXPECT_EQ(DRAGDROP_S_DROP, source->QueryContinueDrag(FALSE, 0));
  EXPECT_EQ(0u, source->Release());
}

} // namespace

namespace {

int CountWaveWindows(HWND desktop) {
  int count = 0;
  for (HWND child = ::GetWindow(desktop, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT))
    if (FindDoubleView(child) != nullptr)
      ++count;
  return count;
}

TEST_F(RegionDrag, OnTheDesktopTheRegionOpensANewWaveWindowAtTheDropPoint) {
  TWave* const wave = MakeWave("desktop.wav", 1, 132300);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 500, 200});
    ASSERT_NE(nullptr, view);
    view->GetMainView()->OnZoomAll();
    PumpFor(30);
    WavePane& pane = *view->GetMainView()->GetPane(0);
    HWND const desktop = shell.Client->GetHandle();
    ASSERT_EQ(1, CountWaveWindows(desktop));
    wave->SetSelection(10000, 29999, 1, true);
    int const y = pane.GetClientRect().Height() / 2;
    PumpFor(600);
    MoveMouseTo(OnScreen(pane, static_cast<int>(pane.FrameToClientX(15000)), y));
    LeftButton(true);
    MoveMouseTo(OnScreen(pane, static_cast<int>(pane.FrameToClientX(15000)) + 6, y));
    POINT drop{200, 300};
    ::ClientToScreen(desktop, &drop);
    MoveMouseTo(drop);
    EXPECT_EQ(nullptr, PaneGesture().MarkerPane);
    LeftButton(false);
    PumpFor(100);
    EXPECT_EQ(2, CountWaveWindows(desktop));
    // The source is as it was.
    EXPECT_EQ(132300, wave->GetLength());
    EXPECT_EQ(10000, wave->SelectionStart);
  });
}

} // namespace

namespace {

// The WM_COMMANDs posted to a window, as its thread takes them. They are
// taken out of the way: what the frame does with them (cut, copy...) is not
// the drop's.
HWND g_commandWindow = nullptr;
std::vector<unsigned> g_postedCommands;
LRESULT CALLBACK RecordPostedCommand(int code, WPARAM remove, LPARAM message) {
  auto* const msg = reinterpret_cast<MSG*>(message);
  if (code == HC_ACTION && remove == PM_REMOVE && msg->message == WM_COMMAND &&
      msg->hwnd == g_commandWindow) {
    g_postedCommands.push_back(LOWORD(msg->wParam));
    msg->message = WM_NULL;
  }
  return ::CallNextHookEx(nullptr, code, remove, message);
}

// The application's main window for the length of a test: the drops post
// their commands to it.
struct TMainWindowAccess : TApplication {
  using TApplication::SetMainWindow;
};
class TMainWindowFor {
public:
  TMainWindowFor(TApplication& app, TFrameWindow* frame) : App(app) {
    (App.*(&TMainWindowAccess::SetMainWindow))(frame);
  }
  ~TMainWindowFor() { (App.*(&TMainWindowAccess::SetMainWindow))(nullptr); }
  TMainWindowFor(TMainWindowFor const&) = delete;
  TMainWindowFor& operator=(TMainWindowFor const&) = delete;

private:
  TApplication& App;
};

// A region dropped on the tool bar's buttons: the four command buttons post
// their commands to the frame, the play button plays the selection; the
// source changes in no case.
TEST_F(RegionDrag, OnToolBarButtonsTheCommandsArePostedToTheFrameAndThePlayButtonPlays) {
  TWave* const wave = MakeWave("buttons.wav", 1, 132300);
  InWindow([&](TWaveShell& shell) {
    TMainWindowFor const main(*shell.Frame->GetApplication(), shell.Frame);
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    view->GetMainView()->OnZoomAll();
    PumpFor(30);
    WavePane& pane = *view->GetMainView()->GetPane(0);
    RECT frame{};
    ::GetWindowRect(shell.Frame->GetHandle(), &frame);
    auto* const bar = new TDockableControlBar;
    for (int id : {20011, 152, 20023, 20022, 130, 777}) {
      auto* const button = new TButtonGadget(0, id, TButtonGadget::Command, true);
      button->SetText("B");
      bar->InsertGadget(*button);
    }
    bar->GetAttr().Style = WS_POPUP | WS_VISIBLE | WS_BORDER;
    bar->GetAttr().ExStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    bar->GetAttr().X = frame.right + 10;
    bar->GetAttr().Y = frame.top + 40;
    ASSERT_TRUE(bar->Create());
    ::SetWindowPos(bar->GetHandle(), HWND_TOPMOST, frame.right + 10, frame.top + 40, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PumpFor(60);
    g_commandWindow = shell.Frame->GetHandle();
    g_postedCommands.clear();
    HHOOK const hook =
        ::SetWindowsHookExA(WH_GETMESSAGE, &RecordPostedCommand, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);

    struct TCase {
      int Button;
      unsigned Posted; // 0: none
    };
    for (TCase const c : {TCase{20011, 20011}, TCase{152, 152}, TCase{20023, 20023},
                          TCase{20022, 20022}, TCase{777, 0}}) {
      SCOPED_TRACE(c.Button);
      TGadget* gadget = bar->FirstGadget();
      while (gadget != nullptr && gadget->GetId() != c.Button)
        gadget = bar->NextGadget(*gadget);
      ASSERT_NE(nullptr, gadget);
      TRect const bounds = gadget->GetBounds();
      POINT on{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
      ::ClientToScreen(bar->GetHandle(), &on);
      ASSERT_EQ(bar->GetHandle(), ::WindowFromPoint(on));
      g_postedCommands.clear();
      wave->SetSelection(10000, 29999, 1, true);
      PumpFor(600);
      int const y = pane.GetClientRect().Height() / 2;
      int const fromX = static_cast<int>(pane.FrameToClientX(15000));
      MoveMouseTo(OnScreen(pane, fromX, y));
      LeftButton(true);
      MoveMouseTo(OnScreen(pane, fromX + 6, y));
      MoveMouseTo(on);
      LeftButton(false);
      if (c.Posted != 0)
        UvelleTest::PumpUntil([] { return !g_postedCommands.empty(); }, 3000);
      else
        PumpFor(100);
      std::vector<unsigned> const expected =
          c.Posted != 0 ? std::vector<unsigned>{c.Posted} : std::vector<unsigned>{};
      EXPECT_EQ(expected, g_postedCommands);
      EXPECT_FALSE(PaneGesture().DragStarted);
      EXPECT_EQ(132300, wave->GetLength());
      EXPECT_EQ(10000, wave->SelectionStart);
      EXPECT_EQ(0, wave->GetNumUndoMementos());
    }

    // The play button plays the selection from its start.
    TGadget* play = bar->FirstGadget();
    while (play != nullptr && play->GetId() != 130)
      play = bar->NextGadget(*play);
    ASSERT_NE(nullptr, play);
    POINT on{(play->GetBounds().left + play->GetBounds().right) / 2,
             (play->GetBounds().top + play->GetBounds().bottom) / 2};
    ::ClientToScreen(bar->GetHandle(), &on);
    wave->SetSelection(10000, 29999, 1, true);
    // A device that hands nothing back: the wave plays until it is stopped.
    AudioTest::TWaveOutSeam seam;
    seam.Device.AutoComplete = false;
    EXPECT_FALSE(IsPlayingObject(wave));
    PumpFor(600);
    int const y = pane.GetClientRect().Height() / 2;
    int const fromX = static_cast<int>(pane.FrameToClientX(15000));
    MoveMouseTo(OnScreen(pane, fromX, y));
    LeftButton(true);
    MoveMouseTo(OnScreen(pane, fromX + 6, y));
    MoveMouseTo(on);
    LeftButton(false);
    EXPECT_TRUE(UvelleTest::PumpUntil([&] { return IsPlayingObject(wave); }, 3000));
    EXPECT_TRUE(g_postedCommands.empty());
    StopPlayback();
    ::UnhookWindowsHookEx(hook);
    bar->Destroy(0);
    delete bar;
  });
}

// A window of the window library's own drag and drop, with the region its
// test gives.
class TLibraryTarget : public TDropTarget {
public:
  TLibraryTarget(TWindow* window, EDropRegionType region, int code)
      : TDropTarget(window), Region(region), Code(code) {}
  EDropRegionType FindDropRegion(TDropableItem const&, TPoint const&) override {
    DropCode = Code;
    return Region;
  }
  void OnMovingOverDropRegion(TDropableItem const& item, TPoint const* point) override {
    if (point != nullptr && item.Type == 0 && item.Data == nullptr)
      ++Tracked;
    if (point == nullptr)
      Ended = true;
  }
  void OnDropSource(TDropableItem const& item, long value) override {
    ++Drops;
    EndedBeforeDrop = Ended;
    Value = value;
    Type = item.Type;
    Source = item.Source;
    if (item.Data != nullptr)
      Data = *static_cast<TWaveRegionDropData const*>(item.Data);
  }
  EDropRegionType Region;
  int Code;
  int Tracked = 0;
  bool Ended = false;
  bool EndedBeforeDrop = false;
  int Drops = 0;
  long Value = -1;
  int Type = -1;
  TWindow* Source = reinterpret_cast<TWindow*>(1);
  TWaveRegionDropData Data{nullptr, 0, -1, -1};
};

// A region dropped on a drop target of the window library reaches it with
// the source's description; over an activation region the release does
// nothing. A target identifier of 0 is a target like any other.
TEST_F(RegionDrag, ALibraryDropTargetReceivesTheRegionAndAnActivationRegionNothing) {
  TWave* const wave = MakeWave("library.wav", 2, 132300);
  InWindow([&](TWaveShell& shell) {
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(nullptr, view);
    view->GetMainView()->OnZoomAll();
    PumpFor(30);
    // The right channel only: its pane is the second.
    WavePane& pane = *view->GetMainView()->GetPane(1);
    RECT frame{};
    ::GetWindowRect(shell.Frame->GetHandle(), &frame);
    TWindow window(static_cast<TWindow*>(nullptr), "target");
    window.GetAttr().Style = WS_POPUP | WS_VISIBLE | WS_BORDER;
    window.GetAttr().ExStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    window.GetAttr().X = frame.right + 10;
    window.GetAttr().Y = frame.top + 40;
    window.GetAttr().W = 120;
    window.GetAttr().H = 120;
    ASSERT_TRUE(window.Create());
    PumpFor(60);
    POINT const on = UvelleTest::CentreOf(window.GetHandle());
    ASSERT_EQ(window.GetHandle(), ::WindowFromPoint(on));
    int const windows = CountWaveWindows(shell.Client->GetHandle());

    struct TCase {
      EDropRegionType Region;
      int Code;
    };
    for (TCase const c : {TCase{DropRegion, 0}, TCase{DropRegion, 7}, TCase{ActivationRegion, 7}}) {
      SCOPED_TRACE(c.Code + 100 * c.Region);
      TLibraryTarget target(&window, c.Region, c.Code);
      wave->SetSelection(10000, 29999, 2, true);
      PumpFor(600);
      int const y = pane.GetClientRect().Height() / 2;
      int const fromX = static_cast<int>(pane.FrameToClientX(15000));
      MoveMouseTo(OnScreen(pane, fromX, y));
      LeftButton(true);
      MoveMouseTo(OnScreen(pane, fromX + 6, y));
      MoveMouseTo(on);
      ASSERT_TRUE(PaneGesture().DragStarted);
      if (c.Region == DropRegion) {
        EXPECT_EQ(&target, g_currentDropTarget);
        // The target follows the pointer with an empty item.
        EXPECT_GT(target.Tracked, 0);
      }
      LeftButton(false);
      PumpFor(60);
      if (c.Region == DropRegion) {
        EXPECT_EQ(1, target.Drops);
        EXPECT_TRUE(target.EndedBeforeDrop);
        EXPECT_EQ(0, target.Value);
        EXPECT_EQ(0, target.Type);
        EXPECT_EQ(nullptr, target.Source);
        EXPECT_EQ(wave, target.Data.Wave);
        EXPECT_EQ(2u, target.Data.Channels);
        EXPECT_EQ(10000, target.Data.Start);
        EXPECT_EQ(29999, target.Data.End);
      } else {
        EXPECT_EQ(0, target.Drops);
        EXPECT_EQ(nullptr, g_currentDropTarget);
      }
      EXPECT_NE(pane.GetHandle(), ::GetCapture());
      EXPECT_FALSE(PaneGesture().DragStarted);
      EXPECT_EQ(132300, wave->GetLength());
      EXPECT_EQ(10000, wave->SelectionStart);
      EXPECT_EQ(29999, wave->SelectionEnd);
      EXPECT_EQ(0, wave->GetNumUndoMementos());
      EXPECT_EQ(windows, CountWaveWindows(shell.Client->GetHandle()));
    }
    window.Destroy(0);
  });
}

} // namespace
