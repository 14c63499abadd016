/*
 * Delivers float samples by taking pieces from a range list and reading each from the source
 * through a read agent. The ranges come either from AddRange, one after the other, or from
 * SetupRanges, which rebuilds the whole list from the play settings; GetSamples then consumes them
 * from the current position. Where both locks are needed, the source is locked before the range
 * list, and that order must be kept to avoid a deadlock. A failed read is kept in Failure, so
 * GetSamples can report it as -1 and ReadOrThrow can raise it again.
 */
#include "program/audio/document/SampleCollector.h"

#include "foundation/errors/TException.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioObject.h"

#include <algorithm>

namespace {

// Holds the source's access lock for a scope, so that it is also released when reading throws.
struct TObjectLock {
  explicit TObjectLock(TAudioObject const& object) : Object(object) { Object.LockAccess(); }
  ~TObjectLock() { Object.UnlockAccess(); }
  TObjectLock(TObjectLock const&) = delete;
  TObjectLock& operator=(TObjectLock const&) = delete;
  TAudioObject const& Object;
};

TFileBufferSpec PlaybackSpec() {
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 6, 0, 3, 2);
  return spec;
}

} // namespace

TSampleCollector::TSampleCollector(int kind, TAudioObject& source, std::uint32_t formatCode,
                                   std::uint32_t mask, TFileBufferSpec const& spec)
    : Source(source), FormatCode(formatCode), Kind(kind), Spec(spec) {
  if (formatCode != kSfFloat32LE)
    TExceptionThrower(false).SetAndThrow();
  Channels.SetMask(mask & source.GetChannelMask());
  Agent = source.CreateReader(Channels, spec);
}

TSampleCollector::TSampleCollector(TAudioObject& source, std::uint32_t mask,
                                   std::uint32_t formatCode)
    : TSampleCollector(0, source, formatCode, mask, PlaybackSpec()) {}

TSampleCollector::~TSampleCollector() {
  delete Agent;
}

std::int64_t TSampleCollector::AddRange(std::int64_t start, std::int64_t end) {
  TAutoCriticalSection const lock(Ranges.GetLock());
  Ranges.Append(start, end);
  Ranges.Seek(start, true, true);
  return end - start;
}

long TSampleCollector::GetSamples(float* const* blocks, long offset, long wanted,
                                  TPlayPositionLog* history) {
  TObjectLock const lock(Source);
  long delivered = 0;
  try {
    while (delivered < wanted) {
      std::int64_t position = 0;
      std::int64_t piece = 0;
      {
        // The range lock covers only the choice of the next piece. AddRange, which takes no other
        // lock, therefore need not wait for the sample reading below.
        TAutoCriticalSection const ranges(Ranges.GetLock());
        piece = Ranges.Read(wanted - delivered, &position, history);
      }
      if (piece <= 0) {
        // The ranges are used up: with 1000 frames wanted and 600 delivered, the last 400 of each
        // block become silence and 600 is returned.
        for (int i = 0; i < Channels.Count; ++i)
          std::fill(blocks[i] + offset + delivered, blocks[i] + offset + wanted, 0.0f);
        break;
      }
      Source.ReadSamples(Agent, blocks, offset + delivered, position, static_cast<long>(piece), 0,
                         &Spec, 0);
      delivered += static_cast<long>(piece);
    }
  } catch (...) {
    Failure = std::current_exception();
    return -1;
  }
  return delivered;
}

long TSampleCollector::ReadOrThrow(float* const* blocks, long wanted) {
  long const got = GetSamples(blocks, 0, wanted, nullptr);
  if (got < 0 && Failure)
    std::rethrow_exception(Failure);
  return got;
}

void TSampleCollector::SetFullScaleExpansion(bool on) {
  // Only a TWaveSampleReadAgent has this switch; for another agent the call does nothing.
  if (auto* const agent = dynamic_cast<TWaveSampleReadAgent*>(Agent))
    agent->Expand = on;
}

void TSampleCollector::ReleaseFile(TAudioFile const& file) {
  if (Agent != nullptr)
    Agent->ReleaseFile(Source, file);
}

