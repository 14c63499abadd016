// The functions of the three control kits that the framework calls, and their
// window classes. The kits are libraries of their own (kits/ at the top of the
// tree) with C functions; the tree kit exports ordinals only, and its import
// library binds the names of its header to them.
#ifndef FRAMEWORK_WINDOW_CONTROLKITS_H
#define FRAMEWORK_WINDOW_CONTROLKITS_H

#include "framework/UvelleApi.h"
#include "kits/arbolis/SftTree.h"
#include "kits/combrix/SftBox.h"

#include <windows.h>

extern "C" {
// Tab-control kit (Tabrix).
__declspec(dllimport) int SftTabs_RegisterApp(HINSTANCE instance);
__declspec(dllimport) int SftTabs_UnregisterApp(HINSTANCE instance);
}

constexpr char kComboKitClass[] = "QzCombo";
constexpr char kTabKitClass[] = "QzTabControl32";
constexpr char kTreeKitClass[] = "QzFlexTree";

// What the application does with the kits when it is built: tab kit, tree kit,
// combo kit, for the instance of the program's module; the results are not
// used.
UVELLE_API void RegisterControlKits(HINSTANCE instance);
// What it does when it goes: the tab and the tree kit let their classes go;
// the combo kit has no unregistration.
UVELLE_API void UnregisterControlKits(HINSTANCE instance);

#endif
