/*
 * Ties framework window objects to the system's windows: it binds an object to a handle, brings
 * messages to handlers and keeps the ring of child objects. A window being created waits in the
 * thread's record; its first message reaches InitWndProc, which installs the object's stub, and
 * later messages run through StdWndProc, ReceiveMessage, HandleMessage and WindowProc.
 * HandleMessage stores the message as the application's current event, and DefaultProcessing reads
 * it back from there, so a handler can pass a message on without its parameters. Commands and
 * notifications take their own route over control, parent and application. Child walks tolerate
 * callees that change the ring, and the destructor undoes everything in a fixed order.
 */
#include "framework/window/TWindow.h"

#include "framework/base/CallbackGuard.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TInstanceThunk.h"
#include "framework/window/TMenu.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindowSizer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

namespace {

// A walk of a window's children whose callees may change them: a child that
// leaves before its turn (destroyed and deleted, or given another parent) is
// not visited, one added meanwhile is not visited either, and the walk ends
// when its parent goes. The walks of a thread are chained, innermost first,
// so that the child list can tell them.
class TChildWalk {
public:
  // Construction enters the walk in the thread's chain and destruction takes it out again, so
  // walks must end in the reverse order of their start. As local variables they do, also when a
  // callee throws.
  explicit TChildWalk(TWindow* parent);
  ~TChildWalk();
  TChildWalk(TChildWalk const&) = delete;
  TChildWalk& operator=(TChildWalk const&) = delete;

  // The next child to visit, null at the end.
  TWindow* Take();

  // child leaves parent's ring, in which previous comes before it.
  static void Leaving(TWindow const* parent, TWindow const* child, TWindow* previous);
  // Must run while parent is still a valid object for the walks under way; the window destructor
  // calls it first.
  static void ParentGone(TWindow const* parent);

private:
  // Compared by address and not read through; null once the parent has gone, so that no later
  // removal matches this walk.
  TWindow const* Parent;
  // The child that the next Take answers, held in advance because the child handed out last may
  // already be deleted by then.
  TWindow* NextChild;
  // The end of the walk, fixed at its start: a child appended later lies behind it and is not
  // reached. It moves back when this child itself leaves.
  TWindow* LastChild;
  // The walk that was innermost when this one began, null for the outermost one.
  TChildWalk* const Outer;
};

// Head of the calling thread's chain. Each thread has its own, so the chain needs no lock, but a
// change to a child list made on another thread is not seen by the walks here.
thread_local TChildWalk* tChildWalks = nullptr;

TChildWalk::TChildWalk(TWindow* parent)
    : Parent(parent), NextChild(parent->GetFirstChild()), LastChild(parent->GetLastChild()),
      Outer(tChildWalks) {
  tChildWalks = this;
}

TChildWalk::~TChildWalk() {
  tChildWalks = Outer;
}

// Steps forward before it answers, so the callee may delete the child it gets. The children form a
// ring without a null at its end, hence the comparison with LastChild: without it the walk would
// begin again at the first child.
TWindow* TChildWalk::Take() {
  TWindow* const current = NextChild;
  if (current) {
    NextChild = current == LastChild ? nullptr : current->Next();
  }
  return current;
}

// With children A, B and C and a walk whose callee now has A, NextChild is B. If B leaves,
// NextChild becomes C; if C leaves instead, LastChild becomes B and the walk ends there. Every
// walk in the chain is checked, since nested walks may run over the same parent.
void TChildWalk::Leaving(TWindow const* parent, TWindow const* child, TWindow* previous) {
  for (TChildWalk* walk = tChildWalks; walk; walk = walk->Outer) {
    if (walk->Parent != parent) {
      continue;
    }
    // This test comes before LastChild changes. In the other order a leaving child that is both
    // next and last would no longer be known as the last, and the walk would go round to the first
    // child.
    if (walk->NextChild == child) {
      walk->NextChild = child == walk->LastChild ? nullptr : child->Next();
    }
    if (walk->LastChild == child) {
      walk->LastChild = previous;
    }
  }
}

void TChildWalk::ParentGone(TWindow const* parent) {
  for (TChildWalk* walk = tChildWalks; walk; walk = walk->Outer) {
    if (walk->Parent == parent) {
      // The walk object itself lives on in its caller's frame; its next Take answers null and the
      // loop there ends.
      walk->NextChild = nullptr;
      walk->Parent = nullptr;
    }
  }
}

} // namespace

namespace {

// The 16-bit colour message, which the system headers no longer name.
constexpr UINT kCtlColorMessage = 0x0019;

// Process-wide; ids are not reused until the counter wraps. Relaxed: an id
// need only be unique, and nothing is published with it.
std::atomic<std::uint32_t> gUniqueIdCounter{0};

// The system's default procedure, looked up by name in USER32 on first use.
WNDPROC SystemDefWindowProc() {
  // A function-local static, so the lookup happens once and DefWindowProc can compare a window's
  // procedure with the same pointer each time.
  static WNDPROC const proc = reinterpret_cast<WNDPROC>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("USER32"), "DefWindowProcA")));
  return proc;
}

// The answer of a callback whose handler failed: creation is refused, every
// other message gets 0.
LRESULT NeutralResult(UINT msg) {
  // The system takes -1 from WM_CREATE as a refusal, destroys the window and lets the creating
  // call return null.
  return msg == WM_CREATE ? -1 : 0;
}

bool IsOwnProcess(HWND handle) {
  // Starts at 0 so that a handle that names no window, for which the call fills in nothing, does
  // not match this process.
  DWORD process = 0;
  GetWindowThreadProcessId(handle, &process);
  return process == GetCurrentProcessId();
}

TWindow* ObjectOf(HWND handle, TApplication const* app) {
  return GetWindowPtr(handle, app);
}

// TColor::None, the background of a new window.
constexpr std::uint32_t kColorNone = 0xFF000000u;

} // namespace

// Each entry pairs a message with its handler and with the signature by which its two parameters
// are unpacked. WM_COMMAND, WM_NOTIFY and the command enable message are missing here because
// WindowProc takes them before it looks in the table. The seven separate colour messages share one
// handler.
DEFINE_RESPONSE_TABLE(TWindow)
EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U),
    EV_MESSAGE(WM_CAPTURECHANGED, EvCaptureChanged, v_POINTER),
    EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove, v_U_POINT), EV_MESSAGE(WM_MOUSELEAVE, EvMouseLeave, v),
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp, v_U_POINT),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONUP, EvRButtonUp, v_U_POINT),
    EV_MESSAGE(WM_RBUTTONDBLCLK, EvRButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_MBUTTONDOWN, EvMButtonDown, v_U_POINT),
    EV_MESSAGE(WM_MBUTTONUP, EvMButtonUp, v_U_POINT),
    EV_MESSAGE(WM_MBUTTONDBLCLK, EvMButtonDblClk, v_U_POINT),
    EV_MESSAGE(WM_ENTERSIZEMOVE, EvEnterSizeMove, v),
    EV_MESSAGE(WM_EXITSIZEMOVE, EvExitSizeMove, v), EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(WM_MOVE, EvMove, v_POINT),
    EV_MESSAGE(WM_COMPAREITEM, EvCompareItem, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_DELETEITEM, EvDeleteItem, v_U_POINTER),
    EV_MESSAGE(WM_DRAWITEM, EvDrawItem, v_U_POINTER),
    EV_MESSAGE(WM_MEASUREITEM, EvMeasureItem, v_U_POINTER),
    EV_MESSAGE(WM_VSCROLL, EvVScroll, v_U_U_W), EV_MESSAGE(WM_HSCROLL, EvHScroll, v_U_U_W),
    EV_MESSAGE(kChildInvalidMessage, EvChildInvalid, v_WPARAM),
    EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd, B_WPARAM),
    EV_MESSAGE(kCtlColorMessage, EvCtlColor, U_U_U_U), EV_MESSAGE(WM_PAINT, EvPaint, v),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocus, v_WPARAM),
    EV_MESSAGE(WM_CTLCOLORMSGBOX, EvWin32CtlColor, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_CTLCOLOREDIT, EvWin32CtlColor, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_CTLCOLORLISTBOX, EvWin32CtlColor, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_CTLCOLORBTN, EvWin32CtlColor, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_CTLCOLORDLG, EvWin32CtlColor, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_CTLCOLORSCROLLBAR, EvWin32CtlColor, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_CTLCOLORSTATIC, EvWin32CtlColor, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_CREATE, EvCreate, I32_LPARAM), EV_MESSAGE(WM_CLOSE, EvClose, v),
    EV_MESSAGE(WM_DESTROY, EvDestroy, v), EV_MESSAGE(WM_NCDESTROY, EvNCDestroy, v),
    EV_MESSAGE(WM_QUERYENDSESSION, EvQueryEndSession, B),
    EV_MESSAGE(WM_ENDSESSION, EvEndSession, v_B_B),
    EV_MESSAGE(WM_SYSCOLORCHANGE, EvSysColorChange, v),
    EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup, v_U_U_B),
    EV_MESSAGE(WM_CONTEXTMENU, EvContextMenu, v_U_U_U),
    EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle, v_U_POINTER),
    EV_MESSAGE(WM_WINDOWPOSCHANGING, EvWindowPosChanging, v_POINTER),
    EV_MESSAGE(WM_NCLBUTTONDOWN, EvNCLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT), EV_MESSAGE(WM_SETTEXT, EvSetText, v_CCHARPTR),
    EV_MESSAGE(WM_NCACTIVATE, EvNCActivate, B_B),
    EV_MESSAGE(WM_NCPAINT, EvNCPaint, v_WPARAM), END_RESPONSE_TABLE;

