// Message dispatch of a framework window against a plain window in the same
// run: messages per second sent with SendMessage on the same thread to a
// framework window whose response table handles the message and to a plain
// window whose switch case does the same work; then a message neither
// handles (the framework's cached miss against the plain default procedure).
// Goal: the handled figure at least 0.8 of the plain one.
#include "bench/BenchSupport.h"
#include "framework/base/CallbackGuard.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TApplication.h"
#include "framework/window/TWindow.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr UINT kWork = WM_APP + 1;
constexpr UINT kNobody = WM_APP + 2;
constexpr int kMessages = 1000000;
constexpr int kRepeats = 5;

LRESULT gPlainSum = 0;

LRESULT CALLBACK PlainProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case kWork:
    gPlainSum += static_cast<LRESULT>(wParam);
    return gPlainSum;
  default:
    return DefWindowProcA(window, msg, wParam, lParam);
  }
}

class TBenchWindow : public TWindow {
public:
  TBenchWindow() : TWindow(static_cast<TWindow*>(nullptr), "bench") {}
  LRESULT Sum = 0;

protected:
  LRESULT EvWork(WPARAM amount) {
    Sum += static_cast<LRESULT>(amount);
    return Sum;
  }
  DECLARE_RESPONSE_TABLE(TBenchWindow);
};

DEFINE_RESPONSE_TABLE1(TBenchWindow, TWindow)
EV_MESSAGE(kWork, EvWork, i_WPARAM), END_RESPONSE_TABLE;

HWND MakeWindow(char const* className, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

double SendRate(HWND window, UINT msg) {
  double const t0 = Now();
  for (int i = 0; i < kMessages; ++i) {
    SendMessageA(window, msg, 1, 0);
  }
  return kMessages / (Now() - t0);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Median messages per second of the two windows, measured in turns so that a
// change of the machine's load touches both alike.
void Rates(HWND framework, HWND plain, UINT msg, double* frameworkRate, double* plainRate) {
  std::vector<double> a;
  std::vector<double> b;
  for (int r = 0; r < kRepeats; ++r) {
    a.push_back(SendRate(framework, msg));
    b.push_back(SendRate(plain, msg));
  }
  *frameworkRate = Median(a);
  *plainRate = Median(b);
}

} // namespace

int main() {
  if (!VeryFirstInit(nullptr)) {
    return 1;
  }
  TApplication app("BenchDispatch");
  TBenchWindow framework;
  TWindow::SetCreationWindow(&framework);
  HWND const frameworkHandle = MakeWindow("BenchFrameworkWindow", &TWindow::InitWndProc);
  HWND const plainHandle = MakeWindow("BenchPlainWindow", &PlainProc);
  if (frameworkHandle == nullptr || plainHandle == nullptr) {
    std::printf("dispatch: no window (is there a display?)\n");
    return 1;
  }
  double handled = 0;
  double plainHandled = 0;
  double unhandled = 0;
  double plainUnhandled = 0;
  Rates(frameworkHandle, plainHandle, kWork, &handled, &plainHandled);
  Rates(frameworkHandle, plainHandle, kNobody, &unhandled, &plainUnhandled);
  bool const same = framework.Sum == gPlainSum;
  double const ratio = handled / plainHandled;
  std::printf("dispatch handled %.0f msg/s baseline(switch) %.0f msg/s ratio %.4f%s%s\n", handled,
              plainHandled, ratio, ratio < 0.8 ? " (short of the 0.8 goal)" : "",
              same ? "" : " (sums differ!)");
  std::printf("dispatch unhandled %.0f msg/s baseline(DefWindowProc) %.0f msg/s ratio %.4f\n",
              unhandled, plainUnhandled, unhandled / plainUnhandled);
  DestroyWindow(plainHandle);
  return same ? 0 : 1;
}
