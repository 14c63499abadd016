#include "foundation/text/StringChars.h"

#include "foundation/text/TString.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <mbctype.h>
#include <mbstring.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

unsigned char const* U(char const* text) {
  return reinterpret_cast<unsigned char const*>(text);
}
wchar_t const* W(unsigned short const* text) {
  return reinterpret_cast<wchar_t const*>(text);
}
wchar_t* W(unsigned short* text) {
  return reinterpret_cast<wchar_t*>(text);
}

// Byte-wise (8-bit) or character-wise search without case: the next candidate
// whose upper case equals that of find's first character, then the rest.
template <class T> T* FindNoCase(T const* text, T const* find) {
  if (!find[0]) {
    return const_cast<T*>(text);
  }
  T const first = StringChars::ToUpper(find[0]);
  for (T const* p = text; *p; ++p) {
    if (StringChars::ToUpper(*p) != first) {
      continue;
    }
    std::size_t i = 1;
    while (find[i] && p[i] && StringChars::ToUpper(p[i]) == StringChars::ToUpper(find[i])) {
      ++i;
    }
    if (!find[i]) {
      return const_cast<T*>(p);
    }
  }
  return nullptr;
}

template <class T> T* FindLastNoCase(T const* text, T const* find) {
  if (!find[0]) {
    // Every position holds the empty text; the last one is the end.
    return const_cast<T*>(text + StringChars::Length(text));
  }
  T* last = nullptr;
  for (T* p = FindNoCase(text, find); p; p = FindNoCase(p + 1, find)) {
    last = p;
  }
  return last;
}

// Whether the runtime's current multibyte code page has lead bytes. The
// answer is kept for the code page last asked about, so that a search costs
// one query of the code page rather than one lead-byte test per character.
bool RuntimeHasLeadBytes() {
  static std::atomic<int> s_codePage{-1};
  static std::atomic<bool> s_leadBytes{true};
  int const codePage = _getmbcp();
  if (s_codePage.load(std::memory_order_acquire) != codePage) {
    bool lead = false;
    for (unsigned int c = 0x80; c <= 0xFF && !lead; ++c) {
      lead = _ismbblead(c) != 0;
    }
    s_leadBytes.store(lead, std::memory_order_relaxed);
    s_codePage.store(codePage, std::memory_order_release);
    return lead;
  }
  return s_leadBytes.load(std::memory_order_relaxed);
}

} // namespace

namespace StringChars {

// Sixteen bytes at a time from the text's aligned block on: an aligned read
// never reaches a page the text does not reach. The runtime's strlen goes
// byte by byte under Wine, and most texts measured here are short.
std::size_t Length(char const* text) {
#ifdef __SSE2__
  std::uintptr_t const address = reinterpret_cast<std::uintptr_t>(text);
  std::uintptr_t const offset = address & 15;
  __m128i const* p = reinterpret_cast<__m128i const*>(address - offset);
  __m128i const zero = _mm_setzero_si128();
  unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(p), zero)));
  mask >>= offset;
  if (mask != 0) {
    return static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (;;) {
    ++p;
    mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(p), zero)));
    if (mask != 0) {
      return static_cast<std::size_t>(reinterpret_cast<char const*>(p) - text) +
             static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
#else
  return std::strlen(text);
#endif
}
std::size_t Length(unsigned short const* text) {
#ifdef __SSE2__
  std::uintptr_t const address = reinterpret_cast<std::uintptr_t>(text);
  std::uintptr_t const offset = address & 15;
  if ((offset & 1) == 0) {
    // Two mask bits per character; the characters start on an even byte.
    __m128i const* p = reinterpret_cast<__m128i const*>(address - offset);
    __m128i const zero = _mm_setzero_si128();
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(p), zero)));
    mask >>= offset;
    if (mask != 0) {
      return static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
    }
    for (;;) {
      ++p;
      mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(p), zero)));
      if (mask != 0) {
        return (static_cast<std::size_t>(reinterpret_cast<char const*>(p) -
                                         reinterpret_cast<char const*>(text)) +
                static_cast<std::size_t>(__builtin_ctz(mask))) /
               2;
      }
    }
  }
#endif
  return std::wcslen(W(text));
}

