/*
 * Binds the procedures of COMCTL32 and CTL3D32 by name and runs the application's use of the
 * second. Callers reach the common controls through TCommCtrl::Dll, which builds one shared
 * binding and answers null when that failed or while the missing flag is set. The 3-D half belongs
 * to a TApplication: EnableCtl3d loads and registers the library, EnableCtl3dAutosubclass does
 * nothing until the flag is raised, and ReleaseCtl3d unregisters before it deletes. The version
 * query and the missing flag are shared by the whole process.
 */
#include "framework/window/TCommCtrl.h"

#include "foundation/system/TSystem.h"
#include "framework/window/TApplication.h"

#include <memory>

namespace {

// F must match the procedure's real parameters and calling convention, since nothing checks the
// cast. The step through a plain function pointer keeps compilers that warn about mismatched
// function types quiet.
template <class F> F ProcAs(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

// A procedure that the library lacks is skipped rather than called at null.
void CallInstanceProc(FARPROC proc, HINSTANCE instance) {
  if (proc) {
    ProcAs<BOOL(WINAPI*)(HINSTANCE)>(proc)(instance);
  }
}

unsigned long SystemMajorVersion() {
  return TSystem::GetMajorVersion();
}

// EnableCtl3d calls through this pointer without a test, so it must never be null;
// SetCtl3dVersionQuery turns a null argument into SystemMajorVersion for that reason.
TWindowsVersionQuery gVersionQuery = &SystemMajorVersion;

std::unique_ptr<TCommCtrlDll> MakeCommCtrlBinding() {
  try {
    return std::make_unique<TCommCtrlDll>();
  } catch (...) {
    // Without the library the controls fall back to their own painting, and
    // those that need it raise TXCommCtrl themselves.
    return nullptr;
  }
}

} // namespace

// The TModule base is built before the members, so the lookups through *this find the library
// already loaded.
TCommCtrlDll::TCommCtrlDll()
    : TModule("COMCTL32.DLL", true, true), InitCommonControls(*this, "InitCommonControls"),
      ImageList_AddMasked(*this, "ImageList_AddMasked"),
      ImageList_BeginDrag(*this, "ImageList_BeginDrag"),
      ImageList_EndDrag(*this, "ImageList_EndDrag"),
      ImageList_DragEnter(*this, "ImageList_DragEnter"),
      ImageList_DragLeave(*this, "ImageList_DragLeave"),
      ImageList_DragMove(*this, "ImageList_DragMove"),
      ImageList_SetDragCursorImage(*this, "ImageList_SetDragCursorImage"),
      ImageList_DragShowNolock(*this, "ImageList_DragShowNolock"),
      ImageList_GetDragImage(*this, "ImageList_GetDragImage"),
      ImageList_DrawEx(*this, "ImageList_DrawEx"),
      ImageList_GetIconSize(*this, "ImageList_GetIconSize"),
      ImageList_GetIcon(*this, "ImageList_GetIcon"),
      ImageList_GetImageInfo(*this, "ImageList_GetImageInfo"),
      ImageList_Replace(*this, "ImageList_Replace"), ImageList_Remove(*this, "ImageList_Remove"),
      ImageList_LoadImage(*this, "ImageList_LoadImage"), ImageList_Merge(*this, "ImageList_Merge"),
      ImageList_SetIconSize(*this, "ImageList_SetIconSize"),
      CreateMappedBitmap(*this, "CreateMappedBitmap"),
      CreatePropertySheetPage(*this, "CreatePropertySheetPage"),
      CreateStatusWindow(*this, "CreateStatusWindow"), CreateToolbarEx(*this, "CreateToolbarEx"),
      CreateUpDownControl(*this, "CreateUpDownControl"),
      DestroyPropertySheetPage(*this, "DestroyPropertySheetPage"), DrawInsert(*this, "DrawInsert"),
      DrawStatusText(*this, "DrawStatusText"),
      GetEffectiveClientRect(*this, "GetEffectiveClientRect"),
      ImageList_Create(*this, "ImageList_Create"), ImageList_Destroy(*this, "ImageList_Destroy"),
      ImageList_GetImageCount(*this, "ImageList_GetImageCount"),
      ImageList_Add(*this, "ImageList_Add"), ImageList_ReplaceIcon(*this, "ImageList_ReplaceIcon"),
      ImageList_SetBkColor(*this, "ImageList_SetBkColor"),
      ImageList_GetBkColor(*this, "ImageList_GetBkColor"),
      ImageList_SetOverlayImage(*this, "ImageList_SetOverlayImage"),
      ImageList_Draw(*this, "ImageList_Draw"), LBItemFromPt(*this, "LBItemFromPt"),
      MakeDragList(*this, "MakeDragList"), MenuHelp(*this, "MenuHelp"),
      PropertySheet(*this, "PropertySheet"), ShowHideMenuCtl(*this, "ShowHideMenuCtl") {
  // This registers the common controls' window classes, so it runs before Dll hands the binding to
  // anyone who creates a control.
  if (InitCommonControls) {
    ProcAs<void(WINAPI*)()>(InitCommonControls)();
  }
}

TCommCtrlDll::~TCommCtrlDll() = default;

namespace {
bool gCommCtrlMissing = false;
}

void TCommCtrl::SetMissing(bool missing) {
  gCommCtrlMissing = missing;
}

TCommCtrlDll* TCommCtrl::Dll() {
  // Tested ahead of the static, so the flag hides an existing binding without destroying it, and a
  // first call made while it is set leaves the load to a later call.
  if (gCommCtrlMissing) {
    return nullptr;
  }
  // Made once, under the runtime's guard of local statics; destroyed at exit.
  static std::unique_ptr<TCommCtrlDll> const binding = MakeCommCtrlBinding();
  return binding.get();
}

TCtl3dDll::TCtl3dDll()
    : TModule("CTL3D32.DLL", true, true), Ctl3dRegister(*this, "Ctl3dRegister"),
      Ctl3dUnregister(*this, "Ctl3dUnregister"), Ctl3dAutoSubclass(*this, "Ctl3dAutoSubclass"),
      Ctl3dCtlColorEx(*this, "Ctl3dCtlColorEx"), Ctl3dSubclassDlg(*this, "Ctl3dSubclassDlg"),
      Ctl3dSubclassDlgEx(*this, "Ctl3dSubclassDlgEx"), Ctl3dGetVer(*this, "Ctl3dGetVer"),
      Ctl3dEnabled(*this, "Ctl3dEnabled"), Ctl3dColorChange(*this, "Ctl3dColorChange"),
      Ctl3dSubclassCtl(*this, "Ctl3dSubclassCtl"), Ctl3dDlgFramePaint(*this, "Ctl3dDlgFramePaint"),
      Ctl3dWinIniChange(*this, "Ctl3dWinIniChange") {}

TCtl3dDll::~TCtl3dDll() = default;

TWindowsVersionQuery SetCtl3dVersionQuery(TWindowsVersionQuery query) {
  TWindowsVersionQuery const previous = gVersionQuery;
  gVersionQuery = query ? query : &SystemMajorVersion;
  return previous;
}

// --- The application's 3-D controls -----------------------------------

void TApplication::EnableCtl3d(bool enable) {
  // With a query that answers 4 neither value of enable changes anything; with 3 the load below is
  // reached.
  if (gVersionQuery() >= 4) {
    return;
  }
  if (enable && Ctl3dModule == nullptr) {
    try {
      // If the constructor throws, the assignment never happens: the pointer stays null, the flag
      // keeps its value and a later call tries again.
      Ctl3dModule = new TCtl3dDll;
    } catch (...) {
      // A system without the library keeps its flat dialogs; nobody is told.
      return;
    }
    CallInstanceProc(Ctl3dModule->Ctl3dRegister, GetHandle());
  }
  Ctl3dEnabledFlag = enable;
}

void TApplication::EnableCtl3dAutosubclass(bool enable) {
  // EnableCtl3d raises the flag only once Ctl3dModule is set; the calls below rely on that and do
  // not test the pointer.
  if (!Ctl3dEnabledFlag) {
    return;
  }
  if (enable) {
    CallInstanceProc(Ctl3dModule->Ctl3dRegister, GetHandle());
    CallInstanceProc(Ctl3dModule->Ctl3dAutoSubclass, GetHandle());
  } else {
    CallInstanceProc(Ctl3dModule->Ctl3dUnregister, GetHandle());
  }
}

void TApplication::ReleaseCtl3d() {
  if (Ctl3dModule) {
    // The procedure's address is read from the module object, so this must precede the delete. The
    // null afterwards makes a repeated call do nothing.
    CallInstanceProc(Ctl3dModule->Ctl3dUnregister, GetHandle());
    delete Ctl3dModule;
    Ctl3dModule = nullptr;
  }
}
