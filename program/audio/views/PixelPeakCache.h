// One value pair per pixel column of a wave view: the highest and lowest
// sample a column covers, or the sample itself when a column covers at most
// eight. Columns of 128 samples or more come from the audio file's peak
// table; the last answer is kept so that scrolling at one zoom computes only
// the newly exposed columns. One cache per wave view, shared by its panes.
#ifndef PROGRAM_AUDIO_VIEWS_PIXELPEAKCACHE_H
#define PROGRAM_AUDIO_VIEWS_PIXELPEAKCACHE_H

#include <cstdint>

class TWave;
struct TWaveZoom;

enum EPeakCacheStatus : int { PeakCacheComplete = 0, PeakCachePending = 1, PeakCacheFailed = 2 };

// An entry: the maximum in the low 16 bits, the minimum in the high ones (0
// when a column keeps one value). Fixed 32-bit words on both targets.
using TPeakEntry = std::uint32_t;
inline TPeakEntry MakePeakEntry(int maximum, int minimum) {
  return static_cast<TPeakEntry>(static_cast<std::uint16_t>(maximum)) |
         static_cast<TPeakEntry>(static_cast<std::uint16_t>(minimum)) << 16;
}
inline int PeakMaximum(TPeakEntry entry) {
  return static_cast<std::int16_t>(entry & 0xFFFFu);
}
inline int PeakMinimum(TPeakEntry entry) {
  return static_cast<std::int16_t>(entry >> 16);
}

struct PixelPeakCache {
  TPeakEntry* FirstEntries = nullptr;
  TPeakEntry* SecondEntries = nullptr;
  int Capacity = 0;
  int Count = -1;
  int First = -1;
  int Last = 0;
  double Zoom = 0.0;
  int Status = PeakCacheFailed;
  bool ScreenWidthKind = false;
  // Frames read from the document and peak-table bytes used, over the
  // cache's life: what scrolling must keep small.
  long long SamplesRead = 0;
  long long PeakBytesRead = 0;

  void Resize(int capacity);
  // The receiver (a scratch cache) takes the source's content and array
  // pointers; the source keeps arrays at least as large as before.
  void TakeOver(PixelPeakCache& source);
  // The entries of the sample range first..last at the zoom; out pointers at
  // the entry of first. Pending while a peak file is being built.
  int Fill(TWave& wave, bool bothChannels, TWaveZoom const& zoom, int first, int last,
           TPeakEntry** firstOut, TPeakEntry** secondOut);

private:
  // A column's entries from the peak table; false when the table sends the
  // column to its samples.
  bool ReadTableColumn(TWave& wave, int channels, std::int64_t frame, TPeakEntry* const arrays[2],
                       int column);
};

// A negative capacity: the screen-width kind (virtual screen width + 32).
void InitPixelPeakCache(PixelPeakCache& cache, int capacity, bool flag = false);
void FreePixelPeakCache(PixelPeakCache& cache);

#endif
