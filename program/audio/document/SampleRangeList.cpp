/*
 * Hands out frames from ordered ranges, with Current and Position marking what comes next. Seek
 * places this cursor; Read takes frames up to the end of the current range, then walks the
 * following entries, obeying jumps, to choose where the next call starts. Edits such as Crop and
 * AddJump do not move the cursor, so a Seek belongs after them. Read and Rewind take Lock
 * themselves; the seeking and editing methods do not.
 */
#include "program/audio/document/SampleRangeList.h"

// Takes no lock: Read holds the log's Lock across its comparison and this call.
void TPlayPositionLog::Add(Pair const& pair) {
  if (Capacity != 0 && Pairs.size() >= Capacity)
    Pairs.erase(Pairs.begin());
  Pairs.push_back(pair);
  Changed = true;
}

void TPlayPositionLog::Reset() {
  TAutoCriticalSection const lock(Lock);
  Pairs.clear();
  Changed = true;
}

TSampleRangeList::TSampleRangeList() {
  Entries.reserve(20);
}

// An index equal to the count appends. The insertion can move the vector's storage, so a reference
// to an entry must not be used afterwards.
void TSampleRangeList::Insert(int index, Entry const& entry) {
  Entries.insert(Entries.begin() + index, entry);
  CheckOrder();
}

void TSampleRangeList::Append(std::int64_t start, std::int64_t end) {
  Entries.push_back(Entry{start, end, 0, 0});
  CheckOrder();
}

// With Current at -1, Read returns 0 until the next Seek. Played is kept.
void TSampleRangeList::Clear() {
  Entries.clear();
  Current = -1;
  Position = -1;
}

int TSampleRangeList::FindRange(std::int64_t position) const {
  // The last entry starting at or before the position; the ordinary entry
  // nearest before it is the only one that can hold the position.
  int low = 0;
  int high = int(Entries.size());
  while (low < high) {
    int const mid = (low + high) / 2;
    if (Entries[std::size_t(mid)].Start <= position)
      low = mid + 1;
    else
      high = mid;
  }
  for (int i = low - 1; i >= 0; --i) {
    Entry const& e = Entries[std::size_t(i)];
    if (e.IsJump())
      continue;
    return position < e.End ? i : -1;
  }
  return -1;
}

// Counts the end as inside and the start as outside, the reverse of FindRange: with [0,100) and
// [100,200), position 100 gives 0 here and 1 there.
int TSampleRangeList::FindRangeLinear(std::int64_t position) const {
  for (std::size_t i = 0; i < Entries.size(); ++i) {
    Entry const& e = Entries[i];
    if (!e.IsJump() && e.Start < position && position <= e.End)
      return int(i);
  }
  return -1;
}

int TSampleRangeList::CompareEntry(Entry const& entry, std::int64_t position) {
  if (entry.Start > position)
    return 1;
  if (entry.IsJump())
    return -1;
  return position < entry.End ? 0 : -1;
}

std::int64_t TSampleRangeList::Seek(std::int64_t p, bool preferEarlier, bool resetRepeats) {
  int const found = FindRange(p);
  if (found >= 0) {
    Current = found;
    Position = p;
  } else {
    // No range holds p. For 150 between [0,100) and [200,300), preferEarlier goes to 0, the start
    // of the earlier range; otherwise the result is 200. Either choice falls back on the other
    // side.
    int chosen = -1;
    int const count = int(Entries.size());
    if (preferEarlier) {
      for (int i = 0; i < count; ++i) {
        Entry const& e = Entries[std::size_t(i)];
        if (e.Start <= p && (e.IsJump() || e.End <= p))
          chosen = i;
      }
      for (int i = 0; chosen < 0 && i < count; ++i)
        if (Entries[std::size_t(i)].Start > p)
          chosen = i;
    } else {
      for (int i = 0; chosen < 0 && i < count; ++i)
        if (Entries[std::size_t(i)].Start > p)
          chosen = i;
      for (int i = count - 1; chosen < 0 && i >= 0; --i)
        if (CompareEntry(Entries[std::size_t(i)], p) < 0)
          chosen = i;
    }
    if (chosen < 0)
      chosen = 0;
    Current = chosen;
    Position = count > 0 ? Entries[std::size_t(chosen)].Start : p;
  }
  if (resetRepeats)
    ResetRepeats();
  return Position;
}

std::int64_t TSampleRangeList::Read(std::int64_t n, std::int64_t* position, TPlayPositionLog* log) {
  TAutoCriticalSection const lock(Lock);
  if (Current < 0 || Current >= int(Entries.size()) || Entries[std::size_t(Current)].IsJump())
    return 0;
  Entry const entry = Entries[std::size_t(Current)];
  *position = Position;
  std::int64_t const remaining = entry.End - Position;
  if (n > remaining)
    n = remaining;
  if (n <= 0)
    return 0;
  Position += n;
  // A range with Repeat -1 keeps the cursor at its end, so the next Read finds nothing remaining
  // and returns 0.
  if (Position == entry.End && entry.Repeat >= 0) {
    for (int i = Current + 1; i < int(Entries.size()); ++i) {
      Entry& next = Entries[std::size_t(i)];
      if (!next.IsJump()) {
        Current = i;
        Position = next.Start;
        break;
      }
      // [0,100) followed by a jump to 0 with Repeat 2 gives 300 frames. The Seek must not reset
      // the counts, or the jump would be taken forever.
      if (next.Done < next.Repeat) {
        ++next.Done;
        Seek(next.End, false, false);
        break;
      }
      // A used-up jump starts afresh, so that an outer jump back over it repeats the inner loop in
      // full.
      next.Done = 0;
    }
  }
  if (log != nullptr) {
    TAutoCriticalSection const logLock(log->Lock);
    // Played is still the total before this read. After the pair (0, 0) and 100 frames, a read at
    // 100 continues it; a read at 0 does not and adds (0, 100).
    if (log->Pairs.empty() ||
        Played - log->Pairs.back().Total != *position - log->Pairs.back().Position)
      log->Add(TPlayPositionLog::Pair{*position, Played});
  }
  Played += n;
  return n;
}

