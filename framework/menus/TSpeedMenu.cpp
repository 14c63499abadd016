/*
 * Builds popup menus from a resource, a table of germs, a tree of file names or single items,
 * shows them and passes on the choice. For a table, InitFromTable lets the callback adjust an item
 * through a TSpeedMenuEnabler before Append gives it to the system. Child menus are objects in
 * SubMenus that do not own their handles, because the system destroys an attached popup with its
 * parent. RemoveSubMenu relies on SubMenus and the popup entries having the same order. Execute
 * does the whole round: build, show, then callback or WM_COMMAND.
 */
#include "framework/menus/TSpeedMenu.h"

#include "foundation/core/TArray.h"
#include "foundation/system/TModule.h"
#include "foundation/text/TStringNode.h"
#include "framework/graphics/TIcon.h"
#include "framework/menus/MenusThreadState.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TMenu.h"
#include "framework/window/TPopupText.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"

namespace {

// Compares the whole type, not single bits, so a break combined with another flag such as
// MFT_OWNERDRAW does not count.
bool IsBreakType(UINT type) {
  return type == MFT_SEPARATOR || type == MFT_MENUBREAK || type == MFT_MENUBARBREAK;
}

// The item's type when it is a bare separator or break, else 0: an item
// with a text or a submenu is a command or a popup, whatever column it
// starts, and is never trimmed.
UINT SeparatorType(HMENU menu, int position) {
  TMenuItemInfo info(menu, static_cast<UINT>(position), true, MIIM_FTYPE | MIIM_SUBMENU);
  if (!IsBreakType(info.fType) || info.hSubMenu != nullptr) {
    return 0;
  }
  // With a null buffer the call returns the length of the text, so a column break that has a text
  // is treated as a command.
  if (info.fType != MFT_SEPARATOR &&
      ::GetMenuStringA(menu, static_cast<UINT>(position), nullptr, 0, MF_BYPOSITION) > 0) {
    return 0;
  }
  return info.fType;
}

} // namespace

// Flags points at the caller's variable, which the setters change in place; with null they merely
// mark the command as handled. A fixed text in the germ takes precedence over a referenced one.
TSpeedMenuEnabler::TSpeedMenuEnabler(unsigned id, TSpeedMenuGerm const& germ, long* flags)
    : TCommandEnabler(id), Flags(flags) {
  if (germ.Text) {
    Text = germ.Text;
  } else if (germ.TextRef && *germ.TextRef) {
    Text = *germ.TextRef;
  }
}

// The setters add flags and do not clear them, so Enable(true) leaves a grayed flag from the germ
// in place.
void TSpeedMenuEnabler::Enable(bool enable) {
  SetHandled();
  if (!enable && Flags) {
    *Flags |= TSpeedMenu::ItemGrayed;
  }
}

// Null keeps the text taken from the germ.
void TSpeedMenuEnabler::SetText(char const* text) {
  SetHandled();
  if (text) {
    Text = text;
  }
}

void TSpeedMenuEnabler::SetCheck(bool check) {
  SetHandled();
  if (check && Flags) {
    *Flags |= TSpeedMenu::ItemChecked;
  }
}

void TSpeedMenuEnabler::SetImage(int) {
  SetHandled();
}

void TSpeedMenuEnabler::SetRadioCheck(bool check) {
  SetHandled();
  if (check && Flags) {
    *Flags |= TSpeedMenu::ItemRadio;
  }
}

// A default item comes only from the germ's own flag.
void TSpeedMenuEnabler::SetDefault() {
  SetHandled();
}

// Spreads the items evenly over as many columns as the screen height demands. With start 1, 60
// items and 51 rows to a column, columns is 60 / 51 + 1 = 2 and PerColumn is 61 / 2 + 1 = 31.
TMenuItemBreaker::TMenuItemBreaker(int start, int count) : Counter(start), PerColumn(1) {
  int const rowsPerColumn = GetSystemMetrics(SM_CYSCREEN) / (GetSystemMetrics(SM_CYMENU) + 1);
  int const columns = (start + count - 1) / (rowsPerColumn > 0 ? rowsPerColumn : 1) + 1;
  PerColumn = (start + count) / columns + 1;
}

