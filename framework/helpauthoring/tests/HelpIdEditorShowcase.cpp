// The help-id editor of the screenshot: a token in its field, the PLENA and
// BREVA editions ticked, a title and an RTF file.
#include "foundation/files/TFileName.h"
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/helpauthoring/TDialogEditHelpId.h"
#include "framework/valueedit/TStringEditControl.h"
#include "framework/window/TUIThreadData.h"

#include <windows.h>

#include <string>

namespace {

std::string ProgramFile(char const* relative) {
  return TFileName::CreateApplicationRelative(relative).GetName().to_astr().c_str();
}

class TShowcaseEditor : public TDialogEditHelpId {
public:
  // The null record makes this a control that has no entry in the table yet, so the token shown
  // comes from the text passed here.
  TShowcaseEditor(TDocManager& manager, HELPINFO const& info)
      : TDialogEditHelpId(nullptr, manager, TString<char>("IDH_cover_title"), nullptr, 7, &info) {}

  // The editor runs without a modal loop of its own here, so both ways of closing it, the window's
  // close and Cancel, must post the quit message that ends WinMain's pump. The base class still
  // handles the message afterwards.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_CLOSE || (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
      ::PostQuitMessage(0);
    }
    return TDialogEditHelpId::WindowProc(msg, wParam, lParam);
  }
};

void SetField(HWND dialog, TWindow& any, int id, char const* text) {
  // The lookup turns a window handle into the framework's object for it. A control that is no
  // TStringEditControl gives null and is left as it is.
  if (auto* const field =
          dynamic_cast<TStringEditControl*>(any.GetWindowPtr(::GetDlgItem(dialog, id)))) {
    field->SetText(TString<char>(text).to_wstr(), false, false, false);
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  GraphicsTest::LoadEnglishStrings();
  auto* const app = new TDocManager("HelpIdEditorShowcase");
  GraphicsTest::TCommonRscScope resources;
  TModule english(ProgramFile("system\\EnglishRsc_Kv.dll").c_str(), true, true);
  SetLocalizedRsc(&english, false);

  // The braces zero the members not set below, so the request has no item handle and no mouse
  // position.
  HELPINFO info{};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = 101;
  TShowcaseEditor editor(*app, info);
  editor.Create();
  HWND const handle = editor.GetHandle();
  ::SetWindowPos(handle, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::CheckDlgButton(handle, kHelpIdFirstEdition, BST_CHECKED);
  ::CheckDlgButton(handle, kHelpIdFirstEdition + 2, BST_CHECKED);
  // The fields can be filled only after Create, since their windows do not exist before it.
  SetField(handle, editor, kHelpIdTitle, "The cover's title");
  SetField(handle, editor, kHelpIdKeywords, "cover;title");
  SetField(handle, editor, kHelpIdRtfFile, "C:\\Help\\Project\\English\\Labels.rtf");
  ::ShowWindow(handle, SW_SHOW);
  ::SetForegroundWindow(handle);
  GraphicsTest::PumpUntilQuit(handle);
  editor.Destroy(IDCANCEL);
  // english is a local of this function, so the global setting must stop pointing at it before the
  // return destroys it.
  SetLocalizedRsc(nullptr, false);
  NotifyStringTable(nullptr, 0);
  return 0;
}
