/*
 * Stores a page object's pointer in a tab's kit record and takes that page through activation,
 * leaving and deletion as the kit announces tab changes. Notifications enter through EvCommand of
 * a dialog or page, pass DispatchTabNotification and reach the leave or activate function for the
 * current tab. Start functions need windows that already exist, because registration and the
 * search for the owning dialog both work on handles. Pages may hold tab controls of their own, so
 * the shared functions accept a dialog or a page as window. The record's pointer carries no type,
 * so one tab control must stay with one of the two page families.
 */
#include "program/shell/SftTabsDialog.h"

#include "kits/arbolis/SftTree.h"
#include "kits/tabrix/SftTabs.h"

namespace {

// Index -1 is resolved to the kit's current tab first; a kit answer below zero then fails the
// range test, so no message is sent with a negative index. The record may be used only after true.
bool ReadTab(TSftTabs& tabs, int index, SFTTABS_TAB& record) {
  HWND const kit = tabs.GetHandle();
  if (kit == nullptr) {
    return false;
  }
  if (index == -1) {
    index = static_cast<int>(::SendMessageA(kit, SFTTABSM_GETCURRENTTAB, 0, 0));
  }
  return index >= 0 && ::SendMessageA(kit, SFTTABSM_GETTABINFO, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(&record)) != 0;
}

// Gives null when the window's object is of another class, so callers must be ready for a null tab
// control.
TSftTabs* TabsOf(HWND control) {
  return dynamic_cast<TSftTabs*>(GetWindowPtr(control));
}

} // namespace

TTabPageInterface::~TTabPageInterface() = default;

// The cast from the record checks nothing. Whoever stores a page through the void pointer of
// SetTabPage must first convert it to TSftTabsPage*, or to TTabPageInterface* for the other
// family; with several base classes the addresses can differ.
TSftTabsPage* GetTabPage(TSftTabs& tabs, int index) {
  SFTTABS_TAB record{};
  return ReadTab(tabs, index, record) ? reinterpret_cast<TSftTabsPage*>(record.Page) : nullptr;
}

TTabPageInterface* GetTabPageInterface(TSftTabs& tabs, int index) {
  SFTTABS_TAB record{};
  return ReadTab(tabs, index, record) ? reinterpret_cast<TTabPageInterface*>(record.Page) : nullptr;
}

LRESULT SetTabPage(TSftTabs& tabs, int index, void* page, HWND window) {
  HWND const kit = tabs.GetHandle();
  if (kit == nullptr) {
    return 0;
  }
  // Resolved here as well as in ReadTab, because the final SFTTABSM_SETTABINFO needs the real
  // index and ReadTab changes only its own copy.
  if (index == -1) {
    index = static_cast<int>(::SendMessageA(kit, SFTTABSM_GETCURRENTTAB, 0, 0));
  }
  SFTTABS_TAB record{};
  // The whole record is read before two fields are changed, so the tab's other settings are
  // written back as they were.
  if (!ReadTab(tabs, index, record)) {
    return 0;
  }
  record.Page = reinterpret_cast<LPARAM>(page);
  record.Window = window;
  return ::SendMessageA(kit, SFTTABSM_SETTABINFO, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&record));
}

LRESULT SetTabPage(TSftTabs& tabs, int index, void* page) {
  return SetTabPage(tabs, index, page, tabs.GetHandle());
}

// --- The functions of the tabbed dialogs -----------------------------------

int StartTabbedDialog(TSftTabsDialog& dialog, int tab, TSftTabs* tabs, HWND hosting) {
  // Registration comes before activation: the page looks for its dialog among the registered
  // windows, and would not find this one otherwise.
  SftTabs_RegisterDialog(dialog.GetHandle());
  ::SendMessageA(tabs->GetHandle(), SFTTABSM_SETCURRENTTAB, static_cast<WPARAM>(tab), 0);
  // Raised only around the first activation. While it is set, Activate leaves out the immediate
  // repaint of the tab control and a page's EvInitDialog answers true.
  dialog.Initialising = true;
  int const result = ActivateCurrentTabPage(&dialog, tabs, hosting);
  dialog.Initialising = false;
  return result;
}

