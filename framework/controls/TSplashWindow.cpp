/*
 * Shows two kinds of start-up picture window. SplashWindow puts itself up in its constructor, and
 * its End either waits in a modal loop for the rest of the minimum time or takes the window down
 * at once; clicks and keys go through the same End. The thread's state record ties these calls
 * together: Splash names the current window, and SplashEnding tells a nested End or a timer tick
 * that a wait is running. TSplashWindow stacks picture, text and gauge with layout metrics, and a
 * repeating timer checks whether it may close.
 */
#include "framework/controls/TSplashWindow.h"

#include "framework/controls/ControlsThreadState.h"
#include "framework/controls/TGauge.h"
#include "framework/controls/TPictureWindow.h"
#include "framework/controls/TStatic.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TUIBorder.h"
#include "framework/window/CenterWindow.h"
#include "framework/window/TApplication.h"

#include "foundation/system/TModule.h"

namespace {

constexpr UINT_PTR kDisplayTimer = 1;
constexpr UINT_PTR kWaitTimer = 2;
// Caps a wait in End: End(5000) called 1000 ms after construction sets a 4000 ms wait timer, but
// the display timer ends that wait after about 2000 ms. With no wait running, its tick closes
// nothing.
constexpr unsigned kDisplayMs = 3000;
// Sharing the number of kDisplayTimer is no clash, because timer ids count per window.
constexpr UINT_PTR kCloseTimer = 1;
// The gauge must have passed this before the splash closes itself.
constexpr int kNearlyDone = 94;

} // namespace

// --- The program's splash -------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SplashWindow, TWindow)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_KEYDOWN, EvKeyDown, v_U_U_U),
    EV_MESSAGE(WM_SYSKEYDOWN, EvKeyDown, v_U_U_U), END_RESPONSE_TABLE;

SplashWindow::SplashWindow(TWindow*, int resId, bool grabMouse)
    : Bitmap(nullptr), StartTick(0), WaitTimerId(0), DisplayTimerId(0), GrabsMouse(grabMouse),
      InOwnHandler(false) {
  TWindow::Init(nullptr, "", nullptr);
  Attr.Style = WS_POPUP | WS_VISIBLE | WS_BORDER | WS_THICKFRAME;
  Attr.ExStyle |= WS_EX_TOPMOST | WS_EX_CLIENTEDGE;
  StartTick = ::GetTickCount();
  // The picture first: a picture that cannot be loaded leaves no splash
  // behind in the thread's record.
  TModule* const common = ::GetCommonRsc();
  {
    TDib const dib(common ? common->GetHandle() : nullptr, resId);
    // Must be there before Create, because SetupWindow takes the window's size from it.
    Bitmap = new TBitmap(dib);
  }
  if (TControlsThreadState* const data = GetControlsThreadState()) {
    data->Splash = this;
  }
  SetBkgndColor(TColor::Transparent);
  Create();
  DisplayTimerId = static_cast<unsigned>(SetTimer(kDisplayTimer, kDisplayMs));
}

SplashWindow::~SplashWindow() {
  delete Bitmap;
  TControlsThreadState* const data = GetControlsThreadState();
  if (data && data->Splash == this) {
    data->Splash = nullptr;
  }
}

void SplashWindow::SetupWindow() {
  TWindow::SetupWindow();
  TRect const window = GetWindowRect();
  TRect const client = GetClientRect();
  // Window minus client size is what the frame takes: a picture 400 wide in a window of 110 with a
  // client of 100 gives 400 + 110 - 100 = 410. Centring needs this final size, so it follows.
  SetWindowPos(nullptr, 0, 0, Bitmap->Width() + window.Width() - client.Width(),
               Bitmap->Height() + window.Height() - client.Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
  CenterWindow(*this, CenterOnCursorScreen, nullptr);
  if (GrabsMouse) {
    TWindow::SetCapture();
  }
}

void SplashWindow::CleanupWindow() {
  KillTimers();
  if (GrabsMouse) {
    TWindow::ReleaseCapture();
  }
  TWindow::CleanupWindow();
}

// Zeroing each id makes a repeated call do nothing; EvTimer, End and CleanupWindow all come here.
void SplashWindow::KillTimers() {
  if (WaitTimerId) {
    KillTimer(WaitTimerId);
    WaitTimerId = 0;
  }
  if (DisplayTimerId) {
    KillTimer(DisplayTimerId);
    DisplayTimerId = 0;
  }
}

void SplashWindow::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  TMemoryDC memory(dc);
  memory.Select(*Bitmap);
  dc.BitBlt(0, 0, Bitmap->Width(), Bitmap->Height(), memory, 0, 0, SRCCOPY);
  // Takes Bitmap out of the memory DC again, since GDI lets a bitmap be selected into just one DC
  // at a time.
  memory.RestoreBitmap();
}

