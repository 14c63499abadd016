// Reference-counted, copy-on-write texts of 8-bit characters (the process's ANSI
// code page) and of 16-bit characters (UTF-16). A string is one pointer to the
// characters of a buffer from "StringHeap", whose header (TStringRef) lies just
// before them; copies share the buffer until one of them changes its text.
#ifndef FOUNDATION_TEXT_TSTRING_H
#define FOUNDATION_TEXT_TSTRING_H

#include "foundation/BascorApi.h"
#include "foundation/memory/NH_Heap.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

class TRandomizer;

// The heap of every string buffer and of string objects made with new.
BASCOR_API extern NH_Heap* s_stringHeap;

// As a position: the end of the text; as a count: all characters.
constexpr unsigned long kStringEnd = 0x7FFFFFFFUL;

// The header of a string buffer: 12 bytes on every target, so that a short
// text's block stays small (buffers are bounded well below 4 GB).
struct TStringRef {
  std::uint32_t length;   // characters before the terminator
  std::uint32_t capacity; // bytes after the header, terminator included; a multiple of 8
  std::uint32_t refCount; // strings that point to this buffer
};
static_assert(sizeof(TStringRef) == 12, "the string header is three 32-bit fields");

// Argument records: they only select overloads.
struct TLength {
  explicit TLength(unsigned long n) : value(n) {}
  unsigned long value;
};
struct TOffset {
  explicit TOffset(unsigned long n) : value(n) {}
  unsigned long value;
};
struct TCount {
  explicit TCount(unsigned long n) : value(n) {}
  unsigned long value;
};

// The characters of a freshly made buffer (count 1), handed to a string that
// takes it over without changing the count.
template <class T> struct TSubString {
  explicit TSubString(T* c) : chars(c) {}
  T* chars;
};

// Characters of set are replaced by replacement, or removed when it is 0.
template <class T> struct TCharFilter {
  TCharFilter(T const* s, T r) : set(s), reserved{0, 0}, replacement(r) {}
  T const* set;
  T reserved[2]; // not read by the strings
  T replacement;
};

template <class T> struct TStringOtherChar;
template <> struct TStringOtherChar<char> { typedef unsigned short Type; };
template <> struct TStringOtherChar<unsigned short> { typedef char Type; };

// Confirms one replacement: the occurrence's position and length, its 0-based
// line and column; false keeps the occurrence.
typedef bool (*TReplaceConfirm)(long position, long findLength, long line, long column, void* user);

