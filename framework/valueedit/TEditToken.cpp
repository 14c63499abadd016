/*
 * Turns typed keys into field text, field text into numbers and back, and field text into coloured
 * runs for painting. In token mode characters gather in a buffer the caller keeps between keys,
 * and Text follows that buffer; in insert mode they go into Text at the control's caret and the
 * change is recorded for undo. For ordinary characters both routes ask the virtual
 * ProcessCharacter what the field takes, and the result code says whether to stay, move on or go
 * back. Caret, selection and colours belong to the edit control reached through the unit, so a
 * token must not outlive its unit.
 */
#include "framework/valueedit/TEditToken.h"

#include "foundation/text/StringUtilities.h"
#include "foundation/text/TStringPattern.h"
#include "framework/graphics/TFont.h"
#include "framework/valueedit/TEditControl.h"
#include "framework/valueedit/TEditUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using WString = TString<unsigned short>;

WString Widen(char const* text) {
  return WString(text);
}

unsigned short const kBlanks[] = {' ', '\t', 0};
// A field that has been emptied holds this one blank instead of no text; IsSingleSpace recognises
// that state.
unsigned short const kSpace[] = {' ', 0};

bool IsSingleSpace(WString const& s) {
  return s.GetLength() == 1 && s[0] == ' ';
}

// Takes its argument by value, so the caller's string keeps its blanks.
WString WithoutSpaces(WString s) {
  s.StripChar(' ');
  return s;
}

// Where a colour entry matches text from start: [*begin, *end), false when
// nothing more matches.
bool FindColourMatch(TColoredToken const& entry, WString const& text, long start, long* begin,
                     long* end) {
  bool const caseSensitive = (entry.Flags & TColoredToken::CaseInsensitive) == 0;
  long const length = static_cast<long>(text.GetLength());
  if (start >= length) {
    return false;
  }
  // A set entry matches one character at a time, so the caller's loop comes back for each further
  // hit.
  if (entry.Flags & TColoredToken::AnyOfSet) {
    for (long i = start; i < length; ++i) {
      for (unsigned short const* c = entry.Characters; *c; ++c) {
        if (text[i] == *c) {
          *begin = i;
          *end = i + 1;
          return true;
        }
      }
    }
    return false;
  }
  // The search gets a pointer moved on by start, so matchStart counts from there and start is
  // added back: start 4 and matchStart 2 give begin 6. A length of zero or less counts as no
  // match.
  if (entry.Flags & TColoredToken::Pattern) {
    long matchStart = 0;
    long const matched =
        FindPattern(text.c_str() + start, entry.Characters, caseSensitive, &matchStart);
    if (matched <= 0) {
      return false;
    }
    *begin = start + matchStart;
    *end = *begin + matched;
    return true;
  }
  // Find is given start as an index into the whole text, so its result needs no shift, unlike the
  // pattern case.
  long const found = text.Find(entry.Characters, start, caseSensitive);
  if (found < 0) {
    return false;
  }
  *begin = found;
  *end = found + static_cast<long>(WString(entry.Characters).GetLength());
  return true;
}

// The look of one character. Neighbours that are equal in all three fields are painted as one
// element.
struct TRunColour {
  TColor Background;
  TColor Text;
  bool Bold;
  bool operator==(TRunColour const& o) const {
    return Background == o.Background && Text == o.Text && Bold == o.Bold;
  }
};

} // namespace

// --- TEditToken --------------------------------------------------------------

TEditToken::TEditToken(TEditUnit& unit, int id) : Id(id), Unit(&unit) {}

TEditToken::TEditToken(TEditUnit& unit, int id, TString<unsigned short> const& text)
    : Id(id), Text(text), Unit(&unit) {}

