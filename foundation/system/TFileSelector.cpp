/*
 * Shows the Windows open and save dialogs and adds remembered state, recent folders and template
 * controls. Select claims a slot in g_openDialogs and runs the modal dialog; the first hook
 * message binds the slot to the window and creates a TDialogState. The hook and the window
 * subclasses work on that state until the dialog closes; Select then copies its view mode,
 * expansion and position to globals, deletes it and parses the returned names.
 * LoadPrefFileSelection and SavePrefFileSelection move those globals and the recent folders
 * between memory and a TConfig.
 */
#include "foundation/system/TFileSelector.h"

#include "foundation/core/Geometry.h"
#include "foundation/errors/GuardedCall.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/system/TSystem.h"

#include <commdlg.h>

#include <algorithm>
#include <climits>
#include <commctrl.h>
#include <cstring>

namespace {

// A template control and how it follows size changes.
struct TChildRecord {
  // In client coordinates of the hook window, as first recorded. FollowSize works out each new
  // place from this rectangle and does not update it, so rounding cannot add up over many resizes.
  RECT rect;
  HWND window;
  bool stretch;
};

// Sides of the placeholder on which a template control can lie; G_Count is the array size.
enum EGroup { G_Above, G_Below, G_Left, G_Right, G_Count };

// What the hook keeps for one open dialog.
struct TDialogState {
  TFileSelector* selector = nullptr;
  HWND dialog = nullptr;
  HWND hook = nullptr;
  // Outer size at the first show, taken before any expansion. ApplyExpanded derives its growth
  // from it in both directions, so it must not change while the dialog is open.
  SIZE firstSize = {0, 0};
  RECT windowRect = {0, 0, 0, 0};
  // Set at the end of the first WM_SHOWWINDOW. Until then moves and sizes are not recorded in
  // windowRect.
  bool shown = false;
  bool expanded = false;
  // View-mode bits of the shell's list view, or -1 while none is known.
  int listViewStyle = -1;
  SIZE fileViewSize = {0, 0};
  // The system's procedure, non-null while DialogSubclass is installed. This happens just for
  // dialogs with a template.
  WNDPROC dialogProc = nullptr;
  TString<char> savedNameText;
  // True once FollowSize has taken its first measurements; sizeDifference and groups are valid
  // from then on.
  bool sized = false;
  SIZE sizeDifference = {0, 0};
  TArray<TChildRecord> groups[G_Count];
};

// A slot is in use while structure is non-null. The structure is a local of Select, so the slot
// must be cleared before Select returns. The dialog and state stay null until BindDialog fills
// them, and Select deletes the state.
struct TOpenDialog {
  OPENFILENAMEA* structure;
  HWND dialog;
  TDialogState* state;
};

// Guarded by g_lock: the dialogs open in this process and the recent folders.
TOpenDialog g_openDialogs[TFileSelector::kMaxOpenDialogs];
// Created on demand by GetPathList and gone after DestroyPathList, so users of this pointer test
// it for null under the lock.
TFlexList<TFileName>* g_pathList = nullptr;

// The state the last dialog left behind, given to the next one.
int g_listViewStyle = -1;
bool g_expanded = false;
RECT g_windowRect = {0, 0, 0, 0};
HBITMAP g_expandBitmap = nullptr;

// Lives as long as this library and also releases the expand bitmap, which
// SetFileSelectorExpandBitmap hands over.
struct TLock {
  CRITICAL_SECTION section;
  TLock() { InitializeCriticalSection(&section); }
  ~TLock() {
    DeleteCriticalSection(&section);
    if (g_expandBitmap)
      DeleteObject(g_expandBitmap);
  }
} g_lock;

// Holds the critical section for the enclosing scope. A critical section can be entered again by
// the thread that holds it, and Select relies on this when it calls AddPathToRecentPathList with
// the lock taken.
struct TScopedLock {
  TScopedLock() { EnterCriticalSection(&g_lock.section); }
  ~TScopedLock() { LeaveCriticalSection(&g_lock.section); }
};

unsigned const kNameBufferSize = 65000;
int const kFileViewId = 0x461;
int const kPlaceholderId = 0x45F;
int const kTypeBoxId = 0x470;
int const kRestoreNameCommand = 503;
// The same property name is used on two windows with different contents: a TDialogState on the
// dialog and a TFileSelector on the type box.
char const* const kStateProperty = "TFileSelector.State";
// The view-mode bits of a list view's style.
LONG const kViewModeMask = LVS_TYPEMASK & 3;

// Tells whether the shell can resize these dialogs itself: NT from version 5, and the other line
// from anything above 4.0. So 4.10 there gives true, while 4.0 and NT 4 give false. If the version
// cannot be read, the newer behaviour is assumed.
bool ShellResizesDialogs() {
  OSVERSIONINFOA version;
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&version))
    return true;
#pragma GCC diagnostic pop
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
    return version.dwMajorVersion >= 5;
  return version.dwMajorVersion > 4 || (version.dwMajorVersion == 4 && version.dwMinorVersion);
}

// Decides between two ways of growing: the system's own sizing with FollowSize, or the expand
// button with its bitmap.
bool const g_resizable = ShellResizesDialogs();

// The combo box of newer dialogs, else the edit box; some systems that have
// the newer structure still lay out the edit box.
int NameBoxId(HWND dialog) {
  // The preferred control is looked up in the live dialog; when it is absent the other identifier
  // is returned without a check that it exists.
  int const preferred = g_resizable ? 0x47C : 0x480;
  if (GetDlgItem(dialog, preferred))
    return preferred;
  return preferred == 0x47C ? 0x480 : 0x47C;
}

// The caller owns the result; null stays null.
TFileFormat* CloneFormat(TFileFormat const* format) {
  return format ? static_cast<TFileFormat*>(format->CreateClone(nullptr)) : nullptr;
}