template <class T> class BASCOR_API TString {
public:
  typedef T CharType;
  typedef typename TStringOtherChar<T>::Type OtherCharType;

  TString() : m_chars(s_null.m_chars) { AddRef(); }
  TString(std::nullptr_t) : TString() {}
  TString(T const* text);
  TString(T const* text, TLength n);
  TString(TString const& other) : m_chars(other.m_chars) { AddRef(); }
  // A moved-from string is empty, as after Clear().
  TString(TString&& other) noexcept : m_chars(other.m_chars) {
    other.m_chars = s_null.m_chars;
    other.AddRef();
  }
  TString(bool deep, TString const& other);
  TString(TString const& other, TOffset offset, TLength n);
  explicit TString(TLength n);
  TString(T c, TCount n);
  TString(T const* first, T const* second);
  TString(T const* text, TCharFilter<T> const& filter);
  // Conversions from the other width through the library code page.
  TString(OtherCharType const* text);
  TString(OtherCharType const* text, TLength n);
  explicit TString(short value, T const* format = nullptr);
  explicit TString(int value, T const* format = nullptr);
  explicit TString(long value, T const* format = nullptr);
  explicit TString(unsigned short value, T const* format = nullptr);
  explicit TString(unsigned int value, T const* format = nullptr);
  explicit TString(unsigned long value, T const* format = nullptr);
  // Both take the value as signed.
  explicit TString(long long value);
  explicit TString(unsigned long long value);
  explicit TString(double value, T const* format = nullptr);
  explicit TString(float value, T const* format = nullptr);
  ~TString();

  TString& operator=(TString const& other);
  // The other string takes this one's old text, which it drops when it goes:
  // a temporary's buffer changes hands without a count or a copy.
  TString& operator=(TString&& other) noexcept {
    T* const chars = m_chars;
    m_chars = other.m_chars;
    other.m_chars = chars;
    return *this;
  }
  TString& operator=(T const* text);
  TString& Clear();

  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, NH_Heap& heap);
  static void operator delete(void* p);
  static void operator delete(void* p, NH_Heap& heap);

  // Direct access. The writing forms do not make the buffer private: call
  // CopyBeforeWrite() (or Buffer()) first, or every sharing string changes.
  operator T const*() const { return m_chars; }
  T const* c_str() const { return m_chars; }
  T const* c_end() const { return m_chars + GetStringRef()->length; }
  unsigned long GetLength() const { return static_cast<unsigned long>(GetStringRef()->length); }
  bool IsEmpty() const { return m_chars[0] == 0; }
  bool operator!() const { return IsEmpty(); }
  // Through the pointer conversion these would compare buffers, not texts:
  // equality of texts goes through AreEqual.
  friend bool operator==(TString const&, TString const&) = delete;
  friend bool operator!=(TString const&, TString const&) = delete;
  friend bool operator==(TString const&, T const*) = delete;
  friend bool operator!=(TString const&, T const*) = delete;
  friend bool operator==(T const*, TString const&) = delete;
  friend bool operator!=(T const*, TString const&) = delete;
  template <class I, class = std::enable_if_t<std::is_integral<I>::value>>
  T operator[](I index) const {
    return m_chars[index];
  }
  template <class I, class = std::enable_if_t<std::is_integral<I>::value>> T& operator[](I index) {
    return m_chars[index];
  }
  T GetChar(int index) const { return m_chars[index]; }
  T GetFirstChar() const { return m_chars[0]; }
  T GetLastChar() const { return IsEmpty() ? T(0) : m_chars[GetStringRef()->length - 1]; }
  T const* At(int index) const { return m_chars + index; }
  T* At(int index) { return m_chars + index; }
  TString& SetChar(int index, T c) {
    m_chars[index] = c;
    return *this;
  }
  TStringRef* GetStringRef() const {
    return reinterpret_cast<TStringRef*>(reinterpret_cast<char*>(m_chars) - sizeof(TStringRef));
  }

  TString<char> to_astr() const;
  TString<unsigned short> to_wstr() const;

  // Number conversions by the C runtime, from the start of the text.
  char to_char(int base = 10) const;
  signed char to_schar(int base = 10) const;
  short to_short(int base = 10) const;
  short to_int16(int base = 10) const;
  int to_int32(int base = 10) const;
  int to_int(int base = 10) const;
  long to_long(int base = 10) const;
  unsigned char to_uchar(int base = 10) const;
  unsigned short to_ushort(int base = 10) const;
  unsigned short to_uint16(int base = 10) const;
  unsigned int to_uint32(int base = 10) const;
  unsigned int to_uint(int base = 10) const;
  unsigned long to_ulong(int base = 10) const;
  long long to_int64() const;
  float to_float() const;
  double to_double() const;
  char to_bool() const;

  // Buffer access.
  void CopyBeforeWrite();
  T* Buffer();
  void EnsureBufferSize(unsigned long n);
  // A negative end recounts the length up to the first zero character.
  void SetEnd(int end);
  TString& FreeUnusedMemory();
  static long RoundBufferSize(long n);

  static TSubString<T> Concatenate(T const* a, unsigned long lengthA, T const* b,
                                   unsigned long lengthB);
  static TString Concatenate(T const* a, T const* b, unsigned long lengthB);
  static TString Concatenate(T const* a, unsigned long lengthA, T const* b);
  static TString Concatenate(T const* a, T const* b);

  friend TString operator+(TString const& a, TString const& b) {
    return TString(Concatenate(a.m_chars, a.GetLength(), b.m_chars, b.GetLength()));
  }
  friend TString operator+(TString const& a, T const* b) {
    return Concatenate(a.m_chars, a.GetLength(), b);
  }
  friend TString operator+(T const* a, TString const& b) {
    return Concatenate(a, b.m_chars, b.GetLength());
  }

  // Searching. Positions are -1 when nothing is found.
  long FindFirst(T const* text, bool caseSensitive = true) const;
  long FindFirst(T c, bool caseSensitive = true) const;
  long FindLast(T const* text, bool caseSensitive = true) const;
  long FindLast(T c, bool caseSensitive = true) const;
  long Find(T const* text, long start, bool caseSensitive = true, bool wholeWord = false) const;
  long Find(T c, long start, bool caseSensitive = true) const;
  long FindFirstOf(T const* set) const;
  long FindLastOf(T const* set) const;
  long FindFirstNotOf(T const* set, unsigned long start = 0) const;
  long FindLastNotOf(T const* set) const;
  bool Contains(T c, bool caseSensitive = true) const;
  bool Contains(T const* text, bool caseSensitive = true) const;
  bool ContainsAnyOf(T const* set) const;
  bool StartsWith(T const* text, bool caseSensitive = true) const;
  bool StartsWithToken(T const* text, bool caseSensitive = true) const;
  bool EndsWith(T const* text, bool caseSensitive = true, T const* separators = nullptr) const;
  unsigned long GetNumberOf(T c) const;

  // Inserting; positions beyond the length are taken as the length.
  TString& Insert(unsigned long pos, T c, unsigned long count = 1);
  TString& Insert(unsigned long pos, T const* text, unsigned long count = kStringEnd);
  TString& Insert(unsigned long pos, TString const& s, unsigned long count = kStringEnd);
  TString& Append(TString const& s);
  TString& Append(T const* text);
  TString& Append(T const* text, unsigned long count);
  TString& Append(T c, unsigned long count = 1);
  TString& operator+=(TString const& s);
  TString& operator+=(T const* text);
  // The commonest append, compiled into the callers: a private buffer with
  // room takes the character straight away.
  TString& operator+=(T c) {
    // Read once: the character writes below could otherwise be taken to
    // change the pointer, which would then be read again.
    T* const chars = m_chars;
    TStringRef* const ref = reinterpret_cast<TStringRef*>(chars) - 1;
    std::uint32_t const length = ref->length;
    if (ref->capacity <= (length + 1) * sizeof(T) || ref->refCount != 1 ||
        chars == s_null.m_chars) {
      return AppendGrowing(c);
    }
    ref->length = length + 1;
    chars[length] = c;
    chars[length + 1] = 0;
    return *this;
  }
  TString& Prepend(TString const& s);
  TString& Prepend(T const* text);
  TString& Prepend(T c, unsigned long count = 1);

  // Keeping and cutting by position.
  TString& KeepLeft(unsigned long n);
  TString& CutFrom(unsigned long pos);
  TString& KeepRight(unsigned long n);
  TString& KeepRange(unsigned long pos, TLength n);
  TString& KeepFrom(unsigned long pos);
  TString& CutLeft(unsigned long n);
  TString& CutRange(unsigned long pos, TLength n);
  TString& CutOneChar(unsigned long pos);
  TString& CutRight(unsigned long n);
  TString GetRange(unsigned long pos, unsigned long n) const;
  TString GetFrom(unsigned long pos) const;
  TString GetLeft(unsigned long n) const;
  TString GetRight(unsigned long n) const;

  // Cutting at a match: CutFrom... keeps what lies before the boundary,
  // CutUntil... what lies from it on. The boundary is the match itself when
  // atMatch is true, else the character after it.
  TString& CutFromFirstChar(T c, bool atMatch = true);
  TString& CutUntilFirstChar(T c, bool atMatch = true);
  TString& CutFromFirstOf(T const* set, bool atMatch = true);
  TString& CutUntilFirstOf(T const* set, bool atMatch = true);
  TString& CutFromLastChar(T c, bool atMatch = true);
  TString& CutUntilLastChar(T c, bool atMatch = true);
  TString& CutFromLastOf(T const* set, bool atMatch = true);
  TString& CutUntilLastOf(T const* set, bool atMatch = true);
  TString& CutFromString(T const* text, bool caseSensitive = true, bool trim = false);
  TString& KeepAfterString(T const* text, bool caseSensitive = true, bool trim = false);
  TString SplitAtFirstOf(T const* set);

  // Stripping and replacing characters.
  TString& StripChar(T c);
  TString& StripAnyOf(T const* set);
  TString& ReplaceChar(T oldC, T newC);
  TString& ReplaceAnyOf(T const* set, T newC);
  // Replaces the first occurrence of oldC, searched from the start as
  // FindFirst does (the name notwithstanding); nothing when there is none.
  TString& ReplaceLastChar(T oldC, T newC);
  TString& Replace(unsigned long pos, TLength n, T const* text);
  TString& Replace(unsigned long pos, TLength n, TString const& s);

  TString& Trim(T const* set);
  TString& TrimLeft(T const* set);
  TString& TrimRight(T const* set);
  TString& TrimLeft(T c);
  TString& TrimRight(T c);

  // First and last characters, delimiters and quotes: each end gets at most
  // one character, and only when it is missing.
  TString& EnsureLastCharIs(T c);
  TString& EnsureLastCharIs(T const* set);
  TString& EnsureFirstCharIs(T c);
  TString& EnsureFirstCharIs(T const* set);
  TString& SetDelimiters(T open, T close);
  TString& SetBraces(T open, T close);
  TString& SetDelimiters(T const* set);
  TString& SetQuotes();
  TString& RemoveQuotes();
  TString Quoted() const;

  TString& MakeUpper();
  TString& MakeLower();
  TString& MakeCapital();
  TString& Inverse();

  // Formatting with the C runtime's printf rules. The results are not limited
  // to a work area: longer texts get a larger buffer.
  TString& Format(T const* format, ...);
  TString& FormatV(T const* format, va_list args);
  // Prints at most size characters straight into the buffer.
  TString& Format(int size, T const* format, ...);
  TString& FormatV(int size, T const* format, va_list args);
  // Groups by three with blanks: 1234567 becomes 1 234 567.
  TString& SetNiceInteger();
  // Appends the value, zero-padded to the digits of maxValue, through format
  // ("(%s)" when null).
  TString& AddCount(long value, long maxValue, T const* format = nullptr);
  TString& Randomize(TRandomizer& random, int minLength, int maxLength,
                     T const* alphabet = nullptr);
  unsigned long GetHashValue(bool caseSensitive = true) const;
  // Replaces every occurrence of find; returns the number replaced. An empty
  // find replaces nothing.
  long Replace(T const* find, T const* replaceWith, bool caseSensitive = true,
               bool wholeWord = false, TReplaceConfirm confirm = nullptr, void* user = nullptr);

  // Extensions of file-name-like texts: the separators are "\" and "/". known
  // is a list such as "wav|aif|aiff"; a list holding "*" stands for any.
  TString GetExtension(T const* known = nullptr) const;
  TString& RemoveExtension(T const* known = nullptr);
  TString& SetExtension(T const* newExtension, T const* known = nullptr);

  // The shared empty string.
  static TString s_null;

