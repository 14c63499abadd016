/*
 * Packs a window placement into a flat block and rebuilds a memento from one. The reader checks
 * the block's length before copying the placement, then the placement's own length, and returns
 * null at the first mismatch.
 */
#include "program/label/LabelViewMemento.h"

#include "foundation/memory/NH_Heap.h"

#include <cstring>

TPackedMemento* TLabelViewMemento::Pack() const {
  auto* const bytes = static_cast<unsigned char*>(GetDefaultHeap().AllocMem(kLabelViewMementoSize));
  std::uint32_t const head[2] = {kLabelViewMementoSize, 0};
  std::memcpy(bytes, head, sizeof head);
  // The placement follows the two head words, at byte 8, where the reader looks for it.
  std::memcpy(bytes + sizeof head, &GetPlacement(), sizeof(WINDOWPLACEMENT));
  return reinterpret_cast<TPackedMemento*>(bytes);
}

ViewMemento* UnpackLabelViewMemento(void const* block, std::uint32_t size) {
  // The length word itself must fit before it can be read.
  if (block == nullptr || size < sizeof(std::uint32_t)) {
    return nullptr;
  }
  std::uint32_t stated = 0;
  // Copied out rather than read through a cast, so the block needs no particular alignment.
  std::memcpy(&stated, block, sizeof stated);
  // Anything but the exact size is a block of another kind or a damaged one.
  if (stated != kLabelViewMementoSize || size < kLabelViewMementoSize) {
    return nullptr;
  }
  WINDOWPLACEMENT placement;
  std::memcpy(&placement, static_cast<unsigned char const*>(block) + 8, sizeof placement);
  if (placement.length != sizeof(WINDOWPLACEMENT)) {
    return nullptr;
  }
  return new TLabelViewMemento(placement);
}

ViewMemento* UnpackLabelViewMemento(TPackedMemento const* packed) {
  return packed != nullptr ? UnpackLabelViewMemento(packed, packed->Size) : nullptr;
}
