/*
 * Turns a range of samples into one packed entry per pixel column, for one or two channels. Fill
 * first returns the present entries if they cover the request; otherwise it moves the old content
 * to a scratch cache and decides for each column whether to reuse it, read the peak table or
 * compute from samples. The scratch cache is a single static shared by all caches, so calls of
 * Fill must not overlap. Status tells the caller whether the entries are complete, pending or
 * failed. The arrays are freed by FreePixelPeakCache, not by a destructor.
 */
#include "program/audio/views/PixelPeakCache.h"

#include "foundation/system/TSystem.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/views/TimeUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <windows.h>

namespace {

// Frames behind one peak-table entry, and so the smallest column that may use the table.
constexpr int kPeakColumnFrames = 128;
// Files this short are read sample by sample even at coarse zooms.
constexpr int kSmallFileFrames = 12800;

// Where a column's entry comes from. Columns start as kFromSamples, and what is still so after the
// first pass is read from the document.
enum EColumnKind : std::uint8_t { kPastEnd, kKept, kFromTable, kFromSamples };

// Rounds to the nearest 16-bit value and clamps: 0.5 gives 16384, -1.0 gives -32768, and 1.0 would
// give 32768 but is held at 32767.
int ToInt16(float value) {
  double const scaled = std::floor(double(value) * 32768.0 + 0.5);
  return static_cast<int>(std::clamp(scaled, -32768.0, 32767.0));
}

// The peak-table entry of one channel at the frame, when the file behind
// the frame has a table. Sets pending or failed as the table's state asks.
enum ETableAnswer { kTableEntry, kTableSilence, kTableUseSamples, kTableFailed, kTablePending };

// Loops because a peak file that opens successfully is read on the next turn through GetPeaks. A
// segment that is not backed by an audio file answers silence with a zero entry.
ETableAnswer ReadPeakTable(TWave& wave, int channel, std::int64_t frame, TPeakEntry& entry) {
  AFileSegment* const segment = wave.GetChannel(channel).FindSegment(frame);
  auto* const fileSegment = dynamic_cast<TAudioFileSegment*>(segment);
  if (fileSegment == nullptr || fileSegment->GetAudioFile() == nullptr) {
    entry = 0;
    return kTableSilence;
  }
  TAudioFile& file = *fileSegment->GetAudioFile();
  for (;;) {
    if (std::uint8_t const* const peaks = file.GetPeaks()) {
      // Maps the document frame to a frame of the file, then to its block. With Start 1000, First
      // 500 and frame 780 this is 1280 / 128, block 10.
      long index = static_cast<long>((fileSegment->Start + (frame - fileSegment->First)) /
                                     kPeakColumnFrames);
      // The clamp keeps frames behind the last stored block on that block.
      index = std::min(index, file.GetLastPeakBlock());
      // Two-channel tables interleave their bytes, so block 10 is at index 20 for one channel and
      // 21 for the other.
      if (file.Channels.Count == 2)
        index = 2 * index + (fileSegment->ChannelFlag != 0 ? 1 : 0);
      // The table keeps one magnitude byte, so the entry is symmetric about zero: a byte of 100
      // gives 12800 and -12800.
      int const v = peaks[index] * 128;
      entry = MakePeakEntry(std::min(v, 32767), -v);
      return kTableEntry;
    }
    if (file.GetFrameCount() < kSmallFileFrames)
      return kTableUseSamples;
    if (!file.WantsPeaks) {
      entry = 0;
      return kTableFailed;
    }
    int const opened = file.OpenPeakFile();
    if (opened > 0)
      continue;
    entry = 0;
    if (opened < 0) {
      // Not asked again during the run.
      file.WantsPeaks = 0;
      return kTableFailed;
    }
    return kTablePending;
  }
}

} // namespace

