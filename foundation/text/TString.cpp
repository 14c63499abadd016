/*
 * Implements a reference-counted string for 8-bit and 16-bit characters whose copies share one
 * buffer until one of them is changed. m_chars points at the characters, and directly in front of
 * them lies a TStringRef header with the reference count, the length in characters and the
 * capacity in bytes. A change first makes the buffer private, through CopyBeforeWrite or MakeRoom,
 * then edits the characters, and finally stores the length and the terminator. Empty strings can
 * share the buffer of s_null, which must therefore never be written to. Buffers come from the
 * string heap, which has to exist before the first string and outlive the last.
 */
#include "foundation/text/TString.h"

#include "foundation/memory/NH_HeapInternal.h"
#include "foundation/text/CodePage.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/StringBuffers.h"
#include "foundation/text/StringChars.h"
#include "foundation/text/TextPositions.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <windows.h>

using namespace StringBuffers;

namespace {

unsigned short const kEmptyWide[1] = {0};

// The largest block the string heap makes in its size classes.
std::size_t const kLargestSmallBlock = 1016;

// The length of text, but at most count.
template <class T> std::size_t BoundedLength(T const* text, unsigned long count) {
  std::size_t n = 0;
  // count is tested before the character is read, so a text of exactly count characters needs no
  // terminator.
  while (n < count && text[n]) {
    ++n;
  }
  return n;
}

} // namespace

// Load order: the heap, then the 8-bit empty string, then the 16-bit one;
// unload destroys them in reverse. The priorities come after those of the
// named heaps and before every static object of default priority.
static NH_Heap s_stringHeapObject __attribute__((init_priority(200))){1, "StringHeap"};
NH_Heap* s_stringHeap = &s_stringHeapObject;
// Short texts are made and dropped all the time, on every thread: their
// buffers come from per-thread caches rather than through the heap's lock.
static struct TStringHeapCaches {
  TStringHeapCaches() { s_stringHeapObject.KeepThreadCaches(); }
} const s_stringHeapCaches __attribute__((init_priority(200)));

template <> TString<char> TString<char>::s_null __attribute__((init_priority(201))){""};
template <>
TString<unsigned short> TString<unsigned short>::s_null
    __attribute__((init_priority(202))){kEmptyWide};

// ---------------------------------------------------------------------------
// Buffers

template <class T> long TString<T>::RoundBufferSize(long n) {
  return n <= 0 ? 8 : static_cast<long>(RoundBytes(static_cast<unsigned long long>(n)));
}

// Threads that drop empty strings at the same time may lose count changes of
// the empty buffer, so its count may reach 0 while strings still use it: only
// the empty string itself frees it, when the library unloads.
template <class T> void TString<T>::DropRef(TStringRef* ref) {
  if (--ref->refCount == 0 && ref != s_null.GetStringRef()) {
    NH_Heap::FreeMem(ref);
  }
}

template <class T> void TString<T>::Release() {
  // The converting and number constructors start with a null m_chars, so a string without a buffer
  // is a valid state here.
  if (!m_chars) {
    return;
  }
  // The empty string itself gives up its buffer only when its own count reaches 0; other strings
  // go through DropRef, which never frees that buffer.
  if (this == &s_null) {
    if (--GetStringRef()->refCount == 0) {
      NH_Heap::FreeMem(GetStringRef());
    }
  } else {
    DropRef(GetStringRef());
  }
  m_chars = nullptr;
}

// The new buffer arrives with the reference this string will hold, so no AddRef follows. An
// argument built from the old buffer is complete before Release runs.
template <class T> void TString<T>::TakeOver(T* chars) {
  Release();
  m_chars = chars;
}

// Gives this string a buffer of its own. minLength is in characters without the terminator, and 0
// keeps the present capacity. For 20 wide characters (20 + 1) * 2 = 42 bytes are rounded up, and
// the result is never smaller than the old capacity.
template <class T> TStringRef* TString<T>::DuplicateBuffer(unsigned long minLength) {
  TStringRef* old = GetStringRef();
  std::size_t capacity = old->capacity;
  if (minLength) {
    capacity = std::max(RoundBytes((minLength + 1ULL) * sizeof(T)), capacity);
  }
  T* chars = NewChars<T>(capacity);
  TStringRef* ref = RefOf(chars);
  // The whole capacity is copied, not just the length, so characters written beyond the recorded
  // length through Buffer survive until SetEnd counts them.
  CopyBytes(chars, m_chars, old->capacity);
  ref->length = old->length;
  // Called on a buffer this string alone holds, the old one goes.
  DropRef(old);
  m_chars = chars;
  return ref;
}

// Sets the capacity to size characters, the terminator's slot included, and may shrink as well as
// grow. Text that no longer fits is cut to leave that slot: 16 bytes of wide characters hold at
// most 7.
template <class T> TStringRef* TString<T>::ReallocBuffer(long size) {
  std::size_t const capacity = RoundBytes(static_cast<unsigned long long>(size) * sizeof(T));
  TStringRef* old = GetStringRef();
  if (IsShared()) {
    T* chars = NewChars<T>(capacity);
    std::size_t const length = std::min<std::size_t>(old->length, capacity / sizeof(T) - 1);
    CopyBytes(chars, m_chars, length * sizeof(T));
    chars[length] = 0;
    RefOf(chars)->length = length;
    DropRef(old);
    m_chars = chars;
    return RefOf(chars);
  }
  void* block =
      s_stringHeap->Realloc(old, static_cast<unsigned long>(sizeof(TStringRef) + capacity), 0);
  if (!block) {
    throw std::bad_alloc();
  }
  TStringRef* ref = static_cast<TStringRef*>(block);
  ref->capacity = capacity;
  // The block may have moved, so the character pointer has to be derived from it again.
  m_chars = reinterpret_cast<T*>(ref + 1);
  if (ref->length >= capacity / sizeof(T)) {
    ref->length = capacity / sizeof(T) - 1;
    m_chars[ref->length] = 0;
  }
  return ref;
}

