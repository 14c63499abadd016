/*
 * Runs the equaliser over a range of a wave and loads, saves and clamps its parameters. ProcessEq
 * copies nothing into the document at first: it fills a stage record with clamped frequencies and
 * bridge functions, and the stage pulls interleaved floats from the wave and pushes its results
 * into a temporary wave. Only a finished temporary replaces the range. The bridges and ProcessEq
 * share one EqRenderContext, whose channel masks decide which iterators are read, written and
 * stepped.
 */
#include "program/audio/processing/EqProcessor.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/TChannelSet.h"
#include "program/audio/processing/EqFilterStage.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>

TFilterStageEntry FilterStageEntry = &RunEqFilterStage;

EEqText const kNamedEqTexts[] = {kTextEqDescription, kTextEqPageTitle, kTextEqNoFilterStage};
int const kNamedEqTextCount = static_cast<int>(sizeof kNamedEqTexts / sizeof kNamedEqTexts[0]);

namespace {

// One row ties a settings key to its block field and accepted range. Loading and saving walk the
// same table, so a new parameter needs one row here to be both read and written.
struct TEqKey {
  char const* Name;
  std::int32_t EqOpcodes::*Field;
  std::int32_t Low;
  std::int32_t High;
};

// In the order the block is saved.
TEqKey const kEqKeys[] = {
    {"Lpf", &EqOpcodes::Lpf, EqLimits::kMinFrequency, EqLimits::kMaxFrequency},
    {"LpfDB", &EqOpcodes::LpfDB, EqLimits::kMinGain, EqLimits::kMaxGain},
    {"Hpf", &EqOpcodes::Hpf, EqLimits::kMinFrequency, EqLimits::kMaxFrequency},
    {"HpfDB", &EqOpcodes::HpfDB, EqLimits::kMinGain, EqLimits::kMaxGain},
    {"Bpf", &EqOpcodes::Bpf, EqLimits::kMinFrequency, EqLimits::kMaxFrequency},
    {"BpfDB", &EqOpcodes::BpfDB, EqLimits::kMinGain, EqLimits::kMaxGain},
    {"BpfQ", &EqOpcodes::BpfQ, EqLimits::kMinQ, EqLimits::kMaxQ},
};

// The bounds may cross at low sample rates, which std::clamp does not allow. At 6000 Hz the Lpf
// bounds are 2000 and 1680: a value of 1500 gives 2000, while 2500 gives 1680.
std::int32_t ClampBand(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (value < low) {
    return low;
  }
  return value > high ? high : value;
}

// Integer samples never go below 16 bits (as the temporary files always
// were) nor below the document's own depth; float stays float.
int TempDepthFor(TWave const& wave) {
  if (wave.Format.Code & kSfFloat) {
    return wave.Format.BitDepth >= 64 ? -64 : -32;
  }
  return std::max(16, wave.Format.BitDepth);
}

// Pairs one EnterUse with one release on every way out, exceptions included. Copying is deleted
// because a copy would release a second time.
class TUseMark {
public:
  explicit TUseMark(TAudioObject& object) : Object(object) { Object.EnterUse(); }
  ~TUseMark() { ReleaseAudioObjectUse(&Object); }
  TUseMark(TUseMark const&) = delete;
  TUseMark& operator=(TUseMark const&) = delete;

private:
  TAudioObject& Object;
};

struct TWaveDeleter {
  void operator()(TWave* wave) const {
    if (wave != nullptr) {
      wave->Delete();
    }
  }
};

void StepUsed(TVirtualFileIterator* iterator) {
  if (iterator != nullptr) {
    StepIterator(*iterator);
  }
}

} // namespace

// With a null block the caller owns the new one returned.
EqOpcodes* EqProcessorLoadParameters(TConfig const& section, EqOpcodes* block) {
  EqOpcodes* const result = block != nullptr ? block : new EqOpcodes;
  EqOpcodes const defaults;
  for (TEqKey const& key : kEqKeys) {
    std::int32_t const fallback = defaults.*key.Field;
    // The range test runs on the long long, so a huge setting cannot wrap into range when
    // narrowed. Bad values are not clamped: an Lpf of 30000 loads as 2000, not 20000.
    long long const value = section.GetValue(static_cast<long long>(fallback), key.Name, 0);
    result->*key.Field =
        value < key.Low || value > key.High ? fallback : static_cast<std::int32_t>(value);
  }
  return result;
}

