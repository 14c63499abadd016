/*
 * Keeps a channel as a doubly linked chain of segments and edits it by linking, splitting and
 * merging them, without touching sample data. A chain deletes the segments still linked into it.
 * Renumbering is lazy: Stale marks where positions stop being right, FindSegment and Step correct
 * them as far as a search goes, and Validate does the rest. The iterator follows the plain links
 * instead, so it validates the chain when it is set up. It holds a raw pointer to the bound
 * segment, which an edit may delete, so set the range again after editing.
 */
#include "program/audio/format/VirtualFile.h"

#include "foundation/memory/NH_Heap.h"

#include <algorithm>
#include <new>

// The priority has the heap built before static objects that have none and destroyed after them,
// so such objects can allocate and free segments.
static NH_Heap s_virtualFileHeap
    __attribute__((init_priority(200))){NH_MULTITHREADED, "VirtualFileHeap"};

NH_Heap& VirtualFileHeap() {
  return s_virtualFileHeap;
}

void* AFileSegment::operator new(std::size_t size) {
  void* const block = s_virtualFileHeap.AllocBytes(size, 0);
  // A throwing operator new must not return null, or the constructor would run on it.
  // CloneVirtualFile turns the exception into a null result.
  if (block == nullptr)
    throw std::bad_alloc();
  return block;
}

void AFileSegment::operator delete(void* block) {
  NH_Heap::FreeMem(block);
}

TVirtualFile* TAudioFileSegmentFactory::CloneVirtualFile(TVirtualFile const& file) {
  return ::CloneVirtualFile(file);
}

AFileSegment* TAudioFileSegmentFactory::NewSilence(std::int64_t length) {
  return new AFileSegment(nullptr, 0, length);
}

AFileSegment* TAudioFileSegmentFactory::CopySegment(AFileSegment const& segment) {
  return segment.Clone();
}

AFileSegmentFactory* DefaultSegmentFactory() {
  // Built on the first call, so chains created during static initialization already get a finished
  // factory.
  static TAudioFileSegmentFactory factory;
  return &factory;
}

TVirtualFile* CloneVirtualFile(TVirtualFile const& file) {
  try {
    return new TVirtualFile(file);
  } catch (std::bad_alloc const&) {
    return nullptr;
  }
}

TVirtualFile::TVirtualFile(AFileSegmentFactory* factory) : Factory(factory) {}

TVirtualFile::TVirtualFile(AFileSegmentFactory* factory, AFileSegment* segment) : Factory(factory) {
  InsertSegmentAt(segment, 0);
}

TVirtualFile::TVirtualFile(TVirtualFile const& other) : Factory(other.Factory) {
  Assign(other);
}

TVirtualFile::~TVirtualFile() {
  Clear();
}

void TVirtualFile::Assign(TVirtualFile const& other) {
  if (this == &other)
    return;
  Clear();
  // Clear left Stale null, which declares this chain's positions right, and LinkSegment sets none.
  // So the source is numbered before its segments are copied.
  other.Validate();
  for (AFileSegment* s = other.Head; s != nullptr; s = s->Next)
    LinkSegment(Factory->CopySegment(*s), Tail, nullptr);
  Length = other.Length;
}

void TVirtualFile::Clear() {
  AFileSegment* s = Head;
  Head = Tail = nullptr;
  Stale = Finger = nullptr;
  Count = 0;
  Length = 0;
  while (s != nullptr) {
    AFileSegment* const next = s->Next;
    delete s;
    s = next;
  }
}

void TVirtualFile::Validate() const {
  if (Stale == nullptr)
    return;
  // The predecessor of Stale is the last segment with right positions. If it ends at 149 and Stale
  // has 30 frames, Stale becomes 150..179.
  std::int64_t position = Stale->Prev != nullptr ? Stale->Prev->Last + 1 : 0;
  for (AFileSegment* s = Stale; s != nullptr; s = s->Next) {
    s->First = position;
    s->Last = position + s->Length - 1;
    position += s->Length;
  }
  Stale = nullptr;
}

