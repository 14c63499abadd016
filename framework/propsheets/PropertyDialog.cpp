/*
 * Runs a dialog with tabs: a PropertyDialog holds a PropertyTab strip, pages are dialogs placed
 * under that strip, and the dialog passes commands, idle time and hot keys to the selected page.
 * At least one page has to be added before SetupWindow, which registers the strip, lays everything
 * out around the largest page and opens the first one; without pages it discards the strip. A
 * registry for the process, guarded by the framework's lock, lists the live strips and holds one
 * keyboard hook for Tab across the strip's borders and Ctrl with Page Up or Page Down. OK asks the
 * pages whether they can close, saves them and then closes, and Destroy takes the pages down
 * before the dialog's own window.
 */
#include "framework/propsheets/PropertyDialog.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/base/CallbackGuard.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/window/TApplication.h"
#include "framework/window/TEarlyInitInfo.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

namespace {

constexpr int kHelpButton = 20014;

// The live strips of the process and the one keyboard hook they share.
struct TStripRegistry {
  // A null entry is a free slot: leaving strips are blanked rather than erased, and the next strip
  // to register takes the slot.
  std::vector<PropertyTab*> Strips;
  // Set when a strip registers and no hook exists; removed when the last strip has left.
  HHOOK Hook = nullptr;
};

TStripRegistry& Registry() {
  static TStripRegistry registry;
  return registry;
}

// Holds the framework's critical section for a scope. The same thread may enter it again, which
// SetTab needs: it holds the lock while it calls UnregisterStrip and RegisterStrip, and both lock
// too.
class TRegistryLock {
public:
  TRegistryLock() { ::EnterCriticalSection(&GetUvelleLock()); }
  ~TRegistryLock() { ::LeaveCriticalSection(&GetUvelleLock()); }
  TRegistryLock(TRegistryLock const&) = delete;
  TRegistryLock& operator=(TRegistryLock const&) = delete;
};

// Compares without regard to case. A class name longer than 31 characters is cut before the
// comparison.
bool IsClass(HWND window, char const* name) {
  char text[32] = {};
  ::GetClassNameA(window, text, sizeof text);
  return ::lstrcmpiA(text, name) == 0;
}

// The property dialog or page that holds the window, and the dialog itself.
PropertyDialog* OwningDialog(HWND window, PropertyPage** page) {
  *page = nullptr;
  for (HWND walk = window; walk; walk = ::GetParent(walk)) {
    TWindow* const object = GetWindowPtr(walk);
    // The nearest page on the way up is kept, also when the walk goes on to find an outer one. It
    // can be set even if no dialog is found.
    if (auto* const found = dynamic_cast<PropertyPage*>(object); found && *page == nullptr) {
      *page = found;
    }
    if (auto* const dialog = dynamic_cast<PropertyDialog*>(object)) {
      return dialog;
    }
    // For a window that is not a child GetParent gives the owner, so walking on would lead into
    // another dialog.
    if ((::GetWindowLongPtrA(walk, GWL_STYLE) & WS_CHILD) == 0) {
      break;
    }
  }
  return nullptr;
}

// The tab order is a ring: the item before the first one is the last. With a single tab stop both
// answers are the same control; without any the result is null.
HWND FirstTabStop(HWND dialog, bool last) {
  HWND const first = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (first == nullptr) {
    return nullptr;
  }
  return last ? ::GetNextDlgTabItem(dialog, first, TRUE) : first;
}

// The union of the window's children, in screen coordinates or, with a
// window to map to, in its client coordinates.
TRect ChildrenUnion(HWND parent, HWND mapTo) {
  TRect content(0, 0, 0, 0);
  // Without this flag the zero rectangle at the start would pull the union to the origin. Children
  // 20, 10, 60, 30 and 50, 25, 90, 40 give 20, 10, 90, 40. A window without children gives zeros,
  // and hidden children count as well.
  bool any = false;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    TRect rect;
    ::GetWindowRect(child, &rect);
    if (mapTo) {
      ::MapWindowPoints(HWND_DESKTOP, mapTo, reinterpret_cast<POINT*>(&rect), 2);
    }
    content =
        any ? TRect(std::min(content.left, rect.left), std::min(content.top, rect.top),
                    std::max(content.right, rect.right), std::max(content.bottom, rect.bottom))
            : rect;
    any = true;
  }
  return content;
}

// True for the ancestor itself and for descendants at any depth; a null handle on either side
// gives false.
bool IsWithin(HWND window, HWND ancestor) {
  return window && ancestor && (window == ancestor || ::IsChild(ancestor, window));
}

