/*
 * Moves audio as one float buffer per channel between the document's iterators, a sample collector
 * and an outside module. A record carries the callbacks and their user pointers, and two drivers
 * work on it. BridgeCopyThrough pulls blocks with Read and pushes them on with Write.
 * RunModuleOverCollector calls the module's begin, feeds it collected blocks and calls its end,
 * while ModuleSinkCallback takes the module's output back to the record's Write. The type behind a
 * user pointer depends on who reads it, so the pointers must match the callbacks and the driver in
 * use.
 */
#include "program/audio/processing/PlanarModule.h"

#include "foundation/errors/TException.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/SampleFormat.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// All three entries must be set before RunModuleOverCollector is called; it refuses to start when
// one is null.
PlanarBeginEntry PlanarModuleBegin = nullptr;
PlanarProcessEntry PlanarModuleProcess = nullptr;
PlanarEndEntry PlanarModuleEnd = nullptr;

namespace {

// The largest block in one pass: 10000 frames are copied as 4096, 4096 and 1808.
int const kBlockFrames = 4096;

// Frees a channel buffer set whatever leaves the scope.
struct TChannelBufferScope {
  TChannelBuffers Set;
  ~TChannelBufferScope() { FreeChannelBuffers(Set); }
};

// Gives 0 when no segment can be bound, so mixing past the data adds silence. The iterator stays
// where it is and the caller steps it. The memcpy puts no alignment demand on the byte position.
std::int32_t ReadInt32(TWaveInIterator& iterator) {
  if ((iterator.WindowFrames <= 0 && !iterator.FindSegment()) || iterator.Current == nullptr) {
    return 0;
  }
  std::int32_t value = 0;
  std::memcpy(&value, iterator.Current, sizeof value);
  return value;
}

// Drops the value when no segment can be bound. As with ReadInt32, stepping is left to the caller.
void WriteInt32(TWaveOutIterator& iterator, std::int32_t value) {
  if ((iterator.WindowFrames <= 0 && !iterator.FindSegment()) || iterator.Current == nullptr) {
    return;
  }
  std::memcpy(iterator.Current, &value, sizeof value);
}

} // namespace

// The default callbacks cast the user pointer to EqRenderContext, so it must be one as long as
// they stay in place. For RunModuleOverCollector the caller has to put a PlanarSource into
// InputUser afterwards. Frame total, channel count and parameters start at 0 and are the caller's
// to fill.
void InitPlanarModuleRecord(PlanarModuleRecord& record, void* user) {
  std::memset(&record, 0, sizeof record);
  record.Alloc = &BridgeAlloc;
  record.Free = &BridgeFree;
  record.Progress = &ReportProgressThrottled;
  record.Read = &BridgeReadPlanar;
  record.Write = &BridgeWritePlanar;
  record.InputUser = user;
  record.OutputUser = user;
}

std::int32_t BridgeReadPlanar(void* user, float** channels, std::int32_t frames) {
  auto& context = *static_cast<EqRenderContext*>(user);
  // Polled once a block. The 0 is fewer frames than asked for, which BridgeCopyThrough takes as
  // the signal to stop.
  if (PollUserCancel()) {
    return 0;
  }
  for (std::int32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      if (!(context.ReadMask & (1u << c)) || context.In[c] == nullptr) {
        continue;
      }
      float const v = ReadIteratorSample(*context.In[c]);
      // Selected channels are packed: with mask 3 the second one goes to channels[1], but with
      // mask 2 it is the only one and goes to channels[0].
      float* const target = (c == 1 && context.ReadMask == 3) ? channels[1] : channels[0];
      target[i] = v;
      context.Peak = std::max(context.Peak, std::fabs(v));
      StepIterator(*context.In[c]);
    }
  }
  // The full count is returned even past the end of the data, where the samples read as 0.0; the
  // caller limits the length by TotalFrames.
  return frames;
}