// Makes the buffer private with room for count more characters, growing by
// about a tenth of the length for the appends that follow. A private buffer
// is resized with one call into the heap, which keeps it where it is when its
// block holds the new size.
template <class T> void TString<T>::MakeRoom(std::size_t count) {
  TStringRef* ref = GetStringRef();
  unsigned long long const length = ref->length;
  // The sum is formed in 64 bits, so two large 32-bit lengths cannot wrap round and pass the test.
  if (length + count >= kStringEnd) {
    throw std::bad_alloc();
  }
  bool const shared = IsShared();
  // The comparison is strict to keep a slot for the terminator. With 16 bytes of 8-bit text and
  // length 10, 5 more characters fit, but 6 make the buffer grow.
  if (ref->capacity > (length + count) * sizeof(T)) {
    if (shared) {
      DuplicateBuffer(0);
    }
    return;
  }
  std::size_t const capacity = GrownCapacity<T>(length, count);
  if (shared) {
    // DuplicateBuffer adds the terminator's slot itself, so one slot is taken off the capacity
    // here.
    DuplicateBuffer(static_cast<unsigned long>(capacity / sizeof(T) - 1));
    return;
  }
  // A short buffer that must move to grow goes where it has room to double:
  // the growths that follow take place where it is, without a copy, as they
  // would with a buffer that doubles. Its capacity stays the growth rule's.
  // A block that shrinks never moves, so the block's size stays exactly the
  // header and the capacity.
  std::size_t const bytes = sizeof(TStringRef) + capacity;
  std::size_t const room = nh::SmallBlockRoom(ref);
  void* block = nullptr;
  // For a block with room for 96 bytes that needs 120, the heap is asked for 240 and the block is
  // then cut back to 120. Later growth can use the rest without moving.
  if (room != 0 && bytes > room && bytes < kLargestSmallBlock) {
    block = s_stringHeap->Realloc(
        ref, static_cast<unsigned long>(std::min<std::size_t>(2 * bytes, kLargestSmallBlock)), 0);
    if (block) {
      block = s_stringHeap->Realloc(block, static_cast<unsigned long>(bytes), 0);
    }
  } else {
    block = s_stringHeap->Realloc(ref, static_cast<unsigned long>(bytes), 0);
  }
  if (!block) {
    throw std::bad_alloc();
  }
  // The header moved with the block and still holds the old length; the caller sets the new one
  // after writing its characters.
  ref = static_cast<TStringRef*>(block);
  ref->capacity = static_cast<std::uint32_t>(capacity);
  m_chars = reinterpret_cast<T*>(ref + 1);
}

// Checks nothing: the buffer must already be private and have at least length + 1 slots.
template <class T> void TString<T>::SetLength(std::size_t length) {
  GetStringRef()->length = length;
  m_chars[length] = 0;
}

// Tests against the full capacity in bytes, so a pointer behind the current end of the text counts
// as inside too. Callers use it to copy such text before the buffer moves.
template <class T> bool TString<T>::PointsIntoBuffer(T const* text) const {
  char const* p = reinterpret_cast<char const*>(text);
  char const* begin = reinterpret_cast<char const*>(m_chars);
  return p >= begin && p < begin + GetStringRef()->capacity;
}

template <class T> void TString<T>::CopyBeforeWrite() {
  if (IsShared()) {
    DuplicateBuffer(0);
  }
}

// The pointer is good only until the string next changes its buffer. Writing through it does not
// update the stored length; SetEnd does that.
template <class T> T* TString<T>::Buffer() {
  CopyBeforeWrite();
  return m_chars;
}

template <class T> void TString<T>::EnsureBufferSize(unsigned long n) {
  std::size_t const needed = RoundBytes((n + 1ULL) * sizeof(T));
  if (IsShared()) {
    // A shared buffer is duplicated even when it is large enough, since the caller wants room to
    // write.
    DuplicateBuffer(n);
  } else if (GetStringRef()->capacity < (n + 1ULL) * sizeof(T)) {
    // needed is in bytes while ReallocBuffer takes characters, hence the division.
    ReallocBuffer(static_cast<long>(needed / sizeof(T)));
  }
}

// Records the length after the characters were written directly. A negative end searches for the
// terminator and stops at the last slot if there is none. Otherwise end must leave room for the
// terminator: with 8 slots 7 is accepted, and 8 or more is ignored.
template <class T> void TString<T>::SetEnd(int end) {
  std::size_t const slots = GetStringRef()->capacity / sizeof(T);
  if (end < 0) {
    CopyBeforeWrite();
    std::size_t length = 0;
    while (length < slots - 1 && m_chars[length]) {
      ++length;
    }
    SetLength(length);
  } else if (static_cast<std::size_t>(end) < slots) {
    CopyBeforeWrite();
    SetLength(static_cast<std::size_t>(end));
  }
}

template <class T> TString<T>& TString<T>::FreeUnusedMemory() {
  TStringRef* ref = GetStringRef();
  std::size_t const target = RoundBytes((ref->length + 1ULL) * sizeof(T));
  if (ref->capacity <= target) {
    return *this;
  }
  if (IsShared()) {
    // The other owners keep the large buffer; this string moves to a copy that is just big enough.
    TakeOver(MakeChars(m_chars, ref->length));
    return *this;
  }
  void* block =
      s_stringHeap->Realloc(ref, static_cast<unsigned long>(sizeof(TStringRef) + target), 0);
  // Giving memory back is optional, so a failed call is no error and the string stays with the
  // buffer it has.
  if (block) {
    ref = static_cast<TStringRef*>(block);
    ref->capacity = target;
    m_chars = reinterpret_cast<T*>(ref + 1);
  }
  return *this;
}

// ---------------------------------------------------------------------------
// Construction, destruction, assignment

template <class T> TString<T>::TString(T const* text) {
  // A null text is taken as empty and shares the buffer of s_null, for which a reference has to be
  // counted.
  if (text) {
    m_chars = MakeChars(text, StringChars::Length(text));
  } else {
    m_chars = s_null.m_chars;
    AddRef();
  }
}

template <class T> TString<T>::TString(T const* text, TLength n) {
  if (text) {
    // The length is passed on as given, so the caller answers for n readable characters.
    m_chars = MakeChars(text, n.value);
  } else {
    m_chars = s_null.m_chars;
    AddRef();
  }
}

template <class T> TString<T>::TString(bool deep, TString const& other) {
  // A deep copy gets its own buffer at once; the other kind shares the buffer until one of the
  // strings is changed.
  if (deep) {
    m_chars = MakeChars(other.m_chars, other.GetStringRef()->length);
  } else {
    m_chars = other.m_chars;
    AddRef();
  }
}

template <class T> TString<T>::TString(TString const& other, TOffset offset, TLength n) {
  std::size_t const length = other.GetStringRef()->length;
  // An offset at or beyond the end gives an empty string, and the count is cut to what follows the
  // offset: "abcdef" with offset 4 and count 10 gives "ef".
  if (offset.value >= length) {
    m_chars = MakeChars(other.m_chars, 0);
  } else {
    std::size_t const count = std::min<std::size_t>(n.value, length - offset.value);
    m_chars = MakeChars(other.m_chars + offset.value, count);
  }
}

template <class T> TString<T>::TString(TLength n) {
  // n is room to reserve for characters to come, with one slot more for the terminator; no
  // characters are filled in.
  m_chars = NewChars<T>(RoundBytes((n.value + 1ULL) * sizeof(T)));
}

template <class T> TString<T>::TString(T c, TCount n) {
  m_chars = NewChars<T>(RoundBytes((n.value + 1ULL) * sizeof(T)));
  std::fill(m_chars, m_chars + n.value, c);
  SetLength(n.value);
}

template <class T> TString<T>::TString(T const* first, T const* second) {
  m_chars = MakeChars(first, StringChars::Length(first));
  // The destructor does not run when a constructor throws, so the first half has to be released by
  // hand.
  try {
    Append(second);
  } catch (...) {
    Release();
    throw;
  }
}

