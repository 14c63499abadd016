// The document/view shell of the screenshot: the main frame with two text
// documents in MDI children, the second one changed (its caption ends with
// " *"), and the File menu dropped down with a favourite in its favourites
// submenu and the numbered recent files. The menu is opened, closed and
// opened again, as a person looking for a file does: the second opening
// rebuilds the history block.
#include "foundation/files/TFile.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TView.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TMenuDescr.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Each timer step kills its own timer and starts the next one: kMenuTimer opens the menu,
// kCloseTimer follows 400 ms later, kReopenTimer 300 ms after that, and kFavouritesTimer another
// 400 ms on. WindowProc tells the steps apart by wParam alone, so the ids must stay distinct.
constexpr UINT_PTR kMenuTimer = 1;
constexpr UINT_PTR kFavouritesTimer = 3;
constexpr UINT_PTR kCloseTimer = 4;
constexpr UINT_PTR kReopenTimer = 5;
constexpr int kCmOpen = 100;

class TLabelView : public TWindow, public TView {
public:
  // TWindow comes first in the list of bases, so the window part is already constructed when TView
  // is handed this.
  explicit TLabelView(TDocument& doc) : TWindow(nullptr, "label"), TView("Label", doc, this) {}
};

class TLabelTemplate : public TDocTemplate {
public:
  TLabelTemplate()
      : TDocTemplate("Label", "tst",
                     TDocTemplateData::LivesByViews | TDocTemplateData::RecentList) {
    // The base takes the address of the pointer, not the text, so Filter and DisplayName are
    // members that live as long as the template does.
    OpenFilterText = &Filter;
    TypeTexts[0] = &DisplayName;
  }
  TDocument* OpenDoc(TFileName const& name, DocMemento const*, bool withView, bool, bool, bool,
                     void*) override {
    auto* const doc = new TDocument(*this, &name, nullptr);
    if (withView) {
      CreateView(*doc, nullptr);
    }
    return doc;
  }
  TView* CreateView(TDocument& document, ViewMemento const*) override {
    // The MDI child made around the view is not kept here; WinMain reaches it again through the
    // document's GetFrameWindow().
    auto* const view = new TLabelView(document);
    (new MDIChild(view))->Create();
    return view;
  }

private:
  char const* Filter = "Labels|*.tst";
  char const* DisplayName = "Labels";
};

class TShowcaseFrame : public FrameWindow {
public:
  explicit TShowcaseFrame(TMDIClient& client) : FrameWindow("Carvossa", TResId(0), client, true) {}

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Both openings share this branch and differ only in the step that follows. The next timer is
    // started before the menu opens, because the menu runs a message loop of its own, which still
    // delivers WM_TIMER to this procedure. The command is posted, not sent, so that this handler
    // returns before that loop begins.
    if (msg == WM_TIMER && (wParam == kMenuTimer || wParam == kReopenTimer)) {
      ::KillTimer(GetHandle(), wParam);
      ::SetTimer(GetHandle(), wParam == kMenuTimer ? kCloseTimer : kFavouritesTimer, 400, nullptr);
      // Drops the File menu down as its access key does.
      ::PostMessageA(GetHandle(), WM_SYSCOMMAND, SC_KEYMENU, 'f');
      return 0;
    }
    if (msg == WM_TIMER && wParam == kCloseTimer) {
      ::KillTimer(GetHandle(), kCloseTimer);
      ::SetTimer(GetHandle(), kReopenTimer, 300, nullptr);
      // The first Escape closes the dropped menu, the second leaves the menu bar. With only one,
      // the bar would still be in menu mode when kReopenTimer asks for the File menu again.
      for (WORD key : {VK_ESCAPE, VK_ESCAPE}) {
        GraphicsTest::PressKey(key);
      }
      return 0;
    }
    // A menu opened from the keyboard starts on its first item, so three downs go from "Open..."
    // over "Save" and "Save as..." to "Favourites", and the right arrow opens its submenu. An item
    // added above "Favourites" needs one more VK_DOWN here.
    if (msg == WM_TIMER && wParam == kFavouritesTimer) {
      ::KillTimer(GetHandle(), kFavouritesTimer);
      // Down to the favourites and into their submenu, as a person would.
      for (WORD key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT}) {
        GraphicsTest::PressKey(key);
      }
      return 0;
    }
    return FrameWindow::WindowProc(msg, wParam, lParam);
  }
};