// Unit, Font and ColorTable are copied as pointers, so a clone shares them with its source; the
// token frees none of them.
TEditToken::TEditToken(TEditToken const& other)
    : TListElement(other), Id(other.Id), Text(other.Text), Unit(other.Unit), Font(other.Font),
      Visible(other.Visible), SelectIfPrevious(other.SelectIfPrevious),
      ColorTable(other.ColorTable), MaxLength(other.MaxLength) {}

TEditToken::~TEditToken() = default;

// Each token class overrides this, so that cloning through a base pointer keeps the class and its
// extra fields. The caller receives a newly allocated object.
TObject* TEditToken::CreateClone(void*) const {
  return new TEditToken(*this);
}

// A plain token has no number to show: Text stays as it is and the value is reported as not valid.
bool TEditToken::ValueToString(double, bool, bool, bool) {
  return false;
}

double TEditToken::StringToValue(bool* hasMinus) const {
  if (hasMinus) {
    *hasMinus = false;
  }
  return 0;
}

TEditControl& TEditToken::EditControl() const {
  return Unit->EditControl();
}

bool TEditToken::InsertMode() const {
  return Unit->InsertMode();
}

// Null unless this token has the focus and the control's selection is not empty.
TInterval<int> const* TEditToken::ControlSelection() const {
  return Unit->ControlSelection(this);
}

bool TEditToken::IsFirstEditableToken() const {
  return Unit->IsFirstEditableToken(this);
}

// The first flag that applies decides, in the order disabled, typed, focused, invalid.
// ColorInvalid also changes the typed and focused cases: typed with invalid keeps the black
// background but takes the invalid text colour. A disabled token looks the same whether it is
// valid or not.
void TEditToken::GetColors(TColor* background, TColor* text, long flags) const {
  TEditControl const& c = EditControl();
  bool const invalid = (flags & ColorInvalid) != 0;
  if (flags & ColorDisabled) {
    *background = c.DisabledBackgroundColor;
    *text = c.DisabledTextColor;
  } else if (flags & ColorTyped) {
    *background = TColor::Black;
    *text = invalid ? c.InvalidFocusedTextColor : TColor(RGB(255, 255, 0));
  } else if (flags & ColorFocused) {
    *background = invalid ? c.InvalidFocusedBackgroundColor : c.FocusedBackgroundColor;
    *text = invalid ? c.InvalidFocusedTextColor : c.FocusedTextColor;
  } else if (invalid) {
    *background = c.InvalidBackgroundColor;
    *text = c.InvalidTextColor;
  } else {
    *background = c.BackgroundColor;
    *text = IsEditable() ? c.GetTextColor() : TColor(RGB(128, 0, 128));
  }
}

// The token's own font wins even when bold is asked for, so bold colour entries change the weight
// just for tokens without a font.
TFont const& TEditToken::RunFont(bool bold) const {
  if (Font) {
    return *Font;
  }
  return GetFont(bold ? FontGuiBold : FontGui);
}