// Every field empty, so that an object that a derived class never initialises
// (a window plug-in not yet connected) is destroyed safely.
TWindow::TWindow()
    : Handle(nullptr), Title(nullptr), Parent(nullptr), Attr{}, DefaultProc(nullptr),
      Scroller(nullptr), MouseAction(nullptr), State(0), BkgndBitmap(-1), ToolTip(nullptr),
      Placement(nullptr), Identity(nullptr), Sizer(nullptr), TransferBuffer(nullptr), IntFlags(0),
      StopRedrawCount(0), HAccel(nullptr), ContextMenu(nullptr), SetupState(SetupNotStarted),
      FoldButton(nullptr), Thunk(nullptr), Application(nullptr), LocalizedRsc(nullptr),
      CommonRsc(nullptr), Flags(0), ZOrder(0), ChildList(nullptr), NextSibling(nullptr),
      UniqueId(0) {}

// Thunk must be null before Init runs, since Init takes any other value as the mark of an object
// already set up; the remaining fields get their values there.
TWindow::TWindow(TWindow* parent, char const* title, TModule* module) : Thunk(nullptr) {
  Init(parent, title, module);
}

TWindow::TWindow(HWND handle, TModule* module) : Thunk(nullptr) {
  Init(handle, module);
}

// Leaves Handle, Title and DefaultProc alone, so the callers may set these beforehand. Flags and
// State are overwritten, so the callers add their own bits afterwards.
void TWindow::InitCommon(TWindow* parent, TModule* module, bool proxy) {
  IntFlags = 0;
  StopRedrawCount = 0;
  State = StateDeleteUnbound;
  BkgndBitmap = -1;
  MouseAction = nullptr;
  ToolTip = nullptr;
  Identity = nullptr;
  Sizer = nullptr;
  Placement = nullptr;
  ZOrder = 0;
  ChildList = nullptr;
  Flags = 0;
  TransferBuffer = nullptr;
  Attr.Menu = nullptr;
  Attr.Param = nullptr;
  Attr.AccelTable = nullptr;
  HAccel = nullptr;
  BkgndColor = kColorNone;
  Scroller = nullptr;
  ContextMenu = nullptr;
  SetupState = SetupNotStarted;
  FoldButton = nullptr;
  Parent = parent;
  // A proxy gets a mark in place of a stub: it stays non-null, so a second Init is still refused,
  // but it is no code of its own and the destructor does not free it.
  Thunk = proxy ? ProxyThunkMark() : CreateInstanceThunk(this, &StdWndProc);
  NextSibling = nullptr;
  // A proxy knows its parent but is not in the parent's ring, so neither walks nor the parent's
  // destructor meet it.
  if (parent && !proxy) {
    parent->AddChild(this);
  }
  // A module passed in replaces both resource modules. Otherwise they come from the parent or, for
  // a window without one, from the defaults. The application is likewise inherited, or taken from
  // the thread's record and null without one.
  if (parent) {
    Application = parent->Application;
    LocalizedRsc = module ? module : parent->LocalizedRsc;
    CommonRsc = module ? module : parent->CommonRsc;
  } else {
    TUIThreadData* const data = GetUIThreadData();
    LocalizedRsc = module ? module : ::GetLocalizedRsc();
    CommonRsc = module ? module : ::GetCommonRsc();
    Application = data ? data->Application : nullptr;
  }
  SetUniqueId();
}

void TWindow::Init(TWindow* parent, char const* title, TModule* module) {
  // A set Thunk means that Init has already run, from a base or a derived constructor; a second
  // run would lose the first stub and enter the child twice in its parent's ring.
  if (Thunk) {
    return;
  }
  // Cleared before SetTitleCopy, which first frees whatever Title holds.
  Title = nullptr;
  InitCommon(parent, module, false);
  SetTitleCopy(title);
  DefaultProc = nullptr;
  Handle = nullptr;
  Flags |= FlagAutoCreate;
  // The defaults describe a visible child without size or position; a derived class changes Attr
  // before the window is created.
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.ExStyle = 0;
  Attr.X = Attr.Y = Attr.W = Attr.H = 0;
  Attr.Id = 0;
}

// Wraps a window that already exists. The object's parent is whatever framework object stands
// behind the system parent, null when there is none. The handle's present procedure is kept in
// DefaultProc and called for what the object does not handle.
void TWindow::Init(HWND handle, TModule* module) {
  if (Thunk) {
    return;
  }
  Title = nullptr;
  Handle = handle;
  DefaultProc = nullptr;
  TUIThreadData* const data = GetUIThreadData();
  TApplication* const app = data ? data->Application : nullptr;
  InitCommon(ObjectOf(::GetParent(handle), app), module, false);
  if (!Parent) {
    Application = app;
  }
  // Needs the Thunk made by InitCommon, and fills DefaultProc. For a handle of another process it
  // changes nothing, and DefaultProc stays null.
  SubclassWindowFunction();
  GetWindowTextTitle();
  GetHWndState(true);
  State |= StateBound;
  Flags |= FlagAttached;
  // Replaces the id from InitCommon; cache slots that messages filled under the first id no longer
  // match.
  SetUniqueId();
}

void TWindow::InitAsProxy(HWND handle) {
  if (Thunk) {
    return;
  }
  Title = nullptr;
  Handle = handle;
  TUIThreadData* const data = GetUIThreadData();
  TApplication* const app = data ? data->Application : nullptr;
  InitCommon(ObjectOf(::GetParent(handle), app), nullptr, true);
  if (!Parent) {
    Application = app;
  }
  // Default processing of a proxy (a window plug-in) reaches the procedure
  // that the handle has now: the attached window's own.
  DefaultProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(handle, GWLP_WNDPROC));
  // Nothing is subclassed for a proxy and its creation attributes stay empty, as the window is
  // made and owned elsewhere.
  Attr = TAttr{};
  State |= StateBound;
  Flags |= FlagProxy | FlagAttached;
  SetUniqueId();
}