RECT ChildRect(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  // Two points are mapped because a RECT is laid out as its top-left and bottom-right corners.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The list is the first child of the file view. Null is a normal result while either window does
// not exist, and the callers test for it.
HWND ShellListView(HWND dialog) {
  HWND const view = GetDlgItem(dialog, kFileViewId);
  return view ? GetWindow(view, GW_CHILD) : nullptr;
}

// Changes just the two view-mode bits and keeps the rest of the style: a style ending in binary 01
// with mode 2 ends in 10. A negative mode means nothing is remembered and leaves the list alone.
// The list gets the changing and changed messages around the write so that it can react to the new
// mode.
void SetListViewMode(HWND dialog, int mode) {
  HWND const list = ShellListView(dialog);
  if (!list || mode < 0)
    return;
  STYLESTRUCT style;
  style.styleOld = static_cast<DWORD>(GetWindowLongA(list, GWL_STYLE));
  style.styleNew = (style.styleOld & ~kViewModeMask) | (mode & kViewModeMask);
  SendMessageA(list, WM_STYLECHANGING, GWL_STYLE, reinterpret_cast<LPARAM>(&style));
  SetWindowLongA(list, GWL_STYLE, static_cast<LONG>(style.styleNew));
  SendMessageA(list, WM_STYLECHANGED, GWL_STYLE, reinterpret_cast<LPARAM>(&style));
}

void CenterOnScreen(HWND dialog) {
  RECT rect;
  GetWindowRect(dialog, &rect);
  int const width = rect.right - rect.left;
  int const height = rect.bottom - rect.top;
  // The screen metrics describe the primary monitor, so the dialog is centred there.
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// With grow set, dx and dy are added to the size and the corner stays; otherwise they move the
// corner and the size stays. For dx 100, a child from 10 to 60 becomes 10 to 160 when grown, or
// 110 to 160 when moved.
void MoveChild(HWND parent, HWND child, int dx, int dy, int grow) {
  RECT const rect = ChildRect(parent, child);
  int const w = rect.right - rect.left + (grow ? dx : 0);
  int const h = rect.bottom - rect.top + (grow ? dy : 0);
  SetWindowPos(child, nullptr, rect.left + (grow ? 0 : dx), rect.top + (grow ? 0 : dy), w, h,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Grows the dialog to nearly the whole screen, or back to its first size.
void ApplyExpanded(TDialogState* state, bool expand) {
  HWND const dialog = state->dialog;
  // The growth leaves 60 pixels of each screen dimension unused. On a 1024 by 768 screen with a
  // first size of 420 by 300, dx is 544 and dy is 408. Collapsing uses the same amounts negated,
  // and halving truncates toward zero both ways, so the children return to their old places.
  int dx = GetSystemMetrics(SM_CXSCREEN) - state->firstSize.cx - 60;
  int dy = GetSystemMetrics(SM_CYSCREEN) - state->firstSize.cy - 60;
  if (!expand) {
    dx = -dx;
    dy = -dy;
  }
  HWND const view = GetDlgItem(dialog, kFileViewId);
  // Taken before the loop moves anything, because the other children are sorted by where they lie
  // relative to the old view.
  RECT const viewRect = view ? ChildRect(dialog, view) : RECT{0, 0, 0, 0};
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == view || child == state->hook) {
      MoveChild(dialog, child, dx, dy, 1);
      if (child == view) {
        // ShowFolder applies this size again after a folder change.
        RECT const grown = ChildRect(dialog, view);
        state->fileViewSize = SIZE{grown.right - grown.left, grown.bottom - grown.top};
      }
      continue;
    }
    RECT const rect = ChildRect(dialog, child);
    // The order of the tests matters at the corners: a control to the right of the view moves
    // sideways by the full growth even when it also lies below or above it. Controls below the
    // view move down and half the growth sideways, which keeps them centred; those above move just
    // sideways. A control overlapping the view on both axes stays put.
    if (rect.left >= viewRect.right)
      MoveChild(dialog, child, dx, 0, 0);
    else if (rect.top >= viewRect.bottom)
      MoveChild(dialog, child, dx / 2, dy, 0);
    else if (rect.bottom <= viewRect.top)
      MoveChild(dialog, child, dx / 2, 0, 0);
  }
  // The placeholder is a child of the hook window, so the loop over the dialog's children does not
  // reach it.
  if (HWND placeholder = GetDlgItem(state->hook, kPlaceholderId))
    MoveChild(state->hook, placeholder, dx, dy, 1);
  RECT rect;
  GetWindowRect(dialog, &rect);
  SetWindowPos(dialog, nullptr, 0, 0, rect.right - rect.left + dx, rect.bottom - rect.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterOnScreen(dialog);
  state->expanded = expand;
}

// Finds the selector through the slot table, where Select stored it as lCustData. Null when no
// slot is bound to this window.
TFileSelector* SelectorOfDialog(HWND dialog) {
  TScopedLock lock;
  for (auto& entry : g_openDialogs)
    if (entry.structure && entry.dialog == dialog)
      return reinterpret_cast<TFileSelector*>(entry.structure->lCustData);
  return nullptr;
}

// The dialog's procedures run inside the system's frames: a failure there is
// kept for Select, which rethrows it once the dialog, cancelled here, is gone.
struct TCloseOnFailure {
  HWND dialog;
  void operator()(TException const& failure) const {
    TFileSelector* const selector = SelectorOfDialog(dialog);
    // This is set just while Select is inside the system's dialog call, and points at a slot on
    // its stack.
    if (selector && selector->m_boundaryFailure)
      (*selector->m_boundaryFailure)(failure);
    // Posted, not sent, so the message being handled is finished before the dialog starts to
    // close.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  }
};

// Looks at a message before the system's dialog procedure gets it. It keeps the remembered
// position and view mode current, and at the first show restores what the previous dialog left
// behind.
void PreviewDialogMessage(TDialogState* state, UINT message, WPARAM wParam) {
  HWND const dialog = state->dialog;
  switch (message) {
  case WM_MOVE:
  case WM_SIZE:
    // A minimised or maximised rectangle is skipped, so windowRect holds the last normal
    // placement.
    if (state->shown && !IsIconic(dialog) && !IsZoomed(dialog))
      GetWindowRect(dialog, &state->windowRect);
    break;
  case WM_SHOWWINDOW:
    if (wParam && !state->shown) {
      RECT rect;
      GetWindowRect(dialog, &rect);
      // Must come before ApplyExpanded, which computes its growth from this size.
      state->firstSize = SIZE{rect.right - rect.left, rect.bottom - rect.top};
      SetListViewMode(dialog, state->listViewStyle);
      if (state->expanded)
        ApplyExpanded(state, true);
      // A reference into the state, so it is intact here just because shown is still false: the
      // moves made by ApplyExpanded send WM_MOVE and WM_SIZE, which would otherwise overwrite it.
      // An all-zero rectangle means nothing is remembered.
      RECT const& remembered = state->windowRect;
      if (g_resizable &&
          (remembered.left || remembered.top || remembered.right || remembered.bottom) &&
          TSystem::IsVisible(TRect(remembered), -1))
        SetWindowPos(dialog, nullptr, remembered.left, remembered.top,
                     remembered.right - remembered.left, remembered.bottom - remembered.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      TFileSelector* selector = state->selector;
      if (selector->m_iconId) {
        // An icon module set by the caller wins over the template's module. An icon that cannot be
        // loaded leaves the dialog's own icon in place.
        HINSTANCE const module =
            selector->m_iconModule ? selector->m_iconModule : selector->m_templateModule;
        if (HICON icon = LoadIconA(module, MAKEINTRESOURCEA(selector->m_iconId))) {
          SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
          SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        }
      }
      if (selector->m_okText.IsValid())
        SendMessageA(dialog, CDM_SETCONTROLTEXT, IDOK,
                     reinterpret_cast<LPARAM>(selector->m_okText.GetString()));
      // From here on, user moves are recorded. The rectangle is read once more because the moves
      // above were not.
      state->shown = true;
      GetWindowRect(dialog, &state->windowRect);
    }
    break;
  case WM_NOTIFY:
    // A notification may follow a change of view mode, so the mode is read back from the list
    // itself. Without a list the last known mode is kept.
    if (HWND list = ShellListView(dialog))
      state->listViewStyle = static_cast<int>(GetWindowLongA(list, GWL_STYLE) & kViewModeMask);
    break;
  default:
    break;
  }
}

// Procedure of template dialogs while they are open. It finds its state through a window property,
// which is why the property must be set before this procedure is installed.
LRESULT CALLBACK DialogSubclass(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = static_cast<TDialogState*>(GetPropA(dialog, kStateProperty));
  if (!state)
    return DefWindowProcA(dialog, message, wParam, lParam);
  WNDPROC const proc = state->dialogProc;
  GuardedCall(
      false,
      [&] {
        PreviewDialogMessage(state, message, wParam);
        return true;
      },
      TCloseOnFailure{dialog});
  // Runs outside the guarded call, so the system's procedure receives the message even when the
  // preview failed.
  return CallWindowProcA(proc, dialog, message, wParam, lParam);
}

// Keeps the replacing box on the system's hidden type box.
LRESULT CALLBACK TypeBoxSubclass(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* selector = reinterpret_cast<TFileSelector*>(GetPropA(box, kStateProperty));
  if (!selector)
    return DefWindowProcA(box, message, wParam, lParam);
  WNDPROC const proc = selector->m_typeBoxProc;
  HWND const dialog = GetParent(box);
  GuardedCall(
      false,
      [&] {
        // Whatever moves the hidden system box moves its visible replacement to the same
        // rectangle. The pointer is null if the replacement could not be created.
        if (message == WM_WINDOWPOSCHANGED && selector->m_replacedTypeBox) {
          RECT const rect = ChildRect(dialog, box);
          SetWindowPos(selector->m_replacedTypeBox, nullptr, rect.left, rect.top,
                       rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return true;
      },
      TCloseOnFailure{dialog});
  return CallWindowProcA(proc, box, message, wParam, lParam);
}

// Puts a combo box of our own where the system's type box was. The system box is hidden and kept,
// because ChangeType reads its selection and TypeBoxSubclass follows its position.
void ReplaceTypeBox(TFileSelector* selector, HWND dialog) {
  HWND const box = GetDlgItem(dialog, kTypeBoxId);
  if (!box)
    return;
  RECT const rect = ChildRect(dialog, box);
  ShowWindow(box, SW_HIDE);
  // The height of 200 includes the drop-down list, not just the closed box. The new box is created
  // empty; this code adds no entries to it.
  selector->m_replacedTypeBox = CreateWindowExA(
      0, "combobox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, rect.left, rect.top,
      rect.right - rect.left, 200, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(TFileSelector::kReplacedTypeBoxId)), nullptr,
      nullptr);
  if (selector->m_replacedTypeBox) {
    // Lets code that has just the window handle find its selector.
    SetWindowLongPtrA(selector->m_replacedTypeBox, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(selector));
    SendMessageA(selector->m_replacedTypeBox, WM_SETFONT, SendMessageA(box, WM_GETFONT, 0, 0), 0);
  }
  // Set before the procedure is swapped, since TypeBoxSubclass passes messages to the default
  // procedure when it finds no property.
  SetPropA(box, kStateProperty, selector);
  selector->m_typeBoxProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TypeBoxSubclass)));
}

// Fills the template's combo box in list order, newest first, and selects the initial folder if it
// is among them. A template without that control is left alone.
void FillRecentFolders(TFileSelector* selector, HWND hook) {
  HWND const combo = GetDlgItem(hook, TFileSelector::kRecentFoldersId);
  if (!combo)
    return;
  TScopedLock lock;
  if (g_pathList)
    for (TFileName* e = g_pathList->GetFirst(); e; e = g_pathList->GetNext(e))
      SendMessageA(combo, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(e->GetName().to_astr().c_str()));
  if (!selector->m_initialFolder.IsEmpty()) {
    TFileName folder = selector->m_initialFolder;
    // Stored folders went through the same call in AddPathToRecentPathList; without it the exact
    // search would miss a folder that differs by a trailing separator.
    folder.RemovePathSeparator(4);
    LRESULT const index =
        SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(folder.GetName().to_astr().c_str()));
    if (index != CB_ERR)
      SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

// The dialog goes to the chosen recent folder as if it was typed; the name the
// user had typed comes back afterwards.
void JumpToRecentFolder(TDialogState* state, HWND hook) {
  HWND const combo = GetDlgItem(hook, TFileSelector::kRecentFoldersId);
  LRESULT const index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  LRESULT const length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // The limit protects the buffer below: at most 259 characters, one added backslash and the
  // terminator make 261, and it holds MAX_PATH + 2, which is 262.
  if (index == CB_ERR || length <= 0 || length >= MAX_PATH)
    return;
  char folder[MAX_PATH + 2] = "";
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(folder));
  std::size_t const end = std::strlen(folder);
  if (end && folder[end - 1] != '\\')
    std::strcat(folder, "\\");
  HWND const dialog = state->dialog;
  HWND const nameBox = GetDlgItem(dialog, NameBoxId(dialog));
  char text[MAX_PATH + 1] = "";
  GetWindowTextA(nameBox, text, sizeof text);
  TFileName const typed(text);
  // A typed path with a drive is cut down to its title. Restored in full, it would still name the
  // old folder and not the one just chosen.
  state->savedNameText =
      typed.ContainsDrive() ? typed.GetTitle(true).to_astr() : TString<char>(text);
  SetWindowTextA(nameBox, folder);
  SetFocus(nameBox);
  // The three messages are posted to windows of one thread and are taken in this order: Return
  // makes the dialog enter the folder, and the restore command then puts the saved name back
  // through HookBody.
  PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageA(dialog, WM_KEYUP, VK_RETURN, 0xC0000001);
  PostMessageA(hook, WM_COMMAND, kRestoreNameCommand, 0);
}

void ShowFolder(TDialogState* state) {
  HWND const dialog = state->dialog;
  // Just ApplyExpanded sets this size, so the view keeps the system's size until the dialog has
  // been expanded or collapsed once. After that, each folder change puts the view back to the
  // recorded size.
  if (state->fileViewSize.cx > 0)
    if (HWND view = GetDlgItem(dialog, kFileViewId))
      SetWindowPos(view, nullptr, 0, 0, state->fileViewSize.cx, state->fileViewSize.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (HWND display = GetDlgItem(state->hook, TFileSelector::kFolderDisplayId)) {
    char folder[MAX_PATH] = "";
    SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH - 1, reinterpret_cast<LPARAM>(folder));
    SetWindowTextA(display, folder);
  }
}

// Reacts to a new file type. In a save dialog it also gives the typed name the extension of the
// new type; then it tells the type-change callback.
void ChangeType(TFileSelector* selector, HWND dialog, OFNOTIFYA const* notify) {
  // The type box itself is the surest account of the new type.
  LRESULT const chosen = SendDlgItemMessageA(dialog, kTypeBoxId, CB_GETCURSEL, 0, 0);
  // Combo box indices start at 0 and nFilterIndex at 1, hence the subtraction in the fallback.
  int const index = chosen != CB_ERR ? static_cast<int>(chosen)
                                     : static_cast<int>(notify->lpOFN->nFilterIndex) - 1;
  TString<char> const intName = selector->m_filters.GetFilterIntName(index);
  if (selector->m_kind == TFileSelector::kSaveDialog) {
    // Refreshes m_currentSelection from the dialog, since text typed since the last selection
    // change is not in it yet.
    selector->RetrieveCurrentSelectedFile(dialog);
    if (!selector->m_currentSelection.IsEmpty() && index >= 0 &&
        index < selector->m_filters.GetNumBusySlots() &&
        selector->m_filters[index].GetNumPatterns() > 0) {
      TString<char> const ext = selector->m_filters[index].GetExtension(0).to_astr();
      TString<char> const current =
          selector->m_currentSelection.GetTitle(true).to_astr().GetExtension();
      // With report.txt typed and a first extension of csv, the name box gets report.csv. An
      // extension with a wildcard names no definite ending and changes nothing, nor does one that
      // differs just in case.
      if (!ext.IsEmpty() && !std::strpbrk(ext.c_str(), "*?") &&
          _stricmp(ext.c_str(), current.c_str()) != 0) {
        TString<char> title = selector->m_currentSelection.GetTitle(false).to_astr();
        title += ".";
        title += ext;
        SendMessageA(dialog, CDM_SETCONTROLTEXT, NameBoxId(dialog),
                     reinterpret_cast<LPARAM>(title.c_str()));
      }
    }
  }
  // The last argument tells the two callers apart. Here it is 0 and the third argument is the
  // dialog window; Select passes 1 before the dialog exists, and its third argument then says
  // whether it is a save dialog.
  if (selector->m_typeChangeCallback)
    selector->m_typeChangeCallback(selector, intName.c_str(), reinterpret_cast<INT_PTR>(dialog), 0);
}

// Records the template's controls around the placeholder the first time, and
// keeps them placed around it afterwards.
void FollowSize(TDialogState* state) {
  HWND const hook = state->hook;
  HWND const dialog = state->dialog;
  RECT dialogRect, hookRect;
  GetClientRect(dialog, &dialogRect);
  GetWindowRect(hook, &hookRect);
  int const hookWidth = hookRect.right - hookRect.left;
  int const hookHeight = hookRect.bottom - hookRect.top;
  if (!state->sized) {
    state->sized = true;
    // The margin between the dialog's client area and the hook window, kept constant afterwards.
    // With a client width of 600 and a hook width of 590 it is 10, so a client width of 800 later
    // gives a hook width of 790.
    state->sizeDifference = SIZE{dialogRect.right - hookWidth, dialogRect.bottom - hookHeight};
    HWND const placeholder = GetDlgItem(hook, kPlaceholderId);
    // Without a placeholder the groups stay empty, and later calls resize just the hook window.
    if (!placeholder)
      return;
    RECT const center = ChildRect(hook, placeholder);
    for (HWND child = GetWindow(hook, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (child == placeholder)
        continue;
      // The identifier is read as a signed 16-bit number: 65534 becomes -2 and marks a stretching
      // control, while 65535, the usual identifier of static text, becomes -1 and does not.
      TChildRecord record{ChildRect(hook, child), child,
                          static_cast<short>(GetDlgCtrlID(child)) <= -2};
      RECT const& r = record.rect;
      // The first match wins, so a control in a corner belongs to the group above or below and not
      // to a side. One that overlaps the placeholder joins no group and is not moved.
      if (r.bottom <= center.top)
        state->groups[G_Above].Add(record);
      else if (r.top >= center.bottom)
        state->groups[G_Below].Add(record);
      else if (r.right <= center.left)
        state->groups[G_Left].Add(record);
      else if (r.left >= center.right)
        state->groups[G_Right].Add(record);
    }
    return;
  }
  int const width = dialogRect.right - state->sizeDifference.cx;
  int const height = dialogRect.bottom - state->sizeDifference.cy;
  SetWindowPos(hook, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (int g = 0; g < G_Count; ++g) {
    TArray<TChildRecord>& group = state->groups[g];
    int const count = group.GetNumBusySlots();
    if (!count)
      continue;
    bool const horizontal = g == G_Above || g == G_Below;
    // The extent of the whole group is centred, not each control, which keeps the distances
    // between them.
    int low = INT_MAX, high = INT_MIN;
    for (int i = 0; i < count; ++i) {
      RECT const& r = group[i].rect;
      low = std::min(low, static_cast<int>(horizontal ? r.left : r.top));
      high = std::max(high, static_cast<int>(horizontal ? r.right : r.bottom));
    }
    // With a width of 400 and a group recorded from 20 to 120, the shift is (400 - 100) / 2 - 20 =
    // 130, and the group runs from 150 to 250.
    int const shift = ((horizontal ? width : height) - (high - low)) / 2 - low;
    for (int i = 0; i < count; ++i) {
      TChildRecord const& c = group[i];
      RECT r = c.rect;
      if (horizontal) {
        // A stretching control covers the full width or height from 0 and ignores the shift,
        // though its recorded extent counts in low and high.
        if (c.stretch) {
          r.left = 0;
          r.right = width;
        } else {
          r.left += shift;
          r.right += shift;
        }
      } else if (c.stretch) {
        r.top = 0;
        r.bottom = height;
      } else {
        r.top += shift;
        r.bottom += shift;
      }
      SetWindowPos(c.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// Returns the state for a dialog and creates it at the first hook message. The system passes no
// slot to the hook, so that first call takes a slot that Select has registered but no window has
// claimed. Null means there is no such slot.
TDialogState* BindDialog(HWND dialog, HWND hook) {
  TScopedLock lock;
  for (auto& entry : g_openDialogs)
    if (entry.structure && entry.dialog == dialog)
      return entry.state;
  for (auto& entry : g_openDialogs)
    if (entry.structure && !entry.dialog) {
      entry.dialog = dialog;
      auto* state = new TDialogState;
      state->selector = reinterpret_cast<TFileSelector*>(entry.structure->lCustData);
      state->dialog = dialog;
      state->hook = hook;
      // The new dialog starts from what the last closed one left. Without a template no subclass
      // updates these values, and Select copies them back unchanged.
      state->listViewStyle = g_listViewStyle;
      state->expanded = g_expanded;
      state->windowRect = g_windowRect;
      entry.state = state;
      return state;
    }
  return nullptr;
}

// Handles the messages of the hook window, a child of the real dialog. The selector's own hook is
// called after this handling and decides the return value; without one the result is 0, which
// leaves the message to the system.
UINT_PTR HookBody(HWND hook, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TDialogState* const state = BindDialog(dialog, hook);
  if (!state)
    return 0;
  TFileSelector* const selector = state->selector;
  bool const withTemplate = selector->m_templateId != 0;
  switch (message) {
  case WM_INITDIALOG:
    if (withTemplate) {
      // The property comes first because DialogSubclass looks for its state there from its first
      // message on.
      SetPropA(dialog, kStateProperty, state);
      state->dialogProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DialogSubclass)));
      // Where the shell offers sizing, the expand button has no use and is hidden; elsewhere it
      // shows the bitmap if one has been given.
      if (HWND button = GetDlgItem(hook, TFileSelector::kExpandButtonId)) {
        if (g_resizable)
          ShowWindow(button, SW_HIDE);
        else if (g_expandBitmap)
          SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(g_expandBitmap));
      }
    }
    break;
  case WM_COMMAND:
    // Ignored before the first show, when firstSize is still zero and the growth would be computed
    // wrongly.
    if (LOWORD(wParam) == TFileSelector::kExpandButtonId && state->shown)
      ApplyExpanded(state, !state->expanded);
    else if (LOWORD(wParam) == TFileSelector::kRecentFoldersId && HIWORD(wParam) == CBN_SELCHANGE)
      JumpToRecentFolder(state, hook);
    else if (LOWORD(wParam) == kRestoreNameCommand)
      SetWindowTextA(GetDlgItem(dialog, NameBoxId(dialog)), state->savedNameText.c_str());
    break;
  case WM_NOTIFY: {
    auto const* notify = reinterpret_cast<OFNOTIFYA const*>(lParam);
    switch (notify->hdr.code) {
    case CDN_INITDONE:
      if (selector->m_replaceTypeBox)
        ReplaceTypeBox(selector, dialog);
      FillRecentFolders(selector, hook);
      // A remembered expansion is applied when the dialog is shown, and ApplyExpanded centres it
      // then.
      if (selector->m_centerOnScreen && !state->expanded)
        CenterOnScreen(dialog);
      ShowFolder(state);
      break;
    case CDN_FOLDERCHANGE:
      ShowFolder(state);
      break;
    case CDN_SELCHANGE:
      selector->RetrieveCurrentSelectedFile(dialog);
      break;
    case CDN_TYPECHANGE:
      ChangeType(selector, dialog, notify);
      break;
    default:
      break;
    }
    break;
  }
  case WM_SIZE:
    if (g_resizable)
      FollowSize(state);
    break;
  case WM_DESTROY:
    // Both subclasses are undone in the reverse order of their installation: first the procedure,
    // then the property. Clearing the stored procedure marks the window as no longer subclassed.
    if (state->dialogProc) {
      SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->dialogProc));
      RemovePropA(dialog, kStateProperty);
      state->dialogProc = nullptr;
    }
    // These two members belong to the selector, which outlives the dialog, so they are cleared to
    // let the next Select start fresh.
    if (selector->m_typeBoxProc) {
      HWND const box = GetDlgItem(dialog, kTypeBoxId);
      SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(selector->m_typeBoxProc));
      RemovePropA(box, kStateProperty);
      selector->m_typeBoxProc = nullptr;
      selector->m_replacedTypeBox = nullptr;
    }
    break;
  default:
    break;
  }
  if (selector->m_userHook)
    return selector->m_userHook(selector, hook, message, wParam, lParam);
  return 0;
}

// The entry point that the system calls. An exception must not unwind through the system's frames,
// so a failure is recorded and answered with 0.
UINT_PTR CALLBACK HookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND const dialog = GetParent(hook);
  return GuardedCall(
      static_cast<UINT_PTR>(0), [&] { return HookBody(hook, dialog, message, wParam, lParam); },
      TCloseOnFailure{dialog});
}

} // namespace