// Overwrites the whole record without freeing arrays, so a cache that owns some must go through
// FreePixelPeakCache first. Capacity 0 allocates nothing; Fill then grows the arrays on demand.
void InitPixelPeakCache(PixelPeakCache& cache, int capacity, bool) {
  cache = PixelPeakCache();
  cache.Last = 0;
  if (capacity < 0) {
    cache.ScreenWidthKind = true;
    capacity = TSystem::GetVirtualScreenWidth() + 32;
  }
  if (capacity != 0)
    cache.Resize(capacity);
}

// The range, zoom and status stay as they were, so call InitPixelPeakCache before the cache is
// filled again.
void FreePixelPeakCache(PixelPeakCache& cache) {
  if (cache.FirstEntries != nullptr)
    ::HeapFree(::GetProcessHeap(), 0, cache.FirstEntries);
  if (cache.SecondEntries != nullptr)
    ::HeapFree(::GetProcessHeap(), 0, cache.SecondEntries);
  cache.FirstEntries = nullptr;
  cache.SecondEntries = nullptr;
  cache.Capacity = 0;
}

namespace {

// The arrays live on the process heap: the scratch caches outlive the UI
// thread whose default heap would otherwise hold them.
TPeakEntry* GrowArray(TPeakEntry* array, std::size_t bytes) {
  HANDLE const heap = ::GetProcessHeap();
  // HeapReAlloc needs an existing block, hence the separate first allocation. If growing fails,
  // the old block remains valid and the caller still holds its pointer.
  void* const grown =
      array != nullptr ? ::HeapReAlloc(heap, 0, array, bytes) : ::HeapAlloc(heap, 0, bytes);
  if (grown == nullptr)
    throw std::bad_alloc();
  return static_cast<TPeakEntry*>(grown);
}

} // namespace

// At least one entry is allocated even for capacity 0. Capacity is written last, so if either
// allocation throws it still names a size both arrays have.
void PixelPeakCache::Resize(int capacity) {
  std::size_t const bytes = std::size_t(std::max(capacity, 1)) * sizeof(TPeakEntry);
  FirstEntries = GrowArray(FirstEntries, bytes);
  SecondEntries = GrowArray(SecondEntries, bytes);
  Capacity = capacity;
}

void PixelPeakCache::TakeOver(PixelPeakCache& source) {
  Count = source.Count;
  First = source.First;
  Last = source.Last;
  Zoom = source.Zoom;
  // Growing the receiver before the swap is what keeps the source from ending up with smaller
  // arrays. With capacities 100 and 1000, both end at 1000.
  if (Capacity < source.Capacity)
    Resize(source.Capacity);
  std::swap(FirstEntries, source.FirstEntries);
  std::swap(SecondEntries, source.SecondEntries);
  std::swap(Capacity, source.Capacity);
}

namespace {

// The entry of a column of several samples: on the aligned grid its highest
// and lowest sample, as the peak table holds them; otherwise the sample of
// largest magnitude.
TPeakEntry ColumnPeak(float const* data, long count, bool aligned) {
  // Both extremes start at 0, so a column of positive samples has minimum 0.
  if (aligned) {
    int maximum = 0;
    int minimum = 0;
    for (long i = 0; i < count; ++i) {
      int const v = ToInt16(data[i]);
      if (v > 0)
        maximum = std::max(maximum, v);
      else
        minimum = std::min(minimum, v);
    }
    return MakePeakEntry(maximum, minimum);
  }
  // The signed value is kept, and on a tie the first one wins: 100, -300, 300 gives -300.
  int best = 0;
  for (long i = 0; i < count; ++i) {
    int const v = ToInt16(data[i]);
    if (std::abs(v) > std::abs(best))
      best = v;
  }
  return MakePeakEntry(best, 0);
}

} // namespace

// Entries are written straight into the arrays. If either channel asks for samples, the whole
// column is computed from samples for each channel.
bool PixelPeakCache::ReadTableColumn(TWave& wave, int channels, std::int64_t frame,
                                     TPeakEntry* const arrays[2], int column) {
  bool useSamples = false;
  for (int ch = 0; ch < channels; ++ch) {
    switch (ReadPeakTable(wave, ch, frame, arrays[ch][column])) {
    case kTableUseSamples:
      useSamples = true;
      break;
    case kTableFailed:
      Status = PeakCacheFailed;
      break;
    case kTablePending:
      // Pending replaces only complete, so a failure found in another column or channel is not
      // hidden.
      if (Status == PeakCacheComplete)
        Status = PeakCachePending;
      break;
    case kTableEntry:
      ++PeakBytesRead;
      break;
    default:
      break;
    }
  }
  return !useSamples;
}