// Characters in filter.set are replaced, or dropped when the replacement is 0; a null set keeps
// everything. With the set "-", "a-b-c" becomes "abc" for a replacement of 0 and "a_b_c" for an
// underscore. The result cannot outgrow the source, so one buffer of the source's length is
// enough.
template <class T> TString<T>::TString(T const* text, TCharFilter<T> const& filter) {
  if (!text) {
    m_chars = s_null.m_chars;
    AddRef();
    return;
  }
  std::size_t const length = StringChars::Length(text);
  m_chars = NewChars<T>(RoundBytes((length + 1ULL) * sizeof(T)));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!filter.set || !StringChars::ContainsChar(filter.set, text[i])) {
      m_chars[kept++] = text[i];
    } else if (filter.replacement) {
      m_chars[kept++] = filter.replacement;
    }
  }
  SetLength(kept);
}

// m_chars starts as null because ConvertBytes installs its buffer with TakeOver, which first
// releases whatever m_chars holds.
template <class T> TString<T>::TString(OtherCharType const* text) : m_chars(nullptr) {
  if (text) {
    ConvertBytes(text, static_cast<long>(StringChars::Length(text)));
  } else {
    m_chars = s_null.m_chars;
    AddRef();
  }
}

template <class T> TString<T>::TString(OtherCharType const* text, TLength n) : m_chars(nullptr) {
  if (text) {
    ConvertBytes(text, static_cast<long>(n.value));
  } else {
    m_chars = s_null.m_chars;
    AddRef();
  }
}

// Here too m_chars must be null before the conversion, as the result is stored by assignment or
// TakeOver, and both release the old buffer.
template <class T> TString<T>::TString(short value, T const* format) : m_chars(nullptr) {
  LongToString(static_cast<long>(value), format);
}
template <class T> TString<T>::TString(int value, T const* format) : m_chars(nullptr) {
  LongToString(static_cast<long>(value), format);
}
template <class T> TString<T>::TString(long value, T const* format) : m_chars(nullptr) {
  LongToString(value, format);
}
template <class T> TString<T>::TString(unsigned short value, T const* format) : m_chars(nullptr) {
  LongToString(static_cast<unsigned long>(value), format);
}
template <class T> TString<T>::TString(unsigned int value, T const* format) : m_chars(nullptr) {
  LongToString(static_cast<unsigned long>(value), format);
}
template <class T> TString<T>::TString(unsigned long value, T const* format) : m_chars(nullptr) {
  LongToString(value, format);
}
template <class T> TString<T>::TString(long long value) : m_chars(nullptr) {
  Int64ToString(value);
}
template <class T> TString<T>::TString(unsigned long long value) : m_chars(nullptr) {
  Int64ToString(static_cast<long long>(value));
}
template <class T> TString<T>::TString(double value, T const* format) : m_chars(nullptr) {
  // Without a format two decimals are written, so 1.5 becomes "1.50".
  static constexpr auto kDefault = Ascii<T>("%.2lf");
  *this = Print(format ? format : kDefault.chars, value);
}
template <class T> TString<T>::TString(float value, T const* format) : m_chars(nullptr) {
  static constexpr auto kDefault = Ascii<T>("%.2f");
  *this = Print(format ? format : kDefault.chars, static_cast<double>(value));
}

template <class T> TString<T>::~TString() {
  Release();
}

template <class T> TString<T>& TString<T>::operator=(TString const& other) {
  // Strings on the same buffer, a self-assignment included, need no work. Otherwise only the
  // reference moves and no characters are copied.
  if (m_chars != other.m_chars) {
    other.AddRef();
    Release();
    m_chars = other.m_chars;
  }
  return *this;
}

template <class T> TString<T>& TString<T>::operator=(T const* text) {
  // An empty text leads to the shared empty buffer instead of a new allocation.
  if (!text || !*text) {
    return Clear();
  }
  // The copy is made before the old buffer goes: text may lie in it.
  TakeOver(MakeChars(text, StringChars::Length(text)));
  return *this;
}

// The string lets go of its buffer, capacity included. SetEnd(0) empties it while keeping room for
// further text.
template <class T> TString<T>& TString<T>::Clear() {
  return *this = s_null;
}

template <class T> void* TString<T>::operator new(std::size_t size) {
  void* p = s_stringHeap->AllocMem(static_cast<unsigned long>(size));
  if (!p) {
    throw std::bad_alloc();
  }
  return p;
}

// Throws rather than returning null, so new expressions on either heap need no check of the
// result.
template <class T> void* TString<T>::operator new(std::size_t size, NH_Heap& heap) {
  void* p = heap.AllocMem(static_cast<unsigned long>(size));
  if (!p) {
    throw std::bad_alloc();
  }
  return p;
}

template <class T> void TString<T>::operator delete(void* p) {
  NH_Heap::FreeMem(p);
}
// The counterpart of the heap form of operator new: the language calls it when the constructor of
// an object placed in that heap throws.
template <class T> void TString<T>::operator delete(void* p, NH_Heap&) {
  NH_Heap::FreeMem(p);
}

// ---------------------------------------------------------------------------
// Numbers and conversions

template <class T> void TString<T>::LongToString(long value, T const* format) {
  if (format) {
    *this = Print(format, value);
    return;
  }
  T buffer[80];
  int const length = IntToString(static_cast<int>(value), buffer, 0, 0);
  TakeOver(MakeChars(buffer, static_cast<std::size_t>(length)));
}

template <class T> void TString<T>::LongToString(unsigned long value, T const* format) {
  if (format) {
    *this = Print(format, value);
    return;
  }
  T buffer[80];
  // The value goes through the 64-bit conversion because as an int 4294967295 would be written as
  // -1.
  int const length = ::Int64ToString(static_cast<long long>(value), buffer, 0, 0);
  TakeOver(MakeChars(buffer, static_cast<std::size_t>(length)));
}

template <class T> void TString<T>::Int64ToString(long long value) {
  T buffer[80];
  // The leading colons select the free function; without them the name would find this member.
  int const length = ::Int64ToString(value, buffer, 0, 0);
  TakeOver(MakeChars(buffer, static_cast<std::size_t>(length)));
}

template <class T> long TString<T>::StringToLong(int base) const {
  return StringChars::ToLong(m_chars, base);
}
template <class T> unsigned long TString<T>::StringToULong(int base) const {
  return StringChars::ToULong(m_chars, base);
}
template <class T> long long TString<T>::StringToLong64() const {
  return StringChars::ToInt64(m_chars);
}