// Takes over the bitmap, which is deleted when another replaces it or when the library unloads.
// Where the shell resizes dialogs itself, the call does nothing and the bitmap stays with the
// caller. Giving the current bitmap again is harmless.
void SetFileSelectorExpandBitmap(HBITMAP bitmap) {
  if (g_resizable)
    return;
  if (g_expandBitmap && g_expandBitmap != bitmap)
    DeleteObject(g_expandBitmap);
  g_expandBitmap = bitmap;
}

// Reads the dialog's current name into m_currentSelection, which is emptied first and stays empty
// when there is no single usable name.
void TFileSelector::RetrieveCurrentSelectedFile(HWND dialog) {
  char spec[261] = "";
  char path[MAX_PATH + 1] = "";
  m_currentSelection = TFileName();
  LRESULT const specLength =
      SendMessageA(dialog, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec));
  // The returned length counts the terminator, so less than 2 means an empty text or an error. A
  // quotation mark appears when several files are selected, which this member cannot hold.
  if (specLength < 2 || std::strchr(spec, '"'))
    return;
  LRESULT const n =
      SendMessageA(dialog, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
  // A result above MAX_PATH means the path did not fit the buffer.
  if (n < 2 || n > MAX_PATH || std::strchr(path, '"'))
    return;
  TFileName const name(path);
  // A save dialog may name a file that is yet to be created; an open dialog accepts just an
  // existing file.
  if (m_kind == kSaveDialog || TFile::Exist(name, TFile::T_File))
    m_currentSelection = name;
}

