/*
 * Handles the text side of message boxes: it parses and writes the "((...))" groups that carry
 * buttons, icon and suppression, gives buttons their keyboard letters, and turns plain text into
 * coloured rich text. TranslateMessageBoxType and MessageBoxResultOf form a pair, the one choosing
 * the buttons and the other mapping an index back, so their button kinds and order must agree. The
 * rich text is built line by line: reserved characters are first swapped for placeholder bytes,
 * then colours, bold and underline go in, and last the placeholders become escapes. That order
 * lets the colouring steps treat a backslash as the start of a control word.
 */
#include "framework/dialogs/MessageMarkup.h"

#include "foundation/files/TFileName.h"
#include "foundation/text/LocalizedStrings.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class EGroupKind { Buttons, StatusKey, Suppress, Icon };

// Anything not recognised counts as a button group, including "i=" with nothing after it. "%%"
// does count as a status key, but one that is empty once trimmed.
EGroupKind KindOf(std::string const& content) {
  if (content == "s") {
    return EGroupKind::Suppress;
  }
  if (content.size() >= 2 && content.front() == '%' && content.back() == '%') {
    return EGroupKind::StatusKey;
  }
  if (content.size() > 2 && content.compare(0, 2, "i=") == 0) {
    return EGroupKind::Icon;
  }
  return EGroupKind::Buttons;
}

// Strips characters of the set from both ends and leaves those in the middle. Text made up of such
// characters alone is caught first, as there is no start position to cut from.
std::string Trimmed(std::string const& text, char const* set) {
  std::size_t const first = text.find_first_not_of(set);
  if (first == std::string::npos) {
    return std::string();
  }
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

// The groups "((...))" of the markup, in order. A group holds no "(" and ends
// at the last "))" before the next "(", so "((a)))" holds "a)".
std::vector<std::string> GroupsOf(std::string const& markup) {
  std::vector<std::string> groups;
  std::size_t p = markup.find("((");
  while (p != std::string::npos) {
    std::size_t const start = p + 2;
    std::size_t stop = markup.find('(', start);
    if (stop == std::string::npos) {
      stop = markup.size();
    }
    // Searching back from stop - 2 finds a "))" that ends at or before stop, and the test on start
    // + 3 demands room for one character and the closing pair. For "((Yes|No))" start is 2, stop
    // is 10 and close is 8, which yields "Yes|No".
    std::size_t const close = stop >= start + 3 ? markup.rfind("))", stop - 2) : std::string::npos;
    if (close != std::string::npos && close > start) {
      groups.push_back(Trimmed(markup.substr(start, close - start), "()"));
      p = markup.find("((", close + 2);
    } else {
      // Moves on by a single character, so an extra parenthesis in front does no harm: in "(((x))"
      // the first try fails and the second, one position later, finds "x".
      p = markup.find("((", start - 1);
    }
  }
  return groups;
}

// Reads the character after "i=", which is there because KindOf demands more than two characters.
// An unknown one gives the information icon.
int IconOf(std::string const& content) {
  switch (content[2]) {
  case '?':
    return kQuestionIconId;
  case '!':
    return kExclamationIconId;
  case '.':
    return kStopIconId;
  default:
    return kInformationIconId;
  }
}

} // namespace

// Splits "Save?((Yes|No))((%key%))((s))" into the text "Save?", the labels Yes and No and the key
// "key", and marks it suppressible. The shown text ends at the first "((", so words between or
// after groups are dropped. Of several button, key or icon groups the first one counts.
TMessageMarkup ParseMessageMarkup(char const* text) {
  TMessageMarkup result;
  std::string const all = text ? text : "";
  std::size_t const cut = all.find("((");
  result.Text = all.substr(0, cut).c_str();
  if (cut == std::string::npos) {
    return result;
  }
  bool haveButtons = false;
  bool haveKey = false;
  bool suppress = false;
  bool haveIcon = false;
  for (std::string const& group : GroupsOf(all.substr(cut))) {
    switch (KindOf(group)) {
    case EGroupKind::Buttons:
      // A text whose first group is "((s))" still gets the buttons of a
      // later group: only a real button group names buttons.
      if (!haveButtons) {
        haveButtons = true;
        std::size_t from = 0;
        for (;;) {
          std::size_t const bar = group.find('|', from);
          // For the last label bar is npos, and the oversized count makes substr run to the end.
          // Empty labels are kept, so "A||B" gives three.
          result.Labels.Append(TString<char>(group.substr(from, bar - from).c_str()));
          if (bar == std::string::npos) {
            break;
          }
          from = bar + 1;
        }
      }
      break;
    case EGroupKind::StatusKey:
      if (!haveKey) {
        haveKey = true;
        result.StatusKey = Trimmed(group, "()%").c_str();
      }
      break;
    case EGroupKind::Suppress:
      suppress = true;
      break;
    case EGroupKind::Icon:
      if (!haveIcon) {
        haveIcon = true;
        result.IconId = IconOf(group);
      }
      break;
    }
  }
  // Suppression takes both the "((s))" group and a key, since the key is what the person's choice
  // is looked up by.
  result.Suppressible = suppress && !result.StatusKey.IsEmpty();
  return result;
}