// The narrow conversions share StringToLong or StringToULong and keep just the low bits, without a
// range check: to_uchar of "300" gives 44.
template <class T> char TString<T>::to_char(int base) const {
  return static_cast<char>(StringToLong(base));
}
template <class T> signed char TString<T>::to_schar(int base) const {
  return static_cast<signed char>(StringToLong(base));
}
template <class T> short TString<T>::to_short(int base) const {
  return static_cast<short>(StringToLong(base));
}
template <class T> short TString<T>::to_int16(int base) const {
  return static_cast<short>(StringToLong(base));
}
template <class T> int TString<T>::to_int32(int base) const {
  return static_cast<int>(StringToLong(base));
}
template <class T> int TString<T>::to_int(int base) const {
  return static_cast<int>(StringToLong(base));
}
template <class T> long TString<T>::to_long(int base) const {
  return StringToLong(base);
}
template <class T> unsigned char TString<T>::to_uchar(int base) const {
  return static_cast<unsigned char>(StringToULong(base));
}
template <class T> unsigned short TString<T>::to_ushort(int base) const {
  return static_cast<unsigned short>(StringToULong(base));
}
template <class T> unsigned short TString<T>::to_uint16(int base) const {
  return static_cast<unsigned short>(StringToULong(base));
}
template <class T> unsigned int TString<T>::to_uint32(int base) const {
  return static_cast<unsigned int>(StringToULong(base));
}
template <class T> unsigned int TString<T>::to_uint(int base) const {
  return static_cast<unsigned int>(StringToULong(base));
}
template <class T> unsigned long TString<T>::to_ulong(int base) const {
  return StringToULong(base);
}
template <class T> long long TString<T>::to_int64() const {
  return StringToLong64();
}
template <class T> float TString<T>::to_float() const {
  return static_cast<float>(StringChars::ToDouble(m_chars));
}
template <class T> double TString<T>::to_double() const {
  return StringChars::ToDouble(m_chars);
}
template <class T> char TString<T>::to_bool() const {
  return StringChars::ToLong(m_chars, 10) != 0 ? 1 : 0;
}

template <class T> TString<char> TString<T>::to_astr() const {
  // For the same width the result shares this string's buffer; just the other width needs a
  // conversion.
  if constexpr (std::is_same<T, char>::value) {
    return *this;
  } else {
    return TString<char>(m_chars, TLength(GetLength()));
  }
}

template <class T> TString<unsigned short> TString<T>::to_wstr() const {
  if constexpr (std::is_same<T, unsigned short>::value) {
    return *this;
  } else {
    return TString<unsigned short>(m_chars, TLength(GetLength()));
  }
}

// Converts count characters of the other width into a new buffer, through the
// system when the library code page is set or the ANSI code page is a
// double-byte one, else by widening or cutting each character.
template <class T> void TString<T>::ConvertBytes(void const* source, long count) {
  // A negative count is treated as 0 and gives an empty string.
  if (count < 0) {
    count = 0;
  }
  bool const system = IsAnsiCodePageDoubleByte() || GetCodePage() != 0;
  UINT const codePage = static_cast<UINT>(GetCodePage());
  if constexpr (std::is_same<T, unsigned short>::value) {
    char const* bytes = static_cast<char const*>(source);
    T* chars = NewChars<T>(RoundBytes(2ULL * count + 2));
    // The old buffer is released before source is read, so source must not lie in it. The
    // constructors that call this hold no buffer yet.
    TakeOver(chars);
    int length = 0;
    // The system function reports an empty input as an error, so a count of 0 skips it.
    if (count && system) {
      wchar_t* out = reinterpret_cast<wchar_t*>(chars);
      length = MultiByteToWideChar(codePage, MB_PRECOMPOSED, bytes, count, out, count);
      // UTF-8 and a few other code pages refuse every flag.
      if (!length && GetLastError() == ERROR_INVALID_FLAGS) {
        length = MultiByteToWideChar(codePage, 0, bytes, count, out, count);
      }
    } else {
      // Without the system conversion a zero character ends the text, even before count is
      // reached.
      while (length < count && bytes[length]) {
        // The cast avoids sign extension: byte 0xE9 becomes 0x00E9 and not 0xFFE9.
        chars[length] = static_cast<unsigned char>(bytes[length]);
        ++length;
      }
    }
    SetLength(static_cast<std::size_t>(length));
  } else {
    wchar_t const* wide = static_cast<wchar_t const*>(source);
    T* chars = NewChars<T>(RoundBytes(2ULL * count + 1));
    TakeOver(chars);
    int length = 0;
    if (count && system) {
      // One byte is held back for the terminator, which SetLength writes after the conversion.
      int const room = static_cast<int>(GetStringRef()->capacity - 1);
      length = WideCharToMultiByte(codePage, 0, wide, count, chars, room, nullptr, nullptr);
      // Code pages such as UTF-8 may need more than two bytes a character.
      if (!length && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        int const needed =
            WideCharToMultiByte(codePage, 0, wide, count, nullptr, 0, nullptr, nullptr);
        // The first buffer is released here, so the second attempt must write through m_chars;
        // chars no longer points to valid memory.
        TakeOver(NewChars<T>(RoundBytes(needed + 1ULL)));
        length = WideCharToMultiByte(codePage, 0, wide, count, m_chars, needed, nullptr, nullptr);
      }
    } else {
      // Only the low byte of each character is kept, and a low byte of zero ends the text, as with
      // 0x0100.
      while (length < count && (wide[length] & 0xFF)) {
        chars[length] = static_cast<char>(wide[length] & 0xFF);
        ++length;
      }
    }
    SetLength(static_cast<std::size_t>(length));
  }
}

// ---------------------------------------------------------------------------
// Concatenation

template <class T>
TSubString<T> TString<T>::Concatenate(T const* a, unsigned long lengthA, T const* b,
                                      unsigned long lengthB) {
  // The final size is known beforehand, so joining takes one allocation and no growth. The
  // overloads below measure whichever length is not given and turn the result into a string.
  std::size_t const length = static_cast<std::size_t>(lengthA) + lengthB;
  T* chars = NewChars<T>(RoundBytes((length + 1ULL) * sizeof(T)));
  CopyBytes(chars, a, lengthA * sizeof(T));
  CopyBytes(chars + lengthA, b, lengthB * sizeof(T));
  chars[length] = 0;
  RefOf(chars)->length = length;
  return TSubString<T>(chars);
}

template <class T>
TString<T> TString<T>::Concatenate(T const* a, T const* b, unsigned long lengthB) {
  return TString(Concatenate(a, static_cast<unsigned long>(StringChars::Length(a)), b, lengthB));
}

template <class T>
TString<T> TString<T>::Concatenate(T const* a, unsigned long lengthA, T const* b) {
  return TString(Concatenate(a, lengthA, b, static_cast<unsigned long>(StringChars::Length(b))));
}

template <class T> TString<T> TString<T>::Concatenate(T const* a, T const* b) {
  return TString(Concatenate(a, static_cast<unsigned long>(StringChars::Length(a)), b,
                             static_cast<unsigned long>(StringChars::Length(b))));
}

// ---------------------------------------------------------------------------
// Searching

