/*
 * Converts packed time signatures and pitches into rows of editable tokens and back. ValueToTokens
 * fills the row from a number, the user edits the tokens, and TokensToValue reads them again
 * before handing the result to the base class. SlidersToValue and ValueToSlider do the same for
 * slider positions, shifting ranges that do not start at 0. Tokens are found by id, so the ids
 * given out in ValueToTokens must agree with those used by the other three conversions.
 */
#include "framework/valueedit/TMusicEditUnits.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/time/TMusicTiming.h"
#include "framework/graphics/TFont.h"
#include "framework/valueedit/TNumericEditControl.h"
#include "framework/valueedit/TValueEditUnits.h"

#include <cmath>
#include <cstdlib>
#include <cwctype>

namespace {

using WString = TString<unsigned short>;

char const* const kNoteNames[12] = {"A",  "A#", "B", "C",  "C#", "D",
                                    "D#", "E",  "F", "F#", "G",  "G#"};
// The names no further character can extend.
char const* const kCompleteNames[] = {"A#", "B", "C#", "D#", "E", "F#", "G#"};

// Only text is converted to upper case, so name must already be in capitals. Comparing lengths
// first keeps a prefix from matching ("A" is not "A#") and keeps the loop inside both strings.
bool SameName(WString const& text, char const* name) {
  WString const wide(name);
  if (text.GetLength() != wide.GetLength()) {
    return false;
  }
  for (unsigned long i = 0; i < text.GetLength(); ++i) {
    if (std::towupper(text[i]) != static_cast<wint_t>(wide[i])) {
      return false;
    }
  }
  return true;
}

// Drops any fraction from what the token reads, and returns missing if the unit has no token with
// this id. The pitch unit depends on that, because its cents token is not always there.
double TokenValue(TEditUnit const& unit, int id, double missing) {
  TEditToken const* const t = unit.FindToken(id);
  return t ? std::trunc(t->StringToValue(nullptr)) : missing;
}

} // namespace

// --- time signature ----------------------------------------------------------

TTimeSignatureToken::TTimeSignatureToken(TNumericEditUnit& unit, int id, bool isNumerator)
    : TNumberToken(unit, id, 0, false, isNumerator ? 1 : 0, isNumerator ? 16 : 3, 1),
      Numerator(isNumerator) {}

TObject* TTimeSignatureToken::CreateClone(void*) const {
  return new TTimeSignatureToken(*this);
}

TTimeSignatureToken::~TTimeSignatureToken() = default;

// For the denominator, value is an index and the text is 2 << index: 0 shows 2, 1 shows 4, 2 shows
// 8 and 3 shows 16. With clamp, an index outside 0 to 3 moves to the nearer end and the result is
// false; without clamp the result is true whatever the index.
bool TTimeSignatureToken::ValueToString(double value, bool forceMinus, bool clamp, bool format) {
  if (Numerator) {
    return TNumberToken::ValueToString(value, forceMinus, clamp, format);
  }
  long d = static_cast<long>(std::trunc(value));
  bool valid = d >= 0 && d <= 3;
  if (clamp && !valid) {
    d = d < 0 ? 0 : 3;
  }
  // Without clamp, d can still be negative here, and a negative shift count is undefined in C++,
  // so the count is bounded once more.
  SetText(WString(2L << (d < 0 ? 0 : d > 30 ? 30 : d)));
  return clamp ? valid : true;
}

// Undoes ValueToString. A denominator that is no power of two goes to a near one: 8 gives 3 - 1 =
// 2, and 6, with a log2 of about 2.58, also rounds to 3 and gives 2, which is shown as 8.
double TTimeSignatureToken::StringToValue(bool* hasMinus) const {
  double const n = TNumberToken::StringToValue(hasMinus);
  if (Numerator) {
    return static_cast<double>(static_cast<long>(n) & 0xFF);
  }
  // The logarithm has no usable result for zero or a negative number, so these pass through
  // unchanged.
  if (n <= 0) {
    return n;
  }
  return RoundToClosestInteger(std::log2(n)) - 1;
}

TTimeSignatureEditUnit::TTimeSignatureEditUnit(TNumericEditControl& control)
    : TNumericEditUnit(control, false) {}

void TTimeSignatureEditUnit::ValueToTokens(double value) {
  // The tokens are created on the first call only; later calls just rewrite their text. The slash
  // has id -1, so the lookups of 0 and 1 below find the two numbers.
  if (FirstToken() == nullptr) {
    unsigned short const slash[] = {'/', 0};
    AddToken(new TTimeSignatureToken(*this, 0, true));
    AddToken(TStoneToken::Create(*this, -1, slash, kUnitStoneStyle));
    AddToken(new TTimeSignatureToken(*this, 1, false));
  }
  long const v = static_cast<long>(value);
  FindToken(0)->ValueToString(static_cast<double>((v >> 8) & 0xFF), false, false, true);
  FindToken(1)->ValueToString(static_cast<double>(v & 0xFF), false, false, true);
}

