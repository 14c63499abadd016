/*
 * Allocates and frees sets of zeroed float blocks, one per channel.
 */
#include "program/audio/format/BlockSet.h"

#include <algorithm>
#include <cstddef>

void AllocBlockSet(TBlockSet& set, int channels, long capacity) {
  FreeBlockSet(set);
  set.Channels = new float*[std::size_t(std::max(channels, 1))]();
  set.Count = channels;
  set.Capacity = capacity;
  set.Used = 0;
  // Set before the blocks are allocated, so that FreeBlockSet can release a set left half filled
  // by a failed allocation.
  set.Owns = true;
  for (int c = 0; c < channels; ++c)
    set.Channels[c] = new float[std::size_t(capacity)]();
}

void FreeBlockSet(TBlockSet& set) {
  // A set that does not own its blocks is just reset.
  if (set.Owns && set.Channels != nullptr) {
    for (int c = 0; c < set.Count; ++c)
      delete[] set.Channels[c];
    delete[] set.Channels;
  }
  set = TBlockSet();
}