// Answers 0 when there is no tab control or the page refuses or cannot be created. A tab without a
// page counts as success and answers 1.
int ActivateCurrentTabPage(TWindow* window, TSftTabs* tabs, HWND hosting) {
  if (tabs == nullptr || !SftTabs_IsTabControl(tabs->GetHandle())) {
    return 0;
  }
  if (TSftTabsPage* const page = GetTabPage(*tabs, -1)) {
    if (!page->Activate(window, tabs)) {
      return 0;
    }
  }
  // Tab changes arrive with a null hosting window, which leaves the dialog set at the start in
  // place. The control's record is read first so that only its Dialog field changes.
  if (hosting) {
    SFTTABS_CONTROL control{};
    if (::SendMessageA(tabs->GetHandle(), SFTTABSM_GETCONTROLINFO, 0,
                       reinterpret_cast<LPARAM>(&control))) {
      control.Dialog = hosting;
      ::SendMessageA(tabs->GetHandle(), SFTTABSM_SETCONTROLINFO, 0,
                     reinterpret_cast<LPARAM>(&control));
    }
  }
  return 1;
}

// The result is 1 on each path, so it does not tell whether the page agreed; a refusal reaches the
// kit only as the WM_CANCELMODE sent to the tab control.
int LeaveCurrentTabPage(TWindow*, TSftTabs* tabs) {
  TSftTabsPage* const page = tabs ? GetTabPage(*tabs, -1) : nullptr;
  // A page whose window was never created has nothing to ask or hide.
  if (page == nullptr || page->GetHandle() == nullptr) {
    return 1;
  }
  if (!page->CanClose()) {
    // The kit keeps the current tab.
    ::SendMessageA(tabs->GetHandle(), WM_CANCELMODE, 0, 0);
    return 1;
  }
  // The focus must leave the page before its window is hidden and disabled or destroyed, or
  // keystrokes would have no usable target. A focus outside the page is left alone.
  HWND const focus = ::GetFocus();
  if (focus && (focus == page->GetHandle() || ::IsChild(page->GetHandle(), focus))) {
    ::SetFocus(tabs->GetHandle());
  }
  // Only Destroy is called here; the tab's record keeps the page pointer, so Activate can create
  // the window again when the tab returns.
  if (page->DeleteWhenLeft()) {
    page->Destroy();
  } else {
    ::ShowWindow(page->GetHandle(), SW_HIDE);
    ::EnableWindow(page->GetHandle(), FALSE);
    SftTabs_SetPageInactive(page->GetHandle());
  }
  return 1;
}

// Looks at direct children only. Tab controls inside a page are handled when that page's own
// EvDestroyPage calls this function with the page as window.
void DeleteTabPages(TWindow* window) {
  if (window == nullptr || window->GetHandle() == nullptr) {
    return;
  }
  for (HWND child = ::GetWindow(window->GetHandle(), GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!SftTabs_IsTabControl(child)) {
      continue;
    }
    TSftTabs* const tabs = TabsOf(child);
    if (tabs == nullptr) {
      continue;
    }
    int const count = static_cast<int>(::SendMessageA(child, SFTTABSM_GETTABCOUNT, 0, 0));
    for (int index = 0; index < count; ++index) {
      if (TSftTabsPage* const page = GetTabPage(*tabs, index)) {
        // Forgotten first: the page's own destruction must not find it again.
        SetTabPage(*tabs, index, nullptr);
        delete page;
      }
    }
  }
}

// The code alone does not identify the sender: a standard list box uses 4 and 5 for its focus
// notifications, so the control is checked too. At SWITCHING the old tab is still current and at
// SWITCHED the new one is, which is why both functions can work on index -1.
bool DispatchTabNotification(TWindow* window, UINT, HWND control, UINT code) {
  if (code == SFTTABSN_SWITCHING && SftTabs_IsTabControlWithDialog(control)) {
    LeaveCurrentTabPage(window, TabsOf(control));
    return true;
  }
  if (code == SFTTABSN_SWITCHED && SftTabs_IsTabControl(control)) {
    ActivateCurrentTabPage(window, TabsOf(control), nullptr);
    return true;
  }
  return false;
}

