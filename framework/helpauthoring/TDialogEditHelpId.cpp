/*
 * Runs the dialog that ties a help token to one context-help request. The command handlers first
 * copy the controls into members with ReadDialog; Apply then updates the manager's token list and
 * table and saves both files, while the topic commands pass the same texts to the outside library.
 * The copied token, the RTF file and the edition boxes live in a shared session, so the next
 * dialog starts with them.
 */
#include "framework/helpauthoring/TDialogEditHelpId.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/text/StringUtilities.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/helpauthoring/HelpAuthoring.h"
#include "framework/valueedit/TStringEditControl.h"
#include "framework/valueedit/TValueEditors.h"

namespace {

using HelpAuthoring::TRedactis;

constexpr int kEditions = 4;
// In milliseconds, as Sleep takes it.
constexpr unsigned long kAddTopicSettle = 1000;

// What the editor keeps for the rest of the run.
struct TSession {
  // Filled by the Copy button and read by Paste, independently of the Windows clipboard that Apply
  // writes to.
  TString<char> Store;
  TFileName RtfFile;
  bool Editions[kEditions] = {false, false, false, false};
};

TSession& Session() {
  static TSession session;
  return session;
}

// Has the shape ApplyToken expects for its confirm callback; the user pointer is not needed.
bool ConfirmExistingToken(void*) {
  return Uvelle::ShowMessageBox("Token already exists. Are you sure?", "Please confirm",
                                MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

} // namespace

TDialogDummy::TDialogDummy(TWindow* parent) : TDialog(parent, kEditHelpIdTemplate) {}

TDialogDummy::~TDialogDummy() = default;

void TDialogDummy::SetupWindow() {
  TDialog::SetupWindow();
  // Posted rather than sent, so the close is handled by the message loop after setup has finished,
  // and the dialog ends by itself.
  PostMessage(WM_CLOSE);
}

// One rule, CeNeedsToken, governs Copy, Goto topic, Add topic and Apply; Paste depends on the
// session store instead.
DEFINE_RESPONSE_TABLE1(TDialogEditHelpId, Dialog)
EV_COMMAND(kHelpIdCopy, CmCopy), EV_COMMAND(kHelpIdPaste, CmPaste),
    EV_COMMAND(kHelpIdGotoTopic, CmGotoTopic), EV_COMMAND(kHelpIdAddTopic, CmAddTopic),
    EV_COMMAND(kHelpIdApply, CmApply), EV_CONTROL_RULE(kHelpIdCopy, CeNeedsToken),
    EV_CONTROL_RULE(kHelpIdGotoTopic, CeNeedsToken), EV_CONTROL_RULE(kHelpIdAddTopic, CeNeedsToken),
    EV_CONTROL_RULE(kHelpIdApply, CeNeedsToken), EV_CONTROL_RULE(kHelpIdPaste, CePaste),
    EV_CONTROL_RULE(kHelpIdStore, CeStore), END_RESPONSE_TABLE;

TDialogEditHelpId::TDialogEditHelpId(TWindow* parent, TDocManager& manager,
                                     TString<char> const& token,
                                     TDocManager::TContextHelpRecord* record, long context,
                                     HELPINFO const* info)
    : Dialog(parent, kEditHelpIdTemplate), Manager(manager), Token(token), RecordIndex(-1),
      Context(context), Request{} {
  SetIdentity("DialogEditHelpId");
  // Without info the request stays zeroed, so the control id used by Apply is 0.
  if (info) {
    Request = *info;
  }
  // Execute returns once the dummy has closed itself, before any control of this dialog is
  // created.
  TDialogDummy(parent).Execute();
  if (record) {
    std::vector<TDocManager::TContextHelpRecord>& table = Manager.EditContextHelp();
    // The record must point into the manager's table. It is kept as an index because a pointer
    // would not survive the table growing or being sorted; a position outside the table leaves -1,
    // meaning no record.
    long const index = static_cast<long>(record - table.data());
    if (index >= 0 && index < static_cast<long>(table.size())) {
      RecordIndex = static_cast<int>(index);
    }
  }
  RtfSelector.m_filters.AddSmart("RTF files|*.rtf");
  CreateEditControl(kHelpIdToken, Token);
  CreateButton(kHelpIdCopy);
  CreateButton(kHelpIdPaste);
  CreateStaticText(kHelpIdStore);
  Keywords = TSimpleEditControl::New(this, kHelpIdKeywords, TString<unsigned short>());
  Keywords->AllowHistory("Keywords", 20, false, false, false);
  ALinks = TSimpleEditControl::New(this, kHelpIdALinks, TString<unsigned short>());
  ALinks->AllowHistory("ALinks", 20, false, false, false);
  Title = TSimpleEditControl::New(this, kHelpIdTitle, TString<unsigned short>());
  Title->AllowHistory("Title", 20, false, false, false);
  RtfEdit = TFileNameEditControl::New(this, kHelpIdRtfFile, Session().RtfFile, RtfSelector);
  RtfEdit->AllowHistory("RtfFile", 30, false, false, false);
  for (int i = 0; i < kEditions; ++i) {
    // The edition boxes need consecutive ids, in the order of the edition names.
    CreateCheckBox(kHelpIdFirstEdition + i, Session().Editions[i]);
  }
  CreateButton(kHelpIdGotoTopic);
  CreateButton(kHelpIdAddTopic);
  CreateButton(kHelpIdApply);
}

TDialogEditHelpId::~TDialogEditHelpId() = default;

TString<char> const& TDialogEditHelpId::GetTokenStore() {
  return Session().Store;
}

// Empties the store, the RTF file and the edition boxes together.
void TDialogEditHelpId::ForgetSession() {
  Session() = TSession();
}

void TDialogEditHelpId::SetupWindow() {
  Dialog::SetupWindow();
  // Runs the enabling rules once the controls exist, so the buttons start in the right state.
  ExecuteRules();
}

void TDialogEditHelpId::CleanupWindow() {
  // Must come before the base cleanup, while the controls can still be read. It also keeps the RTF
  // file and edition boxes when the dialog is closed without a command.
  ReadDialog();
  Dialog::CleanupWindow();
}

TString<char> TDialogEditHelpId::ControlText(int id) const {
  HWND const control = ::GetDlgItem(Handle, id);
  // A missing control reads as empty text.
  return control ? TWindow::GetWindowText(control) : TString<char>();
}

void TDialogEditHelpId::ReadDialog() {
  // With no window there is nothing to read, and the members keep their last values.
  if (Handle == nullptr) {
    return;
  }
  Token = ControlText(kHelpIdToken);
  // A token becomes a #define name in the header, which cannot contain spaces: "My Topic" turns
  // into "My_Topic".
  Token.ReplaceChar(' ', '_');
  for (int i = 0; i < kEditions; ++i) {
    Session().Editions[i] = ::IsDlgButtonChecked(Handle, kHelpIdFirstEdition + i) == BST_CHECKED;
  }
  ALinksText = ALinks->GetText().to_astr();
  TitleText = Title->GetText().to_astr();
  KeywordsText = Keywords->GetText().to_astr();
  Session().RtfFile = TFileName(RtfEdit->GetText());
}

// False only for an empty token; true does not mean that something was recorded. ReadDialog must
// have run first, since the work is done on the members.
bool TDialogEditHelpId::Apply() {
  if (Token.IsEmpty()) {
    return false;
  }
  Token = HelpAuthoring::MakeTokenName(Token);
  // Shows the finished name, so a later ReadDialog picks up the prefixed token.
  SetControlText(kHelpIdToken, Token.c_str());
  CopyToClipboard(Token.c_str());
  std::vector<TDocManager::TContextHelpRecord>& table = Manager.EditContextHelp();
  std::vector<TDocManager::THelpToken>& tokens = Manager.EditHelpTokens();
  // The table holds 16-bit values, so only the low 16 bits of the context and the control id are
  // compared and stored.
  auto const key = static_cast<std::uint16_t>(Context);
  auto const control = static_cast<std::uint16_t>(Request.iCtrlId);
  HelpAuthoring::EApplied const applied = HelpAuthoring::ApplyToken(
      Token, tokens, table, RecordIndex, key, control, ConfirmExistingToken, nullptr);
  if (applied != HelpAuthoring::EApplied::Recorded) {
    // The table is unchanged, so there is nothing to save.
    return true;
  }
  // ApplyToken has re-sorted the table. Finding the record again lets a second Apply on this
  // dialog replace it instead of adding another.
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].Key == key && table[i].Control == control) {
      RecordIndex = static_cast<int>(i);
    }
  }
  try {
    // The table is written first; if that throws, the header is not attempted. The changes in
    // memory stay either way.
    HelpAuthoring::SaveHelpCommandTable(
        table, TFileName::CreateApplicationRelative(HelpAuthoring::kTableFile));
    HelpAuthoring::WriteHelpHeader(
        tokens, TFileName::CreateApplicationRelative(HelpAuthoring::kHeaderFile));
  } catch (TException& e) {
    // The previous files are still whole; the author hears why and may retry.
    StopMessage(e.GetText());
  }
  return true;
}