namespace {

template <class T> T const* SearchChar(T const* text, T c, bool caseSensitive) {
  if (caseSensitive) {
    return StringChars::FindChar(text, c);
  }
  // Both sides are compared in upper case, so the searched character is converted once before the
  // loop.
  T const upper = StringChars::ToUpper(c);
  for (; *text; ++text) {
    if (StringChars::ToUpper(*text) == upper) {
      return text;
    }
  }
  return nullptr;
}

// No length check is needed: if text ends first, its terminator differs from the next prefix
// character. An empty prefix matches any text.
template <class T> bool HasPrefix(T const* text, T const* prefix, bool caseSensitive) {
  for (; *prefix; ++text, ++prefix) {
    if (caseSensitive ? *text != *prefix
                      : StringChars::ToUpper(*text) != StringChars::ToUpper(*prefix)) {
      return false;
    }
  }
  return true;
}

// Turns a pointer result into an index; the searches use -1 for nothing found.
template <class T> long PositionIn(T const* text, T const* p) {
  return p ? long(p - text) : -1;
}

} // namespace

template <class T> long TString<T>::FindFirst(T const* text, bool caseSensitive) const {
  return PositionIn(m_chars, Search(m_chars, GetLength(), text, caseSensitive));
}

template <class T> long TString<T>::FindFirst(T c, bool caseSensitive) const {
  return PositionIn(m_chars, SearchChar(m_chars, c, caseSensitive));
}

template <class T> long TString<T>::FindLast(T const* text, bool caseSensitive) const {
  if (!caseSensitive) {
    return PositionIn(m_chars, static_cast<T const*>(Strristr(m_chars, text)));
  }
  // An empty text is found at the very end, behind the last character.
  if (!*text) {
    return static_cast<long>(GetLength());
  }
  T const* last = nullptr;
  T const* const end = m_chars + GetLength();
  for (T const* p = StringChars::FindSub(m_chars, GetLength(), text); p && *p;) {
    last = p;
    // The search resumes one character after the last match, not after its end, so overlapping
    // matches count: in "aaa" the last "aa" is at 1. Next steps over whole characters, which
    // matters for double-byte text.
    T const* const from = StringChars::Next(p);
    p = StringChars::FindSub(from, static_cast<std::size_t>(end - from), text);
  }
  return PositionIn(m_chars, last);
}

template <class T> long TString<T>::FindLast(T c, bool caseSensitive) const {
  if (caseSensitive) {
    return PositionIn(m_chars, StringChars::FindLastChar(m_chars, c));
  }
  T const upper = StringChars::ToUpper(c);
  // Walks from the end, so the first hit is already the last occurrence.
  for (long i = static_cast<long>(GetLength()) - 1; i >= 0; --i) {
    if (StringChars::ToUpper(m_chars[i]) == upper) {
      return i;
    }
  }
  return -1;
}

template <class T>
long TString<T>::Find(T const* text, long start, bool caseSensitive, bool wholeWord) const {
  if (start < 0) {
    start = 0;
  }
  // A start equal to the length is allowed and searches the empty rest; only a larger one fails
  // outright.
  if (static_cast<unsigned long>(start) > GetLength()) {
    return -1;
  }
  long const findLength = static_cast<long>(StringChars::Length(text));
  T const* const end = m_chars + GetLength();
  for (T const* p = Search(m_chars + start, GetLength() - start, text, caseSensitive); p;) {
    long const position = long(p - m_chars);
    // A match refused by the whole-word test does not end the search; the loop goes on from the
    // next character.
    if (!wholeWord || IsWholeWord(m_chars, position, findLength)) {
      return position;
    }
    // A match at the terminator leaves nothing to step over, and moving on would run past the
    // buffer.
    if (!*p) {
      break;
    }
    T const* const from = caseSensitive ? StringChars::Next(p) : p + 1;
    p = Search(from, static_cast<std::size_t>(end - from), text, caseSensitive);
  }
  return -1;
}

template <class T> long TString<T>::Find(T c, long start, bool caseSensitive) const {
  if (start < 0) {
    start = 0;
  }
  if (static_cast<unsigned long>(start) > GetLength()) {
    return -1;
  }
  return PositionIn(m_chars, SearchChar(m_chars + start, c, caseSensitive));
}

template <class T> long TString<T>::FindFirstOf(T const* set) const {
  return PositionIn(m_chars, StringChars::FindAnyOf(m_chars, set));
}

template <class T> long TString<T>::FindLastOf(T const* set) const {
  for (long i = static_cast<long>(GetLength()) - 1; i >= 0; --i) {
    if (StringChars::ContainsChar(set, m_chars[i])) {
      return i;
    }
  }
  return -1;
}

template <class T> long TString<T>::FindFirstNotOf(T const* set, unsigned long start) const {
  unsigned long const length = GetLength();
  if (start >= length) {
    return -1;
  }
  // The span ends at the terminator if every character is in the set, so a position at the length
  // means nothing was found. For "  ab" and a set holding a space the result is 2.
  std::size_t const position = start + StringChars::SpanOf(m_chars + start, set);
  return position >= length ? -1 : static_cast<long>(position);
}

template <class T> long TString<T>::FindLastNotOf(T const* set) const {
  for (long i = static_cast<long>(GetLength()) - 1; i >= 0; --i) {
    if (!StringChars::ContainsChar(set, m_chars[i])) {
      return i;
    }
  }
  return -1;
}

template <class T> bool TString<T>::Contains(T c, bool caseSensitive) const {
  return FindFirst(c, caseSensitive) != -1;
}

template <class T> bool TString<T>::Contains(T const* text, bool caseSensitive) const {
  return FindFirst(text, caseSensitive) != -1;
}

template <class T> bool TString<T>::ContainsAnyOf(T const* set) const {
  return FindFirstOf(set) != -1;
}

template <class T> bool TString<T>::StartsWith(T const* text, bool caseSensitive) const {
  return HasPrefix(m_chars, text, caseSensitive);
}

// Leading blanks and tabs are skipped, and the character after the match must not be a word
// character: "  end;" starts with the token "end", while "ending" does not.
template <class T> bool TString<T>::StartsWithToken(T const* text, bool caseSensitive) const {
  static constexpr auto kBlanks = Ascii<T>(" \t");
  T const* start = m_chars + StringChars::SpanOf(m_chars, kBlanks.chars);
  if (!*start || !HasPrefix(start, text, caseSensitive)) {
    return false;
  }
  // The prefix matched in full, so this index reaches the terminator at most.
  return !StringChars::IsWordChar(start[StringChars::Length(text)]);
}

template <class T>
bool TString<T>::EndsWith(T const* text, bool caseSensitive, T const* separators) const {
  std::size_t const n = StringChars::Length(text);
  std::size_t const length = GetLength();
  if (n > length) {
    return false;
  }
  // With separators given, the character in front of the ending must be one of them, unless the
  // ending is the whole string. For "txt" and the separator ".", "my.txt" and "txt" match but
  // "mytxt" does not.
  if (separators && *separators && length > n &&
      !StringChars::InSet(separators, m_chars[length - n - 1])) {
    return false;
  }
  T const* tail = m_chars + length - n;
  if (caseSensitive) {
    return std::equal(text, text + n, tail);
  }
  return StringChars::CompareNoCase(tail, text) == 0;
}