// Works out a look for each character first, from the base colours, then the colour table, then
// the selection, and afterwards joins equal neighbours into elements. The later layers overwrite
// the earlier ones, so their order matters.
void TEditToken::CreateGraphicElement(TLinePainting& painting, TEditToken* owner, int flags,
                                      int caret, TInterval<int> const* selection, int width,
                                      EAbsolutePosition alignment) {
  TColor background;
  TColor text;
  GetColors(&background, &text, flags);
  TColor selectionBackground;
  TColor selectionText;
  // Adding ColorFocused gives the selection the focus colours, unless the disabled or typed flag
  // is set too, as GetColors tests those first.
  GetColors(&selectionBackground, &selectionText, flags | ColorFocused);
  WString s = Text;
  // Gives a caret behind the last character something to stand on, because a run takes the caret
  // when it lies before the run's end. Text "12" with caret 2 is painted as "12 ", whose run [0,
  // 3) holds the caret. Text itself is not changed.
  if (InsertMode() && caret == static_cast<int>(s.GetLength())) {
    s += ' ';
  }
  int const length = static_cast<int>(s.GetLength());
  std::vector<TRunColour> colours(static_cast<std::size_t>(length),
                                  TRunColour{background, text, false});
  if (ColorTable && (flags & ColorDisabled) == 0) {
    // Where entries overlap, the one further down the table wins, as it writes over the earlier
    // colours.
    for (TColoredToken const* entry = ColorTable; entry->Characters; ++entry) {
      long start = 0;
      long begin = 0;
      long end = 0;
      // The end > begin test stops the loop on an empty match, which would leave start where it is
      // and repeat without end.
      while (FindColourMatch(*entry, s, start, &begin, &end) && end > begin) {
        // None as an entry's background lets the token's current background show through, so focus
        // and error colours stay visible behind coloured text.
        TColor const back = entry->Background == TColor::None ? background : entry->Background;
        for (long i = begin; i < end && i < length; ++i) {
          colours[static_cast<std::size_t>(i)] =
              TRunColour{back, entry->Text, (entry->Flags & TColoredToken::Bold) != 0};
        }
        start = end;
      }
    }
  }
  // Runs after the colour table so that selected text shows the selection colours; Bold is left as
  // the table set it. The bounds are clamped because they index the colours directly.
  if (selection && !selection->IsEmpty()) {
    for (int i = std::max(0, selection->Start); i < std::min(length, selection->End); ++i) {
      colours[static_cast<std::size_t>(i)].Background = selectionBackground;
      colours[static_cast<std::size_t>(i)].Text = selectionText;
    }
  }
  // Even an empty text yields one element, so the token still has an Owner entry in the painting.
  if (length == 0) {
    TTextElement* const element =
        TTextElement::Create(s, RunFont(false), background, text, width, alignment);
    element->Owner = owner;
    painting.Add(element);
    return;
  }
  int runStart = 0;
  // Goes one step past the last character so that the final run is written as well. With looks A A
  // B, i = 2 writes [0, 2) and i = 3 writes [2, 3).
  for (int i = 1; i <= length; ++i) {
    if (i < length &&
        colours[static_cast<std::size_t>(i)] == colours[static_cast<std::size_t>(runStart)]) {
      continue;
    }
    TRunColour const& run = colours[static_cast<std::size_t>(runStart)];
    TTextElement* const element = TTextElement::Create(
        s.GetRange(static_cast<unsigned long>(runStart), static_cast<unsigned long>(i - runStart)),
        RunFont(run.Bold), run.Background, run.Text, width, alignment);
    element->Owner = owner;
    // Lets the unit's hit test turn a position inside this element back into an index in the whole
    // token text.
    element->StartIndex = runStart;
    painting.Add(element);
    // The position handed over counts from the start of the element. A caret of -1, meaning none,
    // fits no run.
    if (caret >= runStart && caret < i) {
      painting.SetCaretPosition(element, caret - runStart);
    }
    runStart = i;
  }
}

TEditToken::ECharResult TEditToken::OnNewCharacter(unsigned int ch, WString& buffer) {
  // With nothing typed yet, Backspace edits the shown text: Text "12" and an empty buffer give "1"
  // and Accepted. The next Backspace removes the last character, leaves a single blank and answers
  // GoPrevious.
  if (ch == VK_BACK) {
    if (buffer.IsEmpty()) {
      buffer = Text;
    }
    if (!buffer.IsEmpty()) {
      buffer.CutRight(1);
      if (buffer.IsEmpty()) {
        buffer = kSpace;
      }
      Text = buffer;
    }
    return buffer.IsEmpty() || IsSingleSpace(buffer) ? GoPrevious : Accepted;
  }
  // Text is replaced just when the buffer changed, so a key that merely ends the field, such as a
  // separator in a number token, leaves the shown value alone.
  WString const before = buffer;
  ECharResult const result = ProcessCharacter(ch, buffer, Text);
  if (!AreEqual(buffer, before)) {
    Text = buffer;
  }
  return result;
}

