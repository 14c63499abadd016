// Shows the small audio windows for a person to look at, one scene per run,
// chosen by the first argument:
//   disks    the disk-space window on the frame's MDI desktop;
//   panes    a window with a transparent and a red colour pane;
//   monitor  the monitor window with its menu bar around a content window;
//   rulers   the audio-montage time ruler and the level ruler;
//   timecode, clock, meter  the time-format dialog on that page.
#include "framework/docview/TDocManager.h"
#include "framework/docview/TEarlyInitInfo.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/processing/TVerticalRulerControl.h"
#include "program/audio/views/DiskInfoWindow.h"
#include "program/audio/views/TColorPane.h"
#include "program/audio/views/TMonitorWindow.h"
#include "program/audio/views/TimeFormatDialog.h"
#include "program/audio/views/TimeRuler.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <string>

namespace {

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("PeripheryShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

// A window that draws a time ruler band over its top.
class TRulerWindow : public TWindow {
public:
  TRulerWindow(TWindow* parent) : TWindow(parent, nullptr) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
    Settings.Init(48000);
  }
  void Paint(TDC& dc, bool, TRect&, TPrintHelper const*) override {
    TRect const client = GetClientRect();
    ::FillRect(dc.GetHDC(), &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    TWaveZoom zoom;
    zoom.Set(240, 0);
    TTimeRulerFormat format(zoom, nullptr);
    TRect band(0, 0, client.right, format.LineHeight + 4);
    std::int64_t origin = 48000 * 65;
    format.Band = &band;
    format.Settings = &Settings;
    format.Origin = &origin;
    TTimeRuler::Draw(format, dc.GetHDC(), nullptr, nullptr, nullptr);
  }
  TTimeRulerSettings Settings;
};

TMonitorWindow* g_monitor = nullptr;

// Opens the time-format dialog on a page once it shows.
class TShownFormatDialog : public TTimeFormat_Dialog {
public:
  TShownFormatDialog(TTimeRulerSettings& settings, int page)
      : TTimeFormat_Dialog(nullptr, settings), Page(page) {}
  void SetupWindow() override {
    TTimeFormat_Dialog::SetupWindow();
    SelectTab(Page);
  }

private:
  int Page;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  std::string const scene = __argc > 1 ? __argv[1] : "disks";

  if (scene == "timecode" || scene == "clock" || scene == "meter") {
    TTimeRulerSettings settings;
    settings.Init(44100);
    settings.Metrics.SetFrameRate(29.97);
    settings.Metrics.SetDropMode(true);
    settings.Metrics.SetMusicTiming(TMusicTiming(120, 480, 3, 4));
    TShownFormatDialog dialog(settings, scene == "timecode" ? 0 : scene == "clock" ? 1 : 2);
    dialog.Execute();
    return 0;
  }
  if (scene == "disks") {
    Showcase::ShowDesktop(800, 560);
    OpenDiskInfoWindow(nullptr, true);
  } else if (scene == "monitor") {
    auto* const window = new TMonitorWindow(nullptr, &g_monitor, "Monitor", nullptr);
    g_monitor = window;
    window->GetAttr().X = 60;
    window->GetAttr().Y = 60;
    window->GetAttr().W = 360;
    window->GetAttr().H = 260;
    auto* const bar = new TMonitorWindowMenuBar(window);
    bar->InsertGadget(*new TMenuButtonGadget("View", nullptr, nullptr, 0));
    bar->InsertGadget(*new TMenuButtonGadget("Options", nullptr, nullptr, 0));
    auto* const content = new TRulerWindow(window);
    TLayoutMetrics barMetrics(kLayoutPixels);
    barMetrics.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft, 0);
    barMetrics.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop, 0);
    barMetrics.Width.Set(EdgeRight, RelSameAs, nullptr, EdgeRight, 0);
    barMetrics.Height.AsIs(EdgeHeight);
    window->SetChildLayoutMetrics(*bar, barMetrics);
    TLayoutMetrics contentMetrics(kLayoutPixels);
    contentMetrics.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft, 4);
    contentMetrics.Y.Set(EdgeTop, RelAfter, bar, EdgeBottom, 4);
    contentMetrics.Width.Set(EdgeRight, RelSameAs, nullptr, EdgeRight, -4);
    contentMetrics.Height.Set(EdgeBottom, RelSameAs, nullptr, EdgeBottom, -4);
    window->SetChildLayoutMetrics(*content, contentMetrics);
    window->Create();
    ShowWindow(window->GetHandle(), SW_SHOWNORMAL);
  } else {
    auto* const host = new TWindow(nullptr, scene == "panes" ? "Line and fill" : "Periphery");
    host->GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    host->GetAttr().X = 60;
    host->GetAttr().Y = 60;
    host->GetAttr().W = 460;
    host->GetAttr().H = 320;
    host->Create();
    if (scene == "panes") {
      auto* const line = new TColorPane(host, 104, true);
      line->Color = TColor::Transparent;
      line->Create();
      ::MoveWindow(line->GetHandle(), 40, 40, 60, 40, TRUE);
      auto* const fill = new TColorPane(host, 110, true);
      fill->Color = TColor(static_cast<COLORREF>(RGB(220, 30, 30)));
      fill->Create();
      ::MoveWindow(fill->GetHandle(), 140, 40, 60, 40, TRUE);
    } else if (scene == "rulers") {
      auto* const content = new TRulerWindow(host);
      content->Create();
      ::MoveWindow(content->GetHandle(), 10, 10, 420, 60, TRUE);
      auto* const ruler = new TVerticalRulerControl(host, 300);
      ruler->SetScale(1.0);
      ruler->Create();
      ::MoveWindow(ruler->GetHandle(), 10, 80, 60, 192, TRUE);
    }
    ShowWindow(host->GetHandle(), SW_SHOWNORMAL);
  }

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!app.ProcessAppMsg(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return 0;
}