// Call once per item, in order, as the call advances the counter. From start 1 with PerColumn 31,
// the 31st call returns true, which leaves 30 items in the first column. A start of 0 turns breaks
// off, since the counter then never moves.
bool TMenuItemBreaker::ShouldBreak() {
  if (Counter == 0) {
    return false;
  }
  return Counter++ % PerColumn == 0;
}

// When the resource cannot be loaded, the menu remains empty but usable.
TSpeedMenu::TSpeedMenu(int menuId, TWindow* owner, long flags, TRect const* place)
    : Callback(nullptr), UserData(0), Menu(::CreatePopupMenu()), OwnsHandle(true),
      BypassShortcuts(false), MenuId(menuId), ButtonId(-1), CommandTarget(nullptr), Owner(owner),
      Flags(flags), Place(place), SubMenus(true), Germs(nullptr) {
  TModule* const module = GetLocalizedRsc();
  HMENU const loaded = module ? module->LoadMenuA(TResId(menuId)) : nullptr;
  if (loaded == nullptr) {
    return;
  }
  // The items are copied into a handle from CreatePopupMenu, a kind TrackPopupMenu can show, and
  // the loaded menu is then no longer needed.
  TMenu::DeepCopy(Menu, loaded);
  ::DestroyMenu(loaded);
  int const count = ::GetMenuItemCount(Menu);
  for (int position = 0; position < count; ++position) {
    if (HMENU const submenu = ::GetSubMenu(Menu, position)) {
      // The wrappers give GetSubMenu an object for each popup; the handles stay with Menu.
      SubMenus.Append(new TSpeedMenu(submenu));
    }
  }
}

// NotOwningHandle is for a menu that will be attached to a parent, which then destroys the handle.
TSpeedMenu::TSpeedMenu(TWindow* owner, long flags, TRect const* place)
    : Callback(nullptr), UserData(0), Menu(::CreatePopupMenu()),
      OwnsHandle((flags & NotOwningHandle) == 0), BypassShortcuts(false), MenuId(0), ButtonId(-1),
      CommandTarget(nullptr), Owner(owner), Flags(flags), Place(place), SubMenus(true),
      Germs(nullptr) {}

TSpeedMenu::TSpeedMenu(TSpeedMenuCallback callback, TSpeedMenuGerm const* germs, LONG_PTR userData,
                       TWindow* owner, long flags, TRect const* place)
    : Callback(callback), UserData(userData), Menu(::CreatePopupMenu()),
      OwnsHandle((flags & NotOwningHandle) == 0), BypassShortcuts(false), MenuId(0), ButtonId(-1),
      CommandTarget(nullptr), Owner(owner), Flags(flags), Place(place), SubMenus(true),
      Germs(germs) {
  // The callback already runs here, during construction, so whatever userData refers to must be
  // ready beforehand.
  InitFromTable();
}

TSpeedMenu::TSpeedMenu(HMENU handle)
    : Callback(nullptr), UserData(0), Menu(handle), OwnsHandle(false), BypassShortcuts(false),
      MenuId(0), ButtonId(-1), CommandTarget(nullptr), Owner(nullptr), Flags(NotOwningHandle),
      Place(nullptr), SubMenus(true), Germs(nullptr) {}

TSpeedMenu::~TSpeedMenu() {
  // The submenus wrap handles of this menu: they go first.
  SubMenus.DeleteAll();
  if (OwnsHandle && Menu) {
    ::DestroyMenu(Menu);
  }
}

