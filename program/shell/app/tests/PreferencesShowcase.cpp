// The preferences for a person to look at (scripts/screenshot.sh):
// [general|audio|bars|editing|files|display|units|scale|sync]. general: the
// preferences dialog on its general page; the others: a sheet of the tests'
// own with the eight further pages, open at the one named.
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TempFolder.h"
#include "program/shell/app/PreferencePages.h"
#include "program/shell/app/PreferencesDialog.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <commctrl.h>
#include <windows.h>

#include <string>
#include <thread>

namespace {

class TPagesSheet : public PropertyDialog {
public:
  TPagesSheet() : PropertyDialog(nullptr, kPreferencesSheetDialog, Tab::SingleHeight) {}
};

int RunFurtherPage(std::string const& mode) {
  char const* const pages[] = {"audio",   "bars",  "editing", "files",
                               "display", "units", "scale",   "sync"};
  int open = 0;
  for (int i = 0; i < 8; ++i) {
    if (mode == pages[i]) {
      open = i;
    }
  }
  AudioFileSettings().TempDir = GetTempDirectory();
  TPagesSheet sheet;
  sheet.Add("Audio card", new AudioCardPage);
  sheet.Add("Tool bars", new ToolBarPage);
  sheet.Add("Editing", new EditingPage);
  sheet.Add("Files", new FilePage);
  sheet.Add("Display", new DisplayPage);
  sheet.Add("Units", new UnitsPage);
  sheet.Add("Time scale", new TimeScalePage);
  sheet.Add("Sync", new TSyncPage);
  sheet.SetOpenPage(open);
  return sheet.Execute();
}

// The general page shows the document manager's switches: the dialog runs
// on a thread with a document manager of its own, as the tests run it.
void RunGeneralPage() {
  UINT const pointerMessage = GetUIThreadData()->WindowPtrMessage;
  std::thread([pointerMessage] {
    TDocManager manager("PreferencesShowcase", nullptr, false, 0, 0, 0, false, false);
    GetUIThreadData()->WindowPtrMessage = pointerMessage;
    Showcase::TLanguage language;
    TDocManager::SetLanguage(9);
    OpenPreferencesDialog();
  }).join();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command, int) {
  VeryFirstInit(nullptr);
  TApplication app("PreferencesShowcase");
  GraphicsTest::TCommonRscScope resources;
  Showcase::TLanguage language;
  ::InitCommonControls();
  std::string const mode = command && *command ? command : "general";
  int result = 0;
  if (mode == "general") {
    RunGeneralPage();
  } else {
    result = RunFurtherPage(mode);
  }
  ::ExitProcess(static_cast<UINT>(result));
}
