// Creation and destruction of windows: class registration, the creation of
// handles and their binding, set-up and clean-up, children and their
// z-order, modal execution, closing, data transfer and the window exception.
#include "framework/window/TWindow.h"

#include "foundation/system/TSystem.h"
#include "framework/base/CallbackGuard.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TIcon.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindowSizer.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Window classes and windows belong to the global application module (the
// program), or to the executable before there is one.
HINSTANCE ApplicationInstance() {
  return gModule ? gModule->GetHandle() : GetModuleHandleA(nullptr);
}

constexpr char kWindowClassName[] = "Vel_Window";
// The framework cursor of the standard arrow.
constexpr int kArrowCursor = 32000;

// Taken for each registration the library makes (see Register).
std::mutex gRegistering;

// Whether a class that RegisterClass reported as existing is found within
// a second: its registration on another thread is still going through.
bool AwaitRegisteredClass(HINSTANCE instance, char const* name) {
  constexpr DWORD kLongest = 1000;
  DWORD const start = GetTickCount();
  WNDCLASSA existing;
  while (!GetClassInfoA(instance, name, &existing)) {
    if (GetTickCount() - start >= kLongest) {
      return false;
    }
    Sleep(1);
  }
  return true;
}

bool IsOwnTitle(char const* title) {
  return !IS_INTRESOURCE(title) && LOWORD(reinterpret_cast<std::uintptr_t>(title)) != 0xFFFF;
}

} // namespace

// --- Classes -------------------------------------------------------------

char const* TWindow::GetClassName() {
  // One buffer per thread: windows are made on several user-interface
  // threads at once, and each must register and create the class of its own
  // colour. The name is used before the thread asks again.
  static thread_local char name[32];
  TColor const color(static_cast<COLORREF>(BkgndColor));
  if (!color.IsSysColor()) {
    return kWindowClassName;
  }
  std::snprintf(name, sizeof name, "%s:%X", kWindowClassName, color.Index());
  return name;
}

void TWindow::GetWindowClass(WNDCLASSA& windowClass) {
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &InitWndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = ApplicationInstance();
  windowClass.hIcon = nullptr;
  windowClass.hCursor = Uvelle::LoadFrameworkCursor(kArrowCursor);
  TColor const color(static_cast<COLORREF>(BkgndColor));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(
      static_cast<INT_PTR>(color.IsSysColor() ? color.Index() + 1 : COLOR_WINDOW + 1));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = GetClassName();
}

bool TWindow::Register() {
  // Before NT the system's global classes are found only without an instance.
  static bool const nt = TSystem::GetPlatformId() == VER_PLATFORM_WIN32_NT;
  WNDCLASSA existing;
  if (!nt && GetClassInfoA(nullptr, GetClassName(), &existing)) {
    return true;
  }
  HINSTANCE const instance = ApplicationInstance();
  if (GetClassInfoA(instance, GetClassName(), &existing)) {
    return true;
  }
  WNDCLASSA windowClass{};
  GetWindowClass(windowClass);
  // GetWindowClass may ask for another class name on this thread (a derived
  // window's base): the record names the class afresh.
  windowClass.lpszClassName = GetClassName();
  // A class is registered in steps: while one thread is between them, the
  // class already exists for another thread's RegisterClass, yet GetClassInfo
  // does not find it and CreateWindowEx makes no window of it. The library's
  // threads take turns at the question and the registration, so that a class
  // one of them finds is a finished one.
  std::lock_guard<std::mutex> const turn(gRegistering);
  if (GetClassInfoA(instance, windowClass.lpszClassName, &existing)) {
    return true;
  }
  if (RegisterClassA(&windowClass) != 0) {
    return true;
  }
  // Registered by a thread outside the library's turns: the class is there,
  // which is all that was asked for, once its registration is through.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS &&
         AwaitRegisteredClass(instance, windowClass.lpszClassName);
}

void TWindow::SetBkgndColor(TColor const& color) {
  BkgndColor = color.GetStoredValue();
}

TColor TWindow::GetBkgndColor() const {
  return TColor(static_cast<COLORREF>(BkgndColor));
}

// --- Creation ------------------------------------------------------------