TFileFormat& TFileFormat::operator=(TFileFormat const& other) {
  TListElement::operator=(other);
  m_name = other.m_name;
  return *this;
}

TFileFormat::~TFileFormat() = default;

// The caller owns the clone. CloneFormat relies on this to give each selector its own formats.
TObject* TFileFormat::CreateClone(void*) const {
  return new TFileFormat(*this);
}

TFileSelector::TFileSelector()
    : m_kind(kOpenDialog), m_iconId(0), m_iconModule(nullptr), m_typeChangeCallback(nullptr),
      m_filterIndex(0), m_help(0), m_centerOnScreen(false), m_keepCurrentFolder(false),
      m_showReadOnly(false), m_readOnlyChecked(false), m_multipleSelection(false),
      m_fileMustExist(false), m_noNetworkButton(false), m_pathMustExist(true),
      m_confirmOverwrite(false), m_replaceTypeBox(false), m_snapshotTarget(nullptr),
      m_owner(nullptr), m_templateModule(nullptr), m_templateId(0), m_userHook(nullptr),
      m_initialOpenMode(1), m_disabledOpenModes(0), m_chosenOpenMode(1), m_selectedFilterIndex(-1),
      m_errorCode(0), m_typeBoxProc(nullptr), m_replacedTypeBox(nullptr),
      m_boundaryFailure(nullptr), m_fileFormat(new TFileFormat), m_originalFileFormat(nullptr) {}