TString<char> NeutralizeMarkup(char const* text) {
  std::string result(text ? text : "");
  // The search resumes at p + 2, on the parenthesis just moved, so that it can pair with a
  // following one: "(((" becomes "( ( (".
  for (std::size_t p = result.find("(("); p != std::string::npos; p = result.find("((", p + 2)) {
    result.insert(p + 1, 1, ' ');
  }
  return TString<char>(result.c_str());
}

// Answers one upper-case letter per label, 0 where none was free, and writes the "&" into the
// labels themselves. From "&Yes", "No" and "Never" come Y, N and E: Y is reserved in the first
// pass, "No" takes N, and "Never" has to move on to its second letter and becomes "N&ever".
TArray<int> AssignMnemonics(TArray<TString<char>>& labels) {
  TArray<int> letters;
  bool taken[26] = {};
  int const count = labels.GetCount();
  std::vector<int> own(static_cast<std::size_t>(count), 0);
  // Labels from the string files may bring their own mnemonic; those letters
  // are reserved before any other label picks one.
  for (int i = 0; i < count; ++i) {
    char const* p = labels[i].c_str();
    for (; *p; ++p) {
      if (*p == '&') {
        // A doubled ampersand is a literal one and marks no letter; both characters are skipped.
        if (p[1] == '&') {
          ++p;
          continue;
        }
        int const upper = std::toupper(static_cast<unsigned char>(p[1]));
        if (upper >= 'A' && upper <= 'Z') {
          own[static_cast<std::size_t>(i)] = upper;
          taken[upper - 'A'] = true;
        }
        break;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    int letter = own[static_cast<std::size_t>(i)];
    if (letter == 0) {
      std::string label = labels[i].c_str();
      for (std::size_t k = 0; k < label.size(); ++k) {
        int const upper = std::toupper(static_cast<unsigned char>(label[k]));
        if (upper >= 'A' && upper <= 'Z' && !taken[upper - 'A']) {
          taken[upper - 'A'] = true;
          letter = upper;
          label.insert(k, 1, '&');
          labels[i] = label.c_str();
          break;
        }
      }
    }
    letters.Append(letter);
  }
  return letters;
}

// Takes the type apart by its hexadecimal digits. MB_YESNOCANCEL with MB_ICONEXCLAMATION and
// MB_DEFBUTTON2 is 0x133: kind 3 gives the yes, no and cancel buttons with escape index 2, icon 3
// gives "((i=!))", and the default button is index 1. An escape index of -1 marks kinds without a
// cancel button.
TMessageTypeMarkup TranslateMessageBoxType(int type) {
  // By the system's button kinds MB_OK ... MB_RETRYCANCEL.
  static struct {
    int Buttons;
    int Escape;
  } const kinds[] = {
      {kOkButtonMessage, -1},
      {kOkCancelButtonsMessage, 1},
      {kAbortRetryIgnoreButtonsMessage, -1},
      {kYesNoCancelButtonsMessage, 2},
      {kYesNoButtonsMessage, -1},
      {kRetryCancelButtonsMessage, 1},
  };
  // By MB_ICONSTOP ... MB_ICONINFORMATION shifted down.
  static char const* const icons[] = {"", "((i=.))", "((i=?))", "((i=!))", "((i=i))"};
  TMessageTypeMarkup result;
  std::string groups;
  int const kind = type & 0xF;
  // An unknown kind adds no button group and leaves the escape button at its initial value.
  if (kind < static_cast<int>(sizeof kinds / sizeof kinds[0])) {
    groups = GetStaticString(kinds[kind].Buttons);
    result.EscapeButton = kinds[kind].Escape;
  }
  int const icon = (type & 0xF0) >> 4;
  if (icon < static_cast<int>(sizeof icons / sizeof icons[0])) {
    groups += icons[icon];
  }
  // MB_DEFBUTTON2 ... MB_DEFBUTTON4 name the second to fourth button.
  int const defaultButton = (type & 0xF00) >> 8;
  result.DefaultButton = defaultButton <= 3 ? defaultButton : 0;
  result.Groups = groups.c_str();
  return result;
}

// The inverse of the button order chosen above. Each last branch takes all remaining indexes, so
// -1, from a suppressed or dismissed box, becomes IDCANCEL, IDNO or IDIGNORE.
int MessageBoxResultOf(int type, int index) {
  switch (type & 0xF) {
  case MB_OKCANCEL:
    return index == 0 ? IDOK : IDCANCEL;
  case MB_ABORTRETRYIGNORE:
    return index == 0 ? IDABORT : index == 1 ? IDRETRY : IDIGNORE;
  case MB_YESNOCANCEL:
    return index == 0 ? IDYES : index == 1 ? IDNO : IDCANCEL;
  case MB_YESNO:
    return index == 0 ? IDYES : IDNO;
  case MB_RETRYCANCEL:
    return index == 0 ? IDRETRY : IDCANCEL;
  default:
    // MB_OK, and kinds the box does not know: those show the single OK
    // button a box falls back to, so the answer is IDOK too.
    return IDOK;
  }
}

// ---- rich text ----

namespace {

// Stand-ins for the characters that rich text reserves, while the line is
// coloured; written out escaped at the end.
constexpr char kBackslash = '\x01';
constexpr char kOpenBrace = '\x02';
constexpr char kCloseBrace = '\x03';

// Entry 2 of the colour table written by BuildMessageRichText. The trailing space ends the control
// word and is not displayed.
char const* const kBlue = "\\cf2 ";

std::string Unescaped(std::string const& line) {
  std::string out = line;
  for (char& c : out) {
    c = c == kBackslash ? '\\' : c == kOpenBrace ? '{' : c == kCloseBrace ? '}' : c;
  }
  return out;
}

// The placeholders are turned back first, because the check has to see the real backslashes of a
// path.
bool IsFileName(std::string const& text) {
  std::string const plain = Unescaped(text);
  return TFileName(plain.c_str()).HasGoodFormat(true);
}

// The colour code in force at the end of the text written so far.
std::string RestoreCode(std::string const& written) {
  std::size_t p = written.rfind("\\cf");
  while (p != std::string::npos) {
    // Accepts just a complete code with a digit from 0 to 4, the range of the colour table; for
    // anything else the search goes on further to the left.
    if (p + 4 < written.size() && written[p + 3] >= '0' && written[p + 3] <= '4' &&
        written[p + 4] == ' ') {
      return written.substr(p, 4) + " ";
    }
    // At position 0, p - 1 would wrap round to npos and start the search again from the end,
    // without ever finishing.
    p = p == 0 ? std::string::npos : written.rfind("\\cf", p - 1);
  }
  return "\\cf0 ";
}

// Copies a control word ("\cf2 ", "\b0 " ...) that starts at p; answers the
// position after it.
std::size_t SkipControl(std::string const& in, std::size_t p, std::string& out) {
  std::size_t const end = in.find(' ', p);
  std::size_t const stop = end == std::string::npos ? in.size() : end + 1;
  out.append(in, p, stop - p);
  return stop;
}

std::string ColourParenthesisedPaths(std::string const& in) {
  std::string out;
  std::size_t p = 0;
  while (p < in.size()) {
    if (in[p] == '(') {
      // Looks for the nearest parenthesis of either sort. If it is another opening one, this
      // position is copied as plain text and the inner pair gets its turn later.
      std::size_t const close = in.find_first_of("()", p + 1);
      if (close != std::string::npos && in[close] == ')' && close > p + 1) {
        std::string const inside = in.substr(p + 1, close - p - 1);
        char const trim[] = {'(', ')', '/', ' ', kBackslash, 0};
        if (IsFileName(Trimmed(inside, trim))) {
          // Taken before the blue code is appended; afterwards it would find blue itself and the
          // colour would not end.
          std::string const restore = RestoreCode(out);
          out += "(";
          out += kBlue;
          out += inside;
          out += restore;
          out += ")";
          p = close + 1;
          continue;
        }
      }
    }
    out += in[p++];
  }
  return out;
}

// Copies RTF text, passing its control words through, and colours blue each
// span that spanAt finds (its length at a position, 0 for none); the colour
// in force before a span comes back after it.
template <class TSpanAt> std::string ColourSpans(std::string const& in, TSpanAt spanAt) {
  std::string out;
  std::size_t p = 0;
  while (p < in.size()) {
    // A real backslash at this stage belongs to a control word put in by an earlier step, since
    // those of the message are placeholders. Skipping the whole word keeps the 2 of "\cf2 " from
    // being coloured as a number.
    if (in[p] == '\\') {
      p = SkipControl(in, p, out);
      continue;
    }
    std::size_t const n = spanAt(in, p);
    if (n > 0) {
      std::string const restore = RestoreCode(out);
      out += kBlue;
      out.append(in, p, n);
      out += restore;
      p += n;
      continue;
    }
    out += in[p++];
  }
  return out;
}

std::string ColourQuotedStrings(std::string const& in) {
  return ColourSpans(in, [](std::string const& s, std::size_t p) -> std::size_t {
    if (s[p] != '"') {
      return 0;
    }
    // The span takes in both quotes. A quote without a partner is left uncoloured.
    std::size_t const close = s.find('"', p + 1);
    return close == std::string::npos ? 0 : close + 1 - p;
  });
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t Digits(std::string const& s, std::size_t p) {
  std::size_t n = 0;
  while (p + n < s.size() && IsDigit(s[p + n])) {
    ++n;
  }
  return n;
}

// The length of the longest number at p: integers, decimals, exponents with an
// optional l, L, f or F suffix, hexadecimal with 0x; 0 when none starts there.
std::size_t NumberAt(std::string const& s, std::size_t p) {
  std::size_t best = 0;
  // The hexadecimal length is kept as a candidate against the decimal reading below: for "0x1F" it
  // is 4, while the decimal reading sees just the "0".
  if (s[p] == '0' && p + 1 < s.size() && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
    std::size_t n = 0;
    while (p + 2 + n < s.size() && std::isxdigit(static_cast<unsigned char>(s[p + 2 + n]))) {
      ++n;
    }
    if (n > 0) {
      best = 2 + n;
    }
  }
  std::size_t q = p + (s[p] == '-' ? 1 : 0);
  std::size_t const whole = Digits(s, q);
  std::size_t end = q + whole;
  bool number = whole > 0;
  if (end < s.size() && s[end] == '.') {
    std::size_t const fraction = Digits(s, end + 1);
    // Digits on one side of the point are enough, so "5." and ".5" are numbers and a lone full
    // stop is not.
    if (whole > 0 || fraction > 0) {
      number = true;
      end += 1 + fraction;
    }
  }
  if (number) {
    if (end + 1 < s.size() && (s[end] == 'e' || s[end] == 'E') && Digits(s, end + 1) > 0) {
      end += 1 + Digits(s, end + 1);
    }
    // The suffix counts only after a fraction or an exponent: "1.5f" is taken whole, while of
    // "10L" just the "10" is.
    if (end > q + whole && end < s.size() && std::strchr("lLfF", s[end])) {
      ++end;
    }
    if (end - p > best) {
      best = end - p;
    }
  }
  return best;
}

std::string ColourNumbers(std::string const& in) {
  return ColourSpans(in, [](std::string const& s, std::size_t p) -> std::size_t {
    return (s[p] == '-' || s[p] == '.' || IsDigit(s[p])) ? NumberAt(s, p) : 0;
  });
}

// Underlines the closing question of a line that ends in "?". In "File exists. Replace it?" it
// starts after the last full stop and its space, at "Replace it?". A full stop not followed by a
// space, as in "Open a.txt?", means no underline. Without a full stop the whole line is
// underlined, provided that the message has several lines.
void Underline(std::string& line, bool severalLines) {
  if (line.empty() || line.back() != '?') {
    return;
  }
  std::size_t const dot = line.rfind('.');
  std::size_t from = std::string::npos;
  if (dot != std::string::npos && dot > 0) {
    if (dot + 1 < line.size() && line[dot + 1] == ' ') {
      from = dot + 2;
    }
  } else if (severalLines) {
    from = 0;
  }
  if (from != std::string::npos) {
    line.insert(from, "\\ul ");
    line += "\\ulnone ";
  }
}

std::string EscapedLine(std::string const& line) {
  std::string out;
  for (char c : line) {
    switch (c) {
    case '\\':
      out += kBackslash;
      break;
    case '{':
      out += kOpenBrace;
      break;
    case '}':
      out += kCloseBrace;
      break;
    // These bytes in the message itself would later be taken for placeholders and written as
    // escapes, so they are dropped.
    case kBackslash:
    case kOpenBrace:
    case kCloseBrace:
      break;
    default:
      out += c;
    }
  }
  return out;
}

// Has to be the last step on a line: the colouring steps would take an escaped backslash for a
// control word and skip ahead to the next space.
void WriteEscapes(std::string& line) {
  std::string out;
  for (char c : line) {
    switch (c) {
    case kBackslash:
      out += "\\\\";
      break;
    case kOpenBrace:
      out += "\\{";
      break;
    case kCloseBrace:
      out += "\\}";
      break;
    default:
      out += c;
    }
  }
  line.swap(out);
}

} // namespace

// Returns a complete RTF document. A line that is a path or stands wholly in quotes becomes blue
// as one piece; other lines get the separate steps for paths in parentheses, quoted strings,
// numbers, the application name and the closing question.
TString<char> BuildMessageRichText(char const* plainText, char const* fontTable,
                                   char const* applicationName) {
  std::vector<std::string> lines;
  std::string const text = plainText ? plainText : "";
  std::size_t from = 0;
  for (;;) {
    std::size_t const end = text.find('\n', from);
    std::string line = text.substr(from, end - from);
    // Trimming also removes the carriage return of a "\r\n" line end.
    lines.push_back(Trimmed(line, " \t\r"));
    if (end == std::string::npos) {
      break;
    }
    from = end + 1;
  }
  bool const severalLines = lines.size() >= 2;
  std::string const name = applicationName ? applicationName : "";

  std::string rtf = "{\\rtf1\\ansi";
  std::string const table = fontTable ? fontTable : "";
  // A table that brings its own group or control word needs no separator;
  // "\{" would be an escaped brace.
  if (!table.empty() && table[0] != '{' && table[0] != '\\') {
    rtf += "\\";
  }
  rtf += table;
  rtf += "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue192;\\red0\\green192\\blue0;"
         "\\red192\\green0\\blue192;}\\viewkind4\\uc1 ";

  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string const& original = lines[i];
    std::string line = EscapedLine(original);
    bool wholePath = false;
    // With a single character, front and back are the same one, and a lone quote would pass for a
    // quoted line.
    if (original.size() > 1) {
      if (original.front() == '"' && original.back() == '"') {
        wholePath = true;
      } else if (IsFileName(original)) {
        wholePath = true;
      } else if (original.back() == ')') {
        std::size_t const open = original.rfind('(');
        wholePath =
            open != std::string::npos && IsFileName(Trimmed(original.substr(open), "()\\/"));
      }
    }
    if (wholePath) {
      // The quotes are removed here, as the colour marks the path instead, and \cf0 keeps the blue
      // from running into the next line.
      line = std::string(kBlue) + Trimmed(line, "\" ") + "\\cf0 ";
    } else {
      line = ColourNumbers(ColourQuotedStrings(ColourParenthesisedPaths(line)));
      // An empty name would match at every position and the loop below would not end.
      if (!name.empty()) {
        std::string const bold = "\\b " + name + "\\b0 ";
        // The search resumes behind the inserted text; starting inside it would find the same name
        // again and wrap it without end.
        for (std::size_t p = line.find(name); p != std::string::npos;
             p = line.find(name, p + bold.size())) {
          line.replace(p, name.size(), bold);
        }
      }
      Underline(line, severalLines);
    }
    WriteEscapes(line);
    // The paragraph mark goes between lines, so there is none before the first or after the last.
    if (i > 0) {
      rtf += "\\par ";
    }
    rtf += line;
  }
  rtf += "}";
  return TString<char>(rtf.c_str());
}
