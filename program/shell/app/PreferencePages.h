// The further preference pages: audio devices and buffers, tool bars and
// status bar, wave editing, the audio temporary folder, wave display, units,
// the time scale and time-code synchronisation, and the channel-pair dialog
// of the maker's audio driver interface. Each page takes its values from the
// settings their owners load and writes them back when the sheet saves; the
// owners save them with the preferences. The preferences dialog offers none
// of them yet. The arithmetic of the pages stands apart from the windows.
#ifndef PROGRAM_SHELL_APP_PREFERENCEPAGES_H
#define PROGRAM_SHELL_APP_PREFERENCEPAGES_H

#include "foundation/text/TString.h"
#include "framework/propsheets/PropertyDialog.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class TComboEditBox;
class TListSpinEdit;
class TSpinEdit;
class TRangeSpinEdit;
class TRealNumberEditControl;
class TTimeEditControl;
class TTimeMetrics;

// Dialog resources, controls and texts, named once.
enum : int {
  kToolBarPageDialog = 8,
  kDisplayPageDialog = 11,
  kTimeScalePageDialog = 12,
  kEditingPageDialog = 13,
  kFilePageDialog = 14,
  kUnitsPageDialog = 15,
  kAudioCardPageDialog = 58,
  kSyncPageDialog = 156,
  kIvraIoDialog = 262,

  kFileTempFolder = 101,
  kFileChooseFolder = 104,
  kFilePad = 223,
  kFileTempResolution = 305,
  kFileGroup = 500,
  kFolderIcon = 16000,

  kCardOutDevice = 244,
  kCardInDevice = 245,
  kCardOutInfo = 246,
  kCardInInfo = 247,
  kCardDeviceLabel = 212,
  kCardLatency = 200,
  kCardPlayPosition = 201,
  kCardPlayToolOnly = 243,
  kCardMonoToStereo = 400,
  kCardResolution = 540,
  kCardGroupFirst = 500,
  kCardNumInBuf = 900,
  kCardSizeInBuf = 901,
  kCardNumOutBuf = 902,
  kCardSizeOutBuf = 903,
  kCardScrubDelay = 911,
  kCardCursorCorrection = 920,
  kInfoIcon = 16001,

  kBarsStatusBar = 103,
  kBarsToolTips = 108,
  kBarsStatusKind = 200,
  kBarsTexture = 202,
  kBarsButtonSize = 900,

  kEditHZoom = 116,
  kEditLeftSlope = 130,
  kEditRightSlope = 131,
  kEditSelLevelShift = 195,
  kEditColorCursor = 104,
  kEditScanRange = 910,
  kEditMouseZoom = 915,

  kDisplayFlickerFree = 100,
  kDisplayOverView = 101,
  kDisplayOverView2 = 102,
  kDisplayMouseWindow = 150,
  kDisplayAutoZoom = 160,
  kDisplayOpenSeconds = 900,

  kUnitsTime = 120,
  kUnitsLevel = 130,

  kScaleFrameRate = 120,
  kScaleTempo = 900,
  kScaleTicks = 901,
  kScaleSignature = 902,

  kSyncDevice = 100,
  kSyncOffset = 101,
  kSyncCorrection = 102,
  kSyncPositive = 105,
  kSyncNegative = 106,
  kSyncDocument = 107,
  kSyncDevicePlace = 108,

  kIvraFirstInput = 100,
  kIvraFirstOutput = 200,

  kTextOutputInfo = 485,
  kTextInputInfo = 486,
  kTextDriverVersion = 487,
  kTextSlopeFalling = 488,
  kTextSlopeRising = 489,
  kTextSlopeAny = 490,
  kTextWaveOutLatency = 554,
  kTextDriverLatency = 555,
  kTextRes16 = 733,
  kTextRes24 = 734,
  kTextResFloat = 735,
  kTextNoActiveDocument = 2020,
};

// --- The arithmetic ------------------------------------------------------

