/*
 * Forms the common base of the controls and loads the rich edit libraries for the process. The
 * constructors fill Attr for a new window, a dialog resource or an existing handle, and the
 * message handlers pass owner-draw requests to virtual hooks that do nothing by default. The rich
 * edit state sits in one static object: InitRichEdit fills it through a replaceable table of
 * system calls, and the two queries answer false until then.
 */
#include "framework/controls/TControl.h"

#include "foundation/system/TModule.h"

#include <vector>

// Meaningful only once a first TControl has been constructed, as InitControl sets it.
UVELLE_API bool _smallFontDisplay = false;

namespace {

void RealGetVersion(DWORD& platformId, DWORD& majorVersion) {
  OSVERSIONINFOA info{};
  // The call fails unless the size is set first. The structure is zeroed, so a failure reads as
  // platform 0, version 0, and InitRichEdit takes its branch for older systems.
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  ::GetVersionExA(&info);
#pragma GCC diagnostic pop
  platformId = info.dwPlatformId;
  majorVersion = info.dwMajorVersion;
}

HMODULE RealLoad(char const* name) {
  return ::LoadLibraryA(name);
}

void RealFree(HMODULE module) {
  ::FreeLibrary(module);
}

// The two results are written only on success; on a false return they keep the caller's values.
bool RealGetFileVersion(char const* name, DWORD& versionMS, DWORD& versionLS) {
  DWORD handle = 0;
  DWORD const size = ::GetFileVersionInfoSizeA(name, &handle);
  if (size == 0) {
    return false;
  }
  std::vector<char> block(size);
  if (!::GetFileVersionInfoA(name, 0, size, block.data())) {
    return false;
  }
  // Will point into block, so the numbers must be copied out before block goes away.
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(block.data(), "\\", &value, &length) || value == nullptr ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  auto const* const info = static_cast<VS_FIXEDFILEINFO const*>(value);
  versionMS = info->dwFileVersionMS;
  versionLS = info->dwFileVersionLS;
  return true;
}

constexpr TRichEditSystem kRealSystem{&RealGetVersion, &RealLoad, &RealFree, &RealGetFileVersion};

// One copy per process; the libraries are freed when this library goes.
struct TRichEditState {
  TRichEditSystem const* System = &kRealSystem;
  HMODULE RichEdit1 = nullptr;
  HMODULE RichEdit2 = nullptr;
  bool UsingRichEdit2 = false;
  bool GoodRichEdit2 = false;

  // Clears handles and marks together, so a second call frees nothing and InitRichEdit can start
  // over.
  void FreeAll() {
    if (RichEdit1) {
      System->Free(RichEdit1);
      RichEdit1 = nullptr;
    }
    if (RichEdit2) {
      System->Free(RichEdit2);
      RichEdit2 = nullptr;
    }
    UsingRichEdit2 = false;
    GoodRichEdit2 = false;
  }
  ~TRichEditState() { FreeAll(); }
};

TRichEditState& RichEdit() {
  static TRichEditState state;
  return state;
}

} // namespace

// The lowest word of the version is ignored. The threshold is 5.30 build 23: 5.30.22 fails, while
// 5.30.23, 5.31.0 and 6.0.0 pass.
bool IsGoodRichEdit2Version(DWORD versionMS, DWORD versionLS) {
  DWORD const major = HIWORD(versionMS);
  DWORD const minor = LOWORD(versionMS);
  DWORD const build = HIWORD(versionLS);
  return major > 5 || (major == 5 && minor > 30) || (major == 5 && minor == 30 && build >= 23);
}

void SetRichEditSystem(TRichEditSystem const* system) {
  TRichEditState& state = RichEdit();
  // Comes before the switch, since libraries must be freed through the system that loaded them.
  // The new table is kept by address and is used again when the state is destroyed, so it must
  // live that long.
  state.FreeAll();
  state.System = system ? system : &kRealSystem;
}

void TControl::InitRichEdit() {
  TRichEditState& state = RichEdit();
  // A loaded RichEdit1 marks the work as done, which lets callers repeat the call freely.
  if (state.RichEdit1) {
    return;
  }
  DWORD platformId = 0;
  DWORD major = 0;
  state.System->GetVersion(platformId, major);
  if (platformId == VER_PLATFORM_WIN32_NT && major >= 5) {
    // From Windows 2000 on "Riched32.dll" carries the version 2 control.
    state.RichEdit1 = state.System->Load("Riched32.dll");
    state.UsingRichEdit2 = true;
  } else {
    state.RichEdit2 = state.System->Load("Riched20.dll");
    state.RichEdit1 = state.System->Load("Riched32.dll");
    if (state.RichEdit2) {
      state.UsingRichEdit2 = true;
    } else if (!state.UsingRichEdit2) {
      // Without the version 2 library there is no version to ask for, and GoodRichEdit2 stays
      // false.
      return;
    }
  }
  DWORD versionMS = 0;
  DWORD versionLS = 0;
  if (state.System->GetFileVersion("Riched20.dll", versionMS, versionLS)) {
    state.GoodRichEdit2 = IsGoodRichEdit2Version(versionMS, versionLS);
  }
}

bool TControl::UsingRichEdit2() {
  return RichEdit().UsingRichEdit2;
}

bool TControl::IsGoodRichEdit2() {
  return RichEdit().GoodRichEdit2;
}

