// What a screenshot program of the program's windows puts in place first, as
// the early start-up does: the string file bound as the program's texts and
// the English and common resource libraries, all from the program's folder;
// then the main frame with its MDI desktop that the windows open in.
#ifndef PROGRAM_SHELL_TESTS_SHOWCASELANGUAGE_H
#define PROGRAM_SHELL_TESTS_SHOWCASELANGUAGE_H

#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TApplication.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace Showcase {

// The folder of the running program, with its trailing backslash.
inline std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string const folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

class TLanguage {
public:
  TLanguage() {
    std::ifstream in(ProgramFolder() + "system\\EnglishKv.str", std::ios::binary);
    Strings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    NotifyStringTable(reinterpret_cast<TStringEntry const*>(Strings.data()), Strings.size());
    BindLocalizedTexts(Strings.data());
    Localized = std::make_unique<TModule>((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(),
                                          true, true);
    Common = std::make_unique<TModule>((ProgramFolder() + "system\\CommonRsc_Kv.dll").c_str(), true,
                                       true);
    SetLocalizedRsc(Localized.get(), false);
    SetCommonRsc(Common.get(), false);
  }
  TLanguage(TLanguage const&) = delete;
  TLanguage& operator=(TLanguage const&) = delete;

private:
  std::string Strings;
  std::unique_ptr<TModule> Localized;
  std::unique_ptr<TModule> Common;
};

struct TDesktop {
  FrameWindow* Frame;
  MDIClient* Client;
};

// The frame at the screen's top left corner, shown, with its empty desktop.
inline TDesktop ShowDesktop(int width, int height) {
  auto* const client = new MDIClient;
  auto* const frame = new FrameWindow("Carvossa", TResId(0), *client, true);
  frame->GetAttr().X = 0;
  frame->GetAttr().Y = 0;
  frame->GetAttr().W = width;
  frame->GetAttr().H = height;
  frame->Create();
  ShowWindow(frame->GetHandle(), SW_SHOWNORMAL);
  return {frame, client};
}

// The message loop of a screenshot program, which runs until it is ended
// from outside.
inline int RunMessageLoop(TApplication& app) {
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!app.ProcessAppMsg(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return 0;
}

} // namespace Showcase

#endif
