/* The combo-box kit: registers "QzCombo" for an application instance. The kit
   has no unregistration: the class lives as long as the instance. */
#include "KitClass.h"

int SftBox_RegisterApp(HINSTANCE instance) {
  return KitRegisterClass(instance, "QzCombo");
}