// Walks the text character by character rather than calling _mbsstr: some
// runtimes (Wine's among them) search it byte by byte and match trail bytes.
char const* FindSub(char const* text, char const* find) {
  if (!*find) {
    return text;
  }
  if (!RuntimeHasLeadBytes()) {
    // Every byte is a character: no match can start on a trail byte.
    return std::strstr(text, find);
  }
  std::size_t const length = std::strlen(find);
  for (char const* p = text; *p;) {
    if (*p == *find && std::strncmp(p, find, length) == 0) {
      return p;
    }
    p = Next(p);
  }
  return nullptr;
}
unsigned short const* FindSub(unsigned short const* text, unsigned short const* find) {
  if (!*find) {
    return text;
  }
  return reinterpret_cast<unsigned short const*>(std::wcsstr(W(text), W(find)));
}

namespace {

// The first character in [p, end) that is c or 0, else end; c is not 0.
char const* FindCharOrZero(char const* p, char const* end, char c) {
#ifdef __SSE2__
  __m128i const wanted = _mm_set1_epi8(c);
  __m128i const zero = _mm_setzero_si128();
  for (; end - p >= 16; p += 16) {
    __m128i const chunk = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
    int const hits =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, wanted), _mm_cmpeq_epi8(chunk, zero)));
    if (hits != 0) {
      return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
  }
#endif
  for (; p < end; ++p) {
    if (*p == c || *p == 0) {
      return p;
    }
  }
  return end;
}

unsigned short const* FindCharOrZero(unsigned short const* p, unsigned short const* end,
                                     unsigned short c) {
  for (; p < end; ++p) {
    if (*p == c || *p == 0) {
      return p;
    }
  }
  return end;
}