std::int32_t BridgeWritePlanar(void* user, float** channels, std::int32_t frames) {
  auto& context = *static_cast<EqRenderContext*>(user);
  for (std::int32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      if (!(context.WriteMask & (1u << c)) || context.Out[c] == nullptr) {
        continue;
      }
      // Undoes the packing of the read side. With mask 3 and no second buffer, channels[0] goes to
      // both outputs.
      float const* const source =
          (c == 1 && channels[1] != nullptr && context.WriteMask == 3) ? channels[1] : channels[0];
      WriteIteratorSample(*context.Out[c], FloatToInt24(source[i]));
      StepIterator(*context.Out[c]);
    }
  }
  return frames;
}

// Works frame by frame: scales the source to integers, optionally swaps the sides, then adds each
// side with its gain to what the output's counterpart iterator already holds.
std::int32_t BridgeMixWritePlanar(void* user, float** channels, std::int32_t frames) {
  auto& context = *static_cast<MixWriteContext*>(user);
  bool const stereo = context.Out[0] != nullptr && context.Out[0]->ChannelCount >= 2;
  // With a stereo output both channels are visited even if the mask selects one. The other then
  // gets its existing value rewritten unchanged, and its iterators and count keep pace.
  bool const write[2] = {(context.OutputMask & 1) != 0 || stereo,
                         (context.OutputMask & 2) != 0 || stereo};
  for (std::int32_t i = 0; i < frames; ++i) {
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (context.MonoSource) {
      a = b = static_cast<std::int32_t>(channels[0][i] * 32768.0f);
    } else {
      if (context.SourceMask & 1) {
        b = static_cast<std::int32_t>(channels[0][i] * 32768.0f);
      }
      // A right-only source arrives packed in channels[0]; only mask 3 fills channels[1].
      if (context.SourceMask & 2) {
        a = static_cast<std::int32_t>((context.SourceMask == 3 ? channels[1][i] : channels[0][i]) *
                                      32768.0f);
      }
    }
    if (context.Swap) {
      std::swap(a, b);
    }
    // b holds the first channel and a the second, hence the order here.
    std::int32_t const source[2] = {b, a};
    for (int c = 0; c < 2; ++c) {
      if (!write[c] || context.Out[c] == nullptr) {
        continue;
      }
      std::int32_t value = 0;
      // Past the existing length of a channel the sum starts from 0, so the mix can run on beyond
      // the old data.
      if (context.Written[c] < context.Existing[c] && context.In[c] != nullptr) {
        value = ReadInt32(*context.In[c]);
        StepIterator(*context.In[c]);
      }
      if (context.OutputMask & (1u << c)) {
        // The gain is a percentage, multiplied before the division to keep precision: a sample of
        // 0.5 becomes 16384, and a gain of 50 adds 8192.
        value += source[c] * context.Gain[c] / 100;
      }
      context.Peak = std::max(context.Peak, value < 0 ? -value : value);
      WriteInt32(*context.Out[c], value);
      StepIterator(*context.Out[c]);
      ++context.Written[c];
    }
  }
  return frames;
}

void BridgeCopyThrough(PlanarModuleRecord& record) {
  TChannelBufferScope buffers;
  ResizeChannelBuffers(buffers.Set, record.Channels > 0 ? record.Channels : 1, kBlockFrames, true,
                       true);
  std::int64_t remaining = record.TotalFrames;
  while (remaining > 0) {
    auto const n = static_cast<std::int32_t>(std::min<std::int64_t>(remaining, kBlockFrames));
    // Reports the part finished before this block, so 8192 frames give 0.0 and then 0.5. The
    // division is sound because the loop is entered only with a positive total.
    record.Progress(static_cast<float>(1.0 - static_cast<double>(remaining) / record.TotalFrames));
    if (record.Read(record.InputUser, buffers.Set.Channels, n) < n) {
      break;
    }
    if (record.Write(record.OutputUser, buffers.Set.Channels, n) < n) {
      break;
    }
    remaining -= n;
  }
  record.FramesDone = record.TotalFrames;
}

// Finds the record through the run's back pointer. A short write becomes -1 for the module, a
// complete one 0.
std::int32_t ModuleSinkCallback(ModuleRunRecord* run, float** channels, std::int32_t frames) {
  PlanarModuleRecord& record = *run->Record;
  if (record.Write(record.OutputUser, channels, frames) < frames) {
    return -1;
  }
  record.FramesDone += frames;
  return 0;
}

