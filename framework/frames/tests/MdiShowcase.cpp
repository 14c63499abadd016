// The MDI shell of the screenshot: the main frame on the document manager's
// desktop, a menu bar with File and Window, three document children with
// distinct titles, cascaded, the last one active with its menu merged and
// its fold and drag buttons in the caption, and a command hint in the status
// bar.
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TView.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TMenuDescr.h"

#include <windows.h>

#include <initializer_list>
#include <string>

namespace {

constexpr int kCmOpen = 100;

class TShowcaseFrame : public FrameWindow {
public:
  explicit TShowcaseFrame(TMDIClient& client) : FrameWindow("Carvossa", TResId(0), client, true) {}
  TString<char> OnHintMessage(int id) override {
    return TString<char>(id == kCmOpen ? "Opens an existing label" : "");
  }
};

class TShowcaseView : public TWindow, public TView {
public:
  explicit TShowcaseView(TDocument& doc) : TWindow(nullptr, "view"), TView("Label", doc, this) {}
};

HMENU AddPopup(HMENU bar, char const* name,
               std::initializer_list<std::pair<UINT, char const*>> items) {
  HMENU const popup = CreatePopupMenu();
  for (auto const& item : items) {
    AppendMenuA(popup, MF_STRING, item.first, item.second);
  }
  AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), name);
  return popup;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  auto* const app = new TDocManager("MdiShowcase");
  auto* const client = new MDIClient;
  auto* const frame = new TShowcaseFrame(*client);
  frame->Create();

  HMENU const bar = CreateMenu();
  AddPopup(bar, "&File", {{kCmOpen, "&Open..."}, {kCmSave, "&Save"}, {kCmClose, "&Close"}});
  // Groups: File, the child's (empty here), Window.
  AppendMenuA(bar, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(bar, MF_SEPARATOR, 0, nullptr);
  AddPopup(bar, "&Window", {{kCmCascade, "&Cascade"}, {kCmTile, "&Tile"}});
  TMenuDescr frameMenu(bar, 0, 0, 0, 0, 0, 0, 0, 0);
  frame->SetMenuDescr(&frameMenu);
  frame->RestoreMenu();
  frame->MoveWindow(40, 30, 760, 560, true);
  ShowWindow(frame->GetHandle(), SW_SHOWNORMAL);

  HMENU const childBar = CreateMenu();
  AddPopup(childBar, "&Label", {{400, "&Properties"}, {401, "&Print"}});
  TMenuDescr childMenu(childBar, 0, 1, 0, 0, 0, 0, 0, 0);
  TDocument* documents[3];
  char const* const titles[3] = {"Front cover.cda", "Back cover.cda", "Disc.cda"};
  for (int i = 0; i < 3; ++i) {
    documents[i] = new TDocument(app);
    documents[i]->SetTitle(titles[i]);
    // The active one carries the fold and drag buttons in its caption.
    bool const buttons = i == 2;
    auto* const child = new MDIChild(new TShowcaseView(*documents[i]), buttons, buttons);
    child->SetMenuDescr(&childMenu);
    child->Create();
  }
  client->CascadeChildren();

  // A command hint as the menu shows it.
  HMENU const file = GetSubMenu(GetMenu(frame->GetHandle()), 0);
  SendMessageA(frame->GetHandle(), WM_MENUSELECT, MAKEWPARAM(kCmOpen, MF_STRING),
               reinterpret_cast<LPARAM>(file));
  SendMessageA(frame->GetHandle(), WM_ENTERIDLE, MSGF_MENU, 0);

  GraphicsTest::PumpUntilQuit();
  frame->SetMenuDescr(nullptr);
  delete frame;
  for (TDocument* document : documents) {
    delete document;
  }
  delete app;
  return 0;
}