int PixelPeakCache::Fill(TWave& wave, bool both, TWaveZoom const& zoom, int first, int last,
                         TPeakEntry** firstOut, TPeakEntry** secondOut) {
  try {
    int const pixelsPerSample = zoom.PixelsPerSample;
    int step = pixelsPerSample;
    bool aligned = false;
    if (pixelsPerSample == 0) {
      // The lower bound of 1 keeps the divisions by step below valid.
      step = static_cast<int>(std::clamp<std::int64_t>(zoom.SamplesPerPixel, 1, 2147483647));
      aligned = step >= 9;
    }
    if (aligned) {
      // Widens the range to multiples of step, so a column covers the same samples wherever the
      // view is scrolled and can be reused. With step 10, 23 to 47 becomes 20 to 50.
      first -= first % step;
      last = last + (step - 1) - (last + step - 1) % step;
    }
    // Another zoom makes the old columns useless; an empty range stops them from being kept. A
    // pending result is never returned from here, so the peak table is asked again.
    if (zoom.Zoom != Zoom)
      Last = First - 1;
    else if (first >= First && last <= Last && Status != PeakCachePending) {
      int const at = static_cast<int>(zoom.SamplesToPixels(first - First));
      if (firstOut)
        *firstOut = FirstEntries + at;
      if (secondOut)
        *secondOut = SecondEntries + at;
      return Status;
    }

    // The old content serves the columns the new range shares with it.
    static PixelPeakCache scratch;
    // Columns of a fill that ended pending or failed hold zeros, not peaks.
    bool kept = Last >= First && FirstEntries != nullptr && Status == PeakCacheComplete;
    // The old entries move to scratch, and this cache gets scratch's arrays to write into.
    if (kept)
      scratch.TakeOver(*this);
    int const extra = pixelsPerSample != 0 ? pixelsPerSample : 1;
    // The last frame needs its own column, or all its columns when samples are stretched: a
    // distance of 40 pixels at 4 pixels per sample needs 44 entries.
    auto need = [&](std::int64_t a, std::int64_t b) { return zoom.SamplesToPixels(b - a) + extra; };
    std::int64_t rangeFirst = first;
    std::int64_t rangeLast = last;
    if (need(rangeFirst, rangeLast) > Capacity)
      Resize(static_cast<int>(need(rangeFirst, rangeLast)));
    if (kept) {
      std::int64_t const unionFirst = std::min<std::int64_t>(first, scratch.First);
      std::int64_t const unionLast = std::max<std::int64_t>(last, scratch.Last);
      // Old and new ranges are merged, any gap between them included, only if they fit the present
      // capacity. Otherwise the old content is dropped and just the request is filled.
      if (need(unionFirst, unionLast) <= Capacity) {
        rangeFirst = unionFirst;
        rangeLast = unionLast;
      } else {
        kept = false;
      }
    }
    Status = PeakCacheComplete;
    First = static_cast<int>(rangeFirst);
    Last = static_cast<int>(rangeLast);
    // Count is the index of the last column, not their number, which is Count + 1.
    Count = static_cast<int>(zoom.SamplesToPixels(rangeLast - rangeFirst)) +
            (pixelsPerSample != 0 ? pixelsPerSample - 1 : 0);
    Zoom = zoom.Zoom;
    // The arrays are not resized after this point, so the out pointers stay valid while the
    // columns are filled.
    int const at = static_cast<int>(zoom.SamplesToPixels(first - rangeFirst));
    if (firstOut)
      *firstOut = FirstEntries + at;
    if (secondOut)
      *secondOut = SecondEntries + at;

    std::int64_t const length = wave.GetLength();
    int const channels = both && wave.GetChannelCount() >= 2 ? 2 : 1;
    int const columns = Count + 1;
    std::vector<std::uint8_t> kinds(std::size_t(columns), kFromSamples);
    auto frameOf = [&](int column) -> std::int64_t {
      return rangeFirst +
             (pixelsPerSample != 0 ? column / pixelsPerSample : std::int64_t(column) * step);
    };
    TPeakEntry* arrays[2] = {FirstEntries, SecondEntries};
    for (int c = 0; c < columns; ++c) {
      std::int64_t const j = frameOf(c);
      if (j >= length) {
        kinds[c] = kPastEnd;
        for (int ch = 0; ch < channels; ++ch)
          arrays[ch][c] = 0;
        continue;
      }
      if (kept && j >= scratch.First && j <= scratch.Last) {
        std::int64_t const offset = j - scratch.First;
        // Below the aligned zooms the new range may start between old columns. With step 4 and an
        // old start of 100, frame 108 is old column 2, but frame 110 falls between columns and is
        // computed anew.
        bool const onGrid = pixelsPerSample != 0
                                ? (offset * pixelsPerSample + c % pixelsPerSample) <= scratch.Count
                                : offset % step == 0;
        if (onGrid) {
          std::int64_t const from =
              pixelsPerSample != 0 ? offset * pixelsPerSample + c % pixelsPerSample : offset / step;
          if (from <= scratch.Count) {
            for (int ch = 0; ch < channels; ++ch)
              arrays[ch][c] = (ch == 0 ? scratch.FirstEntries : scratch.SecondEntries)[from];
            kinds[c] = kKept;
            continue;
          }
        }
      }
      if (aligned && step >= kPeakColumnFrames) {
        if (ReadTableColumn(wave, channels, j, arrays, c)) {
          kinds[c] = kFromTable;
          continue;
        }
      }
    }

    // Runs of columns computed from the samples are read in one go each.
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, (rangeLast - rangeFirst) * 4 + 4 >= 5000 ? 0x45 : 0x25, 0, 0xC0000000u,
                       2);
    std::vector<float> blocks[2];
    for (int c = 0; c < columns;) {
      if (kinds[c] != kFromSamples) {
        ++c;
        continue;
      }
      int end = c;
      while (end + 1 < columns && kinds[end + 1] == kFromSamples)
        ++end;
      std::int64_t const from = frameOf(c);
      // The last column covers a full step of frames, cut at the end of the wave. Columns past the
      // end are marked already, so a run has at least one frame.
      std::int64_t const to =
          std::min(length, pixelsPerSample != 0 ? frameOf(end) + 1 : frameOf(end) + step);
      long const n = static_cast<long>(to - from);
      // Zeroed first, so frames the read leaves untouched count as silence.
      for (int ch = 0; ch < channels; ++ch)
        blocks[ch].assign(std::size_t(n), 0.0f);
      float* pointers[2] = {blocks[0].data(), channels == 2 ? blocks[1].data() : nullptr};
      wave.ReadSamples(pointers, static_cast<long>(from), n, channels == 2 ? 3u : 1u, spec);
      SamplesRead += n;
      for (int k = c; k <= end; ++k) {
        long const offset = static_cast<long>(frameOf(k) - from);
        for (int ch = 0; ch < channels; ++ch) {
          float const* const data = blocks[ch].data() + offset;
          // A column cut short by the end of the block uses what is left: with step 10 and 25
          // frames, the third column looks at 5.
          arrays[ch][k] = pixelsPerSample != 0
                              ? MakePeakEntry(ToInt16(data[0]), 0)
                              : ColumnPeak(data, std::min<long>(step, n - offset), aligned);
        }
      }
      c = end + 1;
    }
    return Status;
  } catch (...) {
    // Nothing drawable: the pane shows the failed notice and paints again
    // later.
    Status = PeakCacheFailed;
    // The out pointers may be unset or point at unfinished entries here, so callers must test the
    // status before using them.
    return Status;
  }
}