// Needs 0 <= start <= end <= length: the bounds are not checked here, and a negative one would
// turn huge in the unsigned casts. The removed text is copied and recorded before the cut, while
// it can still be read.
void TEditToken::CutRange(int start, int end) {
  WString const removed =
      Text.GetRange(static_cast<unsigned long>(start), static_cast<unsigned long>(end - start));
  EditControl().RecordAction(TEditControl::ActionDelete, Id, TInterval<int>(start, end), removed);
  Text.CutRange(static_cast<unsigned long>(start),
                TLength(static_cast<unsigned long>(end - start)));
}

// Edits Text at the control's caret. A selection is replaced or deleted as a whole; without one,
// Backspace takes the character before the caret and Delete the one after it. NotHandled tells the
// caller that the key had nothing to act on here.
TEditToken::ECharResult TEditToken::OnNewCharacter(unsigned int ch, bool isKey) {
  TEditControl& control = EditControl();
  int const c = control.GetCaretPosition();
  int const length = static_cast<int>(Text.GetLength());
  TInterval<int> const sel = control.GetSelection();
  bool const hasSelection = !sel.IsEmpty();
  if (isKey) {
    if (ch == VK_BACK) {
      if (hasSelection) {
        CutRange(sel.Start, std::min(sel.End, length));
        control.SetCaretPosition(sel.Start);
      } else if (c > 0 && c <= length) {
        CutRange(c - 1, c);
        control.SetCaretPosition(c - 1);
      } else if (c == 0) {
        // At the left edge nothing in this token can be deleted. The first editable token reports
        // that; the others just ask the control to move the caret one step back.
        if (IsFirstEditableToken()) {
          return NotHandled;
        }
        control.MoveCaretPosition(-1, false, false);
      }
      return Accepted;
    }
    if (ch == VK_DELETE) {
      if (Text.IsEmpty()) {
        return NotHandled;
      }
      if (hasSelection) {
        CutRange(sel.Start, std::min(sel.End, length));
        control.SetCaretPosition(sel.Start);
      } else if (c >= length) {
        return NotHandled;
      } else {
        CutRange(c, c + 1);
      }
      return Accepted;
    }
    return Accepted;
  }
  int const p = hasSelection ? sel.Start : c;
  // The text before the insertion point serves as the buffer, so ProcessCharacter appends exactly
  // where the character belongs. Text "abcd" with caret 2 and 'x' turns "ab" into "abx"; with the
  // rest "cd" Text becomes "abxcd" and the caret 3.
  WString prefix = Text.GetLeft(static_cast<unsigned long>(std::min(p, length)));
  ECharResult const result = ProcessCharacter(ch, prefix, Text);
  // Must come before the recording below, so that a refused character leaves no undo entry and
  // keeps the selection.
  if (result == Rejected) {
    return result;
  }
  WString rest;
  if (hasSelection) {
    int const end = std::min(sel.End, length);
    // The entry holds the range of the new character and the text it replaces, which has to be
    // read before Text is rebuilt.
    control.RecordAction(TEditControl::ActionInsert, Id, TInterval<int>(sel.Start, sel.Start + 1),
                         Text.GetRange(static_cast<unsigned long>(sel.Start),
                                       static_cast<unsigned long>(end - sel.Start)));
    rest = Text.GetFrom(static_cast<unsigned long>(end));
    control.SetSelection(TInterval<int>());
  } else {
    control.RecordAction(TEditControl::ActionInsert, Id, TInterval<int>(c, c + 1), WString());
    rest = Text.GetFrom(static_cast<unsigned long>(std::min(p, length)));
  }
  Text = prefix + rest;
  // Inserting in the middle pushes characters out at the end: with MaxLength 4, "abxcd" becomes
  // "abxc". A negative MaxLength means no limit.
  if (MaxLength >= 0 && static_cast<int>(Text.GetLength()) > MaxLength) {
    Text.CutFrom(static_cast<unsigned long>(MaxLength));
  }
  control.SetCaretPosition(p + 1);
  return result;
}

