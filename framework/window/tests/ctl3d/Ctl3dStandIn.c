/* A stand-in CTL3D32.DLL for the tests of the 3-D controls' load path: the
   twelve procedures that the framework binds, of which the registration ones
   count their calls, and Ctl3dStandInCalls, which lets the test read them. */
#include <windows.h>

typedef struct {
  int Registers;
  int Unregisters;
  int AutoSubclasses;
  HINSTANCE LastInstance;
} TCtl3dStandInCalls;

/* Static storage starts at zero and lives as long as the DLL stays loaded. LastInstance is shared
   by the three counting procedures, so it holds the instance given to whichever ran last. */
static TCtl3dStandInCalls gCalls;

__declspec(dllexport) TCtl3dStandInCalls* Ctl3dStandInCalls(void) {
  /* Hands out the live record, not a copy: counts read through the pointer follow later calls, and
     it must not be used once the DLL is unloaded. */
  return &gCalls;
}

__declspec(dllexport) BOOL WINAPI Ctl3dRegister(HINSTANCE instance) {
  ++gCalls.Registers;
  gCalls.LastInstance = instance;
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI Ctl3dUnregister(HINSTANCE instance) {
  ++gCalls.Unregisters;
  gCalls.LastInstance = instance;
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI Ctl3dAutoSubclass(HINSTANCE instance) {
  ++gCalls.AutoSubclasses;
  gCalls.LastInstance = instance;
  return TRUE;
}
__declspec(dllexport) HBRUSH WINAPI Ctl3dCtlColorEx(UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)msg;
  (void)wParam;
  (void)lParam;
  return NULL;
}
__declspec(dllexport) BOOL WINAPI Ctl3dSubclassDlg(HWND dialog, WORD kinds) {
  (void)dialog;
  (void)kinds;
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI Ctl3dSubclassDlgEx(HWND dialog, DWORD kinds) {
  (void)dialog;
  (void)kinds;
  return TRUE;
}
__declspec(dllexport) WORD WINAPI Ctl3dGetVer(void) {
  return 0x0231;
}
__declspec(dllexport) BOOL WINAPI Ctl3dEnabled(void) {
  /* Two registrations and one removal give 2 > 1, still TRUE; a second removal makes it FALSE. */
  return gCalls.Registers > gCalls.Unregisters;
}
__declspec(dllexport) BOOL WINAPI Ctl3dColorChange(void) {
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI Ctl3dSubclassCtl(HWND control) {
  (void)control;
  return TRUE;
}
__declspec(dllexport) LRESULT WINAPI
    Ctl3dDlgFramePaint(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  /* Passing the message on keeps the window's default handling of it. */
  return DefWindowProcA(window, msg, wParam, lParam);
}
__declspec(dllexport) void WINAPI Ctl3dWinIniChange(void) {}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  /* FALSE at process attach would make loading the DLL fail. */
  return TRUE;
}
