/*
 * Text helpers for zero-terminated arrays of 8-bit and 16-bit characters. Templates in the unnamed
 * namespace hold the shared algorithms, and the exported overloads mostly just pick the width,
 * leaving search, case and length to StringChars. Splitting runs through one path: a splitter
 * finds the pieces, AddPiece trims and filters them, and an adder appends them to an array or a
 * list. The clipboard and console functions call Windows directly. The one piece of shared
 * changing state is the line feed counter behind printf_nl, which has no lock.
 */
#include "foundation/text/StringUtilities.h"

#include "foundation/core/TArray.h"
#include "foundation/core/TFlexList.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/text/LString.h"
#include "foundation/text/StringChars.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <vector>
#include <windows.h>

namespace {

// The loop stops at the first difference or at the end of a, so the last comparison decides: "ab"
// against "abc" stops at index 2 and compares 0 with 'c', which is unequal. Neither pointer may be
// null.
template <class T> bool Equal(T const* a, T const* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Size counts the terminator: size 4 turns "hello" into "hel". With size 0 there is no room even
// for the terminator, so dest stays untouched.
template <class T> T* CopyBounded(T* dest, T const* src, unsigned long size) {
  if (!size) {
    return dest;
  }
  unsigned long i = 0;
  // The bound is tested before src[i] is read, so src needs no terminator within its first size -
  // 1 characters.
  for (; i + 1 < size && src[i]; ++i) {
    dest[i] = src[i];
  }
  dest[i] = 0;
  return dest;
}

// Copies by count and does not look for a terminator in src, so zero characters are copied too and
// src must have n readable characters. A count equal to size still loses one character to the
// terminator: size 4 and count 4 copy 3.
template <class T> int Make(T* dest, unsigned int size, T const* src, unsigned int count) {
  if (!size) {
    return 0;
  }
  unsigned int const n = count < size ? count : size - 1;
  std::memcpy(dest, src, n * sizeof(T));
  dest[n] = 0;
  return static_cast<int>(n);
}

// Returns the address of the terminator it wrote, so the next call can append there without
// measuring the text again: StrcpyEx(StrcpyEx(buffer, "ab"), "cd") leaves "abcd". There is no
// bound; dest must have room.
template <class T> T* CopyEx(T* dest, T const* src) {
  while ((*dest = *src) != 0) {
    ++dest;
    ++src;
  }
  return dest;
}

template <class T> T* NewDuplicate(T const* src) {
  std::size_t const length = src ? StringChars::Length(src) : 0;
  T* copy = new T[length + 1];
  if (length) {
    std::memcpy(copy, src, length * sizeof(T));
  }
  copy[length] = 0;
  return copy;
}

// Searching for 0 gives 0, as the loop ends at the terminator before comparing it.
template <class T> int CountOf(T const* text, T c) {
  int count = 0;
  for (; *text; ++text) {
    if (*text == c) {
      ++count;
    }
  }
  return count;
}

// After each match the search resumes behind it, so matches do not overlap: "aa" is counted twice
// in "aaaa", at 0 and 2.
template <class T> int CountSubs(T const* text, T const* sub) {
  std::size_t const length = StringChars::Length(sub);
  // An empty sub must leave here: FindSub would find it at once every time and p + 0 would never
  // advance.
  if (!*text || !length) {
    return 0;
  }
  int count = 0;
  for (T const* p = StringChars::FindSub(text, sub); p; p = StringChars::FindSub(p + length, sub)) {
    ++count;
  }
  return count;
}

// Scans forward to the end and remembers the latest hit, which spares measuring the text first.
// The result is an index in characters of T, bytes for the 8-bit form.
template <class T> long LastOf(T const* text, T const* chars) {
  long last = -1;
  for (long i = 0; text[i]; ++i) {
    if (StringChars::ContainsChar(chars, text[i])) {
      last = i;
    }
  }
  return last;
}

// Narrows the half-open range [first, end) and returns a pointer into text, so the result is not
// terminated at its new end and is only usable together with *length. With flags 5, blanks are cut
// from "  ab " as first = 2 and end = 4, a length of 2.
template <class T>
T const* Trimmed(T const* text, int textLength, int* length, T const* trimChars, int flags) {
  int first = 0;
  int end = textLength;
  if (flags & 1) {
    while (first < end && StringChars::ContainsChar(trimChars, text[first])) {
      ++first;
    }
  }
  if (flags & 4) {
    // The end > first test keeps the two loops from crossing: a text made of trimChars alone ends
    // with length 0.
    while (end > first && StringChars::ContainsChar(trimChars, text[end - 1])) {
      --end;
    }
  }
  *length = end - first;
  return text + first;
}

template <class T> unsigned int ReplaceAll(T* text, T from, T to) {
  unsigned int count = 0;
  for (; *text; ++text) {
    if (*text == from) {
      *text = to;
      ++count;
    }
  }
  return count;
}

// Makes one full pass over text for each character of from, so the cost is the product of both
// lengths.
template <class T> unsigned int ReplaceEach(T* text, T const* from, T to) {
  unsigned int count = 0;
  for (; *from; ++from) {
    count += ReplaceAll(text, *from, to);
  }
  return count;
}

template <class T> void Reverse(T* text) {
  std::reverse(text, text + StringChars::Length(text));
}

// The byte is sign-extended, whatever the signedness of plain char: with a 32-bit long, 0xE9
// becomes 0xFFFFFFE9. Changing this would change the hash of every text with bytes from 0x80 up.
// The cast to unsigned char is needed because toupper does not accept other negative values than
// EOF.
unsigned long CharCode(char c, bool caseSensitive) {
  int const byte =
      caseSensitive ? static_cast<unsigned char>(c) : std::toupper(static_cast<unsigned char>(c));
  return static_cast<unsigned long>(static_cast<long>(static_cast<signed char>(byte)));
}

// 16-bit characters are zero-extended, so a text beyond ASCII need not hash alike in both widths.
unsigned long CharCode(unsigned short c, bool caseSensitive) {
  return caseSensitive ? c : static_cast<unsigned short>(std::towupper(c));
}

// Each step shifts the hash by four bits and adds a character: "ab" with case gives 97, then 97 *
// 16 + 98 = 1650, and modulo 100 leaves 50. With a length of 0 or more, zero characters are hashed
// like others and text needs no terminator.
template <class T>
unsigned long ElfHash(T const* text, long length, unsigned long modulo, bool caseSensitive) {
  if (length < 0) {
    length = static_cast<long>(StringChars::Length(text));
  }
  unsigned long h = 0;
  for (long i = 0; i < length; ++i) {
    h = (h << 4) + CharCode(text[i], caseSensitive);
    // The top four of 32 bits are folded into bits 4 to 7 and then cleared. That keeps h below
    // 2^28, so the next shift by four loses nothing.
    unsigned long const top = h & 0xF0000000UL;
    if (top) {
      h ^= top >> 24;
      h &= ~top;
    }
  }
  // A modulo of 0 would divide by zero: the hash is given unreduced.
  return modulo ? h % modulo : h;
}

// Anything but a digit separates numbers, and leading zeros vanish: "12-3, 007" gives 12, 3 and 7.
// The vector gathers them first because their number is unknown until the text has been read.
template <class T> int* ToIntArray(T const* text, int* count) {
  std::vector<int> values;
  for (T const* p = text; *p;) {
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    // Runs too long for an int stop at its largest value.
    long long value = 0;
    // Limiting after every digit keeps value * 10 + 9 well inside a long long, while the rest of
    // an overlong run is still consumed as part of the same number.
    for (; *p >= '0' && *p <= '9'; ++p) {
      value = std::min<long long>(value * 10 + (*p - '0'), INT_MAX);
    }
    values.push_back(static_cast<int>(value));
  }
  *count = static_cast<int>(values.size());
  int* array = static_cast<int*>(
      NH_Heap::Default().AllocMem(static_cast<unsigned long>(values.size() * sizeof(int))));
  // When AllocMem gives null the copy is skipped and null is returned, although *count already
  // holds the number found; callers must test the pointer as well.
  if (array && !values.empty()) {
    std::memcpy(array, values.data(), values.size() * sizeof(int));
  }
  return array;
}

template <class T> TString<T> FromIntArray(int const* values, int count, T separator) {
  TString<T> text;
  for (int i = 0; i < count; ++i) {
    // Testing i keeps a separator from preceding the first value. A count of 0 or less gives the
    // empty text.
    if (i && separator) {
      text += separator;
    }
    text += TString<T>(values[i]);
  }
  return text;
}

// The system runtime's formatting of both widths.
int Format(char* dest, char const* format, ...) {
  va_list args;
  va_start(args, format);
  int const length = __ms_vsprintf(dest, format, args);
  va_end(args);
  return length;
}

// The 16-bit overload formats into a narrow buffer and widens byte by byte, so the templates below
// can share their char format strings. It suits short results only: callers add the returned
// length to their output position, which is right only while the text fits in narrow.
int Format(unsigned short* dest, char const* format, ...) {
  char narrow[64];
  va_list args;
  va_start(args, format);
  int const length = _vsnprintf(narrow, sizeof narrow - 1, format, args);
  va_end(args);
  // _vsnprintf writes no terminator when the text fills its limit; this one guarantees that the
  // widening loop ends.
  narrow[sizeof narrow - 1] = 0;
  for (int i = 0;; ++i) {
    dest[i] = static_cast<unsigned char>(narrow[i]);
    if (!narrow[i]) {
      break;
    }
  }
  return length;
}

// The width comes from maximum, not from value: for 250 the limit grows from 9 to 99 to 999,
// giving 3 digits and "%03d", so 7 becomes "007". A value with more digits than that is printed in
// full.
template <class T> void ZeroJustified(T* dest, long value, long maximum) {
  // Indexed by the number of digits. Digits starts at 1, so entry 0 only fills the place, and one
  // digit needs no padding.
  static char const* const kFormats[] = {"%d",   "%d",   "%02d", "%03d", "%04d",
                                         "%05d", "%06d", "%07d", "%08d", "%09d"};
  int digits = 1;
  for (long limit = 9; maximum > limit && digits < 10; limit = limit * 10 + 9) {
    ++digits;
  }
  Format(dest, digits < 10 ? kFormats[digits] : "%d", value);
}

// Units that are zero are left out and each unit but the milliseconds carries a trailing space.
// Without precise, 3723600 ms is rounded up by 500 to 3724100 and gives "1h 2mn 4s ".
template <class T> void TimeText(T* dest, long milliseconds, int precise) {
  T* out = dest;
  if (milliseconds == 0) {
    Format(out, "0 ms");
    return;
  }
  // Adding half a second before the divisions makes their truncation round to the nearest second,
  // with the carry reaching minutes and hours by itself.
  long const rounded = precise ? milliseconds : milliseconds + 500;
  long const hours = rounded / 3600000;
  long const minutes = rounded % 3600000 / 60000;
  long const seconds = rounded % 60000 / 1000;
  bool written = false;
  if (hours >= 1) {
    out += Format(out, "%ih ", static_cast<int>(hours));
    written = true;
  }
  if (minutes >= 1) {
    out += Format(out, "%imn ", static_cast<int>(minutes));
    written = true;
  }
  // Taken before the seconds are written, so that milliseconds follow the seconds only in
  // durations below a minute: 12345 gives "12s 345ms", but 62345 gives "1mn 2s " even with
  // precise.
  bool const hoursOrMinutes = written;
  if (seconds >= 1) {
    out += Format(out, "%is ", static_cast<int>(seconds));
    written = true;
  }
  if (!written) {
    // Nothing else to show: the duration itself, not its rounded form.
    Format(out, "%ims", static_cast<int>(milliseconds % 1000));
  } else if (precise && !hoursOrMinutes) {
    Format(out, "%ims", static_cast<int>(rounded % 1000));
  } else {
    *out = 0;
  }
}

// Line feeds that PrintLineFeeds has printed since printf_nl last printed a text. Output written
// to the console by other means is not counted.
long s_lineFeedsSinceText = 0;

bool IsBlank(unsigned short c) {
  return c == ' ' || c == '\t';
}

// Adds the piece [begin, end), trimmed of blanks and TABs when asked; empty
// pieces only with keepEmpty.
template <class T, class Add>
void AddPiece(T const* begin, T const* end, bool trim, bool keepEmpty, Add add) {
  if (trim) {
    while (begin < end && IsBlank(static_cast<unsigned short>(*begin))) {
      ++begin;
    }
    while (end > begin && IsBlank(static_cast<unsigned short>(end[-1]))) {
      --end;
    }
  }
  // Tested after trimming, so a piece of blanks alone counts as empty when trim is set. Pieces are
  // passed with a length because they lie inside the source text and have no terminator of their
  // own.
  if (end > begin || keepEmpty) {
    add(begin, static_cast<unsigned long>(end - begin));
  }
}

// Splits at single characters of the set. "a,,b" gives "a" and "b" without keepEmpty, and "a", ""
// and "b" with it. A null or empty text adds nothing in either case.
template <class T, class Add>
void Explode(T const* text, T const* separators, bool trim, bool keepEmpty, Add add) {
  if (!text || !*text) {
    return;
  }
  if (!separators || !*separators) {
    // Each round steps over a terminator and reads the character behind it, so text must really
    // end with two NULs. The first empty entry ends the list, even with keepEmpty.
    for (T const* p = text; *p;) {
      T const* end = p + StringChars::Length(p);
      AddPiece(p, end, trim, keepEmpty, add);
      p = end + 1;
    }
    return;
  }
  T const* p = text;
  for (;;) {
    if (!keepEmpty) {
      while (*p && StringChars::InSet(separators, *p)) {
        ++p;
      }
      if (!*p) {
        return;
      }
    }
    T const* end = p;
    // The end of the text is tested first because InSet must not be given 0.
    while (*end && !StringChars::InSet(separators, *end)) {
      ++end;
    }
    AddPiece(p, end, trim, keepEmpty, add);
    if (!*end) {
      return;
    }
    p = end + 1;
    if (!*p) {
      // A final separator ends an empty last piece.
      AddPiece(p, p, trim, keepEmpty, add);
      return;
    }
  }
}

// Splits at the whole separator, without skipping runs: "a----b" at "--" gives "a", "" and "b"
// with keepEmpty.
template <class T, class Add>
void ExplodeWhole(T const* text, T const* separator, bool trim, bool keepEmpty, Add add) {
  if (!text) {
    return;
  }
  T const* textEnd = text + StringChars::Length(text);
  // Besides keeping the text whole, this keeps an empty separator out of the loop, where it would
  // match at p forever. Here an empty text does add one empty piece when keepEmpty is set.
  if (!separator || !*separator) {
    AddPiece(text, textEnd, trim, keepEmpty, add);
    return;
  }
  std::size_t const separatorLength = StringChars::Length(separator);
  T const* p = text;
  for (T const* found = StringChars::FindSub(p, separator); found;
       found = StringChars::FindSub(p, separator)) {
    AddPiece(p, found, trim, keepEmpty, add);
    p = found + separatorLength;
  }
  // Passing false instead of keepEmpty drops an empty rest: "a--" at "--" gives only "a", where
  // Explode with keepEmpty would add a final "".
  AddPiece(p, textEnd, trim, false, add);
}

// The adder refers to out and holds no copy, so it must not outlive the container.
template <class T> auto ArrayAdder(TArray<TString<T>>& out) {
  return [&out](T const* piece, unsigned long length) {
    out.Append(TString<T>(piece, TLength(length)));
  };
}

// The list takes pointers: each piece is created with new and left to the list, and nothing here
// deletes it.
template <class T> auto ListAdder(TFlexList<LString<T>>& out) {
  return [&out](T const* piece, unsigned long length) {
    out.Append(new LString<T>(TString<T>(piece, TLength(length))));
  };
}

// Measures first and reserves once, so appending need not grow the buffer. One separator is
// counted per line, which also covers separatorAtEnd: "a" and "bc" with "; " need 3 + 4 = 7
// characters, exactly "a; bc; ".
template <class T>
TString<T> Join(TArray<TString<T>> const& lines, T const* separator, bool separatorAtEnd) {
  static T const kLineEnd[] = {'\r', '\n', 0};
  if (!separator) {
    separator = kLineEnd;
  }
  unsigned long const separatorLength = static_cast<unsigned long>(StringChars::Length(separator));
  int const count = lines.GetNumBusySlots();
  unsigned long long total = 0;
  for (TString<T> const& line : lines) {
    total += line.GetLength() + separatorLength;
  }
  TString<T> result;
  // The sum is kept in 64 bits and checked before the cast to unsigned long below, which could
  // otherwise cut it to a small size.
  if (total > kStringEnd) {
    throw std::bad_alloc();
  }
  result.EnsureBufferSize(static_cast<unsigned long>(total));
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      result.Append(separator, separatorLength);
    }
    result.Append(lines[i]);
  }
  // A single empty line joins to the empty text and therefore gets no final separator.
  if (separatorAtEnd && !result.IsEmpty()) {
    result.Append(separator, separatorLength);
  }
  return result.IsEmpty() ? TString<T>() : result;
}