// Moves the border of right positions along with a walk, so a search numbers no more of the chain
// than it passes. The given segment's own positions must be right.
AFileSegment* TVirtualFile::Step(AFileSegment* segment) const {
  AFileSegment* const next = segment->Next;
  if (next != nullptr && next == Stale) {
    next->First = segment->Last + 1;
    next->Last = next->First + next->Length - 1;
    Stale = next->Next;
  }
  return next;
}

// Finger must stay in front of Stale, so it falls back to the predecessor. Null means that nothing
// is out of date.
void TVirtualFile::MarkStale(AFileSegment* segment) {
  Stale = segment;
  Finger = segment != nullptr ? segment->Prev : nullptr;
}

// Starts at Finger, so searches near the last one are short. Walking back needs no renumbering, as
// positions before Finger are right; walking forward goes through Step. The length test keeps the
// forward walk from running off the end, and a negative position gives the head.
AFileSegment* TVirtualFile::FindSegment(std::int64_t position) const {
  if (Head == nullptr || position >= Length)
    return nullptr;
  AFileSegment* s = Finger;
  if (s == nullptr) {
    s = Head;
    // Step numbers a segment from its predecessor, which the head lacks, so the head is numbered
    // here.
    if (Stale == Head) {
      Head->First = 0;
      Head->Last = Head->Length - 1;
      Stale = Head->Next;
    }
  }
  while (s->Prev != nullptr && s->First > position)
    s = s->Prev;
  while (s->Last < position)
    s = Step(s);
  Finger = s;
  return s;
}

void TVirtualFile::ForEachSegment(bool (*function)(AFileSegment&, void*), void* data) const {
  Validate();
  for (AFileSegment* s = Head; s != nullptr; s = s->Next)
    if (function(*s, data))
      return;
}

// Compares segment by segment: 100 frames in one segment and the same frames split into two count
// as different. Equal counts also keep b from running out before a.
bool TVirtualFile::IsEqual(TVirtualFile const& other) const {
  if (Count != other.Count || Length != other.Length)
    return false;
  for (AFileSegment *a = Head, *b = other.Head; a != nullptr; a = a->Next, b = b->Next)
    if (!a->IsSameAs(*b))
      return false;
  return true;
}

bool AreVirtualFilesEqual(TVirtualFile const& a, TVirtualFile const& b) {
  return a.IsEqual(b);
}

// A null previous makes the segment the head, a null next the tail. Length, positions, Stale and
// Finger are left to the caller.
void TVirtualFile::LinkSegment(AFileSegment* segment, AFileSegment* previous, AFileSegment* next) {
  segment->Prev = previous;
  segment->Next = next;
  (previous != nullptr ? previous->Next : Head) = segment;
  (next != nullptr ? next->Prev : Tail) = segment;
  ++Count;
}

int TVirtualFile::Link(AFileSegment* segment, AFileSegment* previous, AFileSegment* next) {
  LinkSegment(segment, previous, next);
  Length += segment->Length;
  // Where the segment went in is not known by position: renumber all later.
  MarkStale(Head);
  return Count;
}

// Hands the segment back to the caller and leaves later positions as they were; InsertSegments
// relies on that while taking a chain apart.
void TVirtualFile::Unlink(AFileSegment* segment) {
  UnlinkSegment(segment);
  Length -= segment->Length;
}

void TVirtualFile::UnlinkSegment(AFileSegment* segment) {
  // Stale and Finger move off the segment, since callers often delete it next. Finger goes
  // backward to stay among the right positions.
  if (Stale == segment)
    Stale = segment->Next;
  if (Finger == segment)
    Finger = segment->Prev;
  (segment->Prev != nullptr ? segment->Prev->Next : Head) = segment->Next;
  (segment->Next != nullptr ? segment->Next->Prev : Tail) = segment->Prev;
  segment->Next = segment->Prev = nullptr;
  --Count;
}

// With a start other than 0 the positions no longer fit this chain's own searches. InsertSegments
// uses that to store target positions: lengths 100 and 50 from 500 give 500..599 and 600..649.
void TVirtualFile::Renumber(std::int64_t start) {
  for (AFileSegment* s = Head; s != nullptr; s = s->Next) {
    s->First = start;
    s->Last = start + s->Length - 1;
    start += s->Length;
  }
  Stale = nullptr;
  Finger = nullptr;
}

