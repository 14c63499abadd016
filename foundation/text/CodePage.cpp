/*
 * Stores the code page number for the whole library behind atomic access, and copies texts between
 * 8 and 16 bits by plain casts that ignore it.
 */
#include "foundation/text/CodePage.h"

#include <windows.h>

namespace {

// Read without a lock: a conversion racing with a change uses either value.
long s_codePage = 0;

template <class From, class To> long FastCopy(From const* source, To* target, long maxCount) {
  for (long i = 0; i < maxCount; ++i) {
    To const c = static_cast<To>(source[i]);
    target[i] = c;
    if (!c) {
      return i;
    }
  }
  // A negative maxCount is taken as 0, so only the terminator is written.
  if (maxCount < 0) {
    maxCount = 0;
  }
  target[maxCount] = 0;
  return maxCount;
}

} // namespace

long SetCodePage(long codePage) {
  return __atomic_exchange_n(&s_codePage, codePage, __ATOMIC_SEQ_CST);
}

long GetCodePage() {
  return __atomic_load_n(&s_codePage, __ATOMIC_RELAXED);
}

bool IsAnsiCodePageDoubleByte() {
  static bool const dbcs = [] {
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize >= 2;
  }();
  return dbcs;
}

long FastAnsiToWide(char const* source, unsigned short* target, long maxCount) {
  // Read as unsigned, 0xE9 becomes 0x00E9; a signed char would give 0xFFE9.
  return FastCopy(reinterpret_cast<unsigned char const*>(source), target, maxCount);
}

long FastWideToAnsi(unsigned short const* source, char* target, long maxCount) {
  return FastCopy(source, target, maxCount);
}
