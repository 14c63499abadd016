/*
 * Overwrites the start of the msvcrt allocation functions with jumps to the NHHook functions, so
 * that the runtime's callers are served by the default NH_Heap. InstallHooks patches once, under
 * the heap lock, whether a static object, InitNewHeap or EnsureNewHeap gets there first. Blocks
 * the runtime made before that can still arrive, so the free, realloc and size hooks ask
 * nh::IsOwnRegion first. Behind the hooks stand allocation wrappers that throw, forwarders for
 * virtual blocks and memory diagnostics.
 */
#include "foundation/memory/InitNewHeap.h"

#include "foundation/memory/NH_Heap.h"
#include "foundation/memory/NH_HeapInternal.h"
#include "foundation/memory/VirtualMemory.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

#ifdef _WIN64
// A 64-bit jump cannot always reach the hook with a 32-bit displacement:
// jmp [rip+0] followed by the hook's address, which clobbers no register.
std::size_t const kPatchSize = 14;
char const kRuntimeNew[] = "??2@YAPEAX_K@Z";
char const kRuntimeDelete[] = "??3@YAXPEAX@Z";
#else
// One opcode byte and a four-byte displacement, which reaches the whole 32-bit address space.
std::size_t const kPatchSize = 5;
char const kRuntimeNew[] = "??2@YAPAXI@Z";
char const kRuntimeDelete[] = "??3@YAXPAX@Z";
#endif

// The saved array must hold at least kPatchSize bytes. A filled original only means that the name
// was found: it is set before the patch is tried.
struct HookEntry {
  char const* name;
  void* hook;
  void* original;
  unsigned char saved[16];
};

HookEntry g_hooks[] = {
    {"malloc", reinterpret_cast<void*>(&NHHookMalloc), nullptr, {}},
    {"calloc", reinterpret_cast<void*>(&NHHookCalloc), nullptr, {}},
    {"free", reinterpret_cast<void*>(&NHHookFree), nullptr, {}},
    {"realloc", reinterpret_cast<void*>(&NHHookRealloc), nullptr, {}},
    {"_msize", reinterpret_cast<void*>(&NHGetBlockSize), nullptr, {}},
    {kRuntimeNew, reinterpret_cast<void*>(&NHHookNew), nullptr, {}},
    {kRuntimeDelete, reinterpret_cast<void*>(&NHHookDelete), nullptr, {}},
};

// True once installation was tried, even if nothing was patched; g_hookCount tells how many
// entries were. Both are kept under the heap lock.
bool g_installed = false;
int g_hookCount = 0;
// The runtime's own _msize is HeapSize on the runtime's heap. Asking the heap
// directly keeps the runtime's entry untouched, so no other thread calling
// _msize meanwhile can miss the hook.
HANDLE g_runtimeHeap = nullptr;
// Null selects DefaultComplaint.
InitNewHeap::TComplaint g_complaint = nullptr;

// Returns false, with the entry untouched, when its page cannot be made writable.
bool WriteJump(void* entry, void* hook, unsigned char* saved) {
  unsigned char code[kPatchSize];
#ifdef _WIN64
  // The zero displacement makes the jump read its target from right behind itself: 2 opcode bytes,
  // 4 of displacement and 8 of address make the 14.
  code[0] = 0xFF;
  code[1] = 0x25;
  std::memset(code + 2, 0, 4);
  std::memcpy(code + 6, &hook, sizeof hook);
#else
  code[0] = 0xE9;
  // The displacement counts from the end of the jump: an entry at 0x1000 and a hook at 0x3000 give
  // 0x3000 - 0x1005 = 0x1FFB.
  std::int32_t const displacement = static_cast<std::int32_t>(
      reinterpret_cast<std::intptr_t>(hook) -
      (reinterpret_cast<std::intptr_t>(entry) + static_cast<std::intptr_t>(kPatchSize)));
  std::memcpy(code + 1, &displacement, sizeof displacement);
#endif
  DWORD old = 0;
  if (!VirtualProtect(entry, kPatchSize, PAGE_EXECUTE_READWRITE, &old)) {
    return false;
  }
  std::memcpy(saved, entry, kPatchSize);
  std::memcpy(entry, code, kPatchSize);
  // Code pages go back to what they were: writable code is an open door.
  DWORD ignored = 0;
  // VirtualProtect fails without a place for the old protection, so it gets one that nobody reads.
  VirtualProtect(entry, kPatchSize, old, &ignored);
  // Without the flush the processor could still run the old instructions.
  FlushInstructionCache(GetCurrentProcess(), entry, kPatchSize);
  return true;
}

