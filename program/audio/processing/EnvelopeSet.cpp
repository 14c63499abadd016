/*
 * Looks up, merges and removes envelopes by a 32-bit kind code whose low half stands for the first
 * channel and high half for the second, so one envelope may serve either or both. Pointers handed
 * out by the finders point into the set's vector, so the removal functions turn them into indices
 * before erasing. EnvelopeReader needs built segments: Seek picks a pair, ComputeLine or
 * UpdateValue prepares the line, and NextSegment moves on. The memento keeps a copy of a set
 * without segments.
 */
#include "program/audio/processing/EnvelopeSet.h"

#include <cmath>

namespace {

std::int32_t Lower(std::int32_t code) {
  return code & 0xFFFF;
}

std::int32_t Upper(std::int32_t code) {
  // The shift is done unsigned, so a code with its top bit set brings no sign bits down. 0x20002
  // gives 2 here and 2 from Lower.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) >> 16) & 0xFFFF);
}

bool ServesBoth(std::int32_t code) {
  return Lower(code) != 0 && Lower(code) == Upper(code);
}

} // namespace

TEnvelope* FindEnvelopeByKind(TEnvelopeSet& set, std::int32_t kind) {
  int const i = IndexOfEnvelopeKind(set, kind);
  return i < 0 ? nullptr : &set[i];
}

int IndexOfEnvelopeKind(TEnvelopeSet const& set, std::int32_t kind) {
  for (int i = 0; i < set.Count(); ++i) {
    if (set[i].Kind == kind) {
      return i;
    }
  }
  return -1;
}

// Compares addresses, not contents: an equal envelope in another set gives -1, and so does null.
int IndexOfEnvelope(TEnvelopeSet const& set, TEnvelope const* envelope) {
  for (int i = 0; i < set.Count(); ++i) {
    if (&set[i] == envelope) {
      return i;
    }
  }
  return -1;
}

int FindEnvelopesForKind(TEnvelopeSet& set, std::int32_t kind, TEnvelope** forFirst,
                         TEnvelope** forSecond) {
  *forFirst = *forSecond = nullptr;
  // An exact match wins and counts as one envelope, although both outputs point to it.
  if (TEnvelope* const both = FindEnvelopeByKind(set, kind)) {
    *forFirst = *forSecond = both;
    return 1;
  }
  // Otherwise each half is matched separately and the first hit is kept. For 0x20002, a set
  // holding 2 and 0x20000 yields both envelopes and returns 2.
  for (int i = 0; i < set.Count(); ++i) {
    if (*forFirst == nullptr && Lower(set[i].Kind) == Lower(kind)) {
      *forFirst = &set[i];
    }
    if (*forSecond == nullptr && Upper(set[i].Kind) == Upper(kind)) {
      *forSecond = &set[i];
    }
  }
  return (*forFirst != nullptr ? 1 : 0) + (*forSecond != nullptr ? 1 : 0);
}

void RemoveEnvelopeKind(TEnvelopeSet& set, std::int32_t kind) {
  TEnvelope* first = nullptr;
  TEnvelope* second = nullptr;
  FindEnvelopesForKind(set, kind, &first, &second);
  int a = IndexOfEnvelope(set, first);
  int b = IndexOfEnvelope(set, second);
  // The higher index goes first, because erasing shifts the later envelopes down and would make
  // the other index wrong. An envelope not found is -1 and ends up in b.
  if (a < b) {
    std::swap(a, b);
  }
  if (a >= 0) {
    set.Remove(a);
  }
  if (b >= 0 && b != a) {
    set.Remove(b);
  }
}

TEnvelope* FindFadeEnvelopeForChannel(TEnvelopeSet& set, bool firstChannel) {
  for (int i = 0; i < set.Count(); ++i) {
    std::int32_t const code = set[i].Kind;
    // Accepts a 2 in either half; the range test is the upper half being 2.
    if (Lower(code) != 2 && !(code >= 0x20000 && code <= 0x2FFFF)) {
      continue;
    }
    // Skips an envelope that serves the other channel alone. 0x20002 passes for both channels, 2
    // only for the first.
    if ((firstChannel && code == 0x20000) || (!firstChannel && code == 2)) {
      continue;
    }
    return &set[i];
  }
  return nullptr;
}

