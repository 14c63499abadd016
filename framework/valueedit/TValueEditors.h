// Ready-made typed value fields: each is a numeric or string value edit
// control that installs one unit kind, or lets the person choose among
// several from its unit menu, and takes its settings in one constructor call
// or one attribute record. Every class has a static New that makes the
// control on the heap; the window is created later, as for any control.
#ifndef FRAMEWORK_VALUEEDIT_TVALUEEDITORS_H
#define FRAMEWORK_VALUEEDIT_TVALUEEDITORS_H

#include "foundation/files/TFileName.h"
#include "foundation/time/TMusicTiming.h"
#include "framework/valueedit/TNumericEditControl.h"
#include "framework/valueedit/TStringEditControl.h"
#include "framework/valueedit/TValueEditUnits.h"

// A declaration is enough here, as the header just holds and passes references to the selector.
class TFileSelector;

// A number with one fixed unit, so it needs neither an attribute record nor a unit menu.
class UVELLE_API TRealNumberEditControl : public TNumericEditControl {
public:
  // The suffix may be null for none. Value and limits are in the number shown, and decimals sets
  // how many places the unit displays.
  TRealNumberEditControl(TWindow* parent, int id, unsigned short const* suffix, double value,
                         double minimum, double maximum, int decimals);
  TRealNumberEditControl(TWindow* parent, int id, TRect const& rect, unsigned short const* suffix,
                         double value, double minimum, double maximum, int decimals);
  static TRealNumberEditControl* New(TWindow* parent, int id, unsigned short const* suffix,
                                     double value, double minimum, double maximum, int decimals);
  static TRealNumberEditControl* New(TWindow* parent, int id, TRect const& rect,
                                     unsigned short const* suffix, double value, double minimum,
                                     double maximum, int decimals);
};

// An integer shown in hexadecimal. It is held as a double like the other numeric fields, which is
// exact for the long values taken here.
class UVELLE_API THexEditControl : public TNumericEditControl {
public:
  THexEditControl(TWindow* parent, int id, long value, long minimum, long maximum, EHexStyle style,
                  int spare);
  THexEditControl(TWindow* parent, int id, TRect const& rect, long value, long minimum,
                  long maximum, EHexStyle style, int spare);
  static THexEditControl* New(TWindow* parent, int id, long value, long minimum, long maximum,
                              EHexStyle style, int spare);
  static THexEditControl* New(TWindow* parent, int id, TRect const& rect, long value, long minimum,
                              long maximum, EHexStyle style, int spare);
};

// A time shown as timecode, clock, samples or measures. Changing the unit changes the display and
// leaves Value alone.
class UVELLE_API TTimeEditControl : public TNumericEditControl {
public:
  // The settings of the field; the control keeps a copy. Metrics has to be set for a unit to
  // appear.
  struct UVELLE_API TAttr {
    // A table ended by an entry with id 0.
    TEditUnitGerm const* Germs = nullptr;
    int Id = -1;
    // Holds the unit bits that SelectEditUnit tests; 0 selects no unit.
    long Unit = 0;
    double Value = 0;
    double Minimum = 0;
    // 2 to the power of 31, less one: the largest signed 32-bit number.
    double Maximum = 2147483647.0;
    double Default = 0;
    // Not owned. It is read again at each change of unit, so it must outlive the control.
    TTimeMetrics const* Metrics = nullptr;
  };
  TTimeEditControl(TWindow* parent, TAttr const& attr);
  TTimeEditControl(TWindow* parent, TRect const& rect, TAttr const& attr);
  static TTimeEditControl* New(TWindow* parent, TAttr const& attr);
  static TTimeEditControl* New(TWindow* parent, TRect const& rect, TAttr const& attr);
  // Also called by the constructors to install the first unit.
  void SelectEditUnit(int unitId, bool notify) override;

private:
  // The control's own copy, read whenever a unit is selected.
  TAttr Attr;
};

