#include "KitClass.h"

int KitRegisterClass(HINSTANCE instance, char const* name) {
  WNDCLASSA wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcA;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = NULL;
  wc.hCursor = LoadCursorA(NULL, (char const*)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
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
