/* What every stand-in kit does with its window class: registers it for an
   application instance (its windows are plain windows for now) and removes it
   again. The kit functions use the C calling convention, so their names are
   the same in both targets' import libraries. */
#ifndef KITS_COMMON_KITCLASS_H
#define KITS_COMMON_KITCLASS_H

#include <windows.h>

int KitRegisterClass(HINSTANCE instance, char const* name);
int KitUnregisterClass(HINSTANCE instance, char const* name);

#endif