protected:
  explicit TString(TStringRef* ref) : m_chars(reinterpret_cast<T*>(ref + 1)) {}
  void LongToString(long value, T const* format);
  void LongToString(unsigned long value, T const* format);
  void Int64ToString(long long value);
  long StringToLong(int base) const;
  unsigned long StringToULong(int base) const;
  long long StringToLong64() const;
  TStringRef* DuplicateBuffer(unsigned long minLength);

private:
  explicit TString(TSubString<T> s) : m_chars(s.chars) {}
  explicit TString(int* chars) : m_chars(reinterpret_cast<T*>(chars)) {}

  // Counts change with plain instructions: a buffer and the strings sharing it
  // belong to one thread at a time. The empty buffer is the exception, counted
  // by every thread, so it always counts as shared and no count frees it.
  void AddRef() const { ++GetStringRef()->refCount; }
  bool IsShared() const { return GetStringRef()->refCount > 1 || m_chars == s_null.m_chars; }
  static void DropRef(TStringRef* ref);
  void Release();
  void TakeOver(T* chars);
  TStringRef* ReallocBuffer(long size);
  void MakeRoom(std::size_t bytes);
  // The character at the end after the buffer has been made private and
  // grown: the rare case of operator+=.
  TString& AppendGrowing(T c);
  void InsertMemory(unsigned long pos, void const* data, unsigned long count);
  void InsertRepeated(unsigned long pos, T c, unsigned long count);
  void InsertText(unsigned long pos, T const* text, unsigned long count);
  void SetLength(std::size_t length);
  bool PointsIntoBuffer(T const* text) const;
  TString& TrimInt(T const* set, int mode);
  TString& CutAt(long match, bool atMatch, bool keepBefore);
  bool ExtensionMatches(std::size_t dot, T const* known) const;
  long LastDotOfExtension() const;
  void ConvertBytes(void const* source, long count);

  T* m_chars;
};

// Case-insensitive substring search: the first occurrence (an empty find gives
// text) and the last one (overlapping occurrences count); null when none.
BASCOR_API char* Stristr(char const* text, char const* find);
BASCOR_API char* Strristr(char const* text, char const* find);
BASCOR_API unsigned short* Stristr(unsigned short const* text, unsigned short const* find);
BASCOR_API unsigned short* Strristr(unsigned short const* text, unsigned short const* find);

// The size with two decimals and its unit: 1536 gives "1.50 KB".
BASCOR_API TString<char> ByteSizeToString(double size);

template <> BASCOR_API TString<char> TString<char>::s_null;
template <> BASCOR_API TString<unsigned short> TString<unsigned short>::s_null;

extern template class TString<char>;
extern template class TString<unsigned short>;

#endif