void SplashWindow::End(unsigned long minimumMs) {
  TControlsThreadState* const data = GetControlsThreadState();
  TApplication* const app = ThreadApplication();
  if (data && data->SplashEnding) {
    // A click or key during the wait: the waiting End goes on.
    if (app) {
      app->EndModal(0);
    }
    return;
  }
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // gives 0x200, or 512 ms.
  unsigned long const elapsed = ::GetTickCount() - StartTick;
  // A click or key outside a wait arrives with InOwnHandler set and a minimum of 0, so it goes
  // straight to the closing steps.
  if (elapsed < minimumMs && app && !InOwnHandler) {
    WaitTimerId = static_cast<unsigned>(SetTimer(kWaitTimer, minimumMs - elapsed));
    if (data) {
      data->SplashEnding = true;
    }
    // Messages are still dispatched in here, so the timers, clicks and keys that call EndModal can
    // arrive; SplashEnding must be set before it.
    app->BeginModal(nullptr, 0);
    if (data) {
      data->SplashEnding = false;
    }
  }
  if (data && data->Splash == this) {
    data->Splash = nullptr;
  }
  if (InOwnHandler && app) {
    // Deleting the object inside its own message would pull the handler's
    // object away under it: it goes after the message.
    ShowWindow(SW_HIDE);
    KillTimers();
    app->Condemn(this);
    return;
  }
  ShutDownWindow(this, 0);
}

void SplashWindow::EvTimer(WPARAM) {
  KillTimers();
  TControlsThreadState* const data = GetControlsThreadState();
  if (data && data->SplashEnding) {
    if (TApplication* const app = ThreadApplication()) {
      app->EndModal(0);
    }
  }
}

void SplashWindow::EvLButtonDown(unsigned, TPoint&) {
  EndFromOwnHandler();
}

void SplashWindow::EvKeyDown(unsigned, unsigned, unsigned) {
  EndFromOwnHandler();
}

void SplashWindow::EndFromOwnHandler() {
  // During a wait this only ends the wait, and the waiting End goes on with
  // an object that is not condemned.
  InOwnHandler = true;
  End(0);
  InOwnHandler = false;
}

// --- The general splash ---------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TSplashWindow, TLayoutWindow)
EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

