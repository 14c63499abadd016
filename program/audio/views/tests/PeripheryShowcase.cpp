// Shows the small audio windows for a person to look at, one scene per run,
// chosen by the first argument:
//   disks    the disk-space window on the frame's MDI desktop;
//   panes    a window with a transparent and a red colour pane;
//   monitor  the monitor window with its menu bar around a content window;
//   rulers   the audio-montage time ruler and the level ruler;
//   timecode, clock, meter  the time-format dialog on that page;
//   preview  the file-open dialog with the audio preview on a test file;
//   curves   the envelope curve control with its menu bar and level ruler
//            over a stereo selection with a fade and a pan envelope;
//   curvemenu the same with the control's context menu open;
//   transport a tool bar with the stop, rewind and forward buttons made as
//            the main frame's gadget factory makes them (faces 91 to 93).
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/graphics/TDC.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/PcmWaveFile.h"
#include "program/audio/processing/TVerticalRulerControl.h"
#include "program/audio/views/DiskInfoWindow.h"
#include "program/audio/views/TColorPane.h"
#include "program/audio/views/TCurveControl.h"
#include "program/audio/views/TEnvelopeControlMenuBar.h"
#include "program/audio/views/TMonitorWindow.h"
#include "program/audio/views/TRewindButton.h"
#include "program/audio/views/TimeFormatDialog.h"
#include "program/audio/views/TimeRuler.h"
#include "program/audio/views/WaveOpenPreview.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

// One second of a 440 Hz tone, 16-bit stereo at 44.1 kHz.
bool WriteToneFile(std::string const& path) {
  return AudioTest::WritePcm16Wave(path, 2, 44100, 44100, [](long i, int) {
    return static_cast<std::int16_t>(12000 * std::sin(i * 2 * 3.14159265 * 440 / 44100));
  });
}