// The order matters: walks over the children end first, then the children go, then the handle, and
// after the handle the cache entries. The stub is freed last, when the handle should no longer
// lead to it.
TWindow::~TWindow() {
  TChildWalk::ParentGone(this);
  DeleteMouseAction();
  if (TUIThreadData* const data = GetUIThreadData()) {
    // Otherwise the next window created on this thread would be bound to the freed object.
    if (data->CreationWindow == this) {
      data->CreationWindow = nullptr;
    }
    // The watch of a popup that is gone would read freed memory at idle.
    if (data->AutoClosePopup == this) {
      SetAutoClosePopupWindow(nullptr);
    }
  }
  bool const proxy = IsFlagSet(FlagProxy);
  if (!proxy) {
    // Taking the first child anew each time is what ends the loop: deleting a child removes it
    // from this ring through RemoveChild in its own destructor.
    while (TWindow* const child = GetFirstChild()) {
      child->Destroy(0);
      delete child;
    }
  }
  if (Handle && !proxy) {
    // An attached handle was not created by this object, so it outlives it and gets its former
    // procedure back. A handle that the object created is destroyed with it.
    if (IsFlagSet(FlagAttached)) {
      if (::GetWindowLongPtrA(Handle, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Thunk)) {
        ::SetWindowLongPtrA(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefaultProc));
      }
    } else {
      Destroy(0);
    }
    // A handle that would not go (another thread's call, say) must not reach
    // the stub once it is freed.
    if (Handle && ::IsWindow(Handle) &&
        ::GetWindowLongPtrA(Handle, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Thunk)) {
      ::SetWindowLongPtrA(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SystemDefWindowProc()));
    }
  }
  // After the handle went: its last messages (WM_DESTROY, WM_NCDESTROY) are
  // dispatched through the cache too, and no slot may keep the object.
  if (TUIThreadData* const data = GetUIThreadData()) {
    // The slot depends on id and message together, so a window's entries may be spread over the
    // whole cache and every slot has to be looked at.
    for (TDispatchCacheEntry& entry : data->DispatchCache) {
      if (entry.UniqueId == UniqueId) {
        entry.Msg = 0;
      }
    }
  }
  if (Parent && !proxy) {
    Parent->RemoveChild(this);
  }
  // The application still counts a condemned window among those to be dealt with, so it is told
  // before the memory goes.
  if (Application && (State & StateCondemned) != 0) {
    Application->Uncondemn(this);
  }
  delete Sizer;
  Sizer = nullptr;
  // The last part made goes first.
  while (!Parts.empty()) {
    TWindowPart* const part = Parts.back();
    // Removed from the list before it is deleted, so a part that calls RemovePart while it dies
    // finds itself gone already and does not disturb the loop.
    Parts.pop_back();
    delete part;
  }
  FoldButton = nullptr;
  Scroller = nullptr;
  FreeTitle();
  delete ContextMenu;
  // The flag marks a tool tip text that belongs to somebody else.
  if (!IsFlagSet(FlagStaticToolTip)) {
    delete[] ToolTip;
  }
  if (!proxy) {
    FreeInstanceThunk(Thunk);
  }
}

// fetch_add answers the old count, so the first window gets 1. Id 0 is never given out: empty
// cache slots carry it, and a window with that id could take an empty slot for its own.
void TWindow::SetUniqueId() {
  std::uint32_t id = gUniqueIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  if (id == 0) {
    // Wrapped: an old window could share the new id, so this thread's cache
    // can no longer tell windows apart.
    gUniqueIdCounter.store(1, std::memory_order_relaxed);
    id = 1;
    if (TUIThreadData* const data = GetUIThreadData()) {
      data->DispatchCacheEnabled = false;
    }
  }
  UniqueId = id;
}

// A pointer below 65536 is a resource id, or null, and is kept as it stands; anything else is
// copied with its final zero, so four characters take five bytes. The title must not be the
// window's own Title, which is freed before the copy.
void TWindow::SetTitleCopy(char const* title) {
  FreeTitle();
  if (IS_INTRESOURCE(title)) {
    Title = const_cast<char*>(title);
    return;
  }
  std::size_t const length = std::strlen(title);
  Title = new char[length + 1];
  std::memcpy(Title, title, length + 1);
}

void TWindow::FreeTitle() {
  // A resource id was never allocated, so it is dropped without a delete.
  if (!IS_INTRESOURCE(Title)) {
    delete[] Title;
  }
  Title = nullptr;
}

// --- Message entry -------------------------------------------------------

LRESULT CALLBACK TWindow::InitWndProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Serves a new window until its object is known. The creating call gives no object to this
  // procedure, so the object is found as the creation window in the thread's record.
  return GuardCallback<LRESULT>(NeutralResult(msg), [&]() -> LRESULT {
    TUIThreadData* const data = GetUIThreadData();
    TWindow* const window = data ? data->CreationWindow : nullptr;
    // A window that nobody announced behaves like a plain system window.
    if (window == nullptr) {
      return SystemDefWindowProc()(handle, msg, wParam, lParam);
    }
    // Handle and DefaultProc are set before the message is handled, since its handlers may already
    // use both.
    window->Handle = handle;
    window->DefaultProc = SystemDefWindowProc();
    window->State |= StateBound;
    // Cleared before the first message is handled: a handler may create another window, whose
    // messages must not be bound to this object.
    data->CreationWindow = nullptr;
    auto const stub = reinterpret_cast<WNDPROC>(window->Thunk);
    ::SetWindowLongPtrA(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(stub));
    // This first message takes the same way as the later ones, which go straight to the stub
    // without passing here.
    return stub(handle, msg, wParam, lParam);
  });
}

// The stub puts the object's address in the place of the window handle, hence the cast. The guard
// keeps an exception from running into the system code that called.
LRESULT CALLBACK TWindow::StdWndProc(HWND object, UINT msg, WPARAM wParam, LPARAM lParam) {
  return GuardCallback<LRESULT>(NeutralResult(msg), [&]() -> LRESULT {
    return reinterpret_cast<TWindow*>(object)->ReceiveMessage(msg, wParam, lParam);
  });
}

LRESULT TWindow::ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Registered messages lie from 0xC000 up: the record is read only for them.
  if (msg >= 0xC000) {
    TUIThreadData* const data = GetUIThreadData();
    // The question that GetWindowPtr puts to a procedure: the answer is the object's address. An
    // lParam of 0 asks for any framework window, another value for one of that application; when
    // it names a different application the message is handled like any other.
    if (data && msg == data->WindowPtrMessage &&
        (lParam == 0 || lParam == reinterpret_cast<LPARAM>(Application))) {
      return reinterpret_cast<LRESULT>(this);
    }
  }
  return HandleMessage(msg, wParam, lParam);
}

LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without an application there is no place for a current event. Handlers still run, but
  // DefaultProcessing then answers 0.
  if (Application == nullptr) {
    return WindowProc(msg, wParam, lParam);
  }
  // Handlers run on the application's thread and on no other; a call from elsewhere gets 0 without
  // reaching one.
  if (GetCurrentThreadId() != Application->GetThreadId()) {
    return 0;
  }
  // Restored on every way out, so an exception leaves the outer handler's
  // event in place.
  struct TEventScope {
    TApplication::TCurrentEvent& Event;
    TApplication::TCurrentEvent const Saved;
    ~TEventScope() { Event = Saved; }
  } scope{Application->GetCurrentEvent(), Application->GetCurrentEvent()};
  // The old event was copied into the scope before this assignment. Handlers that send further
  // messages nest here, and each finds its own event again when the inner call returns.
  scope.Event = TApplication::TCurrentEvent{this, msg, wParam, lParam};
  return WindowProc(msg, wParam, lParam);
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
  case kCommandEnableMessage:
    EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(lParam));
    return 0;
  case WM_COMMAND:
    return EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
  case WM_NOTIFY: {
    static NMHDR zeroed;
    if (lParam == 0) {
      zeroed = NMHDR{};
      return EvNotify(static_cast<UINT>(wParam), zeroed);
    }
    return EvNotify(static_cast<UINT>(wParam), *reinterpret_cast<NMHDR*>(lParam));
  }
  default:
    break;
  }
  TEventInfo info(msg);
  TUIThreadData* const data = GetUIThreadData();
  bool found = false;
  if (data) {
    // One slot per remainder: id 5 and WM_PAINT (15) give 5 ^ 15 = 10, slot 10. Id 38 gives 38 ^
    // 15 = 41, also slot 10, and displaces the first entry. So id and message are both compared
    // before the slot is believed.
    TDispatchCacheEntry& slot = data->DispatchCache[(UniqueId ^ msg) % kDispatchCacheSize];
    if (data->DispatchCacheEnabled && slot.UniqueId == UniqueId && slot.Msg == msg) {
      // A matching slot without an entry is a remembered miss: the table search is skipped, found
      // stays false and the message goes on to the application or the default.
      if (slot.Entry) {
        info.Entry = slot.Entry;
        info.Object = reinterpret_cast<GENERIC*>(reinterpret_cast<char*>(this) + slot.ObjectOffset);
        return Dispatch(info, wParam, lParam);
      }
    } else {
      found = Find(info);
      // Filled before the dispatch below, so that a handler which deletes this window has the slot
      // cleared by the destructor and nothing is written afterwards.
      slot.UniqueId = UniqueId;
      slot.Msg = msg;
      slot.Entry = found ? info.Entry : nullptr;
      // The handler may belong to a base part that does not start at this, so the distance is kept
      // and added again on a hit.
      slot.ObjectOffset = found ? static_cast<std::int32_t>(reinterpret_cast<char*>(info.Object) -
                                                            reinterpret_cast<char*>(this))
                                : 0;
    }
  } else {
    found = Find(info);
  }
  if (found) {
    return Dispatch(info, wParam, lParam);
  }
  // What the main window does not handle is offered to the application, first to an entry whose id
  // equals wParam and then to one for the message alone.
  if (IsFlagSet(FlagMainWindow) && Application) {
    TEventInfo byId(msg, static_cast<std::uint32_t>(wParam));
    if (Application->Find(byId)) {
      return Application->Dispatch(byId, wParam, lParam);
    }
    TEventInfo plain(msg);
    if (Application->Find(plain)) {
      return Application->Dispatch(plain, wParam, lParam);
    }
  }
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT TWindow::Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam) {
  return TEventHandler::Dispatch(info, wParam, lParam);
}

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // A list box takes -1 as "do your default action".
  if (msg == WM_VKEYTOITEM) {
    return -1;
  }
  // True before the window exists, after EvNCDestroy, and for a handle of another process, which
  // was never subclassed.
  if (DefaultProc == nullptr || Handle == nullptr) {
    return 0;
  }
  if (DefaultProc == SystemDefWindowProc()) {
    // The system's own procedure needs no CallWindowProc translation.
    return UvelleCallDefWindowProc(Handle, msg, wParam, lParam);
  }
  return UvelleCallWindowProc(DefaultProc, Handle, msg, wParam, lParam);
}

// Works on the application's current event, not on what the calling handler got. A handler that
// alters its arguments therefore does not alter what is processed here; DispatchScroll changes the
// event itself for that reason.
LRESULT TWindow::DefaultProcessing() {
  if (Application == nullptr) {
    return 0;
  }
  TApplication::TCurrentEvent const event = Application->GetCurrentEvent();
  if (event.Message == kCommandEnableMessage || event.Message == WM_COMMAND ||
      event.Message == WM_NOTIFY) {
    return DefaultCommandProcessing(event);
  }
  return DefWindowProc(event.Message, event.Param1, event.Param2);
}

// The rest of a command's route once this window's handlers left it: a menu
// command climbs the parents to the window that received it, where the
// application is asked last; a notification goes to the parent that received
// it; an enable request asks the next window up.
LRESULT TWindow::DefaultCommandProcessing(TApplication::TCurrentEvent const& event) {
  // The event still names the window that first got the message, however far the route has come.
  // An event without a window counts as being at its receiver.
  TWindow* const receiver = event.Win;
  bool const atReceiver = receiver == this || receiver == nullptr;
  if (event.Message == kCommandEnableMessage) {
    if (atReceiver) {
      return 0;
    }
    auto* const enabler = reinterpret_cast<TCommandEnabler*>(event.Param2);
    // Asks one window up. The request goes on from there when that window's handler calls
    // DefaultProcessing in its turn.
    TWindow* const target = Parent ? Parent : receiver;
    TEventInfo info(kCommandEnableMessage, enabler->GetId());
    if (target->FindCommand(info)) {
      return target->Dispatch(info, 0, event.Param2);
    }
    return 0;
  }
  UINT id;
  HWND control;
  UINT code;
  if (event.Message == WM_COMMAND) {
    // For wParam 0x03000064 the id is 0x64 = 100 and the notification code 0x300. A WM_NOTIFY
    // message carries the code in its header; without a header control is null and code 0.
    id = LOWORD(event.Param1);
    control = reinterpret_cast<HWND>(event.Param2);
    code = HIWORD(event.Param1);
  } else {
    auto const* const header = reinterpret_cast<NMHDR const*>(event.Param2);
    id = static_cast<UINT>(event.Param1);
    control = header ? header->hwndFrom : nullptr;
    code = header ? header->code : 0;
  }
  // The end of the route. A menu command is first offered to the application's OnCommand and then
  // to its table; notifications, and commands that nobody wants, go to the window's default
  // procedure.
  if (atReceiver) {
    if (control == nullptr && event.Message == WM_COMMAND && Application) {
      if (Application->OnCommand(static_cast<int>(id))) {
        return 0;
      }
      TEventInfo info(0, id);
      if (Application->FindCommand(info)) {
        Application->Dispatch(info, id, 0);
        return 0;
      }
    }
    return DefWindowProc(event.Message, event.Param1, event.Param2);
  }
  TWindow* target;
  bool found;
  if (control == nullptr && event.Message == WM_COMMAND) {
    // Each step asks one parent. If that one has no entry, its DefaultProcessing comes back here
    // with the same event, so the climb goes on until the receiver is reached; a window without a
    // parent goes there directly.
    target = Parent ? Parent : receiver;
    TEventInfo info(0, id);
    found = target->FindCommand(info);
    if (found) {
      return target->Dispatch(info, info.Entry->Msg != 0 ? code : id, event.Param2);
    }
    return target->DefaultProcessing();
  }
  target = receiver;
  // An attached window has a procedure of its own that expects its controls' notifications, and id
  // 0 cannot be told from other controls without an id.
  if (target->IsFlagSet(FlagAttached) || id == 0) {
    return target->DefWindowProc(event.Message, event.Param1, event.Param2);
  }
  TEventInfo info(code, id);
  found = target->Find(info, MatchCommandEntry);
  if (found) {
    return target->Dispatch(info, info.Entry->Msg != 0 ? code : id, event.Param2);
  }
  return target->DefaultProcessing();
}

// Three cases: a menu command is looked up by id in this window; a control with an object gets its
// own notification first; any other control's notification is matched here by code and id. If a
// control's object has no entry, its DefaultProcessing finds that this window is the receiver and
// tries the table here after all.
LRESULT TWindow::EvCommand(UINT id, HWND control, UINT code) {
  TWindow* target = this;
  TWindow* const controlObject = control ? GetWindowPtr(control) : nullptr;
  WPARAM entryId = id;
  LPARAM lParam = 0;
  bool found = false;
  TEventInfo* info = nullptr;
  TEventInfo menuInfo(0, id);
  TEventInfo ownInfo(code, kOwnNotificationId);
  TEventInfo parentInfo(code, id);
  if (control == nullptr) {
    info = &menuInfo;
    found = FindCommand(*info);
  } else if (code < kFirstParentNotificationCode && controlObject) {
    target = controlObject;
    info = &ownInfo;
    entryId = kOwnNotificationId;
    found = target->Find(*info);
  } else if (id != 0) {
    info = &parentInfo;
    lParam = reinterpret_cast<LPARAM>(control);
    found = Find(*info, MatchCommandEntry);
  }
  if (found) {
    // An entry made for a particular message gets the notification code as its first parameter; an
    // entry with message 0 gets the id, so one handler can tell several commands apart.
    return target->Dispatch(*info, info->Entry->Msg != 0 ? code : entryId, lParam);
  }
  return target->DefaultProcessing();
}