// Prints only the line feeds still missing: with 1 already out, a request for 3 prints 2. A
// smaller request prints nothing and leaves the counter as it is.
void PrintLineFeeds(int lines) {
  if (lines > s_lineFeedsSinceText) {
    for (long i = s_lineFeedsSinceText; i < lines; ++i) {
      std::fputc('\n', stdout);
    }
    s_lineFeedsSinceText = lines;
  }
}

} // namespace

bool AreEqual(char const* a, char const* b) {
  return Equal(a, b);
}
bool AreEqual(unsigned short const* a, unsigned short const* b) {
  return Equal(a, b);
}
bool AreEqual(char const* a, char const* b, bool caseSensitive) {
  return caseSensitive ? Equal(a, b) : StringChars::CompareNoCase(a, b) == 0;
}
bool AreEqual(unsigned short const* a, unsigned short const* b, bool caseSensitive) {
  return caseSensitive ? Equal(a, b) : StringChars::CompareNoCase(a, b) == 0;
}
int Compare(char const* a, char const* b, bool caseSensitive) {
  return caseSensitive ? StringChars::Compare(a, b) : StringChars::CompareNoCase(a, b);
}
int Compare(unsigned short const* a, unsigned short const* b, bool caseSensitive) {
  return caseSensitive ? StringChars::Compare(a, b) : StringChars::CompareNoCase(a, b);
}

