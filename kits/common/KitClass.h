/* What every kit does with its window classes: registers them for an
   application instance and removes them again. The kit functions use the C
   calling convention, so their names are the same in both targets' import
   libraries. */
#ifndef KITS_COMMON_KITCLASS_H
#define KITS_COMMON_KITCLASS_H

#include <windows.h>

/* A class with the arrow cursor and no icon or menu; extraBytes of window
   memory; a null background leaves erasing to the procedure. */
int KitRegisterClass(HINSTANCE instance, char const* name, WNDPROC procedure, UINT style,
                     int extraBytes, HBRUSH background);
int KitUnregisterClass(HINSTANCE instance, char const* name);

#endif
