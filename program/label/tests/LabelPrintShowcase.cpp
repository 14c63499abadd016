// Shows label printing's dialogs for a person to look at, one scene per run
// (the first argument), over a label view whose front has three positions:
// "print" the print dialog with two positions chosen; "preview" its print
// preview; "preview-back" and "preview-disc" the print preview of the back
// (two of its three positions) and of the disc; "back", "front" and "disc"
// the page-layout dialog of each kind (the second of the back's and front's
// three positions current); "calibration" the printer calibration dialog;
// "templates" the templates dialog over the shipped templates; "chooser" the
// document chooser over three projects; "input" the input box; "openmodes"
// the label file dialog with its open modes (the copy checked, the emptied
// one disabled); "level" a level field in a small dialog. The printing
// scenes need the PostScript test printer of the tests' prefix.
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TApplication.h"
#include "program/label/LabelPrinting.h"
#include "program/label/TCalibratePrinterDialog.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelPageLayoutDialog.h"
#include "program/label/TLabelTemplateDialog.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelView.h"
#include "program/label/tests/ShellDialogScenes.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <string>

namespace {

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("LabelPrintShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

std::string g_scene;
TLabelView* g_view = nullptr;
TLabelDocument* g_document = nullptr;

bool IsPrintDialog(HWND window) {
  return GetDlgItem(window, kPrintCopies) != nullptr;
}

bool IsLayoutDialog(HWND window) {
  return dynamic_cast<TLabelPageLayoutDialog*>(GetWindowPtr(window)) != nullptr;
}

struct TSearch {
  bool (*Accepts)(HWND);
  HWND Found;
};

// Named: the system calls it with its own (stdcall) convention on i686.
BOOL CALLBACK AcceptShown(HWND window, LPARAM data) {
  auto* const search = reinterpret_cast<TSearch*>(data);
  if (IsWindowVisible(window) && search->Accepts(window)) {
    search->Found = window;
    return FALSE;
  }
  return TRUE;
}

// The thread's visible top window that accepts says yes to, or null.
HWND FindShown(bool (*accepts)(HWND)) {
  TSearch search{accepts, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), &AcceptShown, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// Once the print dialog is up: a second position chosen, or the preview.
void CALLBACK InPrintDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND const dialog = FindShown(&IsPrintDialog);
  if (dialog == nullptr) {
    return;
  }
  KillTimer(nullptr, timer);
  auto* const print = dynamic_cast<TLabelPrintDialog*>(GetWindowPtr(dialog));
  if (print == nullptr) {
    return;
  }
  TLabelPageLayoutPreview& preview = *print->GetPreview();
  RedrawWindow(preview.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (preview.PositionRects.size() > 2) {
    TRect const& third = preview.PositionRects[2];
    SendMessageA(preview.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM((third.left + third.right) / 2, (third.top + third.bottom) / 2));
    SendMessageA(preview.GetHandle(), WM_LBUTTONUP, 0,
                 MAKELPARAM((third.left + third.right) / 2, (third.top + third.bottom) / 2));
  }
  if (g_scene.rfind("preview", 0) == 0) {
    PostMessageA(dialog, WM_COMMAND, kPrintPreview, 0);
  }
}

// Once the page-layout dialog is up: its second position made current.
void CALLBACK InLayoutDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND const dialog = FindShown(&IsLayoutDialog);
  if (dialog == nullptr) {
    return;
  }
  KillTimer(nullptr, timer);
  TLabelPageLayoutPreview& preview =
      *dynamic_cast<TLabelPageLayoutDialog*>(GetWindowPtr(dialog))->GetPreview();
  RedrawWindow(preview.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  if (preview.PositionRects.size() > 1) {
    TRect const& second = preview.PositionRects[1];
    LPARAM const at = MAKELPARAM(second.left + 4, second.top + 4);
    SendMessageA(preview.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(preview.GetHandle(), WM_LBUTTONUP, 0, at);
  }
}

void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  TLabelView& view = *g_view;
  if (g_scene == "preview-back") {
    view.ShowUnit(kCaseBack);
  } else if (g_scene == "preview-disc") {
    view.ShowUnit(kDisc);
  }
  if (g_scene == "print" || g_scene.rfind("preview", 0) == 0) {
    SetTimer(nullptr, 0, 300, InPrintDialog);
    view.PrintLabel();
  } else if (g_scene == "back" || g_scene == "front" || g_scene == "disc") {
    SetTimer(nullptr, 0, 300, InLayoutDialog);
  }
  if (g_scene == "back") {
    EditUnitPageLayout(nullptr, g_document->Back);
  } else if (g_scene == "front") {
    EditUnitPageLayout(nullptr, g_document->Front);
  } else if (g_scene == "disc") {
    EditUnitPageLayout(nullptr, g_document->Disc);
  } else if (g_scene == "calibration") {
    CalibratePrinter(view.GetPrinter());
  } else if (g_scene == "templates") {
    RunLabelTemplateDialog(1, g_document->Variables, false);
  } else {
    RunShellDialogScene(g_scene, g_view);
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  g_scene = __argc > 1 ? __argv[1] : "print";

  MDIClient* const client = Showcase::ShowDesktop(1000, 740).Client;

  g_document = CreateLabelDocument(TUserVariableSet());
  g_document->Options.PrintCropMarks = true;
  g_document->Options.PrintFrameLines = true;
  g_document->Front.PageLayout.Positions = {TSize(200, 200), TSize(200, 1450), TSize(500, 1600)};
  g_document->Back.PageLayout.Positions = {TSize(100, 150), TSize(100, 1500), TSize(600, 2000)};
  g_view = static_cast<TLabelView*>(CreateLabelViewWindow(*g_document, nullptr, 0));
  HWND const child = g_view->GetChild()->GetHandle();
  SendMessageA(client->GetHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
  SetTimer(nullptr, 0, 600, Act);

  return Showcase::RunMessageLoop(app);
}