TSplashWindow::TSplashWindow(TDib& dib, int width, int height, int style, unsigned timeOut,
                             char const* title, TModule* module)
    : TLayoutWindow(nullptr, title, module), Style(static_cast<unsigned>(style)),
      TextControl(nullptr), GaugeControl(nullptr), PictureControl(nullptr), TimeOut(timeOut),
      Captured(false) {
  Attr.Style = WS_POPUP | WS_VISIBLE | WS_BORDER;
  Attr.W = HasStyle(FitToPicture) ? dib.Width() : width;
  Attr.H = HasStyle(FitToPicture) ? dib.Height() : height;
  PictureControl = new TPictureWindow(this, &dib, TPictureWindow::Center, "");
  // Each line below the picture takes the splash's width and a tenth of its
  // height; the picture keeps what is left.
  int pictureHeight = 100;
  // Names the lowest pane so far, so the gauge goes under the text if there is one and otherwise
  // straight under the picture.
  TWindow* above = PictureControl;
  auto placeBelow = [&](TWindow& line) {
    TLayoutMetrics metrics(kLayoutUnits);
    metrics.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
    metrics.Width.Set(EdgeWidth, RelSameAs, nullptr, EdgeWidth);
    metrics.Y.Set(EdgeTop, RelAfter, above, EdgeBottom, 1);
    metrics.Height.Set(EdgeHeight, RelPercentOf, nullptr, EdgeHeight, 10);
    SetChildLayoutMetrics(line, metrics);
    pictureHeight -= 10;
    above = &line;
  };
  if (HasStyle(WithText)) {
    TextControl = new TStatic(this, 1, "", 0, 0, 0, 0, 0);
    TextControl->GetAttr().Style |= SS_CENTER;
    placeBelow(*TextControl);
  }
  if (HasStyle(WithGauge)) {
    GaugeControl = new TGauge(this, "%d%%", 2, 0, 0, 0, 0, true, 0);
    placeBelow(*GaugeControl);
  }
  // Comes last because pictureHeight is settled only now: 100 with neither line, 90 with one, 80
  // with text and gauge.
  TLayoutMetrics metrics(kLayoutUnits);
  metrics.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
  metrics.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop);
  metrics.Width.Set(EdgeWidth, RelSameAs, nullptr, EdgeWidth);
  metrics.Height.Set(EdgeHeight, RelPercentOf, nullptr, EdgeHeight, pictureHeight);
  SetChildLayoutMetrics(*PictureControl, metrics);
}

TSplashWindow::~TSplashWindow() {
  // The children are the window's own: the window core deletes them with it.
}

void TSplashWindow::SetupWindow() {
  TLayoutWindow::SetupWindow();
  TRect const r = GetWindowRect();
  int const cx = TUIMetric::CxScreen;
  int const cy = TUIMetric::CyScreen;
  SetWindowPos(HWND_TOPMOST, r.left + (cx - r.Width()) / 2, r.top + (cy - r.Height()) / 2, 0, 0,
               SWP_NOSIZE | SWP_SHOWWINDOW);
  if (GaugeControl) {
    GaugeControl->SetRange(0, 100);
  }
  if (TimeOut != 0) {
    // Windows repeats this timer until it is killed, so a tick that finds the gauge at 94 or less
    // is followed by another try TimeOut ms later.
    SetTimer(kCloseTimer, TimeOut);
  }
  if (HasStyle(GrabMouse)) {
    TWindow::SetCapture();
    Uvelle::SetFrameworkCursor(32000, nullptr);
    Captured = true;
  }
}

void TSplashWindow::CleanupWindow() {
  if (Captured) {
    TWindow::ReleaseCapture();
    Captured = false;
  }
  if (TimeOut != 0) {
    KillTimer(kCloseTimer);
  }
  TLayoutWindow::CleanupWindow();
}

void TSplashWindow::SetText(char const* text) {
  if (!HasStyle(WithText) || TextControl == nullptr) {
    return;
  }
  TextControl->SetWindowText(text);
  if (TApplication* const app = ThreadApplication()) {
    // Lets the new text be painted while the caller is busy. Other waiting messages are dispatched
    // too, so handlers can run inside this call.
    app->PumpWaitingMessages();
  }
}

void TSplashWindow::SetPercentDone(int percent) {
  if (!HasStyle(WithGauge) || GaugeControl == nullptr) {
    return;
  }
  GaugeControl->SetValue(percent);
  if (TApplication* const app = ThreadApplication()) {
    app->PumpWaitingMessages();
  }
  if (percent >= 96 && TimeOut != 0 && GetHandle()) {
    // Setting a timer whose id is in use restarts it: with a TimeOut of 2000, reporting 96 starts
    // a fresh 2000 ms count.
    SetTimer(kCloseTimer, TimeOut);
  }
}

// Without a gauge there is no progress to judge, so the first call closes the window. With one, a
// value of 94 keeps it open and 95 closes it.
void TSplashWindow::CloseIfDone() {
  if (GaugeControl == nullptr || GaugeControl->GetValue() > kNearlyDone) {
    SendMessage(WM_CLOSE);
  }
}

void TSplashWindow::EvTimer(WPARAM) {
  CloseIfDone();
}

void TSplashWindow::EvLButtonDown(unsigned, TPoint&) {
  if (HasStyle(GrabMouse)) {
    CloseIfDone();
  }
}
