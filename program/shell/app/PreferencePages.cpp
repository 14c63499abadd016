/*
 * Fills the pages of the preferences sheet from the program's global settings and writes the
 * controls back when the sheet saves. A page's constructor creates its controls with the current
 * values; PreferencePage::SaveData later calls the page's Store, which puts them into the same
 * settings. The tool bar page also applies changes at once, from EvCommand. The conversion
 * functions near the top translate between a stored value and what a control can show; where two
 * of them are inverses, such as those for frame rates and time signatures, a change to one needs
 * the matching change in the other.
 */
#include "program/shell/app/PreferencePages.h"

#include "framework/controls/TComboBox.h"
#include "framework/controls/TGroupBoxEx.h"
#include "framework/dialogs/DialogItem.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/THarbor.h"
#include "framework/valueedit/FolderChooser.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/valueedit/TSpinner.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/views/LevelDialUnit.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/app/IvraDriver.h"
#include "program/shell/app/WFrameWindow.h"
#include "program/shell/app/WaveApp.h"
#include "program/shell/app/WaveStatusBar.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Cuts towards zero, so a latency of 185.76 ms reads as 185.
int Truncate(double value) {
  return static_cast<int>(std::trunc(value));
}

int SpinInt(TRangeSpinEdit* edit) {
  int value = 0;
  edit->GetValue(&value);
  return value;
}

// The wave devices of one direction, the system's mapper first.
std::vector<TComboEntry> WaveDevices(bool output) {
  std::vector<TComboEntry> entries;
  UINT const count = output ? waveOutGetNumDevs() : waveInGetNumDevs();
  // Device -1 is the mapper; with two devices installed the values are -1, 0 and 1. These are the
  // numbers the system knows the devices by, and the ones kept in the settings.
  for (int device = -1; device < static_cast<int>(count); ++device) {
    char name[MAXPNAMELEN] = "";
    if (output) {
      WAVEOUTCAPSA caps{};
      // Going through UINT turns -1 into 0xFFFFFFFF, the value of WAVE_MAPPER; widening it
      // directly would set all 64 bits in a 64-bit build.
      if (waveOutGetDevCapsA(static_cast<UINT_PTR>(static_cast<UINT>(device)), &caps,
                             sizeof caps) == MMSYSERR_NOERROR) {
        std::snprintf(name, sizeof name, "%s", caps.szPname);
      }
    } else {
      WAVEINCAPSA caps{};
      if (waveInGetDevCapsA(static_cast<UINT_PTR>(static_cast<UINT>(device)), &caps, sizeof caps) ==
          MMSYSERR_NOERROR) {
        std::snprintf(name, sizeof name, "%s", caps.szPname);
      }
    }
    // A device that does not answer the query is still listed, with an empty name.
    entries.push_back({TString<char>(name), device});
  }
  return entries;
}

} // namespace

// --- The arithmetic ------------------------------------------------------

int StoredBufferSize(int size) {
  // Integer division rounds down to a multiple of 8: 1023 becomes 1016 and 4096 stays.
  return size / 8 * 8;
}

// The factor equals 1000 / 176400, so the total is taken as units of which 176400 pass in a
// second. Four buffers of 8192 make 32768 units, which is 185.76 ms, and the result is 185.
int WaveOutLatencyMs(int bufferSize, int bufferCount) {
  return Truncate(static_cast<double>(bufferSize) * bufferCount * 0.005668934240362812);
}

int DriverLatencyMs(long samples) {
  return Truncate(static_cast<double>(samples) * 0.022675736961451247);
}

int FrameRateChoice(double rate, int options) {
  return static_cast<int>(std::lround(rate * 100)) + ((options & 1) != 0 ? 1 : 0);
}

// Undoes FrameRateChoice. 2998 is a marker and not a rate, so it becomes 29.97 with bit 0 set; any
// other choice clears the bit and is divided by 100. The remaining option bits keep their values.
void StoreFrameRateChoice(int choice, double& rate, int& options) {
  if (choice == 2998) {
    rate = 29.97;
    options |= 1;
  } else {
    rate = choice / 100.0;
    options &= ~1;
  }
}

