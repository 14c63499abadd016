// The help-id editor: opened by a help request with Ctrl and Shift on an
// authoring machine, it gives the request's control a help token, records it
// in the context-help table and the token header, and goes to or adds the
// token's topic in the help's RTF sources through the outside library.
#ifndef FRAMEWORK_HELPAUTHORING_TDIALOGEDITHELPID_H
#define FRAMEWORK_HELPAUTHORING_TDIALOGEDITHELPID_H

#include "foundation/files/TFileName.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/TDialog.h"
#include "framework/docview/TDocManager.h"

#include <windows.h>

class TStringEditControl;
class TFileNameEditControl;

constexpr int kEditHelpIdTemplate = 21002;

// The editor's controls.
enum : int {
  kHelpIdToken = 101,
  kHelpIdCopy = 102,
  kHelpIdPaste = 103,
  kHelpIdStore = 104,
  kHelpIdKeywords = 105,
  kHelpIdTitle = 106,
  kHelpIdGotoTopic = 107,
  kHelpIdALinks = 110,
  kHelpIdRtfFile = 120,
  kHelpIdAddTopic = 121,
  kHelpIdApply = 125,
  kHelpIdFirstEdition = 200, // to 203: PLENA, VORNA, BREVA, QZLAB
};

// The editor's template run once on its own: it closes itself right after
// its set-up. The editor runs one before it builds its own controls.
class UVELLE_API TDialogDummy : public TDialog {
public:
  explicit TDialogDummy(TWindow* parent);
  ~TDialogDummy() override;

protected:
  void SetupWindow() override;
};

class UVELLE_API TDialogEditHelpId : public Dialog {
public:
  // record points into the manager's context-help table (null when the
  // request has none); context is the request's context value.
  TDialogEditHelpId(TWindow* parent, TDocManager& manager, TString<char> const& token,
                    TDocManager::TContextHelpRecord* record, long context, HELPINFO const* info);
  ~TDialogEditHelpId() override;

  // What the editor keeps from one opening to the next for the rest of the run.
  static TString<char> const& GetTokenStore();
  static void ForgetSession();

  void CmCopy();
  void CmPaste();
  void CmGotoTopic();
  void CmAddTopic();
  void CmApply();
  void CeNeedsToken(TCommandEnabler& enabler);
  void CePaste(TCommandEnabler& enabler);
  void CeStore(TCommandEnabler& enabler);

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void ReadDialog();
  // Steps 1 to 4 of applying; false when there was no token.
  bool Apply();
  TString<char> ControlText(int id) const;

  TDocManager& Manager;
  TString<char> Token;
  TStringEditControl* Keywords = nullptr;
  TStringEditControl* ALinks = nullptr;
  TStringEditControl* Title = nullptr;
  TFileNameEditControl* RtfEdit = nullptr;
  TFileSelector RtfSelector;
  TString<char> ALinksText;
  TString<char> TitleText;
  TString<char> KeywordsText;
  // The request's record in the table; -1 when it has none yet.
  int RecordIndex;
  long Context;
  HELPINFO Request;

  DECLARE_RESPONSE_TABLE(TDialogEditHelpId);
};

#endif
