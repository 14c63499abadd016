// The pattern a new audio document starts from, and the question for a new
// wave's or a raw file's pattern: channels, resolution and rate.
#ifndef PROGRAM_AUDIO_DOCUMENT_NEWWAVE_H
#define PROGRAM_AUDIO_DOCUMENT_NEWWAVE_H

#include "framework/controls/TButton.h"
#include "framework/dialogs/Dialog.h"
#include "program/audio/format/SampleFormat.h"

#include <windows.h>

#include <cstdint>

class TRangeSpinEdit;

// From the "NewWave" settings: "Res" 32 is float, "Chan" 3 a stereo wave in
// two files (not interleaved), "Rate" the rate.
TSamplePattern GetNewWaveSamplePattern();

// The new-wave dialog (its resource in the language library).
class NewWaveDialog : public Dialog {
public:
  enum : int {
    kResourceId = 104,
    kMono = 107,
    kStereo = 108,
    kPlacer = 109,
    k8Bits = 300,
    k16Bits = 301,
    k20Bits = 302,
    k24Bits = 303,
    k32Bits = 304,
    kRateGroup = 400,
    kFirstRate = 209, // 192000 Hz, down to 11025 Hz at 217
    kOtherRate = 218,
    kPicture = 250,
    kFrame = 500,
    kRateEdit = 900,
  };
  NewWaveDialog(TWindow* parent, TSamplePattern& pattern, bool allow8Bits, bool allowChannels,
                bool allowDepth, bool floatLabel, std::uint32_t depthMask);
  ~NewWaveDialog() override;
  void EnableControls();
  TRangeSpinEdit* GetRateEdit() const { return RateEdit; }

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void Store();

  TRangeSpinEdit* RateEdit;
  std::uint32_t DepthMask;
  std::uint8_t Unused = 0;
  std::uint8_t Allow8Bits;
  std::uint8_t AllowChannels;
  std::uint8_t AllowDepth;
  std::uint8_t FloatLabel;
  TSamplePattern& Pattern;
  bool Stored = false;

  DECLARE_RESPONSE_TABLE(NewWaveDialog);
};

// The rate radios' box: a change of rate turns the edit of another rate on
// or off.
class NewWaveGroupBox : public TGroupBox {
public:
  NewWaveGroupBox(NewWaveDialog* dialog, int id) : TGroupBox(dialog, id), Owner(dialog) {}
  void SelectionChanged(int controlId) override;

private:
  NewWaveDialog* Owner;
};

// The depth mask of every depth a new wave can have: 8, 16, 20, 24 and 32 bits.
constexpr std::uint32_t kAnyNewWaveDepth = 0x7A000;

// Runs the dialog over the parent; OK stores the choice as the "NewWave"
// settings, puts it into pattern and answers true; Cancel changes nothing.
// The mask holds the depth bits (ESampleFormatBit) that may be chosen.
bool RunNewWaveDialog(HWND parent, TSamplePattern& pattern, bool allow8Bits, bool allowChannels,
                      bool allowDepth, bool floatLabel, std::uint32_t depthMask);

// A test answering in place of the dialog (it gets the depth mask); null
// puts the dialog back.
using TNewWaveAsker = bool (*)(HWND owner, TSamplePattern& pattern, unsigned depthMask);
TNewWaveAsker SetNewWaveAsker(TNewWaveAsker asker);

#endif
