// Seeded mutations for the fuzz passes over readers of outside bytes. Every
// pass mixes the same changes (a flipped bit, a random byte, a cut); what
// differs between readers is which fields they believe and which values mean
// something to them, so each pass says that part itself.
#ifndef FOUNDATION_TESTS_FUZZMUTATION_H
#define FOUNDATION_TESTS_FUZZMUTATION_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using FuzzBytes = std::vector<unsigned char>;

// A small fixed generator, so that a fuzz pass is the same on every run and
// on both targets.
class TRandom {
public:
  explicit TRandom(std::uint32_t seed) : m_state(seed) {}
  std::uint32_t Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state >> 8;
  }
  std::uint32_t Below(std::uint32_t n) { return n ? Next() % n : 0; }

private:
  std::uint32_t m_state;
};

struct TFuzzPlan {
  // Each round makes one to this many changes.
  int MostChanges = 4;
  // Flipped bits and random bytes fall at or after this offset: a header the
  // pass mends after each round is left alone.
  std::size_t From = 0;
  // Flipped bits and random bytes fall before this offset: a reader that
  // checks its header should meet damage there, not only in the pixels.
  std::size_t Head = SIZE_MAX;
  // A cut keeps at least this many bytes.
  std::size_t Shortest = 0;
};

// One round of changes; `field(bytes, random)` writes a value that means
// something to the reader at a place the reader believes.
template <class Field>
void MutateBytes(FuzzBytes& bytes, TRandom& random, TFuzzPlan const& plan, Field&& field) {
  int const changes =
      1 + static_cast<int>(random.Below(static_cast<std::uint32_t>(plan.MostChanges)));
  for (int i = 0; i < changes && bytes.size() > plan.Shortest; ++i) {
    auto const size = static_cast<std::uint32_t>(bytes.size());
    auto const head = static_cast<std::uint32_t>(std::min<std::size_t>(plan.Head, size));
    auto const from = static_cast<std::uint32_t>(std::min<std::size_t>(plan.From, head));
    switch (random.Below(4)) {
    case 0:
      if (from < head) {
        bytes[from + random.Below(head - from)] ^=
            static_cast<unsigned char>(1u << random.Below(8));
      }
      break;
    case 1:
      if (from < head) {
        bytes[from + random.Below(head - from)] = static_cast<unsigned char>(random.Next());
      }
      break;
    case 2:
      field(bytes, random);
      break;
    default:
      bytes.resize(plan.Shortest +
                   random.Below(size - static_cast<std::uint32_t>(plan.Shortest) + 1));
      break;
    }
  }
}

// A word that a tagged reader believes, a small count or any value, at any
// place: the field change of the passes over tagged records.
inline void PutAnyWord(FuzzBytes& bytes, TRandom& random) {
  if (bytes.size() >= 4) {
    std::uint32_t const value = random.Below(2) ? random.Next() : random.Below(64);
    std::memcpy(&bytes[random.Below(static_cast<std::uint32_t>(bytes.size() - 3))], &value, 4);
  }
}

// The low `width` bytes of `value` at `at`, little-endian, where they fit.
inline void PutField(FuzzBytes& bytes, std::size_t at, std::uint32_t value, unsigned width) {
  for (unsigned k = 0; k < width && at + width <= bytes.size(); ++k) {
    bytes[at + k] = static_cast<unsigned char>(value >> (8 * k));
  }
}

#endif
