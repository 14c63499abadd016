#include "foundation/system/TSystem.h"

#include <windows.h>

bool TSystem::NowUsingDbcsCodePage() {
  static bool const dbcs = [] {
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize >= 2;
  }();
  return dbcs;
}