void TDialogEditHelpId::CmCopy() {
  // Takes the text as typed, without the prefix or underscores that Apply would add.
  Session().Store = ControlText(kHelpIdToken);
}

void TDialogEditHelpId::CmPaste() {
  SetControlText(kHelpIdToken, Session().Store.c_str());
  // With TRUE as the last argument, the message's first argument is the window that gets the
  // focus. Posting it lets the button click finish first.
  PostMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(Handle, kHelpIdToken)), TRUE);
}

void TDialogEditHelpId::CmGotoTopic() {
  // Also true after a failed attempt, hence the separate IsBound check below.
  bool const loadedNow = TRedactis::Load();
  ReadDialog();
  if (!TRedactis::IsBound()) {
    return;
  }
  int found = TRedactis::GotoTopic(Token.c_str());
  // A word processor that has just opened the sources may not know the topic
  // at the first asking.
  if (found == 0 && loadedNow) {
    found = TRedactis::GotoTopic(Token.c_str());
  }
  if (found == 0) {
    Uvelle::ShowMessageBox("Topic Not Found", "Error", MB_OK);
  }
}

void TDialogEditHelpId::CmAddTopic() {
  TRedactis::Load();
  ReadDialog();
  // Runs before the library check, so the token is recorded even when the library is absent.
  Apply();
  if (!TRedactis::IsBound()) {
    return;
  }
  TString<char> const tags = HelpAuthoring::EditionTags(Session().Editions);
  TFileName const rtf = Session().RtfFile;
  // Apply has already saved by now; a missing RTF file stops only the topic from being added.
  if (rtf.IsEmpty() || !TFile::Exist(rtf, TFile::T_File)) {
    StopMessage("This RTF file does not exist!");
    return;
  }
  int const added = TRedactis::AddTopic(rtf, Token.c_str(), TitleText.c_str(), tags.c_str(),
                                        KeywordsText.c_str(), ALinksText.c_str());
  ::Sleep(kAddTopicSettle);
  // Only a nonzero answer closes the dialog; after an error it stays open with its entries.
  if (added != 0) {
    CloseWindow(1);
  } else {
    Uvelle::ShowMessageBox("Error", "Error", MB_OK);
  }
}

void TDialogEditHelpId::CmApply() {
  ReadDialog();
  // Needs no outside library: the token goes into the table and header only.
  Apply();
  CloseWindow(1);
}

void TDialogEditHelpId::CeNeedsToken(TCommandEnabler& enabler) {
  // Asks the control itself, because Token is refreshed only by ReadDialog and would lag behind
  // typing.
  enabler.Enable(!ControlText(kHelpIdToken).IsEmpty());
}

void TDialogEditHelpId::CePaste(TCommandEnabler& enabler) {
  enabler.Enable(!Session().Store.IsEmpty());
}

void TDialogEditHelpId::CeStore(TCommandEnabler& enabler) {
  // Shows what Paste would insert.
  enabler.SetText(Session().Store.c_str());
}