void EqProcessorSaveParameters(EqOpcodes const& block, TConfig& section) {
  for (TEqKey const& key : kEqKeys) {
    section.SetValue(static_cast<int>(block.*key.Field), key.Name, 0);
  }
}

// The limits follow half the sample rate. At 44100 Hz that half is 22050, so Hpf may go down to 44
// (from 44.1) and Bpf up to 14698.
EqClampedFrequencies ClampEqFrequencies(EqOpcodes const& block, std::int32_t sampleRate) {
  double const x = sampleRate * 0.5;
  EqClampedFrequencies out{};
  out.Lpf = ClampBand(block.Lpf, 2000, static_cast<std::int32_t>(x * 0.56));
  out.Hpf = ClampBand(block.Hpf, static_cast<std::int32_t>(x * 0.002),
                      static_cast<std::int32_t>(x * 0.6));
  out.Bpf = ClampBand(block.Bpf, 50, static_cast<std::int32_t>(x * 0.6666));
  return out;
}

// Clears every number as well as setting the functions, so it must run before the caller fills in
// frames, channels, rate and bands.
void InitFilterStageRecord(FilterStageRecord& record, EqRenderContext* context) {
  record = FilterStageRecord{};
  record.Alloc = &BridgeAlloc;
  record.Free = &BridgeFree;
  record.Progress = &BridgeProgress;
  record.Read = &BridgeReadInterleaved;
  record.Write = &BridgeWriteInterleaved;
  record.User = context;
}

std::int16_t BridgeProgress(void*, float fraction) {
  return ReportProgressThrottled(fraction);
}

std::int32_t BridgeReadInterleaved(void* user, float* buffer, std::int32_t frames) {
  auto& context = *static_cast<EqRenderContext*>(user);
  // Polled once per block, before any sample is consumed. The 0 ends the stage's loop, and
  // ProcessEq then turns the cancellation into an exception.
  if (PollUserCancel()) {
    return 0;
  }
  float* place = buffer;
  for (std::int32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      if (!(context.ReadMask & (1u << c))) {
        continue;
      }
      float const v = context.In[c] != nullptr ? ReadIteratorSample(*context.In[c]) : 0.0f;
      *place++ = v;
      context.Peak = std::max(context.Peak, std::fabs(v));
    }
    // Iterators step only after the whole frame has been read, and only for channels in the mask,
    // matching the samples placed in the buffer.
    for (int c = 0; c < 2; ++c) {
      if (context.ReadMask & (1u << c)) {
        StepUsed(context.In[c]);
      }
    }
  }
  return frames;
}

std::int32_t BridgeWriteInterleaved(void* user, float* buffer, std::int32_t frames) {
  auto& context = *static_cast<EqRenderContext*>(user);
  // The buffer holds samples for masked channels only. With mask 2 each frame is one float, and it
  // goes to Out[1].
  float const* place = buffer;
  for (std::int32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      if (!(context.WriteMask & (1u << c))) {
        continue;
      }
      std::int32_t const v = FloatToInt24(*place++);
      if (context.Out[c] != nullptr) {
        WriteIteratorSample(*context.Out[c], v);
      }
    }
    for (int c = 0; c < 2; ++c) {
      if (context.WriteMask & (1u << c)) {
        StepUsed(context.Out[c]);
      }
    }
  }
  return frames;
}

void ReleaseAudioObjectUse(TAudioObject* object) {
  if (object != nullptr) {
    object->LeaveUse();
  }
}

