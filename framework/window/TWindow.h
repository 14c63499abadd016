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
#include "framework/UvelleApi.h"
#include "framework/window/Dispatchers.h"
#include "framework/window/TApplication.h"
#include "framework/window/TEventHandler.h"
#include "framework/window/TMouseAction.h"
#include "framework/window/TXUvelle.h"
#include "framework/window/UvelleStrings.h"

#include <cstdint>

class TColor;
class TModule;
class TResId;
class TScroller;
class TWindowSizer;
class TPopupMenu;
class TFoldButton;
class TCommandEnabler;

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

  std::uint32_t GetSetupState() const { return SetupState; }
  bool IsSetupDone() const { return SetupState >= 2; }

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
  void SetThunk(void* thunk) { Thunk = thunk; }
  char const* GetTitle() const { return Title; }
  TScroller* GetScroller() const { return Scroller; }
  // The window owns its scroller; a new one deletes the previous one.
  void SetScroller(TScroller* scroller);
  TPopupMenu* GetContextMenu() const { return ContextMenu; }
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
  HBRUSH EvCtlColor(HDC dc, unsigned control, unsigned ctlType);
  void EvPaint();
  void EvKillFocus(HWND gaining);
  HBRUSH EvWin32CtlColor(HDC dc, HWND control);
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
  std::uint32_t SetupState;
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

private:
  void InitCommon(TWindow* parent, TModule* module, bool proxy);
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

  // Condemning and the modal state live in the application.
  friend class TApplication;
  // A scroller that goes clears the window's pointer to it.
  friend class TScroller;

  DECLARE_RESPONSE_TABLE(TWindow);
};

// The window object of a framework window of this process and thread, for
// the given application (null: any); null for every other handle.
UVELLE_API TWindow* GetWindowPtr(HWND handle, TApplication const* app = nullptr);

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
