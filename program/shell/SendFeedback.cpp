/*
 * Collects a feedback message in a modal dialog, builds the mail from it and sends it to a
 * configurable address. ComposeFeedback makes subject and body without touching the dialog or the
 * mail system. If sending fails, the whole message goes to the clipboard and the user's mail
 * program is opened instead. The address is shared state, which the configuration entry loads and
 * saves.
 */
#include "program/shell/SendFeedback.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/system/CrashLog.h"
#include "foundation/system/TEmail.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/window/TUIThreadData.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/OkApplyDialog.h"
#include "program/shell/OutsideServices.h"
#include "program/shell/ProgramIdentity.h"
#include "program/shell/SystemInfo.h"

#include <cstdlib>

namespace {

constexpr char kSettingsGroup[] = "Feedback";
constexpr char kSupportAddressKey[] = "SupportAddress";

void LoadEntry(TConfig& config, void*) {
  LoadFeedbackSettings(config);
}
void SaveEntry(TConfig& config, int, void*) {
  SaveFeedbackSettings(config);
}

// Ties the settings group to the two functions above, which ignore the extra arguments they are
// given.
TAutoConfig const g_feedbackEntry(kSettingsGroup, LoadEntry, SaveEntry, 0, nullptr);

// The whole crash log as text; empty when it is missing or cannot be read,
// since the feedback goes out without it then.
TString<char> CrashLogText(TFileName const& crashLog) {
  if (crashLog.IsEmpty() || !TFile::Exist(crashLog, TFile::T_File)) {
    return TString<char>();
  }
  try {
    unsigned size = 0;
    void* const block = TFile::LoadFile(crashLog, &size, nullptr, true);
    // The size is passed along because a log file need not end with a zero byte.
    TString<char> const text(static_cast<char const*>(block), TLength(size));
    std::free(block);
    return text;
  } catch (AException const&) {
    return TString<char>();
  }
}

} // namespace

// The address is created at the first call, so the configuration can be loaded at any point of the
// start-up. The reference is writable, and loading assigns through it.
TString<char>& SupportAddress() {
  static TString<char> address(kDefaultSupportAddress);
  return address;
}

void LoadFeedbackSettings(TConfig& config) {
  // The fallback is the built-in default and not the current address, so an earlier change does
  // not survive loading a configuration without the key.
  SupportAddress() = config.GetValue(TString<char>(kDefaultSupportAddress), kSupportAddressKey);
}

void SaveFeedbackSettings(TConfig& config) {
  config.SetValue(SupportAddress(), kSupportAddressKey);
}

// Without attach neither the report nor the log is read, and the body is the user's text followed
// by a blank line. The log travels only behind the system report, and the separator is added only
// when there is a log. Any kind but FeatureRequest is titled as a problem report.
TFeedbackMessage ComposeFeedback(EFeedbackKind kind, TString<char> const& text, bool attach,
                                 TFileName const& crashLog) {
  TFeedbackMessage message;
  message.Subject = TString<char>(kProgramName) + " " + kProgramVersion + " - " +
                    (kind == EFeedbackKind::FeatureRequest ? "Feature Request" : "Problem Report");
  TString<char> attachment;
  if (attach) {
    attachment = BuildSystemReport();
    TString<char> const log = CrashLogText(crashLog);
    if (!log.IsEmpty()) {
      attachment += kCrashLogSeparator;
      attachment += log;
    }
  }
  message.Body = text + "\r\n\r\n" + attachment;
  return message;
}

// --- Dialog ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TSendFeedback, Dialog)
EV_CONTROL_RULE(IDOK, CeOk), EV_COMMAND(kFeedbackFeature, CmFeatureRequest),
    EV_COMMAND(kFeedbackProblem, CmProblemReport), END_RESPONSE_TABLE;

TSendFeedback::TSendFeedback(TWindow* parent)
    : Dialog(parent, kSendFeedbackDialog, GetLocalizedRsc()) {
  SetIdentity("SendFeedback");
  CreateBitmapButton(IDOK, ProgramBitmap::Ok);
  CreateBitmapButton(IDCANCEL, ProgramBitmap::Cancel);
  CreateEditControl(kFeedbackMessage, "");
  CreateEditControl(kFeedbackNote, ProgramText(kTextFeedbackNote));
  CreateRadioGroup(kFeedbackFeature, 2, 0, 0, 1);
  CreateCheckBox(kFeedbackAttach, false);
  SetFocusedControl(kFeedbackMessage);
}

// OK stays disabled while the message is empty, so no feedback goes out without the user's own
// words.
void TSendFeedback::CeOk(TCommandEnabler& enabler) {
  enabler.Enable(GetTextLength(kFeedbackMessage) > 0);
}

// Picking a kind only presets the attachment box. The user can still change it afterwards, and
// RunFeedbackDialog goes by the box, not by the kind.
void TSendFeedback::CmFeatureRequest() {
  SetCheck(kFeedbackAttach, 0, true);
}

void TSendFeedback::CmProblemReport() {
  SetCheck(kFeedbackAttach, 1, true);
}

void RunFeedbackDialog(TWindow* parent) {
  TSendFeedback dialog(parent);
  if (dialog.Execute() != IDOK) {
    return;
  }
  // The number of the chosen radio button is used directly as the kind, so the order of the
  // buttons and the values of EFeedbackKind must agree.
  auto const kind = static_cast<EFeedbackKind>(dialog.QueryRadioGroup(kFeedbackFeature));
  // The log name may be null; an empty file name then makes CrashLogText return no text.
  char const* const crashLog = GetExceptionLogFileName();
  TFeedbackMessage const message =
      ComposeFeedback(kind, dialog.GetText(kFeedbackMessage), dialog.IsChecked(kFeedbackAttach),
                      TFileName(crashLog ? crashLog : ""));
  // One copy serves both the mail and the fallback, so both name the same address.
  TString<char> const address = SupportAddress();
  TEmail mail;
  mail.m_toNames.Add(TString<char>(kProductFamily));
  mail.m_toAddresses.Add(address);
  mail.m_subject = message.Subject;
  mail.m_noteText = message.Body;
  if (OutsideServices().SendMail(mail)) {
    InfoMessage(ProgramText(kTextFeedbackSent));
    return;
  }
  // The mail program is given only the address, so the copied text carries address, subject and
  // body for the user to paste.
  TString<char> const copy = TString<char>(kPostTextTo) + address + "\r\n\r\n" + message.Subject +
                             "\r\n\r\n" + message.Body;
  // Copying comes first, so the text is ready when the mail window opens.
  OutsideServices().CopyText(copy.c_str());
  OutsideServices().OpenMailTo(address.c_str());
  StopMessage(ProgramText(kTextFeedbackNotSent));
}
