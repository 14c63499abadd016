/*
 * Builds ready-made value fields on top of the numeric and string edit controls. A numeric field
 * takes its limits and starting value, then shows that value through an edit unit. The time, level
 * and frequency fields pick the unit in SelectEditUnit, which their constructors call too and
 * which refills the new unit from Value. The path fields are text fields whose action button opens
 * a chooser and writes the choice back. The unit menus for levels and frequencies live in two
 * tables shared by the whole process, whose names are rewritten whenever a record is
 * default-constructed.
 */
#include "framework/valueedit/TValueEditors.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessages.h"
#include "framework/valueedit/FolderChooser.h"
#include "framework/valueedit/TMusicEditUnits.h"
#include "framework/valueedit/TTimeEditUnits.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"

#include <cmath>
#include <initializer_list>

namespace {

using WString = TString<unsigned short>;

// The ids are the ones TAudioLevelEditControl::SelectEditUnit compares with, and the entry with id
// 0 ends the table. NameGerms fills the names by position, so a reordered table needs its list of
// message ids reordered too.
TEditUnitGerm gLevelGerms[] = {{1, ""}, {2, ""}, {0, nullptr}};
// By position these are hertz, pitch, period time, period measures and period samples.
// SelectEditUnit compares the first two ids whole and tests the others for unit bits.
TEditUnitGerm gFrequencyGerms[] = {{16, ""},       {32, ""}, {0x7C1, ""},
                                   {0x800008, ""}, {4, ""},  {0, nullptr}};

// The menu names come from the string file each time a record is made, so
// that a language change shows.
void NameGerms(TEditUnitGerm* germs, std::initializer_list<int> ids) {
  // The position in the id list picks the entry, with no check against the table's end. A list
  // must therefore be no longer than the entries before the terminator: two for levels, five for
  // frequencies.
  int i = 0;
  for (int id : ids) {
    // The table is shared, so this renames the entries for older records that point to it as well.
    // Copying a record does not come through here and keeps the names as they are.
    germs[i++].MenuName = GetStaticString(id);
  }
}

// A template because the three attribute records are unrelated types that merely use the same
// field names. The caller passes its own Minimum and Maximum members as the two references.
template <class A>
void TakeRecord(TNumericEditControl& control, A const& attr, double& min, double& max) {
  // The limits go in first, so that SetInitialValue and SetDefault run with the record's range
  // already in place.
  min = attr.Minimum;
  max = attr.Maximum;
  // No unit is installed yet at this point. The value reaches the display when SelectEditUnit
  // hands Value to the unit it makes.
  control.SetInitialValue(attr.Value);
  control.SetDefault(attr.Default);
}

} // namespace

// --- real number and hex -----------------------------------------------------

TRealNumberEditControl::TRealNumberEditControl(TWindow* parent, int id,
                                               unsigned short const* suffix, double value,
                                               double minimum, double maximum, int decimals)
    : TNumericEditControl(parent, id, 0) {
  SelectsWholeOnFocus = true;
  Minimum = minimum;
  Maximum = maximum;
  // Here the unit exists before the initial value is set, the reverse of the record-based
  // controls, which set the value first and fill the unit afterwards in SelectEditUnit.
  SetUnit(new TRealNumberEditUnit(*this, decimals, suffix));
  SetInitialValue(value);
}

TRealNumberEditControl::TRealNumberEditControl(TWindow* parent, int id, TRect const& rect,
                                               unsigned short const* suffix, double value,
                                               double minimum, double maximum, int decimals)
    : TNumericEditControl(parent, id, rect, 0) {
  SelectsWholeOnFocus = true;
  Minimum = minimum;
  Maximum = maximum;
  SetUnit(new TRealNumberEditUnit(*this, decimals, suffix));
  SetInitialValue(value);
}

TRealNumberEditControl* TRealNumberEditControl::New(TWindow* parent, int id,
                                                    unsigned short const* suffix, double value,
                                                    double minimum, double maximum, int decimals) {
  return new TRealNumberEditControl(parent, id, suffix, value, minimum, maximum, decimals);
}

TRealNumberEditControl* TRealNumberEditControl::New(TWindow* parent, int id, TRect const& rect,
                                                    unsigned short const* suffix, double value,
                                                    double minimum, double maximum, int decimals) {
  return new TRealNumberEditControl(parent, id, rect, suffix, value, minimum, maximum, decimals);
}

