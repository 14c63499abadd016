// A stand-in entry for the EQ scene until the processors' screenshot
// program calls it.
#include "framework/docview/TDocManager.h"
#include "framework/docview/TEarlyInitInfo.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

void ShowEqScene();

namespace {

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("EqShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  ShowEqScene();
  return 0;
}