// The format pointers must be null before CopyFields, which deletes whatever they hold. The
// failure pointer starts null because it refers to a running Select of one particular object.
TFileSelector::TFileSelector(TFileSelector const& other)
    : m_boundaryFailure(nullptr), m_fileFormat(nullptr), m_originalFileFormat(nullptr) {
  CopyFields(other);
}

TFileSelector& TFileSelector::operator=(TFileSelector const& other) {
  if (this != &other)
    CopyFields(other);
  return *this;
}

TFileSelector::~TFileSelector() {
  delete m_fileFormat;
  delete m_originalFileFormat;
}

// Copies every setting and result for the copy constructor and the assignment. The one member left
// out is m_boundaryFailure, which points into the stack of a Select call. A new member must be
// added here by hand.
void TFileSelector::CopyFields(TFileSelector const& other) {
  m_kind = other.m_kind;
  m_title = other.m_title;
  m_iconId = other.m_iconId;
  m_iconModule = other.m_iconModule;
  m_okText = other.m_okText;
  m_filters = other.m_filters;
  m_typeChangeCallback = other.m_typeChangeCallback;
  m_filterIndex = other.m_filterIndex;
  m_defaultExtension = other.m_defaultExtension;
  m_help = other.m_help;
  m_centerOnScreen = other.m_centerOnScreen;
  m_keepCurrentFolder = other.m_keepCurrentFolder;
  m_showReadOnly = other.m_showReadOnly;
  m_readOnlyChecked = other.m_readOnlyChecked;
  m_multipleSelection = other.m_multipleSelection;
  m_fileMustExist = other.m_fileMustExist;
  m_noNetworkButton = other.m_noNetworkButton;
  m_pathMustExist = other.m_pathMustExist;
  m_confirmOverwrite = other.m_confirmOverwrite;
  m_replaceTypeBox = other.m_replaceTypeBox;
  m_snapshotTarget = other.m_snapshotTarget;
  m_owner = other.m_owner;
  m_templateModule = other.m_templateModule;
  m_templateId = other.m_templateId;
  m_userHook = other.m_userHook;
  m_initialOpenMode = other.m_initialOpenMode;
  m_disabledOpenModes = other.m_disabledOpenModes;
  m_chosenOpenMode = other.m_chosenOpenMode;
  m_fileName = other.m_fileName;
  m_initialFolder = other.m_initialFolder;
  m_currentSelection = other.m_currentSelection;
  m_selectedFiles = other.m_selectedFiles;
  m_selectedFolder = other.m_selectedFolder;
  m_selectedFilterIndex = other.m_selectedFilterIndex;
  m_errorCode = other.m_errorCode;
  m_typeBoxProc = other.m_typeBoxProc;
  m_replacedTypeBox = other.m_replacedTypeBox;
  // Each selector owns its formats: sharing them would delete them twice.
  TFileFormat* format = CloneFormat(other.m_fileFormat);
  TFileFormat* original = CloneFormat(other.m_originalFileFormat);
  // Deleted after both clones exist, so a clone that throws leaves this selector with its old
  // formats.
  delete m_fileFormat;
  delete m_originalFileFormat;
  m_fileFormat = format;
  m_originalFileFormat = original;
}