char* Strcpy(char* dest, char const* src, unsigned long size) {
  return CopyBounded(dest, src, size);
}
unsigned short* Strcpy(unsigned short* dest, unsigned short const* src, unsigned long size) {
  return CopyBounded(dest, src, size);
}
int MakeString(char* dest, unsigned int size, char const* src, unsigned int count) {
  return Make(dest, size, src, count);
}
int MakeString(unsigned short* dest, unsigned int size, unsigned short const* src,
               unsigned int count) {
  return Make(dest, size, src, count);
}
char* StrcpyEx(char* dest, char const* src) {
  return CopyEx(dest, src);
}
unsigned short* StrcpyEx(unsigned short* dest, unsigned short const* src) {
  return CopyEx(dest, src);
}
// Measures dest on each call; for several pieces in a row, passing the returned terminator to
// StrcpyEx avoids that.
char* StrcatEx(char* dest, char const* src) {
  return CopyEx(dest + StringChars::Length(dest), src);
}
unsigned short* StrcatEx(unsigned short* dest, unsigned short const* src) {
  return CopyEx(dest + StringChars::Length(dest), src);
}
char* Strnewdup(char const* src) {
  return NewDuplicate(src);
}
unsigned short* Strnewdup(unsigned short const* src) {
  return NewDuplicate(src);
}