THexEditControl::THexEditControl(TWindow* parent, int id, long value, long minimum, long maximum,
                                 EHexStyle style, int spare)
    : TNumericEditControl(parent, id, 0) {
  // A Windows long has 32 bits and a double holds integers exactly up to 53 bits, so limits and
  // value pass through the double-based control without rounding.
  Minimum = static_cast<double>(minimum);
  Maximum = static_cast<double>(maximum);
  SetUnit(new THexEditUnit(*this, style, spare));
  SetInitialValue(static_cast<double>(value));
}

THexEditControl::THexEditControl(TWindow* parent, int id, TRect const& rect, long value,
                                 long minimum, long maximum, EHexStyle style, int spare)
    : TNumericEditControl(parent, id, rect, 0) {
  Minimum = static_cast<double>(minimum);
  Maximum = static_cast<double>(maximum);
  SetUnit(new THexEditUnit(*this, style, spare));
  SetInitialValue(static_cast<double>(value));
}

THexEditControl* THexEditControl::New(TWindow* parent, int id, long value, long minimum,
                                      long maximum, EHexStyle style, int spare) {
  return new THexEditControl(parent, id, value, minimum, maximum, style, spare);
}

THexEditControl* THexEditControl::New(TWindow* parent, int id, TRect const& rect, long value,
                                      long minimum, long maximum, EHexStyle style, int spare) {
  return new THexEditControl(parent, id, rect, value, minimum, maximum, style, spare);
}

// --- time --------------------------------------------------------------------

TTimeEditControl::TTimeEditControl(TWindow* parent, TAttr const& attr)
    : TNumericEditControl(parent, attr.Id, 0), Attr(attr) {
  // From here on the copy in Attr is read, not the caller's record, which may be a temporary. The
  // copy is shallow: what Metrics points to must stay alive as long as units can be selected.
  TakeRecord(*this, Attr, Minimum, Maximum);
  // Called from a constructor, this runs the version of this class even if a further derived class
  // overrides it. Attr has to be copied before, as the method reads Attr.Metrics.
  SelectEditUnit(static_cast<int>(Attr.Unit), false);
  InitUnitGerms(Attr.Germs);
}

TTimeEditControl::TTimeEditControl(TWindow* parent, TRect const& rect, TAttr const& attr)
    : TNumericEditControl(parent, attr.Id, rect, 0), Attr(attr) {
  TakeRecord(*this, Attr, Minimum, Maximum);
  SelectEditUnit(static_cast<int>(Attr.Unit), false);
  InitUnitGerms(Attr.Germs);
}

TTimeEditControl* TTimeEditControl::New(TWindow* parent, TAttr const& attr) {
  return new TTimeEditControl(parent, attr);
}

TTimeEditControl* TTimeEditControl::New(TWindow* parent, TRect const& rect, TAttr const& attr) {
  return new TTimeEditControl(parent, rect, attr);
}

// Swaps the display unit while Value stays the same number. Without metrics no unit is made and
// the control is left with a null one. The bits are tested in the order timecode, clock, samples,
// measure, so an id that carries several of them gets the first match.
void TTimeEditControl::SelectEditUnit(int unitId, bool notify) {
  TNumericEditUnit* unit = nullptr;
  if (Attr.Metrics) {
    TTimeMetrics const& metrics = *Attr.Metrics;
    if (unitId & kTimeUnitTimecode) {
      unit = new TTimecodeEditUnit(*this, metrics, unitId);
    } else if (unitId & kTimeUnitClock) {
      unit = new TTimeEditUnit(*this, metrics, unitId);
    } else if (unitId & kTimeUnitSamples) {
      // Samples are shown without decimals. The suffix string is a temporary that ends with this
      // statement; the unit keeps its suffix in a TString of its own.
      unit = new TRealNumberEditUnit(*this, 0, WString("smp").c_str());
    } else if (unitId & kTimeUnitMeasure) {
      unit = new TMeasureEditUnit(*this, metrics, unitId);
    }
  }
  // Both references to the unit move together, also when the new one is null. Were one left
  // behind, the numeric code and the general edit code would work on different units.
  NumericUnit = unit;
  SetEditUnit(unit);
  // A new unit has no tokens for the current number yet, so it is filled from Value. Unit ids that
  // match nothing skip this step.
  if (unit) {
    unit->ValueToTokens(Value);
  }
  // The base version comes last, so it sees the new unit installed and filled when it handles the
  // id and the notify flag.
  TNumericEditControl::SelectEditUnit(unitId, notify);
}

