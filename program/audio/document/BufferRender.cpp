// The memory forms of the offline rendering and of the rate conversion:
// float arrays in, an output block set out, through the same block protocol.
#include "foundation/errors/TException.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/TResampler.h"

#include <algorithm>
#include <cmath>

namespace {

// Ties a block set to a scope, so that the early returns and exceptions in RenderBuffers free it
// too. Copying is off because two owners would free the same set twice.
struct TBlockSetScope {
  TBlockSet Set;
  TBlockSetScope(int channels, long capacity) { AllocBlockSet(Set, channels, capacity); }
  ~TBlockSetScope() { FreeBlockSet(Set); }
  TBlockSetScope(TBlockSetScope const&) = delete;
  TBlockSetScope& operator=(TBlockSetScope const&) = delete;
};

// Frames [from, from + count) of the source, silence outside its frames.
void FillFromSource(TBufferSource const& source, TBlockSet& in, std::int64_t from, long count) {
  for (int c = 0; c < in.Count; ++c) {
    float const* const data = c < source.Count ? source.Channels[c] : nullptr;
    for (long i = 0; i < count; ++i) {
      std::int64_t const f = from + i;
      // The tests come before the read, so a missing channel or a frame in the margins gives zero.
      in.Channels[c][i] = data != nullptr && f >= 0 && f < source.Frames ? data[f] : 0.0f;
    }
  }
  in.Used = count;
}

// Appends what the callback produced, as far as the output set has room.
void Append(TBlockSet const& produced, TBlockSet& output) {
  long const room = output.Capacity - output.Used;
  // Frames beyond the room are dropped: with capacity 1000, 900 used and 300 produced, 100 are
  // copied.
  long const n = std::max(0L, std::min(produced.Used, room));
  int const channels = std::min(produced.Count, output.Count);
  for (int c = 0; c < channels; ++c)
    std::copy(produced.Channels[c], produced.Channels[c] + n, output.Channels[c] + output.Used);
  output.Used += n;
}

} // namespace

// Feeds the source to the callback in blocks, with margin silent frames before and after it: 1000
// frames and margin 128 run from -128 to 1128, 1256 in all. Mode 0 hands over new input, 1 calls
// again without input after a write-again answer, 2 marks the end. False means bad arguments, an
// abort, a stop by progress or an exception that is not an AException.
bool RenderBuffers(char const* caption, TBufferSource const& source, TBlockSet& output, int margin,
                   TBlockCallback callback, void* user, TRenderProgress progress,
                   void* progressUser) {
  if (callback == nullptr)
    callback = &CopyBlockCallback;
  if (source.Count < 1 || source.Frames < 0 || margin < 0)
    return false;
  try {
    TBlockSetScope input(source.Count, kRenderBlockFrames);
    TBlockSetScope produced(std::max(output.Count, 1), kRenderBlockFrames);
    TBlockSet& in = input.Set;
    TBlockSet& out = produced.Set;
    std::int64_t const end = source.Frames + margin;
    std::int64_t const total = source.Frames + 2 * std::int64_t(margin);
    for (;;) {
      // The bar counts in long, which has 32 bits on Windows, so larger totals are capped.
      AutoProgressBar bar(static_cast<long>(std::min<std::int64_t>(total, 0x7FFFFFFF)),
                          caption != nullptr ? caption : "", true, progress != nullptr ? -1 : 500);
      std::int64_t position = -std::int64_t(margin);
      std::int64_t handed = 0;
      bool more = false;
      bool again = false;
      for (;;) {
        if (progress != nullptr) {
          // An empty source without margin makes total 0; that counts as done and avoids the
          // division.
          double const done = total > 0 ? double(handed) / double(total) : 1.0;
          if (!progress(progressUser, done, -1, -1))
            return false;
        } else {
          bar.NotifyProgress(static_cast<long>(std::min<std::int64_t>(handed, 0x7FFFFFFF)),
                             StatusBar::ThrowOnCancel);
        }
        int mode = 1;
        in.Used = 0;
        if (!more) {
          // Once position has reached end this is 0 on each further read, which selects mode 2.
          long const count =
              static_cast<long>(std::min<std::int64_t>(kRenderBlockFrames, end - position));
          FillFromSource(source, in, position, count);
          position += count;
          mode = count == 0 ? 2 : 0;
        }
        out.Used = 0;
        int const answer = callback(user, in, out, mode);
        if (answer == kBlockAbort)
          return false;
        if (answer == kBlockRunAgain) {
          // Leaves only the inner loop; the outer one then starts the source over from the first
          // margin frame.
          again = true;
          break;
        }
        more = answer == kBlockWriteAgain;
        if (answer == kBlockWrite || more || answer == kBlockWriteFinish)
          Append(out, output);
        // As in the render: the end of input ends the pass unless the
        // callback asks to deliver more.
        if (answer == kBlockWriteFinish || (mode == 2 && !more))
          break;
        handed += in.Used;
      }
      if (!again)
        return true;
    }
  } catch (AException const&) {
    // Caught first, since the catch-all below would turn it into a plain false and lose its
    // details.
    throw;
  } catch (...) {
    return false;
  }
}

bool ResampleBuffers(TBufferSource const& source, TBlockSet& output, int sourceRate,
                     int destinationRate, bool sizeOutput) {
  if (sourceRate <= 0 || destinationRate <= 0 || source.Count < 1)
    return false;
  constexpr int kMargin = 128;
  if (sizeOutput) {
    double const frames =
        std::ceil(double(source.Frames) * double(destinationRate) / double(sourceRate));
    // Rounded up so that a partial last frame has room: 1000 frames from 44100 to 48000 give about
    // 1088.4, so 1089.
    AllocBlockSet(output, source.Count, static_cast<long>(frames));
  }
  // Gets the same margin as RenderBuffers below, and lives until that call returns because the
  // callback reaches it through the user pointer.
  TResampler resampler(source.Count, source.Frames, sourceRate, kMargin, destinationRate);
  return RenderBuffers(nullptr, source, output, kMargin, &ResamplerBlockCallback, &resampler,
                       nullptr, nullptr);
}