BOOL CALLBACK FindPreview(HWND window, LPARAM found) {
  if (GetDlgItem(window, kPreviewLine1) != nullptr) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Tells the preview that the selection changed, as a click in the list
// does, once the open dialog shows.
void CALLBACK NudgePreview(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND const open = FindWindowW(nullptr, L"Open audio file");
  if (open == nullptr)
    return;
  HWND preview = nullptr;
  EnumChildWindows(open, &FindPreview, reinterpret_cast<LPARAM>(&preview));
  if (preview == nullptr)
    return;
  KillTimer(nullptr, timer);
  NMHDR header{open, 0, static_cast<UINT>(CDN_SELCHANGE)};
  SendMessageW(preview, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

TWave* g_curveDocument = nullptr;
TWave* CurveDocument() {
  return g_curveDocument;
}
TCurveControl* g_curveControl = nullptr;

// Opens the control's context menu where a person right-clicks it.
void CALLBACK OpenCurveMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  RECT box{};
  GetWindowRect(g_curveControl->GetHandle(), &box);
  SetCursorPos(box.left + 150, box.top + 90);
  TSpeedMenu::Execute(g_curveControl, &TCurveControl::MenuCallback,
                      TCurveControl::GetCommandGerms(), reinterpret_cast<LONG_PTR>(g_curveControl));
}

// Two seconds of stereo: a tone on the left, a slower one on the right.
bool WriteStereoFile(std::string const& path) {
  long const frames = 88200;
  return AudioTest::WritePcm16Wave(path, 2, frames, 44100, [](long i, int channel) {
    double const swell = 0.4 + 0.6 * std::sin(i * 3.14159265 / frames);
    return channel == 0
               ? static_cast<std::int16_t>(20000 * swell * std::sin(i * 2 * 3.14159265 / 300))
               : static_cast<std::int16_t>(14000 * std::sin(i * 2 * 3.14159265 / 2000));
  });
}

// The window of the curve scenes; the envelopes live as long as it.
void ShowCurveControl(bool withMenu) {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  std::string const path = std::string(folder) + "Curve showcase.wav";
  if (!WriteStereoFile(path))
    return;
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr)
    return;
  g_curveDocument = OpenWaveDocument(file, TFileName(), true, nullptr);
  g_curveDocument->SetSelection(22050, 66149, 3, false);
  TCurveControl::SetDocumentSource(&CurveDocument);
  double const last = 66149 - 22050;
  static TEnvelopeSet set;
  TEnvelope fade;
  fade.MakeFade(last, 9000, false);
  fade.Kind = 2;
  fade.BuildSegments();
  set.Add(fade);
  TEnvelope pan;
  pan.MakeLevel(last);
  pan.Kind = 0x10001;
  pan.InsertPoint(last * 0.3, 1.6f, kEnvHandle | kEnvLevelGroup, 0);
  pan.InsertPoint(last * 0.6, 0.5f, kEnvHandle | kEnvLevelGroup | kEnvSelected, 0);
  pan.InsertPoint(last * 0.8, 1.2f, kEnvHandle | kEnvLevelGroup, 0);
  set.Add(pan);

  auto* const host = new TWindow(nullptr, "Envelopes");
  host->GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  host->GetAttr().X = 40;
  host->GetAttr().Y = 40;
  host->GetAttr().W = 640;
  host->GetAttr().H = 420;
  host->Create();
  RECT client{};
  GetClientRect(host->GetHandle(), &client);
  auto* const ruler = new TVerticalRulerControl(host, 301);
  ruler->SetScale(1.0);
  ruler->Create();
  auto* const control = new TCurveControl(host, 300, ruler, set);
  control->SetLevelFactor(1.0f);
  control->Create();
  g_curveControl = control;
  auto* const bar = new TEnvelopeControlMenuBar(host, *control);
  bar->Create();
  int const barHeight = 30;
  ::MoveWindow(bar->GetHandle(), 0, 0, client.right, barHeight, TRUE);
  ::MoveWindow(ruler->GetHandle(), 0, barHeight, 48, client.bottom - barHeight, TRUE);
  ::MoveWindow(control->GetHandle(), 48, barHeight, client.right - 48, client.bottom - barHeight,
               TRUE);
  ShowWindow(host->GetHandle(), SW_SHOWNORMAL);
  if (withMenu)
    SetTimer(nullptr, 0, 600, &OpenCurveMenu);
}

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
  if (scene == "preview") {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring const path = std::wstring(folder) + L"Tone 440 Hz.wav";
    char narrow[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
    if (!WriteToneFile(narrow))
      return 1;
    wchar_t name[MAX_PATH * 2] = L"Tone 440 Hz.wav";
    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.lpstrFilter = L"Audio files\0*.wav;*.aif;*.au\0All files\0*.*\0";
    record.lpstrFile = name;
    record.nMaxFile = MAX_PATH * 2;
    record.lpstrInitialDir = folder;
    record.lpstrTitle = L"Open audio file";
    record.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    InstallWaveOpenDialogHook(record);
    // No sound device to play to here.
    WaveToggles().AutoPlay = false;
    SetTimer(nullptr, 0, 300, &NudgePreview);
    GetOpenFileNameW(&record);
    return 0;
  }
  if (scene == "curves" || scene == "curvemenu") {
    ShowCurveControl(scene == "curvemenu");
  } else if (scene == "transport") {
    auto* const host = new TWindow(nullptr, "Transport");
    host->GetAttr().Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    host->GetAttr().X = 60;
    host->GetAttr().Y = 60;
    host->GetAttr().W = 320;
    host->GetAttr().H = 120;
    host->Create();
    auto* const bar = new TControlBar(host);
    // Stop (command 132), rewind (133) and forward (134), each with state
    // pattern 91, as the speed bars' catalogue names them.
    bar->InsertGadget(*new TButtonGadgetEx(TBitmapPattern{TResId(91), 91}, 132));
    bar->InsertGadget(*new TRewindButton(TBitmapPattern{TResId(92), 91}, 133));
    bar->InsertGadget(*new TRewindButton(TBitmapPattern{TResId(93), 91}, 134));
    bar->Create();
    RECT client{};
    GetClientRect(host->GetHandle(), &client);
    ::MoveWindow(bar->GetHandle(), 0, 0, client.right, 32, TRUE);
    ShowWindow(host->GetHandle(), SW_SHOWNORMAL);
  } else if (scene == "disks") {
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

  return Showcase::RunMessageLoop(app);
}