// Like EvCommand for controls, but without a limit on the codes that a control's object sees
// first. The handler gets the address of the header, so it can read, and answer through, the
// larger structure that may follow it.
LRESULT TWindow::EvNotify(UINT id, NMHDR& header) {
  TWindow* const controlObject = header.hwndFrom ? GetWindowPtr(header.hwndFrom) : nullptr;
  TWindow* target = this;
  bool found;
  TEventInfo ownInfo(header.code, kOwnNotificationId);
  TEventInfo parentInfo(header.code, id);
  TEventInfo* info;
  if (controlObject) {
    target = controlObject;
    info = &ownInfo;
    found = target->Find(*info);
  } else {
    if (id == 0) {
      return DefaultProcessing();
    }
    info = &parentInfo;
    found = Find(*info, MatchCommandEntry);
  }
  if (found) {
    return target->Dispatch(*info, header.code, reinterpret_cast<LPARAM>(&header));
  }
  return target->DefaultProcessing();
}

void TWindow::EvCommandEnable(TCommandEnabler& enabler) {
  TEventInfo info(kCommandEnableMessage, enabler.GetId());
  if (FindCommand(info)) {
    Dispatch(info, 0, reinterpret_cast<LPARAM>(&enabler));
  }
}

// Asks in this order: the windows from commandTarget up to this one, this window, and the
// application. The first that handles the enabler ends the search. If none does, the item is
// enabled exactly when somebody on the route handles the command itself.
void TWindow::RouteCommandEnable(HWND commandTarget, TCommandEnabler& enabler) {
  if (enabler.IsReceiver(Handle)) {
    // Stops short of this window, which is asked separately below. Handles without a framework
    // object are passed over, but their parents are still tried.
    for (HWND h = commandTarget; h != nullptr && h != Handle; h = ::GetParent(h)) {
      if (TWindow* const window = GetWindowPtr(h)) {
        window->EvCommandEnable(enabler);
        if (enabler.GetHandled()) {
          return;
        }
      }
    }
  }
  // The qualified name calls this class's version even when a derived class overrides it, so an
  // override that calls RouteCommandEnable does not come back to itself.
  TWindow::EvCommandEnable(enabler);
  if (!enabler.IsReceiver(Handle) || enabler.GetHandled() || !enabler.SendsCommand()) {
    return;
  }
  // Somebody on the route handles the command itself: it is enabled.
  for (HWND h = commandTarget; h != nullptr; h = ::GetParent(h)) {
    if (TWindow* const window = GetWindowPtr(h)) {
      TEventInfo info(0, enabler.GetId());
      if (window->FindCommand(info)) {
        enabler.Enable(true);
        return;
      }
    }
    // Checked after the lookup, so unlike the first loop this one includes the window itself.
    if (h == Handle) {
      break;
    }
  }
  bool applicationHandles = false;
  if (Application) {
    if (Application->OnCommandEnable(enabler)) {
      return;
    }
    TEventInfo enableInfo(kCommandEnableMessage, enabler.GetId());
    if (Application->FindCommand(enableInfo)) {
      Application->Dispatch(enableInfo, 0, reinterpret_cast<LPARAM>(&enabler));
      if (enabler.GetHandled()) {
        return;
      }
    }
    TEventInfo commandInfo(0, enabler.GetId());
    applicationHandles = Application->FindCommand(commandInfo);
  }
  // With no handler for the command in the windows or the application this is Enable(false), and
  // the item cannot be chosen.
  enabler.Enable(applicationHandles);
}

// The window owns the menu given here and deletes it in its destructor. Without deleteOld the
// previous menu passes to the caller; with it the answer is null.
TPopupMenu* TWindow::AssignContextMenu(TPopupMenu* menu, bool deleteOld) {
  TPopupMenu* const previous = ContextMenu;
  ContextMenu = menu;
  if (deleteOld) {
    delete previous;
    return nullptr;
  }
  return previous;
}

void TWindow::SendNotification(int id, int notifyCode, HWND control, UINT msg) {
  SendNotification(Handle, id, notifyCode, control, msg);
}

// Id and code travel as the two halves of wParam and are cut to 16 bits: an id of 70000 would
// arrive as 4464.
void TWindow::SendNotification(HWND receiver, int id, int notifyCode, HWND control, UINT msg) {
  UvelleSendMessage(receiver, msg, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(notifyCode)),
                    reinterpret_cast<LPARAM>(control));
}

LRESULT TWindow::SendNotification(int id, NMHDR& header, UINT msg) {
  return SendNotification(Handle, id, header, msg);
}

LRESULT TWindow::SendNotification(HWND receiver, int id, NMHDR& header, UINT msg) {
  return UvelleSendMessage(receiver, msg, static_cast<WPARAM>(id),
                           reinterpret_cast<LPARAM>(&header));
}

void TWindow::DispatchScroll(unsigned code, unsigned, HWND control) {
  if (control == nullptr) {
    DefaultProcessing();
    return;
  }
  // The control sees the scroll message first, as its own. This must come before the event is
  // rewritten below, because ForwardMessage sends whatever the current event holds.
  if (TWindow* const controlObject = GetWindowPtr(control)) {
    controlObject->ForwardMessage(true);
  }
  UINT const id = static_cast<UINT>(::GetDlgCtrlID(control));
  if (Application) {
    // From here on the scroll counts as a notification, so that DefaultProcessing takes the
    // command route. Control 7 with SB_LINEDOWN (1) gives Param1 0x00010007. The change lasts
    // until HandleMessage restores the outer event.
    TApplication::TCurrentEvent& event = Application->GetCurrentEvent();
    event.Message = WM_COMMAND;
    event.Param1 = MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code));
    event.Param2 = reinterpret_cast<LPARAM>(control);
  }
  EvCommand(id, control, code);
}

// True means that the message was an accelerator key and its command has already been sent to this
// window; the caller must not dispatch it again.
bool TWindow::PreProcessMsg(MSG& msg) {
  return HAccel != nullptr && TranslateAcceleratorA(Handle, HAccel, &msg) != 0;
}

// Reaches the whole tree, as each child passes the call to its own children. A child without a
// handle is left out together with everything below it.
void TWindow::OnIdle() {
  ForEach([](TWindow* child, void*) {
    if (child->Handle) {
      child->OnIdle();
    }
  });
}

bool TWindow::HoldFocusHWnd(HWND, HWND) {
  return false;
}

// The request climbs to the first ancestor that overrides this; false when none does.
bool TWindow::SetDocTitle(char const* text, int index) {
  return Parent ? Parent->SetDocTitle(text, index) : false;
}

LRESULT TWindow::ForwardMessage(bool send) {
  if (Application == nullptr) {
    return 0;
  }
  TApplication::TCurrentEvent const event = Application->GetCurrentEvent();
  // Sending calls the handlers of this object directly, so it also works before the object has a
  // handle. Posting goes through the queue, and 0 is answered because the result is not known yet.
  if (send) {
    return HandleMessage(event.Message, event.Param1, event.Param2);
  }
  ::PostMessageA(Handle, event.Message, event.Param1, event.Param2);
  return 0;
}

LRESULT TWindow::ForwardMessage(HWND target, bool send) {
  if (target == nullptr || Application == nullptr) {
    return 0;
  }
  TApplication::TCurrentEvent const event = Application->GetCurrentEvent();
  if (send) {
    return UvelleSendMessage(target, event.Message, event.Param1, event.Param2);
  }
  ::PostMessageA(target, event.Message, event.Param1, event.Param2);
  return 0;
}

void TWindow::ChildBroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  for (HWND child = ::GetWindow(Handle, GW_CHILD); child != nullptr;) {
    // Taken before the message is sent, since the child may be destroyed by it and could then no
    // longer name its neighbour.
    HWND const next = ::GetWindow(child, GW_HWNDNEXT);
    UvelleSendMessage(child, msg, wParam, lParam);
    child = next;
  }
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return UvelleSendMessage(Handle, msg, wParam, lParam);
}

// --- Binding and lookup --------------------------------------------------

void TWindow::SubclassWindowFunction() {
  // The stub's address means something in this process alone, so a foreign window keeps its
  // procedure.
  if (Handle && IsOwnProcess(Handle)) {
    DefaultProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Thunk)));
  }
}