template <class T> unsigned long TString<T>::GetNumberOf(T c) const {
  return static_cast<unsigned long>(std::count(m_chars, m_chars + GetLength(), c));
}

// ---------------------------------------------------------------------------
// Inserting

// Inserts count characters (zeros included); data must not lie in the buffer.
template <class T>
void TString<T>::InsertMemory(unsigned long pos, void const* data, unsigned long count) {
  // MakeRoom may move or free the old buffer, which is why data has to lie elsewhere. An empty
  // insertion returns early and leaves a shared buffer shared.
  if (!count) {
    return;
  }
  MakeRoom(count);
  std::size_t const length = GetStringRef()->length;
  // Any position behind the end means append; kStringEnd is passed for that purpose.
  std::size_t const at = std::min<std::size_t>(pos, length);
  if (at < length) {
    // The tail moves up to open the gap, with memmove because the ranges can overlap. Inserting
    // "cd" at 2 in "abef" moves "ef" to 4. The old terminator stays behind, and SetLength writes a
    // new one.
    std::memmove(m_chars + at + count, m_chars + at, (length - at) * sizeof(T));
  }
  CopyBytes(m_chars + at, data, count * sizeof(T));
  SetLength(length + count);
}

template <class T> void TString<T>::InsertRepeated(unsigned long pos, T c, unsigned long count) {
  if (!count) {
    return;
  }
  MakeRoom(count);
  std::size_t const length = GetStringRef()->length;
  std::size_t const at = std::min<std::size_t>(pos, length);
  if (at < length) {
    std::memmove(m_chars + at + count, m_chars + at, (length - at) * sizeof(T));
  }
  std::fill(m_chars + at, m_chars + at + count, c);
  SetLength(length + count);
}

template <class T>
void TString<T>::InsertText(unsigned long pos, T const* text, unsigned long count) {
  std::size_t const n = BoundedLength(text, count);
  // Text from this string's own buffer is copied first, because making room could free it and
  // opening the gap could shift it.
  if (PointsIntoBuffer(text)) {
    TString const copy(text, TLength(static_cast<unsigned long>(n)));
    InsertMemory(pos, copy.m_chars, static_cast<unsigned long>(n));
  } else {
    InsertMemory(pos, text, static_cast<unsigned long>(n));
  }
}

// Once the buffer is private with room, the inline append takes the character.
template <class T> TString<T>& TString<T>::AppendGrowing(T c) {
  MakeRoom(1);
  return *this += c;
}

template <class T> TString<T>& TString<T>::Insert(unsigned long pos, T c, unsigned long count) {
  InsertRepeated(pos, c, count);
  return *this;
}

template <class T>
TString<T>& TString<T>::Insert(unsigned long pos, T const* text, unsigned long count) {
  InsertText(pos, text, count);
  return *this;
}

template <class T>
TString<T>& TString<T>::Insert(unsigned long pos, TString const& s, unsigned long count) {
  // The stored length is used instead of a search for the terminator, so zeros inside s are
  // inserted too.
  unsigned long const n = std::min(count, s.GetLength());
  // Only the same object needs a copy. Another string on the same buffer holds its own reference,
  // which makes MakeRoom duplicate the buffer and leave the characters of s in place.
  if (&s == this) {
    TString const copy(s.m_chars, TLength(n));
    InsertMemory(pos, copy.m_chars, n);
  } else {
    InsertMemory(pos, s.m_chars, n);
  }
  return *this;
}

// The commonest insertion of all, another string at the end of a private
// buffer with room, takes no further call.
template <class T> TString<T>& TString<T>::Append(TString const& s) {
  TStringRef* const ref = GetStringRef();
  std::size_t const length = ref->length;
  std::size_t const count = s.GetStringRef()->length;
  // The test against s_null is needed besides the count, as writing into that buffer would change
  // the other empty strings.
  if (&s != this && ref->refCount == 1 && m_chars != s_null.m_chars &&
      ref->capacity > (length + count) * sizeof(T)) {
    CopyBytes(m_chars + length, s.m_chars, count * sizeof(T));
    SetLength(length + count);
    return *this;
  }
  return Insert(kStringEnd, s, kStringEnd);
}
template <class T> TString<T>& TString<T>::Append(T const* text) {
  return Insert(kStringEnd, text, kStringEnd);
}
template <class T> TString<T>& TString<T>::Append(T const* text, unsigned long count) {
  return Insert(kStringEnd, text, count);
}
template <class T> TString<T>& TString<T>::Append(T c, unsigned long count) {
  return Insert(kStringEnd, c, count);
}
template <class T> TString<T>& TString<T>::operator+=(TString const& s) {
  return Append(s);
}
template <class T> TString<T>& TString<T>::operator+=(T const* text) {
  return Append(text);
}
template <class T> TString<T>& TString<T>::Prepend(TString const& s) {
  return Insert(0, s, kStringEnd);
}
template <class T> TString<T>& TString<T>::Prepend(T const* text) {
  return Insert(0, text, kStringEnd);
}
template <class T> TString<T>& TString<T>::Prepend(T c, unsigned long count) {
  return Insert(0, c, count);
}

// ---------------------------------------------------------------------------
// Keeping and cutting

