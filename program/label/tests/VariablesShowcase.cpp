// Shows the dialogs of the text variables for a person to look at, one scene
// per run, chosen by the first argument:
//   variables  the variables dialog on a set with headings, personal entries
//              and a custom group, its editable cells coloured, its preset box
//              titled with the loaded preset;
//   menu       the same dialog with the preset box's menu open and the
//              submenu of a sub-folder of presets open;
//   formats    the display formats dialog with the track-time examples open;
//   chooser    the variable chooser with a variable selected;
//   track      the track-number dialog; index  its second-number form.
#include "foundation/files/TFileName.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "kits/arbolis/SftTree.h"
#include "program/label/TGetTextVariableDialog.h"
#include "program/label/TTextVariablesDialog.h"
#include "program/label/TVariableFormatsDialog.h"
#include "program/label/VariableLists.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

using TText = TString<unsigned short>;

using Showcase::ProgramFolder;

TUserVariable Custom(int group, int type, char const* code, char const* description,
                     char const* text) {
  TUserVariable variable;
  variable.Type = type;
  variable.FixedId = kCustomVariableId;
  variable.Group = group;
  variable.Code = TText(code);
  variable.Description = TText(description);
  variable.Text = TText(text);
  return variable;
}

// A set as a person keeps one: personal entries, a group of their own, and
// the values of a CD that the list does not show.
void FillSet(TUserVariableSet& set) {
  set.AddBuiltInVariables();
  struct TValue {
    char const* Code;
    char const* Text;
  } const values[] = {
      {"%Name%", "Ann Holm"},
      {"%Company%", "Echo Studio"},
      {"%Email%", "ann@echo.example"},
      {"%Phone%", "+45 3312 0000"},
      {"%Copyright%", "(c) 2026 Echo"},
      {"%Project%", "Night drive"},
      {"%CdTitle%", "Live at the harbour"},
  };
  for (TValue const& value : values) {
    set.FindByCode(TText(value.Code).c_str())->Text = TText(value.Text);
  }
  int const band = set.NextGroupId();
  set.Append(Custom(band, kGroupHeading, "", "Band", ""));
  set.SetGroupName(band, "Band");
  set.Append(Custom(band, kUserText, "%Drummer%", "Drummer", "Jo Berg"));
  set.Append(Custom(band, kUserText, "%Singer%", "Singer", "Mia Lund"));
  set.SortCanonical();
}

// Preset files for the box's menu, one of them in a sub-folder.
void WritePresets(TUserVariableSet& set) {
  std::string const base = set.PresetFolder.GetName().to_astr().c_str();
  for (char const* name : {"Studio", "Live", "Tours\\Spring", "Tours\\Autumn"}) {
    TUserVariableSet copy(set);
    copy.Save(TFileName((base + "\\" + name + ".dat").c_str()), false, false);
  }
  set.Load(TFileName((base + "\\Studio.dat").c_str()), true);
}

UINT_PTR g_timer = 0;
std::string g_scene;

int RowOf(TVariableListBase& list, char const* code) {
  int const count = SftTree_GetCount(list.GetHandle());
  for (int row = 0; row < count; ++row) {
    TUserVariable const* variable = list.GetRowVariable(row);
    if (variable != nullptr && variable->Code.to_astr().c_str() == std::string(code)) {
      return row;
    }
  }
  return 0;
}

struct TFind {
  char const* Title;
  HWND Found;
};

BOOL CALLBACK FindTitledWindow(HWND window, LPARAM data) {
  auto& find = *reinterpret_cast<TFind*>(data);
  char text[128] = {};
  GetWindowTextA(window, text, sizeof text);
  if (IsWindowVisible(window) && std::string(text) == find.Title) {
    find.Found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindTitled(char const* title) {
  TFind find{title, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), FindTitledWindow, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

void CALLBACK OpenSubFolder(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  // Past the three commands to the sub-folder, listed first, and into it.
  for (int i = 0; i < 4; ++i) {
    GraphicsTest::PressKey(VK_DOWN);
  }
  GraphicsTest::PressKey(VK_RIGHT);
}

void CALLBACK Arrange(HWND, UINT, UINT_PTR timer, DWORD) {
  // The pointer rests off the lists, so no cell tip covers them.
  SetCursorPos(1000, 740);
  if (g_scene == "variables" || g_scene == "menu") {
    HWND const window = FindTitled("Text variables");
    if (window == nullptr) {
      return;
    }
    KillTimer(nullptr, timer);
    auto* dialog = dynamic_cast<TTextVariablesDialog*>(GetWindowPtr(window));
    TTextVariableList& list = *dialog->GetList();
    list.SelectRow(RowOf(list, "%Drummer%"));
    list.SetFocus();
    dialog->ExecuteRules();
    if (g_scene == "menu") {
      HWND const box = GetDlgItem(window, kVariablesPresetBox);
      SetTimer(nullptr, 0, 400, OpenSubFolder);
      SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 8));
    }
  } else if (g_scene == "formats") {
    HWND const window = FindTitled("Display formats");
    if (window == nullptr) {
      return;
    }
    KillTimer(nullptr, timer);
    SendDlgItemMessageA(window, kTrackTimeFormatList, CB_SHOWDROPDOWN, TRUE, 0);
  } else if (g_scene == "chooser") {
    HWND const window = FindTitled("Insert a text variable");
    if (window == nullptr) {
      return;
    }
    KillTimer(nullptr, timer);
    auto* chooser = dynamic_cast<TGetTextVariableDialog*>(GetWindowPtr(window));
    chooser->GetList()->SelectRow(RowOf(*chooser->GetList(), "%TrkTitle()%"));
    chooser->GetList()->SetFocus();
    chooser->ExecuteRules();
  } else {
    KillTimer(nullptr, timer);
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("VariablesShowcase");
  Showcase::TLanguage language;
  g_scene = __argc > 1 ? __argv[1] : "variables";
  TUserVariableSet set;
  FillSet(set);
  set.SetVariable(kTrackTitleId, 0, TText("Harbour lights").c_str(), 0);
  g_timer = SetTimer(nullptr, 0, 300, Arrange);
  if (g_scene == "variables" || g_scene == "menu") {
    WritePresets(set);
    RunTextVariablesDialog(nullptr, set);
  } else if (g_scene == "formats") {
    TVariableFormats formats;
    RunVariableFormatsDialog(nullptr, formats);
  } else if (g_scene == "chooser") {
    TString<char> text;
    ChooseTextVariable(nullptr, text, set, true, true);
  } else {
    AskTrackNumber(nullptr, g_scene == "index");
  }
  return 0;
}
