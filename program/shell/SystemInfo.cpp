/*
 * Builds a text about the computer with a library loaded for the call, and shows it in a dialog
 * that can copy it. BuildSystemReport finds the entry, calls it and puts a heading before the
 * text, while two holder objects free text and library on whichever path returns. The dialog keeps
 * the finished report, so copying gives exactly the text shown and does not run the library again.
 * The library path is one shared static, so a change to it applies to later reports.
 */
#include "program/shell/SystemInfo.h"

#include "framework/dialogs/SmallDialogControls.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/OutsideServices.h"
#include "program/shell/ProgramIdentity.h"

#include <windows.h>

#include <cstdlib>

char const* const kSystemInfoPatterns[] = {"<break>",
                                           "<app>*.exe",
                                           "<app>*.dll",
                                           "<app>system\\*.dll",
                                           "<app>system\\plugins\\*.dll",
                                           "<break>",
                                           "<system>wnaspi32.dll",
                                           "<system>ASPI32.sys",
                                           "<system>vobhw.dll",
                                           "<system>asapi.dll",
                                           "<system>drivers\\asapi.sys",
                                           "<system>IOSUBSYS\\*.vxd",
                                           nullptr};

namespace {

TFileName& LibraryPath() {
  static TFileName path;
  return path;
}

// The library for one report: freed however the report ends.
class TLoadedLibrary {
public:
  // A failed load leaves Module null, which Entry and the destructor both test.
  explicit TLoadedLibrary(TFileName const& name)
      : Module(::LoadLibraryW(reinterpret_cast<wchar_t const*>(name.GetName().c_str()))) {}
  ~TLoadedLibrary() {
    if (Module) {
      ::FreeLibrary(Module);
    }
  }
  // A copy would free the same library twice; the text holder below forbids copying for the same
  // reason.
  TLoadedLibrary(TLoadedLibrary const&) = delete;
  TLoadedLibrary& operator=(TLoadedLibrary const&) = delete;
  // The pointer is usable only while this object lives, since the destructor may unload the code
  // behind it.
  TGetSystemInformation Entry() const {
    return Module ? reinterpret_cast<TGetSystemInformation>(
                        reinterpret_cast<void (*)()>(::GetProcAddress(Module, kSystemInfoEntry)))
                  : nullptr;
  }

private:
  HMODULE Module;
};

// The text the library made, freed with the runtime's free as it was made
// with the runtime's realloc.
class TLibraryText {
public:
  explicit TLibraryText(char* text) : Text(text) {}
  // free accepts null, so a library that gave no text needs no test here.
  ~TLibraryText() { std::free(Text); }
  TLibraryText(TLibraryText const&) = delete;
  TLibraryText& operator=(TLibraryText const&) = delete;
  char const* Get() const { return Text; }

private:
  char* Text;
};

} // namespace

// The id must match exactly: 9 gives English, but 1033 falls through to Unknown.
char const* LanguageName(int language) {
  switch (language) {
  case 9:
    return "English";
  case 12:
    return "French";
  case 7:
    return "German";
  case 17:
    return "Japanese";
  default:
    return "Unknown";
  }
}

void SetSystemInfoLibraryPath(TFileName const& path) {
  LibraryPath() = path;
}

TString<char> BuildSystemReport() {
  TWaitCursor const wait;
  TFileName const name = LibraryPath().IsEmpty()
                             ? TFileName::CreateApplicationRelative(kSystemInfoLibrary)
                             : LibraryPath();
  // Declared before the text on purpose of order: locals are destroyed in reverse, so the text is
  // freed first and the library unloaded last.
  TLoadedLibrary const library(name);
  TGetSystemInformation const entry = library.Entry();
  if (entry == nullptr) {
    return TString<char>();
  }
  TLibraryText const text(entry(&std::realloc, -1, kSystemInfoPatterns));
  // Leaving before the heading is built keeps the report truly empty, so a caller can test for it.
  if (text.Get() == nullptr) {
    return TString<char>();
  }
  TString<char> report(kProgramName);
  report += " ";
  report += kProgramVersion;
  report += " - ";
  report += LanguageName(TDocManager::GetLanguage());
  report += "\r\n\r\n";
  report += text.Get();
  return report;
}

// --- Dialog ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TSystemInfo, Dialog)
EV_COMMAND(kSystemInfoCopy, CmCopy), END_RESPONSE_TABLE;

TSystemInfo::TSystemInfo(TWindow* parent) : Dialog(parent, kSystemInfoDialog, GetLocalizedRsc()) {
  SetIdentity("SystemInfo");
  CreateBitmapButton(IDOK, ProgramBitmap::Close);
  CreateEditControl(kSystemInfoReport, "");
  SetFocusedControl(IDOK);
}

void TSystemInfo::SetupWindow() {
  Dialog::SetupWindow();
  // Kept in the member because CmCopy takes the text from there and not from the edit control.
  Report = BuildSystemReport();
  SetText(kSystemInfoReport, Report, true);
  // Puts the caret at the start with nothing selected, so the report is shown from its top.
  SendDlgItemMessageA(kSystemInfoReport, EM_SETSEL, 0, 0);
  SetFixedWidthFontForControl(kSystemInfoReport);
}

void TSystemInfo::CmCopy() {
  OutsideServices().CopyText(Report.c_str());
}

void ShowSystemInfoDialog(TWindow* parent) {
  TSystemInfo dialog(parent);
  dialog.Execute();
}
