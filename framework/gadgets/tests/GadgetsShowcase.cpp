// Shows the gadget windows for a person to look at. The first frame has a
// tool bar of flat buttons (one down, one disabled), a separator and a text
// pane; its status bar shows the progress display of a long operation held
// at 42 %: the elapsed time, the gauge with its title and percentage, the
// remaining time and the cancel button. The second frame's status bar shows
// its text pane, the CAPS and NUM mode panes with the framework's mode texts
// and the size grip.
// Usage: GadgetsShowcase.exe [grip]
//   grip: once up, a hand drags the second frame's size grip 120 pixels right
//   and 60 down, as a person sizing the frame by its status bar does.
#include "framework/docview/VeryFirstInit.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

#include <string>
#include <thread>

namespace {

// The progress display's clock stands still where the picture is taken.
DWORD gNow = 5000000;
DWORD HeldClock() {
  return gNow;
}

class TFrame : public TWindow {
public:
  TFrame(char const* title, int x, int y) : TWindow(static_cast<TWindow*>(nullptr), title) {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = 640;
    Attr.H = 220;
    SetBkgndColor(TColor::SysAppWorkspace);
  }
  // The bars keep their places at the top and bottom of the client area.
  void EvSize(unsigned sizeType, TSize& size) {
    TWindow::EvSize(sizeType, size);
    if (Tools && Tools->GetHandle()) {
      Tools->SetWindowPos(nullptr, 0, 0, size.cx, Tools->GetWindowRect().Height(),
                          SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (Bar && Bar->GetHandle()) {
      int const height = Bar->GetWindowRect().Height();
      Bar->SetWindowPos(nullptr, 0, size.cy - height, size.cx, height,
                        SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  TControlBar* Tools = nullptr;
  StatusBar* Bar = nullptr;

  DECLARE_RESPONSE_TABLE(TFrame);
};

DEFINE_RESPONSE_TABLE1(TFrame, TWindow)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

class TShowcase : public TFrame {
public:
  TShowcase() : TFrame("Gadgets: tool bar and progress display", 20, 20) {
    // The caption's fold button shows the caption buttons' painting.
    SetCanBeFold();
    Tools = new TControlBar(this);
    Tools->GetAttr().W = 640;
    char const* const names[] = {"Open", "Save", "Bold", "Print"};
    for (int i = 0; i < 4; ++i) {
      auto* const button = new TButtonGadget(0, 101 + i, TButtonGadget::NonExclusive, true,
                                             i == 2 ? TButtonGadget::Down : TButtonGadget::Up);
      button->SetText(names[i]);
      if (i == 3) {
        button->SetEnabled(false);
      }
      Tools->InsertGadget(*button);
      if (i == 1) {
        Tools->InsertGadget(*new TSeparatorGadget);
      }
    }
    Tools->InsertGadget(*new TSeparatorGadget);
    Tools->InsertGadget(
        *new TTextGadget(200, TGadget::Recessed, TTextGadget::Left, 14, "Label: front"));
    Bar = new StatusBar(this, TGadget::Recessed, 0);
    Bar->GetAttr().W = 640;
    Bar->GetAttr().Y = 150;
    Second = new TFrame("Gadgets: status bar with mode panes", 20, 270);
    Second->Bar = new StatusBar(Second, TGadget::Recessed,
                                TStatusBar::CapsLock | TStatusBar::NumLock | TStatusBar::SizeGrip);
    Second->Bar->GetAttr().W = 640;
  }
  ~TShowcase() override {
    delete Progress;
    delete Second;
  }

protected:
  void SetupWindow() override {
    TWindow::SetupWindow();
    TRect const client = GetClientRect();
    TSize size(client.Width(), client.Height());
    EvSize(0, size);
    Second->Create();
    Second->Bar->SetText("Ready");
    Second->Bar->SetModeIndicator(TStatusBar::CapsLock, true);
    Second->Bar->SetModeIndicator(TStatusBar::NumLock, true);
    TRect const other = Second->GetClientRect();
    TSize otherSize(other.Width(), other.Height());
    Second->EvSize(0, otherSize);

    // A long operation, 42 % done, its clock held.
    StatusBar::SetClock(&HeldClock);
    StatusBar::SetProgressBar(Bar);
    Progress = new AutoProgressBar(1000, "Printing", true, 500);
    gNow += 700;
    Progress->NotifyProgress(120, StatusBar::NoDetect);
    gNow += 1800;
    Progress->NotifyProgress(425, StatusBar::NoDetect);
    // Nothing here swallows input while the picture is shown.
    if (TUIThreadData* const data = GetUIThreadData()) {
      data->InputBlocked = false;
    }
    TWindow::ReleaseCapture();
  }

public:
  // The hand runs beside the program: the grip's sizing loop holds the
  // program's thread while the button is down.
  void DragGripLater() {
    HWND const frame = Second->GetHandle();
    std::thread([frame] {
      ::Sleep(1500);
      RECT client{};
      ::GetClientRect(frame, &client);
      POINT at{client.right - 4, client.bottom - 4};
      ::ClientToScreen(frame, &at);
      auto input = [](DWORD flags, POINT point) {
        INPUT one{};
        one.type = INPUT_MOUSE;
        one.mi.dx = point.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
        one.mi.dy = point.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
        one.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        ::SendInput(1, &one, sizeof one);
        ::Sleep(40);
      };
      input(0, at);
      input(MOUSEEVENTF_LEFTDOWN, at);
      for (int step = 1; step <= 6; ++step) {
        input(0, POINT{at.x + 20 * step, at.y + 10 * step});
      }
      input(MOUSEEVENTF_LEFTUP, POINT{at.x + 120, at.y + 60});
    }).detach();
  }

private:
  TFrame* Second = nullptr;
  AutoProgressBar* Progress = nullptr;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  VeryFirstInit(nullptr);
  // The program's English texts: the progress display's time labels.
  GraphicsTest::LoadEnglishStrings();
  TApplication app("GadgetsShowcase");
  GraphicsTest::TCommonRscScope resources;
  TStatusBar::SetModeTexts(GetUvelleModule()->LoadStringA(kStatusModeNames).c_str());
  TShowcase showcase;
  if (commandLine && std::string(commandLine).find("grip") != std::string::npos) {
    if (!showcase.Create()) {
      return 1;
    }
    showcase.DragGripLater();
  }
  return GraphicsTest::RunShowcase(showcase);
}