int Sprintf(char* dest, char const* format, ...) {
  va_list args;
  va_start(args, format);
  int const length = __ms_vsprintf(dest, format, args);
  va_end(args);
  return length;
}

int Sprintf(unsigned short* dest, unsigned short const* format, ...) {
  va_list args;
  va_start(args, format);
  // The casts hold because wchar_t has 16 bits on Windows.
  int const length = __ms_vswprintf(reinterpret_cast<wchar_t*>(dest),
                                    reinterpret_cast<wchar_t const*>(format), args);
  va_end(args);
  return length;
}

// Writes exactly count characters and no terminator.
void FillChar(unsigned short* dest, unsigned short c, unsigned int count) {
  std::fill(dest, dest + count, c);
}

// Length alone bounds the search, so zero characters are passed over and c may itself be 0. A
// length of 0 or less gives null.
unsigned short* FindChar(unsigned short const* text, unsigned short c, long length) {
  for (long i = 0; i < length; ++i) {
    if (text[i] == c) {
      return const_cast<unsigned short*>(text + i);
    }
  }
  return nullptr;
}

// Orders by the first differing character, compared as unsigned numbers. Zero characters do not
// end the comparison, and a count of 0 gives 0.
int Wmemcmp(unsigned short const* a, unsigned short const* b, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) {
    if (a[i] != b[i]) {
      return a[i] < b[i] ? -1 : 1;
    }
  }
  return 0;
}