void ProcessEq(TWave& wave, std::uint32_t channels, std::int32_t start, std::int32_t end,
               EqOpcodes const& block, bool record) {
  // Nothing of the document is touched when no stage can run.
  if (FilterStageEntry == nullptr) {
    TExceptionThrower(false).SetAndThrow(ProgramText(kTextEqNoFilterStage));
  }
  channels &= wave.GetChannelMask();
  if (channels == 0 || start < 0 || end < start) {
    return;
  }
  // Declared outside the try, so the wave stays marked in use until the catch block has finished.
  TUseMark const use(wave);
  try {
    TString<char> const description(ProgramText(kTextEqDescription));
    TWaveEditTransaction edit(wave, 1, description, 0, false, record);
    EqClampedFrequencies const clamped = ClampEqFrequencies(block, wave.SampleRate);
    // The end is inclusive: start 100 and end 100 make one frame.
    std::int32_t const n = end - start + 1;
    int const count = CountSelectedChannels(channels);
    std::unique_ptr<TWave, TWaveDeleter> temp(
        CreateTempWave(-1, n, count, wave.SampleRate, TempDepthFor(wave)));
    {
      // This scope destroys the iterators, buffers and progress bar before the temporary wave is
      // used as the source of the replacement.
      TFileBufferSpec spec;
      InitFileBufferSpec(spec, 133, 0, GENERIC_READ | GENERIC_WRITE, 2);
      TFileReadBuffer readBuffer(wave, spec, 0, 1);
      std::unique_ptr<TWaveInIterator> in[2];
      for (int c = 0; c < wave.GetChannelCount() && c < 2; ++c) {
        in[c] = std::make_unique<TWaveInIterator>(spec, &readBuffer, c, &wave.GetChannel(c), start,
                                                  end, 0);
      }
      TFileWriteBuffer writeBuffer(*temp);
      TWaveOutIterator out0(&writeBuffer, 0, &temp->GetChannel(0), 0, n - 1, 0);
      // When only channel 1 is selected the temporary has a single channel, yet the write bridge
      // still uses Out[1]. That writer is therefore pointed at channel 0; out0 stays unused
      // because its mask bit is clear.
      int const second = count == 2 ? 1 : 0;
      TWaveOutIterator out1(&writeBuffer, second, &temp->GetChannel(second), 0, n - 1, 0);

      SetProgressBase(0);
      AutoProgressBar progress(1000, description, true, 500);
      EqRenderContext context;
      context.In[0] = in[0].get();
      context.In[1] = in[1].get();
      context.Out[0] = &out0;
      context.Out[1] = &out1;
      context.ReadMask = channels;
      context.WriteMask = channels;
      FilterStageRecord stage;
      InitFilterStageRecord(stage, &context);
      stage.Reserved = 0;
      stage.Frames = n;
      stage.Channels = count;
      stage.SampleRate = wave.SampleRate;
      stage.HighShelfCorner = static_cast<float>(clamped.Lpf);
      stage.HighShelfGain = block.LpfDB;
      stage.LowShelfCorner = static_cast<float>(clamped.Hpf);
      stage.LowShelfGain = block.HpfDB;
      stage.PeakCentre = static_cast<float>(clamped.Bpf);
      stage.PeakGain = block.BpfDB;
      stage.PeakQ = block.BpfQ;
      FilterStageEntry(&stage);
      // The stage returns nothing, so a cancelled run looks like a finished one. Without this
      // check a partly filled temporary would replace the range.
      ThrowIfUserCancel();
      for (int c = 0; c < temp->GetChannelCount(); ++c) {
        writeBuffer.FlushCurrentWriteBuffer(-1, c, true);
      }
      readBuffer.Reset();
    }
    // First change to the wave's samples; everything that can be cancelled lies before it.
    wave.ReplaceRangeFromWave(start, end, channels, *temp, n);
    wave.EqualizeChannelLengths(true);
    wave.SetSelection(start, end, channels, false);
    wave.NotifyAllViews();
    edit.Commit();
    PostFlushPlayback(&wave);
  } catch (...) {
    // The transaction, being local to the try, has already been destroyed when this runs.
    wave.EqualizeChannelLengths(false);
    throw;
  }
}
