/*
 * Fills the pages of the time format dialog from one settings record and writes the choices back
 * to it. The dialog hands its pages a reference to the same record; they read it while they are
 * set up and change it in SaveData. In between, the timecode and clock pages build format flags
 * from their buttons and pass them to ShowSample. The sample uses the stored metrics, so it
 * follows the format buttons but not a frame rate that has yet to be saved.
 */
#include "program/audio/views/TimeFormatDialog.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/time/TimeToString.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/valueedit/TValueEditors.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <cmath>

namespace {

// The buttons of the frame-rate group and the rates × 100 they stand for;
// 2998 is 29.97 with drop frames, 0 the custom rate.
struct TRateButton {
  int Button;
  int Value;
};
// The custom entry's 0 equals StartValue when the constructor finds no listed rate, and in
// SaveData it selects the edit field.
TRateButton const kRateButtons[] = {
    {TTimecodeFormat_Page::kRate24, 2400},   {TTimecodeFormat_Page::kRate25, 2500},
    {TTimecodeFormat_Page::kRate2997, 2997}, {TTimecodeFormat_Page::kRate2997Drop, 2998},
    {TTimecodeFormat_Page::kRate30, 3000},   {TTimecodeFormat_Page::kRate75, 7500},
    {TTimecodeFormat_Page::kRateCustom, 0}};

// The moment the sample texts show: 1 h 5 min 30.5 s.
constexpr double kSampleSeconds = 3930.5;
constexpr int kHistoryEntries = 5;

unsigned short const kBpm[] = {' ', 'b', 'm', 'p', 0};

// The buffer starts zeroed, so a control without text gives an empty string; text beyond 255
// characters is cut.
std::string DialogText(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Writes to control 500, which is kSample on both pages that call this, and so replaces the text
// they read as the prefix.
void ShowSample(HWND page, std::string const& prefix, std::uint32_t format,
                TTimeRulerSettings const& settings) {
  // TimeToString takes a position in samples: at 48000 Hz this is 48000 × 3930.5 = 188664000.
  double const position = settings.Metrics.GetSampleRate() * kSampleSeconds;
  TString<char> const time = TimeToString(position, static_cast<long>(format), settings.Metrics, 0);
  std::string const text = prefix + " : " + time.c_str();
  ::SetDlgItemTextA(page, 500, text.c_str());
}

} // namespace

// --- Timecode page ------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TTimecodeFormat_Page, PropertyPage)
EV_COMMAND(TTimecodeFormat_Page::kRateCustom, CmCustom),
    EV_COMMAND(TTimecodeFormat_Page::kHundredthFrames, CmHundredths),
    EV_COMMAND(TTimecodeFormat_Page::kQuarterFrames, CmQuarters),
    EV_COMMAND(TTimecodeFormat_Page::kUnitLetters, UpdateSample),
    EV_COMMAND(TTimecodeFormat_Page::kRate24, CmRate),
    EV_COMMAND(TTimecodeFormat_Page::kRate25, CmRate),
    EV_COMMAND(TTimecodeFormat_Page::kRate2997, CmRate),
    EV_COMMAND(TTimecodeFormat_Page::kRate2997Drop, CmRate),
    EV_COMMAND(TTimecodeFormat_Page::kRate30, CmRate),
    EV_COMMAND(TTimecodeFormat_Page::kRate75, CmRate), END_RESPONSE_TABLE;

TTimecodeFormat_Page::TTimecodeFormat_Page(TTimeRulerSettings& settings)
    : PropertyPage(kResourceId, GetLocalizedRsc()), Settings(settings) {
  SetIdentity("TimecodeFormat");
  double const rate = settings.Metrics.GetFrameRate();
  // Rounding to hundredths lets a rate of 30000/1001 match 2997, while 23.976 becomes 2398 and
  // counts as custom. Drop mode then turns 2997 into 2998, the key of the drop-frame button.
  int r = static_cast<int>(RoundToClosestInteger(rate * 100));
  if (r == 2997 && settings.Metrics.IsDropMode()) {
    r = 2998;
  }
  Custom = !(r == 2400 || r == 2500 || r == 2997 || r == 2998 || r == 3000 || r == 7500);
  StartValue = Custom ? 0 : r;
  CustomEdit = TRealNumberEditControl::New(this, kCustomRate, nullptr, rate, 2, 1000, 2);
  CustomEdit->AllowHistory("Custom Rate", kHistoryEntries, false);
}

void TTimecodeFormat_Page::SetupWindow() {
  PropertyPage::SetupWindow();
  // Must be read before the first UpdateSample, which overwrites this control; read later, the
  // prefix would contain a whole sample.
  Prefix = DialogText(GetHandle(), kSample);
  for (TRateButton const& button : kRateButtons) {
    ::CheckDlgButton(GetHandle(), button.Button,
                     button.Value == StartValue ? BST_CHECKED : BST_UNCHECKED);
  }
  // Bit 0x8000 tells the state of the letters box because GetTimecodeFlags sets it as part of
  // 0x2C002.
  std::uint32_t const flags = Settings.TimecodeFormat;
  ::CheckDlgButton(GetHandle(), kHundredthFrames, (flags & 0x1000) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(GetHandle(), kQuarterFrames, (flags & 0x800) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(GetHandle(), kUnitLetters, (flags & 0x8000) ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(::GetDlgItem(GetHandle(), kCustomRate), Custom);
  // The message is posted, not sent, so the focus moves to the custom field only after this setup
  // has returned to the message loop.
  if (Custom) {
    ::PostMessageA(GetHandle(), WM_NEXTDLGCTL,
                   reinterpret_cast<WPARAM>(::GetDlgItem(GetHandle(), kCustomRate)), TRUE);
  }
  UpdateSample();
}

// Hundredths win if both fraction boxes are checked, so the result has at most one of 0x1000 and
// 0x800. Letters with hundredths give 0x2C002 | 0x1000 = 0x2D002; no box at all gives 2.
std::uint32_t TTimecodeFormat_Page::GetTimecodeFlags() const {
  HWND const page = GetHandle();
  std::uint32_t flags = ::IsDlgButtonChecked(page, kUnitLetters) == BST_CHECKED ? 0x2C002u : 2u;
  if (::IsDlgButtonChecked(page, kHundredthFrames) == BST_CHECKED) {
    flags |= 0x1000;
  } else if (::IsDlgButtonChecked(page, kQuarterFrames) == BST_CHECKED) {
    flags |= 0x800;
  }
  return flags;
}

void TTimecodeFormat_Page::UpdateSample() {
  ShowSample(GetHandle(), Prefix, GetTimecodeFlags(), Settings);
}

void TTimecodeFormat_Page::CmCustom() {
  ::EnableWindow(::GetDlgItem(GetHandle(), kCustomRate), TRUE);
  ::SetFocus(::GetDlgItem(GetHandle(), kCustomRate));
}

// Runs for the fixed-rate buttons and asks for the state of the custom button, so the edit field
// is disabled once the choice leaves it.
void TTimecodeFormat_Page::CmRate() {
  ::EnableWindow(::GetDlgItem(GetHandle(), kCustomRate),
                 ::IsDlgButtonChecked(GetHandle(), kRateCustom) == BST_CHECKED);
}

// The two fraction boxes exclude each other, but both may be clear. Setting the other box from
// code sends no click, so CmHundredths and CmQuarters do not trigger each other.
void TTimecodeFormat_Page::CmHundredths() {
  if (::IsDlgButtonChecked(GetHandle(), kHundredthFrames) == BST_CHECKED) {
    ::CheckDlgButton(GetHandle(), kQuarterFrames, BST_UNCHECKED);
  }
  UpdateSample();
}

void TTimecodeFormat_Page::CmQuarters() {
  if (::IsDlgButtonChecked(GetHandle(), kQuarterFrames) == BST_CHECKED) {
    ::CheckDlgButton(GetHandle(), kHundredthFrames, BST_UNCHECKED);
  }
  UpdateSample();
}

bool TTimecodeFormat_Page::SaveData() {
  PropertyPage::SaveData();
  // Stays -1 when no rate button is checked; frame rate and drop mode are then left alone.
  int value = -1;
  for (TRateButton const& button : kRateButtons) {
    if (::IsDlgButtonChecked(GetHandle(), button.Button) == BST_CHECKED) {
      value = button.Value;
    }
  }
  // Tested before the general case, because 2998 × 0.01 would store 29.98 without drop frames.
  if (value == 2998) {
    Settings.Metrics.SetFrameRate(29.97);
    Settings.Metrics.SetDropMode(true);
  } else if (value > 0) {
    Settings.Metrics.SetFrameRate(value * 0.01);
    Settings.Metrics.SetDropMode(false);
  } else if (value == 0) {
    double rate = 0;
    CustomEdit->GetValue(&rate, true);
    Settings.Metrics.SetFrameRate(rate);
    Settings.Metrics.SetDropMode(false);
  }
  Settings.TimecodeFormat = GetTimecodeFlags();
  return true;
}

// --- Clock page ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TClockFormat_Page, PropertyPage)
EV_COMMAND(TClockFormat_Page::kShort, UpdateSample),
    EV_COMMAND(TClockFormat_Page::kLong, UpdateSample), END_RESPONSE_TABLE;

TClockFormat_Page::TClockFormat_Page(TTimeRulerSettings& settings)
    : PropertyPage(kResourceId, GetLocalizedRsc()), Settings(settings) {}

// Anything but a checked long button counts as short. SetupWindow likewise shows an unknown stored
// format as short, and saving then replaces it with 961.
std::uint32_t TClockFormat_Page::Selected() const {
  return ::IsDlgButtonChecked(GetHandle(), kLong) == BST_CHECKED ? 1572866u : 961u;
}

void TClockFormat_Page::SetupWindow() {
  PropertyPage::SetupWindow();
  Prefix = DialogText(GetHandle(), kSample);
  bool const isLong = Settings.ClockFormat == 1572866u;
  ::CheckDlgButton(GetHandle(), kShort, isLong ? BST_UNCHECKED : BST_CHECKED);
  ::CheckDlgButton(GetHandle(), kLong, isLong ? BST_CHECKED : BST_UNCHECKED);
  UpdateSample();
}

void TClockFormat_Page::UpdateSample() {
  ShowSample(GetHandle(), Prefix, Selected(), Settings);
}

bool TClockFormat_Page::SaveData() {
  PropertyPage::SaveData();
  Settings.ClockFormat = Selected();
  return true;
}

// --- Meter page ---------------------------------------------------------------------

TMeterFormat_Page::TMeterFormat_Page(TTimeRulerSettings& settings)
    : PropertyPage(kResourceId, GetLocalizedRsc()), Settings(settings) {
  SetIdentity("MeterFormat");
  // The edit controls get the current timing as they are made, so this page needs no SetupWindow
  // of its own.
  TMusicTiming const& timing = settings.Metrics.GetMusicTiming();
  Signature = TTimeSignatureEditControl::New(this, kSignature, timing.GetBeatsPerMeasure(),
                                             timing.GetBeatUnit());
  Signature->AllowHistory("Signature", kHistoryEntries, false);
  Tempo = TRealNumberEditControl::New(this, kTempo, kBpm, timing.GetTempo(), 10, 500, 3);
  Tempo->AllowHistory("Tempo", kHistoryEntries, false);
  Resolution = TRealNumberEditControl::New(this, kResolution, nullptr, timing.GetTicksPerQuarter(),
                                           64, 20000, 0);
  Resolution->AllowHistory("SeqResolution", kHistoryEntries, false);
}

bool TMeterFormat_Page::SaveData() {
  PropertyPage::SaveData();
  // Works on a copy, so the metrics get the new timing in one call and values this page does not
  // edit are kept.
  TMusicTiming timing = Settings.Metrics.GetMusicTiming();
  int beats = 0;
  int unit = 0;
  Signature->GetValue(&beats, &unit);
  double tempo = 0;
  double resolution = 0;
  Tempo->GetValue(&tempo, true);
  Resolution->GetValue(&resolution, true);
  timing.SetBeatsPerMeasure(beats);
  timing.SetBeatUnit(unit);
  timing.SetTempo(tempo);
  timing.SetTicksPerQuarter(static_cast<int>(resolution));
  Settings.Metrics.SetMusicTiming(timing);
  return true;
}

// --- Dialog -------------------------------------------------------------------------

TTimeFormat_Dialog::TTimeFormat_Dialog(TWindow* parent, TTimeRulerSettings& settings)
    : PropertyDialog(parent, kResourceId, Tab::Stacked | Tab::SingleHeight, GetLocalizedRsc()),
      Settings(settings) {
  CreateBitmapButton(IDOK, 22100);
  CreateBitmapButton(IDCANCEL, 22101);
  CreateBitmapButton(20014, 22102);
  // The pages keep references to the caller's record, so it must outlive the dialog.
  Add(ProgramText(kTextPageTimecode), new TTimecodeFormat_Page(settings));
  Add(ProgramText(kTextPageClock), new TClockFormat_Page(settings));
  Add(ProgramText(kTextPageMeter), new TMeterFormat_Page(settings));
}

bool RunTimeFormatDialog(TWindow* parent, TTimeRulerSettings& settings) {
  TTimeFormat_Dialog dialog(parent, settings);
  return dialog.Execute() == IDOK;
}