// True from two files on; an empty list and a single file both give false.
bool TFileSelector::HasMultiSelection() const {
  TFileName* first = m_selectedFiles.GetFirst();
  return first && m_selectedFiles.GetNext(first);
}

// Takes ownership of the format and deletes the previous one. Passing the format already held
// changes nothing; without that test it would be deleted while still in use. Null is accepted and
// leaves the selector without a format.
void TFileSelector::AdoptFileFormat(TFileFormat* format) {
  if (format == m_fileFormat)
    return;
  delete m_fileFormat;
  m_fileFormat = format;
}

void TFileSelector::AdoptOriginalFileFormat(TFileFormat* format) {
  if (format == m_originalFileFormat)
    return;
  delete m_originalFileFormat;
  m_originalFileFormat = format;
}

// Creates the list at first use. The lock covers just the creation, so a caller that walks or
// changes the list has to take the lock itself, as the functions here do.
TFlexList<TFileName>* TFileSelector::GetPathList() {
  TScopedLock lock;
  if (!g_pathList)
    g_pathList = new TFlexList<TFileName>(true);
  return g_pathList;
}

// Pointers obtained earlier from GetPathList are invalid after this; the next GetPathList starts
// an empty list.
void TFileSelector::DestroyPathList() {
  TScopedLock lock;
  delete g_pathList;
  g_pathList = nullptr;
}