TEnvelope* FindEnvelopeKind65537(TEnvelopeSet& set) {
  return FindEnvelopeByKind(set, 0x10001);
}

// Codes from 3 up in a half map to indices from 0: 0x50005 gives 2 and 0x40000 gives 1. The lower
// half decides when it is not zero, and codes without an index give -1.
int GetAuxIndex(TEnvelope const& envelope) {
  std::int32_t const lower = Lower(envelope.Kind);
  if (lower > 2) {
    return lower - 3;
  }
  if (lower == 0 && envelope.Kind > 0x2FFFF) {
    return Upper(envelope.Kind) - 3;
  }
  return -1;
}

void RemoveEnvelopesFromIndex(TEnvelopeSet& set, int first) {
  // Runs backwards so that an erase moves only envelopes already checked.
  for (int i = set.Count() - 1; i >= 0; --i) {
    if (GetAuxIndex(set[i]) >= first) {
      set.Remove(i);
    }
  }
}

// Turns the kept channel's own envelopes into ones for both channels and removes the other
// channel's. Codes with two different non-zero halves match neither case and stay as they are.
void MergeEnvelopeChannels(TEnvelopeSet& set, bool keepFirst) {
  for (int i = set.Count() - 1; i >= 0; --i) {
    std::int32_t const code = set[i].Kind;
    if (ServesBoth(code)) {
      continue;
    }
    bool const firstOnly = Lower(code) != 0 && Upper(code) == 0;
    bool const secondOnly = Lower(code) == 0 && Upper(code) != 0;
    if ((keepFirst && firstOnly) || (!keepFirst && secondOnly)) {
      set[i].Kind = BothChannelsKind(code);
    } else if ((keepFirst && secondOnly) || (!keepFirst && firstOnly)) {
      set.Remove(i);
    }
  }
}

void RemoveFlatUnityPair(TEnvelopeSet& set, TEnvelope* a, TEnvelope* b) {
  // Both envelopes must be flat at unity, or neither is removed. One envelope passed as both a and
  // b is allowed and is removed once.
  if (a == nullptr || !a->IsFlatUnity() || (b != a && (b == nullptr || !b->IsFlatUnity()))) {
    return;
  }
  int i = IndexOfEnvelope(set, a);
  int j = IndexOfEnvelope(set, b);
  if (i < j) {
    std::swap(i, j);
  }
  if (i >= 0) {
    set.Remove(i);
  }
  if (j >= 0 && j != i) {
    set.Remove(j);
  }
}

void RebuildEnvelopeSet(TEnvelopeSet& set) {
  for (int i = 0; i < set.Count(); ++i) {
    set[i].BuildSegments();
  }
}

void ClearEnvelopeSetSegments(TEnvelopeSet& set) {
  for (int i = 0; i < set.Count(); ++i) {
    set[i].Segments.Clear();
    set[i].Segments.Release();
  }
}

// Order counts: the same envelopes in a different sequence compare as unequal.
bool EnvelopeSetsEqual(TEnvelopeSet const& set, TEnvelopeSet const& other) {
  if (set.Count() != other.Count()) {
    return false;
  }
  for (int i = 0; i < set.Count(); ++i) {
    if (!set[i].IsEqual(other[i])) {
      return false;
    }
  }
  return true;
}

// --- Pan laws and the reader -------------------------------------------------------------

void ApplyPanLaw(float& value, int law, bool firstChannel) {
  float const v = value;
  // The centre is unity gain under every law, so it returns exactly 1 without rounding from the
  // sine and cosine.
  if (v == 1.0f) {
    return;
  }
  switch (law) {
  case 0:
    // Only the channel being turned down changes: 1.5 gives 1 for the first and 0.5 for the
    // second.
    if (firstChannel) {
      value = v > 1 ? 1.0f : v;
    } else {
      value = v < 1 ? 1.0f : 2 - v;
    }
    return;
  case 2:
    // The far channel fades to 0 while the near one rises to about 1.667 at the end of the range.
    if (firstChannel) {
      value = v > 1 ? (v - 1) * 0.6666667f + 1 : v;
    } else {
      value = v < 1 ? (1 - v) * 0.6666667f + 1 : 2 - v;
    }
    return;
  case 3:
    value = firstChannel ? v : 2 - v;
    return;
  default: {
    // Constant power: the squares of the two gains add up to 2, and at 2.0 the first channel
    // reaches about 1.414. Any law without its own case lands here.
    double const quarterPi = 0.78539816339744830962;
    double const root2 = 1.4142135623730951;
    value = static_cast<float>(firstChannel ? root2 * std::sin(v * quarterPi)
                                            : root2 * std::cos(v * quarterPi));
    return;
  }
  }
}