void TVirtualFile::MergeAdjacent() {
  Validate();
  AFileSegment* s = Head;
  while (s != nullptr && s->Next != nullptr) {
    AFileSegment* const next = s->Next;
    // After a merge s stays put, so a run of 10, 20 and 5 frames collapses into one of 35. Length
    // is unchanged, hence UnlinkSegment and not Unlink.
    if (s->IsFollowedBy(*next)) {
      s->Length += next->Length;
      s->Last = s->First + s->Length - 1;
      UnlinkSegment(next);
      delete next;
    } else {
      s = next;
    }
  }
}

// The survivor of a merge keeps its first position: only segments whose
// position is right (or that lie in the out-of-date part anyway) merge.
void TVirtualFile::MergeAround(AFileSegment* segment) {
  // Goes to the front of the run first, then absorbs forward. The segment passed in may itself be
  // deleted, so callers must not use it afterwards.
  while (segment->Prev != nullptr && segment->Prev->IsFollowedBy(*segment))
    segment = segment->Prev;
  while (segment->Next != nullptr && segment->IsFollowedBy(*segment->Next)) {
    AFileSegment* const next = segment->Next;
    segment->Length += next->Length;
    segment->Last = segment->First + segment->Length - 1;
    UnlinkSegment(next);
    delete next;
  }
}

void TVirtualFile::AppendSilence(std::int64_t n) {
  if (n <= 0)
    return;
  AFileSegment* const s = Factory->NewSilence(n);
  // Length gives the end position even while earlier segments are out of date.
  s->First = Length;
  s->Last = s->First + n - 1;
  LinkSegment(s, Tail, nullptr);
  Length += n;
  MergeAround(s);
}

// Takes ownership of s. A position past the end is first padded: at 150 in a chain of 100 frames,
// 50 frames of silence go in between.
void TVirtualFile::InsertSegmentAt(AFileSegment* s, std::int64_t p) {
  if (p < 0)
    p = 0;
  if (Length < p)
    AppendSilence(p - Length);
  s->First = p;
  s->Last = p + s->Length - 1;
  if (Head == nullptr || p == Length) {
    LinkSegment(s, Tail, nullptr);
    Length += s->Length;
    MergeAround(s);
    return;
  }
  // Cannot be null, as p lies before the end here. The search also numbers the chain up to n, so
  // n->First can be trusted below.
  AFileSegment* const n = FindSegment(p);
  if (n->First == p) {
    LinkSegment(s, n->Prev, n);
  } else {
    // Splitting 0..99 at 30 leaves 30 frames in n and 70 in m. The copy is taken while n is still
    // whole.
    std::int64_t const keep = p - n->First;
    AFileSegment* const m = Factory->CopySegment(*n);
    m->KeepTail(n->Length - keep);
    n->KeepHead(keep);
    LinkSegment(s, n, n->Next);
    LinkSegment(m, s, s->Next);
  }
  Length += s->Length;
  // Segments behind s have moved by its length, while s was numbered above. The merge comes last
  // because it may delete s.
  MarkStale(s->Next);
  Finger = s;
  MergeAround(s);
}

void TVirtualFile::InsertSilence(std::int64_t position, std::int64_t n) {
  if (n > 0)
    InsertSegmentAt(Factory->NewSilence(n), position);
}