// To be set directly before the system creates the window: the next message that reaches
// InitWndProc on this thread binds this object.
void TWindow::SetCreationWindow(TWindow* window) {
  if (TUIThreadData* const data = GetUIThreadData()) {
    data->CreationWindow = window;
  }
}

TWindow* TWindow::GetCreationWindow() {
  TUIThreadData* const data = GetUIThreadData();
  return data ? data->CreationWindow : nullptr;
}

TWindow* TWindow::GetWindowPtr(HWND handle) const {
  return ::GetWindowPtr(handle, Application);
}

TWindow* GetWindowPtr(HWND handle, TApplication const* app) {
  // A stub address and an object address from another process would be useless here, so such a
  // window is not asked.
  if (handle == nullptr || !IsOwnProcess(handle)) {
    return nullptr;
  }
  TUIThreadData* const data = GetUIThreadData();
  // Without a registered message the question would go out as message 0, which no window takes for
  // it.
  if (data == nullptr || data->WindowPtrMessage == 0) {
    return nullptr;
  }
  // The procedure is called directly. A stub answers with its object in ReceiveMessage; a window
  // whose procedure passes the unknown message to the system's default gives 0, which is null
  // here.
  auto const proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(handle, GWLP_WNDPROC));
  if (proc == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<TWindow*>(
      CallWindowProcA(proc, handle, data->WindowPtrMessage, 0, reinterpret_cast<LPARAM>(app)));
}

unsigned UvelleGetVersion() {
  return 0x0503;
}

// --- Children ------------------------------------------------------------

void TWindow::AddChild(TWindow* child) {
  if (child == nullptr) {
    return;
  }
  // ChildList names the last child, whose NextSibling is the first, so both ends are reached at
  // once. After A, B and C are added the ring runs A, B, C, A and ChildList is C. A single child
  // points at itself.
  if (ChildList == nullptr) {
    child->NextSibling = child;
  } else {
    child->NextSibling = ChildList->NextSibling;
    ChildList->NextSibling = child;
  }
  ChildList = child;
}

void TWindow::RemoveChild(TWindow* child) {
  if (ChildList == nullptr || child == nullptr) {
    return;
  }
  // Looks for the child before the one to go, as the ring is linked one way. The search starts at
  // the last child; when it comes round to it again, the window is not a child here and nothing
  // changes.
  TWindow* previous = ChildList;
  while (previous->NextSibling != child) {
    previous = previous->NextSibling;
    if (previous == ChildList) {
      return;
    }
  }
  // The walks are told while the ring is still whole, since they may have to step on to the child
  // after this one.
  TChildWalk::Leaving(this, child, previous);
  // A child that precedes itself is the sole one, and the ring becomes empty.
  if (previous == child) {
    ChildList = nullptr;
  } else {
    if (child == ChildList) {
      ChildList = previous;
    }
    previous->NextSibling = child->NextSibling;
  }
}

// The object enters the new ring as its last child. The system window follows if both sides have
// handles; with a null parent the object leaves its ring but the system window keeps its parent.
void TWindow::SetParent(TWindow* parent) {
  if (parent != Parent) {
    if (Parent) {
      Parent->RemoveChild(this);
    }
    NextSibling = nullptr;
    Parent = parent;
    if (parent) {
      parent->AddChild(this);
    }
  }
  if (Handle && parent && parent->Handle && ::GetParent(Handle) != parent->Handle) {
    ::SetParent(Handle, parent->Handle);
  }
}

// The action may destroy the child it gets, other children or this window itself; TChildWalk keeps
// the loop valid in each case.
void TWindow::ForEach(TActionFunc action, void* data) {
  TChildWalk walk(this);
  while (TWindow* const child = walk.Take()) {
    action(child, data);
  }
}

void TWindow::ForEach(TActionMemFunc action, void* data) {
  TChildWalk walk(this);
  while (TWindow* const child = walk.Take()) {
    (this->*action)(child, data);
  }
}

// Answers the first child in ring order for which the test holds, or null. Later children are not
// tested.
TWindow* TWindow::FirstThat(TCondFunc test, void* data) {
  TChildWalk walk(this);
  while (TWindow* const child = walk.Take()) {
    if (test(child, data)) {
      return child;
    }
  }
  return nullptr;
}

TWindow* TWindow::FirstThat(TCondMemFunc test, void* data) {
  TChildWalk walk(this);
  while (TWindow* const child = walk.Take()) {
    if ((this->*test)(child, data)) {
      return child;
    }
  }
  return nullptr;
}

// Goes once round the ring, as there is no link backwards. The first child gets the last one, a
// sole child gets itself, and a window that is in no ring gets null.
TWindow* TWindow::Previous() {
  if (NextSibling == nullptr) {
    return nullptr;
  }
  TWindow* current = NextSibling;
  while (current->NextSibling != this) {
    current = current->NextSibling;
  }
  return current;
}

unsigned TWindow::NumChildren() {
  // The last child's index plus one: three children give 2 + 1 = 3. Without children
  // IndexOf(nullptr) is -1 and the sum 0.
  return static_cast<unsigned>(IndexOf(ChildList) + 1);
}

int TWindow::IndexOf(TWindow* child) {
  TUIThreadData* const data = GetUIThreadData();
  if (child == nullptr || data == nullptr) {
    return -1;
  }
  // The test is a plain function whose one argument is taken up by the wanted child, so the count
  // is kept in the thread's record. It starts at -1 and is raised before each comparison, which
  // gives the first child 0.
  data->ChildIndexCounter = -1;
  TWindow* const found = FirstThat(
      [](TWindow* current, void* wanted) {
        ++GetUIThreadData()->ChildIndexCounter;
        return current == wanted;
      },
      child);
  return found ? data->ChildIndexCounter : -1;
}

TWindow* TWindow::At(int position) {
  if (position < 0) {
    return nullptr;
  }
  TWindow* current = GetFirstChild();
  for (int i = 0; current && i < position; ++i) {
    // Past the last child the result turns to null instead of going round: with two children,
    // position 2 runs through first, last and null.
    current = current == ChildList ? nullptr : current->NextSibling;
  }
  return current;
}

TWindow* TWindow::ChildWithId(int id) {
  return FirstThat(
      [](TWindow* child, void* wanted) { return child->Attr.Id == *static_cast<int*>(wanted); },
      &id);
}

// --- Handlers of this class's table --------------------------------------

LRESULT TWindow::EvCompareItem(unsigned, COMPAREITEMSTRUCT& item) {
  // The system sends the owner-draw messages to a control's parent. A control with an object gets
  // them as its own message and answers them itself.
  if (TWindow* const control = ObjectOf(item.hwndItem, Application)) {
    return control->ForwardMessage(true);
  }
  return DefaultProcessing();
}

void TWindow::EvDeleteItem(unsigned, DELETEITEMSTRUCT& item) {
  // When the item names this window, forwarding would lead straight back to this handler without
  // end, so the message goes to the default.
  TWindow* const control = item.hwndItem != Handle ? ObjectOf(item.hwndItem, Application) : nullptr;
  if (control) {
    control->ForwardMessage(true);
  } else {
    DefaultProcessing();
  }
}

void TWindow::EvDrawItem(unsigned, DRAWITEMSTRUCT& item) {
  // For a menu hwndItem holds a menu handle and not a window, so this case is settled before any
  // lookup by window; the item data names the TMenu that draws.
  if (item.CtlType == ODT_MENU) {
    if (item.itemData != 0) {
      auto* const menu = reinterpret_cast<TMenu*>(item.itemData);
      // Item data of a menu that the framework did not make is dropped.
      if (IsBadReadPtr(menu, 9)) {
        return;
      }
      menu->DrawItem(item);
    }
    DefaultProcessing();
    return;
  }
  TWindow* const control = item.hwndItem != Handle ? ObjectOf(item.hwndItem, Application) : nullptr;
  if (control) {
    control->ForwardMessage(true);
  } else {
    DefaultProcessing();
  }
}