bool TWindow::Create() {
  if (Handle) {
    return true;
  }
  ClearFlag(FlagAutoCreate);
  if (IsFlagSet(FlagMainWindow)) {
    Attr.ExStyle |= WS_EX_APPWINDOW;
  }
  HMENU menu = nullptr;
  if (IsFlagSet(FlagFromResource)) {
    Handle = Parent && Parent->Handle ? ::GetDlgItem(Parent->Handle, Attr.Id) : nullptr;
  } else {
    if (!Register()) {
      TXWindow::Raise(this, kClassRegistrationText);
    }
    SetCreationWindow(this);
    LoadAcceleratorTable();
    INT_PTR menuOrId = Attr.Id;
    if (Attr.Menu) {
      menu = LocalizedRsc ? LocalizedRsc->LoadMenuA(Attr.Menu) : nullptr;
      menuOrId = reinterpret_cast<INT_PTR>(menu);
    }
    try {
      PerformCreate(menuOrId);
    } catch (...) {
      if (GetCreationWindow() == this) {
        SetCreationWindow(nullptr);
      }
      if (menu && Handle == nullptr) {
        DestroyMenu(menu);
      }
      throw;
    }
  }
  if (Handle == nullptr) {
    if (GetCreationWindow() == this) {
      SetCreationWindow(nullptr);
    }
    if (menu) {
      DestroyMenu(menu);
    }
    TXWindow::Raise(this, kCreateText);
  }
  // A framework class bound the handle on its first message and set the
  // window up in EvCreate.
  if (GetWindowPtr(Handle) != nullptr) {
    return true;
  }
  GetWindowTextTitle();
  GetHWndState();
  GiveSystemControlAFont();
  if (::GetWindowLongPtrA(Handle, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&InitWndProc)) {
    SubclassWindowFunction();
    if (GetCreationWindow() == this) {
      SetCreationWindow(nullptr);
    }
    State |= StateBound;
    SetFlag(FlagSubclassedClass);
  } else {
    // A handle of a framework class that has had no message yet.
    if (GetCreationWindow() == nullptr) {
      SetCreationWindow(this);
    }
    UvelleSendMessage(Handle, kBindHandleMessage, 0, 0);
    State |= StateBound;
  }
  SetupState = SetupInProgress;
  SetupWindow();
  SetupState = SetupDone;
  return true;
}