// Trims or removes the segments at both ends and drops those between; before and after are the
// neighbours of the cut. With three segments of 100 frames, deleting 50..249 keeps 50 frames of
// the first and 50 of the last.
void TVirtualFile::DeleteRange(std::int64_t from, std::int64_t to) {
  if (from < 0)
    from = 0;
  if (from > to || Head == nullptr)
    return;
  AFileSegment* a = FindSegment(from);
  if (a == nullptr)
    return;
  to = std::min(to, Length - 1);
  AFileSegment* b = FindSegment(to);
  AFileSegment* before = nullptr;
  AFileSegment* after = nullptr;
  if (a == b) {
    if (from == a->First && to == a->Last) {
      before = a->Prev;
      after = a->Next;
      UnlinkSegment(a);
      delete a;
    } else if (from == a->First) {
      before = a->Prev;
      a->KeepTail(a->Last - to);
      after = a;
    } else if (to == a->Last) {
      a->KeepHead(from - a->First);
      before = a;
      after = a->Next;
    } else {
      // A hole inside one segment needs a second segment for the tail. Copy it and read a->Last
      // before a is shortened.
      AFileSegment* const m = Factory->CopySegment(*a);
      m->KeepTail(a->Last - to);
      a->KeepHead(from - a->First);
      LinkSegment(m, a, a->Next);
      before = a;
      after = m;
    }
  } else {
    if (from != a->First) {
      a->KeepHead(from - a->First);
      before = a;
      a = a->Next;
    } else {
      before = a->Prev;
    }
    if (to != b->Last) {
      b->KeepTail(b->Last - to);
      after = b;
    } else {
      after = b->Next;
    }
    for (AFileSegment* s = a; s != after;) {
      AFileSegment* const next = s->Next;
      UnlinkSegment(s);
      delete s;
      s = next;
    }
  }
  Length -= to - from + 1;
  if (after != nullptr)
    MarkStale(after);
  // Set after MarkStale, which moves Finger too, and before the merge, which may delete segments
  // around the cut.
  Finger = before;
  if (before != nullptr)
    MergeAround(before);
}

AFileSegment* TVirtualFile::MakeSubSegment(AFileSegment const& model, std::int64_t offset,
                                           std::int64_t length) const {
  AFileSegment* const s = Factory->CopySegment(model);
  // The offset counts frames in the model's file, not in the chain. The positions set below are
  // provisional until the caller places the segment.
  s->Start = model.File != nullptr ? offset : 0;
  s->Length = length;
  s->First = 0;
  s->Last = length - 1;
  return s;
}

TVirtualFile* TVirtualFile::CopyRange(std::int64_t from, std::int64_t to) const {
  TVirtualFile const empty(Factory);
  // Cloning an empty chain lets the factory choose the type of the result. A range that starts
  // outside the chain returns this empty chain, not null.
  TVirtualFile* const copy = Factory->CloneVirtualFile(empty);
  if (copy == nullptr)
    throw std::bad_alloc();
  std::int64_t const length = GetLength();
  if (from < 0 || from >= length || to < from)
    return copy;
  to = std::min(to, length - 1);
  for (AFileSegment* s = FindSegment(from); s != nullptr && s->First <= to; s = Step(s)) {
    std::int64_t const first = std::max(from, s->First);
    std::int64_t const last = std::min(to, s->Last);
    // For a segment at 100..199 with Start 1000, copying 150..250 takes 50 frames from offset
    // 1050.
    AFileSegment* const part = MakeSubSegment(*s, s->Start + (first - s->First), last - first + 1);
    part->First = copy->Length;
    part->Last = part->First + part->Length - 1;
    copy->LinkSegment(part, copy->Tail, nullptr);
    copy->Length += part->Length;
    if (s->Last >= to)
      break;
  }
  copy->MergeAdjacent();
  return copy;
}

TVirtualFile* TVirtualFile::CutRange(std::int64_t from, std::int64_t to) {
  TVirtualFile* const copy = CopyRange(from, to);
  DeleteRange(from, to);
  return copy;
}

void TVirtualFile::SilenceRange(std::int64_t from, std::int64_t to) {
  std::int64_t const length = GetLength();
  if (from < 0)
    from = 0;
  if (from >= length || to < from)
    return;
  // Without this clip the inserted silence would lengthen the chain: in 100 frames, 80..500
  // becomes 80..99.
  to = std::min(to, length - 1);
  DeleteRange(from, to);
  // Also over the whole chain: silence keeps the channel's length.
  InsertSilence(from, to - from + 1);
}