// --- time signature ----------------------------------------------------------

TTimeSignatureEditControl::TTimeSignatureEditControl(TWindow* parent, int id, int numerator,
                                                     int denominator)
    : TNumericEditControl(parent, id, 0) {
  Init(numerator, denominator);
}

TTimeSignatureEditControl::TTimeSignatureEditControl(TWindow* parent, int id, TRect const& rect,
                                                     int numerator, int denominator)
    : TNumericEditControl(parent, id, rect, 0) {
  Init(numerator, denominator);
}

TTimeSignatureEditControl* TTimeSignatureEditControl::New(TWindow* parent, int id, int numerator,
                                                          int denominator) {
  return new TTimeSignatureEditControl(parent, id, numerator, denominator);
}

TTimeSignatureEditControl* TTimeSignatureEditControl::New(TWindow* parent, int id,
                                                          TRect const& rect, int numerator,
                                                          int denominator) {
  return new TTimeSignatureEditControl(parent, id, rect, numerator, denominator);
}

// Packs a signature into one number: the numerator above bit 8, and below it the base-2 logarithm
// of the denominator less one. 4/4 becomes 4 * 256 + 1 = 1025. A denominator between two powers of
// two goes to the one nearest by logarithm: 6 has log2 of 2.58, rounded to 3, stored as 2 and read
// back as 8.
void TTimeSignatureEditControl::Init(int numerator, int denominator) {
  // The limits are packed numbers too: 256 is 1/2, and 4099 = 16 * 256 + 3 is 16/16. Since the
  // numerator sits in the higher bits, they compare by numerator first and by denominator second.
  Minimum = 256;
  Maximum = 4099;
  long const d =
      static_cast<long>(RoundToClosestInteger(std::log2(denominator > 0 ? denominator : 1))) - 1;
  SetUnit(new TTimeSignatureEditUnit(*this));
  SetInitialValue(static_cast<double>((static_cast<long>(numerator) << 8) | (d & 0xFF)));
}

// Reads what the tokens show now, digits still being typed included, without clamping and without
// storing anything in Value. A control without a unit falls back on Value.
void TTimeSignatureEditControl::GetValue(int* numerator, int* denominator) {
  double v = Value;
  if (NumericUnit) {
    NumericUnit->TokensToValue(&v, false);
  }
  // Undoes the packing of Init. 6/8 is stored as 6 * 256 + 2 = 1538: the upper part gives 6, and 2
  // shifted left by 2 gives 8.
  unsigned long const packed = static_cast<unsigned long>(v);
  *numerator = static_cast<int>((packed >> 8) & 0xFF);
  *denominator = 2 << (packed & 0xFF);
}

// --- audio level -------------------------------------------------------------

TAudioLevelEditControl::TAttr::TAttr() : Minimum(std::ldexp(1.0, -24)), Germs(gLevelGerms) {
  // The order follows gLevelGerms: id 1 is decibels, id 2 percent.
  NameGerms(gLevelGerms, {kMsgDecibelsUnitName, kMsgPercentUnitName});
}

TAudioLevelEditControl::TAudioLevelEditControl(TWindow* parent, TAttr const& attr)
    : TNumericEditControl(parent, attr.Id, 0), Attr(attr) {
  SelectsWholeOnFocus = true;
  TakeRecord(*this, Attr, Minimum, Maximum);
  // A record left at its default Unit of 0 matches neither id, so the field starts without a unit
  // until another id is selected.
  SelectEditUnit(static_cast<int>(Attr.Unit), false);
  InitUnitGerms(Attr.Germs);
}

TAudioLevelEditControl::TAudioLevelEditControl(TWindow* parent, TRect const& rect,
                                               TAttr const& attr)
    : TNumericEditControl(parent, attr.Id, rect, 0), Attr(attr) {
  SelectsWholeOnFocus = true;
  TakeRecord(*this, Attr, Minimum, Maximum);
  SelectEditUnit(static_cast<int>(Attr.Unit), false);
  InitUnitGerms(Attr.Germs);
}

TAudioLevelEditControl* TAudioLevelEditControl::New(TWindow* parent, TAttr const& attr) {
  return new TAudioLevelEditControl(parent, attr);
}

TAudioLevelEditControl* TAudioLevelEditControl::New(TWindow* parent, TRect const& rect,
                                                    TAttr const& attr) {
  return new TAudioLevelEditControl(parent, rect, attr);
}