void TWindow::EvMeasureItem(unsigned ctrlId, MEASUREITEMSTRUCT& item) {
  if (item.CtlType == ODT_MENU || ctrlId == 0) {
    DefaultProcessing();
    return;
  }
  // The control's handle may not be bound yet: it is then the window being
  // created, or a child object that carries the id.
  TWindow* target = ObjectOf(::GetDlgItem(Handle, static_cast<int>(ctrlId)), Application);
  if (target == nullptr) {
    TWindow* const creating = GetCreationWindow();
    // This window is itself still being created, so the creation window cannot be the control that
    // is meant.
    if (creating == this) {
      DefaultProcessing();
      return;
    }
    target = creating ? creating : ChildWithId(static_cast<int>(ctrlId));
  }
  if (target == nullptr) {
    DefaultProcessing();
    return;
  }
  // No handle means no window to send to, so the object's handlers are called directly.
  if (target->Handle == nullptr) {
    target->HandleMessage(WM_MEASUREITEM, ctrlId, reinterpret_cast<LPARAM>(&item));
  } else {
    UvelleSendMessage(target->Handle, WM_MEASUREITEM, ctrlId, reinterpret_cast<LPARAM>(&item));
  }
}

void TWindow::EvKillFocus(HWND gaining) {
  if (Handle) {
    // The nearest ancestor is asked first, and the first that answers true ends the search. The
    // default processing follows in either case.
    for (TWindow* holder = Parent; holder; holder = holder->Parent) {
      if (holder->HoldFocusHWnd(Handle, gaining)) {
        break;
      }
    }
  }
  DefaultProcessing();
}

void TWindow::EvChildInvalid(HWND child) {
  UvelleSendMessage(child, kChildInvalidMessage, 0, 0);
}

// Until the window's binding ends with the handle, later messages would find
// a handle that no longer exists.
void TWindow::EvNCDestroy() {
  // Comes first because the default procedure needs the handle that is cleared next.
  DefaultProcessing();
  Handle = nullptr;
  State &= ~StateBound;
}

// Entries whose behaviour other parts of the window core give: the system's
// behaviour until then. The mouse's handlers are with the mouse actions.
bool TWindow::EvSetCursor(HWND, unsigned, unsigned) {
  return DefaultProcessing() != 0;
}
// A window's own scroll bars (its style has the bar) move its scroller;
// scroll-bar controls report through DispatchScroll.
void TWindow::EvVScroll(unsigned code, unsigned pos, HWND control) {
  if ((::GetWindowLongPtrA(Handle, GWL_STYLE) & WS_VSCROLL) != 0) {
    if (!ScrollParts(true, code, static_cast<int>(pos))) {
      DefaultProcessing();
    }
    return;
  }
  DispatchScroll(code, pos, control);
}
void TWindow::EvHScroll(unsigned code, unsigned pos, HWND control) {
  if ((::GetWindowLongPtrA(Handle, GWL_STYLE) & WS_HSCROLL) != 0) {
    if (!ScrollParts(false, code, static_cast<int>(pos))) {
      DefaultProcessing();
    }
    return;
  }
  DispatchScroll(code, pos, control);
}

bool TWindow::ScrollParts(bool vertical, unsigned code, int thumb) {
  // Parts are asked in the order they were added, and the first that answers true has taken the
  // scroll.
  for (TWindowPart* const part : Parts) {
    if (part->ScrollPart(vertical, code, thumb)) {
      return true;
    }
  }
  return false;
}

// The window takes over the part and deletes it in its destructor. A part entered twice would be
// deleted twice, hence the search.
void TWindow::AddPart(TWindowPart* part) {
  if (part && std::find(Parts.begin(), Parts.end(), part) == Parts.end()) {
    Parts.push_back(part);
  }
}

// The part is not deleted; whoever removes it has to do that.
void TWindow::RemovePart(TWindowPart* part) {
  Parts.erase(std::remove(Parts.begin(), Parts.end(), part), Parts.end());
}
// Each time a popup opens its items are enabled by whoever handles their
// commands and get unique access keys in item order.
void TWindow::EvInitMenuPopup(HMENU popup, unsigned, bool sysMenu) {
  // An attached window's menus are left to the procedure it had before.
  if (IsFlagSet(FlagAttached)) {
    DefaultProcessing();
    return;
  }
  if (sysMenu || popup == nullptr) {
    return;
  }
  // Indexed by upper-case character and shared by all items of this popup, so a key given to one
  // item is not given to another.
  bool used[256] = {};
  bool const menuBar = popup == ::GetMenu(Handle);
  // The wrapper lives for this call and must not destroy the system's menu when it ends.
  TMenu menu(popup, NoAutoDelete);
  TUIThreadData const* const data = GetUIThreadData();
  bool const doubleByte = GetSystemMetrics(SM_DBCSENABLED) != 0;
  int const count = GetMenuItemCount(popup);
  for (int position = 0; position < count; ++position) {
    // A popup item answers an id of its own items' range: it is told by its
    // submenu and gets no enabler.
    if (!menuBar && ::GetSubMenu(popup, position) != nullptr) {
      continue;
    }
    UINT const id = menuBar ? ::GetMenuItemID(popup, position)
                            : static_cast<UINT>(menu.GetMenuItemID(position));
    // Separators have id 0. For an item of the menu bar that opens a submenu the system answers
    // -1, whose low word is 0xFFFF.
    if (id == 0 || LOWORD(id) == 0xFFFF) {
      continue;
    }
    // The first MDI child entry of a window menu, and the system commands.
    if (id == 32001 || id > 0xF000) {
      // Ends the loop instead of skipping the one item, so everything after it keeps its state and
      // its text.
      break;
    }
    // While a speed menu runs its items are not enabled from here, but they still get access keys.
    if (data == nullptr || !data->SpeedMenuRunning) {
      TMenuItemEnabler enabler(popup, id, Handle, position);
      EvCommandEnable(enabler);
    }
    // The key search looks at single bytes, and the second byte of a double-byte character could
    // pass for a letter.
    if (!doubleByte) {
      AssignAccessKeys(popup, position, used);
    }
  }
}

void TWindow::AssignAccessKeys(HMENU popup, int position, bool used[256]) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE;
  // Any other type bit, such as MFT_SEPARATOR or MFT_BITMAP, remains after the mask and ends the
  // call.
  if (!GetMenuItemInfoA(popup, static_cast<UINT>(position), TRUE, &info) ||
      (info.fType & ~static_cast<UINT>(MFT_OWNERDRAW | MFT_RADIOCHECK)) != 0) {
    return;
  }
  // Read as a string whatever the type: an owner-drawn item's type data is
  // its item data, not text.
  char text[260] = {};
  int length = GetMenuStringA(popup, static_cast<UINT>(position), text, 260, MF_BYPOSITION);
  if (length <= 0) {
    return;
  }
  length = static_cast<int>(std::strlen(text));
  // The first single ampersand goes; a doubled one is a literal ampersand.
  for (int i = 0; i < length; ++i) {
    if (text[i] == '&' && (i == 0 || text[i - 1] != '&') &&
        (i + 1 >= length || text[i + 1] != '&')) {
      // The count takes in the final zero: for "&Open" with length 5, five bytes move down and
      // leave "Open". In "A && B" neither ampersand qualifies, as each has the other beside it.
      std::memmove(text + i, text + i + 1, static_cast<std::size_t>(length - i));
      --length;
      break;
    }
  }
  // The first letter or digit still free becomes the key. If "Open" has taken O, "Options" finds O
  // used and becomes "O&ptions". When every character is taken the menu item is not written, so it
  // keeps the text it had.
  for (int i = 0; i < length; ++i) {
    // Unsigned, because a character above 127 would otherwise be negative, both for isalnum and as
    // an index into used.
    auto const c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c)) {
      continue;
    }
    auto const key = static_cast<unsigned char>(std::toupper(c));
    if (used[key]) {
      continue;
    }
    used[key] = true;
    // Room for the longest text read, 259 characters, plus the ampersand and the final zero: 261.
    char keyed[261];
    std::memcpy(keyed, text, static_cast<std::size_t>(i));
    keyed[i] = '&';
    std::memcpy(keyed + i + 1, text + i, static_cast<std::size_t>(length - i + 1));
    MENUITEMINFOA write{};
    write.cbSize = sizeof write;
    // Sets the text alone; the item's type, id and state stay as they are.
    write.fMask = MIIM_STRING;
    write.dwTypeData = keyed;
    SetMenuItemInfoA(popup, static_cast<UINT>(position), TRUE, &write);
    return;
  }
}

