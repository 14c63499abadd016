// A stand-alone run of the fade scenes ("fade" or "xfade") until they join
// the processors' screenshot program.
#include "framework/docview/TDocManager.h"
#include "framework/docview/TEarlyInitInfo.h"
#include "program/audio/processing/tests/ProcessorsShowcaseFade.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <string>

namespace {

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("ProcessorsShowcase", nullptr, false, 0, 0, 0, false, true) {}
  using TApplication::SetMainWindow;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  std::string const scene = __argc > 1 ? __argv[1] : "fade";
  Showcase::TDesktop const desktop = Showcase::ShowDesktop(1000, 700);
  app.SetMainWindow(desktop.Frame);
  // Any name other than "xfade" shows the fade scene. A scene that could not be made ends the
  // program before the loop.
  if (!(scene == "xfade" ? ShowCrossfadeScene() : ShowFadeScene()))
    return 1;
  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop on both.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The application sees each message first, and only those it does not take are translated and
    // dispatched here.
    if (!app.ProcessAppMsg(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return 0;
}