// Packs what ValueToTokens unpacked: 6/8 reads as n = 6 and index d = 2, which makes 6 * 256 + 2 =
// 1538.
bool TTimeSignatureEditUnit::TokensToValue(double* value, bool clamp) const {
  long const n = static_cast<long>(TokenValue(*this, 0, 0));
  long const d = static_cast<long>(TokenValue(*this, 1, 0));
  *value = static_cast<double>((n << 8) | (d & 0xFF));
  return TNumericEditUnit::TokensToValue(value, clamp);
}

// The numerator slider starts at 0 while numerators start at 1, hence the + 1. The denominator
// position is already the index and goes into the low byte as it is.
void TTimeSignatureEditUnit::SlidersToValue(TSliderValue const* values, int count,
                                            double* value) const {
  long v = 0;
  for (int i = 0; i < count; ++i) {
    if (values[i].Token == 0) {
      v |= static_cast<long>(values[i].Value + 1) << 8;
    } else if (values[i].Token == 1) {
      v |= values[i].Value;
    }
  }
  *value = static_cast<double>(v);
}

// For 1538 (6/8) the numerator stands at position 5 and the denominator at 2. The - 1 must stay
// matched to the + 1 in SlidersToValue.
bool TTimeSignatureEditUnit::ValueToSlider(double value, int token, long, double* position) const {
  long const v = static_cast<long>(value);
  *position = token == 0 ? static_cast<double>((v >> 8) - 1) : static_cast<double>(v & 0xFF);
  return true;
}

// --- note and sign tokens ----------------------------------------------------

TNoteToken::TNoteToken(TNumericEditUnit& unit, int id)
    : TNumberToken(unit, id, 0, false, 0, 11, 1) {}

TObject* TNoteToken::CreateClone(void*) const {
  return new TNoteToken(*this);
}

TNoteToken::~TNoteToken() = default;

// Returns false for a number outside 0 to 11 but still sets a text: the plain number while the
// unit allows temporary overflow, otherwise the name it wraps to.
bool TNoteToken::ValueToString(double value, bool, bool, bool) {
  long const n = static_cast<long>(std::trunc(value));
  bool const valid = n >= 0 && n <= 11;
  if (!valid && GetUnit().AllowTempOverflow()) {
    SetText(WString(n));
  } else {
    // Adding 12 after the first remainder keeps the table index from being negative: -1 becomes
    // 11, "G#", and 12 becomes 0, "A".
    SetText(WString(kNoteNames[((n % 12) + 12) % 12]));
  }
  return valid;
}

double TNoteToken::StringToValue(bool* hasMinus) const {
  if (hasMinus) {
    *hasMinus = false;
  }
  for (int i = 0; i < 12; ++i) {
    if (SameName(Text, kNoteNames[i])) {
      return i;
    }
  }
  // Reads back the plain number that ValueToString writes during temporary overflow. Otherwise a
  // text that is no note name counts as 0, "A".
  if (GetUnit().AllowTempOverflow()) {
    return std::strtod(Text.to_astr().c_str(), nullptr);
  }
  return 0;
}

// Builds the name in buffer. After "C" it returns Accepted, since "C#" may follow; after "B" or
// "C#" it returns AcceptedGoNext, which lets the control move on to the next token.
TEditToken::ECharResult TNoteToken::ProcessCharacter(unsigned int ch, WString& buffer,
                                                     WString const&) {
  if (ch >= 'a' && ch <= 'z') {
    ch -= 'a' - 'A';
  }
  if (!((ch >= 'A' && ch <= 'G') || ch == '#')) {
    return Rejected;
  }
  // No name is longer than two characters, so a third one starts a new name.
  if (static_cast<int>(buffer.GetLength()) >= 2) {
    buffer.Clear();
  }
  buffer += static_cast<unsigned short>(ch);
  for (char const* name : kCompleteNames) {
    if (SameName(buffer, name)) {
      return AcceptedGoNext;
    }
  }
  return Accepted;
}

TSignToken::TSignToken(TNumericEditUnit& unit, int id, int sign) : TEditToken(unit, id) {
  ValueToString(sign, false, false, true);
}

TObject* TSignToken::CreateClone(void*) const {
  return new TSignToken(*this);
}

TSignToken::~TSignToken() = default;

bool TSignToken::ValueToString(double value, bool, bool, bool) {
  SetText(WString(value < 0 ? "-" : value > 0 ? "+" : ""));
  return true;
}

// An empty text reads as +1, the same as "+", so a zero sign written by ValueToString does not
// come back as zero.
double TSignToken::StringToValue(bool* hasMinus) const {
  bool const minus = Text.GetLength() == 1 && Text[0] == '-';
  if (hasMinus) {
    *hasMinus = minus;
  }
  return minus ? -1 : 1;
}

