// The feedback dialog of the help menu: the user writes a feature request or
// a problem report, optionally with the system report and the crash log
// attached to the text, and it goes by mail to the maker's support mailbox.
// When mail cannot be sent, the text goes to the clipboard and a new message
// to the mailbox opens in the user's mail program. The mailbox is a setting
// ("Feedback"/"SupportAddress" in the program's group of the main settings).
#ifndef PROGRAM_SHELL_SENDFEEDBACK_H
#define PROGRAM_SHELL_SENDFEEDBACK_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"

class TConfig;

enum : int {
  kSendFeedbackDialog = 168,
  kFeedbackFeature = 100, // radio value 0
  kFeedbackProblem = 101, // radio value 1
  kFeedbackAttach = 200,  // attach the system report and the crash log
  kFeedbackMessage = 201, // the user's message
  kFeedbackNote = 202,    // shown with the message, never sent
};

enum class EFeedbackKind : int { FeatureRequest = 0, ProblemReport = 1 };

constexpr char kDefaultSupportAddress[] = "support@orvelle.com";
// Between the system report and the crash log.
constexpr char kCrashLogSeparator[] = "\r\n*******************\r\n\r\n";
// Heads the clipboard's copy of a message that could not be mailed.
constexpr char kPostTextTo[] = "Post following text to: ";

TString<char>& SupportAddress();
// The group "Feedback" of the program's settings, entered by the caller.
void LoadFeedbackSettings(TConfig& config);
void SaveFeedbackSettings(TConfig& config);

struct TFeedbackMessage {
  TString<char> Subject;
  TString<char> Body;
};
// The mail of a dialog that ended with OK: the user's text, then, when
// attach is set, the system report and the crash log (when it exists and
// can be read) after the separator.
TFeedbackMessage ComposeFeedback(EFeedbackKind kind, TString<char> const& text, bool attach,
                                 TFileName const& crashLog);

class TSendFeedback : public Dialog {
public:
  explicit TSendFeedback(TWindow* parent);

  void CeOk(TCommandEnabler& enabler);
  void CmFeatureRequest();
  void CmProblemReport();

  DECLARE_RESPONSE_TABLE(TSendFeedback);
};

// Runs the dialog modally; on OK mails the message, or puts it on the
// clipboard and opens the mail program when mail fails, and tells the user.
void RunFeedbackDialog(TWindow* parent);

#endif
