// The tabbed dialog of the tests' resources (dialog 610, its pages 611 and
// 612 under a tab strip titled "General" and "Report"), shared by the tabbed
// dialog's tests and the screenshot program: each page fills the strip's
// page area, may refuse to close, and counts its deletion.
#ifndef PROGRAM_SHELL_TESTS_TESTTABBEDDIALOG_H
#define PROGRAM_SHELL_TESTS_TESTTABBEDDIALOG_H

#include "framework/base/TUIThreadCore.h"
#include "kits/tabrix/SftTabs.h"
#include "program/shell/SftTabsDialog.h"

#include <windows.h>

namespace TabbedTest {

enum : int { kTabbedDialog = 610, kFirstPage = 611, kSecondPage = 612, kTabsId = 700 };

// A page that is created from its dialog resource and then moved to the given area, in pixels of
// the parent. The counter may be null; otherwise it must outlive the page, whose destructor writes
// to it.
class TTestPage : public TSftTabsPage {
public:
  TTestPage(TWindow* parent, int resource, RECT const& area, int* deleted)
      : TSftTabsPage(parent, resource, GetDefModule()), Area(area), Deleted(deleted) {}
  ~TTestPage() override {
    if (Deleted) {
      ++*Deleted;
    }
  }
  bool CanClose() override { return MayClose; }
  void SetupWindow() override {
    TSftTabsPage::SetupWindow();
    ::MoveWindow(Handle, Area.left, Area.top, Area.right - Area.left, Area.bottom - Area.top,
                 FALSE);
  }
  bool MayClose = true;

private:
  RECT Area;
  int* Deleted;
};

class TTestTabbedDialog : public TSftTabsDialog {
public:
  // pagesDeleted, when given, counts the pages' deletions.
  explicit TTestTabbedDialog(int* pagesDeleted = nullptr)
      : TSftTabsDialog(nullptr, kTabbedDialog, GetDefModule()), PagesDeleted(pagesDeleted) {}
  // The order matters: the strip needs the dialog's window, the page area needs the strip with its
  // tabs, and StartTabbedDialog comes when both pages are attached.
  void SetupWindow() override {
    TSftTabsDialog::SetupWindow();
    // Dialog units, turned into pixels in place according to the dialog's font. With base units of
    // 8 by 16 this becomes 12, 12, 428, 228.
    RECT area{6, 6, 214, 114};
    ::MapDialogRect(Handle, &area);
    Tabs = new TSftTabs(this, kTabsId, area.left, area.top, area.right - area.left,
                        area.bottom - area.top);
    Tabs->Create();
    for (char const* title : {"General", "Report"}) {
      LRESULT const index =
          ::SendMessageA(Tabs->GetHandle(), SFTTABSM_ADDTAB, 0, reinterpret_cast<LPARAM>(title));
      // The tab's data is read, changed and written back, so that only the two flags differ and
      // the title just added survives.
      SFTTABS_TAB tab{};
      ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETTABINFO, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
      tab.Flags |= SFTTABS_TAB_ENABLED | SFTTABS_TAB_SHOWN;
      ::SendMessageA(Tabs->GetHandle(), SFTTABSM_SETTABINFO, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
    }
    SFTTABS_CONTROL control{};
    ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETCONTROLINFO, 0,
                   reinterpret_cast<LPARAM>(&control));
    // The pages lie below the row of tabs with a margin of 4 pixels. For the area 12, 12, 428, 228
    // and a row of 20 the page gets 16, 36, 424, 224.
    RECT const page{area.left + 4, area.top + control.RowThickness + 4, area.right - 4,
                    area.bottom - 4};
    First = new TTestPage(this, kFirstPage, page, PagesDeleted);
    Second = new TTestPage(this, kSecondPage, page, PagesDeleted);
    SetTabPage(*Tabs, 0, static_cast<TSftTabsPage*>(First));
    SetTabPage(*Tabs, 1, static_cast<TSftTabsPage*>(Second));
    StartResult = StartTabbedDialog(*this, StartTab, Tabs, Handle);
    if (ShowWhenSetUp) {
      ShowWindow(SW_SHOW);
    }
  }
  // StartTab and ShowWhenSetUp are read during SetupWindow, so they must be set before the dialog
  // is created. StartResult stays -1 and the pointers stay null until then.
  int StartTab = 0;
  int StartResult = -1;
  bool ShowWhenSetUp = false;
  TSftTabs* Tabs = nullptr;
  TTestPage* First = nullptr;
  TTestPage* Second = nullptr;

private:
  int* PagesDeleted;
};

} // namespace TabbedTest

#endif
