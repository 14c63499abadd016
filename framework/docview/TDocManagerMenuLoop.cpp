/*
 * Keeps InMenuLoop true between the messages that enter and leave a menu loop.
 */
#include "framework/docview/TDocManager.h"

LRESULT TDocManager::EvEnterMenuLoop(WPARAM, LPARAM) {
  InMenuLoop = true;
  return 0;
}

LRESULT TDocManager::EvExitMenuLoop(WPARAM, LPARAM) {
  InMenuLoop = false;
  return 0;
}