template <class T> TString<T>& TString<T>::KeepLeft(unsigned long n) {
  // When nothing is to be cut, the buffer stays shared. A cut shortens the length but leaves the
  // capacity as it is.
  if (n < GetLength()) {
    CopyBeforeWrite();
    SetLength(n);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::CutFrom(unsigned long pos) {
  return KeepLeft(pos);
}

template <class T> TString<T>& TString<T>::KeepRight(unsigned long n) {
  unsigned long const length = GetLength();
  if (n < length) {
    KeepRange(length - n, TLength(n));
  }
  return *this;
}

// Position and count are limited to the text, so kStringEnd as the count means up to the end.
// "abcdef" with position 2 and count 3 becomes "cde".
template <class T> TString<T>& TString<T>::KeepRange(unsigned long pos, TLength n) {
  std::size_t const length = GetLength();
  std::size_t const first = std::min<std::size_t>(pos, length);
  std::size_t const count = std::min<std::size_t>(n.value, length - first);
  if (first == 0 && count == length) {
    return *this;
  }
  // The source address is computed after this call, because it may give the string another buffer.
  CopyBeforeWrite();
  std::memmove(m_chars, m_chars + first, count * sizeof(T));
  SetLength(count);
  return *this;
}

template <class T> TString<T>& TString<T>::KeepFrom(unsigned long pos) {
  return KeepRange(pos, TLength(kStringEnd));
}

template <class T> TString<T>& TString<T>::CutLeft(unsigned long n) {
  return KeepRange(n, TLength(kStringEnd));
}

template <class T> TString<T>& TString<T>::CutRange(unsigned long pos, TLength n) {
  std::size_t const length = GetLength();
  if (pos >= length || n.value == 0) {
    return *this;
  }
  // Limiting the count first keeps pos + count from overflowing or passing the end.
  std::size_t const count = std::min<std::size_t>(n.value, length - pos);
  CopyBeforeWrite();
  // One more character is moved than text remains, so the terminator comes along and just the
  // length has to be set. Cutting 2 at position 1 of "abcdef" moves 4 characters and leaves
  // "adef".
  std::memmove(m_chars + pos, m_chars + pos + count, (length - pos - count + 1) * sizeof(T));
  GetStringRef()->length = length - count;
  return *this;
}

template <class T> TString<T>& TString<T>::CutOneChar(unsigned long pos) {
  return CutRange(pos, TLength(1));
}

template <class T> TString<T>& TString<T>::CutRight(unsigned long n) {
  unsigned long const length = GetLength();
  if (n >= length) {
    return Clear();
  }
  return KeepLeft(length - n);
}

template <class T> TString<T> TString<T>::GetRange(unsigned long pos, unsigned long n) const {
  // The result has its own buffer. A position behind the end is limited to the length and gives an
  // empty string.
  return TString(*this, TOffset(std::min(pos, GetLength())), TLength(n));
}

template <class T> TString<T> TString<T>::GetFrom(unsigned long pos) const {
  return GetRange(pos, kStringEnd);
}

template <class T> TString<T> TString<T>::GetLeft(unsigned long n) const {
  return GetRange(0, n);
}

template <class T> TString<T> TString<T>::GetRight(unsigned long n) const {
  unsigned long const length = GetLength();
  return n >= length ? GetRange(0, length) : GetRange(length - n, n);
}

// Shared by the cutting methods below. A negative match, meaning not found, changes nothing.
// atMatch puts the boundary before the matched character, otherwise it lies behind it. For "a/b/c"
// and a match at 1, keeping the front gives "a" or "a/", and keeping the rest gives "/b/c" or
// "b/c".
template <class T> TString<T>& TString<T>::CutAt(long match, bool atMatch, bool keepBefore) {
  if (match < 0) {
    return *this;
  }
  unsigned long const boundary = static_cast<unsigned long>(atMatch ? match : match + 1);
  return keepBefore ? KeepLeft(boundary) : KeepRange(boundary, TLength(kStringEnd));
}

// In this group the names with From keep what precedes the boundary and those with Until keep what
// follows it; first or last decides which match is used.
template <class T> TString<T>& TString<T>::CutFromFirstChar(T c, bool atMatch) {
  return CutAt(FindFirst(c, true), atMatch, true);
}
template <class T> TString<T>& TString<T>::CutUntilFirstChar(T c, bool atMatch) {
  return CutAt(FindFirst(c, true), atMatch, false);
}
template <class T> TString<T>& TString<T>::CutFromFirstOf(T const* set, bool atMatch) {
  return CutAt(FindFirstOf(set), atMatch, true);
}
template <class T> TString<T>& TString<T>::CutUntilFirstOf(T const* set, bool atMatch) {
  return CutAt(FindFirstOf(set), atMatch, false);
}
template <class T> TString<T>& TString<T>::CutFromLastChar(T c, bool atMatch) {
  return CutAt(FindLast(c, true), atMatch, true);
}
template <class T> TString<T>& TString<T>::CutUntilLastChar(T c, bool atMatch) {
  return CutAt(FindLast(c, true), atMatch, false);
}
template <class T> TString<T>& TString<T>::CutFromLastOf(T const* set, bool atMatch) {
  return CutAt(FindLastOf(set), atMatch, true);
}
template <class T> TString<T>& TString<T>::CutUntilLastOf(T const* set, bool atMatch) {
  return CutAt(FindLastOf(set), atMatch, false);
}

template <class T>
TString<T>& TString<T>::CutFromString(T const* text, bool caseSensitive, bool trim) {
  long const position = FindFirst(text, caseSensitive);
  // If text is not found the string stays as it is, and even trim has no effect.
  if (position >= 0) {
    static constexpr auto kBlanks = Ascii<T>(" \t");
    KeepLeft(static_cast<unsigned long>(position));
    if (trim) {
      TrimInt(kBlanks.chars, 5);
    }
  }
  return *this;
}

template <class T>
TString<T>& TString<T>::KeepAfterString(T const* text, bool caseSensitive, bool trim) {
  long const position = FindFirst(text, caseSensitive);
  if (position >= 0) {
    static constexpr auto kBlanks = Ascii<T>(" \t");
    unsigned long const length = static_cast<unsigned long>(StringChars::Length(text));
    // The match itself goes as well: "key: value" with ":" leaves " value", and trim turns that
    // into "value".
    KeepRange(static_cast<unsigned long>(position) + length, TLength(kStringEnd));
    if (trim) {
      TrimInt(kBlanks.chars, 5);
    }
  }
  return *this;
}

// Takes the first part off the string and returns it. "a,,b,c" with "," returns "a" and leaves
// "b,c", as trimming removes the whole run of separators.
template <class T> TString<T> TString<T>::SplitAtFirstOf(T const* set) {
  long const position = FindFirstOf(set);
  if (position < 0) {
    // Without a separator the result is empty and the text stays in the string, so a caller that
    // loops has to take the last part from the string itself.
    return TString();
  }
  TString first = GetLeft(static_cast<unsigned long>(position));
  first.TrimInt(set, 5);
  KeepFrom(static_cast<unsigned long>(position));
  TrimInt(set, 5);
  return first;
}

// ---------------------------------------------------------------------------
// Stripping and replacing characters

namespace {

// Keeps the characters for which drop is false; returns the new length.
template <class T, class F> std::size_t Compact(T* chars, std::size_t length, F drop) {
  // Works in place, since the write index never overtakes the read index. The buffer must be
  // private, and the caller stores the returned length.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!drop(chars[i])) {
      chars[kept++] = chars[i];
    }
  }
  chars[kept] = 0;
  return kept;
}

} // namespace

template <class T> TString<T>& TString<T>::StripChar(T c) {
  // The search comes first so that a shared buffer is not duplicated when there is nothing to
  // remove.
  if (std::find(m_chars, m_chars + GetLength(), c) == m_chars + GetLength()) {
    return *this;
  }
  CopyBeforeWrite();
  GetStringRef()->length = Compact(m_chars, GetLength(), [c](T x) { return x == c; });
  return *this;
}

template <class T> TString<T>& TString<T>::StripAnyOf(T const* set) {
  auto const drop = [set](T x) { return StringChars::ContainsChar(set, x); };
  if (std::find_if(m_chars, m_chars + GetLength(), drop) == m_chars + GetLength()) {
    return *this;
  }
  CopyBeforeWrite();
  GetStringRef()->length = Compact(m_chars, GetLength(), drop);
  return *this;
}

