// Internal to the strings: buffer allocation, literals of either width and the
// runtime's printf into a new string, shared by the files of the string class.
#ifndef FOUNDATION_TEXT_STRINGBUFFERS_H
#define FOUNDATION_TEXT_STRINGBUFFERS_H

#include "foundation/text/StringChars.h"
#include "foundation/text/TString.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <new>

namespace StringBuffers {

// Heap blocks are sized in 32 bits: buffers stay well below that.
inline constexpr std::size_t kMaxCapacity = 0xFFFFFF00u;

// An ASCII literal as a text of either width.
template <class T, std::size_t N> struct AsciiText {
  constexpr explicit AsciiText(char const (&s)[N]) : chars() {
    for (std::size_t i = 0; i < N; ++i) {
      chars[i] = static_cast<T>(s[i]);
    }
  }
  T chars[N];
};
template <class T, std::size_t N> constexpr AsciiText<T, N> Ascii(char const (&s)[N]) {
  return AsciiText<T, N>(s);
}

inline std::size_t RoundBytes(unsigned long long n) {
  if (n == 0) {
    return 8;
  }
  unsigned long long const rounded = (n + 7) & ~7ULL;
  if (rounded > kMaxCapacity) {
    throw std::bad_alloc();
  }
  return static_cast<std::size_t>(rounded);
}

inline TStringRef* RefOf(void* chars) {
  return static_cast<TStringRef*>(chars) - 1;
}

// A buffer of capacity bytes holding the empty text, count 1.
template <class T> T* NewChars(std::size_t capacity) {
  void* block = s_stringHeap->AllocMem(static_cast<unsigned long>(sizeof(TStringRef) + capacity));
  if (!block) {
    throw std::bad_alloc();
  }
  TStringRef* ref = static_cast<TStringRef*>(block);
  ref->length = 0;
  ref->capacity = capacity;
  ref->refCount = 1;
  T* chars = reinterpret_cast<T*>(ref + 1);
  chars[0] = 0;
  return chars;
}

// Copies n bytes; the short texts that most strings hold are copied without
// a call, by reads and writes that may overlap. The runtime's memcpy under
// Wine copies the odd bytes of a short copy one string instruction at a time
// and costs several times more than these few moves.
inline void CopyBytes(void* to, void const* from, std::size_t n) {
  unsigned char* d = static_cast<unsigned char*>(to);
  unsigned char const* s = static_cast<unsigned char const*>(from);
  if (n > 64) {
    std::memcpy(d, s, n);
  } else if (n > 32) {
    unsigned char a[32];
    unsigned char b[32];
    std::memcpy(a, s, 32);
    std::memcpy(b, s + n - 32, 32);
    std::memcpy(d, a, 32);
    std::memcpy(d + n - 32, b, 32);
  } else if (n > 16) {
    unsigned char a[16];
    unsigned char b[16];
    std::memcpy(a, s, 16);
    std::memcpy(b, s + n - 16, 16);
    std::memcpy(d, a, 16);
    std::memcpy(d + n - 16, b, 16);
  } else if (n >= 8) {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(d, &a, 4);
    std::memcpy(d + n - 4, &b, 4);
  } else if (n > 0) {
    d[0] = s[0];
    d[n / 2] = s[n / 2];
    d[n - 1] = s[n - 1];
  }
}

template <class T> T* MakeChars(T const* text, std::size_t length) {
  T* chars = NewChars<T>(RoundBytes((length + 1ULL) * sizeof(T)));
  CopyBytes(chars, text, length * sizeof(T));
  chars[length] = 0;
  RefOf(chars)->length = length;
  return chars;
}

// The system runtime's printf into a new string of the exact size.
template <class T> TString<T> PrintV(T const* format, va_list args) {
  va_list probe;
  va_copy(probe, args);
  int const length = StringChars::FormattedLength(format, probe);
  va_end(probe);
  if (length <= 0) {
    return TString<T>(TLength(0));
  }
  TString<T> result(TLength(static_cast<unsigned long>(length)));
  StringChars::FormatInto(result.Buffer(), static_cast<std::size_t>(length) + 1, format, args);
  result.SetEnd(-1);
  return result;
}

template <class T> TString<T> Print(T const* format, ...) {
  va_list args;
  va_start(args, format);
  TString<T> result = PrintV(format, args);
  va_end(args);
  return result;
}

template <class T> T const* Search(T const* text, T const* find, bool caseSensitive) {
  return caseSensitive ? StringChars::FindSub(text, find) : Stristr(text, find);
}

// The same in a text of known length (text[length] is 0).
template <class T>
T const* Search(T const* text, std::size_t length, T const* find, bool caseSensitive) {
  return caseSensitive ? StringChars::FindSub(text, length, find) : Stristr(text, find);
}

// The capacity in bytes that the growth rule gives the buffer of a text of
// length characters that must take count more: about a tenth of the length
// is added as room for the appends that follow.
template <class T> std::size_t GrownCapacity(unsigned long long length, unsigned long long count) {
  unsigned long long const grown = length + length / 10 + count + 1;
  unsigned long long const slots =
      grown < kMaxCapacity / sizeof(T) - 8 ? grown : kMaxCapacity / sizeof(T) - 8;
  std::size_t const capacity = sizeof(T) * RoundBytes(slots);
  if (capacity <= (length + count) * sizeof(T)) {
    throw std::bad_alloc();
  }
  return capacity;
}

} // namespace StringBuffers

#endif
