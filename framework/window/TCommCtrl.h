// The two system control libraries that the framework binds by name at run
// time. COMCTL32: one binding per process, made on first use; whether it
// exists decides between the native common controls and the framework's own
// painted ones. CTL3D32: the 3-D look of dialogs before Windows 4, switched on
// by the program through its application object (TApplication::EnableCtl3d).
// A name that a library does not export leaves its address null.
#ifndef FRAMEWORK_WINDOW_TCOMMCTRL_H
#define FRAMEWORK_WINDOW_TCOMMCTRL_H

#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"

#include <windows.h>

// The loaded "COMCTL32.DLL" and its procedures in binding order.
class UVELLE_API TCommCtrlDll : public TModule {
public:
  // Loads the library (a failure throws), looks the procedures up and calls
  // InitCommonControls.
  TCommCtrlDll();
  ~TCommCtrlDll() override;

  TModuleProc InitCommonControls;
  TModuleProc ImageList_AddMasked;
  TModuleProc ImageList_BeginDrag;
  TModuleProc ImageList_EndDrag;
  TModuleProc ImageList_DragEnter;
  TModuleProc ImageList_DragLeave;
  TModuleProc ImageList_DragMove;
  TModuleProc ImageList_SetDragCursorImage;
  TModuleProc ImageList_DragShowNolock;
  TModuleProc ImageList_GetDragImage;
  TModuleProc ImageList_DrawEx;
  TModuleProc ImageList_GetIconSize;
  TModuleProc ImageList_GetIcon;
  TModuleProc ImageList_GetImageInfo;
  TModuleProc ImageList_Replace;
  TModuleProc ImageList_Remove;
  TModuleProc ImageList_LoadImage;
  TModuleProc ImageList_Merge;
  TModuleProc ImageList_SetIconSize;
  TModuleProc CreateMappedBitmap;
  TModuleProc CreatePropertySheetPage;
  TModuleProc CreateStatusWindow;
  TModuleProc CreateToolbarEx;
  TModuleProc CreateUpDownControl;
  TModuleProc DestroyPropertySheetPage;
  TModuleProc DrawInsert;
  TModuleProc DrawStatusText;
  TModuleProc GetEffectiveClientRect;
  TModuleProc ImageList_Create;
  TModuleProc ImageList_Destroy;
  TModuleProc ImageList_GetImageCount;
  TModuleProc ImageList_Add;
  TModuleProc ImageList_ReplaceIcon;
  TModuleProc ImageList_SetBkColor;
  TModuleProc ImageList_GetBkColor;
  TModuleProc ImageList_SetOverlayImage;
  TModuleProc ImageList_Draw;
  TModuleProc LBItemFromPt;
  TModuleProc MakeDragList;
  TModuleProc MenuHelp;
  TModuleProc PropertySheet;
  TModuleProc ShowHideMenuCtl;
};

// The process's one common-control binding.
class UVELLE_API TCommCtrl {
public:
  // Made on the first call and kept until the process ends; null when making
  // it failed, and a failed first attempt is not repeated.
  static TCommCtrlDll* Dll();
  static bool IsAvailable() { return Dll() != nullptr; }
  // While set, the binding answers as on a system without the library, so
  // that tests reach the controls' roads for that system.
  static void SetMissing(bool missing);
};

// The loaded "CTL3D32.DLL" and its procedures in binding order.
class UVELLE_API TCtl3dDll : public TModule {
public:
  // Loads the library (a failure throws) and looks the procedures up.
  TCtl3dDll();
  ~TCtl3dDll() override;

  TModuleProc Ctl3dRegister;
  TModuleProc Ctl3dUnregister;
  TModuleProc Ctl3dAutoSubclass;
  TModuleProc Ctl3dCtlColorEx;
  TModuleProc Ctl3dSubclassDlg;
  TModuleProc Ctl3dSubclassDlgEx;
  TModuleProc Ctl3dGetVer;
  TModuleProc Ctl3dEnabled;
  TModuleProc Ctl3dColorChange;
  TModuleProc Ctl3dSubclassCtl;
  TModuleProc Ctl3dDlgFramePaint;
  TModuleProc Ctl3dWinIniChange;
};

// The Windows major version that EnableCtl3d asks (TSystem's by default): the
// 3-D library is used only before version 4, which no system under test has,
// so tests put in an older version to reach the load path. Answers the query
// it replaces; null restores the system's.
using TWindowsVersionQuery = unsigned long (*)();
UVELLE_API TWindowsVersionQuery SetCtl3dVersionQuery(TWindowsVersionQuery query);

#endif