void TVirtualFile::InsertSegments(TVirtualFile* other, std::int64_t position) {
  if (GetLength() < position)
    AppendSilence(position - GetLength());
  other->Renumber(position);
  while (AFileSegment* const s = other->Head) {
    // Read the position before inserting, as InsertSegmentAt may merge s away. Ascending order
    // puts each segment right behind the one before it.
    std::int64_t const at = s->First;
    other->Unlink(s);
    InsertSegmentAt(s, at);
  }
  delete other;
}

void TVirtualFile::InsertFile(TVirtualFile const& other, std::int64_t position) {
  // Inserting a clone leaves the source whole and lets a chain be inserted into itself.
  // InsertSegments deletes the clone.
  TVirtualFile* const clone = ::CloneVirtualFile(other);
  if (clone == nullptr)
    throw std::bad_alloc();
  InsertSegments(clone, position);
}

void TVirtualFile::Overwrite(TVirtualFile* other, std::int64_t position) {
  if (GetLength() < position)
    AppendSilence(position - GetLength());
  // An empty chain deletes nothing here, as the range ends before it starts. Writing 50 frames at
  // 80 into 100 deletes 20 and leaves 130.
  DeleteRange(position, position + other->GetLength() - 1);
  InsertSegments(other, position);
}

void TVirtualFile::OverwriteWithCopy(TVirtualFile const& other, std::int64_t position) {
  TVirtualFile* const clone = other.Factory->CloneVirtualFile(other);
  if (clone == nullptr)
    throw std::bad_alloc();
  Overwrite(clone, position);
}

void TVirtualFile::MoveRangeTo(std::int64_t from, std::int64_t to, std::int64_t destination) {
  // Copied before the source is silenced. SilenceRange keeps the length, so the destination still
  // counts in the original positions, even where it overlaps the source.
  TVirtualFile* const copy = CopyRange(from, to);
  SilenceRange(from, to);
  Overwrite(copy, destination);
}

void TVirtualFile::RepeatRange(std::int64_t from, std::int64_t to, int n) {
  TVirtualFile* const copy = CopyRange(from, to);
  // Uses the copy's length because CopyRange may have clipped the range. The copies are alike, so
  // inserting them all at one place is enough.
  std::int64_t const after = from + copy->GetLength();
  for (int i = 0; i < n; ++i)
    InsertFile(*copy, after);
  delete copy;
}

void TVirtualFile::CropToRange(std::int64_t from, std::int64_t to) {
  // The end goes first, since cutting the front would shift it. Cropping 100 frames to 20..59
  // deletes 60..99, then 0..19.
  DeleteRange(to + 1, GetLength() - 1);
  DeleteRange(0, from - 1);
}

void TVirtualFile::AssignAndDelete(TVirtualFile* other) {
  Assign(*other);
  delete other;
}

// Takes off one segment at most; a silent segment in front of it stays.
bool TVirtualFile::TrimTrailingSilence() {
  if (Tail == nullptr || !Tail->IsSilence())
    return false;
  AFileSegment* const s = Tail;
  Unlink(s);
  delete s;
  return true;
}

bool EqualizeVirtualFileLengths(TVirtualFile& a, TVirtualFile& b) {
  std::int64_t const la = a.GetLength();
  std::int64_t const lb = b.GetLength();
  if (la == lb)
    return false;
  a.TrimTrailingSilence();
  b.TrimTrailingSilence();
  // Measured after trimming, so the longer chain can shrink: 100 frames ending in 40 silent ones
  // against 80 without silence gives 80 for both.
  std::int64_t const longest = std::max(a.GetLength(), b.GetLength());
  a.AppendSilence(longest - a.GetLength());
  b.AppendSilence(longest - b.GetLength());
  return a.GetLength() != la || b.GetLength() != lb;
}

void CopyVirtualFileList(TVirtualWaveList& target, TVirtualWaveList const& source) {
  target = source;
}

void AssignVirtualFileList(TVirtualWaveList& target, TVirtualWaveList const& source) {
  // Without this test, clearing the target would empty the source too.
  if (&target == &source)
    return;
  ClearVirtualFileList(target);
  target = source;
}

void ClearVirtualFileList(TVirtualWaveList& list) {
  // Swapping with a temporary also releases the vector's capacity, which clear() would keep.
  TVirtualWaveList().swap(list);
}