unsigned short* wcsstr_ex(unsigned short const* text, unsigned short const* sub) {
  return const_cast<unsigned short*>(StringChars::FindSub(text, sub));
}

int CountChar(char const* text, char c) {
  return CountOf(text, c);
}
int CountChar(unsigned short const* text, unsigned short c) {
  return CountOf(text, c);
}
int CountSubStrings(char const* text, char const* sub) {
  return CountSubs(text, sub);
}
int CountSubStrings(unsigned short const* text, unsigned short const* sub) {
  return CountSubs(text, sub);
}
long FindLastOf(char const* text, char const* chars) {
  return LastOf(text, chars);
}
long FindLastOf(unsigned short const* text, unsigned short const* chars) {
  return LastOf(text, chars);
}

char const* FindTrimmedSubString(char const* text, int* length, char const* trimChars, int flags) {
  return Trimmed(text, static_cast<int>(StringChars::Length(text)), length, trimChars, flags);
}
unsigned short const* FindTrimmedSubString(unsigned short const* text, int* length,
                                           unsigned short const* trimChars, int flags) {
  return Trimmed(text, static_cast<int>(StringChars::Length(text)), length, trimChars, flags);
}
// Taking the length from the caller allows a text without a terminator, or only the front part of
// a longer one.
char const* FindTrimmedSubString(char const* text, int textLength, int* length,
                                 char const* trimChars, int flags) {
  return Trimmed(text, textLength, length, trimChars, flags);
}
unsigned short const* FindTrimmedSubString(unsigned short const* text, int textLength, int* length,
                                           unsigned short const* trimChars, int flags) {
  return Trimmed(text, textLength, length, trimChars, flags);
}

