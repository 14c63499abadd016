// The program's application object: the document manager with the program's
// name and settings file, the main frame and MDI desktop it creates, the
// program's preference keys and the modules whose settings it loads and
// saves, the start and close of the audio and processing layers, the
// save-all question at exit, the hand-off of other programs' CD
// descriptions, the routing of inter-thread messages and the application
// keyboard shortcuts. One instance; the program's main creates, runs and
// deletes it.
#ifndef PROGRAM_SHELL_APP_WAVEAPP_H
#define PROGRAM_SHELL_APP_WAVEAPP_H

#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/LString.h"
#include "framework/docview/TDocManager.h"
#include "program/shell/ProgramGlobals.h"

#include <windows.h>

#include <cstdint>

class TVitalInterThreadMessage;
class WFrameWindow;
class WaveMDIClient;

// The program's preference values kept by the application object.
struct TProgramPreferences {
  int RunCounter = 0;
  bool FlickerFree = true;
  unsigned long Pjq = 0;
  // The program-wide value itself (ProgramGlobals.h).
  bool& HalcyraKeys = ::HalcyraKeys;
  bool SaveAllShowPath = false;
  bool Texture = true;
  COLORREF FaceTint = 0;
  COLORREF ShadowTint = 0;
  COLORREF LightTint = 0;
  bool MasterAEngine = true;
  bool MasterAlt = false;
  int MasterX = 100;
  int MasterY = 100;
  bool MsMess = false;
};
TProgramPreferences& ProgramPreferences();

class WaveApp : public TDocManager {
public:
  explicit WaveApp(bool mostDerived);
  ~WaveApp() override;

  bool CanClose() override;
  bool ProcessAppMsg(MSG& msg) override;
  void InitMainWindow() override;
  void DeleteCondemned() override;
  int SelectContextHelp(int helpId) const override;
  bool OnStartRubber() override;
  void OnEndRubber(TRect const& rect) override;
  bool OnKey(MSG const& msg, bool keyDown) override;
  void OnProcessExternalProcessInfo(TString<unsigned short> const& text) override;
  // Option texts of another program for no document: each option goes to
  // OnGlobalRemoteControlOption, which has none to take yet.
  void OnGlobalRemoteControlMessage(char const* text) override;
  virtual void OnGlobalRemoteControlOption(char const* key, char const* value);
  void OnInitInstance() override;
  void OnCloseInstance() override;
  void LoadPref(TConfig& config) override;
  void SavePref(TConfig& config) override;
  void NotifyNoMoreFrame() override;
  void DoBeforeRestoreLayout() override;
  void OnExceptionMessage(TException& exception) override;
  long OnMainLoopTimer(bool elapsed) override;
  void CmAboutDialog() override;

  WFrameWindow* GetFrame() const { return Frame; }
  WaveMDIClient* GetClient() const { return Client; }
  TFlexList<LString<char>>& GetKeywords();
  void SetBackgroundTextures(bool redraw);

  // The table's handlers.
  LRESULT EvVitalInterThreadMessage(WPARAM, LPARAM);
  LRESULT EvOutsideCommand(WPARAM, LPARAM);
  LRESULT EvSetDocumentCursor(WPARAM, LPARAM);
  LRESULT EvDeleteDocument(WPARAM, LPARAM);
  LRESULT EvFlexMessage(WPARAM, LPARAM);
  void CmTrialMessage();
  void CmTipOfTheDay();

private:
  TFlexList<LString<char>> Keywords;
  bool KeywordsRead = false;
  WFrameWindow* Frame = nullptr;
  WaveMDIClient* Client = nullptr;

  DECLARE_RESPONSE_TABLE(WaveApp);
};

// The program's application object, null outside its life.
extern WaveApp* TheWaveApp;

// The application's handler of vital inter-thread messages; true: handled.
bool OnApplicationVitalMessage(TVitalInterThreadMessage* message);

// The CD-description hand-off without the window work: the description's
// text (the lines after the identifying one, joined with CR LF) when the
// first line is exactly the two parts "__id__" and "Carvossa", else empty.
TString<char> ExtractCdDescription(TString<char> const& text);

#endif
