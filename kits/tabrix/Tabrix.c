/* The tab-control kit: registers and unregisters "QzTabControl32" for an
   application instance. */
#include "KitClass.h"

int SftTabs_RegisterApp(HINSTANCE instance) {
  return KitRegisterClass(instance, "QzTabControl32");
}

int SftTabs_UnregisterApp(HINSTANCE instance) {
  return KitUnregisterClass(instance, "QzTabControl32");
}