// Ids are compared whole here, not by bits as in the time control. Value stays the linear level in
// both units; they differ in how they convert it for display, so switching does not alter the
// level.
void TAudioLevelEditControl::SelectEditUnit(int unitId, bool notify) {
  TNumericEditUnit* unit = nullptr;
  if (unitId == 1) {
    unit = new TDecibelEditUnit(*this, Attr.Decimals);
  } else if (unitId == 2) {
    unit = new TPercentEditUnit(*this, Attr.Decimals);
  }
  NumericUnit = unit;
  SetEditUnit(unit);
  if (unit) {
    unit->ValueToTokens(Value);
  }
  TNumericEditControl::SelectEditUnit(unitId, notify);
}

// --- frequency ---------------------------------------------------------------

TFrequencyEditControl::TAttr::TAttr() : Germs(gFrequencyGerms) {
  // Five names for the five entries of gFrequencyGerms, in the same order.
  NameGerms(gFrequencyGerms, {kMsgHertzUnitName, kMsgPitchUnitName, kMsgPeriodTimeUnitName,
                              kMsgPeriodMeasuresUnitName, kMsgPeriodSamplesUnitName});
}

TFrequencyEditControl::TFrequencyEditControl(TWindow* parent, TAttr const& attr)
    : TNumericEditControl(parent, attr.Id, 0), Attr(attr) {
  TakeRecord(*this, Attr, Minimum, Maximum);
  SelectEditUnit(static_cast<int>(Attr.Unit), false);
  InitUnitGerms(Attr.Germs);
}

TFrequencyEditControl::TFrequencyEditControl(TWindow* parent, TRect const& rect, TAttr const& attr)
    : TNumericEditControl(parent, attr.Id, rect, 0), Attr(attr) {
  TakeRecord(*this, Attr, Minimum, Maximum);
  SelectEditUnit(static_cast<int>(Attr.Unit), false);
  InitUnitGerms(Attr.Germs);
}

TFrequencyEditControl* TFrequencyEditControl::New(TWindow* parent, TAttr const& attr) {
  return new TFrequencyEditControl(parent, attr);
}

TFrequencyEditControl* TFrequencyEditControl::New(TWindow* parent, TRect const& rect,
                                                  TAttr const& attr) {
  return new TFrequencyEditControl(parent, rect, attr);
}

// Hertz and pitch work without metrics. The period units convert with the time metrics, so without
// them their ids leave the control with no unit, even though the default menu table lists them.
void TFrequencyEditControl::SelectEditUnit(int unitId, bool notify) {
  TNumericEditUnit* unit = nullptr;
  if (unitId == 16) {
    unit = new TRealNumberEditUnit(*this, Attr.Decimals, WString("Hz").c_str());
    // Suits the wide range of frequencies: between the default limits 1 and 20000, the default 220
    // lies about 1 percent along a linear scale but about 54 percent along a logarithmic one.
    unit->SetLogBarGraph(true);
    unit->SetScrollScale(1);
  } else if (unitId == 32) {
    unit = new TPitchEditUnit(*this, true);
  } else if (Attr.Metrics) {
    // Clock is tested before measure and measure before samples, so an id with more than one of
    // these bits takes the earlier kind.
    if (unitId & kTimeUnitClock) {
      unit = new TPeriodTimeEditUnit(*this, *Attr.Metrics, unitId);
    } else if (unitId & kTimeUnitMeasure) {
      unit = new TPeriodMeasureEditUnit(*this, *Attr.Metrics, unitId);
    } else if (unitId & kTimeUnitSamples) {
      unit = new TPeriodSampleEditUnit(*this, *Attr.Metrics);
    }
  }
  NumericUnit = unit;
  SetEditUnit(unit);
  if (unit) {
    unit->ValueToTokens(Value);
  }
  TNumericEditControl::SelectEditUnit(unitId, notify);
}

// --- file path and file name -------------------------------------------------

namespace {
// The final 0 ends the set. It includes the colon after a drive letter, which the word separators
// set in Init leave out.
unsigned short const kSeparators[] = {'\\', '/', ':', 0};

// Built at the first call: TColor's named colours are objects of another
// file, and a table filled before they are initialised would take them as 0
// (opaque black behind every separator).
TColoredToken const* PathColours() {
  // A local static is initialised once, even when several threads make the first call together,
  // and it lasts until the program ends, so the returned pointer stays good. The entry with a null
  // set ends the table.
  static TColoredToken const colours[] = {
      {kSeparators, TColor(RGB(0, 0, 255)), TColor::Transparent, TColoredToken::AnyOfSet},
      {nullptr, TColor::None, TColor::None, 0}};
  return colours;
}
} // namespace

