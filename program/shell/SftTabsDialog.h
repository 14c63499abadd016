// Tabbed dialogs on the tab-control kit: every tab of a tab control owns a
// page dialog (TSftTabsPage) inside a tabbed dialog (TSftTabsDialog). The
// kit announces a tab change (code 4), when the current page may refuse to
// be left, and reports it (code 5), when the new tab's page is activated,
// created on its first activation. Pages are deleted with their dialog.
// Beside them, the tab-page access of the kit wrapper and the multi-row
// selection of the tree kit.
#ifndef PROGRAM_SHELL_SFTTABSDIALOG_H
#define PROGRAM_SHELL_SFTTABSDIALOG_H

#include "framework/controls/TSftKits.h"
#include "framework/dialogs/TDialog.h"

#include <windows.h>

#include <cstdint>

class TSftTabsDialog;
class TSftTabsPage;

// The page interface of the second family: pages that only know how to be
// activated, left and asked whether they can be left.
class TTabPageInterface {
public:
  virtual ~TTabPageInterface();
  virtual bool ActivatePage(HWND parent, TSftTabs* tabs) = 0;
  virtual void LeavePage() = 0;
  virtual bool CanLeavePage() = 0;
};

// The page object stored in a tab's record: null when the kit refuses the
// index. Index -1 is the current tab.
TSftTabsPage* GetTabPage(TSftTabs& tabs, int index);
TTabPageInterface* GetTabPageInterface(TSftTabs& tabs, int index);
// Stores the page object and, as the record's window, the tab control's
// own window or the given value; answers the kit's answer, 0 for a tab that
// does not exist.
LRESULT SetTabPage(TSftTabs& tabs, int index, void* page);
LRESULT SetTabPage(TSftTabs& tabs, int index, void* page, HWND window);

class TSftTabsDialog : public TDialog {
public:
  TSftTabsDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  ~TSftTabsDialog() override;

  virtual std::int32_t GetValue() const { return Value; }
  virtual void Hook() {}
  virtual void SetValue(std::int32_t value) { Value = value; }
  virtual bool ActivateCurrentPage(TSftTabs* tabs, HWND hosting);
  virtual bool LeaveCurrentPage(TSftTabs* tabs);

  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void EvDestroyTabbed();

  bool Initialising = false;

private:
  std::int32_t Value = 0;

  DECLARE_RESPONSE_TABLE(TSftTabsDialog);
};

class TSftTabsPage : public TDialog {
public:
  TSftTabsPage(TWindow* parent, TResId resId, TModule* module = nullptr);
  ~TSftTabsPage() override;

  virtual bool Activate(TWindow* window, TSftTabs* tabs);
  virtual std::int32_t GetValue() const;
  virtual void Hook();
  virtual void SetValue(std::int32_t value);
  virtual TSftTabsDialog* FindTabbedDialog() const;
  virtual bool DeleteWhenLeft() const { return false; }
  virtual bool ActivateNestedPage(TSftTabs* tabs, HWND hosting);
  virtual bool LeaveNestedPage(TSftTabs* tabs);

  bool EvInitDialog(HWND focus) override;
  void CmOk() override;
  void CmCancel() override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool PreProcessMsg(MSG& msg) override;
  void EvDestroyPage();

  TSftTabs* GetTabControl() const { return TabControl; }

private:
  TSftTabs* TabControl = nullptr;

  DECLARE_RESPONSE_TABLE(TSftTabsPage);
};

int StartTabbedDialog(TSftTabsDialog& dialog, int tab, TSftTabs* tabs, HWND hosting);
int ActivateCurrentTabPage(TWindow* window, TSftTabs* tabs, HWND hosting);
int LeaveCurrentTabPage(TWindow* window, TSftTabs* tabs);
void DeleteTabPages(TWindow* window);
bool DispatchTabNotification(TWindow* window, UINT id, HWND control, UINT code);

// The second family, over TTabPageInterface pages.
int StartTabbedPages(TWindow& dialog, int tab, TSftTabs* tabs, HWND hosting);
int ActivateAllTabPages(TWindow* window, TSftTabs* tabs);
int LeaveCurrentInterfacePage(TSftTabs* tabs);
int ActivateCurrentInterfacePage(TWindow* window, TSftTabs* tabs);

// Sets the selection of the rows (kit entry 450); a negative count sets
// every row at once and answers the kit's answer, else answers how many
// rows the kit accepted.
int SetRowsSelection(TSftTree& tree, int const* rows, int count, bool selected);
int SetRowsSelection(TSftTree& tree, long const* rows, int count, bool selected);

#endif