// Appends the germs in order up to the one whose id is End, which the table must contain. MenuWalk
// is reported before the first germ and after each one, so a table of three gives the indexes 0,
// 1, 2 and 3. It passes this menu, which lets the callback append items of its own between the
// germs.
void TSpeedMenu::InitFromTable() {
  if (Germs == nullptr) {
    return;
  }
  if (Callback) {
    Callback(UserData, 0, MenuWalk, this, nullptr, nullptr);
  }
  for (int index = 0; Germs[index].Id != TSpeedMenuGerm::End; ++index) {
    TSpeedMenuGerm const& germ = Germs[index];
    if (germ.Id == TSpeedMenuGerm::Separator) {
      AppendSeparator();
    } else {
      TSpeedMenu* child = nullptr;
      if (germ.Id == TSpeedMenuGerm::SubMenu) {
        // The child builds its own table in its constructor, nested submenus included, so it is
        // complete when it is attached below. SubMenus keeps the object.
        child = new TSpeedMenu(germ.SubCallback, germ.SubGerms, UserData, nullptr, NotOwningHandle,
                               nullptr);
        SubMenus.Append(child);
      }
      // A local copy, so that the callback's changes last for this menu and the table stays as it
      // is.
      long flags = germ.ItemFlags;
      TSpeedMenuEnabler enabler(static_cast<unsigned>(germ.Id), germ, &flags);
      if (Callback) {
        // Comes before Append, because the enabler's text and flags are read there. For a submenu
        // the callback also gets the finished child.
        Callback(UserData, index, MenuSetUpItem, nullptr, &enabler, child);
      }
      bool const hasText = germ.Text || (germ.TextRef && *germ.TextRef);
      EDrawMode const mode = germ.OwnerDraw == 0 ? DrawTextItem
                             : hasText           ? DrawOwnerWithText
                                                 : DrawOwner;
      Append(germ.Id, enabler.GetText(), flags, mode, child ? child->Handle() : nullptr);
    }
    if (Callback) {
      Callback(UserData, index + 1, MenuWalk, this, nullptr, nullptr);
    }
  }
}

// Translates the item flags into the system's type and state bits and inserts the item at the
// current count, which is the end of the menu. A non-null submenu turns the item into a popup
// entry.
void TSpeedMenu::Append(int id, TString<char> const& text, long itemFlags, EDrawMode mode,
                        HMENU submenu) {
  if (Menu == nullptr) {
    return;
  }
  TMenuItemInfo info(MIIM_STATE | MIIM_ID | MIIM_FTYPE);
  info.wID = static_cast<UINT>(id);
  if (submenu) {
    info.fMask |= MIIM_SUBMENU;
    info.hSubMenu = submenu;
  }
  info.fType = mode != DrawTextItem ? MFT_OWNERDRAW : MFT_STRING;
  if ((itemFlags & ItemRadio) != 0 && mode == DrawTextItem) {
    info.fType |= MFT_RADIOCHECK;
  }
  if (itemFlags & ItemNewColumn) {
    info.fType |= MFT_MENUBARBREAK;
  }
  // MFT_RADIOCHECK only selects the shape of the mark, so a radio item needs the checked state as
  // well to show it.
  if (itemFlags & (ItemChecked | ItemRadio)) {
    info.fState |= MFS_CHECKED;
  }
  if (itemFlags & ItemGrayed) {
    info.fState |= MFS_GRAYED;
  }
  if (itemFlags & ItemDefault) {
    info.fState |= MFS_DEFAULT;
  }
  if (itemFlags & ItemHighlighted) {
    info.fState |= MFS_HILITE;
  }
  if (mode != DrawTextItem) {
    // The owner finds the speed menu in the item data and draws the item.
    info.fMask |= MIIM_DATA;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
  } else {
    info.fMask |= MIIM_STRING;
    info.dwTypeData = const_cast<char*>(text.c_str());
    info.cch = static_cast<UINT>(text.GetLength());
  }
  ::InsertMenuItemA(Menu, static_cast<UINT>(::GetMenuItemCount(Menu)), TRUE, &info);
}

void TSpeedMenu::AppendSeparator() {
  if (Menu) {
    ::AppendMenuA(Menu, MF_SEPARATOR, 0, nullptr);
  }
}

// Adds the files as nested popups along the parts of their names. A non-null extension is cut from
// the last part where it matches.
void TSpeedMenu::AppendFileTree(TFlexList<TFileName> const& files, int firstId,
                                unsigned short const* extension) {
  TStringNode tree;
  TString<unsigned short> cut;
  if (extension) {
    cut = extension;
  }
  int id = firstId;
  // The id advances for a file without parts too, so it equals firstId plus the file's place in
  // the list: with firstId 100 the third file has 102.
  for (TFileName* file = files.GetFirst(); file; file = files.GetNext(file), ++id) {
    TArray<TString<unsigned short>> pieces;
    file->Explode(pieces);
    if (pieces.GetCount() == 0) {
      continue;
    }
    TString<unsigned short>& last = pieces[pieces.GetCount() - 1];
    unsigned long const length = cut.GetLength();
    // A name must be longer than the extension, so a file called just ".txt" does not end up with
    // an empty entry. Case is ignored: "report.TXT" becomes "report".
    if (length > 0 && last.GetLength() > length) {
      TString<char> const tail(last.GetRight(length).c_str());
      TString<char> const wanted(cut.c_str());
      if (lstrcmpiA(tail.c_str(), wanted.c_str()) == 0) {
        last.CutRight(length);
      }
    }
    tree.AddBranch(pieces, 0, id);
  }
  SetMenuEntries(tree);
}