// --- The second family -------------------------------------------------------

int ActivateCurrentInterfacePage(TWindow* window, TSftTabs* tabs) {
  // Unlike in the first family, a tab without a page answers 0 here, the same as a page that
  // refuses.
  TTabPageInterface* const page = tabs ? GetTabPageInterface(*tabs, -1) : nullptr;
  if (page == nullptr) {
    return 0;
  }
  return page->ActivatePage(window ? window->GetHandle() : nullptr, tabs) ? 1 : 0;
}

int StartTabbedPages(TWindow& dialog, int tab, TSftTabs* tabs, HWND hosting) {
  SftTabs_RegisterDialog(dialog.GetHandle());
  ::SendMessageA(tabs->GetHandle(), SFTTABSM_SETCURRENTTAB, static_cast<WPARAM>(tab), 0);
  SFTTABS_CONTROL control{};
  // The hosting window is written before the page is activated, and also when it is null;
  // StartTabbedDialog does it after activation and skips null.
  if (::SendMessageA(tabs->GetHandle(), SFTTABSM_GETCONTROLINFO, 0,
                     reinterpret_cast<LPARAM>(&control))) {
    control.Dialog = hosting;
    ::SendMessageA(tabs->GetHandle(), SFTTABSM_SETCONTROLINFO, 0,
                   reinterpret_cast<LPARAM>(&control));
  }
  return ActivateCurrentInterfacePage(&dialog, tabs);
}

// Calls the pages directly and leaves the current tab as it is. Tabs without a page are skipped:
// with three tabs, one empty and one whose page refuses, the answer is 1.
int ActivateAllTabPages(TWindow* window, TSftTabs* tabs) {
  int const count = static_cast<int>(::SendMessageA(tabs->GetHandle(), SFTTABSM_GETTABCOUNT, 0, 0));
  int activated = 0;
  for (int index = 0; index < count; ++index) {
    if (TTabPageInterface* const page = GetTabPageInterface(*tabs, index)) {
      activated += page->ActivatePage(window ? window->GetHandle() : nullptr, tabs) ? 1 : 0;
    }
  }
  return activated;
}

int LeaveCurrentInterfacePage(TSftTabs* tabs) {
  TTabPageInterface* const page = tabs ? GetTabPageInterface(*tabs, -1) : nullptr;
  if (page == nullptr) {
    return 1;
  }
  // As in LeaveCurrentTabPage, the refusal travels by WM_CANCELMODE and not by the result;
  // LeavePage is then not called.
  if (!page->CanLeavePage()) {
    ::SendMessageA(tabs->GetHandle(), WM_CANCELMODE, 0, 0);
    return 1;
  }
  page->LeavePage();
  return 1;
}

// --- Tabbed dialog ---------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TSftTabsDialog, TDialog)
EV_MESSAGE(WM_CLOSE, EvClose, v), EV_MESSAGE(WM_DESTROY, EvDestroyTabbed, v), END_RESPONSE_TABLE;

TSftTabsDialog::TSftTabsDialog(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, resId, module) {}

TSftTabsDialog::~TSftTabsDialog() = default;

bool TSftTabsDialog::ActivateCurrentPage(TSftTabs* tabs, HWND hosting) {
  return ActivateCurrentTabPage(this, tabs, hosting) != 0;
}

bool TSftTabsDialog::LeaveCurrentPage(TSftTabs* tabs) {
  return LeaveCurrentTabPage(this, tabs) != 0;
}

LRESULT TSftTabsDialog::EvCommand(UINT id, HWND control, UINT code) {
  // The answer is not used: the command goes on to the base class even when it was a tab
  // notification.
  DispatchTabNotification(this, id, control, code);
  return TWindow::EvCommand(id, control, code);
}

