// The object that stands for one window. It exists before and after its
// handle; it is bound to a handle on the handle's first message (the class
// procedure InitWndProc and the thread's creation window) or by subclassing an
// existing handle. From then on every message enters through the object's own
// executable stub, ReceiveMessage, HandleMessage and WindowProc, which finds
// the handler in the response tables of the class and its bases behind a
// per-thread cache of 31 slots.
#ifndef FRAMEWORK_WINDOW_TWINDOW_H
#define FRAMEWORK_WINDOW_TWINDOW_H

// <windows.h> comes before the class: GetClassName, SetWindowText and the other
// members named like system functions are the ...A names everywhere.
#include <windows.h>

#include "foundation/core/Geometry.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/TXUvelle.h"
#include "framework/base/UvelleStrings.h"
#include "framework/base/WindowEnums.h"
#include "framework/graphics/BackgroundBitmaps.h"
#include "framework/window/Dispatchers.h"
#include "framework/window/TApplication.h"
#include "framework/window/TEventHandler.h"
#include "framework/window/TMouseAction.h"
#include "framework/window/TWindowPart.h"

#include <cstdint>
#include <vector>

class TColor;
class TModule;
class TResId;
class TScroller;
class TWindowSizer;
class TPopupMenu;
class TFoldButton;
class TCommandEnabler;
class TConfig;
class TBitmap;
class TDC;
class TFileName;
class TPrintHelper;
class TRegion;

// A command-enable request: lParam points at the TCommandEnabler.
constexpr UINT kCommandEnableMessage = 0x7FFF;
// Tells a child that it is invalid.
constexpr UINT kChildInvalidMessage = 0x7FFE;
// Makes a new handle bind to its window object.
constexpr UINT kBindHandleMessage = 0x83EC;

// Data transfer between the controls and a buffer: get fills the buffer from
// the controls, set fills the controls from the buffer.
enum TTransferDirection { tdGetData = 0, tdSetData = 1 };

// The system's placement record: zero-filled, its length set.
class TWindowPlacement : public WINDOWPLACEMENT {
public:
  TWindowPlacement() : WINDOWPLACEMENT{} { length = sizeof(WINDOWPLACEMENT); }
};

class UVELLE_API TWindow : public virtual TEventHandler {
public:
  // Flags (SetFlag, ClearFlag, IsFlagSet).
  enum : std::uint32_t {
    FlagAttached = 0x1,
    FlagAutoCreate = 0x2,
    FlagFromResource = 0x4,
    FlagFrameResizing = 0x8,
    FlagMainWindow = 0x10,
    FlagMdiClient = 0x20,
    FlagSubclassedClass = 0x40,
    FlagTransfer = 0x80,
    FlagMdiClosing = 0x100,
    FlagMdiDestroying = 0x200,
    FlagDetached = 0x400,
    FlagFrameCommands = 0x800,
    FlagStaticToolTip = 0x1000,
    FlagProxy = 0x2000,
    FlagFocusOnClick = 0x4000,
    FlagFixedWidth = 0x8000,
    FlagFixedHeight = 0x10000,
    FlagSizeToClient = 0x20000,
    FlagSizingTagsOfOwner = 0x40000,
    FlagLayoutSuspended = 0x80000,
    FlagKeepMinMax = 0x100000,
    FlagNoFold = 0x200000,
    FlagShowLater = 0x400000,
    FlagOwnBackground = 0x1000000,
    FlagNoContextMenu = 0x2000000,
    FlagSizeDiagonally = 0x8000000,
    FlagDragByClient = 0x10000000,
    FlagKeepHidden = 0x20000000,
  };
  // Internal state bits.
  enum : std::uint32_t {
    StateMouseActions = 0x2,
    StateBound = 0x4,
    StateCondemned = 0x10,
    StateRunningModal = 0x20,
    StateDeleteUnbound = 0x40,
  };
  // Where the window stands in its life, in this order; an object whose
  // handle went can be created again and starts over.
  enum ESetupState : std::uint32_t {
    SetupNotStarted = 0,
    SetupInProgress = 1, // SetupWindow running, from EvCreate or Create
    SetupDone = 2,
    CleanupInProgress = 3, // Destroy called, or CleanupWindow running
    CleanupDone = 4,
  };

  using TActionFunc = void (*)(TWindow* child, void* data);
  using TCondFunc = bool (*)(TWindow* child, void* data);
  using TActionMemFunc = void (TWindow::*)(TWindow* child, void* data);
  using TCondMemFunc = bool (TWindow::*)(TWindow* child, void* data);

  explicit TWindow(TWindow* parent, char const* title = nullptr, TModule* module = nullptr);
  explicit TWindow(HWND handle, TModule* module = nullptr);
  TWindow(TWindow const&) = delete;
  TWindow& operator=(TWindow const&) = delete;
  virtual ~TWindow();

  void InitAsProxy(HWND handle);