// Calls itself for a branch, which becomes a popup with id 0; a leaf becomes a command whose id is
// the value stored by AppendFileTree.
void TSpeedMenu::SetMenuEntries(TStringNode& tree) {
  TDoubleList const& children = tree.GetChildren();
  for (TListElement* e = children.GetFirst(); e; e = e->GetNext()) {
    auto* const node = static_cast<TStringNode*>(e);
    TString<char> const name(node->GetName().c_str());
    if (node->IsBranch()) {
      auto* const child = new TSpeedMenu(nullptr, NotOwningHandle, nullptr);
      SubMenus.Append(child);
      child->SetMenuEntries(*node);
      Append(0, name, 0, DrawTextItem, child->Handle());
    } else {
      Append(static_cast<int>(node->GetValue()), name);
    }
  }
}

void TSpeedMenu::Check(int id, ECheckMark mark) {
  if (Menu == nullptr) {
    return;
  }
  // The radio range consists of this one item, so the system does not clear the mark of any
  // neighbour; the caller unchecks the earlier choice.
  if (mark == RadioChecked) {
    ::CheckMenuRadioItem(Menu, static_cast<UINT>(id), static_cast<UINT>(id), static_cast<UINT>(id),
                         MF_BYCOMMAND);
  } else {
    ::CheckMenuItem(Menu, static_cast<UINT>(id),
                    MF_BYCOMMAND | (mark == Unchecked ? MF_UNCHECKED : MF_CHECKED));
  }
}

void TSpeedMenu::Disable(int id) {
  if (Menu) {
    ::EnableMenuItem(Menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_GRAYED);
  }
}

void TSpeedMenu::SetDefault(int id) {
  if (Menu) {
    ::SetMenuDefaultItem(Menu, static_cast<UINT>(id), FALSE);
  }
}

void TSpeedMenu::Highlight(int id) {
  if (Menu) {
    // The current state is read first, so that a check mark or gray state survives when the
    // highlight is added.
    TMenuItemInfo info(Menu, static_cast<UINT>(id), false, MIIM_STATE);
    info.fMask = MIIM_STATE;
    info.fState |= MFS_HILITE;
    ::SetMenuItemInfoA(Menu, static_cast<UINT>(id), FALSE, &info);
  }
}

void TSpeedMenu::SetString(int id, char const* text) {
  if (Menu) {
    TMenuItemInfo info(MIIM_STRING);
    info.dwTypeData = const_cast<char*>(text ? text : "");
    ::SetMenuItemInfoA(Menu, static_cast<UINT>(id), FALSE, &info);
  }
}

// Returns at most 199 characters, and an empty string when the menu or the item does not exist.
TString<char> TSpeedMenu::GetString(int id) const {
  char text[200] = {};
  if (Menu) {
    ::GetMenuStringA(Menu, static_cast<UINT>(id), text, 200, MF_BYCOMMAND);
  }
  return TString<char>(text);
}

void TSpeedMenu::Remove(int id) {
  if (Menu) {
    ::DeleteMenu(Menu, static_cast<UINT>(id), MF_BYCOMMAND);
  }
}

void TSpeedMenu::RemovePossible(int id) {
  Remove(id);
}

// Meant for plain items; a popup goes through RemoveSubMenu, which also takes its object out of
// SubMenus.
void TSpeedMenu::RemoveAt(int position) {
  if (Menu) {
    ::DeleteMenu(Menu, static_cast<UINT>(position), MF_BYPOSITION);
  }
}