// Moves the focus across the boundaries between the strip, the page and the
// dialog's own controls; false when the key should take its usual way.
bool MoveFocusAcross(bool backward) {
  HWND focus = ::GetFocus();
  if (focus == nullptr) {
    return false;
  }
  // The focus may sit in the edit field inside a combo box, while the tab order knows the combo
  // box itself.
  if (HWND const parent = ::GetParent(focus); parent && IsClass(parent, "ComboBox")) {
    focus = parent;
  }
  PropertyPage* page = nullptr;
  PropertyDialog* const dialog = OwningDialog(focus, &page);
  if (dialog == nullptr || dialog->GetTabControl() == nullptr ||
      dialog->GetTabControl()->GetHandle() == nullptr) {
    return false;
  }
  PropertyTab* const strip = dialog->GetTabControl();
  PropertyPage* const current = dialog->GetPageRef(-1);
  HWND const pageHandle = current ? current->GetHandle() : nullptr;
  HWND const stripHandle = strip->GetHandle();
  HWND target = nullptr;
  // Forward from the strip leads into the page. Backward no target is set, so the dialog manager
  // finds the control before the strip.
  if (focus == stripHandle) {
    if (!backward && pageHandle) {
      target = FirstTabStop(pageHandle, false);
    }
  } else if (IsWithin(focus, pageHandle)) {
    // In a page, just its first and last tab stops are borders; from a control between them the
    // key takes its usual way.
    HWND const first = FirstTabStop(pageHandle, false);
    HWND const last = FirstTabStop(pageHandle, true);
    if (!backward && focus == last) {
      // On to the dialog's own control after the strip.
      target = ::GetNextDlgTabItem(dialog->GetHandle(), stripHandle, FALSE);
    } else if (backward && focus == first) {
      // A strip that is no tab stop must not take the focus, so the key is left to the dialog
      // manager.
      target = (strip->GetStyle() & WS_TABSTOP) != 0 ? stripHandle : nullptr;
    }
  } else if (::GetParent(focus) == dialog->GetHandle() && backward && pageHandle) {
    // The mirror of leaving the page forward: from the dialog's control after the strip, going
    // back enters the page at its last tab stop.
    HWND const afterStrip = ::GetNextDlgTabItem(dialog->GetHandle(), stripHandle, FALSE);
    if (focus == afterStrip) {
      target = FirstTabStop(pageHandle, true);
    }
  }
  // A ring with one control can name the focus itself as the target; the key is then not eaten.
  if (target == nullptr || target == focus) {
    return false;
  }
  // The dialog manager moves the focus, not SetFocus, so the default button and the selection in
  // edits follow. The 1 says that the first argument is a window handle.
  dialog->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), 1);
  return true;
}

// Sees the thread's keys before they reach a window. A nonzero result drops the key; otherwise it
// goes to the next hook.
LRESULT CALLBACK KeyboardHook(int code, WPARAM key, LPARAM flags) {
  HHOOK const hook = Registry().Hook;
  // A message that is merely looked at and stays in the queue comes again when it is removed.
  // Acting on it here would move the focus or the page twice.
  if (code < 0 || code == HC_NOREMOVE) {
    return ::CallNextHookEx(hook, code, key, flags);
  }
  // Switching pages runs page code (creating a page can fail): its exception
  // is kept for the loop and the key goes on to the next hook.
  LRESULT const eaten = GuardCallback<LRESULT>(0, [&]() -> LRESULT {
    // The top bit is set when a key is released. Releases pass through, so one press causes one
    // step.
    bool const down = (flags & 0x80000000) == 0;
    // Alt with Tab belongs to the system's window switching. Shift decides the direction.
    if (key == VK_TAB && ::GetKeyState(VK_MENU) >= 0) {
      if (down && MoveFocusAcross(::GetKeyState(VK_SHIFT) < 0)) {
        return 1;
      }
    } else if (down && ::GetKeyState(VK_CONTROL) < 0) {
      // The key state does not hold the key being pressed yet.
      bool const pageDown = key == VK_NEXT || ::GetKeyState(VK_NEXT) < 0;
      bool const pageUp = key == VK_PRIOR || ::GetKeyState(VK_PRIOR) < 0;
      PropertyPage* page = nullptr;
      // The owning dialog is looked up for the two page keys alone, not for other keys pressed
      // with Ctrl. If both are down, Page Down wins.
      PropertyDialog* const dialog =
          pageDown || pageUp ? OwningDialog(::GetFocus(), &page) : nullptr;
      if (dialog) {
        if (pageDown) {
          dialog->SelectNext();
        } else {
          dialog->SelectPrevious();
        }
      }
    }
    // A page switch does not eat its key: the next hook and the focused control still get it.
    return 0;
  });
  if (eaten) {
    return 1;
  }
  return ::CallNextHookEx(hook, code, key, flags);
}

} // namespace

// ---- PropertyDialog ----

DEFINE_RESPONSE_TABLE1(PropertyDialog, Dialog)
EV_COMMAND(IDOK, CmOk), EV_COMMAND(IDCANCEL, CmCancel), EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_COMMAND(kHelpButton, CmHelp), END_RESPONSE_TABLE;

PropertyDialog::PropertyDialog(TWindow* parent, int resourceId, Tab::Style style, TModule* module)
    : Dialog(parent, resourceId, module), Strip(nullptr), TabStyle(style), DeferSizing(false),
      WidenForButtons(true), BottomReference(IDOK) {
  Init(style, resourceId, false);
  // The wizard layout measures its button row from this control instead of the OK button.
  if ((style & Tab::WizardFrame) != 0) {
    BottomReference = 10736;
  }
}

PropertyDialog::PropertyDialog(TWindow* parent, int resourceId, Tab::Style style, int bitmapId,
                               bool drawImages, TModule* module)
    : Dialog(parent, resourceId, module), Strip(nullptr), TabStyle(style | Tab::UseTabBitmaps),
      DeferSizing(false), WidenForButtons(true), BottomReference(IDOK) {
  // Passes TabStyle, not the argument, because the bitmap bit has been added there.
  Init(TabStyle, bitmapId, drawImages);
}

// Makes the strip object without a window. Sizing tags stay unparsed until LayoutControls has
// placed the controls and parses them itself.
void PropertyDialog::Init(Tab::Style style, int bitmapId, bool drawImages) {
  Strip = new PropertyTab(this, style, bitmapId, drawImages);
  SetParseSizingTags(false);
  Modal = false;
}

