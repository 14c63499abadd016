// The tabbed dialog that edits the display formats and time metrics of a
// time-ruler settings record: the timecode page (frame rate and timecode
// display), the clock page (one of two clock displays) and the meter page
// (time signature, tempo and tick resolution). The first two pages show a
// sample text in the chosen format.
#ifndef PROGRAM_AUDIO_VIEWS_TIMEFORMATDIALOG_H
#define PROGRAM_AUDIO_VIEWS_TIMEFORMATDIALOG_H

#include "framework/propsheets/PropertyDialog.h"
#include "program/audio/views/TimeRuler.h"

#include <string>

class TRealNumberEditControl;
class TTimeSignatureEditControl;

class TTimecodeFormat_Page : public PropertyPage {
public:
  enum : int {
    kResourceId = 128,
    kRate24 = 102,
    kRate25 = 103,
    kRate2997 = 104,
    kRate2997Drop = 105,
    kRate30 = 106,
    kRate75 = 107,
    kRateCustom = 108,
    kQuarterFrames = 122,
    kHundredthFrames = 123,
    kUnitLetters = 160,
    kCustomRate = 200,
    kSample = 500,
  };
  explicit TTimecodeFormat_Page(TTimeRulerSettings& settings);
  bool SaveData() override;
  std::uint32_t GetTimecodeFlags() const;
  void UpdateSample();

  void SetupWindow() override;
  void CmCustom();
  void CmHundredths();
  void CmQuarters();
  void CmRate();

private:
  TTimeRulerSettings& Settings;
  bool Custom = false;
  int StartValue = 0;
  TRealNumberEditControl* CustomEdit;
  std::string Prefix;

  DECLARE_RESPONSE_TABLE(TTimecodeFormat_Page);
};

class TClockFormat_Page : public PropertyPage {
public:
  enum : int { kResourceId = 131, kShort = 302, kLong = 303, kSample = 500 };
  explicit TClockFormat_Page(TTimeRulerSettings& settings);
  bool SaveData() override;
  void UpdateSample();
  void SetupWindow() override;

private:
  std::uint32_t Selected() const;
  TTimeRulerSettings& Settings;
  std::string Prefix;

  DECLARE_RESPONSE_TABLE(TClockFormat_Page);
};

class TMeterFormat_Page : public PropertyPage {
public:
  enum : int { kResourceId = 129, kSignature = 150, kTempo = 151, kResolution = 152 };
  explicit TMeterFormat_Page(TTimeRulerSettings& settings);
  bool SaveData() override;

private:
  TTimeRulerSettings& Settings;
  TTimeSignatureEditControl* Signature;
  TRealNumberEditControl* Tempo;
  TRealNumberEditControl* Resolution;
};

class TTimeFormat_Dialog : public PropertyDialog {
public:
  enum : int { kResourceId = 130 };
  TTimeFormat_Dialog(TWindow* parent, TTimeRulerSettings& settings);

private:
  TTimeRulerSettings& Settings;
};

// True when the dialog ended with OK; the settings then hold its values.
bool RunTimeFormatDialog(TWindow* parent, TTimeRulerSettings& settings);

#endif
