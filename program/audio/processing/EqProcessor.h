// The equaliser: a high shelf, a low shelf and one peaking band applied to a
// selection as one undoable edit. Its parameter block persists as seven
// integer keys; the filtering itself is done by a filter stage reached
// through one process-wide entry and a record of plain functions, so that a
// stage of the same bitness can be bound in place of ours. The record is an
// in-memory interface and is never stored.
#ifndef PROGRAM_AUDIO_PROCESSING_EQPROCESSOR_H
#define PROGRAM_AUDIO_PROCESSING_EQPROCESSOR_H

#include "program/audio/processing/ProcessingBridges.h"
#include "program/audio/processing/ProcessorRegistry.h"

#include <cstddef>
#include <cstdint>

class TConfig;
class TWave;
class TAudioObject;

// The equaliser's texts (positions of the program's string file).
enum EEqText : int {
  kTextEqDescription = 1460, // the undo step and the progress caption
  kTextEqPageTitle = 1461,
  kTextEqNoFilterStage = 1462,
};
extern EEqText const kNamedEqTexts[];
extern int const kNamedEqTextCount;

// The parameter block. Frequencies in Hz, gains in dB.
class EqOpcodes : public Opcodes {
public:
  EqOpcodes* Clone() const override { return new EqOpcodes(*this); }
  void Assign(Opcodes const& other) override { *this = static_cast<EqOpcodes const&>(other); }

  std::int32_t Lpf = 2000; // high-shelf corner
  std::int32_t LpfDB = 0;
  std::int32_t Hpf = 200; // low-shelf corner
  std::int32_t HpfDB = 0;
  std::int32_t Bpf = 800; // peak centre
  std::int32_t BpfDB = 0;
  std::int32_t BpfQ = 5;
};

// What the settings may hold: the page's widest limits. A value outside
// them (the settings file is outside input) loads as its default.
namespace EqLimits {
constexpr std::int32_t kMinFrequency = 20;
constexpr std::int32_t kMaxFrequency = 20000;
constexpr std::int32_t kMinGain = -24;
constexpr std::int32_t kMaxGain = 24;
constexpr std::int32_t kMinQ = 1;
constexpr std::int32_t kMaxQ = 18;
} // namespace EqLimits

// The registry's operations of the equaliser (id 6, preset file "eq.set").
// A null block makes a new one; missing keys give the defaults.
EqOpcodes* EqProcessorLoadParameters(TConfig const& section, EqOpcodes* block);
void EqProcessorSaveParameters(EqOpcodes const& block, TConfig& section);

struct FilterStageRecord {
  void* (*Alloc)(std::uint32_t size);
  void (*Free)(void* block);
  std::int16_t (*Progress)(void* user, float fraction);
  std::int32_t (*Read)(void* user, float* buffer, std::int32_t frames);
  std::int32_t (*Write)(void* user, float* buffer, std::int32_t frames);
  std::int32_t Reserved;
  std::int32_t Frames;
  std::int32_t Channels;
  std::int32_t SampleRate;
  float HighShelfCorner;
  std::int32_t HighShelfGain;
  float LowShelfCorner;
  std::int32_t LowShelfGain;
  float PeakCentre;
  std::int32_t PeakGain;
  std::int32_t PeakQ;
  void* User;
};

#if defined(__i386__)
static_assert(offsetof(FilterStageRecord, Write) == 16, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, Reserved) == 20, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, Frames) == 24, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, SampleRate) == 32, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, HighShelfCorner) == 36, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, LowShelfCorner) == 44, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, PeakCentre) == 52, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, PeakQ) == 60, "the record's offsets are fixed");
static_assert(offsetof(FilterStageRecord, User) == 64, "the record's offsets are fixed");
static_assert(sizeof(FilterStageRecord) == 68, "the record is 68 bytes");
#endif

using TFilterStageEntry = void (*)(FilterStageRecord* record);
// Bound to our own stage before main; tests clear it.
extern TFilterStageEntry FilterStageEntry;

// The frequencies as the stage gets them, clamped for the rate; products
// are truncated toward zero and the lower bound is tested first.
struct EqClampedFrequencies {
  std::int32_t Lpf;
  std::int32_t Hpf;
  std::int32_t Bpf;
};
EqClampedFrequencies ClampEqFrequencies(EqOpcodes const& block, std::int32_t sampleRate);

void InitFilterStageRecord(FilterStageRecord& record, EqRenderContext* context);
std::int16_t BridgeProgress(void* user, float fraction);
// Frames interleaved, channel 0 first, for the channels of the context's
// masks; the read answers 0 once the user cancelled.
std::int32_t BridgeReadInterleaved(void* user, float* buffer, std::int32_t frames);
std::int32_t BridgeWriteInterleaved(void* user, float* buffer, std::int32_t frames);

// The release half of the busy marking around processing.
void ReleaseAudioObjectUse(TAudioObject* object);

// Frames start..end (inclusive) of the channels in the mask (bit 0 channel
// 0, bit 1 channel 1) through the filter stage, replacing the range as one
// edit (an undo step with record). The result keeps the document's depth.
// Failures and cancellation are thrown and leave the document as it was.
void ProcessEq(TWave& wave, std::uint32_t channels, std::int32_t start, std::int32_t end,
               EqOpcodes const& block, bool record);

// The registry's entry: id 6, preset file "eq.set".
class EqProcessor : public ProcessorClass {
public:
  EqProcessor();
  Opcodes* LoadParameters(TConfig& section, Opcodes* block) override;
  void SaveParameters(Opcodes const& block, TConfig& section) override;
  bool Run(Opcodes* block, bool modal, bool show, TWindowPlacement const* position,
           Dialog** shown) override;
};

#endif
