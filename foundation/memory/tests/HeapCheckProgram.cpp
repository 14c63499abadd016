// Misuses the heap in the way its argument names, for the heap check's tests:
// "write" writes into a freed block and then frees enough others that the
// block is handed out again, "twice" frees a block a second time, "clean"
// allocates and frees without a fault. It ends with 0 when it came through.
#include "foundation/memory/NH_Heap.h"

#include <cstring>
#include <vector>

namespace {

// Enough frees for a block freed before them to be handed out again, with
// the heap check's wait and without it.
int const kFrees = 20000;

bool Is(char const* argument, char const* name) {
  return std::strcmp(argument, name) == 0;
}

} // namespace

int main(int argc, char** argv) {
  char const* mode = argc > 1 ? argv[1] : "clean";
  NH_Heap& heap = NH_Heap::Default();
  std::vector<void*> others;
  others.reserve(kFrees);
  for (int i = 0; i < kFrees; ++i)
    others.push_back(heap.AllocMem(200));
  char* const block = static_cast<char*>(heap.AllocMem(200));
  // What the block held names it when the check stops.
  std::memcpy(block, "held", 4);
  heap.FreeMem(block);
  if (Is(mode, "write")) {
    // Past the free list's links, as a late writer through an old pointer.
    block[40] = 7;
  } else if (Is(mode, "twice")) {
    heap.FreeMem(block);
  }
  for (void* other : others)
    heap.FreeMem(other);
  for (int i = 0; i < kFrees; ++i)
    others[static_cast<std::size_t>(i)] = heap.AllocMem(200);
  for (void* other : others)
    heap.FreeMem(other);
  return 0;
}
