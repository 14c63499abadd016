#include "foundation/memory/NH_Heap.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps the requested size in front of the block; its size keeps the block as
// aligned as the runtime's own blocks.
union BlockHeader {
  unsigned long size;
  alignas(16) unsigned char padding[16];
};

BlockHeader* HeaderOf(void const* block) {
  return reinterpret_cast<BlockHeader*>(
             const_cast<unsigned char*>(static_cast<unsigned char const*>(block))) -
         1;
}

} // namespace

NH_Heap::NH_Heap(long, char const*) {}

void* NH_Heap::AllocMem(unsigned long size) {
  return Alloc(size, 0);
}

void* NH_Heap::Alloc(unsigned long size, int zero) {
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) {
    return nullptr;
  }
  header->size = size;
  if (zero) {
    std::memset(header + 1, 0, size);
  }
  return header + 1;
}

void* NH_Heap::Realloc(void* block, unsigned long size, int zero) {
  if (!block) {
    return Alloc(size, zero);
  }
  unsigned long const oldSize = HeaderOf(block)->size;
  auto* header =
      static_cast<BlockHeader*>(std::realloc(HeaderOf(block), sizeof(BlockHeader) + size));
  if (!header) {
    return nullptr;
  }
  header->size = size;
  if (zero && size > oldSize) {
    std::memset(reinterpret_cast<unsigned char*>(header + 1) + oldSize, 0, size - oldSize);
  }
  return header + 1;
}

void NH_Heap::FreeMem(void* block) {
  if (block) {
    std::free(HeaderOf(block));
  }
}

void NH_Heap::Free(void* block) {
  FreeMem(block);
}

unsigned long NH_Heap::GetBlockSize(void const* block) {
  return HeaderOf(block)->size;
}

NH_Heap& NH_Heap::Default() {
  static NH_Heap heap(0, "DefaultHeap");
  return heap;
}
