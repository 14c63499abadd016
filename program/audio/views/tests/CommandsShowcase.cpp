// Shows the wave window's commands, mouse gestures and dialogs for a person
// to look at, one scene per run (the first argument names it; the scenes are
// listed in CommandsShowcase.h's registry). Without an argument, or with
// "window", the plain window the scenes start from.
#include "program/audio/views/tests/CommandsShowcase.h"

#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TApplication.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/WaveShowcaseSupport.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

TCommandsScene* g_scenes = nullptr;

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("CommandsShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

} // namespace

TCommandsScene::TCommandsScene(char const* name, void (*run)(DoubleView& view))
    : Name(name), Run(run), Next(g_scenes) {
  g_scenes = this;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  char const* const name = __argc > 1 ? __argv[1] : "window";
  TCommandsScene const* scene = g_scenes;
  while (scene != nullptr && std::strcmp(scene->Name, name) != 0)
    scene = scene->Next;
  if (scene == nullptr && std::strcmp(name, "window") != 0) {
    std::fprintf(stderr, "CommandsShowcase: no scene \"%s\"\n", name);
    return 1;
  }

  Showcase::ShowDesktop(1000, 700);
  DoubleView* const view = WaveShowcase::OpenWindow("CommandsShowcase", "CommandsShowcase.wav", 2,
                                                    10, RECT{10, 10, 960, 600});
  if (view == nullptr)
    return 1;
  view->GetMainView()->OnZoomAll();
  if (scene != nullptr)
    scene->Run(*view);
  return Showcase::RunMessageLoop(app);
}