// Repeats what Destroy and CleanupWindow do, for a dialog that ends without them; a strip that is
// no longer listed changes nothing.
PropertyDialog::~PropertyDialog() {
  UnregisterStrip();
}

// May be called again for the same strip without a second entry. A freed slot is filled first:
// with A, null, B listed, C takes the middle. The hook is set for the thread that registers a
// strip when no hook exists.
void PropertyDialog::RegisterStrip() {
  TRegistryLock const lock;
  TStripRegistry& registry = Registry();
  if (std::find(registry.Strips.begin(), registry.Strips.end(), Strip) != registry.Strips.end()) {
    return;
  }
  auto const free = std::find(registry.Strips.begin(), registry.Strips.end(), nullptr);
  if (free != registry.Strips.end()) {
    *free = Strip;
  } else {
    registry.Strips.push_back(Strip);
  }
  if (registry.Hook == nullptr) {
    registry.Hook =
        ::SetWindowsHookExA(WH_KEYBOARD, &KeyboardHook, nullptr, ::GetCurrentThreadId());
  }
}

// Finds the entry through Strip, so it has to run while Strip still names the strip that is
// leaving. The same pass notes whether another strip is left; if none is, the hook goes.
void PropertyDialog::UnregisterStrip() {
  TRegistryLock const lock;
  TStripRegistry& registry = Registry();
  bool any = false;
  for (PropertyTab*& strip : registry.Strips) {
    if (strip == Strip && Strip) {
      strip = nullptr;
    }
    any = any || strip != nullptr;
  }
  if (!any && registry.Hook) {
    ::UnhookWindowsHookEx(registry.Hook);
    registry.Hook = nullptr;
  }
}

int PropertyDialog::GetLiveTabCount() {
  TRegistryLock const lock;
  return static_cast<int>(std::count_if(Registry().Strips.begin(), Registry().Strips.end(),
                                        [](PropertyTab* strip) { return strip != nullptr; }));
}

bool PropertyDialog::IsKeyboardHookInstalled() {
  TRegistryLock const lock;
  return Registry().Hook != nullptr;
}

// Reaches the strips of every registered dialog, not of one. The lock is held over the calls, so a
// strip cannot leave the list meanwhile.
void PropertyDialog::TabColorChange(TApplication*) {
  TRegistryLock const lock;
  for (PropertyTab* strip : Registry().Strips) {
    if (strip) {
      strip->TabColorChange();
    }
  }
}

bool PropertyDialog::Add(int textId, PropertyPage* page, int imageIndex) {
  return Add(GetStaticString(textId), page, imageIndex);
}

bool PropertyDialog::Add(char const* text, PropertyPage* page, int imageIndex) {
  if (Strip == nullptr || page == nullptr) {
    return false;
  }
  // The count before the strip gets its new entry is the index the page will have: 0 for the
  // first, 1 for the second. Reading it after Strip->Add would be one too high.
  page->SetPropertyDialog(this, Strip->GetEntryCount());
  // The strip becomes the page's parent, so the page goes with it.
  page->SetParent(Strip);
  Strip->Add(text, page, imageIndex, true);
  return true;
}

// The 0 without a strip lets the page loops below use Strip without a check of their own, because
// they then do not run.
int PropertyDialog::GetEntryCount() const {
  return Strip ? Strip->GetEntryCount() : 0;
}

// A negative index means the selected tab; callers write GetPageRef(-1) for the current page. The
// result can be null, and a page may have no window yet.
PropertyPage* PropertyDialog::GetPageRef(int index) const {
  if (Strip == nullptr) {
    return nullptr;
  }
  return Strip->GetPage(index < 0 ? Strip->GetSelectedTab() : index);
}

TWindow* PropertyDialog::GetShownPage() const {
  return GetPageRef(-1);
}

// The first page with the identifier wins. The index is optional and becomes -1 when nothing is
// found.
PropertyPage* PropertyDialog::FindPage(int id, int* index) const {
  for (int i = 0; i < GetEntryCount(); ++i) {
    PropertyPage* const page = Strip->GetPage(i);
    if (page && page->GetId() == id) {
      if (index) {
        *index = i;
      }
      return page;
    }
  }
  if (index) {
    *index = -1;
  }
  return nullptr;
}

// Stops at the first page the test accepts; data goes through to the test unchanged.
PropertyPage* PropertyDialog::FirstPageThat(bool (*test)(PropertyPage*, void*), void* data) const {
  for (int i = 0; i < GetEntryCount(); ++i) {
    if (PropertyPage* const page = Strip->GetPage(i); page && test(page, data)) {
      return page;
    }
  }
  return nullptr;
}

void PropertyDialog::ForEachPage(void (*action)(PropertyPage*, void*), void* data) const {
  for (int i = 0; i < GetEntryCount(); ++i) {
    if (PropertyPage* const page = Strip->GetPage(i)) {
      action(page, data);
    }
  }
}

// Pages without a window are passed over, and the answer is that of the last page reached, or 0 if
// there was none.
LRESULT PropertyDialog::SendMsgToEachPage(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;
  for (int i = 0; i < GetEntryCount(); ++i) {
    if (PropertyPage* const page = Strip->GetPage(i); page && page->GetHandle()) {
      answer = page->SendMessage(msg, wParam, lParam);
    }
  }
  return answer;
}

bool PropertyDialog::SelectTab(int index) {
  return Strip && Strip->SelectTab(index);
}