// --- The control ------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TControl, TWindow)
EV_MESSAGE(WM_PAINT, EvPaint, v), EV_MESSAGE(WM_COMPAREITEM, EvCompareItem, I32_WPARAM_LPARAM),
    EV_MESSAGE(WM_DELETEITEM, EvDeleteItem, v_U_POINTER),
    EV_MESSAGE(WM_DRAWITEM, EvDrawItem, v_U_POINTER),
    EV_MESSAGE(WM_MEASUREITEM, EvMeasureItem, v_U_POINTER), END_RESPONSE_TABLE;

TControl::TControl(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
                   TModule* module) {
  // Init runs before Attr is filled, so the values below stand over anything it puts there.
  TWindow::Init(parent, title, module);
  InitControl();
  Attr.Id = id;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Style = kControlStyle;
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module) {
  TWindow::Init(parent, nullptr, module);
  InitControl();
  // Style and place stay zero because the window comes from a dialog resource, as the flag
  // records. Only this constructor turns transfer on.
  Attr.Style = 0;
  Attr.ExStyle = 0;
  Attr.X = Attr.Y = Attr.W = Attr.H = 0;
  Attr.Id = resourceId;
  SetFlag(FlagFromResource);
  EnableTransfer();
}

TControl::TControl(HWND handle, TModule* module) {
  TWindow::Init(handle, module);
  InitControl();
}

TControl::~TControl() = default;

void TControl::InitControl() {
  TextColor = TColor::None;
  TextBkColor = TColor::None;
  NativeUse = nuUseIfAvailable;
  // Taken at the first control rather than while the library loads: the
  // loader lock is held then, and no control reads the mark before one exists.
  static bool const smallFont = [] {
    // The low word is the average character width of the system font in pixels: 8 counts as small,
    // 10 does not.
    _smallFontDisplay = LOWORD(::GetDialogBaseUnits()) <= 8;
    return _smallFontDisplay;
  }();
  (void)smallFont;
}

// The third, indeterminate state of a check box counts as not checked.
bool TControl::IsChecked() {
  return SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void TControl::SetCheck(bool check) {
  SendMessage(BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED);
}

// Zero means equal, so a sorted owner-draw list without an override sees no order among its items.
int TControl::CompareItem(COMPAREITEMSTRUCT&) {
  return 0;
}

void TControl::DeleteItem(DELETEITEMSTRUCT&) {}

void TControl::MeasureItem(MEASUREITEMSTRUCT&) {}

void TControl::DrawItem(DRAWITEMSTRUCT& item) {
  // Compared as a whole: a combination of actions calls none of them.
  switch (item.itemAction) {
  case ODA_DRAWENTIRE:
    ODADrawEntire(item);
    break;
  case ODA_SELECT:
    ODASelect(item);
    break;
  case ODA_FOCUS:
    ODAFocus(item);
    break;
  default:
    break;
  }
}

void TControl::ODADrawEntire(DRAWITEMSTRUCT&) {}

void TControl::ODAFocus(DRAWITEMSTRUCT&) {}

void TControl::ODASelect(DRAWITEMSTRUCT&) {}

// The hook's result is returned as the answer to the message, so it must be negative, zero or
// positive as WM_COMPAREITEM expects.
LRESULT TControl::EvCompareItem(unsigned, COMPAREITEMSTRUCT& item) {
  return CompareItem(item);
}

void TControl::EvDeleteItem(unsigned, DELETEITEMSTRUCT& item) {
  DeleteItem(item);
}

void TControl::EvDrawItem(unsigned, DRAWITEMSTRUCT& item) {
  DrawItem(item);
}

void TControl::EvMeasureItem(unsigned, MEASUREITEMSTRUCT& item) {
  MeasureItem(item);
}

void TControl::EvPaint() {
  // A subclassed system control draws itself, so the message goes on to its own procedure instead
  // of the framework's painting.
  if (IsFlagSet(FlagSubclassedClass)) {
    DefaultProcessing();
  } else {
    TWindow::EvPaint();
  }
}

void TControl::SetupWindow() {
  TWindow::SetupWindow();
  ParseSizingTag(Handle, 0);
}

void TControl::CleanupWindow() {
  if (Parent) {
    // Uses the same handle and 0 that SetupWindow gave to ParseSizingTag, and runs before the base
    // cleanup while Handle is still set.
    Parent->RemoveSizeHint(Handle, 0);
  }
  TWindow::CleanupWindow();
}

void TControl::InvalidateBehind() {
  HWND const parent = GetParentH();
  if (parent == nullptr) {
    return;
  }
  // Screen coordinates, mapped below as two points to the parent's client area: with the client
  // origin at (100, 50), a control at (120, 80)-(200, 100) becomes (20, 30)-(100, 50).
  TRect rect = GetWindowRect();
  ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  ::InvalidateRect(parent, &rect, TRUE);
}

void TControl::EvEnableOverBackground(bool enable) {
  // Over a parent's bitmap the area behind the control has to be painted anew on enabling;
  // disabling goes straight to the default handling.
  if (enable && Parent && Parent->GetBkgndBitmap() != BkgndNone) {
    InvalidateBehind();
  }
  DefaultProcessing();
}

// The order of the candidates is their precedence: the first module that has the resource wins.
// Null modules and null handles are skipped, because FindResource would take a null handle as the
// program's own file.
HINSTANCE FindResourceModule(std::initializer_list<TModule*> candidates, int id, char const* type) {
  for (TModule* const candidate : candidates) {
    if (candidate && candidate->GetHandle() &&
        ::FindResourceA(candidate->GetHandle(), MAKEINTRESOURCEA(id), type)) {
      return candidate->GetHandle();
    }
  }
  return nullptr;
}