// Numbers the signatures with four denominators, 2, 4, 8 and 16, for each numerator from 1 to 16.
// 4/4 is (4 - 1) * 4 + 1 = 13 and 6/8 is 5 * 4 + 2 = 22. A signature outside this grid, such as
// 5/32, gives -1.
int TimeSignatureIndex(int numerator, int denominator) {
  if (numerator < 1 || numerator > 16) {
    return -1;
  }
  for (int k = 0; k < 4; ++k) {
    if (denominator == (2 << k)) {
      return (numerator - 1) * 4 + k;
    }
  }
  return -1;
}

// Inverse of TimeSignatureIndex for indexes from 0 up: 13 gives 13 / 4 + 1 = 4 over 2 << 1 = 4.
// The index is not checked, so the -1 for an unknown signature must be sorted out before the call.
void TimeSignatureOfIndex(int index, int& numerator, int& denominator) {
  numerator = index / 4 + 1;
  denominator = 2 << (index % 4);
}

TString<char> TimeSignatureText(int index) {
  int numerator = 0;
  int denominator = 0;
  TimeSignatureOfIndex(index, numerator, denominator);
  TString<char> text;
  text.Format("%d/%d", numerator, denominator);
  return text;
}

TString<char> StoredTempFolder(TString<char> const& text) {
  TString<char> stored(text);
  // A single character is taken as a drive letter: D becomes D: with its colon. An empty text
  // stays empty.
  if (stored.GetLength() == 1) {
    stored += ":";
  }
  return stored;
}

TString<char> DeviceFormatsText(DWORD formats) {
  struct TRate {
    char const* Name;
    DWORD Mono8, Mono16, Stereo8, Stereo16;
  };
  static TRate const rates[] = {
      {"11.025 kHz", WAVE_FORMAT_1M08, WAVE_FORMAT_1M16, WAVE_FORMAT_1S08, WAVE_FORMAT_1S16},
      {"22.05 kHz", WAVE_FORMAT_2M08, WAVE_FORMAT_2M16, WAVE_FORMAT_2S08, WAVE_FORMAT_2S16},
      {"44.1 kHz", WAVE_FORMAT_4M08, WAVE_FORMAT_4M16, WAVE_FORMAT_4S08, WAVE_FORMAT_4S16},
  };
  TString<char> text;
  for (TRate const& rate : rates) {
    if ((formats & (rate.Mono8 | rate.Mono16 | rate.Stereo8 | rate.Stereo16)) == 0) {
      continue;
    }
    text += rate.Name;
    if (formats & rate.Mono8) {
      text += ", Mono 8-bit";
    }
    if (formats & rate.Mono16) {
      text += ", Mono 16-bit";
    }
    if (formats & rate.Stereo8) {
      text += ", Stereo 8-bit";
    }
    if (formats & rate.Stereo16) {
      text += ", Stereo 16-bit";
    }
    text += "\n";
  }
  return text;
}

// --- Pages in general ------------------------------------------------------

void FillValueCombo(Dialog& dialog, int id, std::vector<TComboEntry> const& entries, long current) {
  // Text and value must go in under the same position, because the value is attached to the index
  // in the list. When no entry equals the current value, none is marked as selected.
  TComboBoxData* const data = dialog.InitCombo(id, static_cast<int>(entries.size()));
  DialogItem& item = dialog.FindItem(static_cast<unsigned>(id));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (data) {
      data->AddString(entries[i].Text.c_str(), entries[i].Value == current);
    }
    item.AttachValue(static_cast<int>(i), entries[i].Value);
  }
}

// The pages keep their template's places: the arrows of the spin fields are
// put beside their fields once, and the sheet's centring would move the
// fields from under them.
PreferencePage::PreferencePage(int resourceId) : PropertyPage(resourceId) {
  CenterInPropertyPage(false, false);
}