// Refuses control characters and a buffer that is already full. The character that fills it is
// still taken and answers AcceptedGoNext: with MaxLength 3, "ab" plus 'c' moves on, while a
// further 'd' is rejected.
TEditToken::ECharResult TEditToken::ProcessCharacter(unsigned int ch, WString& buffer,
                                                     WString const&) {
  if (ch < 32) {
    return Rejected;
  }
  if (MaxLength >= 0 && static_cast<int>(buffer.GetLength()) >= MaxLength) {
    return Rejected;
  }
  buffer += static_cast<unsigned short>(ch);
  return MaxLength >= 0 && static_cast<int>(buffer.GetLength()) == MaxLength ? AcceptedGoNext
                                                                             : Accepted;
}

void TEditToken::ClearFocusedToken() {
  Text = kSpace;
}

int TEditToken::ComputeMaxCharacters() const {
  return static_cast<int>(Text.GetLength());
}

// --- TNumberToken ------------------------------------------------------------

TNumberToken::TNumberToken(TEditUnit& unit, int id, unsigned short fill, bool signAllowed,
                           double minimum, double maximum, int minimumStep)
    : TEditToken(unit, id), Fill(fill), SignAllowed(signAllowed), Grouping(false), Minimum(minimum),
      Maximum(maximum), MinStep(minimumStep) {}

TNumberToken* TNumberToken::Create(TEditUnit& unit, int id, unsigned short fill, bool signAllowed,
                                   double minimum, double maximum, int minimumStep) {
  return new TNumberToken(unit, id, fill, signAllowed, minimum, maximum, minimumStep);
}

TObject* TNumberToken::CreateClone(void*) const {
  return new TNumberToken(*this);
}

void TNumberToken::SetMinMax(double minimum, double maximum) {
  Minimum = minimum;
  Maximum = maximum;
}

