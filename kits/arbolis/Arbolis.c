/* The tree-control kit: registers (ordinal 130) and unregisters (ordinal 131)
   "QzFlexTree" for an application instance. The kit exports its functions by
   ordinal only; the names here are for the import library. */
#include "KitClass.h"

int SftTree_RegisterApp(HINSTANCE instance) {
  return KitRegisterClass(instance, "QzFlexTree");
}

int SftTree_UnregisterApp(HINSTANCE instance) {
  return KitUnregisterClass(instance, "QzFlexTree");
}