void TWindow::GiveSystemControlAFont() {
  // A system control starts in the System font, which looks out of place
  // beside the framework's controls in the GUI font. A dialog's template
  // gives its controls the dialog's font; one made in code gets its
  // parent's font the same way, else the GUI font. A font chosen later wins.
  if (IsFlagSet(FlagFromResource) || (::GetWindowLongPtrA(Handle, GWL_STYLE) & WS_CHILD) == 0 ||
      ::SendMessageA(Handle, WM_GETFONT, 0, 0) != 0) {
    return;
  }
  HWND const parent = ::GetParent(Handle);
  auto font = parent ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
  if (font == nullptr) {
    font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  ::SendMessageA(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

bool TWindow::CreateAt(TWindowPlacement const* placement) {
  if (placement == nullptr) {
    return Create();
  }
  Placement = placement;
  struct TClear {
    TWindowPlacement const*& Field;
    ~TClear() { Field = nullptr; }
  } clear{Placement};
  return Create();
}

void TWindow::PerformCreate(INT_PTR menuOrId) {
  Handle = UvelleCreateWindowEx(
      Attr.ExStyle, GetClassName(), IsOwnTitle(Title) ? Title : nullptr, Attr.Style, Attr.X, Attr.Y,
      Attr.W, Attr.H, Parent ? Parent->Handle : nullptr, reinterpret_cast<HMENU>(menuOrId),
      ApplicationInstance(), Attr.Param);
}

LRESULT TWindow::EvCreate(CREATESTRUCT&) {
  SetupState = SetupInProgress;
  SetupWindow();
  SetupState = SetupDone;
  State |= StateBound;
  return DefaultProcessing();
}

void TWindow::SetupWindow() {
  for (TWindowPart* const part : Parts) {
    part->SetupPart();
  }
  CreateChildren();
  TransferData(tdSetData);
  if (Placement) {
    SetWindowPlacement(Placement);
  }
}

bool TWindow::CreateChildren() {
  struct TFailure {
    TWindow* Child;
  } failure{nullptr};
  FirstThat(
      [](TWindow* child, void* data) {
        if (child->Handle || !child->IsFlagSet(FlagAutoCreate)) {
          return false;
        }
        if (!child->Create()) {
          static_cast<TFailure*>(data)->Child = child;
          return true;
        }
        // The icon title comes from the window text.
        if (::IsIconic(child->Handle)) {
          int const length = ::GetWindowTextLengthA(child->Handle);
          std::string text(static_cast<std::size_t>(length) + 1, '\0');
          ::GetWindowTextA(child->Handle, text.data(), length + 1);
          child->SetWindowText(text.c_str());
        }
        return false;
      },
      &failure);
  if (failure.Child) {
    TXWindow::Raise(failure.Child, kChildCreateText);
  }
  // The recorded order: the child with the highest number goes to the top,
  // each lower one just behind the one placed before it.
  HWND above = HWND_TOP;
  for (int position = static_cast<int>(NumChildren()); position >= 1; --position) {
    TWindow* const child = FirstThat(
        [](TWindow* c, void* p) { return c->ZOrder == *static_cast<int*>(p); }, &position);
    if (child && child->Handle) {
      ::SetWindowPos(child->Handle, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      above = child->Handle;
    }
  }
  return true;
}

void TWindow::AssignZOrder() {
  if (Handle == nullptr) {
    return;
  }
  std::uint16_t order = 0;
  for (HWND child = ::GetWindow(::GetWindow(Handle, GW_CHILD), GW_HWNDLAST); child;
       child = ::GetWindow(child, GW_HWNDPREV)) {
    if (TWindow* const window = GetWindowPtr(child)) {
      window->ZOrder = ++order;
    }
  }
}

bool TWindow::SetWindowPlacement(WINDOWPLACEMENT const* placement) {
  if (placement == nullptr) {
    return false;
  }
  WINDOWPLACEMENT copy = *placement;
  if (copy.rcNormalPosition.right < 0 || copy.rcNormalPosition.bottom < 0) {
    copy.rcNormalPosition.right = copy.rcNormalPosition.left + Attr.W;
    copy.rcNormalPosition.bottom = copy.rcNormalPosition.top + Attr.H;
  }
  return ::SetWindowPlacement(Handle, &copy) != FALSE;
}

void TWindow::GetWindowTextTitle() {
  if (LOWORD(reinterpret_cast<std::uintptr_t>(Title)) == 0xFFFF) {
    return;
  }
  FreeTitle();
  int const length = ::GetWindowTextLengthA(Handle);
  Title = new char[length > 0 ? length + 1 : 1];
  Title[0] = '\0';
  if (length > 0) {
    ::GetWindowTextA(Handle, Title, length + 1);
  }
}

void TWindow::GetHWndState(bool forceStyles) {
  if (IsFlagSet(FlagFromResource) || forceStyles) {
    Attr.Style = static_cast<std::uint32_t>(::GetWindowLongPtrA(Handle, GWL_STYLE));
    Attr.ExStyle = static_cast<std::uint32_t>(::GetWindowLongPtrA(Handle, GWL_EXSTYLE));
  }
  RECT rect{};
  ::GetWindowRect(Handle, &rect);
  Attr.W = rect.right - rect.left;
  Attr.H = rect.bottom - rect.top;
  POINT origin{rect.left, rect.top};
  HWND const parent = ::GetParent(Handle);
  if ((Attr.Style & WS_CHILD) != 0 && parent) {
    ::ScreenToClient(parent, &origin);
  }
  Attr.X = origin.x;
  Attr.Y = origin.y;
  int const id = ::GetDlgCtrlID(Handle);
  if (id != 0 || Attr.Id == 0) {
    Attr.Id = id;
  }
}

void TWindow::SetAcceleratorTable(TResId name) {
  Attr.AccelTable = name;
  if (Handle) {
    LoadAcceleratorTable();
  } else {
    HAccel = nullptr;
  }
}

// Menus come from the localized module, accelerators from the common one.
void TWindow::LoadAcceleratorTable() {
  if (Attr.AccelTable && CommonRsc) {
    HAccel = CommonRsc->LoadAcceleratorsA(Attr.AccelTable);
  }
}

int TWindow::Execute() {
  return DoExecute();
}

int TWindow::DoExecute() {
  // Resolves to the window's own capture release once mouse actions have one.
  ReleaseCapture();
  if (Application && Create()) {
    State |= StateRunningModal;
    return Application->BeginModal(this, kModalTask);
  }
  return -1;
}

// --- Closing and destruction ---------------------------------------------

bool TWindow::CanClose() {
  return FirstThat([](TWindow* child, void*) { return child->Handle && !child->CanClose(); }) ==
         nullptr;
}

void TWindow::CloseWindow(int retVal) {
  bool const mayClose =
      IsFlagSet(FlagMainWindow) && Application ? Application->CanClose() : CanClose();
  if (mayClose) {
    Destroy(retVal);
  }
}

void TWindow::EvClose() {
  if (IsFlagSet(FlagAttached)) {
    DefaultProcessing();
    return;
  }
  CloseWindow(0);
  if (Handle == nullptr && (State & StateDeleteUnbound) != 0 && Application) {
    Application->Condemn(this);
  }
}

void TWindow::Destroy(int retVal) {
  SetupState = CleanupInProgress;
  if (Handle == nullptr) {
    return;
  }
  if (IsFlagSet(FlagAttached)) {
    if (::IsWindow(Handle)) {
      if (::GetWindowLongPtrA(Handle, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Thunk)) {
        ::SetWindowLongPtrA(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefaultProc));
      }
      DestroyWindow(Handle);
    }
    Handle = nullptr;
    return;
  }
  // Created again with this window.
  ForEach([](TWindow* child, void*) {
    if (child->Handle) {
      child->SetFlag(FlagAutoCreate);
    }
  });
  if ((State & StateRunningModal) != 0) {
    if (Application) {
      Application->EndModal(retVal);
    }
    State &= ~StateRunningModal;
    if (Parent && Parent->Handle) {
      Parent->SetFocus();
    }
  }
  if (DestroyWindow(Handle)) {
    Handle = nullptr;
  }
}

void TWindow::ShutDownWindow(TWindow* window, int retVal) {
  window->Destroy(retVal);
  delete window;
}

void TWindow::EvDestroy() {
  TUIThreadData* const data = GetUIThreadData();
  if (data && data->FocusedPopupControl == this) {
    data->FocusedPopupControl = nullptr;
  }
  if (!IsFlagSet(FlagProxy)) {
    State &= ~StateBound;
    SetupState = CleanupInProgress;
    CleanupWindow();
    SetupState = CleanupDone;
    if (IsFlagSet(FlagMainWindow) && !IsFlagSet(FlagAttached) && Application &&
        Application->IsRunning()) {
      PostQuitMessage(0);
    }
  }
  DefaultProcessing();
}

void TWindow::CleanupWindow() {
  TUIThreadData* const data = GetUIThreadData();
  if (data && data->CaptureWindow == this) {
    data->CaptureWindow = nullptr;
  }
  DeleteMouseAction();
  delete Sizer;
  Sizer = nullptr;
}

bool TWindow::EvQueryEndSession() {
  if (IsFlagSet(FlagAttached)) {
    return DefaultProcessing() != 0;
  }
  if (IsFlagSet(FlagMainWindow) && Application) {
    return Application->CanClose();
  }
  return CanClose();
}

void TWindow::EvEndSession(bool, bool) {
  DefaultProcessing();
}

void TWindow::DetachHandle() {
  Handle = nullptr;
  State &= ~StateBound;
  SetFlag(FlagDetached);
}

// --- Data transfer -------------------------------------------------------

unsigned TWindow::Transfer(void* buffer, TTransferDirection direction) {
  if (buffer == nullptr) {
    return 0;
  }
  struct TWalk {
    char* Position;
    TTransferDirection Direction;
    unsigned Total;
  } walk{static_cast<char*>(buffer), direction, 0};
  ForEach(
      [](TWindow* child, void* data) {
        auto& w = *static_cast<TWalk*>(data);
        if (child->IsFlagSet(FlagTransfer)) {
          unsigned const used = child->Transfer(w.Position, w.Direction);
          w.Position += used;
          w.Total += used;
        }
      },
      &walk);
  return walk.Total;
}

void TWindow::TransferData(TTransferDirection direction) {
  if (TransferBuffer) {
    Transfer(TransferBuffer, direction);
  }
}

// --- The window exception ------------------------------------------------

char const* FormatWindowForException(TWindow* window) {
  // Per thread, as the class names: a failure on one user-interface thread
  // must not carry another's window.
  static thread_local char text[300];
  if (window == nullptr) {
    text[0] = '\0';
    return text;
  }
  char const* const title = window->GetTitle();
  std::snprintf(text, sizeof text, "%s, %u, %s", IsOwnTitle(title) ? title : "Untitled",
                static_cast<unsigned>(window->GetId()), "");
  return text;
}

TXWindow::TXWindow(TWindow* window, unsigned resId)
    : TXUvelle(MakeFrameworkMessage(resId, FormatWindowForException(window)), resId),
      Window(window) {}

TXWindow::~TXWindow() = default;

TXWindow* TXWindow::Clone() {
  return new TXWindow(*this);
}

void TXWindow::Throw() {
  throw TXWindow(*this);
}

int TXWindow::Unhandled(TModule* app, unsigned promptResId) {
  Window = nullptr;
  return TXUvelle::Unhandled(app, promptResId);
}

void TXWindow::Raise(TWindow* window, unsigned resId) {
  TXWindow(window, resId).Throw();
}
