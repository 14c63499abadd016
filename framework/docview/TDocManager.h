// The application object of a document program. So far: the registry values
// under the maker's and the program's names (TDocManagerRegistry.cpp), the
// global list of document templates, and whether a menu loop is running
// (TDocManagerMenuLoop.cpp), which popup texts read.
#ifndef FRAMEWORK_DOCVIEW_TDOCMANAGER_H
#define FRAMEWORK_DOCVIEW_TDOCMANAGER_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TApplication.h"

#include <windows.h>

class TDoubleList;

class UVELLE_API TDocManager : public TApplication {
public:
  using TApplication::TApplication;

  // Registry values under HKEY_CURRENT_USER\Software\<maker>\<program>\section,
  // the names coming from the early-start-up record. Keys are made when
  // missing; a failure answers the default (reads) or does nothing (writes).
  static long GetRegistryInt(char const* section, char const* value, long defaultValue);
  static void SetRegistryInt(char const* section, char const* value, long data);
  static TString<char> GetRegistryString(char const* section, char const* value,
                                         char const* defaultValue);
  static void SetRegistryString(char const* section, char const* value, char const* text);
  // Fills buffer only when the stored value fits in size bytes.
  static bool GetRegistryBin(char const* section, char const* value, void* buffer,
                             unsigned long size);
  static void SetRegistryBin(char const* section, char const* value, void const* data,
                             unsigned long size);

  // The global list of document templates, made by the early start-up.
  static TDoubleList* GetTemplateList();
  // Makes the empty list once; VeryFirstInit calls it.
  static void CreateTemplateList();

  // True between WM_ENTERMENULOOP and WM_EXITMENULOOP.
  bool IsInMenuLoop() const { return InMenuLoop; }
  LRESULT EvEnterMenuLoop(WPARAM, LPARAM);
  LRESULT EvExitMenuLoop(WPARAM, LPARAM);

protected:
  bool InMenuLoop = false;
};

#endif