// Puts a folder at the front of the list. The list receives a copy of its own, and an empty folder
// is dropped.
void TFileSelector::AddPathToRecentPathList(TFileName const& folder) {
  auto* copy = new TFileName(folder);
  copy->RemovePathSeparator(4);
  if (copy->IsEmpty()) {
    delete copy;
    return;
  }
  TFlexList<TFileName>* list = GetPathList();
  TScopedLock lock;
  // Removing the equal entry first moves a known folder to the front instead of listing it twice.
  list->DeleteEqual(*copy);
  list->Prepend(copy);
  int count = 0;
  for (TFileName* e = list->GetFirst(); e; e = list->GetNext(e))
    ++count;
  // With a limit of 20 and 21 entries, the first test deletes one entry and the second, 20 against
  // 20, ends the loop.
  while (count-- > kMaxRecentPaths)
    list->DeleteLast();
}

// Splits the name buffer of the dialog. One file comes as a full path; several come as the folder
// followed by the names, each ended by a zero, with an empty name at the end. Returns false and
// leaves the file list empty when there is no name.
bool TFileSelector::ReadSelection(char const* buffer, unsigned nameOffset) {
  m_selectedFiles.DeleteAll();
  std::size_t const length = std::strlen(buffer);
  // For C:\docs\a.txt the offset 8 is below the length 13, so it is a single file. For several
  // files in C:\docs the first string has length 7 and the offset is 8, behind its terminator, so
  // the list form applies.
  if (nameOffset > 0 && nameOffset < length) {
    auto* file = new TFileName(buffer);
    m_selectedFiles.Append(file);
    m_selectedFolder = file->GetPath();
    m_selectedFolder.RemovePathSeparator(4);
    return true;
  }
  char const* folder = buffer;
  // Steps over the folder's terminator to the first name. This needs a second zero after the last
  // string, which Select provides by clearing the whole buffer beforehand.
  char const* p = buffer + length + 1;
  if (length == 0 || *p == 0)
    return false;
  m_selectedFolder = TFileName(folder);
  for (; *p; p += std::strlen(p) + 1)
    m_selectedFiles.Append(new TFileName(folder, p));
  // The files end up in the list's sort order, not in the order the dialog returned them.
  m_selectedFiles.Sort();
  return true;
}

// Runs the dialog modally and returns true when at least one file was chosen. Settings are turned
// into flags, the call is registered for the hook, and afterwards the state is saved and the
// result read. A failure caught inside the dialog is thrown from here after everything has been
// released.
bool TFileSelector::Select() {
  OPENFILENAMEA structure;
  std::memset(&structure, 0, sizeof structure);
  structure.lStructSize = sizeof structure;
  if (!m_templateModule)
    m_templateModule = GetModuleHandleA(nullptr);
  structure.hwndOwner = m_owner;
  structure.hInstance = m_templateModule;
  if (!m_iconModule)
    m_iconModule = m_templateModule;
  int const filterCount = m_filters.GetNumBusySlots();
  char* const filterText = m_filters.CreateMsString();
  if (filterCount > 0)
    structure.lpstrFilter = filterText;
  // Turns the zero-based index into the dialog's one-based one and keeps it in range. With three
  // filters, -1 gives 1, 1 gives 2 and 9 gives 3; without filters the result is 1, and the
  // callback below is then skipped.
  int const filterIndex =
      m_filterIndex < 0 ? 1 : std::min(m_filterIndex + 1, std::max(filterCount, 1));
  structure.nFilterIndex = static_cast<DWORD>(filterIndex);
  if (m_typeChangeCallback && filterIndex <= filterCount)
    m_typeChangeCallback(this, m_filters.GetFilterIntName(filterIndex - 1).c_str(),
                         m_kind == kSaveDialog, 1);

  char* buffer = new char[kNameBufferSize];
  std::memset(buffer, 0, kNameBufferSize);
  // Just the title goes into the name box; the folder part is passed as the initial folder below.
  lstrcpynA(buffer, m_fileName.GetTitle(true).to_astr(), kNameBufferSize - 1);
  structure.lpstrFile = buffer;
  structure.nMaxFile = kNameBufferSize - 1;

  // The folder is stored in the member, so a later Select on the same selector starts from it too.
  if (m_initialFolder.IsEmpty() && m_fileName.ContainsDrive())
    m_initialFolder = m_fileName.GetPath();
  // A named copy, because the structure keeps a bare pointer to the text and needs it until the
  // dialog closes.
  TString<char> const initialFolder = m_initialFolder.GetName().to_astr();
  if (!m_initialFolder.IsEmpty() && TFile::Exist(m_initialFolder, TFile::T_Folder))
    structure.lpstrInitialDir = initialFolder;

  if (m_title.IsValid())
    structure.lpstrTitle = m_title.GetString();
  DWORD flags = OFN_EXPLORER | OFN_ENABLEHOOK;
  // A dialog with a hook is not resizable unless this flag asks for it.
  if (g_resizable)
    flags |= OFN_ENABLESIZING;
  if (m_templateId) {
    flags |= OFN_ENABLETEMPLATE;
    structure.lpTemplateName = MAKEINTRESOURCEA(m_templateId);
  }
  if (m_keepCurrentFolder)
    flags |= OFN_NOCHANGEDIR;
  if (!m_showReadOnly)
    flags |= OFN_HIDEREADONLY;
  if (m_readOnlyChecked)
    flags |= OFN_READONLY;
  if (m_multipleSelection)
    flags |= OFN_ALLOWMULTISELECT;
  if (m_fileMustExist)
    flags |= OFN_FILEMUSTEXIST;
  if (m_noNetworkButton)
    flags |= OFN_NONETWORKBUTTON;
  if (m_pathMustExist)
    flags |= OFN_PATHMUSTEXIST;
  if (m_help)
    flags |= OFN_SHOWHELP;
  if (m_confirmOverwrite)
    flags |= OFN_OVERWRITEPROMPT;
  structure.Flags = flags;
  structure.lpfnHook = HookProc;
  // The hook's way back to this selector: BindDialog and SelectorOfDialog read it from the slot.
  structure.lCustData = reinterpret_cast<LPARAM>(this);
  if (!m_defaultExtension.IsEmpty())
    structure.lpstrDefExt = m_defaultExtension;

  // The slot must be registered before the dialog call, since the first hook messages arrive
  // during that call and look for it.
  int slot = -1;
  {
    TScopedLock lock;
    for (int i = 0; i < kMaxOpenDialogs && slot < 0; ++i)
      if (!g_openDialogs[i].structure)
        slot = i;
    if (slot >= 0)
      g_openDialogs[slot] = TOpenDialog{&structure, nullptr, nullptr};
  }
  // All slots are taken, so no dialog is shown and the buffers made so far are released here.
  if (slot < 0) {
    delete[] buffer;
    delete[] filterText;
    return false;
  }
  // Receives failures from the hook and the subclasses. It is a local, so the member pointing to
  // it is cleared as soon as the dialog call returns.
  TFailureSlot failure;
  m_boundaryFailure = &failure;
  BOOL const ok =
      m_kind == kSaveDialog ? GetSaveFileNameA(&structure) : GetOpenFileNameA(&structure);
  m_boundaryFailure = nullptr;
  {
    TScopedLock lock;
    // Null if no hook message came through, for instance when the dialog could not be created; the
    // globals then keep their values. The state is deleted here and not at WM_DESTROY, since its
    // contents are still needed.
    if (TDialogState* state = g_openDialogs[slot].state) {
      g_listViewStyle = state->listViewStyle;
      g_expanded = state->expanded;
      g_windowRect = state->windowRect;
      delete state;
    }
    g_openDialogs[slot] = TOpenDialog{nullptr, nullptr, nullptr};
  }
  bool result = false;
  if (ok && !failure.HasFailure()) {
    result = ReadSelection(buffer, structure.nFileOffset);
    if (m_snapshotTarget && m_snapshotTarget != this) {
      *m_snapshotTarget = *this;
      // The snapshot is a view of results, not a selector that snapshots on.
      m_snapshotTarget->m_snapshotTarget = nullptr;
    }
    // Back from the dialog's one-based index to the zero-based one used by the selector.
    m_selectedFilterIndex = static_cast<int>(structure.nFilterIndex) - 1;
    // Only a template shows the recent folders, so only its dialogs add to them.
    if (result && m_templateId) {
      TScopedLock lock;
      // An absent list is not created here, though the call below could do so. The folder is
      // recorded just when GetPathList has made a list before.
      if (g_pathList)
        AddPathToRecentPathList(m_selectedFolder);
    }
  } else {
    // Zero after a plain cancel, otherwise the code of the common dialog's own error. This branch
    // also covers a failure raised in the hook.
    m_errorCode = static_cast<int>(CommDlgExtendedError());
  }
  // The buffers go before the rethrow, which would otherwise skip their release.
  delete[] buffer;
  delete[] filterText;
  failure.RethrowIfAny();
  return result;
}

