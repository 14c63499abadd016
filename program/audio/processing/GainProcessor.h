// The gain processor: multiplies the selection of the active wave document
// by one linear factor through the offline rendering engine, as one undo
// step. Its dialog runs modeless from the registry (id 14) and applies to
// whatever document is active at the time; its peak button, shared with the
// normalize dialog, shows the selection's peak level.
#ifndef PROGRAM_AUDIO_PROCESSING_GAINPROCESSOR_H
#define PROGRAM_AUDIO_PROCESSING_GAINPROCESSOR_H

#include "program/audio/processing/ProcessorRegistry.h"
#include "program/shell/OkApplyDialog.h"

#include <cstdint>

class AException;
class TAudioLevelEditControl;
class TWave;

enum : int {
  kGainDialog = 6,
  kProcessorPeakButton = 100,
  kProcessorLevelEdit = 900,
};

class GainOpcodes : public Opcodes {
public:
  Opcodes* Clone() const override { return new GainOpcodes(*this); }
  void Assign(Opcodes const& other) override;

  float Gain = 1.0f;
};

// A gain that is not finite and positive is no gain: it takes 1.0.
float SanitizeGain(float gain);

class GainProcessor : public ProcessorClass {
public:
  GainProcessor();
  // "Gain" (default 1.0).
  Opcodes* LoadParameters(TConfig& section, Opcodes* block) override;
  void SaveParameters(Opcodes const& block, TConfig& section) override;
  bool Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
           Dialog** shown) override;
};

// A message box with the peak level of the active document's selection (its
// whole active channels without a selection).
void ShowSelectionPeak();

// The wave's range (start to end, of the channels) times the block's gain,
// rendered in place. The last flag has no effect.
bool ApplyGainToWave(TWave& wave, std::uint32_t channels, std::int64_t start, std::int64_t end,
                     GainOpcodes const* block, bool unused);

// What the processor dialogs with a level edit share: the block of settings
// they edit and apply, the edit, and the peak button with its box. A derived
// dialog makes the edit in its constructor and maps the button to CmPeak.
template <class TBlock> class ProcessorLevelDialog : public OkApplyDialog {
public:
  TBlock& GetBlock() const { return *Block; }
  TAudioLevelEditControl* GetLevelEdit() const { return Level; }

protected:
  ProcessorLevelDialog(TWindow* parent, int resourceId, TBlock& block)
      : OkApplyDialog(parent, resourceId), Block(&block), Level(nullptr) {
    CreateButton(kProcessorPeakButton);
  }
  void CmPeak() { ShowSelectionPeak(); }

  TBlock* Block;
  TAudioLevelEditControl* Level;
};

class GainDialog : public ProcessorLevelDialog<GainOpcodes> {
public:
  GainDialog(TWindow* parent, GainOpcodes& block);

  void SetBlock(GainOpcodes& block);
  void OnApply();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void CePeak(TCommandEnabler& enabler);
  void CeOk(TCommandEnabler& enabler);

  DECLARE_RESPONSE_TABLE(GainDialog);
};

bool RunGainDialog(GainOpcodes& block, bool modal, bool show, TWindowPlacement const* position,
                   Dialog** shown);
// The active wave document, or null when the active audio object is none.
TWave* ActiveWaveDocument();
// The level text the peak box shows for a 24-bit peak.
TString<char> SelectionPeakText(std::int32_t peak24);
// The level edit of a processor dialog: dB with 3 decimals between -60 dB
// and the maximum, with its history under the key.
TAudioLevelEditControl* CreateProcessorLevelEdit(TWindow* parent, double value, double maximumDb,
                                                 char const* historyKey, int historyEntries);
// The processors' "exception of the framework's type" goes to the user.

#endif
