// The early-start-up record that the program fills and hands to VeryFirstInit
// (docview/VeryFirstInit.h) before it builds its application object. The
// framework keeps a pointer to it for the whole run and never copies or frees
// it; every floor may read it.
#ifndef FRAMEWORK_WINDOW_TEARLYINITINFO_H
#define FRAMEWORK_WINDOW_TEARLYINITINFO_H

#include "framework/UvelleApi.h"

#include <cstdint>

// One entry of a language table: a primary language id and a path relative
// to the program's folder. A table ends with language 0, whose path names the
// default file.
struct TLanguageFile {
  std::int32_t Language;
  char const* Path;
};

class UVELLE_API TEarlyInitInfo {
public:
  TEarlyInitInfo() = default;

  std::int32_t Argc = 0;
  char** Argv = nullptr;
  char const* AppName = nullptr;
  char const* ConfigSuffix = nullptr;
  char const* MainWindowClass = nullptr;
  char const* CompanyName = nullptr;
  char const* CommonResourceDll = nullptr;
  char const* HelpFile = nullptr;
  TLanguageFile const* ResourceDlls = nullptr;
  TLanguageFile const* StringFiles = nullptr;
  void (*PeriodCallback)(std::int32_t period) = nullptr;
  void (*BindStringsCallback)(void const* stringFile) = nullptr;
  std::int32_t TipsAllowed = 0;
  bool NoMdiTabs = false;
  bool SlipCloseBox = true;
  bool HideHelpButtons = false;
};

// The record given to VeryFirstInit, or null.
UVELLE_API TEarlyInitInfo* GetEarlyInitInfo();
void SetEarlyInitInfo(TEarlyInitInfo* info);

#endif