void RunModuleOverCollector(PlanarModuleRecord& record, float* peak) {
  // An unbound module is the caller's error, told before anything begins.
  if (PlanarModuleBegin == nullptr || PlanarModuleProcess == nullptr ||
      PlanarModuleEnd == nullptr) {
    TExceptionThrower(false).SetAndThrow("No processing module is bound.");
  }
  auto const& source = *static_cast<PlanarSource const*>(record.InputUser);
  ModuleRunRecord run{};
  run.Sink = &ModuleSinkCallback;
  run.Channels = record.Channels;
  run.Parameter36 = record.Parameters[0];
  run.Unset[0] = run.Unset[1] = -1;
  run.Four = 4;
  run.Parameter40 = record.Parameters[1];
  run.Parameter44 = record.Parameters[2];
  run.Values[0] = static_cast<float>(record.IntParameter52);
  run.Values[1] = static_cast<float>(record.Flag60);
  run.Values[2] = static_cast<float>(record.IntParameter56);
  run.Values[3] = static_cast<float>(record.Flag61);
  run.One = 1.0f;
  // Set before the begin call, since the sink reaches the record only through this pointer.
  run.Record = &record;
  PlanarModuleBegin(&run);
  record.FramesDone = 0;
  float found = 0;
  // Everything after begin that can throw stands inside this try, so that each way out passes
  // through one call of the module's end. The collector and the buffers are local to it and are
  // gone before that call.
  try {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 133, 0, GENERIC_READ | GENERIC_WRITE, 2);
    TSampleCollector collector(0, *source.Wave, kSfFloat32LE, source.Mask, spec);
    // End is the last frame itself while the range takes the frame after it: 0 to 99 is passed as
    // 0 and 100.
    collector.AddRange(source.Start, source.End + 1);
    int const channels = collector.GetChannelCount();
    TChannelBufferScope buffers;
    AllocChannelBuffers(buffers.Set, channels, kBlockFrames);
    for (;;) {
      // A cancel is no error: the loop just ends, the module is closed normally and the peak found
      // so far is kept.
      if (PollUserCancel()) {
        break;
      }
      long const got = collector.ReadOrThrow(buffers.Set.Channels, kBlockFrames);
      if (got <= 0) {
        break;
      }
      if (peak != nullptr) {
        // Measures the input before the module may change the buffers, over two channels only for
        // mask 3, and never over more than the collector delivers.
        for (int c = 0; c < std::min(channels, source.Mask == 3 ? 2 : 1); ++c) {
          for (long i = 0; i < got; ++i) {
            found = std::max(found, std::fabs(buffers.Set.Channels[c][i]));
          }
        }
      }
      ReportProgressThrottled(record.TotalFrames > 0
                                  ? static_cast<float>(record.FramesDone) / record.TotalFrames
                                  : 0.0f);
      // A negative result is raised inside the try, so the handlers below end the module before
      // the exception goes on.
      if (PlanarModuleProcess(&run, buffers.Set.Channels, static_cast<std::int32_t>(got),
                              static_cast<std::int16_t>(record.Channels)) < 0) {
        TExceptionThrower(false).SetAndThrow("The processing module failed.");
      }
      record.FramesDone += static_cast<std::int32_t>(got);
    }
  } catch (AException const&) {
    PlanarModuleEnd(&run);
    throw;
  } catch (std::exception const& e) {
    // Standard exceptions leave as the system's own type with their text kept, so callers have one
    // kind to catch.
    PlanarModuleEnd(&run);
    TExceptionThrower(false).SetAndThrow(e.what());
  } catch (...) {
    PlanarModuleEnd(&run);
    TExceptionThrower(false).SetAndThrow("The processing module failed.");
  }
  PlanarModuleEnd(&run);
  // Merged with the caller's value, which must therefore be initialised; several runs can share
  // one peak. After an exception it is left untouched.
  if (peak != nullptr) {
    *peak = std::max(*peak, found);
  }
}
