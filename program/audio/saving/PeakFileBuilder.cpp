#include "program/audio/saving/PeakFileBuilder.h"

#include "framework/gadgets/StatusBar.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/PeakFile.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

#include <memory>
#include <vector>

namespace {

// The largest sample and the most negative one of up to count frames of a
// channel, read through its iterator; false when the channel has no more.
bool ScanBlock(TWaveInIterator& iterator, long count, std::int32_t& p, std::int32_t& n) {
  bool any = false;
  while (count > 0) {
    if (iterator.WindowFrames <= 0 && !iterator.FindSegment())
      return any;
    long const frames = count < iterator.WindowFrames ? count : iterator.WindowFrames;
    if (iterator.Current == nullptr) {
      // Silence reads as 0, which p and n already start from.
    } else if (iterator.Format == kSfInt16LE) {
      std::uint8_t const* s = iterator.Current;
      int const stride = iterator.FrameBytes;
      for (long i = 0; i < frames; ++i, s += stride) {
        auto const v = static_cast<std::int16_t>(s[0] | (s[1] << 8));
        if (v > p)
          p = v;
        if (v < n)
          n = v;
      }
    } else {
      TSampleCursor cursor{iterator.Current, iterator.Format, 0, iterator.ChannelCount};
      for (long i = 0; i < frames; ++i) {
        cursor.Frame = i;
        std::int16_t const v = ReadSampleAsInt16(cursor);
        if (v > p)
          p = v;
        if (v < n)
          n = v;
      }
    }
    iterator.Advance(frames);
    count -= frames;
    any = true;
  }
  return true;
}

} // namespace

// Reads the file through a temporary document over it, one iterator per
// channel, and writes the peak bytes into the mapped peak file.
void BuildPeaks(TAudioFile& file, std::uint8_t* peaks, long blocks) {
  int const channels = file.Channels.Count > 0 ? file.Channels.Count : 1;
  std::unique_ptr<TWave, void (*)(TWave*)> wave(
      OpenWaveDocument(&file, TFileName(), false, nullptr), [](TWave* w) { w->Delete(); });
  wave->AddToMenuHistory(false);
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 0x85, 0, 0xC0000000u, 2);
  TFileReadBuffer buffer(*wave, spec, 0, 0);
  std::vector<std::unique_ptr<TWaveInIterator>> iterators;
  std::int64_t const last = std::int64_t(blocks) * kPeakBlockFrames - 1;
  for (int c = 0; c < channels; ++c) {
    // Channel 1 of a stereo file is the document's second channel; further
    // channels of a larger file are read from the first one's frames.
    bool const second = c == 1 && wave->GetChannelCount() == 2;
    iterators.emplace_back(
        new TWaveInIterator(spec, &buffer, c, &wave->GetChannel(second ? 1 : 0), 0, last, 0));
    iterators.back()->SampleOffset = second ? 0 : c;
  }
  AutoProgressBar progress(blocks, ProgramText(kTextAudioBuildingPeaks), true, 500);
  for (long b = 0; b < blocks; ++b) {
    if ((b & 255) == 0)
      progress.NotifyProgress(b, StatusBar::ThrowOnCancel);
    for (int c = 0; c < channels; ++c) {
      std::int32_t p = 0, n = 0;
      ScanBlock(*iterators[static_cast<std::size_t>(c)], kPeakBlockFrames, p, n);
      peaks[b * channels + c] = PeakByte(p, n);
    }
  }
}
