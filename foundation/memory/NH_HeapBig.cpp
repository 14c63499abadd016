// The heaps' big blocks: page sets of chunks with boundary tags, free chunks
// joined with their neighbours, and the blocks that carry their owner in an
// alt header.
#include "foundation/memory/NH_Heap.h"

#include "foundation/memory/NH_HeapInternal.h"
#include "foundation/memory/NH_HeapLayout.h"

#include <cstdint>
#include <cstring>

using namespace nh;

// The committed size up to which the newest big page set stays with its heap
// when it empties.
static std::size_t const kKeptSetCommit = 64 * 1024;

// Hands out blocks of varying size from chunks that lie end to end in reserved page sets. AllocBig
// gets a chunk from TakeChunk, which searches the free list, then commits more of an existing page
// set, then makes a new one. FreeAlt returns the chunk through FreeChunk and may drop a page set
// whose last block went. AllocReserve gives a block its own reservation instead; both kinds share
// the alt block list. Only AllocBig, AllocReserve and FreeAlt take the heap's lock, so callers of
// the other methods must hold it.
void NH_Heap::PushFreeChunk(NH_BigChunk* chunk) {
  PushFront(m_bigFree, chunk);
}

void NH_Heap::UnlinkFreeChunk(NH_BigChunk* chunk) {
  Unlink(m_bigFree, chunk);
}

// Frees a chunk (its tags may still say "in use"), joined with free neighbours.
void NH_Heap::FreeChunk(NH_BigChunk* chunk) {
  NH_BigPageSet* set = chunk->set;
  std::size_t size = chunk->Size();
  // The word in front of a chunk is the end tag of the chunk before it: its size, with bit 0 set
  // when free. In front of the first chunk it is the page set's zeroTag, which reads as "in use",
  // so nothing is joined below First().
  std::uintptr_t const prevTag = reinterpret_cast<std::uintptr_t*>(chunk)[-1];
  if ((prevTag & 1) != 0) {
    NH_BigChunk* prev = reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(chunk) -
                                                       (prevTag & ~static_cast<std::uintptr_t>(1)));
    UnlinkFreeChunk(prev);
    size += prev->Size();
    chunk = prev;
  }
  NH_BigChunk* next = reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(chunk) + size);
  // The last chunk ends at committedEnd, and reading a tag there could touch uncommitted memory.
  // One step each way is enough, because FreeChunk leaves no two free chunks side by side.
  if (reinterpret_cast<char*>(next) < set->committedEnd && next->IsFree()) {
    UnlinkFreeChunk(next);
    size += next->Size();
  }
  chunk->set = set;
  chunk->SetTags(size, true);
  PushFreeChunk(chunk);
}

// Commits at least size more bytes behind committedEnd. If rounding to pages overshoots the
// reservation but size itself fits, all the remaining room is taken. The new bytes are tagged as a
// chunk in use and passed to FreeChunk, which joins them with a free chunk that ended at the old
// committedEnd.
bool NH_Heap::ExtendBigSet(NH_BigPageSet* set, std::size_t size) {
  std::size_t grow = RoundUp(size, PageSize());
  std::size_t const room = static_cast<std::size_t>(set->regionEnd - set->committedEnd);
  if (grow > room) {
    if (size > room) {
      return false;
    }
    grow = room;
  }
  if (VirtualAlloc(set->committedEnd, grow, MEM_COMMIT, Protection(m_flags)) == nullptr) {
    return false;
  }
  NH_BigChunk* chunk = reinterpret_cast<NH_BigChunk*>(set->committedEnd);
  set->committedEnd += grow;
  chunk->set = set;
  chunk->SetTags(grow, false);
  FreeChunk(chunk);
  return true;
}