void PreferencePage::SetupWindow() {
  PropertyPage::SetupWindow();
  // From here on SaveData may read the controls; before this it returns without storing anything.
  Shown = true;
  // A field made from the template gets its arrows inside its right edge:
  // the template holds no place for them.
  for (TSpinEdit* edit : SpinFields) {
    TSpinner* const spinner = edit->GetSpinner();
    if (spinner == nullptr || edit->GetHandle() == nullptr) {
      continue;
    }
    if (spinner->GetHandle() == nullptr) {
      spinner->Create();
    }
    // The rectangle is converted from screen to page coordinates, its two corners as two points,
    // because the arrows are placed relative to the page.
    RECT field{};
    ::GetWindowRect(edit->GetHandle(), &field);
    ::MapWindowPoints(HWND_DESKTOP, GetHandle(), reinterpret_cast<POINT*>(&field), 2);
    // The field gives up this width at its right edge and the arrows fill it, so together they
    // cover the field's old rectangle. A second pass over the same window would shrink the field
    // again.
    int const width = TSpinner::kWidth;
    ::SetWindowPos(edit->GetHandle(), nullptr, 0, 0, field.right - field.left - width,
                   field.bottom - field.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(spinner->GetHandle(), HWND_TOP, field.right - width, field.top, width,
                   field.bottom - field.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

bool PreferencePage::SaveData() {
  // The sheet saves once more as it goes, when the page's controls may be
  // gone: what they held was stored by the save before.
  if (!Shown || GetHandle() == nullptr || !::IsWindow(GetHandle())) {
    return true;
  }
  PropertyPage::SaveData();
  // Each page copies its controls to the settings in Store, after the base class has saved. Both
  // ways out of this method return true, so a page does not refuse the save.
  Store();
  return true;
}

TRangeSpinEdit* PreferencePage::MakeSpin(int id, double low, double high, double value,
                                         char const* format, double step, double largeStep) {
  auto* const edit = new TRangeSpinEdit(this, id);
  edit->SpinAttr.SetFormat(format);
  edit->SpinAttr.SetIncrement(step);
  edit->SpinAttr.SetLargeIncrement(largeStep);
  edit->SpinAttr.SetRange(low, high);
  // Pulls a stored value into the range: a buffer size of 100000 starts as 65536. Saving the page
  // then writes the limited value back, even if the user did not touch the field.
  edit->SpinAttr.SetInitial(std::max(low, std::min(value, high)));
  AddSpinField(edit);
  return edit;
}

// --- Audio card ------------------------------------------------------------

AudioCardPage::AudioCardPage() : PreferencePage(kAudioCardPageDialog) {
  TPlayerState const& player = Player();
  TimeDisplaySettings const& scale = TimeDisplay();
  // WaveDevices starts at -1, so -2 matches no entry and both lists stay without a selection while
  // the driver interface is chosen.
  long const none = -2;
  FillValueCombo(*this, kCardOutDevice, WaveDevices(true), UseIvraDriver() ? none : player.OutDev);
  FillValueCombo(*this, kCardInDevice, WaveDevices(false), UseIvraDriver() ? none : player.InDev);
  CreateIconButton(kCardOutInfo, kInfoIcon, false);
  CreateIconButton(kCardInInfo, kInfoIcon, false);
  SizeOut = MakeSpin(kCardSizeOutBuf, 64, 65536, player.SizeOutBuf, "", 1024, 8192);
  NumOut = MakeSpin(kCardNumOutBuf, 3, 16, player.NumOutBuf, "");
  SizeIn = MakeSpin(kCardSizeInBuf, 64, 65536, player.SizeInBuf, "", 1024, 8192);
  NumIn = MakeSpin(kCardNumInBuf, 3, 16, player.NumInBuf, "");
  CreateRadioGroup(kCardResolution, 5, player.PlayBackRes, 8, 16, 20, 24, 32);
  // The setting is the opposite of the check box; Store turns it round again, so the two negations
  // must be kept together.
  CreateCheckBox(kCardPlayPosition, !player.PlayPos);
  CreateCheckBox(kCardMonoToStereo, player.MonoToStereo);
  CursorCorrection = MakeSpin(kCardCursorCorrection, -500, 500, player.CursCorr, " ms");
  CreateCheckBox(kCardPlayToolOnly, scale.ScrubPlayToolOnly);
  ScrubDelay = MakeSpin(kCardScrubDelay, 100, 1000, scale.ScrubDelay, " ms", 10, 100);
  CreateStaticText(kCardLatency);
}

// Works from the fields as they stand and not from the stored settings, so the text can follow
// while the user edits. The wave devices need size times count; the driver is asked with the
// buffer count and its answer is converted from samples.
TString<char> AudioCardPage::LatencyText() {
  TString<char> text;
  if (!UseIvraDriver()) {
    text.Format("%s%d ms", ProgramText(kTextWaveOutLatency),
                WaveOutLatencyMs(SpinInt(SizeOut), SpinInt(NumOut)));
  } else {
    long const samples = static_cast<long>(IvraGetAudioPlaybackLatency(SpinInt(NumOut)));
    text.Format("%s%d ms", ProgramText(kTextDriverLatency), DriverLatencyMs(samples));
  }
  return text;
}

void AudioCardPage::SetupWindow() {
  PreferencePage::SetupWindow();
  for (int id = kCardGroupFirst; id <= kCardGroupFirst + 2; ++id) {
    // A group box that the template does not contain is skipped.
    if (::GetDlgItem(GetHandle(), id)) {
      TGroupBoxEx::New(this, id, 0, false)->Create();
    }
  }
  ShowControl(kCardOutInfo, false);
  ShowControl(kCardInInfo, false);
  for (int id : {213, 540, 541, 542, 543, 544, 321, 903, 311, 901, 313, 900, 400, 501, 245}) {
    EnableControl(id, true);
  }
  SetText(kCardDeviceLabel,
          ProgramText(UseIvraDriver() ? kTextDriverLatency : kTextWaveOutLatency));
  SetText(kCardLatency, LatencyText());
}

LRESULT AudioCardPage::EvCommand(UINT id, HWND control, UINT code) {
  LRESULT const result = PreferencePage::EvCommand(id, control, code);
  // Only the two output fields enter the latency, so changes to the input fields leave the text
  // alone. The base class sees the command first, and its result is returned unchanged.
  if (code == EN_CHANGE && (id == kCardSizeOutBuf || id == kCardNumOutBuf) && GetHandle()) {
    SetText(kCardLatency, LatencyText());
  }
  return result;
}

void AudioCardPage::ShowDeviceInformation(bool output) {
  long const device = GetComboValue(output ? kCardOutDevice : kCardInDevice, true);
  char name[MAXPNAMELEN] = "";
  unsigned version = 0;
  DWORD formats = 0;
  UINT_PTR const id = static_cast<UINT_PTR>(static_cast<UINT>(device));
  if (output) {
    WAVEOUTCAPSA caps{};
    // A device whose capabilities cannot be read, for instance one removed in the meantime, shows
    // no message box at all.
    if (waveOutGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) {
      return;
    }
    std::snprintf(name, sizeof name, "%s", caps.szPname);
    version = caps.vDriverVersion;
    formats = caps.dwFormats;
  } else {
    WAVEINCAPSA caps{};
    if (waveInGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) {
      return;
    }
    std::snprintf(name, sizeof name, "%s", caps.szPname);
    version = caps.vDriverVersion;
    formats = caps.dwFormats;
  }
  TString<char> text(ProgramText(kTextDriverVersion));
  TString<char> number;
  // The high byte is the major and the low byte the minor version, the latter with two digits:
  // 0x0105 reads 1.05.
  number.Format("%d.%.02d\r\r", (version >> 8) & 0xFF, version & 0xFF);
  text += number;
  text += ProgramText(output ? kTextOutputInfo : kTextInputInfo);
  text += DeviceFormatsText(formats);
  Uvelle::ShowMessageBox(text.c_str(), name, MB_OK | MB_ICONINFORMATION);
}

void AudioCardPage::Store() {
  TPlayerState& player = Player();
  long const out = GetComboValue(kCardOutDevice);
  long const in = GetComboValue(kCardInDevice);
  // An index of -1 answers -1 too: nothing chosen keeps the mapper.
  player.OutDev = static_cast<int>(out);
  player.InDev = static_cast<int>(in);
  // Rounding happens only here, so the field can show 1023 while 1016 is stored. Both limits of
  // the field, 64 and 65536, are multiples of 8, so rounding does not leave the range.
  player.SizeOutBuf = StoredBufferSize(SpinInt(SizeOut));
  player.NumOutBuf = SpinInt(NumOut);
  player.SizeInBuf = StoredBufferSize(SpinInt(SizeIn));
  player.NumInBuf = SpinInt(NumIn);
  player.PlayBackRes = QueryRadioGroup(kCardResolution);
  player.PlayPos = !IsChecked(kCardPlayPosition);
  player.MonoToStereo = IsChecked(kCardMonoToStereo);
  player.CursCorr = SpinInt(CursorCorrection);
  TimeDisplaySettings& scale = TimeDisplay();
  scale.ScrubPlayToolOnly = IsChecked(kCardPlayToolOnly);
  scale.ScrubDelay = SpinInt(ScrubDelay);
}

// --- The driver interface's channel pairs ------------------------------------

TIvraIoDialog::TIvraIoDialog(TWindow* parent, std::int32_t* input, std::int32_t* output,
                             std::uint32_t inputMask, std::uint32_t outputMask)
    : Dialog(parent, kIvraIoDialog), Input(input), Output(output), InputMask(inputMask),
      OutputMask(outputMask) {
  // Builds the input group and then the output group. Each of the 16 buttons stands for two
  // neighbouring bits: 3, 12, 48 and so on up to the top two of the 32 bits. A current value that
  // is not exactly one such pair matches no button.
  for (int group = 0; group < 2; ++group) {
    int const first = group == 0 ? kIvraFirstInput : kIvraFirstOutput;
    int const current = group == 0 ? *Input : *Output;
    CreateRadioGroup(first, 16, current, 3 << 0, 3 << 2, 3 << 4, 3 << 6, 3 << 8, 3 << 10, 3 << 12,
                     3 << 14, 3 << 16, 3 << 18, 3 << 20, 3 << 22, 3 << 24, 3 << 26, 3 << 28,
                     3 << 30);
  }
}

void TIvraIoDialog::SetupWindow() {
  Dialog::SetupWindow();
  for (int k = 0; k < 16; ++k) {
    // Looks only at the lower bit of each pair: a mask of 5 has bits 0 and 2 set and enables
    // buttons 0 and 1.
    EnableControl(kIvraFirstInput + k, (InputMask >> (2 * k) & 1) != 0);
    EnableControl(kIvraFirstOutput + k, (OutputMask >> (2 * k) & 1) != 0);
  }
}

void TIvraIoDialog::CmOk() {
  // The controls are read and the caller's two values written before the base class handles OK.
  // Input and Output must therefore stay valid for as long as the dialog is open.
  TransferData(tdGetData);
  *Input = QueryRadioGroup(kIvraFirstInput);
  *Output = QueryRadioGroup(kIvraFirstOutput);
  Dialog::CmOk();
}

// --- Tool bars -------------------------------------------------------------

ToolBarPage::ToolBarPage() : PreferencePage(kToolBarPageDialog) {
  // The starting values come from the live frame and status bar. Either may be missing, and then
  // the controls begin with fixed defaults, such as button size 1.
  CreateCheckBox(kBarsToolTips, CanShowToolTips());
  CreateCheckBox(kBarsStatusBar, TheFrame && TheFrame->GetShowStatusBar() != 0);
  CreateRadioGroup(kBarsStatusKind, 2, TheStatusBar ? TheStatusBar->Kind : 0, 0, 1);
  CreateCheckBox(kBarsTexture, ProgramPreferences().Texture);
  ButtonSize = MakeSpin(kBarsButtonSize, 1, 9, TheFrame ? TheFrame->GetButtonSize() : 1, "");
}

void ToolBarPage::SetupWindow() {
  PreferencePage::SetupWindow();
  HDC const screen = ::GetDC(nullptr);
  // Bits per pixel times planes gives the colour depth: 32 * 1 enables the texture box, while 8 *
  // 1, a screen with 256 colours, does not.
  bool const manyColours = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES) > 8;
  ::ReleaseDC(nullptr, screen);
  EnableControl(kBarsTexture, manyColours);
  EnableStatusKind();
}

// The kind of status bar can be chosen only while the bar is shown. This runs at set-up and after
// each click on the box, so that the two buttons follow it.
void ToolBarPage::EnableStatusKind() {
  bool const shown = IsChecked(kBarsStatusBar, true);
  EnableControl(kBarsStatusKind, shown);
  EnableControl(kBarsStatusKind + 1, shown);
}

// Applies clicks and edits at once instead of waiting for Store. Nothing in this page puts the
// former state back afterwards.
LRESULT ToolBarPage::EvCommand(UINT id, HWND control, UINT code) {
  LRESULT const result = PreferencePage::EvCommand(id, control, code);
  if (GetHandle() == nullptr) {
    return result;
  }
  if (code == BN_CLICKED && id == kBarsStatusBar) {
    if (TheFrame) {
      TheFrame->SetStatusBarShown(IsChecked(kBarsStatusBar, true));
    }
    EnableStatusKind();
  } else if (code == BN_CLICKED && (id == kBarsStatusKind || id == kBarsStatusKind + 1)) {
    if (TheStatusBar) {
      TheStatusBar->SetKind(id == kBarsStatusKind ? WaveStatusBar::kCompact
                                                  : WaveStatusBar::kWithModes);
    }
  } else if (code == BN_CLICKED && id == kBarsTexture) {
    ProgramPreferences().Texture = IsChecked(kBarsTexture, true);
    if (TheWaveApp) {
      TheWaveApp->SetBackgroundTextures(true);
    }
  } else if (code == EN_CHANGE && id == kBarsButtonSize) {
    int const size = SpinInt(ButtonSize);
    if (TheFrame) {
      // The size goes to the frame, which the constructor asks for it, and then to the harbor, if
      // there is one, to resize the tool bar buttons.
      TheFrame->SetButtonSize(static_cast<unsigned>(size));
      if (THarbor* const harbor = TheFrame->GetHarbor()) {
        harbor->ResizeToolbarButtons(size, true);
      }
    }
  }
  return result;
}

void ToolBarPage::Store() {
  // The kind of bar, the texture and the button size are not stored here because EvCommand has
  // already applied them as they changed.
  EnableToolTips(IsChecked(kBarsToolTips));
  if (TheFrame) {
    TheFrame->SetStatusBarShown(IsChecked(kBarsStatusBar));
  }
}

// --- Editing ---------------------------------------------------------------

EditingPage::EditingPage() : PreferencePage(kEditingPageDialog) {
  TWaveToggles const& wave = WaveToggles();
  CreateCheckBox(kEditHZoom, wave.SnapHZoom);
  // The numbers, not the positions, are what Store keeps, so the entries can be reordered as long
  // as each text keeps its number.
  std::vector<TComboEntry> const slopes = {{ProgramText(kTextSlopeFalling), 0},
                                           {ProgramText(kTextSlopeRising), 1},
                                           {ProgramText(kTextSlopeAny), 2}};
  FillValueCombo(*this, kEditLeftSlope, slopes, wave.LeftSlope);
  FillValueCombo(*this, kEditRightSlope, slopes, wave.RightSlope);
  ScanRange = MakeSpin(kEditScanRange, 1, 1000, wave.ScanRange, " ms");
  CreateCheckBox(kEditSelLevelShift, wave.SelLevelShift);
  // Called without an argument this asks for the setting; Store passes one to change it.
  CreateCheckBox(kEditColorCursor, TDocManager::UseColorCursors());
  MouseZoom = MakeSpin(kEditMouseZoom, 1, 4, WaveViewSettings().MouseZoomSens, "");
  for (int id : {2000, 2001, 2003}) {
    CreateStaticText(id);
  }
}

void EditingPage::Store() {
  TWaveToggles& wave = WaveToggles();
  wave.SnapHZoom = IsChecked(kEditHZoom);
  wave.LeftSlope = static_cast<int>(GetComboValue(kEditLeftSlope));
  wave.RightSlope = static_cast<int>(GetComboValue(kEditRightSlope));
  wave.ScanRange = SpinInt(ScanRange);
  wave.SelLevelShift = IsChecked(kEditSelLevelShift);
  TDocManager::UseColorCursors(IsChecked(kEditColorCursor));
  WaveViewSettings().MouseZoomSens = SpinInt(MouseZoom);
}

// --- Files -----------------------------------------------------------------

FilePage::FilePage() : PreferencePage(kFilePageDialog) {
  TAudioFileSettings const& files = AudioFileSettings();
  CreateEditControl(kFileTempFolder, files.TempDir.GetName().to_astr(), 256);
  CreateIconButton(kFileChooseFolder, kFolderIcon, false);
  CreateCheckBox(kFilePad, files.Pad);
  // Floating point is kept as -32, the minus sign setting it apart from the plain bit counts 16
  // and 24.
  FillValueCombo(*this, kFileTempResolution,
                 {{ProgramText(kTextRes16), 16},
                  {ProgramText(kTextRes24), 24},
                  {ProgramText(kTextResFloat), -32}},
                 files.TempFileRes);
}

void FilePage::SetupWindow() {
  PreferencePage::SetupWindow();
  if (::GetDlgItem(GetHandle(), kFileGroup)) {
    TGroupBoxEx::New(this, kFileGroup, 0, false)->Create();
  }
}

LRESULT FilePage::EvCommand(UINT id, HWND control, UINT code) {
  // The folder button is dealt with entirely here and does not reach the base class. The chooser
  // is given the text now in the field, and its answer changes only the field; the setting waits
  // for Store. An empty answer leaves the text alone.
  if (id == kFileChooseFolder && code == BN_CLICKED && GetHandle()) {
    TString<char> const current = GetText(kFileTempFolder, true);
    TFileName const chosen =
        GetPathFromUser(this, nullptr, TString<unsigned short>(current.c_str()).c_str());
    if (!chosen.IsEmpty()) {
      SetText(kFileTempFolder, chosen.GetName().to_astr(), true);
    }
    return 0;
  }
  return PreferencePage::EvCommand(id, control, code);
}

void FilePage::Store() {
  TAudioFileSettings& files = AudioFileSettings();
  // StoredTempFolder completes a lone drive letter before the path is made from it.
  files.TempDir = TFileName(StoredTempFolder(GetText(kFileTempFolder)));
  files.Pad = IsChecked(kFilePad);
  files.TempFileRes = static_cast<int>(GetComboValue(kFileTempResolution));
}

// --- Display ---------------------------------------------------------------

DisplayPage::DisplayPage() : PreferencePage(kDisplayPageDialog) {
  TDoubleViewSettings const& views = DoubleViewSettings();
  CreateCheckBox(kDisplayOverView, views.OpenOverView);
  CreateCheckBox(kDisplayOverView2, views.OpenOverView2);
  CreateCheckBox(kDisplayAutoZoom, views.AutoZoom);
  // Both ends are limited: the minimum cuts 5000 to 999, and MakeSpin raises 0 to 1.
  OpenSeconds = MakeSpin(kDisplayOpenSeconds, 1, 999, std::min(views.OpenSec, 999), "");
  // Without a frame the box starts checked, and Store has nowhere to put the answer and skips it.
  CreateCheckBox(kDisplayMouseWindow, TheFrame ? TheFrame->MouseWindow : true);
  CreateCheckBox(kDisplayFlickerFree, ProgramPreferences().FlickerFree);
}

void DisplayPage::Store() {
  TDoubleViewSettings& views = DoubleViewSettings();
  views.OpenOverView = IsChecked(kDisplayOverView);
  views.OpenOverView2 = IsChecked(kDisplayOverView2);
  views.AutoZoom = IsChecked(kDisplayAutoZoom);
  views.OpenSec = SpinInt(OpenSeconds);
  if (TheFrame) {
    TheFrame->MouseWindow = IsChecked(kDisplayMouseWindow);
  }
  ProgramPreferences().FlickerFree = IsChecked(kDisplayFlickerFree);
}

// --- Units -----------------------------------------------------------------

UnitsPage::UnitsPage() : PreferencePage(kUnitsPageDialog) {
  // The button values are the unit constants themselves, so Store can copy the chosen one into the
  // setting without a translation. A new unit needs both a button in the template and a value
  // here, in the same position.
  CreateRadioGroup(kUnitsTime, 5, TimeDisplay().DialUnit, kTimeUnitTime, kTimeUnitBarsFromOne,
                   kTimeUnitTimecode, kTimeUnitSamples, kTimeUnitFollowRuler);
  CreateRadioGroup(kUnitsLevel, 4, LevelScale::DialUnitSetting(), kLevelUnitPercent,
                   kLevelUnitDecibels, kLevelUnitSample16, kLevelUnitFollow);
}

void UnitsPage::Store() {
  TimeDisplay().DialUnit = QueryRadioGroup(kUnitsTime);
  // DialUnitSetting hands out a reference, so the assignment changes the setting itself.
  LevelScale::DialUnitSetting() = QueryRadioGroup(kUnitsLevel);
}

// --- Time scale ------------------------------------------------------------

TimeScalePage::TimeScalePage() : PreferencePage(kTimeScalePageDialog) {
  TimeDisplaySettings const& scale = TimeDisplay();
  // The values are rates in hundredths, except 2998, which marks the second kind of 29.97. Any
  // further special value added here must also be known to FrameRateChoice and
  // StoreFrameRateChoice.
  CreateRadioGroup(kScaleFrameRate, 6, FrameRateChoice(scale.FrameRate, scale.Options), 2400, 2500,
                   2997, 2998, 3000, 7500);
  Ticks = MakeSpin(kScaleTicks, 64, 10000, scale.Ticks, "");
  Tempo = MakeSpin(kScaleTempo, 10, 500, scale.Tempo, ".3", 1, 10);
  // Three sliders match the three decimal places of the format, and the fourth covers whole steps
  // from 10 to 300, a smaller span than the field's 10 to 500.
  Tempo->SpinAttr.AddSlider(0, 9, 0.001);
  Tempo->SpinAttr.AddSlider(0, 9, 0.01);
  Tempo->SpinAttr.AddSlider(0, 9, 0.1);
  Tempo->SpinAttr.AddSlider(10, 300, 1);
  Signature = new TListSpinEdit(this, kScaleSignature);
  AddSpinField(Signature);
  // Added in index order, so that a position in the list is also the index TimeSignatureOfIndex
  // expects.
  for (int i = 0; i < kTimeSignatureCount; ++i) {
    Signature->AddString(TimeSignatureText(i).c_str());
  }
  int const index = TimeSignatureIndex(scale.BeatMeasure, scale.BeatWholeNote);
  // A stored signature outside the grid starts at index 0, which is 1/2. Saving the page then
  // stores 1/2 unless the user picks another.
  Signature->SpinAttr.SetInitial(index < 0 ? 0 : index);
}

void TimeScalePage::Store() {
  TimeDisplaySettings& scale = TimeDisplay();
  StoreFrameRateChoice(QueryRadioGroup(kScaleFrameRate), scale.FrameRate, scale.Options);
  scale.Ticks = SpinInt(Ticks);
  // Read as a double, because SpinInt would lose the decimals of a tempo such as 120.5.
  double tempo = 0;
  Tempo->GetValue(&tempo);
  scale.Tempo = tempo;
  int const index = Signature->GetCurrentValue();
  // Writes both halves of the signature straight into the settings: index 22 stores 6 and 8.
  TimeSignatureOfIndex(index, scale.BeatMeasure, scale.BeatWholeNote);
}

// Reads the stored setting, so a rate picked on the page shows up here only after Store has run.
double TimeScaleFrameRate() {
  return TimeDisplay().FrameRate;
}