LRESULT TSftTabsDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The kit sees each message first once the window has a handle. A message it takes ends here
  // with the kit's result.
  if (Handle && SftTabs_HandleWindowMessage(Handle, msg, wParam, lParam, &result)) {
    return result;
  }
  return TWindow::WindowProc(msg, wParam, lParam);
}

void TSftTabsDialog::EvDestroyTabbed() {
  // WM_DESTROY reaches a window before its children are destroyed, so the tab controls can still
  // be asked for their pages. Unregistering comes afterwards, so that pages being deleted can
  // still find their dialog.
  DeleteTabPages(this);
  SftTabs_UnregisterDialog(Handle);
  TWindow::EvDestroy();
}

// --- Page ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TSftTabsPage, TDialog)
EV_COMMAND(IDOK, CmOk), EV_COMMAND(IDCANCEL, CmCancel),
    EV_MESSAGE(WM_DESTROY, EvDestroyPage, v), END_RESPONSE_TABLE;

TSftTabsPage::TSftTabsPage(TWindow* parent, TResId resId, TModule* module)
    : TDialog(parent, resId, module) {}

TSftTabsPage::~TSftTabsPage() = default;

// The walk does not stop at the first hit, so the outermost registered dialog wins: for a page
// inside registered dialog A inside registered dialog B, the answer is B. The framework parent is
// tried only when the window chain gives nothing. A registered window that is not a TSftTabsDialog
// gives null.
TSftTabsDialog* TSftTabsPage::FindTabbedDialog() const {
  HWND owning = nullptr;
  for (HWND window = Handle ? ::GetParent(Handle) : nullptr; window; window = ::GetParent(window)) {
    if (SftTabs_IsRegisteredDialog(window)) {
      owning = window;
    }
  }
  if (owning == nullptr && Parent && Parent->GetHandle() &&
      SftTabs_IsRegisteredDialog(Parent->GetHandle())) {
    owning = Parent->GetHandle();
  }
  return owning ? dynamic_cast<TSftTabsDialog*>(GetWindowPtr(owning)) : nullptr;
}

bool TSftTabsPage::Activate(TWindow*, TSftTabs* tabs) {
  // Set before Create, because EvInitDialog runs during creation and reads it to tell the kit
  // about the page.
  TabControl = tabs;
  TSftTabsDialog* const owner = FindTabbedDialog();
  if (!(owner && owner->Initialising) && tabs && tabs->GetHandle()) {
    ::UpdateWindow(tabs->GetHandle());
  }
  // A window kept from an earlier visit is only announced, enabled and shown again, which undoes
  // what LeaveCurrentTabPage did. A new window is announced by EvInitDialog instead.
  if (Handle) {
    SftTabs_SetPageActive(Handle, tabs->GetHandle(), reinterpret_cast<LPARAM>(this));
    SftTabs_CopyWindowTitle(Handle, ::GetParent(tabs->GetHandle()));
    ::EnableWindow(Handle, TRUE);
    ::ShowWindow(Handle, SW_SHOW);
    return true;
  }
  if (!Create()) {
    return false;
  }
  ::ShowWindow(Handle, SW_SHOW);
  return true;
}

bool TSftTabsPage::EvInitDialog(HWND focus) {
  TDialog::EvInitDialog(focus);
  if (TabControl && TabControl->GetHandle()) {
    SftTabs_SetPageActive(Handle, TabControl->GetHandle(), reinterpret_cast<LPARAM>(this));
    SftTabs_CopyWindowTitle(Handle, ::GetParent(TabControl->GetHandle()));
  }
  TSftTabsDialog* const owner = FindTabbedDialog();
  // True lets Windows give the focus to the dialog's default control. That is wanted only during
  // the start; a page created by a later tab change leaves the focus where it is.
  return owner && owner->Initialising;
}

// The page keeps no value itself: reading and writing go to the owning dialog, so its pages share
// one value. Without a dialog this reads 0 and SetValue does nothing.
std::int32_t TSftTabsPage::GetValue() const {
  TSftTabsDialog* const owner = FindTabbedDialog();
  return owner ? owner->GetValue() : 0;
}