  // Virtual operations that other parts of the window core complete.
  virtual void OnPreAutoScroll(TPoint const&) {}
  virtual void OnPostAutoScroll(TPoint const&) {}
  virtual void NotifyChildHasLostFocus(TWindow&, HWND, int) {}
  virtual bool AcceptHotKeyCommand(int) { return false; }
  virtual LRESULT Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam);
  virtual bool PreProcessMsg(MSG& msg);
  virtual void OnIdle();
  virtual bool HoldFocusHWnd(HWND losing, HWND gaining);
  virtual void SetParent(TWindow* parent);
  virtual bool SetDocTitle(char const* text, int index);
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT EvCommand(UINT id, HWND control, UINT code);
  virtual LRESULT EvNotify(UINT id, NMHDR& header);
  virtual void EvCommandEnable(TCommandEnabler& enabler);
  // The whole enable route, started by frames at the window with the focus.
  void RouteCommandEnable(HWND commandTarget, TCommandEnabler& enabler);
  // Scroll messages of scroll-bar controls reach the tables as notifications
  // of the scroll bar's id.
  void DispatchScroll(unsigned code, unsigned position, HWND control);
  // deleteOld: the previous menu is deleted and null answered; otherwise the
  // caller gets it back.
  TPopupMenu* AssignContextMenu(TPopupMenu* menu, bool deleteOld = true);
  // Commands (wParam id and code, lParam the control) and notifications
  // (wParam id, lParam the header).
  void SendNotification(int id, int notifyCode, HWND control, UINT msg = WM_COMMAND);
  void SendNotification(HWND receiver, int id, int notifyCode, HWND control, UINT msg = WM_COMMAND);
  LRESULT SendNotification(int id, NMHDR& header, UINT msg = WM_NOTIFY);
  LRESULT SendNotification(HWND receiver, int id, NMHDR& header, UINT msg = WM_NOTIFY);
  virtual bool OnNewControlSelection(int, long, bool) { return false; }
  virtual bool OnNewControlValue(int, double, bool) { return false; }
  virtual bool OnNewControlString(int, TString<unsigned short> const*, bool) { return false; }
  virtual void OnControlFocusLost(int) {}
  virtual void OnControlMessage(int, long, long) {}
  virtual void UpdateControls() {}
  virtual HWND SetFocus() { return ::SetFocus(Handle); }
  virtual bool EnableWindow(bool enable) { return ::EnableWindow(Handle, enable) != FALSE; }
  virtual bool ShouldDisableOnModalDialog() { return true; }
  virtual int CanHandleKeyCommand(int) { return 0; }
  virtual void SetWindowText(char const* text) { ::SetWindowTextA(Handle, text); }
  // Shift, Ctrl, Alt or Space went down or up: 2 without a mouse action, else
  // the action's answer (1: send a mouse move, 2: a WM_SETCURSOR).
  virtual int OnModifierKey(bool down, int virtualKey);
  virtual void OnFirstTimeSized() {}
  virtual void RemoveChild(TWindow* child);

  // Mouse actions: a window that switched them on answers a button press with
  // a new action made from the point and its drag box (null: the press is left
  // to default processing).
  virtual TMouseAction* OnStartMouseAction(EMouseButton button, unsigned modKeys,
                                           TPoint const& point);
  virtual void OnPreDeleteMouseAction(TMouseAction&) {}
  void DoMouseAction() { State |= StateMouseActions; }
  bool ShouldHandleMouseAction() const { return (State & StateMouseActions) != 0; }
  bool ExistMouseAction() const { return MouseAction != nullptr; }
  TMouseAction* GetMouseAction() const { return MouseAction; }
  // Records the window as the thread's capture window and captures the mouse;
  // answers the handle that had the capture.
  HWND SetCapture();
  static HWND GetCapture();
  // Hides the drag image, forgets the thread's capture window and releases
  // the capture.
  static void ReleaseCapture();
  // Nothing while tooltips cannot be shown. A text that is not static is
  // owned by the window from then on; a string id names a static text.
  void SetToolTip(char const* text, bool isStatic);
  void SetToolTip(int stringId);

  // Creation. The class is registered lazily under GetClassName; a framework
  // class binds the handle on its first message and sets the window up there,
  // a system class or a dialog item is subclassed and set up by Create.
  virtual bool Register();
  virtual void GetWindowClass(WNDCLASSA& windowClass);
  virtual char const* GetClassName();
  virtual bool Create();
  virtual bool CreateAt(TWindowPlacement const* placement);
  // A child's control id travels in the menu argument.
  virtual void PerformCreate(INT_PTR menuOrId);
  bool CreateChildren();
  int Execute();
  virtual int DoExecute();

  // Destruction. The object outlives its handle; children that had handles
  // are created again with it.
  virtual void Destroy(int retVal = 0);
  virtual void CloseWindow(int retVal = 0);
  virtual bool CanClose();
  static void ShutDownWindow(TWindow* window, int retVal = 0);
  void ShutDownWindow(int retVal = 0) { ShutDownWindow(this, retVal); }
  // Forgets the handle without destroying it.
  void DetachHandle();

  // Data transfer: each child with FlagTransfer moves its data at the current
  // place of the buffer; the answer is the number of bytes used.
  virtual unsigned Transfer(void* buffer, TTransferDirection direction);
  virtual void TransferData(TTransferDirection direction);
  void SetTransferBuffer(void* buffer) { TransferBuffer = buffer; }
  void EnableTransfer() { SetFlag(FlagTransfer); }
  void DisableTransfer() { ClearFlag(FlagTransfer); }
  void EnableAutoCreate() { SetFlag(FlagAutoCreate); }
  void DisableAutoCreate() { ClearFlag(FlagAutoCreate); }

  void SetAcceleratorTable(TResId name);
  // A right or bottom below 0 takes the window's own width or height.
  bool SetWindowPlacement(WINDOWPLACEMENT const* placement);

  // A system colour gives the window a class of its own with that brush.
  void SetBkgndColor(TColor const& color);
  TColor GetBkgndColor() const;

  // --- Sizing hints of the children (TWindowSizer.h) ---------------------
  TWindowSizer const* GetSizer() const;
  // Adds or replaces the hint of the child with that id.
  void SetSizeHint(int id, char const* tag, int group = 0);
  // The first hint of from is copied, for to, right after it.
  void CopySizeHint(HWND from, HWND to);
  void RemoveSizeHint(HWND handle, int id);
  // The client (true) or window size at which the hints hold; dialogs answer
  // their template's size.
  virtual TSize GetOriginalSize(bool client);
  void SetSizerExtraMargin(TSize const& margin);

  // --- Style and geometry, with or without a handle ----------------------
  // Without a handle the creation attributes stand for the window.
  ULONG GetStyle() const;
  ULONG SetStyle(ULONG style);
  ULONG GetExStyle() const;
  ULONG SetExStyle(ULONG style);
  // flags (SWP_...) other than 0 make the system apply a frame change.
  bool ModifyStyle(ULONG remove, ULONG add, unsigned flags = 0);
  bool ModifyExStyle(ULONG remove, ULONG add, unsigned flags = 0);
  void GetWindowRect(TRect& rect) const;
  void GetClientRect(TRect& rect) const;
  TRect GetWindowRect() const;
  TRect GetClientRect() const;
  bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
  bool SetWindowPos(HWND insertAfter, TRect const& rect, unsigned flags);
  void MoveWindow(int x, int y, int w, int h, bool repaint = false);
  void MoveWindow(TRect const& rect, bool repaint = false);
  virtual bool ShowWindow(int cmdShow);
  // Hiding collects the visible owned popups of this thread into list (when
  // given); showing the same list brings them back.
  void ShowWindowEx(TArray<HWND>* list, bool show);
  void ShowViewableChildren();
  TSize GetNonClientSize();
  // A negative margin counts as 30.
  bool IsVisible(TRect const& rect, int margin = -1) const;
  bool MakeVisible(TRect* rect, bool clip, int margin = -1) const;
  void InvalidateChildRect(TWindow* child);
  static TPoint GetScreenMessagePos();
  TPoint GetClientMessagePos() const;
  // Without a context a window context of this window is used.
  void ScaleFromPixelsToLogicalUnits(TPoint* points, int count, int mapMode, TDC* dc = nullptr);
  void ScaleFromLogicalUnitsToPixels(TPoint* points, int count, int mapMode, TDC* dc = nullptr);
  void ScaleFromPixelsToLogicalUnits(TRect* rect, int mapMode, TDC* dc = nullptr);
  void ScaleFromLogicalUnitsToPixels(TRect* rect, int mapMode, TDC* dc = nullptr);
  void ScaleFromPixelsToLogicalUnits(TSize* size, int mapMode, TDC* dc = nullptr);
  void ScaleFromLogicalUnitsToPixels(TSize* size, int mapMode, TDC* dc = nullptr);

  // --- Folding to the caption --------------------------------------------
  // Defined beside the fold button (gadgets/TFoldButton.cpp), which keeps the
  // height to unfold to; the window calls its button only as a part.
  void SetCanBeFold();
  virtual void Fold();
  virtual bool IsFolded() const;
  long GetUnfoldedHeight() const;
  bool HasFoldButton() const { return FoldButton != nullptr; }
  TFoldButton* GetFoldButton() const { return FoldButton; }

  // --- Painting ----------------------------------------------------------
  virtual void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper);
  // True when the background was painted.
  virtual bool OnEraseBkgnd(TDC& dc);
  int GetBkgndBitmap() const { return BkgndBitmap; }
  std::uint8_t GetStopRedrawCount() const { return StopRedrawCount; }

  // --- Settings and user events ------------------------------------------
  char const* GetIdentity() const { return Identity; }
  // The pointer is kept, not copied.
  void SetIdentity(char const* identity) { Identity = identity; }
  // "System\WinConfig\<identity>.set" in the application's folder; false
  // without an identity.
  virtual bool GetConfigFileName(TFileName& name);
  // Passed on to every child; windows that keep settings override them.
  virtual void OnSaveConfig(TConfig& config, long data);
  virtual void OnLoadConfig(TConfig& config, long data);
  // Marks a user event on the nearest framed window.
  void NotifyUserEvent();
  bool ExistUserEvent() const { return IsIntFlagSet(0x2); }
  void ClearUserEvent() { ClearIntFlag(0x2); }

  // --- Caption and texts ---------------------------------------------------
  virtual bool SetCaption(char const* text);
  // Empty for a null handle or an empty text.
  static TString<char> GetWindowText(HWND handle);
  static TString<unsigned short> GetWindowTextW(HWND handle);

  // --- The window's own scroll bars ----------------------------------------
  int GetScrollPos(int bar) const;
  // Answers the previous position.
  int SetScrollPos(int bar, int pos, bool redraw = true);
  void GetScrollRange(int bar, int& min, int& max) const;
  void SetScrollRange(int bar, int min, int max, bool redraw = true);
  int GetScrollPage(int bar) const;
  void SetScrollPage(int bar, int page, bool redraw = true);
  void GetScrollInfo(int bar, SCROLLINFO* info) const;
  void SetScrollInfo(int bar, SCROLLINFO* info, bool redraw = true);

  unsigned GetDlgItemInt(int id, bool* translated = nullptr, bool isSigned = true) const;
  bool GetUpdateRgn(TRegion& region, bool erase = true) const;

  // --- Thin operations on the handle ---------------------------------------
  LRESULT SendDlgItemMessageA(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendDlgItemMessageA(Handle, id, msg, wParam, lParam);
  }
  bool PostMessageA(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageA(Handle, msg, wParam, lParam) != FALSE;
  }
  bool IsWindow() const { return ::IsWindow(Handle) != FALSE; }
  bool IsWindowEnabled() const { return ::IsWindowEnabled(Handle) != FALSE; }
  bool IsWindowVisible() const { return ::IsWindowVisible(Handle) != FALSE; }
  bool IsZoomed() const { return ::IsZoomed(Handle) != FALSE; }
  bool IsIconic() const { return ::IsIconic(Handle) != FALSE; }
  bool IsChild(HWND handle) const { return ::IsChild(Handle, handle) != FALSE; }
  static HWND GetFocus() { return ::GetFocus(); }
  HWND GetParentH() const { return Handle ? ::GetParent(Handle) : nullptr; }
  void ScreenToClient(TPoint& point) const { ::ScreenToClient(Handle, &point); }
  void ClientToScreen(TPoint& point) const { ::ClientToScreen(Handle, &point); }
  void ScreenToClient(TRect& rect) const {
    ::ScreenToClient(Handle, &rect.TopLeft());
    ::ScreenToClient(Handle, &rect.BottomRight());
  }
  void ClientToScreen(TRect& rect) const {
    ::ClientToScreen(Handle, &rect.TopLeft());
    ::ClientToScreen(Handle, &rect.BottomRight());
  }
  void MapWindowPoints(HWND to, TPoint* points, int count) const {
    ::MapWindowPoints(Handle, to, points, static_cast<UINT>(count));
  }
  void MapWindowPoints(HWND to, TRect& rect) const {
    ::MapWindowPoints(Handle, to, &rect.TopLeft(), 2);
  }
  void MapWindowPoints(HWND to, TPoint& point) const { ::MapWindowPoints(Handle, to, &point, 1); }
  static HWND WindowFromPoint(TPoint const& point) { return ::WindowFromPoint(point); }
  HWND ChildWindowFromPoint(TPoint const& point) const {
    return ::ChildWindowFromPoint(Handle, point);
  }
  static bool AdjustWindowRect(TRect& rect, ULONG style, bool menu) {
    return ::AdjustWindowRect(&rect, style, menu) != FALSE;
  }
  static bool AdjustWindowRectEx(TRect& rect, ULONG style, bool menu, ULONG exStyle) {
    return ::AdjustWindowRectEx(&rect, style, menu, exStyle) != FALSE;
  }
  int GetClassNameA(char* name, int size) const { return ::GetClassNameA(Handle, name, size); }
  ULONG GetClassLongA(int index) const { return ::GetClassLongA(Handle, index); }
  ULONG SetClassLongA(int index, LONG value) { return ::SetClassLongA(Handle, index, value); }
  WORD GetClassWord(int index) const { return ::GetClassWord(Handle, index); }
  WORD SetClassWord(int index, WORD value) { return ::SetClassWord(Handle, index, value); }
  LONG GetWindowLongA(int index) const { return ::GetWindowLongA(Handle, index); }
  LONG SetWindowLongA(int index, LONG value) { return ::SetWindowLongA(Handle, index, value); }
  WORD GetWindowWord(int index) const { return ::GetWindowWord(Handle, index); }
  WORD SetWindowWord(int index, WORD value) { return ::SetWindowWord(Handle, index, value); }
  WNDPROC GetWindowProc() const {
    return reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(Handle, GWLP_WNDPROC));
  }
  WNDPROC SetWindowProc(WNDPROC procedure) {
    return reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  }
  int EnumPropsA(PROPENUMPROCA proc) const { return ::EnumPropsA(Handle, proc); }
  HANDLE GetPropA(ATOM atom) const { return ::GetPropA(Handle, MAKEINTATOM(atom)); }
  HANDLE GetPropA(char const* name) const { return ::GetPropA(Handle, name); }
  bool SetPropA(ATOM atom, HANDLE data) const {
    return ::SetPropA(Handle, MAKEINTATOM(atom), data) != FALSE;
  }
  bool SetPropA(char const* name, HANDLE data) const {
    return ::SetPropA(Handle, name, data) != FALSE;
  }
  HANDLE RemovePropA(ATOM atom) const { return ::RemovePropA(Handle, MAKEINTATOM(atom)); }
  HANDLE RemovePropA(char const* name) const { return ::RemovePropA(Handle, name); }
  int GetWindowTextLengthA() const { return ::GetWindowTextLengthA(Handle); }
  int GetWindowTextA(char* text, int size) const { return ::GetWindowTextA(Handle, text, size); }
  bool GetWindowPlacement(WINDOWPLACEMENT* placement) const {
    return ::GetWindowPlacement(Handle, placement) != FALSE;
  }
  void ShowOwnedPopups(bool show) { ::ShowOwnedPopups(Handle, show); }
  void BringWindowToTop() { ::BringWindowToTop(Handle); }
  static HWND GetActiveWindow() { return ::GetActiveWindow(); }
  HWND SetActiveWindow() { return ::SetActiveWindow(Handle); }
  static HWND GetDesktopWindow() { return ::GetDesktopWindow(); }
  HWND GetWindow(unsigned cmd) const { return ::GetWindow(Handle, cmd); }
  // In parentheses: the system headers define a macro of this name.
  HWND(GetNextWindow)(unsigned cmd) const { return ::GetWindow(Handle, cmd); }
  HWND GetLastActivePopup() const { return ::GetLastActivePopup(Handle); }
  HWND GetTopWindow() const { return ::GetTopWindow(Handle); }
  void Invalidate(bool erase = true) { ::InvalidateRect(Handle, nullptr, erase); }
  void InvalidateRect(TRect const& rect, bool erase = true) {
    ::InvalidateRect(Handle, &rect, erase);
  }
  void InvalidateRgn(HRGN region, bool erase = true) { ::InvalidateRgn(Handle, region, erase); }
  void Validate() { ::ValidateRect(Handle, nullptr); }
  void ValidateRect(TRect const& rect) { ::ValidateRect(Handle, &rect); }
  void ValidateRgn(HRGN region) { ::ValidateRgn(Handle, region); }
  void UpdateWindow() { ::UpdateWindow(Handle); }
  bool FlashWindow(bool invert) { return ::FlashWindow(Handle, invert) != FALSE; }
  bool GetUpdateRect(TRect& rect, bool erase = true) const {
    return ::GetUpdateRect(Handle, &rect, erase) != FALSE;
  }
  bool LockWindowUpdate(bool lock = true) {
    return ::LockWindowUpdate(lock ? Handle : nullptr) != FALSE;
  }
  bool RedrawWindow(TRect const* update, HRGN region, unsigned flags) {
    return ::RedrawWindow(Handle, update, region, flags) != FALSE;
  }
  bool EnableScrollBar(unsigned bar, unsigned arrows) {
    return ::EnableScrollBar(Handle, bar, arrows) != FALSE;
  }
  void ShowScrollBar(int bar, bool show = true) { ::ShowScrollBar(Handle, bar, show); }
  void ScrollWindow(int dx, int dy, TRect const* scroll = nullptr, TRect const* clip = nullptr) {
    ::ScrollWindow(Handle, dx, dy, scroll, clip);
  }
  int ScrollWindowEx(int dx, int dy, TRect const* scroll, TRect const* clip, HRGN update,
                     TRect* updateRect, unsigned flags) {
    return ::ScrollWindowEx(Handle, dx, dy, scroll, clip, update, updateRect, flags);
  }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(Handle); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(Handle, id); }
  void SetDlgItemInt(int id, unsigned value, bool isSigned = true) const {
    ::SetDlgItemInt(Handle, id, value, isSigned);
  }
  int GetDlgItemTextA(int id, char* text, int size) const {
    return static_cast<int>(::GetDlgItemTextA(Handle, id, text, size));
  }
  void SetDlgItemTextA(int id, char const* text) const { ::SetDlgItemTextA(Handle, id, text); }
  unsigned IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(Handle, id); }
  HWND GetNextDlgGroupItem(HWND control, bool previous = false) const {
    return ::GetNextDlgGroupItem(Handle, control, previous);
  }
  HWND GetNextDlgTabItem(HWND control, bool previous = false) const {
    return ::GetNextDlgTabItem(Handle, control, previous);
  }
  void CheckDlgButton(int id, unsigned check) { ::CheckDlgButton(Handle, id, check); }
  void CheckRadioButton(int first, int last, int check) {
    ::CheckRadioButton(Handle, first, last, check);
  }
  HMENU GetMenu() const { return ::GetMenu(Handle); }
  HMENU GetSystemMenu(bool revert = false) const { return ::GetSystemMenu(Handle, revert); }
  bool SetMenu(HMENU menu) { return ::SetMenu(Handle, menu) != FALSE; }
  bool HiliteMenuItem(HMENU menu, unsigned item, unsigned hilite) {
    return ::HiliteMenuItem(Handle, menu, item, hilite) != FALSE;
  }
  void DrawMenuBar() { ::DrawMenuBar(Handle); }
  UINT_PTR SetTimer(UINT_PTR id, unsigned timeout, TIMERPROC proc = nullptr) {
    return ::SetTimer(Handle, id, timeout, proc);
  }
  bool KillTimer(UINT_PTR id) { return ::KillTimer(Handle, id) != FALSE; }
  void CreateCaret(HBITMAP bitmap) { ::CreateCaret(Handle, bitmap, 0, 0); }
  // A grey caret is the system's bitmap handle 1.
  void CreateCaret(bool grey, int width, int height) {
    ::CreateCaret(Handle, reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(grey ? 1 : 0)), width,
                  height);
  }
  static void DestroyCaret() { ::DestroyCaret(); }
  static unsigned GetCaretBlinkTime() { return ::GetCaretBlinkTime(); }
  static void SetCaretBlinkTime(unsigned ms) { ::SetCaretBlinkTime(ms); }
  static void GetCaretPos(TPoint& point) { ::GetCaretPos(&point); }
  static void SetCaretPos(int x, int y) { ::SetCaretPos(x, y); }
  static void SetCaretPos(TPoint const& point) { ::SetCaretPos(point.x, point.y); }
  void HideCaret() { ::HideCaret(Handle); }
  void ShowCaret() { ::ShowCaret(Handle); }
  static void GetCursorPos(TPoint& point) { ::GetCursorPos(&point); }
  static TPoint GetCursorPos() {
    TPoint point;
    ::GetCursorPos(&point);
    return point;
  }
  void GetCursorClientPos(TPoint& point) const {
    ::GetCursorPos(&point);
    ::ScreenToClient(Handle, &point);
  }
  TPoint GetCursorClientPos() const {
    TPoint point;
    GetCursorClientPos(point);
    return point;
  }
  bool RegisterHotKey(int id, unsigned modifiers, unsigned key) {
    return ::RegisterHotKey(Handle, id, modifiers, key) != FALSE;
  }
  bool UnregisterHotKey(int id) { return ::UnregisterHotKey(Handle, id) != FALSE; }
  bool WinHelpA(char const* file, unsigned command, ULONG_PTR data) {
    return ::WinHelpA(Handle, file, command, data) != FALSE;
  }
  void DragAcceptFiles(bool accept);
  void SetRedraw(bool redraw) { SendMessage(WM_SETREDRAW, redraw); }
  void SetWindowFont(HFONT font, bool redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
  }
  HFONT GetWindowFont() { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  int MessageBoxA(char const* text, char const* caption = nullptr, unsigned type = MB_OK);
  // In parentheses: the system headers define a macro of this name.
  DWORD(GetWindowTask)() const { return ::GetWindowThreadProcessId(Handle, nullptr); }
  TApplication::TCurrentEvent& GetCurrentEvent();

  ESetupState GetSetupState() const { return SetupState; }
  bool IsSetupDone() const { return SetupState >= SetupDone; }

  // Message entry.
  static LRESULT CALLBACK InitWndProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK StdWndProc(HWND object, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProcessing();
  LRESULT ForwardMessage(bool send = true);
  LRESULT ForwardMessage(HWND target, bool send = true);
  void ChildBroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Sends to the handle; an exception that a framework window of this thread
  // raised meanwhile comes out here.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Binding.
  void SubclassWindowFunction();
  static void SetCreationWindow(TWindow* window);
  static TWindow* GetCreationWindow();
  TWindow* GetWindowPtr(HWND handle) const;

  // Children: a ring whose ChildList is the last child.
  void AddChild(TWindow* child);
  void ForEach(TActionFunc action, void* data = nullptr);
  void ForEach(TActionMemFunc action, void* data = nullptr);
  TWindow* FirstThat(TCondFunc test, void* data = nullptr);
  TWindow* FirstThat(TCondMemFunc test, void* data = nullptr);
  TWindow* Next() const { return NextSibling; }
  void SetNext(TWindow* next) { NextSibling = next; }
  TWindow* Previous();
  TWindow* GetFirstChild() const { return ChildList ? ChildList->NextSibling : nullptr; }
  TWindow* GetLastChild() const { return ChildList; }
  unsigned NumChildren();
  int IndexOf(TWindow* child);
  TWindow* At(int position);
  TWindow* ChildWithId(int id);
  TWindow* GetParentO() const { return Parent; }

  HWND GetHandle() const { return Handle; }
  operator HWND() const { return Handle; }
  TApplication* GetApplication() const { return Application; }
  TModule* GetLocalizedRsc() const { return LocalizedRsc; }
  TModule* GetCommonRsc() const { return CommonRsc; }
  void SetLocalizedRsc(TModule* module) { LocalizedRsc = module; }
  void SetCommonRsc(TModule* module) { CommonRsc = module; }
  int GetId() const { return Attr.Id; }
  std::uint32_t GetUniqueId() const { return UniqueId; }
  void* GetThunk() const { return Thunk; }
  // A proxy has no stub (FlagProxy says so); its Thunk holds this mark, never
  // called or freed, so that a second Init still finds the object set up.
  static void* ProxyThunkMark() { return reinterpret_cast<void*>(1); }
  void SetThunk(void* thunk) { Thunk = thunk; }
  char const* GetTitle() const { return Title; }
  TScroller* GetScroller() const { return Scroller; }
  // The window owns its scroller; a new one deletes the previous one.
  // Defined beside the scroller (controls/TScroller.cpp): the window calls
  // its scroller only as a part.
  void SetScroller(TScroller* scroller);
  // The window owns its parts and calls them in the order they came; a part
  // leaves the list without being deleted.
  void AddPart(TWindowPart* part);
  void RemovePart(TWindowPart* part);
  TPopupMenu* GetContextMenu() const { return ContextMenu; }
  // Whether the system's dialog manager runs this window: its controls move
  // the focus through the manager, which moves the default-button look along.
  virtual bool IsDialogWindow() const { return false; }
  char const* GetToolTip() const { return ToolTip; }

  void SetFlag(std::uint32_t mask) { Flags |= mask; }
  void ClearFlag(std::uint32_t mask) { Flags &= ~mask; }
  bool IsFlagSet(std::uint32_t mask) const { return (Flags & mask) != 0; }
  void SetIntFlag(std::uint32_t mask) { IntFlags |= mask; }
  void ClearIntFlag(std::uint32_t mask) { IntFlags &= ~mask; }
  bool IsIntFlagSet(std::uint32_t mask) const { return (IntFlags & mask) != 0; }
  std::uint32_t GetState() const { return State; }

  struct TAttr {
    std::uint32_t Style;
    std::uint32_t ExStyle;
    int X;
    int Y;
    int W;
    int H;
    char const* Menu;
    int Id;
    void* Param;
    char const* AccelTable;
  };
  TAttr& GetAttr() { return Attr; }

  // Handlers of this class's table.
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);
  void EvCaptureChanged(HWND capture);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvMouseLeave();
  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvRButtonDown(unsigned modKeys, TPoint& point);
  void EvRButtonUp(unsigned modKeys, TPoint& point);
  void EvRButtonDblClk(unsigned modKeys, TPoint& point);
  void EvMButtonDown(unsigned modKeys, TPoint& point);
  void EvMButtonUp(unsigned modKeys, TPoint& point);
  void EvMButtonDblClk(unsigned modKeys, TPoint& point);
  void EvEnterSizeMove();
  void EvExitSizeMove();
  void EvSize(unsigned sizeType, TSize& size);
  void EvMove(TPoint& clientOrigin);
  LRESULT EvCompareItem(unsigned ctrlId, COMPAREITEMSTRUCT& item);
  void EvDeleteItem(unsigned ctrlId, DELETEITEMSTRUCT& item);
  void EvDrawItem(unsigned ctrlId, DRAWITEMSTRUCT& item);
  void EvMeasureItem(unsigned ctrlId, MEASUREITEMSTRUCT& item);
  void EvVScroll(unsigned code, unsigned pos, HWND control);
  void EvHScroll(unsigned code, unsigned pos, HWND control);
  void EvChildInvalid(HWND child);
  bool EvEraseBkgnd(HDC dc);
  HBRUSH EvCtlColor(HDC dc, HWND control, unsigned ctlType);
  void EvPaint();
  void EvKillFocus(HWND gaining);
  LRESULT EvWin32CtlColor(WPARAM wParam, LPARAM lParam);
  LRESULT EvCreate(CREATESTRUCT& create);
  void EvClose();
  void EvDestroy();
  void EvNCDestroy();
  bool EvQueryEndSession();
  void EvEndSession(bool endSession, bool logOff);
  void EvSysColorChange();
  void EvInitMenuPopup(HMENU popup, unsigned index, bool sysMenu);
  void EvContextMenu(HWND child, unsigned x, unsigned y);
  void EvEnterIdle(unsigned source, HWND window);
  void EvWindowPosChanging(WINDOWPOS& windowPos);
  void EvNCLButtonDown(unsigned hitTest, TPoint& point);
  unsigned EvNCHitTest(TPoint& point);
  void EvSetText(char const* text);
  bool EvNCActivate(bool active);
  void EvNCPaint(HRGN region);

  // Handlers that only do default processing, for derived classes' tables.
  void EvActivate(unsigned active, bool minimized, HWND other);
  void EvActivateApp(bool active, HANDLE threadId);
  void EvAskCBFormatName(unsigned size, char* name);
  void EvCancelMode();
  void EvChangeCBChain(HWND removed, HWND next);
  void EvChar(unsigned key, unsigned repeatCount, unsigned flags);
  LRESULT EvCharToItem(unsigned key, HWND listBox, unsigned caretPos);
  void EvCommNotify(unsigned commId, unsigned status);
  void EvCompacting(unsigned compactRatio);
  bool EvCopyData(HWND sender, COPYDATASTRUCT* data);
  void EvDeadChar(unsigned deadKey, unsigned repeatCount, unsigned flags);
  void EvDestroyClipboard();
  void EvDevModeChange(char const* device);
  void EvDrawClipboard();
  void EvDropFiles(HDROP drop);
  void EvEnable(bool enabled);
  void EvFontChange();
  LRESULT EvGetDlgCode(MSG* msg);
  HFONT EvGetFont();
  void EvGetMinMaxInfo(MINMAXINFO& info);
  void EvGetText(unsigned size, char* text);
  LRESULT EvGetTextLength();
  void EvHotKey(int idHotKey);
  void EvHScrollClipboard(HWND viewer, unsigned code, unsigned pos);
  bool EvIconEraseBkgnd(HDC dc);
  void EvInitMenu(HMENU menu);
  void EvInputFocus(bool gainingFocus);
  void EvKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvKeyUp(unsigned key, unsigned repeatCount, unsigned flags);
  LRESULT EvMenuChar(unsigned nChar, unsigned menuType, HMENU menu);
  void EvMenuSelect(unsigned menuItemId, unsigned flags, HMENU menu);
  LRESULT EvMouseActivate(HWND topParent, unsigned hitTest, unsigned msg);
  LRESULT EvNCCalcSize(bool calcValidRects, NCCALCSIZE_PARAMS& params);
  bool EvNCCreate(CREATESTRUCT& create);
  void EvNCLButtonDblClk(unsigned hitTest, TPoint& point);
  void EvNCLButtonUp(unsigned hitTest, TPoint& point);
  void EvNCMButtonDblClk(unsigned hitTest, TPoint& point);
  void EvNCMButtonDown(unsigned hitTest, TPoint& point);
  void EvNCMButtonUp(unsigned hitTest, TPoint& point);
  void EvNCMouseMove(unsigned hitTest, TPoint& point);
  void EvNCRButtonDblClk(unsigned hitTest, TPoint& point);
  void EvNCRButtonDown(unsigned hitTest, TPoint& point);
  void EvNCRButtonUp(unsigned hitTest, TPoint& point);
  void EvNextDlgCtl(WPARAM hctlOrDir, bool isHandle);
  void EvOtherWindowCreated(HWND created);
  void EvOtherWindowDestroyed(HWND destroyed);
  void EvPaintClipboard(HWND viewer, HANDLE paintStruct);
  void EvPaintIcon();
  void EvPaletteChanged(HWND changer);
  void EvPaletteIsChanging(HWND changer);
  void EvParentNotify(unsigned event, LPARAM childHandleOrX, unsigned childIdOrY);
  LRESULT EvPower(unsigned powerEvent);
  HICON EvQueryDragIcon();
  bool EvQueryNewPalette();
  bool EvQueryOpen();
  void EvQueueSync();
  void EvRenderAllFormats();
  void EvRenderFormat(unsigned dataFormat);
  void EvSetFocus(HWND lostFocus);
  void EvSetFont(HFONT font, bool redraw);
  void EvSetRedraw(bool redraw);
  void EvShowWindow(bool show, unsigned status);
  void EvSizeClipboard(HWND viewer, HANDLE rect);
  void EvSpoolerStatus(unsigned jobStatus, unsigned jobsLeft);
  void EvSysChar(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSysCommand(unsigned cmdType, TPoint& point);
  void EvSysDeadChar(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSysKeyDown(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSysKeyUp(unsigned key, unsigned repeatCount, unsigned flags);
  void EvSystemError(unsigned error);
  void EvTimeChange();
  LRESULT EvVKeyToItem(unsigned key, HWND listBox, unsigned caretPos);
  void EvVScrollClipboard(HWND viewer, unsigned code, unsigned pos);
  void EvWindowPosChanged(WINDOWPOS const& windowPos);
  void EvWinIniChange(char const* section);
  bool EvMouseWheel(unsigned modKeys, int zDelta, TPoint& point);

protected:
  TWindow();
  void Init(TWindow* parent, char const* title, TModule* module);
  void Init(HWND handle, TModule* module);

  virtual void SetupWindow();
  virtual void CleanupWindow();
  void LoadAcceleratorTable();
  void GetWindowTextTitle();
  void GetHWndState(bool forceStyles = false);
  // A system control made in code gets its parent's font, else the GUI font.
  void GiveSystemControlAFont();

  // Sizing tags: the enumeration callback reads one child's tag (takeRect:
  // the hint takes the child's current rectangle) and always goes on.
  void ParseSizingTags();
  static BOOL CALLBACK ParseSizingTag(HWND child, LPARAM takeRect);
  bool UpdateSizer(HWND oldHandle, HWND newHandle);
  bool UpdateSizeHint(int id, TRect const& rect);
  void AutoSize(int group);
  void AutoSize(TSize const& clientSize, int group);

  // Fields in the order of the window object's layout.
  HWND Handle;
  char* Title;
  TWindow* Parent;
  TAttr Attr;
  WNDPROC DefaultProc;
  TScroller* Scroller;
  TMouseAction* MouseAction;
  std::uint32_t State;
  int BkgndBitmap;
  char* ToolTip;
  TWindowPlacement const* Placement;
  char const* Identity;
  TWindowSizer* Sizer;
  void* TransferBuffer;
  std::uint32_t IntFlags;
  std::uint8_t StopRedrawCount;
  HACCEL HAccel;
  std::uint32_t BkgndColor;
  TPopupMenu* ContextMenu;
  ESetupState SetupState;
  TFoldButton* FoldButton;
  void* Thunk;
  TApplication* Application;
  TModule* LocalizedRsc;
  TModule* CommonRsc;
  std::uint32_t Flags;
  std::uint16_t ZOrder;
  TWindow* ChildList;
  TWindow* NextSibling;
  std::uint32_t UniqueId;
  // Owned: the scroller and the fold button among them.
  std::vector<TWindowPart*> Parts;

private:
  void InitCommon(TWindow* parent, TModule* module, bool proxy);
  bool ScrollParts(bool vertical, unsigned code, int thumb);
  bool PartsPaintFrame() const;
  void SetUniqueId();
  void SetTitleCopy(char const* title);
  void FreeTitle();
  LRESULT ForwardTo(TWindow& target);
  LRESULT DefaultCommandProcessing(TApplication::TCurrentEvent const& event);
  void AssignAccessKeys(HMENU popup, int position, bool used[256]);
  void AssignZOrder();
  void PressButton(EMouseButton button, unsigned modKeys, TPoint& point);
  void PressButtonAgain(EMouseButton button, unsigned modKeys, TPoint& point);
  void OnButtonDown(EMouseButton button, unsigned modKeys, TPoint& point);
  void OnButtonUp(EMouseButton button, unsigned modKeys, TPoint& point);
  void DeleteMouseAction();
  void OnTimeToDeleteMouseAction();
  void OnMouseActionTimer();
  static void CALLBACK MouseActionEndTimerProc(HWND handle, UINT, UINT_PTR, DWORD);
  static void CALLBACK MouseActionTimerProc(HWND handle, UINT, UINT_PTR, DWORD);
  friend class TMouseAction;
  void AddSizeHint(HWND child, int id, char const* tag, bool takeRect, int group);

  // Condemning and the modal state live in the application.
  friend class TApplication;
  // A scroller that goes clears the window's pointer to it and leaves its
  // parts.
  friend class TScroller;
  friend class TStopRedraw;
  // A frame unbinds the object of a child whose handle is being destroyed.
  friend class TFrameWindow;

  DECLARE_RESPONSE_TABLE(TWindow);
};

// The window object of a framework window of this process and thread, for
// the given application (null: any); null for every other handle.
UVELLE_API TWindow* GetWindowPtr(HWND handle, TApplication const* app = nullptr);

// The first of the window and its parents whose style has a caption bit
// (WS_BORDER or WS_DLGFRAME); null when none has.
UVELLE_API TWindow* GetParentFrameWindow(TWindow* window);
// The thread's auto-close popup (null ends the watch); the marks are set only
// for the current popup.
UVELLE_API void SetAutoClosePopupWindow(TWindow* window);
UVELLE_API void SetAutoClosePopupUsed(TWindow* window, bool used);
UVELLE_API void SetAutoClosePopupVisited(TWindow* window, bool visited);
// The application's pre-processing skips this focus window.
UVELLE_API void SetFocusWindowForWhichToSkipPreProcess(HWND window);

// Stops the window's redrawing for the scope; nested ones send one
// WM_SETREDRAW off and, at the outermost end, one on and an invalidation.
class UVELLE_API TStopRedraw {
public:
  explicit TStopRedraw(TWindow& window);
  TStopRedraw(TStopRedraw const&) = delete;
  TStopRedraw& operator=(TStopRedraw const&) = delete;
  ~TStopRedraw();

private:
  TWindow* Window;
};

// The framework's version, 0x0503.
UVELLE_API unsigned UvelleGetVersion();

// "title, id, " of a window for the texts of window exceptions ("Untitled"
// for a title that is a resource id or none); empty for none. One static
// buffer, overwritten by the next call.
UVELLE_API char const* FormatWindowForException(TWindow* window);

// A failure of a window's creation or execution; the text names the window.
class UVELLE_API TXWindow : public TXUvelle {
public:
  TXWindow(TWindow* window = nullptr, unsigned resId = kInvalidWindowText);
  TXWindow(TXWindow const& other) = default;
  TXWindow& operator=(TXWindow const& other) = default;
  ~TXWindow() override;

  TXWindow* Clone() override;
  [[noreturn]] void Throw() override;
  // The window is forgotten before the report: it may be gone by then.
  int Unhandled(TModule* app, unsigned promptResId) override;
  [[noreturn]] static void Raise(TWindow* window = nullptr, unsigned resId = kInvalidWindowText);

  TWindow* Window;
};

#endif
