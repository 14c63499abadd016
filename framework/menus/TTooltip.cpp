/*
 * Keeps a list of tools, decides from relayed mouse messages and two timers which one the pointer
 * rests on, and shows that tool's text in a small popup near the cursor. A relayed move selects a
 * tool in NowIn, which either starts the show delay or goes straight to ShowNow; ShowNow asks the
 * tool's window for the text, measures it and places the window, and Paint draws it. CurrentTool
 * and LastTool point into the tool list, so adding, deleting or moving a tool first resets both.
 * TToolInfo also manages ownership of the tool texts that are copied.
 */
#include "framework/menus/TTooltip.h"

#include "foundation/system/TSystem.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TFont.h"
#include "framework/graphics/TPen.h"
#include "framework/menus/MenusThreadState.h"
#include "framework/window/TCommCtrl.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kToolTextBuffer = 128;
constexpr char kTabSpaces[] = "        ";

// A text the tool info may copy: not null, not the callback mark and not a
// string resource id.
bool IsRealText(char const* text) {
  return text != nullptr && text != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(text);
}

char* Duplicate(char const* text) {
  // The buffer has at least 128 bytes: a text of 5 characters gets 128, one of 200 gets 201.
  std::size_t const length = std::strlen(text);
  // A copy of a text buffer stays a buffer its users may fill.
  auto* const copy = new char[std::max(length + 1, kToolTextBuffer)];
  std::memcpy(copy, text, length + 1);
  return copy;
}

} // namespace

// --- TToolInfo ---------------------------------------------------------------

TToolInfo::TToolInfo(bool withBuffer) : OwnedText(nullptr) {
  Clear();
  if (withBuffer) {
    OwnedText = new char[kToolTextBuffer]();
    lpszText = OwnedText;
  }
}

TToolInfo::TToolInfo(HWND window, TRect const& toolRect, UINT_PTR id, char const* text)
    : OwnedText(nullptr) {
  // Clear must come before SetToolInfo, which changes single bits of uFlags and relies on the rest
  // being zero.
  Clear();
  SetToolInfo(window, id, toolRect);
  lpszText = const_cast<char*>(text);
}

TToolInfo::TToolInfo(HWND window, TRect const& toolRect, UINT_PTR id, int resId, HINSTANCE instance)
    : OwnedText(nullptr) {
  Clear();
  SetToolInfo(window, id, toolRect);
  lpszText = MAKEINTRESOURCEA(resId);
  hinst = instance;
}

TToolInfo::TToolInfo(HWND parent, HWND toolWindow, char const* text) : OwnedText(nullptr) {
  Clear();
  SetToolInfo(toolWindow, parent);
  lpszText = const_cast<char*>(text);
}

TToolInfo::TToolInfo(HWND parent, HWND toolWindow, int resId, HINSTANCE instance)
    : OwnedText(nullptr) {
  Clear();
  SetToolInfo(toolWindow, parent);
  lpszText = MAKEINTRESOURCEA(resId);
  hinst = instance;
}

TToolInfo::TToolInfo(TToolInfo const& other)
    : TObject(other), TOOLINFOA(other), OwnedText(nullptr) {
  // The base copy left lpszText pointing into the source's buffer, so an owned text is duplicated
  // and the pointer redirected; otherwise two destructors would free one buffer. A text the source
  // does not own stays shared.
  if (other.OwnedText) {
    OwnedText = Duplicate(other.OwnedText);
    lpszText = OwnedText;
  }
}

TToolInfo& TToolInfo::operator=(TToolInfo const& other) {
  if (this != &other) {
    // FreeOwnedText also nulls OwnedText, so when the source owns no text this object ends up
    // owning none and keeps just the copied pointer.
    FreeOwnedText();
    static_cast<TOOLINFOA&>(*this) = other;
    if (other.OwnedText) {
      OwnedText = Duplicate(other.OwnedText);
      lpszText = OwnedText;
    }
  }
  return *this;
}