float EnvelopeReader::ThroughLaw(float v) const {
  // A negative law leaves the value as it is, and only the scale applies.
  if (law >= 0) {
    ApplyPanLaw(v, law, firstChannel);
  }
  return v * scale;
}

bool EnvelopeReader::Seek(double position, TEnvelope const* envelope, float scaleFactor,
                          int panLaw) {
  current = next = nullptr;
  index = -1;
  value = 0;
  flat = valid = false;
  // Seek resets the channel, so a caller reading the second one must set this afterwards and
  // before the line is computed.
  firstChannel = true;
  scale = scaleFactor;
  law = panLaw;
  m_segments = nullptr;
  if (envelope == nullptr) {
    return false;
  }
  TSlotArray<TEnvelopeSegment> const& segments = envelope->Segments;
  m_segments = &segments;
  int const n = segments.Count();
  lastIndex = n - 1;
  int lo = 0;
  int hi = n;
  // Binary search for the first segment beyond the position; the one before it is current. With
  // segments at 0, 100 and 200, position 100 ends with lo = 2 and i = 1. The table must be sorted
  // by position.
  while (lo < hi) {
    int const mid = (lo + hi) / 2;
    if (segments[mid].Position <= position) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  int i = lo - 1;
  if (i < 0) {
    return false;
  }
  if (i == n - 1) {
    index = i;
    current = &segments[i];
    return false;
  }
  while (segments[i].Position == segments[i + 1].Position && i + 2 < n) {
    ++i;
  }
  index = i;
  current = &segments[i];
  next = &segments[i + 1];
  valid = true;
  return true;
}

void EnvelopeReader::ComputeLine() {
  if (current == nullptr || next == nullptr) {
    return;
  }
  // The law is applied to the two ends only, and the gain between them runs straight, even for the
  // curved law.
  line.Reset(current->Position, ThroughLaw(current->Value), next->Position,
             ThroughLaw(next->Value));
}

void EnvelopeReader::UpdateValue() {
  ComputeLine();
  // On a slope GainAt reads the line and ignores value; otherwise it returns value, taken from the
  // pair's far end.
  if (line.GetType() == TStraightLine::eSloped) {
    flat = false;
    value = scale;
  } else {
    flat = true;
    value = next != nullptr ? ThroughLaw(next->Value) : value;
  }
}

void EnvelopeReader::NextSegment(double position) {
  if (m_segments == nullptr) {
    flat = true;
    return;
  }
  TSlotArray<TEnvelopeSegment> const& segments = *m_segments;
  ++index;
  // Skips pairs that end before the position. From index 0 in 0, 100, 200, 300, position 250 leads
  // to the pair 200 to 300. A pair ending exactly at the position is kept.
  while (index + 1 <= lastIndex && segments[index + 1].Position < position) {
    ++index;
  }
  if (index + 1 > lastIndex) {
    flat = true;
    valid = false;
    index = lastIndex;
    current = lastIndex >= 0 ? &segments[lastIndex] : nullptr;
    next = nullptr;
    return;
  }
  current = &segments[index];
  next = &segments[index + 1];
  ComputeLine();
  flat = line.GetType() != TStraightLine::eSloped;
  if (flat) {
    value = ThroughLaw(next->Value);
  }
}

// --- Memento -------------------------------------------------------------------------------

TEnvelopeMemento::TEnvelopeMemento(TEnvelopeSet const& set)
    : TUndoMemento("", 0, false, false), m_set(set) {
  // Empties the segments of the memento's copy. A set taken from it needs RebuildEnvelopeSet
  // before a reader can find a pair in it.
  ClearEnvelopeSetSegments(m_set);
}

TEnvelopeMemento::~TEnvelopeMemento() = default;

bool TEnvelopeMemento::IsSameState(TUndoMemento const& other) const {
  // A memento of another type casts to null and counts as a different state.
  auto const* const memento = dynamic_cast<TEnvelopeMemento const*>(&other);
  return memento != nullptr && EnvelopeSetsEqual(m_set, memento->m_set);
}
