/*
 * Hands out stubs of machine code that enter a window procedure with an object in place of its
 * first argument. Creating one pops a slot from a shared free list, cutting up a new page when the
 * list is empty, and writes the code into it; freeing pushes the slot back. One lock guards the
 * list.
 */
#include "framework/window/TInstanceThunk.h"

#include "framework/base/TXUvelle.h"

#include <cstdint>
#include <cstring>

namespace {

// Must hold the longest stub, 22 bytes on x86_64 (2 + 8 + 2 + 8 + 2) and 13 on i686, as well as a
// free slot's link.
constexpr std::size_t kSlotSize = 32;

struct TFreeSlot {
  TFreeSlot* Next;
};

SRWLOCK gLock = SRWLOCK_INIT;
TFreeSlot* gFree = nullptr;

class TLockScope {
public:
  TLockScope() { AcquireSRWLockExclusive(&gLock); }
  ~TLockScope() { ReleaseSRWLockExclusive(&gLock); }
  TLockScope(TLockScope const&) = delete;
  TLockScope& operator=(TLockScope const&) = delete;
};

// Cuts a new page into slots and puts them on the free list; false when the
// system has no page to give.
bool AddPage() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::size_t const size = info.dwPageSize;
  auto* const page = static_cast<unsigned char*>(
      VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
  if (page == nullptr) {
    return false;
  }
  // Runs from the page's end so that its lowest slot is handed out first. The caller must hold
  // gLock.
  for (std::size_t offset = size; offset >= kSlotSize; offset -= kSlotSize) {
    auto* const slot = reinterpret_cast<TFreeSlot*>(page + offset - kSlotSize);
    slot->Next = gFree;
    gFree = slot;
  }
  return true;
}

std::size_t WriteStub(unsigned char* code, void* object, WNDPROC procedure) {
  std::size_t n = 0;
  auto const put = [&](void const* bytes, std::size_t count) {
    std::memcpy(code + n, bytes, count);
    n += count;
  };
#if defined(_M_X64) || defined(__x86_64__)
  std::uint64_t const objectBits = reinterpret_cast<std::uintptr_t>(object);
  std::uint64_t const procBits = reinterpret_cast<std::uintptr_t>(procedure);
  static unsigned char const movRcx[] = {0x48, 0xB9}; // mov rcx, imm64
  static unsigned char const movRax[] = {0x48, 0xB8}; // mov rax, imm64
  static unsigned char const jmpRax[] = {0xFF, 0xE0}; // jmp rax
  put(movRcx, sizeof movRcx);
  put(&objectBits, sizeof objectBits);
  put(movRax, sizeof movRax);
  put(&procBits, sizeof procBits);
  put(jmpRax, sizeof jmpRax);
#elif defined(_M_IX86) || defined(__i386__)
  std::uint32_t const objectBits = reinterpret_cast<std::uintptr_t>(object);
  static unsigned char const movEsp4[] = {0xC7, 0x44, 0x24, 0x04}; // mov dword [esp+4], imm32
  static unsigned char const jmpRel[] = {0xE9};                    // jmp rel32
  put(movEsp4, sizeof movEsp4);
  put(&objectBits, sizeof objectBits);
  put(jmpRel, sizeof jmpRel);
  // The jump is relative to the end of its own instruction: n is 9 here, so that end is code + 13.
  std::int32_t const relative = static_cast<std::int32_t>(
      reinterpret_cast<std::uintptr_t>(procedure) - reinterpret_cast<std::uintptr_t>(code + n + 4));
  put(&relative, sizeof relative);
#else
#error "entry stubs are written for x86_64 and i686 only"
#endif
  return n;
}

} // namespace

void* CreateInstanceThunk(void* object, WNDPROC procedure) {
  // The lock covers only the list. A popped slot belongs to this call, so the stub is written and
  // a failure raised after the lock is released.
  unsigned char* code = nullptr;
  {
    TLockScope lock;
    if (gFree == nullptr && !AddPage()) {
      code = nullptr;
    } else {
      code = reinterpret_cast<unsigned char*>(gFree);
      gFree = gFree->Next;
    }
  }
  if (code == nullptr) {
    TXOutOfMemory::Raise();
  }
  std::size_t const size = WriteStub(code, object, procedure);
  FlushInstructionCache(GetCurrentProcess(), code, size);
  return code;
}

void FreeInstanceThunk(void* thunk) {
  if (thunk == nullptr) {
    return;
  }
  TLockScope lock;
  // The link overwrites the stub's first bytes, so nothing may still call it.
  auto* const slot = static_cast<TFreeSlot*>(thunk);
  slot->Next = gFree;
  gFree = slot;
}