TToolInfo::~TToolInfo() {
  FreeOwnedText();
}

TObject* TToolInfo::CreateClone(void*) const {
  return new TToolInfo(*this);
}

// Resets the system record alone. OwnedText is left as it is, which is why the constructors set it
// themselves.
void TToolInfo::Clear() {
  static_cast<TOOLINFOA&>(*this) = TOOLINFOA{};
  cbSize = sizeof(TOOLINFOA);
}

void TToolInfo::FreeOwnedText() {
  delete[] OwnedText;
  OwnedText = nullptr;
}

void TToolInfo::SetToolInfo(HWND window, UINT_PTR id) {
  uFlags &= ~TTF_IDISHWND;
  hwnd = window;
  uId = id;
}

void TToolInfo::SetToolInfo(HWND window, UINT_PTR id, TRect const& toolRect) {
  SetToolInfo(window, id);
  rect = toolRect;
}

// For a whole-window tool the roles change: uId carries the tool's window handle and hwnd the
// parent that gets the notifications. The flag tells GetToolWindow and GetToolRect which reading
// applies.
void TToolInfo::SetToolInfo(HWND toolWindow, HWND parent) {
  uFlags |= TTF_IDISHWND;
  hwnd = parent;
  uId = reinterpret_cast<UINT_PTR>(toolWindow);
}

void TToolInfo::SetText(char const* text, bool copy) {
  if (copy && IsRealText(text)) {
    // The duplicate is made before the old buffer is freed, because text may point into that
    // buffer.
    char* const duplicate = Duplicate(text);
    FreeOwnedText();
    OwnedText = duplicate;
    lpszText = OwnedText;
    return;
  }
  FreeOwnedText();
  lpszText = const_cast<char*>(text);
}

