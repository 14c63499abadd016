// The markup that message texts carry after the shown text: "((Yes|No))"
// names the buttons, "((%key%))" the key of the choice not to show the message
// again, "((s))" allows that choice, "((i=?))" picks the icon. Kept apart from
// the box so that the rules can be tested without a window.
#ifndef FRAMEWORK_DIALOGS_MESSAGEMARKUP_H
#define FRAMEWORK_DIALOGS_MESSAGEMARKUP_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/UvelleMessages.h"

// Icons of the common resource module.
constexpr int kQuestionIconId = 16026;
constexpr int kExclamationIconId = 16027;
constexpr int kStopIconId = 16028;
constexpr int kInformationIconId = 16029;

// A box shows at most this many buttons; further labels are ignored.
constexpr int kMaxMessageButtons = 6;

struct TMessageMarkup {
  // The shown text: everything before the first "((".
  TString<char> Text;
  // From the first group that is not one of the others, split at "|".
  TArray<TString<char>> Labels;
  TString<char> StatusKey;
  // "((s))" together with a key that is not empty.
  bool Suppressible = false;
  int IconId = kInformationIconId;
};

UVELLE_API TMessageMarkup ParseMessageMarkup(char const* text);

// A name or path to be put into a message text: every "((" in it would start
// the markup (a file "mix ((final)).wav" would name the buttons), so it
// becomes "( (".
UVELLE_API TString<char> NeutralizeMarkup(char const* text);

// Puts "&" before each label's first letter A to Z (upper-cased) that no
// earlier label has taken and answers the letters (0: none). A label that
// already carries a mnemonic keeps it, and its letter counts as taken.
UVELLE_API TArray<int> AssignMnemonics(TArray<TString<char>>& labels);

// What a system box type becomes in the framework's box.
struct TMessageTypeMarkup {
  TString<char> Groups;  // button group, then the icon group
  int DefaultButton = 0; // index
  int EscapeButton = -1; // index; -1: none
};
UVELLE_API TMessageTypeMarkup TranslateMessageBoxType(int type);
// The system's IDOK ... IDNO for the pressed index (-1: suppressed).
UVELLE_API int MessageBoxResultOf(int type, int index);

// The message as rich text: paths, quoted strings and numbers blue, the
// application's name bold, a closing question underlined. Every "\", "{" and
// "}" of the message is escaped, so no message can change the formatting.
UVELLE_API TString<char> BuildMessageRichText(char const* plainText, char const* fontTable,
                                              char const* applicationName);

#endif
