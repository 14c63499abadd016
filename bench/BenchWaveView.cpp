// Frames of the wave window over a one-hour, 44.1 kHz, stereo file with its
// peak file built: a line scroll, a page scroll and one zoom step (every
// step from the coarsest to 1:1), each measured until the message queue is
// empty. Baseline in the same run: a BitBlt of a client-sized bitmap to the
// same pane. Goal: median and 95th percentile under 16 ms for each kind.
// Then the steps a person makes with keys (zoom out and in, a page to the
// right, End and Home), each timed from SendInput to the last paint of the
// step (or to the caret drawn at its new place, when only the cursor
// moved), through the window's accelerators and the application's own
// message handling and idle work, and the same for the mouse: Ctrl and the
// wheel (zoom), the wheel alone (scroll) and a click that places the
// cursor. Goal: median and 95th percentile at most 50 ms. Last the private
// memory of the process: before the file is opened (the frame already
// shown), with the file open in its window, and after ten zoom steps of
// the wheel. Goal: at most 64 MB above the state before opening, since the
// peak file is mapped, not copied.
// BENCH_WAVEVIEW_MINUTES sets another length (a quick look on a small disk);
// BENCH_WAVEVIEW_FILE names a 44.1 kHz stereo file to use instead (one made
// by sox, say), which the run leaves in place.
#include "bench/BenchAudioSupport.h"
#include "bench/BenchSupport.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "program/audio/document/TWave.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TBenchApp : public TDocManager {
public:
  TBenchApp() : TDocManager("BenchWaveView", nullptr, false, 0, 0, 0, false, true) {}
};

void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

struct TFigures {
  double Median;
  double P95;
};

TFigures Figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty())
    return {0, 0};
  std::size_t const n = ms.size();
  double const median = n % 2 != 0 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
  return {median, ms[std::min(n - 1, (n * 95 + 99) / 100 - 1)]};
}

void Print(char const* kind, TFigures const& ours, TFigures const& base) {
  std::printf("  %-6s median %7.2f ms  p95 %7.2f ms  (BitBlt median %.2f ms)  goal < 16 ms%s\n",
              kind, ours.Median, ours.P95, base.Median, ours.P95 < 16.0 ? "" : "  (short of goal)");
  std::printf("waveview-%s-median: %.2f ms\n", kind, ours.Median);
  std::printf("waveview-%s-p95: %.2f ms\n", kind, ours.P95);
}

// The time the last paint of a window of the thread ended: painted by
// UpdateWindow (sent) or through the queue (dispatched).
double g_lastPaint = 0;

LRESULT CALLBACK AfterSent(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && reinterpret_cast<CWPRETSTRUCT const*>(lParam)->message == WM_PAINT)
    g_lastPaint = Now();
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void PressKeys(std::vector<WORD> const& keys) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    inputs.push_back(in);
  }
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *k;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Where the mouse stands (client point of a window), in SendInput's
// absolute units over the primary screen.
INPUT MouseAt(HWND window, int x, int y, DWORD flags) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  int const w = std::max(2, GetSystemMetrics(SM_CXSCREEN));
  int const h = std::max(2, GetSystemMetrics(SM_CYSCREEN));
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((at.x * 65535LL + (w - 1) / 2) / (w - 1));
  in.mi.dy = static_cast<LONG>((at.y * 65535LL + (h - 1) / 2) / (h - 1));
  in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return in;
}

// A notch of the wheel over a point of the window, with Ctrl held or not.
void TurnWheel(HWND window, int x, int y, bool up, bool ctrl) {
  std::vector<INPUT> inputs;
  INPUT key{};
  key.type = INPUT_KEYBOARD;
  key.ki.wVk = VK_CONTROL;
  if (ctrl)
    inputs.push_back(key);
  INPUT wheel = MouseAt(window, x, y, MOUSEEVENTF_WHEEL);
  wheel.mi.mouseData = static_cast<DWORD>(up ? WHEEL_DELTA : -WHEEL_DELTA);
  inputs.push_back(wheel);
  if (ctrl) {
    key.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(key);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Click(HWND window, int x, int y) {
  INPUT inputs[] = {MouseAt(window, x, y, 0), MouseAt(window, x, y, MOUSEEVENTF_LEFTDOWN),
                    MouseAt(window, x, y, MOUSEEVENTF_LEFTUP)};
  SendInput(3, inputs, sizeof(INPUT));
}

void PrintInput(char const* kind, std::vector<double> const& steps) {
  // Input that reached no paint says nothing of the time to answer it: no
  // figure, so that the goal is not met by a step that did nothing.
  long const silent = std::count(steps.begin(), steps.end(), -1.0);
  if (silent > 0) {
    std::printf("  %-12s %ld of %zu steps painted nothing: no figure\n", kind, silent,
                steps.size());
    return;
  }
  TFigures const ours = Figures(steps);
  std::printf("  %-12s median %7.2f ms  p95 %7.2f ms  goal <= 50 ms%s\n", kind, ours.Median,
              ours.P95, ours.P95 <= 50.0 ? "" : "  (short of goal)");
  std::printf("waveview-%s-median: %.2f ms\n", kind, ours.Median);
  std::printf("waveview-%s-p95: %.2f ms\n", kind, ours.P95);
}

// The process's private bytes, in MB.
double PrivateMegabytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(),
                               reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters))
    return 0.0;
  // Wine leaves the private bytes empty; its commit charge, the same figure
  // on Windows, is filled.
  SIZE_T const bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
  return double(bytes) / (1024.0 * 1024.0);
}

