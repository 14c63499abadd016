/* The tab-control kit: registers and unregisters "QzTabControl32" for an
   application instance; its windows are plain windows for now. */
#include "KitClass.h"

int SftTabs_RegisterApp(HINSTANCE instance) {
  return KitRegisterClass(instance, "QzTabControl32", DefWindowProcA, CS_DBLCLKS, 0,
                          (HBRUSH)(COLOR_WINDOW + 1));
}

int SftTabs_UnregisterApp(HINSTANCE instance) {
  return KitUnregisterClass(instance, "QzTabControl32");
}
