// The normalize processor: scales the selection of the active wave document
// so that its peak reaches a target level, per channel or with one gain for
// both, or mixes both channels into a new mono document. The render runs
// twice over the range: the first pass measures the peaks, the second
// applies the gains; a range already at its target is left alone.
#ifndef PROGRAM_AUDIO_PROCESSING_NORMALIZEPROCESSOR_H
#define PROGRAM_AUDIO_PROCESSING_NORMALIZEPROCESSOR_H

#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/ProcessorRegistry.h"
#include "program/shell/OkApplyDialog.h"

#include <cstdint>

struct TBlockSet;

enum : int {
  kNormalizeDialog = 5,
  kNormalizeAsSelection = 143,
  kNormalizeStereoLink = 150,
  kNormalizeHidden = 151,
  kNormalizeMixToMono = 152,
};

class NormalizerOpcodes : public Opcodes {
public:
  Opcodes* Clone() const override { return new NormalizerOpcodes(*this); }
  // Every value but as-selection, which goes back to 0.
  void Assign(Opcodes const& other) override;

  float Level = 1.0f;
  std::uint8_t AsSelection = 0;
  std::uint8_t StereoLink = 1;
  // Kept and stored; nothing reads it.
  std::uint8_t OnClip = 0;
  std::uint8_t MixToMono = 0;
};

// What the two passes share.
struct TNormalizeState {
  float Peak[2] = {0.0f, 0.0f};
  float Gain[2] = {1.0f, 1.0f};
  float Target = 1.0f;
  bool StereoLink = true;
  bool MixToMono = false;
  bool Applying = false;
};
int NormalizeBlockCallback(void* user, TBlockSet& in, TBlockSet& out, int mode);

// The wave's range scaled to the block's target in a measuring and an
// applying pass (into a new mono document when the block mixes to mono).
// The last flag has no effect.
bool NormalizeWave(TWave& wave, std::uint32_t channels, std::int64_t start, std::int64_t end,
                   NormalizerOpcodes const* block, bool unused);

class NormalizeProcessor : public ProcessorClass {
public:
  NormalizeProcessor();
  // "Level", "AsSel", "StereoLink", "OnClip", "MixToMono"; a level that is
  // not finite and within (0, 1] takes the default 1.0.
  Opcodes* LoadParameters(TConfig& section, Opcodes* block) override;
  void SaveParameters(Opcodes const& block, TConfig& section) override;
  bool Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
           Dialog** shown) override;
};

class NormalizeDialog : public ProcessorLevelDialog<NormalizerOpcodes> {
public:
  NormalizeDialog(TWindow* parent, NormalizerOpcodes& block);

  void SetBlock(NormalizerOpcodes& block);
  void OnApply();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;

private:
  void ReadBack();
  void ShowBlock();
  void CmStereoLink();
  void CmMixToMono();
  void CeModelessSelection(TCommandEnabler& enabler);
  void CeChannels(TCommandEnabler& enabler);
  void CeOk(TCommandEnabler& enabler);
  void CeLevel(TCommandEnabler& enabler);

  DECLARE_RESPONSE_TABLE(NormalizeDialog);
};

bool RunNormalizeDialog(NormalizerOpcodes& block, bool modal, bool show,
                        TWindowPlacement const* position, Dialog** shown);

#endif