void PrintMemory(char const* when, double before, double now) {
  std::printf("  private memory %-24s %7.1f MB, %+7.1f MB over the state before opening"
              "  goal <= 64 MB%s\n",
              when, now, now - before, now - before <= 64.0 ? "" : "  (short of goal)");
}

} // namespace

int main() {
  SetAudioWarning(&Silent);
  VeryFirstInit(nullptr);
  TBenchApp app;
  char const* minutesText = std::getenv("BENCH_WAVEVIEW_MINUTES");
  char const* const given = std::getenv("BENCH_WAVEVIEW_FILE");
  long minutes = minutesText != nullptr ? std::atol(minutesText) : 60;
  long const frames = minutes * 60 * 44100;
  std::string const path = given != nullptr ? given : TempPath("BenchWaveView.wav");
  if (given == nullptr)
    MakeNoiseWave(path, frames);
  // The wave window's keys are the accelerators of the common resources.
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string folder = exe;
  folder = folder.substr(0, folder.find_last_of('\\') + 1);
  auto* const common = new TModule((folder + "system\\CommonRsc_Kv.dll").c_str(), true, false);
  if (common->GetHandle() != nullptr)
    SetCommonRsc(common, true);
  else
    delete common;

  auto* const client = new MDIClient;
  auto* const frame = new FrameWindow("BenchWaveView", TResId(0), *client, true);
  frame->GetAttr().X = 0;
  frame->GetAttr().Y = 0;
  frame->GetAttr().W = 1000;
  frame->GetAttr().H = 700;
  frame->Create();
  ShowWindow(frame->GetHandle(), SW_SHOWNORMAL);
  DrainQueue();
  double const memoryBefore = PrivateMegabytes();

  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr)
    return 1;
  file->OpenPeakFile();
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  if (given != nullptr)
    minutes = static_cast<long>(wave->GetLength() / (60 * 44100));
  WaveViewGlobalMemento memento;
  memento.SetNormalRect(RECT{0, 0, 960, 600});
  DoubleView* const view = CreateWaveView(wave, &memento, false);
  if (view == nullptr)
    return 1;
  DrainQueue();
  double const memoryOpen = PrivateMegabytes();
  WaveView& main = *view->GetMainView();
  WavePane& pane = *main.GetPane(0);
  HWND const bar = main.GetHScroll()->GetHandle();

  // Input through the system's queue, as a person gives it, timed from
  // SendInput to the last paint of the step.
  HHOOK const hook =
      SetWindowsHookExA(WH_CALLWNDPROCRET, &AfterSent, nullptr, GetCurrentThreadId());
  SetForegroundWindow(frame->GetHandle());
  SetFocus(pane.GetHandle());
  DrainQueue();
  // A step that moves only the cursor answers with the caret, which the
  // pane inverts in place without a paint message: the moment the caret
  // stands at its new column counts as a paint.
  auto caretAt = [&] {
    WavePane const* const p = main.GetPane(0);
    return p != nullptr ? p->GetCaretPixel() * 2 + (p->IsCaretShown() ? 1 : 0) : -1;
  };
  auto timed = [&](auto&& send) {
    double const t0 = Now();
    g_lastPaint = t0;
    std::int64_t caret = caretAt();
    send();
    double quiet = Now();
    bool idled = false;
    auto noteCaret = [&] {
      if (caretAt() != caret) {
        caret = caretAt();
        g_lastPaint = Now();
      }
    };
    while (Now() - quiet < 0.25) {
      MSG msg;
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        bool const paint = msg.message == WM_PAINT;
        app.ProcessMsg(msg);
        if (paint)
          g_lastPaint = Now();
        noteCaret();
        quiet = Now();
        idled = false;
        continue;
      }
      if (!idled) {
        app.OnIdle();
        noteCaret();
        idled = true;
        continue;
      }
      Sleep(1);
    }
    // A step that painted nothing measured nothing (-1).
    return g_lastPaint > t0 ? (g_lastPaint - t0) * 1000.0 : -1.0;
  };
  auto keyed = [&](std::vector<WORD> const& keys) { return timed([&] { PressKeys(keys); }); };
  RECT paneRect{};
  GetClientRect(pane.GetHandle(), &paneRect);
  int const midX = paneRect.right / 2;
  int const midY = paneRect.bottom / 2;

  // Ten zoom steps of the wheel from the whole file in, and the memory
  // they leave; then as many back out, each step timed.
  std::vector<double> wheelZoom, wheelScroll, clicks;
  main.SetZoom(0, true, true, 0, -1, false, nullptr);
  DrainQueue();
  for (int i = 0; i < 10; ++i)
    wheelZoom.push_back(timed([&] { TurnWheel(pane.GetHandle(), midX, midY, true, true); }));
  double const memoryZoomed = PrivateMegabytes();
  for (int i = 0; i < 10; ++i)
    wheelZoom.push_back(timed([&] { TurnWheel(pane.GetHandle(), midX, midY, false, true); }));

  auto frameOf = [&](auto&& step) {
    double const t0 = Now();
    step();
    for (int channel = 0; channel < 2; ++channel)
      if (WavePane* const p = main.GetPane(channel))
        p->UpdateWindow();
    DrainQueue();
    return (Now() - t0) * 1000.0;
  };
  RECT client0{};
  GetClientRect(pane.GetHandle(), &client0);
  HDC const screen = GetDC(pane.GetHandle());
  HDC const memory = CreateCompatibleDC(screen);
  HBITMAP const bitmap = CreateCompatibleBitmap(screen, client0.right, client0.bottom);
  HGDIOBJ const old = SelectObject(memory, bitmap);
  auto blit = [&] {
    double const t0 = Now();
    BitBlt(screen, 0, 0, client0.right, client0.bottom, memory, 0, 0, SRCCOPY);
    GdiFlush();
    return (Now() - t0) * 1000.0;
  };

  std::vector<double> line, page, zoom, base;
  main.SetZoom(-512, false, true, 0, -1, false, nullptr);
  for (int i = 0; i < 100; ++i) {
    line.push_back(frameOf([&] {
      SendMessageA(main.GetHandle(), WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(bar));
    }));
    page.push_back(frameOf([&] {
      SendMessageA(main.GetHandle(), WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(bar));
    }));
    base.push_back(blit());
  }
  int const last = main.TimeZoom.FirstNotBelow(1);
  for (int round = 0; round < 5; ++round)
    for (int index = 0; index <= last; ++index)
      zoom.push_back(frameOf(
          [&] { main.SetZoom(index, true, true, wave->GetLength() / 2, -1, false, nullptr); }));

  std::vector<double> keyedZoom, keyedPage, keyedEnd;
  main.SetZoom(-512, false, true, 0, -1, false, nullptr);
  SetForegroundWindow(frame->GetHandle());
  SetFocus(pane.GetHandle());
  DrainQueue();
  for (int i = 0; i < 20; ++i)
    keyedZoom.push_back(keyed({VK_CONTROL, WORD(i % 2 == 0 ? VK_SUBTRACT : VK_ADD)}));
  // The pages start at the file's start: a page from its end (after End)
  // would move nothing.
  keyed({VK_HOME});
  for (int i = 0; i < 20; ++i)
    keyedPage.push_back(keyed({VK_NEXT}));
  for (int i = 0; i < 20; ++i)
    keyedEnd.push_back(keyed({WORD(i % 2 == 0 ? VK_END : VK_HOME)}));
  // The wheel alone scrolls by lines; a click places the cursor (its
  // places far enough apart that no two make a double click).
  for (int i = 0; i < 20; ++i) {
    wheelScroll.push_back(
        timed([&] { TurnWheel(pane.GetHandle(), midX, midY, i % 4 >= 2, false); }));
    int const x = paneRect.right * (1 + i % 3) / 4;
    clicks.push_back(timed([&] { Click(pane.GetHandle(), x, midY); }));
  }
  if (hook != nullptr)
    UnhookWindowsHookEx(hook);
  double const memoryEnd = PrivateMegabytes();

  TFigures const baseline = Figures(base);
  std::printf("wave window frames, %ld min stereo 16-bit with its peak file:\n", minutes);
  Print("line", Figures(line), baseline);
  Print("page", Figures(page), baseline);
  Print("zoom", Figures(zoom), baseline);
  PrintInput("key-zoom", keyedZoom);
  PrintInput("key-page", keyedPage);
  PrintInput("key-end", keyedEnd);
  PrintInput("wheel-zoom", wheelZoom);
  PrintInput("wheel-scroll", wheelScroll);
  PrintInput("click", clicks);
  std::printf("  private memory before opening the file %7.1f MB\n", memoryBefore);
  PrintMemory("with the file open", memoryBefore, memoryOpen);
  PrintMemory("after ten zoom steps", memoryBefore, memoryZoomed);
  std::printf("  private memory after every figure %7.1f MB (%+.1f MB, no goal)\n", memoryEnd,
              memoryEnd - memoryBefore);
  std::printf("waveview-memory-open: %.1f MB\n", memoryOpen - memoryBefore);
  std::printf("waveview-memory-zoom: %.1f MB\n", memoryZoomed - memoryBefore);

  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(pane.GetHandle(), screen);
  frame->Destroy(0);
  delete frame;
  wave->Delete();
  CloseReleasedAudioFiles();
  if (given == nullptr) {
    DeleteFileA(path.c_str());
    DeleteFileA(TempPath("BenchWaveView.gpk").c_str());
  }
  return 0;
}