// Edits numerator and denominator as one packed number, so the numeric base can store, limit and
// compare it like a plain value.
class UVELLE_API TTimeSignatureEditControl : public TNumericEditControl {
public:
  TTimeSignatureEditControl(TWindow* parent, int id, int numerator, int denominator);
  TTimeSignatureEditControl(TWindow* parent, int id, TRect const& rect, int numerator,
                            int denominator);
  static TTimeSignatureEditControl* New(TWindow* parent, int id, int numerator, int denominator);
  static TTimeSignatureEditControl* New(TWindow* parent, int id, TRect const& rect, int numerator,
                                        int denominator);
  using TNumericEditControl::GetValue;
  // Both pointers must be valid. The using declaration above is needed because this overload would
  // otherwise hide the GetValue forms of the base.
  void GetValue(int* numerator, int* denominator);

private:
  void Init(int numerator, int denominator);
};

// Holds a linear level, where 1 is full level, and shows it in decibels or percent.
class UVELLE_API TAudioLevelEditControl : public TNumericEditControl {
public:
  struct UVELLE_API TAttr {
    // Needed because the unit names have to be fetched at run time.
    TAttr();
    int Id = -1;
    // 1 is decibels, 2 percent; 0 leaves the field without a unit.
    long Unit = 0;
    double Value = 1.0;
    // The constructor sets 2 to the power of -24, about 0.00000006. It stays above 0 because a
    // level of 0 has no finite decibel value.
    double Minimum;
    double Maximum = 1.0;
    double Default = 1.0;
    TEditUnitGerm const* Germs;
    int Decimals = 2;
  };
  TAudioLevelEditControl(TWindow* parent, TAttr const& attr);
  TAudioLevelEditControl(TWindow* parent, TRect const& rect, TAttr const& attr);
  static TAudioLevelEditControl* New(TWindow* parent, TAttr const& attr);
  static TAudioLevelEditControl* New(TWindow* parent, TRect const& rect, TAttr const& attr);
  void SelectEditUnit(int unitId, bool notify) override;

private:
  TAttr Attr;
};

// Holds a frequency and shows it in hertz, as a pitch, or as the length of one period.
class UVELLE_API TFrequencyEditControl : public TNumericEditControl {
public:
  struct UVELLE_API TAttr {
    TAttr();
    int Id = -1;
    long Unit = 0;
    double Value = 100.0;
    // Above 0, so that a period and a logarithm exist for the whole default range.
    double Minimum = 1.0;
    double Maximum = 20000.0;
    double Default = 220.0;
    TEditUnitGerm const* Germs;
    int Decimals = 3;
    // Needed for the period units; hertz and pitch do without it. Not owned, and it must outlive
    // the control.
    TTimeMetrics const* Metrics = nullptr;
  };
  TFrequencyEditControl(TWindow* parent, TAttr const& attr);
  TFrequencyEditControl(TWindow* parent, TRect const& rect, TAttr const& attr);
  static TFrequencyEditControl* New(TWindow* parent, TAttr const& attr);
  static TFrequencyEditControl* New(TWindow* parent, TRect const& rect, TAttr const& attr);
  void SelectEditUnit(int unitId, bool notify) override;

private:
  TAttr Attr;
};

// A path with a browse button that opens the folder chooser.
class UVELLE_API TFilePathEditControl : public TStringEditControl {
public:
  TFilePathEditControl(TWindow* parent, int id, TFileName const& path);
  TFilePathEditControl(TWindow* parent, int id, TRect const& rect, TFileName const& path);
  static TFilePathEditControl* New(TWindow* parent, int id, TFileName const& path);
  static TFilePathEditControl* New(TWindow* parent, int id, TRect const& rect,
                                   TFileName const& path);
  // Handles the action button and passes other buttons to the string control.
  void OnButton(EButton button, TRect const& screenRect) override;
  // Clears the text if it is not a well-formed path, else rewrites it in place.
  void ValidateTextForHistory(TString<unsigned short>& text) override;

private:
  void Init();
};

// A file name whose browse button runs the caller's file selector.
class UVELLE_API TFileNameEditControl : public TFilePathEditControl {
public:
  // The selector is kept by reference, so it must outlive the control.
  TFileNameEditControl(TWindow* parent, int id, TFileName const& name, TFileSelector& selector);
  static TFileNameEditControl* New(TWindow* parent, int id, TFileName const& name,
                                   TFileSelector& selector);
  void OnButton(EButton button, TRect const& screenRect) override;
  // The selector's filter for the extension becomes its current one.
  void SetDefaultFilter(unsigned short const* extension);

private:
  // The caller's object. Browsing and SetDefaultFilter change its owner, folder, name and filter.
  TFileSelector& Selector;
};

#endif