TFilePathEditControl::TFilePathEditControl(TWindow* parent, int id, TFileName const& path)
    : TStringEditControl(parent, id, path.GetName(), 0) {
  Init();
}

TFilePathEditControl::TFilePathEditControl(TWindow* parent, int id, TRect const& rect,
                                           TFileName const& path)
    : TStringEditControl(parent, id, rect, path.GetName(), 0) {
  Init();
}

TFilePathEditControl* TFilePathEditControl::New(TWindow* parent, int id, TFileName const& path) {
  return new TFilePathEditControl(parent, id, path);
}

TFilePathEditControl* TFilePathEditControl::New(TWindow* parent, int id, TRect const& rect,
                                                TFileName const& path) {
  return new TFilePathEditControl(parent, id, rect, path);
}

// Both constructors end here. TFileNameEditControl gets the same colours, button and forbidden
// characters, since it is constructed through this class.
void TFilePathEditControl::Init() {
  SetColorTable(PathColours());
  ShowButton(ActionButton, true, kActionBitmap);
  // Only the two slashes part words; the colon is coloured but stays within its word.
  unsigned short const words[] = {'\\', '/', 0};
  SetWordSeparators(WString(words));
  SetForbiddenChar(TFileName::GetForbiddenCharacters(FFC_Path));
}

void TFilePathEditControl::OnButton(EButton button, TRect const& screenRect) {
  if (button != ActionButton) {
    TStringEditControl::OnButton(button, screenRect);
    return;
  }
  TApplication* const app = GetApplication();
  // The chooser belongs to the main window if the application has one, else to the control's
  // parent.
  TWindow* const owner = app && app->GetMainWindow() ? app->GetMainWindow() : Parent;
  TFileName const chosen = GetPathFromUser(owner, nullptr, GetText().c_str());
  // An empty result means nothing was chosen, and the text stays as it was.
  if (!chosen.IsEmpty()) {
    // With these flags the parent is told of a final string, not of one still being edited.
    SetText(chosen.GetName(), false, true, false);
  }
}

// Works on the text in place: a path of bad format comes back empty, a good one in the form
// TFileName gives it. Separators are removed before the format is checked, so the check sees the
// form that would be kept.
void TFilePathEditControl::ValidateTextForHistory(WString& text) {
  TFileName name(text.c_str());
  name.RemovePathSeparator(4);
  if (!name.HasGoodFormat(false)) {
    text.Clear();
    return;
  }
  text = name.GetName();
}

TFileNameEditControl::TFileNameEditControl(TWindow* parent, int id, TFileName const& name,
                                           TFileSelector& selector)
    : TFilePathEditControl(parent, id, name), Selector(selector) {}

TFileNameEditControl* TFileNameEditControl::New(TWindow* parent, int id, TFileName const& name,
                                                TFileSelector& selector) {
  return new TFileNameEditControl(parent, id, name, selector);
}

// Replaces the folder chooser of the base class by the caller's selector. The selector keeps what
// is written to it here, so its state carries over from one press to the next.
void TFileNameEditControl::OnButton(EButton button, TRect const& screenRect) {
  if (button != ActionButton) {
    TStringEditControl::OnButton(button, screenRect);
    return;
  }
  // Set at each press, because the parent's window handle need not exist yet when the control is
  // constructed.
  Selector.m_owner = GetParentH();
  WString const text = GetText();
  // With an empty text the selector keeps the folder and name the caller or the last run left in
  // it.
  if (!text.IsEmpty()) {
    TFileName const name(text.c_str());
    Selector.m_initialFolder = name.GetPath();
    Selector.m_fileName = name;
  }
  if (Selector.Select()) {
    // A selector may return several files. The field takes the first and leaves the rest in the
    // selector's list, where the caller can read them.
    if (TFileName const* const first = Selector.m_selectedFiles.GetFirst()) {
      SetText(first->GetName(), false, true, false);
    }
  }
}

void TFileNameEditControl::SetDefaultFilter(unsigned short const* extension) {
  int const index = Selector.m_filters.FindExtension(extension, nullptr);
  // 0 is a valid index, the first filter. A negative one means the extension was not found, and
  // the current filter stays.
  if (index >= 0) {
    Selector.m_filterIndex = index;
  }
}