unsigned int ReplaceChar(char* text, char from, char to) {
  return ReplaceAll(text, from, to);
}
unsigned int ReplaceChar(unsigned short* text, unsigned short from, unsigned short to) {
  return ReplaceAll(text, from, to);
}
unsigned int ReplaceChars(char* text, char const* from, char to) {
  return ReplaceEach(text, from, to);
}
unsigned int ReplaceChars(unsigned short* text, unsigned short const* from, unsigned short to) {
  return ReplaceEach(text, from, to);
}
void Inverse(char* text) {
  Reverse(text);
}
void Inverse(unsigned short* text) {
  Reverse(text);
}

unsigned long GetHashValue(char const* text, long length, unsigned long modulo,
                           bool caseSensitive) {
  return ElfHash(text, length, modulo, caseSensitive);
}
unsigned long GetHashValue(unsigned short const* text, long length, unsigned long modulo,
                           bool caseSensitive) {
  return ElfHash(text, length, modulo, caseSensitive);
}

int* StringToIntArray(char const* text, int* count) {
  return ToIntArray(text, count);
}
int* StringToIntArray(unsigned short const* text, int* count) {
  return ToIntArray(text, count);
}
TString<char> IntArrayToString(int const* values, int count, char separator) {
  return FromIntArray(values, count, separator);
}
TString<unsigned short> IntArrayToString(int const* values, int count, unsigned short separator) {
  return FromIntArray(values, count, separator);
}

