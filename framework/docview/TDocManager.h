// The application object of a document program. It owns the preferences
// tree, knows the main frame and the MDI desktop, keeps the list of open
// documents and answers the shell's questions: the active view, the master
// document, whether a rubber band on the empty desktop is wanted, help. It
// also keeps the registry values under the maker's and the program's names
// (TDocManagerRegistry.cpp), the global list of document templates, and
// whether a menu loop is running (TDocManagerMenuLoop.cpp), which popup
// texts read. The framework reaches the one instance of a thread through
// DocManager().
#ifndef FRAMEWORK_DOCVIEW_TDOCMANAGER_H
#define FRAMEWORK_DOCVIEW_TDOCMANAGER_H

#include "foundation/core/Geometry.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TApplication.h"

#include <windows.h>

#include <vector>

class FrameWindow;
class MDIClient;
class TDocument;
class TDoubleList;
class TView;

class UVELLE_API TDocManager : public TApplication {
public:
  // mainThread false: a message thread of its own (tests) makes the
  // thread's framework record.
  TDocManager(char const* name = nullptr, char const* settingsFile = nullptr,
              bool configMode = false, int splashDib = 0, unsigned long minSplashTime = 0,
              int aboutValue = 0, bool historianFlag = false, bool mainThread = true);
  // The application's own form: globalModule receives this object.
  TDocManager(char const* name, TModule*& globalModule, bool mainThread);
  ~TDocManager() override;

  void InitInstance() override;

  virtual bool OnStartRubber() { return false; }
  virtual void OnEndRubber(TRect const&) {}
  // The main frame is gone.
  virtual void NotifyNoMoreFrame();
  // Help for a menu item, a window, or (context type -2) the frame.
  virtual void DoHelp(HELPINFO* info);

  // The view in the client window of the desktop's active child; null when
  // there is none.
  TView* FindActiveView();
  // The first document marked as master; null when none is.
  TDocument* FindMasterDoc();

  FrameWindow* GetFrameWindow() const { return Frame; }
  void SetFrameWindow(FrameWindow* frame) { Frame = frame; }
  MDIClient* GetMDIClient() const { return Client; }
  void SetMDIClient(MDIClient* client) { Client = client; }
  TConfig& GetPreferences() { return Preferences; }
  bool IsAutoSavePref() const { return AutoSavePref; }
  void SetAutoSavePref(bool save) { AutoSavePref = save; }
  bool NowQuitting() const { return Quitting; }
  void SetQuitting(bool quitting) { Quitting = quitting; }
  // The module whose icons the MDI children show.
  TModule* GetIconModule() { return this; }

  // Documents register and leave themselves.
  void AddDocument(TDocument& document);
  void RemoveDocument(TDocument& document);
  std::vector<TDocument*> const& GetDocList() const { return Documents; }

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

  // Set by the MDI desktop while it closes all windows: every closing view
  // then asks its document.
  bool ClosingAll = false;

protected:
  bool InMenuLoop = false;

private:
  void Register();

  TConfig Preferences{"Main", TConfig::M_None};
  bool AutoSavePref = true;
  FrameWindow* Frame = nullptr;
  MDIClient* Client = nullptr;
  bool Quitting = false;
  std::vector<TDocument*> Documents;
};

#endif