template <class T> TString<T>& TString<T>::ReplaceChar(T oldC, T newC) {
  // Writing a zero into the text would end it early for code that reads up to the terminator, so
  // replacing by zero removes the character instead.
  if (!newC) {
    return StripChar(oldC);
  }
  if (std::find(m_chars, m_chars + GetLength(), oldC) != m_chars + GetLength()) {
    CopyBeforeWrite();
    std::replace(m_chars, m_chars + GetLength(), oldC, newC);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::ReplaceAnyOf(T const* set, T newC) {
  if (!newC) {
    return StripAnyOf(set);
  }
  auto const match = [set](T x) { return StringChars::ContainsChar(set, x); };
  if (std::find_if(m_chars, m_chars + GetLength(), match) != m_chars + GetLength()) {
    CopyBeforeWrite();
    std::replace_if(m_chars, m_chars + GetLength(), match, newC);
  }
  return *this;
}

// Despite its name, the first occurrence.
template <class T> TString<T>& TString<T>::ReplaceLastChar(T oldC, T newC) {
  long const position = FindFirst(oldC, true);
  if (position >= 0) {
    CopyBeforeWrite();
    m_chars[position] = newC;
  }
  return *this;
}

template <class T> TString<T>& TString<T>::Replace(unsigned long pos, TLength n, T const* text) {
  // The cut below would shift or overwrite text that lies in this buffer, so it is copied
  // beforehand.
  if (PointsIntoBuffer(text)) {
    TString const copy(text);
    return Replace(pos, n, copy);
  }
  unsigned long const length = GetLength();
  // A position behind the end cuts nothing and appends. Otherwise the new text goes where the cut
  // was made: replacing 2 characters at 1 in "abcdef" by "X" gives "aXdef".
  if (pos < length) {
    CutRange(pos, n);
  }
  return Insert(std::min(pos, length), text, kStringEnd);
}

template <class T> TString<T>& TString<T>::Replace(unsigned long pos, TLength n, TString const& s) {
  if (&s == this) {
    TString const copy(true, s);
    return Replace(pos, n, copy);
  }
  unsigned long const length = GetLength();
  if (pos < length) {
    CutRange(pos, n);
  }
  return Insert(std::min(pos, length), s, kStringEnd);
}

// ---------------------------------------------------------------------------
// Trimming, delimiters, case and order

template <class T> TString<T>& TString<T>::TrimInt(T const* set, int mode) {
  if (!set || !*set) {
    return *this;
  }
  if (mode & 1) {
    std::size_t const leading = StringChars::SpanOf(m_chars, set);
    if (leading) {
      KeepRange(static_cast<unsigned long>(leading), TLength(kStringEnd));
    }
  }
  if (mode & 4) {
    std::size_t length = GetLength();
    // The last character is tested before the buffer is made private, so a string with nothing to
    // trim goes on sharing its buffer.
    if (length && StringChars::ContainsChar(set, m_chars[length - 1])) {
      CopyBeforeWrite();
      while (length && StringChars::ContainsChar(set, m_chars[length - 1])) {
        --length;
      }
      SetLength(length);
    }
  }
  return *this;
}

template <class T> TString<T>& TString<T>::Trim(T const* set) {
  return TrimInt(set, 5);
}
template <class T> TString<T>& TString<T>::TrimLeft(T const* set) {
  return TrimInt(set, 1);
}
template <class T> TString<T>& TString<T>::TrimRight(T const* set) {
  return TrimInt(set, 4);
}
template <class T> TString<T>& TString<T>::TrimLeft(T c) {
  // The character becomes a set of one with its terminator; a c of 0 therefore makes an empty set
  // and trims nothing.
  T const set[2] = {c, 0};
  return TrimInt(set, 1);
}
template <class T> TString<T>& TString<T>::TrimRight(T c) {
  T const set[2] = {c, 0};
  return TrimInt(set, 4);
}

template <class T> TString<T>& TString<T>::EnsureLastCharIs(T c) {
  if (IsEmpty() || GetLastChar() != c) {
    Insert(kStringEnd, c, 1);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::EnsureLastCharIs(T const* set) {
  // Any character of the set is accepted at the end, but when one has to be added it is the first
  // of the set.
  if (set && *set && (IsEmpty() || !StringChars::ContainsChar(set, GetLastChar()))) {
    Insert(kStringEnd, set[0], 1);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::EnsureFirstCharIs(T c) {
  if (IsEmpty() || GetFirstChar() != c) {
    Insert(0, c, 1);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::EnsureFirstCharIs(T const* set) {
  if (set && *set && (IsEmpty() || !StringChars::ContainsChar(set, GetFirstChar()))) {
    Insert(0, set[0], 1);
  }
  return *this;
}

// The opening character goes in first, so the string is not empty when its last character is read.
// With parentheses "a" and "(a" both become "(a)", and an empty string becomes "()".
template <class T> TString<T>& TString<T>::SetDelimiters(T open, T close) {
  if (IsEmpty() || GetFirstChar() != open) {
    Insert(0, open, 1);
  }
  if (GetLastChar() != close) {
    Insert(kStringEnd, close, 1);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::SetBraces(T open, T close) {
  return SetDelimiters(open, close);
}

template <class T> TString<T>& TString<T>::SetDelimiters(T const* set) {
  if (!set || !*set) {
    return *this;
  }
  if (IsEmpty() || !StringChars::ContainsChar(set, GetFirstChar())) {
    Insert(0, set[0], 1);
  }
  if (!StringChars::ContainsChar(set, GetLastChar())) {
    Insert(kStringEnd, set[0], 1);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::SetQuotes() {
  static constexpr auto kQuote = Ascii<T>("\"");
  return SetDelimiters(kQuote.chars);
}

template <class T> TString<T>& TString<T>::RemoveQuotes() {
  static constexpr auto kQuote = Ascii<T>("\"");
  // Removes whole runs of quotes at either end, not just one matching pair.
  return TrimInt(kQuote.chars, 5);
}

template <class T> TString<T> TString<T>::Quoted() const {
  // The copy shares the buffer until SetQuotes has something to insert, so this string is not
  // changed.
  TString copy(*this);
  copy.SetQuotes();
  return copy;
}

template <class T> TString<T>& TString<T>::MakeUpper() {
  // An empty string returns before the copy and can stay on the shared empty buffer.
  if (!IsEmpty()) {
    CopyBeforeWrite();
    StringChars::MakeUpper(m_chars);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::MakeLower() {
  if (!IsEmpty()) {
    CopyBeforeWrite();
    StringChars::MakeLower(m_chars);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::MakeCapital() {
  MakeLower();
  if (!IsEmpty()) {
    // Writing directly is allowed here because MakeLower has just made the buffer of a non-empty
    // string private.
    m_chars[0] = StringChars::ToUpper(m_chars[0]);
  }
  return *this;
}

template <class T> TString<T>& TString<T>::Inverse() {
  if (GetLength() > 1) {
    CopyBeforeWrite();
    // Reverses single character units, so the two bytes of a double-byte character change places
    // as well.
    std::reverse(m_chars, m_chars + GetLength());
  }
  return *this;
}

// The template bodies above are compiled for these two widths, the same ones for which s_null is
// defined.
template class TString<char>;
template class TString<unsigned short>;
