// Shows the preset box as a person uses it: a dialog with the box, its popup
// open over a preset folder with a sub-folder, and that sub-folder's submenu
// opened from the keyboard.
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/dialogs/Dialog.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/TPresetBox.h"
#include "program/shell/TPresetObject.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Keeps everything up to and including the last backslash, so names can be appended directly.
// Without a backslash, rfind gives npos, adding 1 wraps to 0 and the result is empty.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string const folder(path);
  return folder.substr(0, folder.rfind('\\') + 1);
}

class TShowcasePreset : public TPresetObject {
public:
  explicit TShowcasePreset(std::string const& folder)
      : TPresetObject("ShowcasePreset", TFileName(folder.c_str()),
                      reinterpret_cast<unsigned short const*>(u"lpl")) {}
  // Reads no values: the answer is just whether the group could be entered.
  bool RestoreState(TTaggedInputStream& in, long, char const* group, int index) override {
    TGroupVisit const visit(in);
    return in.MoveDown(group, index);
  }
  void WriteState(TTaggedOutputStream& out, long, char const* group, int index) const override {
    TGroupVisit const visit(out);
    out.MoveDown(group, index);
    WriteFileName(out, kBaseGroup, index);
  }
};

// Timer procedures get no pointer of the caller's, so the box is reached through this global. The
// TShowcase constructor sets it before SetupWindow starts the first timer.
TPresetBox* g_box = nullptr;

void Press(WORD key) {
  GraphicsTest::PressKey(key);
}

// Inside the open popup: down to the sub-folder (the fourth item that is no
// separator: the tree puts folders first) and into it.
void CALLBACK OpenSubFolder(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer repeats until it is killed. Without this the keys would be pressed again every 600 ms.
  KillTimer(nullptr, timer);
  for (int i = 0; i < 4; ++i) {
    Press(VK_DOWN);
  }
  Press(VK_RIGHT);
}

void CALLBACK ClickBox(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  // Started before the click, because an open popup menu holds its caller until it closes. The
  // menu's own message loop then delivers the timer.
  SetTimer(nullptr, 0, 600, &OpenSubFolder);
  g_box->OnComboClick();
}

class TShowcase : public Dialog {
public:
  explicit TShowcase(TShowcasePreset& preset) : Dialog(nullptr, 600, GetDefModule()) {
    g_box = CreatePresetBox(this, 101, &preset, nullptr, false);
  }

protected:
  // Starts the chain once the dialog is up: ClickBox after 800 ms opens the popup, and
  // OpenSubFolder 600 ms later walks into the sub-folder.
  void SetupWindow() override {
    Dialog::SetupWindow();
    g_box->SetComboTitle(g_box->Preset->Title.c_str());
    ShowWindow(SW_SHOW);
    ::SetTimer(nullptr, 0, 800, &ClickBox);
  }
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("PresetsShowcase");
  GraphicsTest::TCommonRscScope resources;
  std::ifstream in(ProgramFolder() + "system\\EnglishKv.str", std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration. The string lives to
  // the end of WinMain, as the two calls below receive bare pointers into it.
  std::string const strings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  NotifyStringTable(reinterpret_cast<TStringEntry const*>(strings.data()), strings.size());
  BindLocalizedTexts(strings.data());
  TModule language((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
  SetLocalizedRsc(&language, false);

  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  std::string const folder = std::string(temp) + "PresetsShowcase";
  TShowcasePreset preset(folder);
  // Two of the names lie under Letter, which gives the popup the sub-folder that OpenSubFolder
  // enters.
  for (char const* name :
       {"Two on a sheet.lpl", "Letter\\US Letter.lpl", "Letter\\Legal.lpl", "Case back A4.lpl"}) {
    preset.Save(TFileName((folder + "\\" + name).c_str()), false, true);
  }
  preset.SaveLast();
  TShowcase showcase(preset);
  int const result = GraphicsTest::RunShowcase(showcase);
  // Taken back while language still exists; the module object is destroyed when WinMain returns.
  SetLocalizedRsc(nullptr, false);
  return result;
}
