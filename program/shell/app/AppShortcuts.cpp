/*
 * Decides for a key message whether the application takes it, and turns a taken key into a posted
 * command or a direct call. HandleApplicationKey first moves the message to the main thread, drops
 * key releases and Alt combinations, serves the digit row, and then looks the key up in one of two
 * tables through FindShortcut. The row found gives an action number, which ShortcutFrameCommand
 * translates into a frame command or leaves to the final switch. The table choice, the remembered
 * window and the child being asked are plain file-wide variables without locks, so the lookup
 * belongs on the main thread.
 */
#include "program/shell/app/AppShortcuts.h"

#include "foundation/sync/MessageAddresses.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/views/ViewServices.h"
#include "program/shell/ProgramGlobals.h"
#include "program/shell/app/AppIds.h"
#include "program/shell/app/WFrameWindow.h"
#include "program/shell/app/WaveApp.h"
#include "program/shell/app/WaveMDIClient.h"

namespace {

constexpr int kAny = -1;
constexpr int kKeypadPlus = 0x6B;
constexpr UINT kForwardTimeout = 10000;
constexpr int kFirstDigitScan = 2;
constexpr int kLastDigitScan = 9;
// The scan code of the digit is added to this: key 1 has scan code 2 and posts 110, key 8 has 9
// and posts 117.
constexpr int kViewDigitBase = 108;

bool g_japanese = false;
// The window SwitchFocus last left, a dialog or a document. It may have been destroyed since, so
// it is tested with IsWindow before use.
HWND g_rememberedWindow = nullptr;

// Compares with the class name Windows gives its dialogs. A longer class name is cut to 15
// characters in the buffer and still cannot equal the six of this one.
bool IsDialog(HWND window) {
  char name[16] = {};
  return window && ::GetClassNameA(window, name, sizeof name) && lstrcmpA(name, "#32770") == 0;
}

// Whether a window of this thread runs modal: the main frame is disabled.
bool ModalDialogOpen() {
  return TheFrame && TheFrame->GetHandle() && !::IsWindowEnabled(TheFrame->GetHandle());
}

// Posted, not sent, so the command runs after the key handler has returned. Without a frame the
// command is dropped.
void PostToFrame(int command) {
  if (TheFrame && TheFrame->GetHandle()) {
    ::PostMessageA(TheFrame->GetHandle(), WM_COMMAND, command, 0);
  }
}

HWND ActiveMdiChild() {
  if (TheClient == nullptr || TheClient->GetHandle() == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<HWND>(::SendMessageA(TheClient->GetHandle(), WM_MDIGETACTIVE, 0, 0));
}

// FindShortcut takes a plain function pointer with no context argument, so the child to ask is
// passed here. HandleApplicationKey sets it just before the lookup and clears it right after.
TWindow* g_acceptingChild = nullptr;
bool OtherChildAccepts(int action) {
  return g_acceptingChild && g_acceptingChild->AcceptHotKeyCommand(action);
}

void MarkSelection(bool end, bool keypadPlus) {
  TAudioObject* const object = GetActiveAudioObject();
  (void)object;
  (void)end;
  (void)keypadPlus;
  // The audio objects keep no selection yet: marking waits for them.
}

void GoToSelectionEdge(bool end) {
  (void)end;
  // The audio objects keep no selection yet: no edge to go to.
}

void SwitchFocus() {
  if (TheClient == nullptr || TheClient->GetHandle() == nullptr) {
    return;
  }
  HWND owner = ::GetFocus();
  // Climbs from the focused control to the popup that holds it. With no popup on the way the walk
  // ends at null, and the focus counts as being among the documents.
  while (owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_POPUP) == 0) {
    owner = ::GetParent(owner);
  }
  HWND const active = ActiveMdiChild();
  if (active == nullptr) {
    return;
  }
  if (owner && IsDialog(owner)) {
    ::ShowWindow(active, SW_RESTORE);
    ::BringWindowToTop(active);
    ::SetFocus(active);
    // Remembering the dialog makes the next press return to it, so the key goes back and forth
    // between the two.
    g_rememberedWindow = owner;
    return;
  }
  HWND target = nullptr;
  if (g_rememberedWindow && ::IsWindow(g_rememberedWindow) && IsDialog(g_rememberedWindow)) {
    target = g_rememberedWindow;
  }
  if (target == nullptr) {
    // No dialog to go back to: take the first child in the client's stacking order that is not the
    // active one.
    for (HWND child = ::GetWindow(TheClient->GetHandle(), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (child != active) {
        target = child;
        break;
      }
    }
  }
  if (target) {
    ::ShowWindow(target, SW_RESTORE);
    ::BringWindowToTop(target);
    ::SetFocus(target);
  }
  g_rememberedWindow = active;
}

} // namespace

// The first accepted match wins, so the order matters: with NumLock on, End from the keypad (0x23,
// scan code 79) must meet the action 8 row before the later action 10 row, which ignores NumLock.
// Shift alone separates action 3 from action 4 on F6. The row with action 0 ends the table and
// must stay last.
TShortcutRow const kStandardShortcuts[] = {
    {25, 0, 0x20, 57, kAny, 0, 0, 0}, {1, 1, 0x0D, 28, kAny, 0, 0, 0},
    {1, 0, 0x77, 66, kAny, 0, 0, 1},  {26, 0, 0x78, 67, kAny, 0, 0, 1},
    {27, 0, 0x79, 68, kAny, 0, 0, 0}, {4, 0, 0x75, 64, kAny, 0, 0, 1},
    {3, 0, 0x75, 64, kAny, 1, 0, 1},  {2, 0, 0x74, 63, kAny, 0, 0, 1},
    {5, 0, 0x60, 82, kAny, 0, 0, 0},  {5, 0, 0x2D, 82, 0, 0, 0, 0},
    {5, 0, 0x76, 65, kAny, 0, 0, 1},  {22, 0, 0x71, 60, kAny, 0, 0, 1},
    {23, 0, 0x71, 60, kAny, 0, 1, 1}, {6, 0, 0x72, 61, kAny, 0, 0, 1},
    {7, 0, 0x73, 62, kAny, 0, 0, 1},  {8, 0, 0x23, 79, 0, 1, 0, 0},
    {9, 0, 0x28, 80, 0, 1, 0, 0},     {8, 0, 0x23, 79, 1, 0, 0, 0},
    {9, 0, 0x28, 80, 1, 0, 0, 0},     {10, 0, 0x61, 79, kAny, 0, 0, 0},
    {11, 0, 0x62, 80, kAny, 0, 0, 0}, {10, 0, 0x23, 79, kAny, 0, 0, 0},
    {11, 0, 0x28, 80, kAny, 0, 0, 0}, {12, 0, 0x6E, 83, kAny, 0, 0, 0},
    {12, 0, 0x2E, 83, kAny, 0, 0, 0}, {20, 0, 0x64, 75, kAny, 0, 0, 0},
    {21, 0, 0x65, 76, kAny, 0, 0, 0}, {20, 0, 0x25, 75, kAny, 0, 0, 0},
    {21, 0, 0x0C, 76, kAny, 0, 0, 0}, {24, 0, 0x78, 67, kAny, 0, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0}};

// The scan codes differ from the standard table: F2 has 60 there and 99 here. FindShortcut
// compares the scan code as well as the virtual key, so with the wrong table chosen F2 finds
// nothing.
TShortcutRow const kJapaneseShortcuts[] = {
    {25, 0, 0x20, 52, kAny, 0, 0, 0},  {1, 0, 0x19, 53, kAny, 0, 0, 0},
    {1, 0, 0x77, 105, kAny, 0, 0, 1},  {26, 0, 0x78, 106, kAny, 0, 0, 1},
    {27, 0, 0x79, 107, kAny, 0, 0, 0}, {4, 0, 0x75, 103, kAny, 0, 0, 1},
    {3, 0, 0x75, 103, kAny, 1, 0, 1},  {2, 0, 0x74, 102, kAny, 0, 0, 1},
    {5, 0, 0x60, 78, kAny, 0, 0, 0},   {5, 0, 0x76, 104, kAny, 0, 0, 1},
    {22, 0, 0x71, 99, kAny, 0, 0, 1},  {23, 0, 0x71, 99, kAny, 0, 1, 1},
    {6, 0, 0x72, 100, kAny, 0, 0, 1},  {7, 0, 0x73, 101, kAny, 0, 0, 1},
    {8, 0, 0x23, 74, kAny, 1, 0, 0},   {9, 0, 0x28, 75, kAny, 1, 0, 0},
    {10, 0, 0x61, 74, kAny, 0, 0, 0},  {11, 0, 0x62, 75, kAny, 0, 0, 0},
    {12, 0, 0x6E, 80, kAny, 0, 0, 0},  {20, 0, 0x64, 70, kAny, 0, 0, 0},
    {21, 0, 0x65, 71, kAny, 0, 0, 0},  {24, 0, 0x78, 106, kAny, 0, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0}};

// The frame hands a command on to the active document window, so some
// actions send the wave window's own ids under its names: play from the
// cursor is its loop play, the play settings its selection play, marking the
// position its centring on it, the play mode its pause key's command.
int ShortcutFrameCommand(int action, bool playing) {
  switch (action) {
  case 1:
    return kCmPlay;
  case 3:
    return kCmPlayLoop;
  case 4:
    return kCmPlaySelection;
  case 5:
    return kCmStop;
  case 6:
    return kCmUndo;
  case 7:
    return kCmRedo;
  case 12:
    return kCmCenterPosition;
  case 20:
    return kCmMarkerPrevious;
  case 21:
    return kCmMarkerNext;
  case 24:
    return kCmPlayOptions;
  case 25:
    // One key both starts and stops, depending on the playing state the caller passes in.
    return playing ? kCmStop : kCmPlay;
  case 26:
    return kCmKeyOnly;
  default:
    // Zero tells HandleApplicationKey to carry the action out itself, so no real command here may
    // have the value 0.
    return 0;
  }
}

TKeyState KeyStateOf(MSG const& msg) {
  TKeyState key;
  // Bit 24 of lParam marks an extended key and bits 16 to 23 hold the scan code: 0x00400001 gives
  // 64, which is F6 in the standard table.
  key.Extended = (msg.lParam & (1 << 24)) != 0;
  key.VirtualKey = static_cast<int>(msg.wParam);
  key.ScanCode = static_cast<int>((msg.lParam >> 16) & 0xFF);
  // GetKeyState keeps the toggle in its lowest bit and the pressed state in its sign, hence the
  // two kinds of test.
  key.NumLock = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
  key.Shift = ::GetKeyState(VK_SHIFT) < 0;
  key.Ctrl = ::GetKeyState(VK_CONTROL) < 0;
  return key;
}

// Returns a pointer into the table, valid as long as the table is. A matching row that the target
// refuses does not end the search: a child that declines action 8 may still be asked about action
// 10 from a later row for the same key.
TShortcutRow const* FindShortcut(TShortcutRow const* table, TKeyState const& key,
                                 EShortcutTarget target, bool (*acceptsOther)(int action)) {
  for (TShortcutRow const* row = table; row->Action != 0; ++row) {
    bool const matches = row->Extended == (key.Extended ? 1 : 0) &&
                         row->VirtualKey == key.VirtualKey && row->ScanCode == key.ScanCode &&
                         (row->NumLock == kAny || row->NumLock == (key.NumLock ? 1 : 0)) &&
                         row->Shift == (key.Shift ? 1 : 0) && row->Ctrl == (key.Ctrl ? 1 : 0);
    if (!matches) {
      continue;
    }
    switch (target) {
    case EShortcutTarget::ModalDialog:
      if (row->InModalDialogs != 0) {
        return row;
      }
      break;
    case EShortcutTarget::AudioChild:
      return row;
    case EShortcutTarget::OtherChild:
      if (acceptsOther && acceptsOther(row->Action)) {
        return row;
      }
      break;
    case EShortcutTarget::None:
      break;
    }
  }
  return nullptr;
}

void UseJapaneseShortcuts(bool on) {
  g_japanese = on;
}

bool UsesJapaneseShortcuts() {
  return g_japanese;
}

bool HandleApplicationKey(MSG const& original, bool keyDown) {
  if (MainThreadId != 0 && ::GetCurrentThreadId() != MainThreadId) {
    DWORD_PTR result = 0;
    // The frame reads the key while the send waits; a send that times out
    // takes its address back before the message leaves this frame's stack.
    TListedMessageAddress const listed(&original);
    if (TheFrame == nullptr || TheFrame->GetHandle() == nullptr ||
        !::SendMessageTimeoutA(TheFrame->GetHandle(), kMsgForwardedKey, keyDown ? 1 : 0,
                               reinterpret_cast<LPARAM>(&original), SMTO_NORMAL, kForwardTimeout,
                               &result)) {
      // A missing frame, a failed send and a timeout all count as taken, so the calling thread
      // does not handle the key either.
      return true;
    }
    return result != 0;
  }
  MSG msg = original;
  HWND const activeWindow = ::GetActiveWindow();
  if (activeWindow && TheClient && TheClient->GetHandle() && TheFrame &&
      activeWindow != TheFrame->GetHandle() &&
      (::GetWindowLongA(activeWindow, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0) {
    if (HWND const top = ::GetWindow(TheClient->GetHandle(), GW_CHILD)) {
      msg.hwnd = top;
    }
  }
  // An audio document window is not among the desktop's children yet.
  bool const audioChild = false;
  if (msg.wParam == kKeypadPlus && audioChild) {
    if (IsDialog(activeWindow)) {
      return false;
    }
    if (keyDown) {
      if (msg.lParam & (1 << 30)) {
        return true;
      }
      MarkSelection(false, true);
    } else {
      MarkSelection(true, true);
    }
    return true;
  }
  if (!keyDown) {
    return false;
  }
  // Alt combinations are left to the menus and the system.
  if (::GetKeyState(VK_MENU) < 0) {
    return false;
  }
  TKeyState const key = KeyStateOf(msg);
  // Checked before the table and by scan code, so the place on the keyboard counts and not the
  // character. With a dialog active, or without a wave view, the digit stays ordinary input.
  if (key.ScanCode >= kFirstDigitScan && key.ScanCode <= kLastDigitScan) {
    WaveView* const view = GetActiveWaveView();
    if (view && view->GetHandle() && !IsDialog(activeWindow)) {
      ::PostMessageA(view->GetHandle(), WM_COMMAND, kViewDigitBase + key.ScanCode, 0);
      return true;
    }
    return false;
  }
  EShortcutTarget target = EShortcutTarget::None;
  HWND const child = ActiveMdiChild();
  g_acceptingChild = nullptr;
  // A modal dialog comes first even when a document is active, and then only rows with
  // InModalDialogs set are accepted. With neither, the target stays None and no row is.
  if (ModalDialogOpen()) {
    target = EShortcutTarget::ModalDialog;
  } else if (child) {
    target = audioChild ? EShortcutTarget::AudioChild : EShortcutTarget::OtherChild;
    if (TheWaveApp) {
      g_acceptingChild = TheWaveApp->GetWindowPtr(child);
    }
  }
  TShortcutRow const* const row = FindShortcut(g_japanese ? kJapaneseShortcuts : kStandardShortcuts,
                                               key, target, OtherChildAccepts);
  g_acceptingChild = nullptr;
  if (row == nullptr) {
    return false;
  }
  if (int const command = ShortcutFrameCommand(row->Action, IsPlaybackActive())) {
    PostToFrame(command);
    return true;
  }
  switch (row->Action) {
  case 2:
    ChangePlaybackSettings(nullptr);
    break;
  case 8:
  case 9:
    MarkSelection(row->Action == 9, false);
    break;
  case 10:
  case 11:
    GoToSelectionEdge(row->Action == 11);
    break;
  case 22:
    SwitchFocus();
    break;
  case 27:
    // The key counts as taken even when there is no child to post to.
    if (child) {
      ::PostMessageA(child, WM_COMMAND, kCmPlaybackRan, 0);
    }
    break;
  default:
    // An action without a case, such as 23, leaves the key to its normal handling.
    return false;
  }
  return true;
}