void IntegerToZeroJustifiedString(char* dest, long value, long maximum) {
  ZeroJustified(dest, value, maximum);
}
void IntegerToZeroJustifiedString(unsigned short* dest, long value, long maximum) {
  ZeroJustified(dest, value, maximum);
}
// No size is passed, so dest must have room. As a measure, 2147483647 ms with precise gives "596h
// 31mn 23s ", 14 characters and the terminator.
void GetTimeString(char* dest, long milliseconds, int precise) {
  TimeText(dest, milliseconds, precise);
}
void GetTimeString(unsigned short* dest, long milliseconds, int precise) {
  TimeText(dest, milliseconds, precise);
}

template <class T> TAutoString<T>::TAutoString(T const* text) : m_buffer(NewDuplicate(text)) {
  m_autoDelete = true;
}

// A negative length counts as 0. Only the first character is set; the rest of the buffer is
// uninitialised until the caller writes it.
template <class T> TAutoString<T>::TAutoString(int length) {
  std::size_t const size = length > 0 ? static_cast<std::size_t>(length) : 0;
  m_buffer = new T[size + 1];
  m_buffer[0] = 0;
  m_autoDelete = true;
}

template <class T> TAutoString<T>::~TAutoString() {
  if (m_autoDelete) {
    delete[] m_buffer;
  }
}

// Only switches the flag that the destructor reads. The object keeps its pointer, so after the
// caller has freed a buffer it took over, this must stay off.
template <class T> void TAutoString<T>::EnableAutoDelete(bool enable) {
  m_autoDelete = enable;
}

// The member definitions are in this source, so other sources can link only these two widths; they
// match the extern declarations in the header.
template class TAutoString<char>;
template class TAutoString<unsigned short>;

// Waits 10 ms after each of up to 25 failures, about 250 ms in all, blocking the calling thread.
// After true the caller must call CloseClipboard.
bool OpenClipboardPatiently(HWND owner) {
  for (int tries = 0; tries < 25; ++tries) {
    if (OpenClipboard(owner)) {
      return true;
    }
    Sleep(10);
  }
  return false;
}

// Text must not be null. The old content is dropped before the new block is allocated, so a later
// failure leaves the clipboard empty.
bool CopyToClipboard(char const* text, HWND owner) {
  if (!OpenClipboardPatiently(owner)) {
    return false;
  }
  bool done = false;
  std::size_t const size = std::strlen(text) + 1;
  EmptyClipboard();
  // SetClipboardData requires movable global memory, and the block must be unlocked before it is
  // handed over.
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size)) {
    if (void* p = GlobalLock(memory)) {
      std::memcpy(p, text, size);
      GlobalUnlock(memory);
      done = SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    // After a successful SetClipboardData the system owns the block and it must not be freed here;
    // after a failure it is still ours.
    if (!done) {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
  return done;
}

// An empty result can mean an empty text, no text on the clipboard or a failure to open it. The
// block belongs to the clipboard, so it is unlocked but not freed, and p is used only while the
// lock is held.
TString<char> GetTextFromClipboard() {
  TString<char> text;
  if (!OpenClipboardPatiently(nullptr)) {
    return text;
  }
  if (HANDLE memory = GetClipboardData(CF_TEXT)) {
    if (char const* p = static_cast<char const*>(GlobalLock(memory))) {
      // The block may lack a terminator: read no further than its size.
      std::size_t const size = GlobalSize(memory);
      std::size_t length = 0;
      while (length < size && p[length]) {
        ++length;
      }
      text = TString<char>(p, TLength(static_cast<unsigned long>(length)));
      GlobalUnlock(memory);
    }
  }
  CloseClipboard();
  return text;
}

// The query also fails for a handle that is no console, such as redirected output, and then
// nothing is written. The fill covers the whole buffer, not just the visible window: 80 by 300
// makes 24000 cells, in the current colours.
void cls(void* console) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) {
    return;
  }
  COORD const home = {0, 0};
  DWORD const cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterA(console, ' ', cells, home, &written);
  FillConsoleOutputAttribute(console, info.wAttributes, cells, home, &written);
  SetConsoleCursorPosition(console, home);
}