bool PropertyDialog::SelectNext() {
  return Strip && Strip->SelectNext(1);
}

bool PropertyDialog::SelectPrevious() {
  return Strip && Strip->SelectNext(-1);
}

// True says that there is a strip, not that the index was valid or the state changed.
bool PropertyDialog::EnableTab(int index, bool enable) {
  if (Strip == nullptr) {
    return false;
  }
  Strip->EnableTab(index, enable);
  return true;
}

bool PropertyDialog::EnableAllTab(bool enable) {
  if (Strip == nullptr) {
    return false;
  }
  for (int i = 0; i < Strip->GetEntryCount(); ++i) {
    Strip->EnableTab(i, enable);
  }
  return true;
}

// A negative index asks about the selected tab; without a strip no tab is enabled.
bool PropertyDialog::IsTabEnabled(int index) const {
  return Strip && Strip->IsTabEnabled(index < 0 ? Strip->GetSelectedTab() : index);
}

void PropertyDialog::SetActiveColor(TColor const& color) {
  if (Strip) {
    Strip->SetActiveColor(color);
  }
}

void PropertyDialog::SetFixedTabWidth(int width) {
  if (Strip) {
    Strip->SetFixedTabWidth(width);
  }
}

void PropertyDialog::SetWideMarginWidth(int width) {
  if (Strip) {
    Strip->SetWideMarginWidth(width);
  }
}

void PropertyDialog::SetOpenPage(int index) {
  if (Strip) {
    Strip->SetOpenPage(index);
  }
}

// Until the strip has a window nothing is selected, so the page set to open first is given
// instead; -1 means there is no strip.
int PropertyDialog::GetCurrPage() const {
  if (Strip == nullptr) {
    return -1;
  }
  return Strip->GetHandle() ? Strip->GetSelectedTab() : Strip->GetOpenPage();
}

// Works through PGO_NoAutoResize, which makes LayoutControls return at once. LayoutControls reads
// it when called, so a change acts from the next layout on.
void PropertyDialog::SetAutoCentering(bool on) {
  if (on) {
    TabStyle &= ~Tab::PGO_NoAutoResize;
  } else {
    TabStyle |= Tab::PGO_NoAutoResize;
  }
}

void PropertyDialog::SetTab(PropertyTab* tab, bool deleteOld) {
  TRegistryLock const lock;
  if (deleteOld && Strip) {
    // The pages go before their strip, and the strip leaves the registry while Strip still points
    // to it.
    Strip->DestroyPages(IDCANCEL);
    UnregisterStrip();
    // A strip with a window is taken down through that window; one without is simply deleted.
    if (Strip->GetHandle()) {
      Strip->ShutDownWindow();
    } else {
      delete Strip;
    }
  }
  Strip = tab;
  // Before the dialog has a window nothing is registered here; SetupWindow does it later.
  if (Strip && Handle) {
    RegisterStrip();
  }
}

void PropertyDialog::SetupTab() {
  if (Strip == nullptr) {
    return;
  }
  // The strip is created hidden, laid out and then shown without activation, so it does not appear
  // at its unfinished size.
  Strip->GetAttr().Style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
  Strip->Create();
  LayoutControls(false, nullptr);
  Strip->ShowWindow(SW_SHOWNA);
}