std::int64_t TSampleCollector::SetupRanges(TPlaybackSettings const& s, std::int64_t cursor,
                                           std::int64_t current, std::int64_t alternative,
                                           bool useAlternative, int kind, bool resetCounters,
                                           bool full) {
  TObjectLock const lock(Source);
  TAutoCriticalSection const ranges(Ranges.GetLock());
  try {
    // Taken before Clear, because kind 2 resumes at the position of the old list.
    std::int64_t const before = Ranges.GetCurrentPosition();
    Ranges.Clear();
    std::int64_t const realLength = Source.GetLength();
    std::int64_t const length = s.End > 0 ? s.End : realLength;
    Ranges.Append(0, length);
    bool const selected =
        Source.SelectionStart >= 0 && Source.SelectionStart <= Source.SelectionEnd;
    std::int64_t const selStart = Source.SelectionStart;
    std::int64_t const selEnd = Source.SelectionEnd;
    // SelectionEnd is the last selected frame while range ends are exclusive: a selection of 100
    // to 199 cuts out 100 up to 200.
    if (s.Switch == 1 && selected)
      Ranges.CutOut(0, selStart, selEnd + 1);
    std::int64_t const first = Ranges.GetCount() > 0 ? Ranges.GetEntry(0).Start : 0;
    std::int64_t const last =
        Ranges.GetCount() > 0 ? Ranges.GetEntry(Ranges.GetCount() - 1).End : 0;
    std::int64_t start = useAlternative && alternative >= 0 ? alternative : cursor;
    switch (s.Mode) {
    case 0:
      start = s.Start;
      break;
    case 2:
      start = 0;
      break;
    case 3:
      if (selected)
        start = selStart;
      break;
    case 4:
      if (selected)
        start = selEnd + 1;
      break;
    case 5:
      if (s.Reference >= 0)
        start = s.Reference;
      break;
    default:
      break;
    }
    std::int64_t end = last;
    bool limits = false;
    switch (s.SubMode) {
    case 0:
      end = s.End;
      limits = true;
      break;
    case 1:
      end = realLength;
      limits = true;
      break;
    case 2:
      if (selected) {
        end = selStart;
        limits = true;
      }
      break;
    case 3:
      if (selected) {
        end = selEnd + 1;
        limits = true;
      }
      break;
    default:
      break;
    }
    // A start outside the remaining ranges falls back to their beginning: with ranges from 0 to
    // 1000, a cursor at 1000 starts at 0.
    if (start < first || start >= last)
      start = first;
    if (end > last)
      end = last;
    // Without full the list shrinks to the part to be played. With full it stays whole and gets a
    // stop only if SubMode named an end, so reading can also begin outside start and end.
    if (!full)
      Ranges.Crop(start, end);
    else if (limits)
      Ranges.StopAt(end);
    if (s.SubMode == 4 || (s.SubMode == 5 && !selected)) {
      Ranges.AddJump(first, last, 0x7FFFFFFF);
    } else if (s.SubMode == 5) {
      // The jump point is the frame after the selection: the last selected
      // frame is played on every pass, so a loop over the selection is
      // seamless.
      std::int64_t const target = std::max(selStart, first);
      std::int64_t const jump = std::min(selEnd + 1, last);
      if (target < jump)
        Ranges.AddJump(target, jump, 0x7FFFFFFF);
    }
    // A full setup may continue elsewhere than at the mode's start: at the alternative position,
    // where the old list stood, or at the caller's current position, depending on kind.
    std::int64_t position = start;
    if (full) {
      switch (kind) {
      case 1:
        position = alternative < 0 ? 0 : alternative;
        break;
      case 2:
        position = before;
        break;
      case 3:
        position = current;
        break;
      default:
        break;
      }
      return Ranges.Seek(position, s.Switch == 0, resetCounters);
    }
    return Ranges.Seek(start, false, resetCounters);
  } catch (...) {
    // Drops a half-built list, so that a later GetSamples does not play from it.
    Ranges.Clear();
    return 0;
  }
}
