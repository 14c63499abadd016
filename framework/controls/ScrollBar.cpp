#include "framework/controls/ScrollBar.h"

namespace {

bool gAutoScrollSuspended = false;

} // namespace

void SetAutoScrollSuspended(bool suspended) {
  gAutoScrollSuspended = suspended;
}

bool IsAutoScrollSuspended() {
  return gAutoScrollSuspended;
}