void TSftTabsPage::Hook() {
  if (TSftTabsDialog* const owner = FindTabbedDialog()) {
    owner->Hook();
  }
}

void TSftTabsPage::SetValue(std::int32_t value) {
  if (TSftTabsDialog* const owner = FindTabbedDialog()) {
    owner->SetValue(value);
  }
}

bool TSftTabsPage::ActivateNestedPage(TSftTabs* tabs, HWND hosting) {
  return ActivateCurrentTabPage(this, tabs, hosting) != 0;
}

bool TSftTabsPage::LeaveNestedPage(TSftTabs* tabs) {
  return LeaveCurrentTabPage(this, tabs) != 0;
}

// OK in a page means OK for the whole dialog. The send returns only after the dialog has handled
// it, by which time this page may be gone, so nothing of the page may be used afterwards. CmCancel
// follows the same rule.
void TSftTabsPage::CmOk() {
  if (TSftTabsDialog* const owner = FindTabbedDialog()) {
    ::SendMessageA(owner->GetHandle(), WM_COMMAND, IDOK, 0);
  }
}

void TSftTabsPage::CmCancel() {
  if (TSftTabsDialog* const owner = FindTabbedDialog()) {
    ::SendMessageA(owner->GetHandle(), WM_COMMAND, IDCANCEL, 0);
  }
}

LRESULT TSftTabsPage::EvCommand(UINT id, HWND control, UINT code) {
  // Serves tab controls placed on this page, with the page as their window.
  DispatchTabNotification(this, id, control, code);
  return TWindow::EvCommand(id, control, code);
}

LRESULT TSftTabsPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Handle && SftTabs_HandleWindowMessage(Handle, msg, wParam, lParam, &result)) {
    return result;
  }
  return TWindow::WindowProc(msg, wParam, lParam);
}

bool TSftTabsPage::PreProcessMsg(MSG& msg) {
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
    // Not the dialog manager's: the kit moves between the page's controls
    // and, with Ctrl, between the pages.
    LRESULT result = 0;
    // The kit's answer is final: when it declines the key, the base class is still not asked.
    return SftTabs_HandleWindowMessage(Handle, msg.message, msg.wParam, msg.lParam, &result) != 0;
  }
  return TDialog::PreProcessMsg(msg);
}

void TSftTabsPage::EvDestroyPage() {
  // Nested pages go first, while this page's child windows still exist.
  DeleteTabPages(this);
  // The tab control's window may already be gone when the page is destroyed, so it is checked
  // before the kit is told. Clearing the pointer afterwards keeps a stale control from being used.
  if (TabControl && TabControl->GetHandle() && ::IsWindow(TabControl->GetHandle())) {
    SftTabs_SetPageInactive(Handle);
  }
  TabControl = nullptr;
  TWindow::EvDestroy();
}

// --- Tree rows -------------------------------------------------------------

namespace {
// Counts the rows for which the kit answers zero or more: for rows 2, 5 and 9 with 9 refused, the
// result is 2. A count of 0 changes nothing and answers 0. With a negative count the array is not
// read, so it may be null.
template <class TRow> int SetRows(TSftTree& tree, TRow const* rows, int count, bool selected) {
  HWND const kit = tree.GetHandle();
  if (count < 0) {
    return SftTree_SetSelected(kit, -1, selected ? 1 : 0);
  }
  int accepted = 0;
  for (int i = 0; i < count; ++i) {
    if (SftTree_SetSelected(kit, static_cast<int>(rows[i]), selected ? 1 : 0) >= 0) {
      ++accepted;
    }
  }
  return accepted;
}
} // namespace

int SetRowsSelection(TSftTree& tree, int const* rows, int count, bool selected) {
  return SetRows(tree, rows, count, selected);
}

int SetRowsSelection(TSftTree& tree, long const* rows, int count, bool selected) {
  return SetRows(tree, rows, count, selected);
}