// Radix 10 rounds to a whole number while other radixes cut the fraction off: 12.7 gives "13" in
// radix 10 and "C" in radix 16. The sign is left to the callers, which pass the absolute value.
WString TNumberToken::Digits(double magnitude) const {
  char digits[80];
  if (Radix == 10) {
    std::snprintf(digits, sizeof digits, "%.0lf", magnitude);
  } else {
    // A radix other than 10 shows whole numbers only.
    unsigned long long n = static_cast<unsigned long long>(std::trunc(magnitude));
    char reversed[80];
    int count = 0;
    // The lowest digit comes out first, hence the reversed copy below: 26 in radix 16 gives 'A',
    // then '1', and reads "1A". Testing at the end lets 0 produce "0", and stopping at 79 keeps
    // room for the terminator. Radix must be at least 2.
    do {
      int const d = static_cast<int>(n % static_cast<unsigned>(Radix));
      reversed[count++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
      n /= static_cast<unsigned>(Radix);
    } while (n != 0 && count < 79);
    for (int i = 0; i < count; ++i) {
      digits[i] = reversed[count - 1 - i];
    }
    digits[count] = 0;
  }
  return Widen(digits);
}

// The longer of the two range ends sets the width, with a minus counted as a character: -5 to 120
// gives max(2, 3) = 3. Offset is included because it is part of what is shown; grouping blanks are
// not counted.
int TNumberToken::ComputeMaxCharacters() const {
  auto text = [this](double v) {
    double const shown = Radix == 10 ? v + Offset : std::trunc(v) + Offset;
    WString s = Digits(std::fabs(shown));
    if (shown < 0) {
      s.Prepend('-');
    }
    return static_cast<int>(s.GetLength());
  };
  return std::max(text(Minimum), text(Maximum));
}

// MaxLength doubles as the cache, with -1 for not computed yet. A length given through
// SetMaxLength beforehand is used in place of the computed one.
int TNumberToken::GetMaxDigits() {
  if (MaxLength == -1) {
    MaxLength = ComputeMaxCharacters();
  }
  return MaxLength;
}

// With clamp an out-of-range value is replaced by the nearer end and counts as valid; without it
// the value is still written to Text but the answer is false. The format flag adds sign, fill and
// grouping, and without it the plain digits appear with at most a minus.
bool TNumberToken::ValueToString(double value, bool forceMinus, bool clamp, bool format) {
  bool valid = true;
  if (value < Minimum) {
    if (clamp) {
      value = Minimum;
    } else {
      valid = false;
    }
  } else if (value > Maximum) {
    if (clamp) {
      value = Maximum;
    } else {
      valid = false;
    }
  }
  WString text;
  if (format) {
    // forceMinus keeps a minus in front of zero, giving "-0", which the number alone could not
    // express.
    bool const negative = value < 0 || std::isnan(value) || (forceMinus && value == 0);
    double const shown = Radix == 10 ? value + Offset : std::trunc(value) + Offset;
    WString digits = Digits(std::fabs(shown));
    // Counted before grouping, so that the blanks between groups do not use up fill places.
    int const digitCount = static_cast<int>(digits.GetLength());
    if (Grouping && digitCount > 3) {
      digits.SetNiceInteger();
    }
    if (SignAllowed && value > 0 && PlusSignAlways) {
      text = Widen("+");
    } else if (negative) {
      text = Widen("-");
    }
    if (Fill != 0) {
      // The fill goes between sign and digits, and a range reaching below zero keeps one place
      // back for the sign. Fill '0' with 0 to 59 shows 7 as "07"; with -99 to 99 the width is 3,
      // so 3 - 1 - 1 = 1 fill gives "+07" when the plus is shown.
      int const fills = GetMaxDigits() - digitCount - (Minimum < 0 ? 1 : 0);
      if (fills > 0) {
        text.Append(Fill, static_cast<unsigned long>(fills));
      }
    }
    text += digits;
  } else {
    double const shown = Radix == 10 ? value + Offset : std::trunc(value) + Offset;
    text = Digits(std::fabs(shown));
    if (shown < 0) {
      text.Prepend('-');
    }
  }
  if (!AreEqual(text, Text)) {
    Text = text;
  }
  return valid;
}

double TNumberToken::StringToValue(bool* hasMinus) const {
  WString text = Text;
  // Conversion would stop at the first blank between digits and read "1 234" as 1.
  if (Grouping) {
    text.StripChar(' ');
  }
  if (hasMinus) {
    *hasMinus = text.Contains(static_cast<unsigned short>('-'));
  }
  TString<char> const narrow = text.to_astr();
  double value = 0;
  if (Radix == 10) {
    value = std::strtod(narrow.c_str(), nullptr);
  } else {
    value = static_cast<double>(std::strtoll(narrow.c_str(), nullptr, Radix));
  }
  // Undoes the shift made for display: with Offset 1, value 0 is shown as "1" and reads back as 0.
  // Text without digits converts to 0 before the shift.
  return value - Offset;
}

// Both ends belong to the range. A blank field counts as 0 less Offset, so with 1 to 12 and no
// offset it is invalid.
bool TNumberToken::IsValid() const {
  double const value = StringToValue(nullptr);
  return Minimum <= value && value <= Maximum;
}

void TNumberToken::CreateGraphicElement(TLinePainting& painting, TEditToken* owner, int flags,
                                        int caret, TInterval<int> const* selection, int width,
                                        EAbsolutePosition alignment) {
  if (Fill != 0) {
    alignment = static_cast<EAbsolutePosition>(PosBottom | PosRight);
    width = -1;
    // Blank fill reserves the width of the longest number, measured in zeros of the token's font,
    // so that neighbouring fields stay put as digits come and go.
    if (Fill == ' ') {
      WString const zeros(static_cast<unsigned short>('0'),
                          TCount(static_cast<unsigned long>(std::max(0, GetMaxDigits()))));
      HDC const screen = ::GetDC(nullptr);
      // Measuring uses the font selected into the device context; the previous one has to be
      // selected again before the context is released.
      HGDIOBJ const old = ::SelectObject(screen, static_cast<HFONT>(RunFont(false)));
      TString<char> const narrow = zeros.to_astr();
      SIZE extent{};
      ::GetTextExtentPoint32A(screen, narrow.c_str(), static_cast<int>(narrow.GetLength()),
                              &extent);
      ::SelectObject(screen, old);
      ::ReleaseDC(nullptr, screen);
      width = extent.cx;
    }
  }
  TEditToken::CreateGraphicElement(painting, owner, flags, caret, selection, width, alignment);
}

TEditToken::ECharResult TNumberToken::OnNewCharacter(unsigned int ch, WString& buffer) {
  // A blank left by an earlier Backspace is dropped, so the next digit starts the buffer instead
  // of following the blank.
  buffer.Trim(kBlanks);
  if (!IsSingleSpace(Text)) {
    Text.StripChar(' ');
  }
  ECharResult const result = TEditToken::OnNewCharacter(ch, buffer);
  if (!IsSingleSpace(buffer)) {
    buffer.StripChar(' ');
  }
  // Just the shown text is regrouped. The buffer stays without blanks, because ProcessCharacter
  // compares its length with the digit count.
  if (Grouping && !IsSingleSpace(Text)) {
    Text = WithoutSpaces(Text);
    Text.SetNiceInteger();
  }
  return result;
}

// Removes the blank that marks an empty field before a character goes in, so it does not end up
// beside the digit.
TEditToken::ECharResult TNumberToken::OnNewCharacter(unsigned int ch, bool isKey) {
  if (!isKey && IsSingleSpace(Text)) {
    Text.Clear();
  }
  return TEditToken::OnNewCharacter(ch, isKey);
}

TEditToken::ECharResult TNumberToken::ProcessCharacter(unsigned int ch, WString& buffer,
                                                       WString const&) {
  if (ch >= 'a' && ch <= 'z') {
    ch -= 'a' - 'A';
  }
  bool const digit = ch >= '0' && ch <= '9';
  bool const hex = Radix == 16 && ch >= 'A' && ch <= 'F';
  bool const sign = ch == '-' || (ch == '+' && SignAllowed);
  if (digit || hex || sign) {
    int const max = GetMaxDigits();
    // A full buffer starts again, and so does a sign, which has to come first. With room for 2,
    // "1" plus '2' gives "12" and moves on; a '5' typed onto "12" gives "5" and stays.
    if (static_cast<int>(buffer.GetLength()) >= max || sign) {
      buffer.Clear();
    }
    buffer += static_cast<unsigned short>(ch);
    return static_cast<int>(buffer.GetLength()) >= max ? AcceptedGoNext : Accepted;
  }
  // Separators end the field early without entering the buffer, so in "7:30" the colon moves on
  // after one digit.
  switch (ch) {
  case ',':
  case '.':
  case '/':
  case ':':
  case ';':
    return AcceptedGoNext;
  default:
    return Rejected;
  }
}

// --- TStoneToken -------------------------------------------------------------

TStoneToken::TStoneToken(TEditUnit& unit, int id, unsigned short const* text, EStyle style)
    : TEditToken(unit, id, WString(text)), Style(style) {}

TStoneToken* TStoneToken::Create(TEditUnit& unit, int id, unsigned short const* text,
                                 EStyle style) {
  return new TStoneToken(unit, id, text, style);
}

TObject* TStoneToken::CreateClone(void*) const {
  return new TStoneToken(*this);
}