// Whether the n characters at a and b agree; the short finds that are the
// rule are compared without a call.
template <class T> bool SameChars(T const* a, T const* b, std::size_t n) {
  if (n > 16) {
    return std::memcmp(a, b, n * sizeof(T)) == 0;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// One pass over the text: a zero character before a match ends the search,
// and a match cannot cover one, since find holds none.
template <class T>
T const* FindSubBounded(T const* text, std::size_t length, T const* find, std::size_t n) {
  if (n > length) {
    return nullptr;
  }
  T const* const last = text + length - n + 1;
  for (T const* p = text;; ++p) {
    p = FindCharOrZero(p, last, *find);
    if (p == last || *p == 0) {
      return nullptr;
    }
    if (SameChars(p + 1, find + 1, n - 1)) {
      return p;
    }
  }
}

} // namespace

bool SearchesCharsAlone(char const*) {
  return !RuntimeHasLeadBytes();
}
bool SearchesCharsAlone(unsigned short const*) {
  return true;
}

char const* FindChars(char const* text, std::size_t length, char const* find, std::size_t n) {
  return FindSubBounded(text, length, find, n);
}
unsigned short const* FindChars(unsigned short const* text, std::size_t length,
                                unsigned short const* find, std::size_t n) {
  return FindSubBounded(text, length, find, n);
}

char const* FindSub(char const* text, std::size_t length, char const* find) {
  if (!*find) {
    return text;
  }
  if (RuntimeHasLeadBytes()) {
    return FindSub(text, find);
  }
  return FindSubBounded(text, length, find, Length(find));
}
unsigned short const* FindSub(unsigned short const* text, std::size_t length,
                              unsigned short const* find) {
  if (!*find) {
    return text;
  }
  return FindSubBounded(text, length, find, Length(find));
}

char const* FindChar(char const* text, char c) {
  return reinterpret_cast<char const*>(_mbschr(U(text), static_cast<unsigned char>(c)));
}
unsigned short const* FindChar(unsigned short const* text, unsigned short c) {
  return reinterpret_cast<unsigned short const*>(std::wcschr(W(text), c));
}

char const* FindLastChar(char const* text, char c) {
  return reinterpret_cast<char const*>(_mbsrchr(U(text), static_cast<unsigned char>(c)));
}
unsigned short const* FindLastChar(unsigned short const* text, unsigned short c) {
  return reinterpret_cast<unsigned short const*>(std::wcsrchr(W(text), c));
}

char const* FindAnyOf(char const* text, char const* set) {
  return reinterpret_cast<char const*>(_mbspbrk(U(text), U(set)));
}
unsigned short const* FindAnyOf(unsigned short const* text, unsigned short const* set) {
  return reinterpret_cast<unsigned short const*>(std::wcspbrk(W(text), W(set)));
}

std::size_t SpanOf(char const* text, char const* set) {
  return _mbsspn(U(text), U(set));
}
std::size_t SpanOf(unsigned short const* text, unsigned short const* set) {
  return std::wcsspn(W(text), W(set));
}

bool InSet(char const* set, char c) {
  return c && FindChar(set, c);
}
bool InSet(unsigned short const* set, unsigned short c) {
  return c && FindChar(set, c);
}
bool ContainsChar(char const* set, char c) {
  return c && std::strchr(set, c);
}
bool ContainsChar(unsigned short const* set, unsigned short c) {
  return c && FindChar(set, c);
}

char const* Next(char const* p) {
  return _ismbblead(static_cast<unsigned char>(*p)) && p[1] ? p + 2 : p + 1;
}
unsigned short const* Next(unsigned short const* p) {
  return p + 1;
}

char ToUpper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
unsigned short ToUpper(unsigned short c) {
  return static_cast<unsigned short>(std::towupper(c));
}

bool IsWordChar(char c) {
  return c == '_' || std::isalnum(static_cast<unsigned char>(c));
}
bool IsWordChar(unsigned short c) {
  return c == '_' || std::iswalnum(c);
}

int Compare(char const* a, char const* b) {
  return _mbscmp(U(a), U(b));
}
int Compare(unsigned short const* a, unsigned short const* b) {
  return std::wcscmp(W(a), W(b));
}
int CompareNoCase(char const* a, char const* b) {
  return _mbsicmp(U(a), U(b));
}
int CompareNoCase(unsigned short const* a, unsigned short const* b) {
  return _wcsicmp(W(a), W(b));
}
int CompareNoCase(char const* a, char const* b, std::size_t n) {
  return _mbsnbicmp(U(a), U(b), n);
}
int CompareNoCase(unsigned short const* a, unsigned short const* b, std::size_t n) {
  return _wcsnicmp(W(a), W(b), n);
}

void MakeUpper(char* text) {
  _mbsupr(reinterpret_cast<unsigned char*>(text));
}
void MakeUpper(unsigned short* text) {
  _wcsupr(W(text));
}
void MakeLower(char* text) {
  _mbslwr(reinterpret_cast<unsigned char*>(text));
}
void MakeLower(unsigned short* text) {
  _wcslwr(W(text));
}

long ToLong(char const* text, int base) {
  return std::strtol(text, nullptr, base);
}
long ToLong(unsigned short const* text, int base) {
  return std::wcstol(W(text), nullptr, base);
}
unsigned long ToULong(char const* text, int base) {
  return std::strtoul(text, nullptr, base);
}
unsigned long ToULong(unsigned short const* text, int base) {
  return std::wcstoul(W(text), nullptr, base);
}
long long ToInt64(char const* text) {
  return _atoi64(text);
}
long long ToInt64(unsigned short const* text) {
  return _wtoi64(W(text));
}
double ToDouble(char const* text) {
  return std::strtod(text, nullptr);
}
double ToDouble(unsigned short const* text) {
  return std::wcstod(W(text), nullptr);
}

int FormattedLength(char const* format, va_list args) {
  return _vscprintf(format, args);
}
int FormattedLength(unsigned short const* format, va_list args) {
  return _vscwprintf(W(format), args);
}
void FormatInto(char* dest, std::size_t count, char const* format, va_list args) {
  if (!count) {
    return;
  }
  _vsnprintf(dest, count - 1, format, args);
  dest[count - 1] = 0;
}
void FormatInto(unsigned short* dest, std::size_t count, unsigned short const* format,
                va_list args) {
  if (!count) {
    return;
  }
  _vsnwprintf(W(dest), count - 1, W(format), args);
  dest[count - 1] = 0;
}

} // namespace StringChars

char* Stristr(char const* text, char const* find) {
  return FindNoCase(text, find);
}
char* Strristr(char const* text, char const* find) {
  return FindLastNoCase(text, find);
}
unsigned short* Stristr(unsigned short const* text, unsigned short const* find) {
  return FindNoCase(text, find);
}
unsigned short* Strristr(unsigned short const* text, unsigned short const* find) {
  return FindLastNoCase(text, find);
}