namespace {

char const kRecentPathsGroup[] = "RecentPaths";

// Enters the group below the current one, making it even when the tree does
// not create groups on its own: the caller must never work on the wrong group.
void EnterRecentPaths(TConfig& config) {
  if (config.MoveDownIfExist(kRecentPathsGroup))
    return;
  config.SetAutoCreate(true);
  config.MoveDown(kRecentPathsGroup);
  config.SetAutoCreate(false);
}

} // namespace

// Reads the view mode, expansion, window rectangle and recent folders. If the group is missing,
// the dialog state returns to its defaults and the folder list is left as it is. The configuration
// ends up at the key where the caller had it.
void LoadPrefFileSelection(TConfig& config) {
  TConfigKey* const current = config.GetCurrentKey();
  if (!config.MoveDownIfExist(kRecentPathsGroup)) {
    g_listViewStyle = -1;
    g_expanded = false;
    g_windowRect = RECT{0, 0, 0, 0};
    return;
  }
  g_listViewStyle = config.GetValue(-1, "Style");
  g_expanded = config.GetValue(false, "Exp");
  // The key names do not match the fields one to one: x, x2, y and y2 hold left, top, right and
  // bottom. SavePrefFileSelection uses the same pairing, and both must change together.
  g_windowRect.left = config.GetValue(0, "x");
  g_windowRect.top = config.GetValue(0, "x2");
  g_windowRect.right = config.GetValue(0, "y");
  g_windowRect.bottom = config.GetValue(0, "y2");
  TFlexList<TFileName>* const list = TFileSelector::GetPathList();
  {
    TScopedLock lock;
    int count = list->GetCount();
    for (int i = 0; i < TFileSelector::kMaxRecentPaths; ++i) {
      TString<char> const text = config.GetValue("", "Folder", i);
      // The first empty entry ends the list, so folders must be saved without gaps in their
      // numbering.
      if (text.IsEmpty())
        break;
      TFileName const folder(text.c_str());
      // Loading twice must not break the list's promises: each folder once,
      // at most 20.
      if (count >= TFileSelector::kMaxRecentPaths || list->FindEqual(folder) ||
          !TFile::Exist(folder, TFile::T_Folder))
        continue;
      // Appending keeps the saved order, which has the newest folder first.
      list->Append(new TFileName(folder));
      ++count;
    }
  }
  config.MoveTo(current);
}

// Writes the state that LoadPrefFileSelection reads, then destroys the folder list, so it belongs
// at the end of the program's use of these dialogs. The caller's current key is restored.
void SavePrefFileSelection(TConfig& config) {
  TConfigKey* const current = config.GetCurrentKey();
  EnterRecentPaths(config);
  // Clears what an earlier save left. Otherwise, with eight folders saved before and three now,
  // the entries 3 to 7 would come back at the next load.
  config.DeleteAllChildKeys();
  config.SetValue(g_listViewStyle, "Style");
  config.SetValue(g_expanded, "Exp");
  config.SetValue(static_cast<int>(g_windowRect.left), "x");
  config.SetValue(static_cast<int>(g_windowRect.top), "x2");
  config.SetValue(static_cast<int>(g_windowRect.right), "y");
  config.SetValue(static_cast<int>(g_windowRect.bottom), "y2");
  {
    TScopedLock lock;
    if (g_pathList) {
      // Numbered from 0 without gaps, as the loading loop expects.
      int index = 0;
      for (TFileName* e = g_pathList->GetFirst(); e && index < TFileSelector::kMaxRecentPaths;
           e = g_pathList->GetNext(e))
        config.SetValue(e->GetName().to_astr(), "Folder", index++);
    }
  }
  TFileSelector::DestroyPathList();
  config.MoveTo(current);
}