void InstallHooks() {
  nh::HeapLockGuard lock;
  if (g_installed) {
    return;
  }
  // Set before the work, so an attempt that finds no runtime is not repeated by later callers.
  g_installed = true;
  // The heaps must be able to serve the first call that reaches a hook.
  nh::PageSize();
  HMODULE crt = GetModuleHandleA("msvcrt");
  if (crt == nullptr) {
    crt = GetModuleHandleA("msvcrtd");
  }
  if (crt == nullptr) {
    return;
  }
  typedef std::intptr_t(__cdecl * HeapHandleFn)();
  HeapHandleFn heapHandle = reinterpret_cast<HeapHandleFn>(
      reinterpret_cast<void*>(GetProcAddress(crt, "_get_heap_handle")));
  // A runtime that does not export its heap handle is taken to use the process heap.
  g_runtimeHeap = heapHandle != nullptr ? reinterpret_cast<HANDLE>(heapHandle()) : GetProcessHeap();
  for (HookEntry& entry : g_hooks) {
    void* address = reinterpret_cast<void*>(GetProcAddress(crt, entry.name));
    if (address == nullptr) {
      continue;
    }
    entry.original = address;
    if (WriteJump(address, entry.hook, entry.saved)) {
      ++g_hookCount;
    }
  }
}

// Built before every other static object of the library (the heaps included),
// so that everything the library and its users allocate lands in the heaps.
struct HookInstaller {
  HookInstaller() { InstallHooks(); }
};
// 101 is the first priority open to programs, as lower ones are reserved. The flag and the count
// are constant-initialised, so no later start-up code resets what this constructor stored.
__attribute__((init_priority(101))) HookInstaller s_hookInstaller;

// The runtime library's functions may change the thread's last error only on
// failure; the heaps' system calls must not leak theirs.
class KeepLastError {
public:
  KeepLastError() : m_error(GetLastError()) {}
  // Runs on every way out of a hook, after a caught exception too.
  ~KeepLastError() { SetLastError(m_error); }
  KeepLastError(KeepLastError const&) = delete;
  KeepLastError& operator=(KeepLastError const&) = delete;

private:
  DWORD m_error;
};

// The complaint is dropped silently when user32 or its message box cannot be found.
void DefaultComplaint(char const* caption, char const* text) {
  HMODULE user = LoadLibraryA("user32.dll");
  if (user == nullptr) {
    return;
  }
  typedef int(WINAPI * MessageBoxFn)(HWND, LPCSTR, LPCSTR, UINT);
  MessageBoxFn box =
      reinterpret_cast<MessageBoxFn>(reinterpret_cast<void*>(GetProcAddress(user, "MessageBoxA")));
  if (box != nullptr) {
    box(nullptr, text, caption, MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
  }
}

} // namespace

// A zero size gives null, not a small block. Exceptions of the heap must not reach C callers, so
// they become null.
extern "C" void* __cdecl NHHookMalloc(std::size_t size) {
  if (size == 0) {
    return nullptr;
  }
  KeepLastError keep;
  try {
    return NH_Heap::Default().AllocBytes(size, 0);
  } catch (...) {
    return nullptr;
  }
}

extern "C" void* __cdecl NHHookCalloc(std::size_t count, std::size_t size) {
  // Dividing avoids the overflow it tests for: with 32-bit sizes, 0x10000 times 0x10000 would wrap
  // to 0, but 0x10000 exceeds 0xFFFFFFFF / 0x10000 = 0xFFFF and is refused. A zero count must skip
  // the division.
  if (count != 0 && size > static_cast<std::size_t>(-1) / count) {
    return nullptr;
  }
  KeepLastError keep;
  try {
    return NH_Heap::Default().AllocBytes(count * size, 1);
  } catch (...) {
    return nullptr;
  }
}

extern "C" void* __cdecl NHHookRealloc(void* block, std::size_t size) {
  if (block == nullptr) {
    return NHHookMalloc(size);
  }
  if (nh::IsOwnRegion(block)) {
    if (size == 0) {
      NHHookFree(block);
      return nullptr;
    }
    KeepLastError keep;
    try {
      return NH_Heap::Default().ReallocBytes(block, size, 0);
    } catch (...) {
      return nullptr;
    }
  }
  // A block of the runtime from before the takeover: copied, never freed.
  if (size == 0) {
    return nullptr;
  }
  void* fresh = NHHookMalloc(size);
  if (fresh != nullptr) {
    // The old block's size is not known here, so the copy is cut at the end of its memory region.
    // A block 0x300 bytes into a region of 0x1000 has room for 0xD00, so a request for 0x2000
    // copies 0xD00. The copy can include bytes that lie behind the old block.
    std::size_t copy = size;
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(block, &info, sizeof info) != 0) {
      std::size_t const room = static_cast<std::size_t>(
          static_cast<char*>(info.BaseAddress) + info.RegionSize - static_cast<char*>(block));
      if (room < copy) {
        copy = room;
      }
    }
    std::memcpy(fresh, block, copy);
  }
  return fresh;
}

// A block from before the takeover stays allocated: the runtime's own free has been patched and
// would lead back here.
extern "C" void __cdecl NHHookFree(void* block) {
  if (block != nullptr && nh::IsOwnRegion(block)) {
    KeepLastError keep;
    NH_Heap::FreeMem(block);
  }
}

