// Regions dragged out of a pane with the pointer itself: copied and moved
// within a wave, crossfaded into another wave's selection, refused where
// they would change nothing; out of the program and back as an OLE drag.
// The OLE data object and drop source are also asked directly.
#include "framework/base/UvelleMessageBox.h"
#include "program/audio/document/WaveSettings.h"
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
    DoubleView* const view = shell.Open(wave, RECT{0, 0, 700, 300});
    ASSERT_NE(nullptr, view);
    view->GetMainView()->OnZoomAll();
    PumpFor(30);
    WavePane& pane = *view->GetMainView()->GetPane(0);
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
    DoubleView* const a = shell.Open(from, RECT{0, 0, 700, 220});
    DoubleView* const b = shell.Open(into, RECT{0, 230, 700, 450});
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    a->GetMainView()->OnZoomAll();
    b->GetMainView()->OnZoomAll();
    ::BringWindowToTop(::GetParent(a->GetHandle()));
    PumpFor(60);
    WavePane& source = *a->GetMainView()->GetPane(0);
    WavePane& target = *b->GetMainView()->GetPane(0);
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
