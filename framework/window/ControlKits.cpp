/*
 * Hands the given module instance to the kits' own registration and unregistration functions.
 */
#include "framework/window/ControlKits.h"

void RegisterControlKits(HINSTANCE instance) {
  SftTabs_RegisterApp(instance);
  SftTree_RegisterApp(instance);
  SftBox_RegisterApp(instance);
}

void UnregisterControlKits(HINSTANCE instance) {
  SftTabs_UnregisterApp(instance);
  SftTree_UnregisterApp(instance);
}