void TSampleRangeList::Rewind() {
  TAutoCriticalSection const lock(Lock);
  Played = 0;
  ResetRepeats();
}

void TSampleRangeList::ResetRepeats() {
  for (Entry& e : Entries)
    e.Done = 0;
}

std::int64_t TSampleRangeList::GetCurrentRangeEnd() const {
  if (Current < 0 || Current >= int(Entries.size()))
    return -1;
  return Entries[std::size_t(Current)].End;
}

bool TSampleRangeList::SplitAt(int index, std::int64_t position) {
  if (index < 0 || index >= int(Entries.size()))
    return false;
  Entry& e = Entries[std::size_t(index)];
  if (position == e.Start || position == e.End)
    return false;
  // [0,100) split at 40 leaves [0,40) at the index and [40,100) after it. Everything needed from e
  // is used before Insert, which can invalidate it.
  Entry const first{e.Start, position, e.Repeat, e.Done};
  e.Start = position;
  Insert(index, first);
  return true;
}

void TSampleRangeList::CutOut(int index, std::int64_t a, std::int64_t b) {
  if (index < 0 || index >= int(Entries.size()))
    return;
  Entry& e = Entries[std::size_t(index)];
  if (e.Start == a) {
    e.Start = b;
  } else if (e.End == b) {
    e.End = a;
  } else {
    Entry const first{e.Start, a, e.Repeat, e.Done};
    e.Start = b;
    Insert(index, first);
  }
}

void TSampleRangeList::StopAt(std::int64_t position) {
  int lastBefore = -1;
  for (int i = 0; i < int(Entries.size()); ++i) {
    Entry const& e = Entries[std::size_t(i)];
    if (e.IsJump())
      continue;
    if (e.Start <= position && position <= e.End) {
      if (position < e.End)
        SplitAt(i, position);
      // Indexed again because SplitAt may have moved the entries; after a split, i is the part
      // that ends at the position.
      Entries[std::size_t(i)].Repeat = -1;
      return;
    }
    if (e.Start <= position)
      lastBefore = i;
  }
  if (lastBefore >= 0)
    Entries[std::size_t(lastBefore)].Repeat = -1;
}

// The second cut is looked up after the first, since a split shifts the indexes. A jump exactly at
// the start is dropped, one exactly at the end is kept, so a closing loop survives.
void TSampleRangeList::Crop(std::int64_t from, std::int64_t to) {
  int const a = FindRange(from);
  if (a >= 0)
    SplitAt(a, from);
  int const b = FindRange(to);
  if (b >= 0)
    SplitAt(b, to);
  while (!Entries.empty()) {
    Entry const& e = Entries.front();
    if (e.Start > from || (!e.IsJump() && e.Start == from))
      break;
    Entries.erase(Entries.begin());
  }
  while (!Entries.empty()) {
    Entry const& e = Entries.back();
    if ((e.IsJump() ? e.Start : e.End) <= to)
      break;
    Entries.pop_back();
  }
  CheckOrder();
}

bool TSampleRangeList::AddJump(std::int64_t target, std::int64_t jumpPoint, std::int32_t repeat) {
  int const holder = FindRange(jumpPoint);
  if (holder >= 0) {
    // At the holder's own start the jump goes before it: nothing precedes.
    int const at = SplitAt(holder, jumpPoint) ? holder + 1 : holder;
    Insert(at, Entry{jumpPoint, target, repeat, 0});
    return true;
  }
  int before = -1;
  for (int i = 0; i < int(Entries.size()); ++i) {
    Entry const& e = Entries[std::size_t(i)];
    if (e.Start <= jumpPoint && (e.IsJump() || e.End <= jumpPoint))
      before = i;
  }
  if (before < 0)
    return false;
  Entry const& previous = Entries[std::size_t(before)];
  // A jump back from the end of the last range (a loop of a selection that
  // ends with the audio) is taken like any other; only a forward jump to
  // where the ranges before already reach is pointless.
  std::int64_t const from = previous.IsJump() ? previous.Start : previous.End;
  if (target >= jumpPoint && previous.End >= target)
    return false;
  // Placed at the end of the entry before, not at jumpPoint: with [0,100) and [200,300), a jump
  // asked for at 150 starts at 100.
  Insert(before + 1, Entry{from, target, repeat, 0});
  return true;
}

void TSampleRangeList::OpenLastRange() {
  if (!Entries.empty())
    Entries.back().End = 2147483647;
}

// Really reads, so the cursor and Played are moved; Seek and Rewind are needed before playing.
std::int64_t TSampleRangeList::MeasureLength(std::int64_t limit) {
  Rewind();
  std::int64_t sum = 0;
  std::int64_t position = 0;
  for (;;) {
    std::int64_t const n = Read(100000000, &position, nullptr);
    if (n == 0)
      return sum;
    sum += n;
    if (sum > limit)
      return -1;
  }
}