// Removes separators and bare breaks at the start and the end, and those that repeat the type just
// before them. A, separator, separator, B, separator becomes A, separator, B. Two different types
// in a row are kept in the middle.
void TSpeedMenu::TrimSeparator() {
  if (Menu == nullptr) {
    return;
  }
  UINT previous = 0xFFFFFFFFu;
  int position = 0;
  while (position < ::GetMenuItemCount(Menu)) {
    int const count = ::GetMenuItemCount(Menu);
    UINT const type = SeparatorType(Menu, position);
    bool const drop = type != 0 && (position == 0 || position == count - 1 || type == previous);
    if (!drop) {
      // An ordinary item has type 0, so the next separator after it is not taken for a repeat.
      previous = type;
      ++position;
      continue;
    }
    ::DeleteMenu(Menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (position == count - 1 && position > 0) {
      // The last one went: the new last item is looked at again.
      --position;
      // Stepping back undoes one kept entry, so the type before it is needed again. In A,
      // separator, column break, the break goes first, then the separator as the new last item.
      previous = position > 0 ? SeparatorType(Menu, position - 1) : 0xFFFFFFFFu;
    }
  }
}

// Counts from 0 at the front, or from -1 at the back, so -2 is the last but one. Null when there
// are not that many.
TSpeedMenu* TSpeedMenu::GetSubMenu(int n) const {
  if (n >= 0) {
    TListElement* e = SubMenus.GetFirst();
    for (int i = 0; e && i < n; ++i) {
      e = e->GetNext();
    }
    return static_cast<TSpeedMenu*>(e);
  }
  TListElement* e = SubMenus.GetLast();
  for (int i = -1; e && i > n; --i) {
    e = e->GetPrev();
  }
  return static_cast<TSpeedMenu*>(e);
}

// Returns the menu position of a popup, numbered as in GetSubMenu. In A, popup, B, popup the
// numbers 0 and -2 give position 1, while 1 and -1 give position 3.
int TSpeedMenu::FindPopupMenu(int n) const {
  if (Menu == nullptr) {
    return -1;
  }
  int const count = ::GetMenuItemCount(Menu);
  int seen = 0;
  if (n >= 0) {
    for (int position = 0; position < count; ++position) {
      // The counter moves on popups alone, as the left side of the test is evaluated first.
      if (::GetSubMenu(Menu, position) && seen++ == n) {
        return position;
      }
    }
    return -1;
  }
  for (int position = count - 1; position >= 0; --position) {
    if (::GetSubMenu(Menu, position) && --seen == n) {
      return position;
    }
  }
  return -1;
}

void TSpeedMenu::DisableSubMenu(int n) {
  int const position = FindPopupMenu(n);
  if (position >= 0) {
    ::EnableMenuItem(Menu, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
  }
}

// Both the entry and its object are looked up before anything is removed, and nothing changes
// unless both exist. Deleting the entry also destroys the popup's handle, so the object wrapping
// it goes first.
void TSpeedMenu::RemoveSubMenu(int n) {
  int const position = FindPopupMenu(n);
  TSpeedMenu* const child = GetSubMenu(n);
  if (position < 0 || child == nullptr) {
    return;
  }
  SubMenus.Delete(child);
  ::DeleteMenu(Menu, static_cast<UINT>(position), MF_BYPOSITION);
}

void TSpeedMenu::RemovePossibleSubMenu(int n) {
  if (n >= 0) {
    RemoveSubMenu(n);
  }
}

void TSpeedMenu::DrawItem(DRAWITEMSTRUCT const&) {}

// Without a place this is the cursor position. BelowRect puts the menu at the bottom edge and
// keeps the cursor's x unless an edge or centre flag is set: a place from x 10 to 50 with AtCentre
// gives x 30. AtTopRight counts only without BelowRect.
TPoint TSpeedMenu::PlacementPoint() const {
  POINT cursor{};
  ::GetCursorPos(&cursor);
  TPoint point(cursor.x, cursor.y);
  if (Place == nullptr) {
    return point;
  }
  if (Flags & BelowRect) {
    point.y = Place->bottom;
    if (Flags & AtRightEdge) {
      point.x = Place->right;
    } else if (Flags & AtCentre) {
      point.x = (Place->left + Place->right) / 2;
    } else if (Flags & AtLeftEdge) {
      point.x = Place->left;
    }
  } else if (Flags & AtTopRight) {
    point = TPoint(Place->right, Place->top);
  }
  return point;
}

// Shows the menu and returns once it is closed. Without notifyOwner the result is the chosen id,
// or 0 if nothing was chosen; with it the window gets the command as a message and the result is
// merely nonzero on success. A missing menu or window also gives 0.
int TSpeedMenu::ExecutePopupMenu(bool sendInitMenu, bool notifyOwner, bool callPreTracking) {
  if (Menu == nullptr) {
    return 0;
  }
  TPopupText::Hide(nullptr);
  TPoint const point = PlacementPoint();
  UINT flags = notifyOwner ? 0u : static_cast<UINT>(TPM_RETURNCMD | TPM_NONOTIFY);
  if (Flags & AtRightEdge) {
    flags |= TPM_RIGHTALIGN;
  } else if (Flags & CentreAligned) {
    flags |= TPM_CENTERALIGN;
  }
  // TrackPopupMenu needs a window to own the menu, so the main window steps in when there is no
  // owner or it has no handle yet.
  HWND window = Owner ? Owner->GetHandle() : nullptr;
  if (window == nullptr) {
    TApplication* const application = GetUIThreadData() ? GetUIThreadData()->Application : nullptr;
    if (application && application->GetMainWindow()) {
      window = application->GetMainWindow()->GetHandle();
    }
  }
  if (window == nullptr) {
    return 0;
  }
  TUIThreadData* const data = GetUIThreadData();
  // While a table decides the items' states, no command enabler may.
  bool const tableMenu = Germs != nullptr && data != nullptr;
  if (tableMenu) {
    data->SpeedMenuRunning = true;
  }
  // Sent before tracking starts, so the window can prepare the items before they are shown.
  if (sendInitMenu) {
    ::SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Menu), 0);
  }
  HCURSOR const previous = Uvelle::SetFrameworkCursor(32000);
  TMenusThreadState const* const menus = GetMenusThreadState();
  // The state is null on a thread without a framework record, and the callback is optional.
  if (callPreTracking && menus && menus->PreMenuTrackingCallback) {
    menus->PreMenuTrackingCallback(Menu, BypassShortcuts);
  }
  int const result = ::TrackPopupMenu(Menu, flags, point.x, point.y, 0, window, nullptr);
  ::SetCursor(previous);
  if (tableMenu) {
    data->SpeedMenuRunning = false;
  }
  return result;
}

