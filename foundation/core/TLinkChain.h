// The link work of the doubly linked lists, written once for any kind of link:
// a chain of links between its two ends, the owner's exact count and the walks
// running over it. What a link holds, how two links compare and how one goes
// away stay with the list; the chain links, unlinks, finds, orders and moves.
#ifndef FOUNDATION_CORE_TLINKCHAIN_H
#define FOUNDATION_CORE_TLINKCHAIN_H

#include "foundation/core/TContainerWalk.h"
#include "foundation/core/TRandomizer.h"

// Links reaches the two links of a link L: static L*& Next(L*) and L*& Prev(L*).
template <class L, class Links> class TLinkChain {
public:
  enum ELeaving { kMoves, kLeaves };

  // The count lives with the list that owns the chain; the chain keeps it exact.
  explicit TLinkChain(int& count)
      : m_first(nullptr), m_last(nullptr), m_walks(nullptr), m_count(count) {}
  TLinkChain(TLinkChain const&) = delete;
  TLinkChain& operator=(TLinkChain const&) = delete;

  L* First() const { return m_first; }
  L* Last() const { return m_last; }
  static L* Next(L* l) { return Links::Next(l); }
  static L* Prev(L* l) { return Links::Prev(l); }
  TContainerWalk*& Walks() { return m_walks; }

  // At the end when before is null.
  void Link(L* l, L* before) {
    Links::Next(l) = before;
    Links::Prev(l) = before != nullptr ? Links::Prev(before) : m_last;
    if (Links::Prev(l) != nullptr) {
      Links::Next(Links::Prev(l)) = l;
    } else {
      m_first = l;
    }
    if (before != nullptr) {
      Links::Prev(before) = l;
    } else {
      m_last = l;
    }
    ++m_count;
  }

  // A link that only moves within the chain keeps its turn in the running walks.
  void Unlink(L* l, ELeaving leaving = kLeaves) {
    if (leaving == kLeaves) {
      TContainerWalk::Forget(m_walks, l);
    }
    if (Links::Prev(l) != nullptr) {
      Links::Next(Links::Prev(l)) = Links::Next(l);
    } else {
      m_first = Links::Next(l);
    }
    if (Links::Next(l) != nullptr) {
      Links::Prev(Links::Next(l)) = Links::Prev(l);
    } else {
      m_last = Links::Prev(l);
    }
    Links::Next(l) = nullptr;
    Links::Prev(l) = nullptr;
    --m_count;
  }

  // False for a link that is plainly in no chain, or at the end of another
  // one: unlinking it here would cut this chain off at its ends.
  bool MayHold(L const* l) const {
    L* const self = const_cast<L*>(l);
    return !((Links::Prev(self) == nullptr && m_first != l) ||
             (Links::Next(self) == nullptr && m_last != l));
  }

  // Forgets every link without touching one.
  void DropAll() {
    TContainerWalk::ForgetAll(m_walks);
    m_first = nullptr;
    m_last = nullptr;
    m_count = 0;
  }

  // The other's links move in before `before` (at the end when null), in order;
  // the other is left empty.
  void Splice(TLinkChain& other, L* before) {
    if (&other == this || other.m_first == nullptr) {
      return;
    }
    L* prev = before != nullptr ? Links::Prev(before) : m_last;
    Links::Prev(other.m_first) = prev;
    Links::Next(other.m_last) = before;
    if (prev != nullptr) {
      Links::Next(prev) = other.m_first;
    } else {
      m_first = other.m_first;
    }
    if (before != nullptr) {
      Links::Prev(before) = other.m_last;
    } else {
      m_last = other.m_last;
    }
    m_count += other.m_count;
    other.DropAll();
  }

  // `from` and every link after it move to the empty chain `tail`.
  void SplitInto(TLinkChain& tail, L* from) {
    tail.m_first = from;
    tail.m_last = m_last;
    m_last = Links::Prev(from);
    if (m_last != nullptr) {
      Links::Next(m_last) = nullptr;
    } else {
      m_first = nullptr;
    }
    Links::Prev(from) = nullptr;
    tail.m_count = 0;
    for (L* l = from; l != nullptr; l = Links::Next(l)) {
      TContainerWalk::Forget(m_walks, l);
      ++tail.m_count;
    }
    m_count -= tail.m_count;
  }

  // The ends change hands; the walks stay with their chain, whose links all
  // leave. The owners exchange their counts themselves.
  void SwapEnds(TLinkChain& other) {
    TContainerWalk::ForgetAll(m_walks);
    TContainerWalk::ForgetAll(other.m_walks);
    L* const first = m_first;
    L* const last = m_last;
    m_first = other.m_first;
    m_last = other.m_last;
    other.m_first = first;
    other.m_last = last;
  }

  void MoveToFront(L* l) {
    if (l != m_first) {
      Unlink(l, kMoves);
      Link(l, m_first);
    }
  }

  void MoveToEnd(L* l) {
    if (l != m_last) {
      Unlink(l, kMoves);
      Link(l, nullptr);
    }
  }

  // Walking from the front: when l comes first it goes just after target, when
  // target comes first l goes just before it.
  void MoveAt(L* l, L* target) {
    if (l == target || l == nullptr || target == nullptr) {
      return;
    }
    for (L* p = m_first; p != nullptr; p = Links::Next(p)) {
      if (p == l || p == target) {
        L* const before = p == l ? Links::Next(target) : target;
        Unlink(l, kMoves);
        Link(l, before);
        return;
      }
    }
  }

  // The two links exchange places, neighbours included.
  void SwapPlaces(L* a, L* b) {
    if (a == b) {
      return;
    }
    if (Links::Next(a) == b) {
      Unlink(b, kMoves);
      Link(b, a);
    } else if (Links::Next(b) == a) {
      Unlink(a, kMoves);
      Link(a, b);
    } else {
      L* const afterA = Links::Next(a);
      L* const afterB = Links::Next(b);
      Unlink(a, kMoves);
      Unlink(b, kMoves);
      Link(a, afterB);
      Link(b, afterA);
    }
  }

  // a of chainA and b of chainB exchange places across two chains.
  static void ExchangePlaces(TLinkChain& chainA, L* a, TLinkChain& chainB, L* b) {
    if (&chainA == &chainB) {
      chainA.SwapPlaces(a, b);
      return;
    }
    L* const afterA = Links::Next(a);
    L* const afterB = Links::Next(b);
    chainA.Unlink(a);
    chainB.Unlink(b);
    chainA.Link(b, afterA);
    chainB.Link(a, afterB);
  }

  void Reverse() {
    L* l = m_first;
    while (l != nullptr) {
      L* const next = Links::Next(l);
      Links::Next(l) = Links::Prev(l);
      Links::Prev(l) = next;
      l = next;
    }
    L* const first = m_first;
    m_first = m_last;
    m_last = first;
  }

  // Walks index links from the front: below 1 the first, null past the end.
  L* At(int index) const {
    L* l = m_first;
    for (int i = 0; i < index && l != nullptr; ++i) {
      l = Links::Next(l);
    }
    return l;
  }

  template <class Pred> L* FindFirst(Pred pred) const {
    for (L* l = m_first; l != nullptr; l = Links::Next(l)) {
      if (pred(l)) {
        return l;
      }
    }
    return nullptr;
  }

  template <class Pred> L* FindLast(Pred pred) const {
    for (L* l = m_last; l != nullptr; l = Links::Prev(l)) {
      if (pred(l)) {
        return l;
      }
    }
    return nullptr;
  }

  // -1 when no link answers.
  template <class Pred> int IndexOfFirst(Pred pred) const {
    int index = 0;
    for (L* l = m_first; l != nullptr; l = Links::Next(l), ++index) {
      if (pred(l)) {
        return index;
      }
    }
    return -1;
  }

  // The first of the smallest (side -1) or of the greatest (side 1);
  // compare(a, b) orders two links.
  template <class Compare> L* FindExtreme(Compare compare, int side) const {
    L* best = m_first;
    for (L* l = m_first; l != nullptr; l = Links::Next(l)) {
      if (side * compare(l, best) > 0) {
        best = l;
      }
    }
    return best;
  }

  // Side -1: the greatest link before the key; side 1: the smallest after it;
  // the first among ties. toKey(l) compares a link with the key; with
  // acceptEqual the first link equal to the key wins.
  template <class ToKey, class Compare>
  L* FindClosest(ToKey toKey, Compare compare, int side, bool acceptEqual) const {
    L* best = nullptr;
    for (L* l = m_first; l != nullptr; l = Links::Next(l)) {
      int const c = toKey(l);
      if (c == 0) {
        if (acceptEqual) {
          return l;
        }
        continue;
      }
      if ((c < 0) != (side < 0)) {
        continue;
      }
      if (best == nullptr || side * compare(l, best) < 0) {
        best = l;
      }
    }
    return best;
  }

  // Side 1: no link sorts after its successor; side -1: none before it.
  template <class Compare> bool IsOrdered(Compare compare, int side) const {
    for (L* l = m_first; l != nullptr && Links::Next(l) != nullptr; l = Links::Next(l)) {
      if (side * compare(l, Links::Next(l)) > 0) {
        return false;
      }
    }
    return true;
  }

  // The link before which l keeps the chain in order, equal links first.
  template <class Compare> L* SortedPlace(L* l, Compare compare) const {
    return FindFirst([&](L* p) { return compare(l, p) < 0; });
  }

  // The other's links come in, in order; the other is left empty. When both
  // chains are sorted they are merged in one pass, equal links of this chain
  // first; otherwise each is placed as a sorted insertion.
  template <class Compare> void Merge(TLinkChain& other, Compare compare, bool bothSorted) {
    if (&other == this) {
      return;
    }
    L* cursor = m_first;
    while (other.m_first != nullptr) {
      L* const l = other.m_first;
      if (bothSorted) {
        while (cursor != nullptr && compare(cursor, l) <= 0) {
          cursor = Links::Next(cursor);
        }
        if (cursor == nullptr) {
          Splice(other, nullptr);
          return;
        }
      } else {
        cursor = SortedPlace(l, compare);
      }
      other.Unlink(l);
      Link(l, cursor);
    }
  }

  // A stable merge sort. The links leave and come back within it, so the
  // running walks keep every turn; a throwing compare leaves every link in
  // the chain.
  template <class Compare> void Sort(Compare compare) {
    if (m_count < 2) {
      return;
    }
    TQuietWalks const quiet(m_walks);
    int tailCount = 0;
    TLinkChain tail(tailCount);
    SplitInto(tail, At(m_count / 2));
    try {
      Sort(compare);
      tail.Sort(compare);
      Merge(tail, compare, true);
    } catch (...) {
      Splice(tail, nullptr);
      throw;
    }
  }

  // Of links that compare equal, the last one survives; remove(l) unlinks l
  // and disposes of it.
  template <class Compare, class Remove> void DeleteDuplicates(Compare compare, Remove remove) {
    L* l = m_first;
    while (l != nullptr) {
      L* const next = Links::Next(l);
      for (L* later = next; later != nullptr; later = Links::Next(later)) {
        if (compare(l, later) == 0) {
          remove(l);
          break;
        }
      }
      l = next;
    }
  }

  // Fisher-Yates from the back. exchange(picked, cursor) exchanges two
  // elements and returns the link that now holds the cursor's place; the
  // cursor then moves to the place before it.
  template <class Exchange> void Shuffle(int seed, Exchange exchange) {
    if (m_count < 2) {
      return;
    }
    TRandomizer random(seed);
    L* cursor = m_last;
    for (int i = 0; i < m_count && cursor != nullptr; ++i) {
      L* const picked = At(static_cast<int>(random.Get(static_cast<unsigned long>(m_count - i))));
      cursor = Links::Prev(exchange(picked, cursor));
    }
  }

  // Equal counts and compare 0 pairwise.
  template <class Compare>
  static bool Matches(TLinkChain const& a, TLinkChain const& b, Compare compare) {
    if (a.m_count != b.m_count) {
      return false;
    }
    for (L *p = a.m_first, *q = b.m_first; p != nullptr && q != nullptr;
         p = Links::Next(p), q = Links::Next(q)) {
      if (compare(p, q) != 0) {
        return false;
      }
    }
    return true;
  }

  // Visits the links the chain holds when the walk starts; visit may add,
  // remove or move links (see TContainerWalk).
  template <class Visit> void Walk(Visit visit) {
    TContainerWalk walk(m_walks);
    for (L* l = m_first; l != nullptr; l = Links::Next(l)) {
      walk.Hold(l);
    }
    while (void* l = walk.Next()) {
      visit(static_cast<L*>(l));
    }
  }

  // Keeps the running walks out of a reordering: links that leave and come
  // back within it are not leaving.
  class TQuietWalks {
  public:
    explicit TQuietWalks(TContainerWalk*& walks) : m_slot(walks), m_walks(walks) {
      walks = nullptr;
    }
    ~TQuietWalks() { m_slot = m_walks; }
    TQuietWalks(TQuietWalks const&) = delete;
    TQuietWalks& operator=(TQuietWalks const&) = delete;

  private:
    TContainerWalk*& m_slot;
    TContainerWalk* m_walks;
  };

private:
  L* m_first;
  L* m_last;
  TContainerWalk* m_walks;
  int& m_count;
};

#endif
