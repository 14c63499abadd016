/*
 * Answers questions about the system: Windows version, processor, colours, code page,
 * administrator rights and screen geometry. Version and processor data are read once into
 * function-local statics, and the version tests are looked up by name in one table through Test
 * and TestVersion. Screen queries for a rectangle, window or point meet in ScreenOf, which asks
 * the multiple-monitor functions when they were bound and otherwise falls back on
 * GetScreenRectOnMainScreen. That fallback can treat one very wide screen as two halves when the
 * caller passes half.
 */
#include "foundation/system/TSystem.h"

#include "foundation/text/CodePage.h"

#include <cstring>

namespace {

TSystem::TVersionInfo const& VersionInfo() {
  static TSystem::TVersionInfo const info = [] {
    TSystem::TVersionInfo v;
    std::memset(&v, 0, sizeof v);
    // The size must be filled in before the call, as it tells the system which structure it was
    // given.
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&v);
#pragma GCC diagnostic pop
    return v;
  }();
  return info;
}

} // namespace

TSystem::TVersionInfo const& TSystem::GetVerInfo() {
  return VersionInfo();
}

namespace {

TSystem::TSystemInfo const& SystemInfo() {
  static TSystem::TSystemInfo const info = [] {
    TSystem::TSystemInfo s;
    std::memset(&s, 0, sizeof s);
    GetSystemInfo(&s);
    return s;
  }();
  return info;
}

// The multiple-monitor functions, bound by name: older systems lack them.
struct TMonitorApi {
  typedef HMONITOR(WINAPI* TFromWindow)(HWND, DWORD);
  typedef HMONITOR(WINAPI* TFromRect)(LPCRECT, DWORD);
  typedef HMONITOR(WINAPI* TFromPoint)(POINT, DWORD);
  typedef BOOL(WINAPI* TEnum)(HDC, LPCRECT, MONITORENUMPROC, LPARAM);
  typedef BOOL(WINAPI* TInfo)(HMONITOR, LPMONITORINFO);
  TFromWindow fromWindow = nullptr;
  TFromRect fromRect = nullptr;
  TFromPoint fromPoint = nullptr;
  TEnum enumMonitors = nullptr;
  TInfo getInfo = nullptr;
  bool available = false;
};

template <class F> F Bind(HMODULE module, char const* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

TMonitorApi const& MonitorApi() {
  static TMonitorApi const api = [] {
    TMonitorApi a;
    // With a single monitor nothing is bound and ScreenOf takes the main-screen path. The count is
    // read at the first call only, since the result is static.
    if (GetSystemMetrics(SM_CMONITORS) < 2)
      return a;
    HMODULE user = GetModuleHandleA("USER32");
    if (!user)
      return a;
    a.fromWindow = Bind<TMonitorApi::TFromWindow>(user, "MonitorFromWindow");
    a.fromRect = Bind<TMonitorApi::TFromRect>(user, "MonitorFromRect");
    a.fromPoint = Bind<TMonitorApi::TFromPoint>(user, "MonitorFromPoint");
    a.enumMonitors = Bind<TMonitorApi::TEnum>(user, "EnumDisplayMonitors");
    a.getInfo = Bind<TMonitorApi::TInfo>(user, "GetMonitorInfoA");
    // One missing function rules out the whole set, so code that sees available may call the
    // pointers unchecked.
    a.available = a.fromWindow && a.fromRect && a.fromPoint && a.enumMonitors && a.getInfo;
    return a;
  }();
  return api;
}

// A named predicate on platform, major and minor version. Platform 1 is the Windows 95 family and
// 2 is NT.
struct TVersionTest {
  char const* name;
  bool (*test)(unsigned long platform, unsigned long major, unsigned long minor);
};

// Version 5.2 on platform 2 passes IsNT5Pure, IsNT5orAbove and IsXPorAbove, but neither IsXP nor
// IsWin2000. IsWin95orAbove and IsWin98orAbove stay within platform 1, so they are false on an NT
// system.
TVersionTest const kVersionTests[] = {
    {"IsWin32bit", [](unsigned long p, unsigned long, unsigned long) { return p == 1 || p == 2; }},
    {"IsNT", [](unsigned long p, unsigned long, unsigned long) { return p == 2; }},
    {"IsNT4Pure", [](unsigned long p, unsigned long j, unsigned long) { return p == 2 && j == 4; }},
    {"IsNT5Pure", [](unsigned long p, unsigned long j, unsigned long) { return p == 2 && j == 5; }},
    {"IsWin2000",
     [](unsigned long p, unsigned long j, unsigned long n) { return p == 2 && j == 5 && n == 0; }},
    {"IsXP",
     [](unsigned long p, unsigned long j, unsigned long n) { return p == 2 && j == 5 && n == 1; }},
    {"IsNT5orAbove",
     [](unsigned long p, unsigned long j, unsigned long) { return p == 2 && j >= 5; }},
    {"IsXPorAbove", [](unsigned long p, unsigned long j,
                       unsigned long n) { return p == 2 && (j > 5 || (j == 5 && n > 0)); }},
    {"IsWin95Pure",
     [](unsigned long p, unsigned long j, unsigned long n) { return p == 1 && j == 4 && n == 0; }},
    {"IsWin98Pure",
     [](unsigned long p, unsigned long j, unsigned long n) { return p == 1 && j == 4 && n > 0; }},
    {"IsWin95orAbove", [](unsigned long p, unsigned long, unsigned long) { return p == 1; }},
    {"IsWin98orAbove", [](unsigned long p, unsigned long j,
                          unsigned long n) { return p == 1 && (j > 4 || (j == 4 && n > 0)); }},
};

bool Test(char const* name) {
  return TSystem::TestVersion(name, TSystem::GetPlatformId(), TSystem::GetMajorVersion(),
                              TSystem::GetMinorVersion());
}

// The rectangle shrunk by the margin, or a 1 by 1 rectangle at its centre
// when that leaves nothing.
TRect Shrink(TRect const& rect, int margin) {
  if (margin < 0)
    margin = 40;
  TRect shrunk(rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin);
  // With margin 40, a rectangle from (100, 100) to (160, 160) would turn inside out, (140, 140) to
  // (120, 120), so it becomes the single pixel at (130, 130).
  if (shrunk.IsEmpty()) {
    int const x = rect.left + (rect.right - rect.left) / 2;
    int const y = rect.top + (rect.bottom - rect.top) / 2;
    shrunk = TRect(x, y, x + 1, y + 1);
  }
  return shrunk;
}

TRect Intersection(TRect const& a, TRect const& b) {
  TRect r(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
          a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
  return r.IsEmpty() ? TRect(0, 0, 0, 0) : r;
}

long long Area(TRect const& r) {
  // The width is widened before the multiplication, so the product is computed in 64 bits.
  return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

TRect ScreenOf(TRect const& rect, bool half, bool emptyWhenOff) {
  TMonitorApi const& api = MonitorApi();
  if (api.available) {
    // A rectangle off all monitors gives null only when emptyWhenOff is set; otherwise the nearest
    // monitor is taken. half has no effect on this path.
    HMONITOR monitor =
        api.fromRect(&rect, emptyWhenOff ? MONITOR_DEFAULTTONULL : MONITOR_DEFAULTTONEAREST);
    if (!monitor)
      return TRect(0, 0, 0, 0);
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (api.getInfo(monitor, &info))
      return TRect(info.rcMonitor);
  }
  return TSystem::GetScreenRectOnMainScreen(
      rect, half, emptyWhenOff,
      TSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

} // namespace

unsigned long TSystem::GetNumColors() {
  static unsigned long const colors = [] {
    HDC dc = GetDC(nullptr);
    int const bits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    // Shifting 1ul by 32 would be undefined where unsigned long has 32 bits, as on Windows, so
    // depths from 31 up report 0x7FFFFFFF; 8 bits give 256 and 24 bits 16777216.
    if (bits >= 31)
      return 0x7FFFFFFFul;
    return 1ul << bits;
  }();
  return colors;
}

bool TSystem::UseDbcs() {
  static bool const dbcs = GetSystemMetrics(SM_DBCSENABLED) != 0;
  return dbcs;
}

bool TSystem::NowUsingJapaneseCodePage() {
  static bool const japanese = GetACP() == 932;
  return japanese;
}

bool TSystem::NowUsingDbcsCodePage() {
  return IsAnsiCodePageDoubleByte();
}

unsigned TSystem::GetVersion() {
  // The major version sits above the low byte, the minor in it: 5.1 gives 0x0501.
  static unsigned const version = (GetMajorVersion() << 8) | (GetMinorVersion() & 0xFF);
  return version;
}

unsigned long TSystem::GetPlatformId() {
  return VersionInfo().dwPlatformId;
}
unsigned long TSystem::GetMajorVersion() {
  return VersionInfo().dwMajorVersion;
}
unsigned long TSystem::GetMinorVersion() {
  return VersionInfo().dwMinorVersion;
}
unsigned long TSystem::GetBuildNumber() {
  return VersionInfo().dwBuildNumber;
}
TSystem::TProcessor TSystem::GetProcessorType() {
  return static_cast<TProcessor>(SystemInfo().dwProcessorType);
}
unsigned long TSystem::GetNumProcessors() {
  return SystemInfo().dwNumberOfProcessors;
}

// Works on the numbers passed in rather than the running system's, so other versions can be tried
// too. Names must match exactly, case included; an unknown one gives false.
bool TSystem::TestVersion(char const* test, unsigned long platform, unsigned long major,
                          unsigned long minor) {
  for (auto const& entry : kVersionTests)
    if (std::strcmp(entry.name, test) == 0)
      return entry.test(platform, major, minor);
  return false;
}

bool TSystem::IsWin32bit() {
  return Test("IsWin32bit");
}
bool TSystem::IsNT() {
  return Test("IsNT");
}
bool TSystem::IsNT4Pure() {
  return Test("IsNT4Pure");
}
bool TSystem::IsNT5Pure() {
  return Test("IsNT5Pure");
}
bool TSystem::IsWin2000() {
  return Test("IsWin2000");
}
bool TSystem::IsXP() {
  return Test("IsXP");
}
bool TSystem::IsNT5orAbove() {
  return Test("IsNT5orAbove");
}
bool TSystem::IsXPorAbove() {
  return Test("IsXPorAbove");
}
bool TSystem::IsWin95Pure() {
  return Test("IsWin95Pure");
}
bool TSystem::IsWin98Pure() {
  return Test("IsWin98Pure");
}
bool TSystem::IsWin95orAbove() {
  return Test("IsWin95orAbove");
}
bool TSystem::IsWin98orAbove() {
  return Test("IsWin98orAbove");
}

bool TSystem::IsAdministrator() {
  static bool const administrator = [] {
    // The Windows 95 family has no administrator group to check, so every user counts as one.
    if (!IsNT())
      return true;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
      return false;
    DWORD size = 0;
    // Called without a buffer just to learn the size needed; its failure is expected, and size
    // tells whether to go on.
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    bool found = false;
    if (size > 0) {
      auto* buffer = static_cast<TOKEN_GROUPS*>(HeapAlloc(GetProcessHeap(), 0, size));
      SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
      PSID administrators = nullptr;
      // The SID is allocated last in this chain, so it exists only when the branch is entered, and
      // FreeSid belongs inside; the buffer may exist without it and is freed outside.
      if (buffer && GetTokenInformation(token, TokenGroups, buffer, size, &size) &&
          AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                   0, 0, 0, 0, 0, &administrators)) {
        for (DWORD i = 0; i < buffer->GroupCount && !found; ++i)
          found = EqualSid(buffer->Groups[i].Sid, administrators) != 0;
        FreeSid(administrators);
      }
      if (buffer)
        HeapFree(GetProcessHeap(), 0, buffer);
    }
    CloseHandle(token);
    return found;
  }();
  return administrator;
}

// A lone monitor more than twice as wide as high is taken for two side by side: 2560 by 1024 is
// (2560 > 2048), 1920 by 1080 is not.
bool TSystem::HasTwoVirtualMonitors() {
  if (GetSystemMetrics(SM_CMONITORS) >= 2)
    return false;
  return GetSystemMetrics(SM_CXSCREEN) > 2 * GetSystemMetrics(SM_CYSCREEN);
}

int TSystem::GetMainScreenWidth(bool half) {
  int const width = GetSystemMetrics(SM_CXSCREEN);
  return half && HasTwoVirtualMonitors() ? width / 2 : width;
}

int TSystem::GetMainScreenHeight() {
  return GetSystemMetrics(SM_CYSCREEN);
}

TSize TSystem::GetMainScreenSize(bool half) {
  return TSize(GetMainScreenWidth(half), GetMainScreenHeight());
}

TRect TSystem::GetMainScreenRect(bool half) {
  return TRect(0, 0, GetMainScreenWidth(half), GetMainScreenHeight());
}

int TSystem::GetVirtualScreenWidth() {
  return GetSystemMetrics(SM_CMONITORS) >= 2 ? GetSystemMetrics(SM_CXVIRTUALSCREEN)
                                             : GetMainScreenWidth(false);
}

int TSystem::GetVirtualScreenHeight() {
  return GetSystemMetrics(SM_CMONITORS) >= 2 ? GetSystemMetrics(SM_CYVIRTUALSCREEN)
                                             : GetMainScreenHeight();
}

TSize TSystem::GetVirtualScreenSize() {
  return TSize(GetVirtualScreenWidth(), GetVirtualScreenHeight());
}

TRect TSystem::GetVirtualScreenRect() {
  if (GetSystemMetrics(SM_CMONITORS) >= 2) {
    // The origin is negative when a monitor lies left of or above the main one.
    int const x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int const y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return TRect(x, y, x + GetVirtualScreenWidth(), y + GetVirtualScreenHeight());
  }
  return GetMainScreenRect(false);
}

TRect TSystem::GetScreenRectOnMainScreen(TRect const& rect, bool half, bool emptyWhenOff,
                                         TSize const& mainScreen) {
  TRect const screen(0, 0, mainScreen.cx, mainScreen.cy);
  if (emptyWhenOff && !rect.OverlapsWith(screen))
    return TRect(0, 0, 0, 0);
  if (half && mainScreen.cx > 2 * mainScreen.cy) {
    int const middle = mainScreen.cx / 2;
    TRect const left(0, 0, middle, mainScreen.cy);
    TRect const right(middle, 0, mainScreen.cx, mainScreen.cy);
    // The half holding more of the rectangle wins, the left one on a tie. On 2560 by 1024, a
    // rectangle from (1200, 100) to (1500, 300) covers 80 * 200 = 16000 left of the middle at 1280
    // and 220 * 200 = 44000 right of it, so the right half is returned.
    long long const leftArea = Area(Intersection(rect, left));
    long long const rightArea = Area(Intersection(rect, right));
    if (leftArea > 0 || rightArea > 0)
      return leftArea >= rightArea ? left : right;
    // A rectangle that touches neither half goes to the one whose centre is nearer. Squared
    // distances are enough for comparing, and 64-bit sums keep far-off edges from overflowing.
    long long const cx = (static_cast<long long>(rect.left) + rect.right) / 2;
    long long const cy = (static_cast<long long>(rect.top) + rect.bottom) / 2;
    auto distance = [cx, cy](TRect const& r) {
      long long const dx = cx - (static_cast<long long>(r.left) + r.right) / 2;
      long long const dy = cy - (static_cast<long long>(r.top) + r.bottom) / 2;
      return dx * dx + dy * dy;
    };
    return distance(left) < distance(right) ? left : right;
  }
  return screen;
}

TRect TSystem::GetScreenRectFromRect(TRect const& rect, bool half) {
  return ScreenOf(rect, half, false);
}

TRect TSystem::GetScreenRectFromWindow(HWND window, bool half) {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(window, &r);
  return ScreenOf(TRect(r), half, false);
}

TRect TSystem::GetScreenRectFromPoint(TPoint const& point, bool half) {
  // The point is widened to one pixel, as an empty rectangle would overlap nothing.
  return ScreenOf(TRect(point.x, point.y, point.x + 1, point.y + 1), half, false);
}

// The margin is how far the rectangle must reach into a screen. With margin 40 on a lone 1920-wide
// screen, a 400-wide rectangle starting at x = 1890 shrinks to start at 1930 and is not visible;
// one starting at 1870 shrinks to 1910 and can be.
bool TSystem::IsVisible(TRect const& rect, int margin) {
  return !ScreenOf(Shrink(rect, margin), false, true).IsEmpty();
}

bool TSystem::MakeVisible(TRect* rect, bool clip, int margin) {
  TRect const shrunk = Shrink(*rect, margin);
  TRect const screen = ScreenOf(shrunk, true, false);
  // The shrunk rectangle is tested, so one showing just a thin edge counts as off screen. An
  // overlap leaves *rect untouched.
  if (shrunk.OverlapsWith(screen))
    return false;
  int const width = rect->Width();
  int const height = rect->Height();
  // Centred at its old size: 800 by 600 on a 1920 by 1080 main screen gets left 560 and top 240.
  int left = screen.left + (screen.Width() - width) / 2;
  int top = screen.top + (screen.Height() - height) / 2;
  if (left < 0)
    left = 0;
  if (top < 0)
    top = 0;
  *rect = TRect(left, top, left + width, top + height);
  // clip may reduce the size, as it pulls the right and bottom edges back to those of the chosen
  // screen.
  if (clip) {
    if (rect->right > screen.right)
      rect->right = screen.right;
    if (rect->bottom > screen.bottom)
      rect->bottom = screen.bottom;
  }
  return true;
}