extern "C" std::size_t __cdecl NHGetBlockSize(void* block) {
  if (block == nullptr) {
    // The same value HeapSize returns on failure.
    return static_cast<std::size_t>(-1);
  }
  if (nh::IsOwnRegion(block)) {
    return NH_Heap::GetBytes(block);
  }
  return HeapSize(g_runtimeHeap, 0, block);
}

// Unlike NHHookMalloc this catches nothing, so what AllocBytes throws reaches the caller of
// operator new, and a zero size is passed on.
extern "C" void* __cdecl NHHookNew(std::size_t size) {
  KeepLastError keep;
  return NH_Heap::Default().AllocBytes(size, 0);
}

extern "C" void __cdecl NHHookDelete(void* block) {
  NHHookFree(block);
}

// The first object decides about threading; a later one changes nothing and only complains.
InitNewHeap::InitNewHeap(int multithreaded) {
  InstallHooks();
  bool second = false;
  {
    nh::HeapLockGuard lock;
    if (nh::g_initNewHeapBuilt) {
      second = true;
    } else {
      nh::g_initNewHeapBuilt = true;
      nh::g_initNewHeapMultithreaded = multithreaded != 0;
      NH_Heap& heap = GetDefaultHeap();
      // A single-threaded program gives up the default heap's lock. The flags are cleared before
      // the critical section is deleted, so that they never announce a deleted lock.
      if (!multithreaded && heap.m_initialised != 0 && heap.m_hasLock) {
        heap.m_hasLock = false;
        heap.m_flags &= ~NH_MULTITHREADED;
        DeleteCriticalSection(&heap.m_lock);
      }
    }
  }
  // Reported after the heap lock is released, because a message box waits for the user and would
  // hold up the other threads.
  if (second) {
    (g_complaint != nullptr ? g_complaint : &DefaultComplaint)(
        "NewHeap", "Error! You have INIT_NEWHEAP() defined twice in your application!");
  }
}

void InitNewHeap::SetComplaintHandler(TComplaint handler) {
  g_complaint = handler;
}

EnsureNewHeap::EnsureNewHeap() {
  InstallHooks();
}

// One patched entry is enough for a yes; compare GetNewHeapHookCount to see whether some were
// missed.
int AreNewHeapHooksInstalled() {
  nh::HeapLockGuard lock;
  return g_installed && g_hookCount > 0 ? 1 : 0;
}

int GetNewHeapHookCount() {
  nh::HeapLockGuard lock;
  return g_hookCount;
}

// Failure throws the int 0, not std::bad_alloc, so callers must catch int or everything. Null is
// returned only for a zero size.
void* malloc_ex(std::size_t size) {
  if (size == 0) {
    return nullptr;
  }
  void* block = std::malloc(size);
  if (block == nullptr) {
    throw 0;
  }
  return block;
}

void* realloc_ex(void* block, std::size_t size) {
  if (block == nullptr) {
    return malloc_ex(size);
  }
  // Handled apart, since the null that realloc gives for a zero size would otherwise be thrown as
  // a failure.
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  void* grown = std::realloc(block, size);
  if (grown == nullptr) {
    throw 0;
  }
  return grown;
}

void free_ex(void* block) {
  if (block != nullptr) {
    std::free(block);
  }
}

void* AllocVirtual(unsigned long reserve, unsigned long size, int zero) {
  return nh::AllocVirtualBlock(reserve, size, zero != 0, false);
}

void* ResizeVirtual(void* block, unsigned long size, int zero) {
  return nh::ResizeVirtualBlock(block, size, zero != 0);
}

void FreeVirtual(void* block) {
  if (block != nullptr) {
    nh::FreeVirtualBlock(block, false);
  }
}

// A thread's stack is one reservation, so p lies in it when its allocation base equals that of a
// local variable. An address the system cannot query counts as not on the stack.
int IsStackMemory(void const* p) {
  MEMORY_BASIC_INFORMATION mine = {};
  MEMORY_BASIC_INFORMATION theirs = {};
  int const local = 0;
  if (VirtualQuery(&local, &mine, sizeof mine) == 0 ||
      VirtualQuery(p, &theirs, sizeof theirs) == 0) {
    return 0;
  }
  return mine.AllocationBase == theirs.AllocationBase ? 1 : 0;
}

int IsDynamicMemory(void const* p) {
  nh::HeapLockGuard lock;
  return nh::IsOwnRegion(p) ? 1 : 0;
}

// Compares 16 bytes at a time and the rest singly: 35 bytes take two block compares and three
// single ones. With size 0 nothing is read.
int IsMemoryFilledWith(void const* p, unsigned long size, unsigned char value) {
  unsigned char const* bytes = static_cast<unsigned char const*>(p);
  unsigned char pattern[16];
  std::memset(pattern, value, sizeof pattern);
  while (size >= 16) {
    if (std::memcmp(bytes, pattern, 16) != 0) {
      return 0;
    }
    bytes += 16;
    size -= 16;
  }
  while (size > 0) {
    if (*bytes != value) {
      return 0;
    }
    ++bytes;
    --size;
  }
  return 1;
}
