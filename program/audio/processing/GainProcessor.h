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

class GainDialog : public OkApplyDialog {
public:
  GainDialog(TWindow* parent, GainOpcodes& block);

  void SetBlock(GainOpcodes& block);
  GainOpcodes& GetBlock() const { return *Block; }
  TAudioLevelEditControl* GetLevelEdit() const { return Level; }
  void OnApply();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void CmPeak();
  void CePeak(TCommandEnabler& enabler);
  void CeOk(TCommandEnabler& enabler);

  GainOpcodes* Block;
  TAudioLevelEditControl* Level;

  DECLARE_RESPONSE_TABLE(GainDialog);
};

bool RunGainDialog(GainOpcodes& block, bool modal, bool show, TWindowPlacement const* position,
                   Dialog** shown);
// The active wave document, or null when the active audio object is none.
TWave* ActiveWaveDocument();
// A message box with the peak level of the active document's selection (its
// whole active channels without a selection).
void ShowSelectionPeak();
// The level text the peak box shows for a 24-bit peak.
TString<char> SelectionPeakText(std::int32_t peak24);
// The level edit of a processor dialog: dB with 3 decimals between -60 dB
// and the maximum, with its history under the key.
TAudioLevelEditControl* CreateProcessorLevelEdit(TWindow* parent, double value, double maximumDb,
                                                 char const* historyKey, int historyEntries);
// The processors' "exception of the framework's type" goes to the user.
void WarnProcessorFailure(AException const& error);

#endif