// Shows a table menu at the cursor, as no place is given, and acts on the choice. MenuBeforeShow
// comes after the table is built and gives the callback a last chance to change the menu.
void TSpeedMenu::Execute(TWindow* owner, TSpeedMenuCallback callback, TSpeedMenuGerm const* germs,
                         LONG_PTR userData) {
  TSpeedMenu menu(callback, germs, userData, owner, BelowRect, nullptr);
  if (callback) {
    callback(userData, 0, MenuBeforeShow, nullptr, nullptr, &menu);
  }
  int const id = menu.ExecutePopupMenu(true, false, true);
  if (id == 0) {
    return;
  }
  // A callback that returns true has dealt with the command. Otherwise it goes to the main window,
  // not to owner, and is posted, so it is handled after this call has returned.
  if (callback == nullptr || !callback(userData, id, MenuExecute, nullptr, nullptr, nullptr)) {
    TUIThreadData* const data = GetUIThreadData();
    TApplication* const application = data ? data->Application : nullptr;
    if (application && application->GetMainWindow()) {
      ::PostMessageA(application->GetMainWindow()->GetHandle(), WM_COMMAND, static_cast<WPARAM>(id),
                     0);
    }
  }
}

// Applies to the calling thread alone and does nothing on a thread without menu state.
void SetPreMenuTrackingCallback(void (*callback)(HMENU menu, bool bypass)) {
  if (TMenusThreadState* const data = GetMenusThreadState()) {
    data->PreMenuTrackingCallback = callback;
  }
}

// Stored per thread in the same way, so a thread that needs the finder has to set it itself.
void SetKeyShortcutNameFinderCallback(bool (*finder)(int command, TString<char>* name)) {
  if (TMenusThreadState* const data = GetMenusThreadState()) {
    data->KeyShortcutNameFinder = finder;
  }
}