int CountVirtualFileSegments(TVirtualWaveList const& list) {
  int count = 0;
  for (TVirtualWave const& channel : list)
    count += channel.GetCount();
  return count;
}

TVirtualFileIterator::~TVirtualFileIterator() = default;

void TVirtualFileIterator::Init(TMultiFileBuffer* buffer, int, int slot, TVirtualFile* file,
                                std::int64_t from, std::int64_t to, int, int) {
  // Binds nothing yet: FindSegment or SeekTo must follow before data is read. Unlike in SetRange,
  // a negative to is taken as it stands.
  Buffer = buffer;
  Slot = slot;
  File = file;
  if (file != nullptr)
    file->Validate();
  Position = from < 0 ? 0 : from;
  First = Position;
  Last = to;
  Segment = nullptr;
  Current = Base = nullptr;
  WindowFrames = 0;
}

bool TVirtualFileIterator::SetRange(std::int64_t from, std::int64_t to) {
  Segment = nullptr;
  Current = Base = nullptr;
  WindowFrames = 0;
  if (File == nullptr || File->GetLength() == 0) {
    Position = First = Last = -1;
    return false;
  }
  File->Validate();
  Position = First = from < 0 ? 0 : from;
  Last = to < 0 ? File->GetLength() - 1 : to;
  return FindSegment();
}

bool TVirtualFileIterator::FindSegmentBackward(std::int64_t position, AFileSegment* start) {
  if (File == nullptr || position < First || position > Last)
    return false;
  AFileSegment* segment = start != nullptr ? start : File->GetTail();
  while (segment != nullptr && segment->First > position)
    segment = segment->Prev;
  if (segment == nullptr)
    return false;
  // Presetting Segment lets FindSegment start here instead of searching the chain.
  Segment = segment;
  Position = position;
  return FindSegment();
}

bool TVirtualFileIterator::SeekTo(std::int64_t position) {
  if (Segment != nullptr && WindowFrames > 0 && position >= Position &&
      position < Position + WindowFrames) {
    // With 500 frames bound at 1000, seeking to 1200 leaves 300 without a new binding.
    Advance(static_cast<long>(position - Position));
    return true;
  }
  if (Segment != nullptr && position < Position)
    return FindSegmentBackward(position, Segment);
  if (position < First)
    return false;
  Position = position;
  return FindSegment();
}

bool TVirtualFileIterator::FindSegment() {
  WindowFrames = 0;
  Current = nullptr;
  if (File == nullptr || Position > Last)
    return false;
  // Reading runs forward: continue from the segment bound last.
  AFileSegment* segment = Segment != nullptr && Segment->First <= Position ? Segment : nullptr;
  if (segment == nullptr)
    segment = File->FindSegment(Position);
  while (segment != nullptr && segment->Last < Position)
    segment = segment->Next;
  if (segment == nullptr)
    return false;
  Segment = segment;
  SegmentFirst = segment->First;
  // The window ends at the segment's end or the range's end, whichever is nearer: at 150 in
  // segment 100..199 with Last 400, 50 frames.
  std::int64_t const rest = segment->Last + 1 - Position;
  std::int64_t const wanted = Last - Position + 1;
  std::int64_t const limit = rest < wanted ? rest : wanted;
  if (segment->File == nullptr) {
    // Silence binds no data, so Current stays null. Longer silence takes several windows, as the
    // count must fit a long.
    WindowFrames = static_cast<long>(limit > 0x40000000 ? 0x40000000 : limit);
    return true;
  }
  segment->File->PrepareAccess(*this, 0, Write,
                               static_cast<long>(limit > 0x7FFFFFFF ? 0x7FFFFFFF : limit));
  // WindowFrames was zeroed above, so a file that binds nothing yields false.
  return WindowFrames > 0;
}

// Frames must not exceed WindowFrames. When that reaches 0, FindSegment binds the next window at
// the new position.
void TVirtualFileIterator::Advance(long frames) {
  Position += frames;
  WindowFrames -= frames;
  if (Current != nullptr)
    Current += static_cast<std::ptrdiff_t>(frames) * FrameBytes;
}