// Replaces the buffer instead of appending, so the text never holds more than one sign.
TEditToken::ECharResult TSignToken::ProcessCharacter(unsigned int ch, WString& buffer,
                                                     WString const&) {
  if (ch != '-' && ch != '+') {
    return Rejected;
  }
  buffer = WString(ch == '-' ? "-" : "+");
  return Accepted;
}

// --- pitch -------------------------------------------------------------------

TPitchEditUnit::TPitchEditUnit(TNumericEditControl& control, bool withCents)
    : TNumericEditUnit(control, true), WithCents(withCents) {
  SetLogBarGraph(true);
  SetPreferredFocusToken(0);
}

// Rebuilds the whole row each time, because the cents part comes and goes. The focused index is
// therefore read before Clear and restored once the new tokens are in place.
void TPitchEditUnit::ValueToTokens(double value) {
  int const focusedId = GetFocusedTokenIndex();
  bool const focused = NumericControl->HasApparentFocus();
  Clear();
  // The conversion needs a frequency above 0.
  auto noteOf = [](double f, int* note, int* octave, int* cents) {
    FrequencyToNote(f > 0 ? f : 0.000001, note, octave, cents);
  };
  int note = 0;
  int octave = 0;
  int cents = 0;
  noteOf(value, &note, &octave, &cents);
  int lowOctave = 0;
  int highOctave = 0;
  int unused = 0;
  // The octave token gets its limits from the control's own range, so a changed minimum or maximum
  // takes effect at the next rebuild.
  noteOf(NumericControl->MinValue(), &unused, &lowOctave, &unused);
  noteOf(NumericControl->MaxValue(), &unused, &highOctave, &unused);

  TNoteToken* const noteToken = new TNoteToken(*this, 0);
  noteToken->SetSliderStep(1);
  noteToken->ValueToString(note, false, false, true);
  AddToken(noteToken);
  unsigned short const blank[] = {' ', 0};
  AddToken(TStoneToken::Create(*this, -1, blank, kUnitStoneStyle));
  TNumberToken* const octaveToken =
      TNumberToken::Create(*this, 1, 0, true, lowOctave, highOctave, 1);
  octaveToken->SetPlusSignAlways(false);
  octaveToken->SetSliderStep(1);
  octaveToken->ValueToString(octave, false, false, true);
  AddToken(octaveToken);
  // Zero cents are left out of an idle field but shown in a focused one, so that there is a token
  // to type them into.
  if (WithCents && (cents != 0 || focused)) {
    AddToken(TStoneToken::Create(*this, -1, blank, kUnitStoneStyle));
    // From -49 to 50 there are exactly 100 values, one semitone, so no pitch has two spellings: 50
    // above "A" cannot also be written as -50 from "A#".
    TNumberToken* const centsToken = TNumberToken::Create(*this, 2, 0, true, -49, 50, 1);
    centsToken->SetSliderStep(1);
    centsToken->SetFont(&GetFont(FontMedium));
    centsToken->ValueToString(cents, false, false, true);
    AddToken(centsToken);
    TStoneToken* const label =
        TStoneToken::Create(*this, -1, WString(GetStaticString(18031)).c_str(), kUnitStoneStyle);
    label->SetFont(&GetFont(FontMedium));
    label->SelectIfPreviousSelected(true);
    AddToken(label);
  }
  RestoreFocusedToken(focusedId);
}

// With the cents token left out, TokenValue supplies 0, which is the very case in which
// ValueToTokens omits it.
bool TPitchEditUnit::TokensToValue(double* value, bool clamp) const {
  int const note = static_cast<int>(TokenValue(*this, 0, 0));
  int const octave = static_cast<int>(TokenValue(*this, 1, 0));
  int const cents = static_cast<int>(TokenValue(*this, 2, 0));
  *value = VisualToNative(NoteToFrequency(note, octave, cents));
  return TNumericEditUnit::TokensToValue(value, clamp);
}

// Reverses the shifts of ValueToSlider: the octave gets its offset back, and cents positions 0 to
// 99 become -49 to 50.
void TPitchEditUnit::SlidersToValue(TSliderValue const* values, int count, double* value) const {
  int note = 0;
  int octave = 0;
  int cents = 0;
  for (int i = 0; i < count; ++i) {
    switch (values[i].Token) {
    case 0:
      note = values[i].Value;
      break;
    case 1:
      octave = values[i].Value + values[i].Offset;
      break;
    case 2:
      cents = values[i].Value - 49;
      break;
    default:
      break;
    }
  }
  *value = NoteToFrequency(note, octave, cents);
}

bool TPitchEditUnit::ValueToSlider(double value, int token, long offset, double* position) const {
  int note = 0;
  int octave = 0;
  int cents = 0;
  // Uses the same floor as ValueToTokens, since the conversion cannot take zero or a negative
  // frequency.
  FrequencyToNote(value > 0 ? value : 0.000001, &note, &octave, &cents);
  switch (token) {
  case 0:
    *position = note;
    break;
  case 1:
    *position = octave - offset;
    break;
  default:
    *position = cents + 49;
    break;
  }
  return true;
}