std::string WriteFile(std::string const& folder, std::string const& name) {
  std::string const path = folder + "\\" + name;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before its path is returned. The contents do not matter, since TLabelTemplate::OpenDoc does
  // not read them.
  std::ofstream(path) << name;
  return path;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  // The program's English texts: the exit item's caption, "Untitled".
  GraphicsTest::LoadEnglishStrings();

  // Static, so that the template outlives the manager deleted below and the documents that were
  // constructed with a reference to it.
  static TLabelTemplate kind;
  auto* const app = new TDocManager("DocViewShowcase");
  app->SetGroupHistoryByTemplate(false);
  auto* const client = new MDIClient;
  auto* const frame = new TShowcaseFrame(*client);
  frame->SetFlag(TWindow::FlagMainWindow);
  frame->Create();

  HMENU const bar = ::CreateMenu();
  HMENU const file = ::CreatePopupMenu();
  HMENU const favourites = ::CreatePopupMenu();
  ::AppendMenuA(favourites, MF_STRING, kCmAddFavourite, "&Add to favourites");
  ::AppendMenuA(file, MF_STRING, kCmOpen, "&Open...");
  ::AppendMenuA(file, MF_STRING, kCmSave, "&Save");
  ::AppendMenuA(file, MF_STRING, kCmSaveAs, "Save &as...");
  ::AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(favourites), "&Favourites");
  ::AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(file, MF_STRING, kCmExitItem, "E&xit");
  ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  ::AppendMenuA(bar, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(bar, MF_SEPARATOR, 0, nullptr);
  HMENU const window = ::CreatePopupMenu();
  ::AppendMenuA(window, MF_STRING, kCmCascade, "&Cascade");
  ::AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
  TMenuDescr frameMenu(bar, 0, 0, 0, 0, 0, 0, 0, 0);
  frame->SetMenuDescr(&frameMenu);
  frame->RestoreMenu();
  frame->MoveWindow(40, 30, 760, 560, true);
  ::ShowWindow(frame->GetHandle(), SW_SHOWNORMAL);

  char temp[MAX_PATH] = "";
  ::GetTempPathA(MAX_PATH, temp);
  // GetTempPathA ends its answer with a backslash, so the folder name follows directly. A folder
  // left by an earlier run is used again: the failure of CreateDirectoryA is ignored and WriteFile
  // overwrites the files.
  std::string const folder = std::string(temp) + "DocViewShowcase";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  std::vector<std::string> files;
  char const* const titles[] = {"Summer mix.tst",  "Live at the hall.tst", "Demo tape.tst",
                                "Road trip.tst",   "Piano works.tst",      "Choir.tst",
                                "Night drive.tst", "Rehearsal.tst",        "Old records.tst",
                                "Radio show.tst",  "Wedding.tst",          "Archive.tst"};
  for (char const* title : titles) {
    files.push_back(WriteFile(folder, title));
  }
  TFileHistorian& history = app->GetFileHistorian();
  for (std::string const& name : files) {
    history.AddRecentFile(name.c_str(), "Label", false);
  }
  history.AddFavouriteFile(WriteFile(folder, "Best of the year.tst").c_str(), "Label");

  app->OpenProperDocument(TFileName(WriteFile(folder, "Front cover.tst").c_str()), nullptr,
                          nullptr);
  TDocument* const changed = app->OpenProperDocument(
      TFileName(WriteFile(folder, "Back cover.tst").c_str()), nullptr, nullptr);
  if (changed) {
    // The flag is set first and the captions are refreshed after it, so that the " *" shows in the
    // child's title.
    changed->SetChanged(true);
    changed->UpdateViewTitles();
  }
  // The children stand right of the dropped menu, the changed one in front.
  int offset = 0;
  // The first child goes to 300,150 and the second to 340,190. A document without a frame window
  // is passed over and does not use up a step.
  for (TDocument* doc : app->GetDocList()) {
    if (TFrameWindow* const child = doc->GetFrameWindow()) {
      ::SetWindowPos(child->GetHandle(), nullptr, 300 + offset, 150 + offset, 400, 260,
                     SWP_NOZORDER);
      offset += 40;
    }
  }

  ::SetTimer(frame->GetHandle(), kMenuTimer, 300, nullptr);
  GraphicsTest::PumpUntilQuit();
  // frameMenu is a local handed over by address, so the frame is parted from it before either goes
  // away. The string table is reset last, when the frame and the manager are gone.
  frame->SetMenuDescr(nullptr);
  app->SetQuitting(true);
  delete frame;
  delete app;
  NotifyStringTable(nullptr, 0);
  return 0;
}