// room (at least size) is what the reservation should hold: a block that grew
// out of its page set asks for room to grow on in place.
NH_BigPageSet* NH_Heap::NewBigSet(std::size_t size, std::size_t room) {
  std::size_t const head = sizeof(NH_BigPageSet);
  // Keeps the additions and roundings below from wrapping around.
  if (size > static_cast<std::size_t>(-1) / 2) {
    return nullptr;
  }
  auto reservationFor = [&](std::size_t bytes) {
    std::size_t reserve = RoundUp(bytes + head, PageSize());
    // Even a small request reserves 1 MB, which lets ExtendBigSet grow the set in place later.
    if (reserve < kBigSetUnit) {
      reserve = kBigSetUnit;
    }
    return RoundUp(RoundUp(reserve, kBigSetUnit), Granularity());
  };
  std::size_t reserve = reservationFor(size);
  // With 4 KB pages and a 64-byte header, a size of 2096 commits 4096 bytes and leaves a first
  // chunk of 4032.
  std::size_t commit = RoundUp(size + head, PageSize());
  bool const roomy = room > size && room <= static_cast<std::size_t>(-1) / 2;
  char* base = nullptr;
  // For a block of more than 64 KB a kept page set of an earlier block
  // serves first, its pages touched already; room asked for comes before
  // those pages. Smaller blocks get a page set as small as the heap keeps
  // when it empties.
  bool const keeps = Protection(m_flags) == PAGE_READWRITE && commit > kKeptSetCommit;
  std::size_t keptCommit = 0;
  auto takeKept = [&](std::size_t minReserve) {
    std::size_t keptReserve = 0;
    char* kept =
        keeps ? static_cast<char*>(TakeKeptReservation(minReserve, &keptReserve, &keptCommit))
              : nullptr;
    if (kept != nullptr) {
      reserve = keptReserve;
    }
    return kept;
  };
  if (roomy) {
    base = takeKept(reservationFor(room));
    if (base == nullptr) {
      // Address space is cheap, moving a large block is not; without the
      // room the exact reservation is taken.
      base = static_cast<char*>(
          VirtualAlloc(nullptr, reservationFor(room), MEM_RESERVE, Protection(m_flags)));
      if (base != nullptr) {
        reserve = reservationFor(room);
      }
    }
  }
  if (base == nullptr) {
    base = takeKept(reserve);
  }
  if (base == nullptr) {
    base = static_cast<char*>(VirtualAlloc(nullptr, reserve, MEM_RESERVE, Protection(m_flags)));
  }
  if (base == nullptr) {
    return nullptr;
  }
  // Pages that a kept reservation has committed beyond the need all go into the first chunk.
  // Otherwise only the part past keptCommit is committed, which is everything for a fresh
  // reservation, where keptCommit is 0.
  if (keptCommit >= commit) {
    commit = keptCommit;
  } else if (VirtualAlloc(base + keptCommit, commit - keptCommit, MEM_COMMIT,
                          Protection(m_flags)) == nullptr) {
    MarkOwnRegion(base, reserve, false);
    VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  MarkOwnRegion(base, reserve, true);
  NH_BigPageSet* set = reinterpret_cast<NH_BigPageSet*>(base);
  PushFront(m_bigSets, set);
  // A kept reservation still holds old data, so the header is written field by field. FreeChunk
  // depends on zeroTag being 0.
  set->unused0 = 0;
  set->committedEnd = base + commit;
  set->regionEnd = base + reserve;
  set->inUse = 0;
  set->unused1 = 0;
  set->zeroTag = 0;
  NH_BigChunk* chunk = reinterpret_cast<NH_BigChunk*>(set->First());
  chunk->set = set;
  chunk->SetTags(commit - head, true);
  PushFreeChunk(chunk);
  return set;
}

void NH_Heap::ReleaseBigSet(NH_BigPageSet* set) {
  Unlink(m_bigSets, set);
  char* const base = reinterpret_cast<char*>(set);
  std::size_t const reserve = static_cast<std::size_t>(set->regionEnd - base);
  std::size_t const commit = static_cast<std::size_t>(set->committedEnd - base);
  // Once KeepReservation returns true another heap may already own the memory, so set must not be
  // touched after it. If it was not kept, the marks are cleared before the release, since
  // afterwards the same addresses could be reserved and marked anew.
  if (Protection(m_flags) != PAGE_READWRITE || !KeepReservation(base, reserve, commit)) {
    MarkOwnRegion(set, reserve, false);
    VirtualFree(set, 0, MEM_RELEASE);
  }
}

// Cuts a chunk to size, which must not exceed its present size, and frees the rest. A rest below
// kMinChunk stays with the block: 4032 cut to 2096 frees 1936, but 3000 cut to 2096 would leave
// 904 and is handed out whole.
void NH_Heap::SplitChunk(NH_BigChunk* chunk, std::size_t size) {
  std::size_t const total = chunk->Size();
  if (total - size >= kMinChunk) {
    // Must precede FreeChunk(tail), which reads this end tag to decide whether to join backwards.
    chunk->SetTags(size, false);
    NH_BigChunk* tail = reinterpret_cast<NH_BigChunk*>(reinterpret_cast<char*>(chunk) + size);
    tail->set = chunk->set;
    tail->SetTags(total - size, false);
    FreeChunk(tail);
  } else {
    chunk->SetTags(total, false);
  }
}

// First fit over the free list. After a set was extended or created the search starts again and
// finds the new free chunk, so the splitting and counting happen in one place. Null means that no
// new page set could be had.
NH_BigChunk* NH_Heap::TakeChunk(std::size_t size, std::size_t room) {
  for (;;) {
    for (NH_BigChunk* chunk = m_bigFree; chunk != nullptr; chunk = chunk->next) {
      if (chunk->Size() >= size) {
        UnlinkFreeChunk(chunk);
        SplitChunk(chunk, size);
        chunk->set->inUse++;
        return chunk;
      }
    }
    bool grown = false;
    for (NH_BigPageSet* set = m_bigSets; set != nullptr && !grown; set = set->next) {
      if (static_cast<std::size_t>(set->regionEnd - set->committedEnd) >= size) {
        grown = ExtendBigSet(set, size);
      }
    }
    if (grown) {
      continue;
    }
    if (NewBigSet(size, room) == nullptr) {
      return nullptr;
    }
  }
}

void NH_Heap::LinkAlt(NH_AltBlock* alt) {
  PushFront(m_altBlocks, alt);
}

void NH_Heap::UnlinkAlt(NH_AltBlock* alt) {
  // A walk that would visit this block next is moved on to its successor, or it would follow a
  // pointer into freed memory.
  for (NH_HeapWalk* walk = m_walks; walk != nullptr; walk = walk->outer) {
    if (walk->nextAlt == alt) {
      walk->nextAlt = alt->next;
    }
  }
  Unlink(m_altBlocks, alt);
}

void* NH_Heap::AllocBig(std::size_t size) {
  std::size_t const c = ChunkSizeFor(size);
  Lock();
  NH_BigChunk* chunk;
  for (;;) {
    // A size that ChunkSizeFor refuses counts as out of memory too, so the handler is asked and
    // can cause another try.
    chunk = c == static_cast<std::size_t>(-1) ? nullptr : TakeChunk(c);
    if (chunk != nullptr || !HandleOutOfMemoryMT()) {
      break;
    }
  }
  if (chunk == nullptr) {
    Unlock();
    return nullptr;
  }
  // The alt header overlays the chunk's free-list links, which are no longer needed because
  // TakeChunk has unlinked the chunk.
  NH_AltBlock* alt = reinterpret_cast<NH_AltBlock*>(reinterpret_cast<char*>(chunk) + kChunkHead);
  FillAlt(alt, this, size, false);
  LinkAlt(alt);
  Unlock();
  return alt + 1;
}

void* NH_Heap::AllocReserve(std::size_t reserve, std::size_t size) {
  void* raw;
  for (;;) {
    // Runs without the heap's lock, which is needed only for the list and the counter below.
    raw = AllocVirtualBlock(reserve + sizeof(NH_AltBlock), size + sizeof(NH_AltBlock), false, true);
    if (raw != nullptr || !HandleOutOfMemory()) {
      break;
    }
  }
  if (raw == nullptr) {
    return nullptr;
  }
  NH_AltBlock* alt = static_cast<NH_AltBlock*>(raw);
  FillAlt(alt, this, size, true);
  Lock();
  LinkAlt(alt);
  ++m_reserveCount;
  Unlock();
  return alt + 1;
}

void NH_Heap::FreeAlt(NH_AltBlock* alt) {
  Lock();
  UnlinkAlt(alt);
  if (alt->reserve != 0) {
    --m_reserveCount;
    // The block is off the list and owns its whole reservation, so the release needs no heap lock.
    Unlock();
    FreeVirtualBlock(alt, true);
    return;
  }
  NH_BigChunk* chunk = ChunkOf(alt);
  NH_BigPageSet* set = chunk->set;
  FreeChunk(chunk);
  // An emptied set stays only if it heads the list and has at most 64 KB committed, header
  // included; 68 KB would go.
  if (--set->inUse == 0 && !(set == m_bigSets && set->committedEnd - set->First() <=
                                                     static_cast<std::ptrdiff_t>(
                                                         kKeptSetCommit - sizeof(NH_BigPageSet)))) {
    // With no block left, joining has made the set one free chunk that starts at First(). It must
    // leave the free list before its memory goes.
    UnlinkFreeChunk(reinterpret_cast<NH_BigChunk*>(set->First()));
    ReleaseBigSet(set);
  }
  Unlock();
}