// A buffer size as stored: rounded down to a multiple of 8.
int StoredBufferSize(int size);
// The latency text's figure in milliseconds: bytes of 16-bit stereo audio
// at 44 100 Hz (standard device), or samples at 44 100 Hz (driver).
int WaveOutLatencyMs(int bufferSize, int bufferCount);
int DriverLatencyMs(long samples);
// The frame-rate choice of a rate and the time scale's options (bit 0 drop
// frames): the rate x 100 rounded, plus 1 with drop frames (2998 is 29.97
// with drop frames).
int FrameRateChoice(double rate, int options);
// The rate and options a choice stores.
void StoreFrameRateChoice(int choice, double& rate, int& options);
// The 64 time signatures: numerators 1 to 16, each with the denominators 2,
// 4, 8 and 16; -1 for one not in the list.
constexpr int kTimeSignatureCount = 64;
int TimeSignatureIndex(int numerator, int denominator);
void TimeSignatureOfIndex(int index, int& numerator, int& denominator);
TString<char> TimeSignatureText(int index);
// A temporary folder as saved: one character (a drive letter) becomes a
// drive.
TString<char> StoredTempFolder(TString<char> const& text);
// The device information text of the formats a device supports (the
// WAVE_FORMAT_ bits of its capabilities).
TString<char> DeviceFormatsText(DWORD formats);

// The time scale's frame rate, at which the time-code offset is shown.
double TimeScaleFrameRate();

// --- The pages -----------------------------------------------------------

// One entry of a value combo.
struct TComboEntry {
  TString<char> Text;
  long Value;
};
// Fills a combo item with the entries; the one with the current value is
// selected.
void FillValueCombo(Dialog& dialog, int id, std::vector<TComboEntry> const& entries, long current);

// A page that writes its values back only once its window was made: a page
// that was never shown holds nothing the person changed.
class PreferencePage : public PropertyPage {
public:
  explicit PreferencePage(int resourceId);
  bool SaveData() override;
  bool WasShown() const { return Shown; }

protected:
  void SetupWindow() override;
  // Writes the controls' values into the settings.
  virtual void Store() = 0;
  TRangeSpinEdit* MakeSpin(int id, double low, double high, double value, char const* format,
                           double step = 1, double largeStep = 10);
  // A field of the template whose arrows the page puts beside it.
  void AddSpinField(TSpinEdit* edit) { SpinFields.push_back(edit); }

private:
  bool Shown = false;
  std::vector<TSpinEdit*> SpinFields;
};

class AudioCardPage : public PreferencePage {
public:
  AudioCardPage();
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  // The information box of the selected output (or input) device; nothing
  // calls it.
  void ShowDeviceInformation(bool output);
  TString<char> LatencyText();

protected:
  void SetupWindow() override;
  void Store() override;

private:
  TRangeSpinEdit* SizeOut;
  TRangeSpinEdit* NumOut;
  TRangeSpinEdit* SizeIn;
  TRangeSpinEdit* NumIn;
  TRangeSpinEdit* CursorCorrection;
  TRangeSpinEdit* ScrubDelay;
};

// Chooses the input and output channel pair of the driver interface: button
// k of a group stands for the pair 2k, 2k + 1 (value 3 << 2k) and is enabled
// only when the mask has bit 2k.
class TIvraIoDialog : public Dialog {
public:
  TIvraIoDialog(TWindow* parent, std::int32_t* input, std::int32_t* output, std::uint32_t inputMask,
                std::uint32_t outputMask);
  void CmOk() override;

protected:
  void SetupWindow() override;

private:
  std::int32_t* Input;
  std::int32_t* Output;
  std::uint32_t InputMask;
  std::uint32_t OutputMask;
};

class ToolBarPage : public PreferencePage {
public:
  ToolBarPage();
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

protected:
  void SetupWindow() override;
  void Store() override;

private:
  void EnableStatusKind();
  TRangeSpinEdit* ButtonSize;
};

class EditingPage : public PreferencePage {
public:
  EditingPage();

protected:
  void Store() override;

private:
  TRangeSpinEdit* ScanRange;
  TRangeSpinEdit* MouseZoom;
};

class FilePage : public PreferencePage {
public:
  FilePage();
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;

protected:
  void SetupWindow() override;
  void Store() override;
};

class DisplayPage : public PreferencePage {
public:
  DisplayPage();

protected:
  void Store() override;

private:
  TRangeSpinEdit* OpenSeconds;
};

class UnitsPage : public PreferencePage {
public:
  UnitsPage();

protected:
  void Store() override;
};

class TimeScalePage : public PreferencePage {
public:
  TimeScalePage();

protected:
  void Store() override;

private:
  TRangeSpinEdit* Ticks;
  TRangeSpinEdit* Tempo;
  TListSpinEdit* Signature;
};

class TSyncPage : public PreferencePage {
public:
  TSyncPage();

protected:
  void SetupWindow() override;
  void Store() override;

private:
  TComboEditBox* Devices;
  TTimeMetrics* Metrics;
  TTimeEditControl* Offset;
  TRealNumberEditControl* Correction;

public:
  ~TSyncPage() override;
};

#endif
