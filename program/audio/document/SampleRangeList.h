// The play program of a reader: ordered frame ranges of one audio object,
// with jump entries that send the reader back (or forward) a number of
// times, a current entry and position, and the frames handed out so far.
#ifndef PROGRAM_AUDIO_DOCUMENT_SAMPLERANGELIST_H
#define PROGRAM_AUDIO_DOCUMENT_SAMPLERANGELIST_H

#include "foundation/sync/TCriticalSection.h"

#include <cstdint>
#include <vector>

// Where reading started anew: pairs of (file position, frames handed out
// before it), appended only when a read does not continue the newest pair.
// The playback engine keeps the newest Capacity pairs (0: all).
class TPlayPositionLog {
public:
  struct Pair {
    std::int64_t Position;
    std::int64_t Total;
  };
  void Add(Pair const& pair);
  void Reset();
  TCriticalSection Lock;
  std::vector<Pair> Pairs;
  std::size_t Capacity = 0;
  bool Changed = false;
};

class TSampleRangeList {
public:
  // Repeat count 0: [Start, End); -1: the same, reading stops after it;
  // 1 or more: a jump at Start to End, taken that many times.
  struct Entry {
    std::int64_t Start;
    std::int64_t End;
    std::int32_t Repeat;
    std::int32_t Done;
    bool IsJump() const { return Repeat > 0; }
  };

  TSampleRangeList();
  TSampleRangeList(TSampleRangeList const&) = delete;
  TSampleRangeList& operator=(TSampleRangeList const&) = delete;

  void Append(std::int64_t start, std::int64_t end);
  void Clear();
  std::int64_t Seek(std::int64_t position, bool preferEarlier, bool resetRepeats);
  // The frames taken (at most n) and where they start.
  std::int64_t Read(std::int64_t n, std::int64_t* position, TPlayPositionLog* log);
  void Rewind();
  void ResetRepeats();
  std::int64_t GetCurrentRangeEnd() const;
  int FindRange(std::int64_t position) const;
  int FindRangeLinear(std::int64_t position) const;
  static int CompareEntry(Entry const& entry, std::int64_t position);
  bool SplitAt(int index, std::int64_t position);
  void CutOut(int index, std::int64_t a, std::int64_t b);
  void StopAt(std::int64_t position);
  void Crop(std::int64_t from, std::int64_t to);
  bool AddJump(std::int64_t target, std::int64_t jumpPoint, std::int32_t repeat);
  void OpenLastRange();
  // The frames one pass gives from the current entry; -1 beyond the limit.
  std::int64_t MeasureLength(std::int64_t limit);
  // Verifies the order after a change; nothing to do.
  void CheckOrder() const {}

  int GetCount() const { return int(Entries.size()); }
  Entry const& GetEntry(int index) const { return Entries[std::size_t(index)]; }
  int GetCurrentIndex() const { return Current; }
  std::int64_t GetCurrentPosition() const { return Position; }
  std::int64_t GetPlayedTotal() const { return Played; }
  TCriticalSection const& GetLock() const { return Lock; }

private:
  void Insert(int index, Entry const& entry);

  TCriticalSection Lock;
  std::vector<Entry> Entries;
  int Current = 0;
  std::int64_t Position = 0;
  std::int64_t Played = 0;
};

#endif