HWND TToolInfo::GetToolWindow() const {
  return (uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(uId) : hwnd;
}

void TToolInfo::GetToolRect(TRect& toolRect) const {
  if (uFlags & TTF_IDISHWND) {
    // The rectangle is read from the window at the time of the call, so a whole-window tool
    // follows a resize without an update of its record.
    RECT client{};
    ::GetClientRect(reinterpret_cast<HWND>(uId), &client);
    toolRect = client;
  } else {
    toolRect = rect;
  }
}

bool TToolInfo::IsPointInTool(HWND window, TPoint const& point) const {
  if (window == nullptr || window != GetToolWindow()) {
    return false;
  }
  TRect toolRect;
  GetToolRect(toolRect);
  // With half-open edges, tools that touch do not overlap: for rectangles spanning 0 to 20 and 20
  // to 40, x = 20 belongs to the second.
  return point.x >= toolRect.left && point.x < toolRect.right && point.y >= toolRect.top &&
         point.y < toolRect.bottom;
}

// --- TTooltipText and TTooltipEnabler ----------------------------------------

TTooltipText::TTooltipText() : TOOLTIPTEXTA{} {}

void TTooltipText::SetText(int resId, HINSTANCE instance) {
  lpszText = MAKEINTRESOURCEA(resId);
  hinst = instance;
}

void TTooltipText::CopyText(char const* text) {
  // A null text counts as length 0 and leaves an empty string; a text of 100 characters is cut to
  // 79 so that the terminator fits.
  std::size_t const length = text ? std::min(std::strlen(text), sizeof(szText) - 1) : 0;
  std::memcpy(szText, text ? text : "", length);
  szText[length] = '\0';
}

TTooltipEnabler::TTooltipEnabler(TTooltipText& record, HWND receiver)
    : TCommandEnabler(static_cast<unsigned>(record.hdr.idFrom), receiver), Record(record) {}

// The text goes straight into the notification record the enabler refers to, so the record must
// outlive the enabler.
void TTooltipEnabler::SetText(char const* text) {
  Record.CopyText(text);
  SetHandled();
}

// --- TTooltip ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TTooltip, TControl)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

TTooltip::TTooltip(TWindow* parent, bool alwaysTip, TModule* module)
    : TControl(parent, 0, "", 0, 0, 0, 0, module) {
  InitTooltip();
  // WS_DISABLED keeps the tip from taking mouse input away from the window it describes.
  Attr.Style = WS_POPUP | WS_DISABLED | (alwaysTip ? TTS_ALWAYSTIP : 0);
  Attr.ExStyle = WS_EX_WINDOWEDGE | WS_EX_TOPMOST;
}

TTooltip::TTooltip(HWND existing, TModule* module) : TControl(existing, module) {
  InitTooltip();
}

void TTooltip::InitTooltip() {
  CurrentTool = nullptr;
  LastTool = nullptr;
  TimerId = 0;
  HideTime = 0;
  NativeUse = TCommCtrl::IsAvailable() ? 4u : 0u;
}

TTooltip::~TTooltip() {
  if (TMenusThreadState* const data = GetMenusThreadState()) {
    // ForceHide follows the thread's CurrentTooltip pointer, so it must not outlast this object. A
    // different tooltip registered there is left in place.
    if (data->CurrentTooltip == this) {
      data->CurrentTooltip = nullptr;
    }
  }
}

char const* TTooltip::GetClassName() {
  return "QzToolTipEx";
}

void TTooltip::GetWindowClass(WNDCLASSA& windowClass) {
  TControl::GetWindowClass(windowClass);
  windowClass.style |= CS_SAVEBITS;
  // No background brush is needed, since Paint fills the whole client area itself.
  windowClass.hbrBackground = nullptr;
}

void TTooltip::CleanupWindow() {
  // Both timers are stopped while the window handle is still there to name them.
  KillDelay();
  ::KillTimer(Handle, kLeaveTimer);
  TControl::CleanupWindow();
}

TToolInfo* TTooltip::Find(TToolInfo const& tool) {
  for (TToolInfo& candidate : Tools) {
    if (candidate.SameTool(tool)) {
      return &candidate;
    }
  }
  return nullptr;
}

bool TTooltip::AddTool(TToolInfo const& tool) {
  // NowIn hides the tip and stops the timers; clearing LastTool as well lets the tool under the
  // pointer show its tip again on the next move.
  NowIn(nullptr);
  LastTool = nullptr;
  Tools.push_back(tool);
  return true;
}

void TTooltip::DeleteTool(TToolInfo const& tool) {
  // CurrentTool and LastTool may point at the element about to be erased, so both are dropped
  // before the search.
  NowIn(nullptr);
  LastTool = nullptr;
  for (auto it = Tools.begin(); it != Tools.end(); ++it) {
    if (it->SameTool(tool)) {
      Tools.erase(it);
      return;
    }
  }
}

void TTooltip::DeleteToolsOf(HWND window) {
  NowIn(nullptr);
  LastTool = nullptr;
  // The comparison uses hwnd, so whole-window tools go with their parent, not with the window
  // named in uId.
  Tools.remove_if([window](TToolInfo const& tool) { return tool.hwnd == window; });
}

bool TTooltip::GetToolInfo(TToolInfo& tool) const {
  for (TToolInfo const& candidate : Tools) {
    if (candidate.SameTool(tool)) {
      tool = candidate;
      break;
    }
  }
  return true;
}

void TTooltip::SetToolInfo(TToolInfo const& tool) {
  // Assigning in place keeps the list element's address, so CurrentTool and LastTool stay valid.
  if (TToolInfo* const found = Find(tool)) {
    *found = tool;
  }
}

void TTooltip::NewToolRect(TToolInfo const& tool) {
  NowIn(nullptr);
  LastTool = nullptr;
  if (TToolInfo* const found = Find(tool)) {
    found->rect = tool.rect;
  }
}

void TTooltip::RelayEvent(MSG& msg) {
  ::ScreenToClient(msg.hwnd, &msg.pt);
  TPoint const point(msg.pt.x, msg.pt.y);
  for (TToolInfo& tool : Tools) {
    // A whole-window tool is matched by its own window, a rectangle by the
    // window that owns it.
    if (!tool.IsPointInTool(msg.hwnd, point)) {
      continue;
    }
    // Reaching another tool forgets the last one, so going from A to B and back to A can show A's
    // tip again.
    if (&tool != LastTool) {
      LastTool = nullptr;
    }
    bool const leftDown = msg.message == WM_MOUSEMOVE ? (msg.wParam & MK_LBUTTON) != 0
                                                      : (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    // A click or a drag hides the tip but leaves LastTool set, so further moves over the same tool
    // do not bring the tip back. The first tool in list order that contains the point wins.
    NowIn(msg.message != WM_MOUSEMOVE || leftDown ? nullptr : &tool);
    return;
  }
  LastTool = nullptr;
  NowIn(nullptr);
}

void TTooltip::ForceHide() {
  TMenusThreadState* const data = GetMenusThreadState();
  if (data && data->CurrentTooltip) {
    data->CurrentTooltip->NowIn(nullptr);
  }
}

bool TTooltip::IsTipShown() const {
  return Handle && ::IsWindowVisible(Handle);
}

void TTooltip::KillDelay() {
  if (TimerId) {
    ::KillTimer(Handle, TimerId);
    TimerId = 0;
  }
}

void TTooltip::HideTip() {
  if (IsTipShown()) {
    // The time is taken just when a visible tip goes away; resetting an already hidden one does
    // not start a new quick-switch period.
    HideTime = ::GetTickCount();
    ::ShowWindow(Handle, SW_HIDE);
  }
}

void TTooltip::NowIn(TToolInfo* tool) {
  if (tool == nullptr) {
    if (CurrentTool) {
      HideTip();
      if (Handle) {
        ::KillTimer(Handle, kLeaveTimer);
      }
    }
    CurrentTool = nullptr;
    KillDelay();
    return;
  }
  if (!CanShowToolTips() || tool == CurrentTool || tool == LastTool) {
    return;
  }
  // Both are set before ShowNow can run, because it reads CurrentTool. KillDelay then drops the
  // previous tool's pending delay, so the wait starts afresh.
  LastTool = CurrentTool = tool;
  KillDelay();
  if (Handle) {
    ::SetTimer(Handle, kLeaveTimer, kLeaveCheck, nullptr);
  }
  // With a tip hidden at tick 10000, a tool entered at 10150 shows at once and one entered at
  // 10250 waits 600 ms. The unsigned subtraction stays right when the tick count wraps. A tip
  // still visible switches to the new tool immediately.
  if (!IsTipShown() && ::GetTickCount() - HideTime >= kQuickSwitch) {
    if (Handle) {
      TimerId = ::SetTimer(Handle, kDelayTimer, kShowDelay, nullptr);
    }
  } else {
    ShowNow();
  }
}

void TTooltip::EvTimer(UINT_PTR id) {
  if (id == kLeaveTimer) {
    if (!IsPointerInCurrentTool()) {
      NowIn(nullptr);
    }
    return;
  }
  if (id != kDelayTimer) {
    DefaultProcessing();
    return;
  }
  ShowNow();
  // A system timer repeats until killed, so this makes the delay fire once.
  KillDelay();
}

bool TTooltip::IsPointerInCurrentTool() const {
  POINT cursor{};
  if (CurrentTool == nullptr || !::GetCursorPos(&cursor)) {
    return false;
  }
  HWND const under = ::WindowFromPoint(cursor);
  HWND const owner = CurrentTool->GetToolWindow();
  if (under == nullptr || owner == nullptr) {
    return false;
  }
  ::ScreenToClient(owner, &cursor);
  // A child of the tool's window (a control in a bar) counts as the window.
  bool const over = under == owner || ::IsChild(owner, under);
  // The tool's own window is passed rather than the child under the pointer, because IsPointInTool
  // accepts no other window and the cursor was converted to its client coordinates.
  return over && CurrentTool->IsPointInTool(owner, TPoint(cursor.x, cursor.y));
}

void TTooltip::ShowNow() {
  if (CurrentTool == nullptr || Handle == nullptr) {
    return;
  }
  DWORD process = 0;
  ::GetWindowThreadProcessId(::GetForegroundWindow(), &process);
  // While another process has the foreground no tip is shown. Process 0 means there was no
  // foreground window to ask about, and the tip goes ahead.
  if (process != 0 && process != ::GetCurrentProcessId()) {
    HideTip();
    return;
  }
  UINT_PTR const id = CurrentTool->uId;
  TTooltipText record;
  record.hdr.hwndFrom = Handle;
  record.hdr.idFrom = id;
  record.hdr.code = TTN_NEEDTEXTA;
  ::SendMessageA(CurrentTool->hwnd, WM_NOTIFY, static_cast<WPARAM>(id),
                 reinterpret_cast<LPARAM>(&record));
  // The handler may have filled the buffer to the end, so the last byte is forced to a terminator
  // before the text is read.
  record.szText[sizeof(record.szText) - 1] = '\0';
  if (record.szText[0] == '\0') {
    HideTip();
    return;
  }
  // A text with a tab lays out its own columns; any other gets the name of
  // its command's shortcut after the same gap.
  Text.Clear();
  bool tabbed = false;
  for (char const* c = record.szText; *c; ++c) {
    if (*c == '\t') {
      Text += kTabSpaces;
      tabbed = true;
    } else {
      Text += *c;
    }
  }
  TMenusThreadState* const data = GetMenusThreadState();
  TString<char> shortcut;
  if (!tabbed && data && data->KeyShortcutNameFinder &&
      data->KeyShortcutNameFinder(static_cast<int>(id), &shortcut) && !shortcut.IsEmpty()) {
    Text += kTabSpaces;
    Text += shortcut;
  }

  HDC const dc = ::GetDC(Handle);
  // This is the font Paint uses, so the measured width matches the drawn text.
  HGDIOBJ const old = ::SelectObject(dc, static_cast<HFONT>(GetFont(FontGui)));
  SIZE extent{};
  ::GetTextExtentPoint32A(dc, Text.c_str(), static_cast<int>(Text.GetLength()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(Handle, dc);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // The window starts 20 pixels below the cursor and is 8 wider and 4 higher than the text. For a
  // cursor at (100, 100) and a text of 60 by 13 it spans (100, 120) to (168, 137), 68 by 17.
  TRect place(cursor.x, cursor.y + 20, cursor.x + extent.cx + 8, cursor.y + extent.cy + 24);
  TSystem::MakeVisible(&place, false, 0);
  ::SetWindowPos(Handle, HWND_TOPMOST, place.left, place.top, place.Width(), place.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(Handle, nullptr, FALSE);
  ::UpdateWindow(Handle);
}

void TTooltip::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  RECT client{};
  ::GetClientRect(Handle, &client);
  TPen const frame(TColor::SysWindowFrame);
  TBrush const fill(TColor::SysInfoBk);
  dc.Select(frame);
  dc.Select(fill);
  dc.Rectangle(client.left, client.top, client.right, client.bottom);
  dc.RestoreBrush();
  dc.RestorePen();
  dc.Select(GetFont(FontGui));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(TColor::SysInfoText);
  TRect text(client);
  // Centring splits the spare pixels ShowNow added around the text, which leaves room for the
  // frame.
  dc.DrawTextA(Text.c_str(), static_cast<int>(Text.GetLength()), text,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.RestoreFont();
}