void ClearOutputConsole() {
  cls(GetStdHandle(STD_OUTPUT_HANDLE));
}

// After printf_nl(1, 2, "A"), a call printf_nl(1, 1, "B") prints no line feed before B, since 2
// are already out. Line feeds inside the formatted text are not counted, as printing it sets the
// counter to 0. With a null or empty format only the larger of the two requests takes effect.
void printf_nl(int linesBefore, int linesAfter, char const* format, ...) {
  PrintLineFeeds(linesBefore);
  if (format && *format) {
    va_list args;
    va_start(args, format);
    __ms_vprintf(format, args);
    va_end(args);
    s_lineFeedsSinceText = 0;
  }
  PrintLineFeeds(linesAfter);
}

// Out is emptied before text is read, so text and separators must not point into its elements. The
// same holds for the other splitting functions below.
void ExplodeString(TArray<TString<char>>& out, char const* text, char const* separators, bool trim,
                   bool keepEmpty) {
  out.Clear();
  Explode(text, separators, trim, keepEmpty, ArrayAdder(out));
}
void ExplodeString(TArray<TString<unsigned short>>& out, unsigned short const* text,
                   unsigned short const* separators, bool trim, bool keepEmpty) {
  out.Clear();
  Explode(text, separators, trim, keepEmpty, ArrayAdder(out));
}
void ExplodeString(TFlexList<LString<char>>& out, char const* text, char const* separators,
                   bool trim, bool keepEmpty) {
  out.Clear();
  Explode(text, separators, trim, keepEmpty, ListAdder(out));
}
void ExplodeString(TFlexList<LString<unsigned short>>& out, unsigned short const* text,
                   unsigned short const* separators, bool trim, bool keepEmpty) {
  out.Clear();
  Explode(text, separators, trim, keepEmpty, ListAdder(out));
}
void ExplodeStringEx(TArray<TString<char>>& out, char const* text, char const* separator, bool trim,
                     bool keepEmpty) {
  out.Clear();
  ExplodeWhole(text, separator, trim, keepEmpty, ArrayAdder(out));
}
void ExplodeStringEx(TArray<TString<unsigned short>>& out, unsigned short const* text,
                     unsigned short const* separator, bool trim, bool keepEmpty) {
  out.Clear();
  ExplodeWhole(text, separator, trim, keepEmpty, ArrayAdder(out));
}

// Both characters are separators on their own, so with keepEmpty "a\r\nb" gives "a", "" and "b";
// without it the pair counts as one break.
void TextToStringArray(TString<char> const& text, TArray<TString<char>>& out, bool trim,
                       bool keepEmpty) {
  ExplodeString(out, text.c_str(), "\r\n", trim, keepEmpty);
}
void TextToStringArray(TString<unsigned short> const& text, TArray<TString<unsigned short>>& out,
                       bool trim, bool keepEmpty) {
  static unsigned short const kLineEnds[] = {'\r', '\n', 0};
  ExplodeString(out, text.c_str(), kLineEnds, trim, keepEmpty);
}

TString<char> StringArrayToText(TArray<TString<char>> const& lines, char const* separator,
                                bool separatorAtEnd) {
  return Join(lines, separator, separatorAtEnd);
}
TString<unsigned short> StringArrayToText(TArray<TString<unsigned short>> const& lines,
                                          unsigned short const* separator, bool separatorAtEnd) {
  return Join(lines, separator, separatorAtEnd);
}