void PropertyDialog::MoveTabsAfterControl(HWND after, bool moveFocus) {
  if (Strip == nullptr || Strip->GetHandle() == nullptr) {
    return;
  }
  ::SetWindowPos(Strip->GetHandle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Zero for both arguments moves the focus to the next control in the tab order, which the new
  // place of the strip has just changed.
  if (moveFocus) {
    SendMessage(WM_NEXTDLGCTL, 0, 0);
  }
}

// ---- set-up and layout ----

void PropertyDialog::SetupWindow() {
  // While the base sets the window up, size messages may arrive; EvSize leaves the strip alone
  // until the layout is marked as done.
  if (Strip) {
    Strip->SetLayoutDone(false);
  }
  Dialog::SetupWindow();
  if (Strip == nullptr) {
    return;
  }
  if (Strip->GetEntryCount() > 0) {
    RegisterStrip();
    TRect client;
    GetClientRect(client);
    // This first sizing is the one that places the strip when PGO_NoAutoResize turns
    // LayoutControls off. Otherwise the layout needs a strip and pages to measure and sizes the
    // strip again.
    SizeTabWnd(client, false);
    LayoutControls(false, nullptr);
    Strip->SelectInitTab();
    if ((TabStyle & Tab::FocusOnFirstControl) != 0) {
      Strip->SelectFirstControl();
    }
  } else {
    // Without pages there is nothing to show: no strip, no layout.
    UnregisterStrip();
    // The member is cleared before the strip is destroyed, so code that runs meanwhile finds no
    // strip. Unregistering came first because it needs the member.
    PropertyTab* const strip = Strip;
    Strip = nullptr;
    strip->Destroy();
    delete strip;
  }
  // Centring comes last because the layout may have changed the window's size. On a screen 1920
  // wide a window of 600 goes to 660.
  if ((TabStyle & Tab::CenterDialog) != 0) {
    TRect window;
    GetWindowRect(window);
    SetWindowPos(nullptr, (::GetSystemMetrics(SM_CXSCREEN) - window.Width()) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - window.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
}

// Cuts the rectangle off before the reference control: at its left edge if the buttons stand on
// the right, otherwise at its top edge. If the dialog lacks that control, the rectangle stays as
// it is.
void PropertyDialog::AdjustMargin(TRect& rect) {
  HWND const reference = GetDlgItem(BottomReference);
  if (reference == nullptr) {
    return;
  }
  TRect control;
  ::GetWindowRect(reference, &control);
  ::MapWindowPoints(HWND_DESKTOP, Handle, reinterpret_cast<POINT*>(&control), 2);
  TPropertyMetrics const& metrics = PropertyMetrics();
  if ((TabStyle & Tab::ButtonsOnRight) != 0) {
    rect.right = control.left - metrics.X2;
  } else {
    rect.bottom = control.top - metrics.Y3;
  }
}

void PropertyDialog::SizeTabWnd(TRect rect, bool initSize) {
  if (Strip == nullptr || Strip->GetHandle() == nullptr) {
    return;
  }
  TPropertyMetrics const& metrics = PropertyMetrics();
  // The wizard strip reaches 2 pixels past the client area at the sides and starts one tab height
  // above it, so that much of its top is clipped away. AdjustMargin runs afterwards and replaces
  // the right or the bottom edge.
  if ((TabStyle & Tab::WizardFrame) != 0) {
    rect.left -= 2;
    rect.right += 2;
    rect.bottom += 2;
    rect.top -= Strip->GetTabHeight();
  } else {
    rect = TRect(rect.left + metrics.X3, rect.top + metrics.X3, rect.right - metrics.X3,
                 rect.bottom - metrics.X3);
  }
  AdjustMargin(rect);
  Strip->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                      SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  // The move was made without drawing, so the tabs are measured for the new width before the strip
  // is invalidated.
  Strip->CalculateTabWidths();
  Strip->RedrawDialogs();
  Strip->Invalidate(true);
  if (initSize) {
    Strip->InitOriginalSize();
  }
}

// Sizes the dialog from the inside out: largest page, tab rows, control row, then the window, the
// strip and the centred pages. The steps build on each other, so their order matters. Pages
// without a window do not count towards the size.
void PropertyDialog::LayoutControls(bool repaint, TRect* extraMargins) {
  if ((TabStyle & Tab::PGO_NoAutoResize) != 0 || Strip == nullptr || Handle == nullptr) {
    return;
  }
  SetFlag(FlagLayoutSuspended);
  UINT const redraw = repaint ? 0 : SWP_NOREDRAW;
  TPropertyMetrics const& metrics = PropertyMetrics();
  // The low word of the base units is the average character width of the system font; it serves as
  // the page margin.
  int const m = LOWORD(::GetDialogBaseUnits());

  // The page area fits the largest page with a margin all round.
  TRect area(0, 0, 0, 0);
  for (int i = 0; i < Strip->GetEntryCount(); ++i) {
    PropertyPage* const page = Strip->GetPage(i);
    if (page == nullptr || page->GetHandle() == nullptr) {
      continue;
    }
    TRect const content = ChildrenUnion(page->GetHandle(), nullptr);
    // With m = 8, a page whose content is 300 by 200 asks for 316 by 216; the area keeps the
    // largest width and height seen so far, which may come from different pages.
    area.right = std::max(static_cast<int>(area.right), content.Width() + 2 * m);
    area.bottom = std::max(static_cast<int>(area.bottom), content.Height() + 2 * m);
  }
  // A provisional size: the number of tab rows depends on the strip's width and has to be known
  // before the height can be fixed.
  Strip->SetWindowPos(nullptr, 0, 0, area.Width(), area.Height(),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  Strip->CalculateTabWidths();
  if ((TabStyle & Tab::WizardFrame) == 0) {
    area.bottom += Strip->GetRowCount() * Strip->GetTabHeight();
  }

  TRect window;
  GetWindowRect(window);
  TRect client;
  GetClientRect(client);
  HWND const reference = GetDlgItem(BottomReference);
  // Without a reference control an empty rectangle at the bottom of the client area takes its
  // place, and d becomes 0.
  TRect referenceRect(0, client.bottom, 0, client.bottom);
  if (reference) {
    ::GetWindowRect(reference, &referenceRect);
  }
  // The space from the top of the reference control to the lower edge of the window, frame
  // included. It is kept below the page area.
  int const d = reference ? window.bottom - referenceRect.top : 0;
  int rightGrowth = 0;
  if ((TabStyle & Tab::WizardFrame) != 0) {
    area.bottom += d + metrics.Y3 + 2;
    rightGrowth = 7;
  } else {
    area.bottom += d + metrics.X3 + metrics.Y3;
    rightGrowth = 2 * metrics.X3 + 3;
  }
  area.right += rightGrowth;

  // The control row moves below the page area.
  ::MapWindowPoints(HWND_DESKTOP, Handle, reinterpret_cast<POINT*>(&referenceRect), 2);
  // With area.bottom at 400, d at 50 and the reference control at 300, the controls move down by
  // 350 - 300 = 50; a negative value moves them up.
  int const dy = (area.bottom - d) - referenceRect.top;
  bool const hideHelp = GetEarlyInitInfo() && GetEarlyInitInfo()->HideHelpButtons;
  // Starting values beyond any position, so the first control sets both edges. If no control is
  // found, left stays greater than right and the row is taken as empty.
  int rowLeft = INT_MAX;
  int rowRight = INT_MIN;
  for (HWND child = ::GetWindow(Handle, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    int const id = ::GetDlgCtrlID(child);
    // A help button that is to be hidden must not widen the row, and the strip is placed
    // separately.
    if (child == Strip->GetHandle() || (hideHelp && id == kHelpButton)) {
      continue;
    }
    TRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, Handle, reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(child, nullptr, rect.left, rect.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | redraw);
    rowLeft = std::min(rowLeft, static_cast<int>(rect.left));
    rowRight = std::max(rowRight, static_cast<int>(rect.right));
  }
  if (rowLeft > rowRight) {
    rowLeft = rowRight = 0;
  }
  // With a size grip the row is taken 8 units wider at each side, but not past the left edge.
  if (HasGrip()) {
    rowLeft = std::max(rowLeft - 8, 0);
    rowRight += 8;
  }
  int const rowWidth = rowRight - rowLeft;
  // A row wider than the pages widens the dialog: a row of 400 with rightGrowth 17 needs at least
  // 419.
  if (WidenForButtons && area.Width() < rowWidth + rightGrowth + 2) {
    area.right = area.left + rowWidth + rightGrowth + 2;
  }

  // The client area becomes the page area; the row is centred in it.
  int const width = area.Width() + (window.Width() - client.Width());
  int const height = area.Height() + (window.Height() - client.Height());
  // For an area of 500 and a row from 20 to 320, dx is (500 - 300) / 2 - 20 = 80, which puts the
  // row at 100 to 400.
  int const dx = (area.Width() - rowWidth) / 2 - rowLeft;
  for (HWND child = ::GetWindow(Handle, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == Strip->GetHandle()) {
      continue;
    }
    TRect rect;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, Handle, reinterpret_cast<POINT*>(&rect), 2);
    ::SetWindowPos(child, nullptr, rect.left + dx, rect.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | redraw);
  }
  // With deferred sizing the new size is just stored in the attributes and the window keeps its
  // old one.
  if (DeferSizing) {
    Attr.W = width;
    Attr.H = height;
  } else {
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Built from the computed area, not read from the window, which still has its old size if sizing
  // is deferred.
  TRect newClient(0, 0, area.Width(), area.Height());
  SizeTabWnd(newClient, true);

  // Pages that asked for it stand in the middle of the page area.
  TRect const pageRect = Strip->GetPageRect();
  for (int i = 0; i < Strip->GetEntryCount(); ++i) {
    PropertyPage* const page = Strip->GetPage(i);
    if (page == nullptr || page->GetHandle() == nullptr ||
        (!page->IsCenteredInPropertyPageH() && !page->IsCenteredInPropertyPageV())) {
      continue;
    }
    // Measured in the page's own coordinates, since the shifts below move the children within the
    // page.
    TRect content = ChildrenUnion(page->GetHandle(), page->GetHandle());
    if (extraMargins) {
      content = TRect(content.left - extraMargins->left, content.top - extraMargins->top,
                      content.right + extraMargins->right, content.bottom + extraMargins->bottom);
    }
    // In a page area 400 wide, content from 50 to 250 gets (400 - 200) / 2 - 50 = 50 and ends up
    // at 100 to 300. An axis the page did not ask for keeps a shift of 0.
    int const shiftX = page->IsCenteredInPropertyPageH()
                           ? (pageRect.Width() - content.Width()) / 2 - content.left
                           : 0;
    int const shiftY = page->IsCenteredInPropertyPageV()
                           ? (pageRect.Height() - content.Height()) / 2 - content.top
                           : 0;
    for (HWND child = ::GetWindow(page->GetHandle(), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      TRect rect;
      ::GetWindowRect(child, &rect);
      ::MapWindowPoints(HWND_DESKTOP, page->GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
      ::SetWindowPos(child, nullptr, rect.left + shiftX, rect.top + shiftY, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | redraw);
    }
  }
  // From here on EvSize may fit the strip to the window.
  Strip->SetLayoutDone(true);
  ClearFlag(FlagLayoutSuspended);
  for (int i = 0; i < Strip->GetEntryCount(); ++i) {
    if (PropertyPage* const page = Strip->GetPage(i); page && page->GetHandle()) {
      page->SetWindowPos(nullptr, 0, 0, pageRect.Width() - 1, pageRect.Height() - 1,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      // The original size is taken after the page has its final one, as resizing is measured from
      // it. The dialog does the same below and parses its sizing tags last, when the controls
      // stand in their places.
      page->InitOriginalSize();
    }
  }
  InitOriginalSize();
  ParseSizingTags();
  if (repaint) {
    Invalidate(true);
  }
}

void PropertyDialog::EvSize(unsigned sizeType, TSize& size) {
  Dialog::EvSize(sizeType, size);
  // A minimized window has no useful client area, and before the layout is done the strip must not
  // be fitted to it.
  if (sizeType != SIZE_MINIMIZED && (TabStyle & Tab::AutoTabResize) != 0 && Strip &&
      Strip->IsLayoutDone()) {
    TRect client;
    GetClientRect(client);
    SizeTabWnd(client, false);
  }
}

// ---- closing ----

bool PropertyDialog::SaveData() {
  // Without a strip there is nothing to save, which counts as success. A false answer from the
  // strip makes CmOk leave the dialog open.
  return Strip == nullptr || Strip->SavePageData();
}

// The pages are asked first and saved second, so a page that refuses to close stops the dialog
// before data is taken from any page. NoMDIClose makes the command do nothing.
void PropertyDialog::CmOk() {
  if ((TabStyle & Tab::NoMDIClose) != 0) {
    return;
  }
  if (Strip && !Strip->CheckCanClose()) {
    return;
  }
  if (!SaveData()) {
    return;
  }
  CloseAction(IDOK);
}

void PropertyDialog::CmCancel() {
  CloseAction(IDCANCEL);
}

void PropertyDialog::CloseAction(int code) {
  if ((TabStyle & Tab::NoMDIClose) != 0) {
    return;
  }
  // The base versions are called by name: the dialog's own CmOk and CmCancel lead back here and
  // would never end.
  if (code == IDOK) {
    Dialog::CmOk();
  } else if (code == IDCANCEL) {
    Dialog::CmCancel();
  } else {
    CloseWindow(code);
  }
}

// Saves for every code but IDCANCEL, so also for IDOK, where CmOk has saved before. The result is
// not looked at, because a refusal can no longer stop the closing.
void PropertyDialog::Destroy(int retVal) {
  if (Handle) {
    // The base runs OnExitCancel for a cancel.
    if (retVal != IDCANCEL) {
      SaveData();
    }
    // The pages go while the strip and the dialog still have their windows; the base takes those
    // down afterwards.
    if (Strip) {
      Strip->DestroyPages(retVal);
    }
    UnregisterStrip();
  }
  Dialog::Destroy(retVal);
}

void PropertyDialog::CleanupWindow() {
  // For a window that goes without Destroy; after Destroy it finds the strip already unlisted.
  UnregisterStrip();
  Dialog::CleanupWindow();
}

int PropertyDialog::DoExecute() {
  return Dialog::DoExecute();
}

// ---- routing ----

LRESULT PropertyDialog::EvCommand(UINT id, HWND control, UINT code) {
  // Commands with a control behind them stay with the dialog, and so do identifiers up to 2, which
  // are OK and Cancel. Others go to the current page, provided it has a handler for them.
  if (control == nullptr && id > 2 && Strip) {
    if (PropertyPage* const page = GetPageRef(-1); page && page->GetHandle()) {
      TEventInfo info(0, id);
      if (page->FindCommand(info)) {
        return page->EvCommand(id, control, code);
      }
    }
  }
  return Dialog::EvCommand(id, control, code);
}

// Looks for a handler in the page first, as EvCommand does, so the state shown for a menu command
// comes from the object that would run it. Here the identifiers 1 and 2 are not held back.
void PropertyDialog::EvCommandEnable(TCommandEnabler& enabler) {
  if (Strip) {
    if (PropertyPage* const page = GetPageRef(-1); page && page->GetHandle()) {
      TEventInfo info(kCommandEnableMessage, enabler.GetId());
      if (page->FindCommand(info)) {
        page->EvCommandEnable(enabler);
        return;
      }
    }
  }
  Dialog::EvCommandEnable(enabler);
}

// The dialog's help button becomes a command to the current page, posted so that this handler has
// returned before the page acts.
void PropertyDialog::CmHelp() {
  if (PropertyPage* const page = GetPageRef(-1); page && page->GetHandle()) {
    page->PostMessageA(WM_COMMAND, kHelpButton);
  }
}

void PropertyDialog::OnIdle() {
  if (PropertyPage* const page = GetPageRef(-1); page && page->GetHandle()) {
    page->OnIdle();
  }
  Dialog::OnIdle();
}

void PropertyDialog::UpdateControls() {
  if (Strip != nullptr) {
    Strip->UpdateControls();
  }
}

LRESULT PropertyDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The system uses the low four bits of this parameter itself, so they are masked off. No
  // character is passed on, and CheckHotKey finds it from the keys held down; 0 keeps the system
  // menu from taking the key.
  if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
    if (PropertyPage* const page = GetPageRef(-1); page && page->GetHandle()) {
      if (page->CheckHotKey(this)) {
        return 0;
      }
    }
  }
  return Dialog::WindowProc(msg, wParam, lParam);
}

bool PropertyDialog::PreProcessMsg(MSG& msg) {
  if (msg.message == WM_SYSCHAR) {
    if (PropertyPage* const page = GetPageRef(-1); page && page->GetHandle()) {
      // Here the message carries the character. True ends its handling, so the dialog manager does
      // not see it.
      if (page->CheckHotKey(this, static_cast<int>(msg.wParam))) {
        return true;
      }
    }
  }
  return Dialog::PreProcessMsg(msg);
}

// ---- PropertyPage ----

DEFINE_RESPONSE_TABLE1(PropertyPage, Dialog)
EV_COMMAND(IDOK, CmOk), EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

// Without an owner the page is not tied to a dialog; PropertyDialog::Add gives it owner, tab index
// and parent.
PropertyPage::PropertyPage(int resourceId, TModule* module)
    : Dialog(nullptr, resourceId, module), TabIndex(-1), Owner(nullptr) {
  SetFlag(FlagSizingTagsOfOwner);
  SetParseSizingTags(false);
}

PropertyPage::PropertyPage(PropertyDialog* dialog, int resourceId, TModule* module)
    : Dialog(dialog, resourceId, module), TabIndex(-1), Owner(dialog) {
  SetFlag(FlagSizingTagsOfOwner);
  SetParseSizingTags(false);
}

// The cast gives null until Add has made the strip the page's parent, even for a page created with
// a dialog. The tab methods below then do nothing and answer false or empty.
PropertyTab* PropertyPage::GetStrip() const {
  return dynamic_cast<PropertyTab*>(Parent);
}

// A negative index means this page's own tab here, whereas in the dialog's GetPageRef and
// IsTabEnabled it means the selected one.
bool PropertyPage::SelectTab(int index) {
  PropertyTab* const strip = GetStrip();
  return strip && strip->SelectTab(index < 0 ? TabIndex : index);
}

bool PropertyPage::SelectNext() {
  PropertyTab* const strip = GetStrip();
  return strip && strip->SelectNext(1);
}

bool PropertyPage::SelectPrevious() {
  PropertyTab* const strip = GetStrip();
  return strip && strip->SelectNext(-1);
}

bool PropertyPage::EnableTab(int index, bool enable) {
  PropertyTab* const strip = GetStrip();
  if (strip == nullptr) {
    return false;
  }
  strip->EnableTab(index < 0 ? TabIndex : index, enable);
  return true;
}

bool PropertyPage::IsTabEnabled(int index) const {
  PropertyTab* const strip = GetStrip();
  return strip && strip->IsTabEnabled(index < 0 ? TabIndex : index);
}

TString<char> PropertyPage::GetTabText(int index) const {
  PropertyTab* const strip = GetStrip();
  return strip ? strip->GetTabText(index < 0 ? TabIndex : index) : TString<char>();
}

void PropertyPage::SetTabText(int index, char const* text) {
  if (PropertyTab* const strip = GetStrip()) {
    strip->SetTabText(index < 0 ? TabIndex : index, text);
  }
}

int PropertyPage::MessageBox(char const* text, char const* caption, unsigned flags) {
  // The frame that holds the dialog owns the box.
  TWindow* const frame = GetParentFrameWindow(this);
  return UvelleMessageBox(frame ? frame->GetHandle() : nullptr, text, caption, flags);
}

// Copies the controls into the transfer data without a check, so it cannot refuse.
bool PropertyPage::SaveData() {
  TransferData(tdGetData);
  return true;
}

// OK and Cancel in a page act on the whole dialog. The base handler is not called, so the page
// does not close by itself.
void PropertyPage::CmOk() {
  if (Owner) {
    Owner->CmOk();
  }
}

void PropertyPage::CmCancel() {
  if (Owner) {
    Owner->CmCancel();
  }
}

void PropertyPage::CleanupWindow() {
  Dialog::CleanupWindow();
}

bool PropertyPage::PreProcessMsg(MSG& msg) {
  // Alt with a letter reaches the page before its dialog manager takes it.
  if (msg.message == WM_SYSCHAR && CheckHotKey(this, static_cast<int>(msg.wParam))) {
    return true;
  }
  // Escape in an edit field becomes a Cancel for the dialog, posted so that this message is
  // finished first. On other controls the character is swallowed without effect.
  if (msg.message == WM_CHAR && msg.wParam == VK_ESCAPE) {
    if (IsClass(msg.hwnd, "EDIT") || IsClass(msg.hwnd, "QzEditControl")) {
      if (Owner && Owner->GetHandle()) {
        Owner->PostMessageA(WM_COMMAND, IDCANCEL);
      }
    }
    return true;
  }
  return Dialog::PreProcessMsg(msg);
}

namespace {

// The access key of a window text: the character after a single "&".
int MnemonicOf(HWND window) {
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return TabMnemonic(text);
}

} // namespace

// Finds the target of an access key: first a tab, then a control on the side the key did not come
// from. It returns true when the key has been used.
bool PropertyPage::CheckHotKey(TDialog* dialog, int character) {
  character = ::toupper(character & 0xFF);
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // Runs when no character was given: takes the first key held down, apart from Alt, that yields a
  // character. The empty key state makes the translation ignore Shift, Ctrl and Alt, so Alt+H
  // gives "h" and then "H".
  for (int key = 1; key < 256 && character == 0; ++key) {
    if (key == VK_MENU || key == VK_LMENU || key == VK_RMENU || (keys[key] & 0x80) == 0) {
      continue;
    }
    BYTE plain[256] = {};
    WORD out = 0;
    if (::ToAscii(static_cast<UINT>(key), 0, plain, &out, 0) == 1) {
      character = ::toupper(out & 0xFF);
    }
  }
  if (character == 0) {
    return false;
  }
  // Tabs come before controls, so a tab with the same access key wins.
  PropertyTab* const strip = GetStrip();
  if (strip && strip->SelectTabByKey(character)) {
    return true;
  }
  // A control of the other dialog: for a page its property dialog, for the
  // dialog its current page.
  TWindow* const other = dialog == static_cast<TDialog*>(Owner) ? static_cast<TWindow*>(this)
                                                                : static_cast<TWindow*>(Owner);
  if (other == nullptr || other->GetHandle() == nullptr) {
    return false;
  }
  for (HWND child = ::GetWindow(other->GetHandle(), GW_CHILD); child;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowEnabled(child) || !::IsWindowVisible(child) || MnemonicOf(child) != character) {
      continue;
    }
    HWND target = child;
    // A label carries the access key for the field after it, so a control that is no tab stop
    // hands over to the next one that is.
    if ((::GetWindowLongPtrA(child, GWL_STYLE) & WS_TABSTOP) == 0) {
      target = ::GetNextDlgTabItem(other->GetHandle(), child, FALSE);
    }
    if (target == nullptr) {
      return false;
    }
    // An edit field gets the focus with its whole text selected. Other controls get a mouse click
    // at their upper left corner, which presses a button or toggles a check box.
    if (IsClass(target, "EDIT")) {
      ::SetFocus(target);
      ::SendMessageA(target, EM_SETSEL, 0, -1);
    } else {
      ::SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      ::SendMessageA(target, WM_LBUTTONUP, 0, 0);
    }
    return true;
  }
  return false;
}
