#include "KitClass.h"

int KitRegisterClass(HINSTANCE instance, char const* name, WNDPROC procedure, UINT style,
                     int extraBytes, HBRUSH background) {
  WNDCLASSA wc;
  wc.style = style;
  wc.lpfnWndProc = procedure;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = extraBytes;
  wc.hInstance = instance;
  wc.hIcon = NULL;
  wc.hCursor = LoadCursorA(NULL, (char const*)IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszMenuName = NULL;
  wc.lpszClassName = name;
  return RegisterClassA(&wc) != 0;
}

int KitUnregisterClass(HINSTANCE instance, char const* name) {
  return UnregisterClassA(name, instance) != 0;
}

/* The kits take no C runtime, so this is their entry; they keep no state. */
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return TRUE;
}