void TWindow::EvContextMenu(HWND, unsigned x, unsigned y) {
  if (IsFlagSet(FlagNoContextMenu)) {
    return;
  }
  // The chosen command is not returned here but comes to this window as WM_COMMAND without a
  // control, and so through EvCommand. An x of 65336 stands for -200 once cast to short.
  if (ContextMenu) {
    // The coordinates are signed screen coordinates (a second monitor may lie
    // left of or above the first).
    TrackPopupMenu(ContextMenu->GetHandle(), TPM_RIGHTBUTTON, static_cast<short>(x),
                   static_cast<short>(y), 0, Handle, nullptr);
    return;
  }
  DefaultProcessing();
}

// Command enablers of controls in modal dialogs are updated this way.
void TWindow::EvEnterIdle(unsigned source, HWND window) {
  if (source == MSGF_DIALOGBOX) {
    // The main window runs the idle pass over its whole tree; any other window passes it to the
    // dialog that is waiting.
    if (IsFlagSet(FlagMainWindow)) {
      OnIdle();
    } else if (TWindow* const dialog = GetWindowPtr(window)) {
      dialog->OnIdle();
    }
  }
  DefaultProcessing();
}

// --- Default handlers for derived classes' tables -----------------------

void TWindow::EvActivate(unsigned, bool, HWND) {
  // This and the handlers after it exist so that a derived class can name them in its table or
  // call them from an override. Their parameters go unused because DefaultProcessing takes the
  // message from the current event.
  DefaultProcessing();
}
void TWindow::EvActivateApp(bool, HANDLE) {
  DefaultProcessing();
}
void TWindow::EvAskCBFormatName(unsigned, char*) {
  DefaultProcessing();
}
void TWindow::EvCancelMode() {
  DefaultProcessing();
}
void TWindow::EvChangeCBChain(HWND, HWND) {
  DefaultProcessing();
}
void TWindow::EvChar(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
LRESULT TWindow::EvCharToItem(unsigned, HWND, unsigned) {
  return DefaultProcessing();
}
void TWindow::EvCommNotify(unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvCompacting(unsigned) {
  DefaultProcessing();
}
bool TWindow::EvCopyData(HWND, COPYDATASTRUCT*) {
  // The default's answer is an LRESULT; the handlers that return bool reduce it to zero or not
  // zero.
  return DefaultProcessing() != 0;
}
void TWindow::EvDeadChar(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvDestroyClipboard() {
  DefaultProcessing();
}
void TWindow::EvDevModeChange(char const*) {
  DefaultProcessing();
}
void TWindow::EvDrawClipboard() {
  DefaultProcessing();
}
void TWindow::EvDropFiles(HDROP) {
  DefaultProcessing();
}
void TWindow::EvEnable(bool) {
  DefaultProcessing();
}
void TWindow::EvFontChange() {
  DefaultProcessing();
}
LRESULT TWindow::EvGetDlgCode(MSG*) {
  return DefaultProcessing();
}
HFONT TWindow::EvGetFont() {
  // Here the message's answer is itself a handle, so it is cast and not tested; null means that
  // the default named no font.
  return reinterpret_cast<HFONT>(DefaultProcessing());
}
void TWindow::EvGetMinMaxInfo(MINMAXINFO&) {
  DefaultProcessing();
}
void TWindow::EvGetText(unsigned, char*) {
  DefaultProcessing();
}
LRESULT TWindow::EvGetTextLength() {
  return DefaultProcessing();
}
void TWindow::EvHotKey(int) {
  DefaultProcessing();
}
void TWindow::EvHScrollClipboard(HWND, unsigned, unsigned) {
  DefaultProcessing();
}
bool TWindow::EvIconEraseBkgnd(HDC) {
  return DefaultProcessing() != 0;
}
void TWindow::EvInitMenu(HMENU) {
  DefaultProcessing();
}
void TWindow::EvInputFocus(bool) {
  DefaultProcessing();
}
void TWindow::EvKeyDown(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvKeyUp(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
LRESULT TWindow::EvMenuChar(unsigned, unsigned, HMENU) {
  return DefaultProcessing();
}
void TWindow::EvMenuSelect(unsigned, unsigned, HMENU) {
  DefaultProcessing();
}
LRESULT TWindow::EvMouseActivate(HWND, unsigned, unsigned) {
  return DefaultProcessing();
}
LRESULT TWindow::EvNCCalcSize(bool, NCCALCSIZE_PARAMS&) {
  return DefaultProcessing();
}
bool TWindow::EvNCCreate(CREATESTRUCT&) {
  return DefaultProcessing() != 0;
}
void TWindow::EvNCLButtonDblClk(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCLButtonUp(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCMButtonDblClk(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCMButtonDown(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCMButtonUp(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCMouseMove(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCRButtonDblClk(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCRButtonDown(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNCRButtonUp(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvNextDlgCtl(WPARAM, bool) {
  DefaultProcessing();
}
void TWindow::EvOtherWindowCreated(HWND) {
  DefaultProcessing();
}
void TWindow::EvOtherWindowDestroyed(HWND) {
  DefaultProcessing();
}
void TWindow::EvPaintClipboard(HWND, HANDLE) {
  DefaultProcessing();
}
void TWindow::EvPaintIcon() {
  DefaultProcessing();
}
void TWindow::EvPaletteChanged(HWND) {
  DefaultProcessing();
}
void TWindow::EvPaletteIsChanging(HWND) {
  DefaultProcessing();
}
void TWindow::EvParentNotify(unsigned, LPARAM, unsigned) {
  DefaultProcessing();
}
LRESULT TWindow::EvPower(unsigned) {
  return DefaultProcessing();
}
HICON TWindow::EvQueryDragIcon() {
  return reinterpret_cast<HICON>(DefaultProcessing());
}
bool TWindow::EvQueryNewPalette() {
  return DefaultProcessing() != 0;
}
bool TWindow::EvQueryOpen() {
  return DefaultProcessing() != 0;
}
void TWindow::EvQueueSync() {
  DefaultProcessing();
}
void TWindow::EvRenderAllFormats() {
  DefaultProcessing();
}
void TWindow::EvRenderFormat(unsigned) {
  DefaultProcessing();
}
void TWindow::EvSetFocus(HWND) {
  DefaultProcessing();
}
void TWindow::EvSetFont(HFONT, bool) {
  DefaultProcessing();
}
void TWindow::EvSetRedraw(bool) {
  DefaultProcessing();
}
void TWindow::EvShowWindow(bool, unsigned) {
  DefaultProcessing();
}
void TWindow::EvSizeClipboard(HWND, HANDLE) {
  DefaultProcessing();
}
void TWindow::EvSpoolerStatus(unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvSysChar(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvSysCommand(unsigned, TPoint&) {
  DefaultProcessing();
}
void TWindow::EvSysDeadChar(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvSysKeyDown(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvSysKeyUp(unsigned, unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvSystemError(unsigned) {
  DefaultProcessing();
}
void TWindow::EvTimeChange() {
  DefaultProcessing();
}
LRESULT TWindow::EvVKeyToItem(unsigned, HWND, unsigned) {
  return DefaultProcessing();
}
void TWindow::EvVScrollClipboard(HWND, unsigned, unsigned) {
  DefaultProcessing();
}
void TWindow::EvWindowPosChanged(WINDOWPOS const&) {
  DefaultProcessing();
}
void TWindow::EvWinIniChange(char const*) {
  DefaultProcessing();
}
bool TWindow::EvMouseWheel(unsigned, int, TPoint&) {
  // The default's answer is dropped: the wheel message counts as handled whatever came back.
  DefaultProcessing();
  return true;
}
