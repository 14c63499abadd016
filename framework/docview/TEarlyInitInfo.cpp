#include "framework/docview/TEarlyInitInfo.h"

#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/TString.h"
#include "framework/graphics/TGdiBase.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

#include <windows.h>

namespace {

TEarlyInitInfo* gEarlyInitInfo = nullptr;

// A path without a drive is taken relative to the program's folder.
TString<char> ProgramRelative(char const* path) {
  TString<char> text(path);
  if (text.GetLength() >= 2 && text[1] == ':') {
    return text;
  }
  char program[MAX_PATH + 1];
  DWORD const n = GetModuleFileNameA(nullptr, program, MAX_PATH);
  program[n < MAX_PATH ? n : 0] = 0;
  TString<char> folder(program);
  long const slash = folder.FindLast('\\');
  folder.KeepLeft(slash + 1);
  return folder + text;
}

// The first entry of the language or the terminating one; when its file is
// missing, the terminating entry's file with the first entry's language.
TLanguageFile const* ChooseEntry(TLanguageFile const* table, int& language) {
  TLanguageFile const* chosen = table;
  while (chosen->Language != 0 && chosen->Language != language) {
    ++chosen;
  }
  if (GetFileAttributesA(ProgramRelative(chosen->Path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    language = table->Language;
    while (chosen->Language != 0) {
      ++chosen;
    }
  }
  return chosen;
}

} // namespace

bool VeryFirstInit(TEarlyInitInfo* info) {
  gEarlyInitInfo = info;
  TUIThreadData* const data = GetUIThreadData();
  if (data == nullptr) {
    return true;
  }
  if (data->WindowPtrMessage == 0) {
    // The whole pointer-sized handle: two programs never share the name.
    TString<char> name;
    name.Format("QzGetWindowPtr(%I64X)",
                static_cast<unsigned long long>(
                    reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr))));
    data->WindowPtrMessage = RegisterWindowMessageA(name.c_str());
  }
  data->EarlyInitInfo = info;
  // Graphics state first: the resource modules and everything after them may
  // already paint.
  InitThreadGdiResources();
  if (info == nullptr) {
    return true;
  }
  data->NoMdiTabs = info->NoMdiTabs;
  data->SlipCloseBox = info->SlipCloseBox;
  if (info->CommonResourceDll) {
    auto* const common = new TModule(ProgramRelative(info->CommonResourceDll).c_str(), true, true);
    SetCommonRsc(common, true);
    SetGlobalCommonRsc(common);
  }
  int language = static_cast<int>(GetSystemDefaultLCID() & 0x3FF);
  if (info->ResourceDlls) {
    TLanguageFile const* const entry = ChooseEntry(info->ResourceDlls, language);
    auto* const localized = new TModule(ProgramRelative(entry->Path).c_str(), true, true);
    SetLocalizedRsc(localized, true);
    SetGlobalLocalizedRsc(localized);
    NotifyLocalizedStringDll(localized->GetHandle());
  }
  data->LanguageId = language;
  return true;
}

TEarlyInitInfo* GetEarlyInitInfo() {
  return gEarlyInitInfo;
}
