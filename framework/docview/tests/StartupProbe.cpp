// A program that starts through VeryFirstInit, as the tests ask, and reports
// what it found, one "key=value" line at a time, to the file that the
// environment variable STARTUP_PROBE_OUT names. The first argument chooses
// the record; the arguments after it become the record's command line.
//   first       a full English record and a main window of class
//               "UvelleProbeMain" that reports the WM_COPYDATA it receives
//   second      the same record: a second start
//   lang        tables in which German and French come before English
//   damaged     a string file system\ProbeDamaged.str
//   display=N:A display depth N, the question answered A (y or n)
//   platform    an unsupported platform
#include "framework/base/UvelleMessageBox.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TUIThreadData.h"

#include "foundation/errors/TException.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

FILE* gOut = nullptr;

void Report(char const* key, std::string const& value) {
  if (gOut) {
    std::fprintf(gOut, "%s=%s\n", key, value.c_str());
    std::fflush(gOut);
  }
}

int gDisplayBits = 32;
int gAnswer = IDYES;
void const* gBoundStart = nullptr;

int DisplayBits() {
  return gDisplayBits;
}
// The date STARTUP_PROBE_DATE names (YYYY-MM-DD) stands for today.
SYSTEMTIME gToday{};
void WINAPI FixedToday(SYSTEMTIME* now) {
  *now = gToday;
}

int NoPlatform() {
  return 0;
}

int RecordBox(HWND, char const* text, char const* caption, unsigned type) {
  // One line per report: a line break shows as \n.
  std::string shown;
  for (char const* c = text; *c; ++c) {
    shown += *c == '\n' ? std::string("\\n") : std::string(1, *c);
  }
  Report("box", std::string(caption) + "|" + shown + "|" + std::to_string(type));
  return gAnswer;
}

void Bind(void const* start) {
  gBoundStart = start;
}

void Period(std::int32_t period) {
  Report("period", std::to_string(period));
}

TLanguageFile const kEnglishRsc[] = {{9, "system\\EnglishRsc_Kv.dll"},
                                     {0, "system\\EnglishRsc_Kv.dll"}};
TLanguageFile const kEnglishStr[] = {{9, "system\\EnglishKv.str"}, {0, "system\\EnglishKv.str"}};
// No German nor French resource library exists; the German string file is a
// test file of its own.
TLanguageFile const kMixedRsc[] = {{7, "system\\ProbeGermanRsc.dll"},
                                   {12, "system\\ProbeFrenchRsc.dll"},
                                   {0, "system\\EnglishRsc_Kv.dll"}};
TLanguageFile const kMixedStr[] = {
    {12, "system\\EnglishKv.str"}, {7, "system\\ProbeGerman.str"}, {0, "system\\EnglishKv.str"}};
TLanguageFile const kDamagedStr[] = {{0, "system\\ProbeDamaged.str"}};

std::string ModuleName(TModule* module) {
  char name[MAX_PATH] = {};
  if (module) {
    GetModuleFileNameA(module->GetHandle(), name, MAX_PATH);
  }
  char const* const slash = std::strrchr(name, '\\');
  return slash ? slash + 1 : name;
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    auto const* const data = reinterpret_cast<COPYDATASTRUCT const*>(lParam);
    TString<char> text;
    bool const ok = ReadCopyDataText(data, text);
    Report("copydata", std::to_string(ok) + "|" + std::to_string(wParam) + "|" +
                           std::to_string(data->dwData) + "|" + std::to_string(data->cbData) + "|" +
                           text.c_str());
    return 1;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int RunMainWindow() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "UvelleProbeMain";
  RegisterClassA(&wc);
  HWND const window = CreateWindowExA(0, wc.lpszClassName, "probe", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                      100, nullptr, nullptr, wc.hInstance, nullptr);
  Report("ready", "1");
  SetTimer(window, 1, 60000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) {
      break;
    }
    DispatchMessageA(&msg);
  }
  Report("closed", "1");
  return 0;
}

// The rich edit library is loaded and its version 2 class makes windows.
bool RichEditUsable() {
  if (GetModuleHandleA("riched32.dll") == nullptr) {
    return false;
  }
  HWND const edit = CreateWindowExA(0, "RichEdit20A", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
  if (edit) {
    DestroyWindow(edit);
  }
  return edit != nullptr;
}

} // namespace

int main(int argc, char** argv) {
  char const* const out = std::getenv("STARTUP_PROBE_OUT");
  gOut = out ? std::fopen(out, "a") : nullptr;
  if (argc < 2) {
    return 2;
  }
  std::string const mode = argv[1];
  std::vector<char*> arguments{argv[0]};
  for (int i = 2; i < argc; ++i) {
    arguments.push_back(argv[i]);
  }
  TEarlyInitInfo info;
  info.Argc = static_cast<std::int32_t>(arguments.size());
  info.Argv = arguments.data();
  info.AppName = "StartupProbe";
  info.CompanyName = "CarvossaTests";
  info.ConfigSuffix = "_kv";
  info.MainWindowClass = "UvelleProbeMain";
  info.CommonResourceDll = "system\\CommonRsc_Kv.dll";
  info.ResourceDlls = kEnglishRsc;
  info.StringFiles = kEnglishStr;
  info.BindStringsCallback = Bind;
  info.PeriodCallback = Period;
  if (mode == "lang") {
    info.ResourceDlls = kMixedRsc;
    info.StringFiles = kMixedStr;
  } else if (mode == "damaged") {
    info.StringFiles = kDamagedStr;
  } else if (mode.rfind("display=", 0) == 0) {
    gDisplayBits = std::atoi(mode.c_str() + 8);
    gAnswer = mode.back() == 'y' ? IDYES : IDNO;
    SetStartupProbes({nullptr, DisplayBits, nullptr});
  } else if (mode == "platform") {
    SetStartupProbes({NoPlatform, nullptr, nullptr});
  }
  if (char const* const date = std::getenv("STARTUP_PROBE_DATE"); date && *date) {
    gToday.wYear = static_cast<WORD>(std::atoi(date));
    gToday.wMonth = static_cast<WORD>(std::atoi(date + 5));
    gToday.wDay = static_cast<WORD>(std::atoi(date + 8));
    SetStartupProbes({nullptr, nullptr, FixedToday});
  }
  SetUvelleMessageBoxFunction(RecordBox);
  bool started = false;
  try {
    started = VeryFirstInit(&info);
  } catch (TException const& x) {
    Report("exception", std::string(x.GetText()));
    return 3;
  }
  Report("init", std::to_string(started));
  Report("richedit", std::to_string(RichEditUsable()));
  if (!started) {
    return 0;
  }
  TUIThreadData* const data = GetUIThreadData();
  Report("language", std::to_string(data->LanguageId));
  Report("localized", ModuleName(GetLocalizedRsc()));
  Report("common", ModuleName(GetCommonRsc()));
  Report("text19020", GetStaticString(19020));
  Report("bound", std::to_string(gBoundStart != nullptr && HasStringTable()));
  if (mode == "first") {
    return RunMainWindow();
  }
  return 0;
}
