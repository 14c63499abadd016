/*
 * Implements the string members that make new text out of values or existing text: printf-style
 * formatting, digit grouping, counters, random texts, hashing, find-and-replace and file
 * extensions. Formatting, grouping and replacing build their result apart from the string and hand
 * it over at the end, so the old characters stay readable while the work goes on. The extension
 * members share one way of finding the dot, and each then applies its own rule for matching the
 * list of known extensions. Both character widths are instantiated at the end, where the header's
 * extern declarations expect to find them.
 */
#include "foundation/text/TString.h"

#include "foundation/core/TArray.h"
#include "foundation/core/TRandomizer.h"
#include "foundation/text/NumberText.h"
#include "foundation/text/StringBuffers.h"
#include "foundation/text/StringChars.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/text/TextPositions.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace StringBuffers;

namespace {

// Whether one of the extensions of a list such as "wav|aif" matches.
template <class T, class F> bool AnyListedExtension(T const* list, F matches) {
  static constexpr auto kBar = Ascii<T>("|");
  TArray<TString<T>> extensions;
  ExplodeString(extensions, list, kBar.chars, false, false);
  for (TString<T> const& extension : extensions) {
    // The caller supplies the rule: ExtensionMatches accepts a listed piece that begins with the
    // extension, GetExtension wants equal lengths.
    if (matches(extension.c_str(), static_cast<std::size_t>(extension.GetLength()))) {
      return true;
    }
  }
  return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Formatting, hashing, replacement

template <class T> TString<T>& TString<T>::Format(T const* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
  return *this;
}

template <class T> TString<T>& TString<T>::FormatV(T const* format, va_list args) {
  // Printed into a string of its own before this one changes, so format or an argument may point
  // into this very text.
  TString const result = PrintV(format, args);
  return result.IsEmpty() ? Clear() : (*this = result);
}

template <class T> TString<T>& TString<T>::Format(int size, T const* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(size, format, args);
  va_end(args);
  return *this;
}

// Formats apart first: the arguments may point into this very buffer.
template <class T> TString<T>& TString<T>::FormatV(int size, T const* format, va_list args) {
  if (size < 0) {
    size = 0;
  }
  TString const result = PrintV(format, args);
  // The whole text is printed and then cut: size 3 and a result of "12345" leave "123". The buffer
  // is still asked to hold size characters when the text is shorter, and the copy carries no
  // terminator, which leaves the end to SetLength.
  std::size_t const length = std::min<std::size_t>(result.GetLength(), size);
  EnsureBufferSize(static_cast<unsigned long>(size));
  std::memcpy(m_chars, result.m_chars, length * sizeof(T));
  SetLength(length);
  return *this;
}

template <class T> TString<T>& TString<T>::SetNiceInteger() {
  std::size_t const length = GetLength();
  if (length < 4) {
    return *this;
  }
  // One blank for each full group of three after the first character: 7 characters need 7 + 6 / 3
  // = 9. This is an upper bound, because a sign can save a blank: "-123456" also reserves 9 but
  // becomes "-123 456" with 8. The length is therefore taken from out.
  std::size_t const grouped = length + (length - 1) / 3;
  T* chars = NewChars<T>(RoundBytes((grouped + 1ULL) * sizeof(T)));
  std::size_t out = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // Any characters are grouped, but a leading sign stays with its number.
    bool const afterSign = i == 1 && (m_chars[0] == '-' || m_chars[0] == '+');
    if (i > 0 && (length - i) % 3 == 0 && !afterSign) {
      chars[out++] = ' ';
    }
    chars[out++] = m_chars[i];
  }
  chars[out] = 0;
  RefOf(chars)->length = out;
  TakeOver(chars);
  return *this;
}

template <class T> TString<T>& TString<T>::AddCount(long value, long maxValue, T const* format) {
  static constexpr auto kDefault = Ascii<T>("(%s)");
  T digits[80];
  // The number is turned into digits first and reaches the format as text, so a caller's format
  // needs a %s, not a number conversion.
  IntToString(static_cast<int>(value), digits, GetNumDigitsOf(maxValue), 0);
  TString const suffix = Print(format ? format : kDefault.chars, digits);
  return Append(suffix);
}

template <class T>
TString<T>& TString<T>::Randomize(TRandomizer& random, int minLength, int maxLength,
                                  T const* alphabet) {
  static constexpr auto kDefault =
      Ascii<T>("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  // Cleared before the checks, so an impossible range or an empty alphabet leaves an empty text,
  // not the old one.
  Clear();
  if (maxLength < minLength) {
    return *this;
  }
  T const* letters = alphabet ? alphabet : kDefault.chars;
  unsigned long const count = static_cast<unsigned long>(StringChars::Length(letters));
  if (!count) {
    return *this;
  }
  // Computed in 64 bits because the difference of two ints may not fit an int. The 1 makes
  // maxLength reachable: 4 to 6 gives a spread of 3, draws of 0 to 2 and lengths of 4 to 6. A
  // length of zero or less adds nothing.
  long long const spread = static_cast<long long>(maxLength) - minLength + 1;
  long long const length =
      minLength + static_cast<long long>(random.Get(static_cast<unsigned long>(spread)));
  for (long long i = 0; i < length; ++i) {
    Insert(kStringEnd, letters[random.Get(count)], 1);
  }
  return *this;
}

template <class T> unsigned long TString<T>::GetHashValue(bool caseSensitive) const {
  // The hash runs over bytes, not characters, so the same word hashes differently in the two
  // widths: "A" gives 65 as 8-bit text, but 65 * 4 = 260 as little-endian 16-bit text, whose
  // second byte is 0.
  unsigned char const* bytes = reinterpret_cast<unsigned char const*>(m_chars);
  std::size_t const count = GetLength() * sizeof(T);
  std::uint32_t h = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Kept in 0 to 255 here, the range std::toupper accepts; the sign comes in only when the byte
    // is mixed.
    int byte = bytes[i];
    if (!caseSensitive) {
      byte = std::toupper(byte);
    }
    // For "AB", h is 65 after the first byte and then 260 ^ 66 = 326. A byte from 0x80 up is
    // sign-extended and so flips the upper 24 bits too; changing that would change the hash
    // values.
    h = (h << 2) ^
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
  }
  return h;
}

template <class T>
long TString<T>::Replace(T const* find, T const* replaceWith, bool caseSensitive, bool wholeWord,
                         TReplaceConfirm confirm, void* user) {
  std::size_t const findLength = StringChars::Length(find);
  if (!findLength) {
    return 0;
  }
  static constexpr auto kNothing = Ascii<T>("");
  T const* replacement = replaceWith ? replaceWith : kNothing.chars;
  unsigned long const replaceLength = static_cast<unsigned long>(StringChars::Length(replacement));
  std::size_t const length = GetLength();
  // The search works on this pointer and length until the end, so the string must keep its buffer
  // meanwhile; a confirm callback must not change it.
  T const* const end = m_chars + length;
  // The search is chosen once: most texts are searched with case, character
  // by character.
  bool const charsAlone = caseSensitive && StringChars::SearchesCharsAlone(m_chars);
  auto search = [&](T const* from) -> T const* {
    std::size_t const rest = static_cast<std::size_t>(end - from);
    return charsAlone ? StringChars::FindChars(from, rest, find, findLength)
                      : Search(from, rest, find, caseSensitive);
  };
  // The next occurrence at or after from that counts, or null.
  auto next = [&](std::size_t from) -> T const* {
    T const* p = search(m_chars + from);
    // A rejected candidate moves the search on by one character, not by findLength, so an
    // occurrence overlapping it can still count. The test for the terminator keeps the step from
    // leaving the text.
    while (p && wholeWord && !IsWholeWord(m_chars, long(p - m_chars), long(findLength))) {
      if (!*p) {
        return nullptr;
      }
      p = search(caseSensitive ? StringChars::Next(p) : p + 1);
    }
    return p;
  };
  if (!confirm) {
    // One search notes where the occurrences lie and the size of the new
    // text, which is then made with one allocation and filled from the
    // notes. Its capacity is the one that appending the pieces to a growing
    // string by the growth rule would have given it.
    unsigned long long newLength = 0;
    std::size_t capacity = s_null.GetStringRef()->capacity;
    auto add = [&](unsigned long long count) {
      if (!count) {
        return;
      }
      // Thrown while the string is still untouched. The sum is 64-bit, so it cannot wrap before
      // the comparison.
      if (newLength + count >= kStringEnd) {
        throw std::bad_alloc();
      }
      // Equality counts as too small because the terminator needs room: 16 bytes hold 15 8-bit
      // characters, not 16. GrownCapacity gets the length before this piece, so newLength is
      // raised afterwards.
      if (capacity <= (newLength + count) * sizeof(T)) {
        capacity = GrownCapacity<T>(newLength, count);
      }
      newLength += count;
    };
    // The first occurrences are noted in place, the rest in a list sized
    // from how often the first ones came.
    std::size_t constexpr kInPlace = 128;
    std::size_t first[kInPlace];
    std::vector<std::size_t> more;
    std::size_t count = 0;
    std::size_t copied = 0;
    // The search resumes behind the last occurrence, so occurrences do not overlap and inserted
    // text is not searched: replacing "aa" by "b" turns "aaa" into "ba".
    for (T const* p = next(0); p; p = next(copied)) {
      std::size_t const position = static_cast<std::size_t>(p - m_chars);
      add(position - copied);
      add(replaceLength);
      if (count < kInPlace) {
        first[count] = position;
      } else {
        if (more.empty()) {
          // Runs once, when count is 128. With length 10000, position 999 and findLength 3, the
          // estimate is 128 * (10 + 1) = 1408, below the ceiling of 10000 / 3 = 3333 occurrences
          // that could fit.
          more.reserve(std::min(length / findLength, count * (length / (position + 1) + 1)));
        }
        more.push_back(position);
      }
      ++count;
      copied = position + findLength;
    }
    if (!count) {
      return 0;
    }
    add(length - copied);
    // The occurrences covered the whole text and the replacement is empty, so no buffer is made.
    if (!newLength) {
      Clear();
      return static_cast<long>(count);
    }
    T* chars = NewChars<T>(capacity);
    T* out = chars;
    copied = 0;
    for (std::size_t i = 0; i < count; ++i) {
      std::size_t const position = i < kInPlace ? first[i] : more[i - kInPlace];
      std::memcpy(out, m_chars + copied, (position - copied) * sizeof(T));
      out += position - copied;
      std::memcpy(out, replacement, replaceLength * sizeof(T));
      out += replaceLength;
      copied = position + findLength;
    }
    std::memcpy(out, m_chars + copied, (length - copied) * sizeof(T));
    // Comes after the last read of the old buffer, into which replacement may point. SetLength
    // follows because it works on the buffer the string now holds.
    TakeOver(chars);
    SetLength(static_cast<std::size_t>(newLength));
    return static_cast<long>(count);
  }
  TString result;
  std::size_t copied = 0;
  // Distance from copied to where the search resumes after a refusal; the refused text stays
  // uncopied until the next accepted occurrence. With "a.a", find "a" and the first one refused,
  // skip becomes 1, the match at 2 is accepted, and "a." is copied before the replacement.
  std::size_t skip = 0;
  std::size_t lastPosition = 0;
  long count = 0;
  long line = 0;
  while (copied + skip <= length) {
    T const* p = next(copied + skip);
    if (!p) {
      break;
    }
    std::size_t const position = static_cast<std::size_t>(p - m_chars);
    // The line is added up from the previous occurrence, refused or not, which saves counting from
    // the start. Position, line and column refer to the old text, not to the result.
    line += FindLineIndex(m_chars + lastPosition, long(position - lastPosition), nullptr);
    long const column = FindOffsetFromStartOfLine(m_chars, long(position));
    lastPosition = position;
    if (!confirm(long(position), long(findLength), line, column, user)) {
      skip = position - copied + findLength;
      continue;
    }
    result.InsertMemory(kStringEnd, m_chars + copied,
                        static_cast<unsigned long>(position - copied));
    result.InsertMemory(kStringEnd, replacement, replaceLength);
    ++count;
    copied = position + findLength;
    skip = 0;
  }
  // If every occurrence was refused, the string keeps its buffer as it is.
  if (count) {
    result.InsertMemory(kStringEnd, m_chars + copied, static_cast<unsigned long>(length - copied));
    *this = result;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Extensions

// The last dot after the last separator, or -1.
template <class T> long TString<T>::LastDotOfExtension() const {
  T const* dot = StringChars::FindLastChar(m_chars, T('.'));
  if (!dot) {
    return -1;
  }
  long const position = long(dot - m_chars);
  // A separator behind the dot means the dot belongs to a folder: "a.b/c" has no extension. A
  // leading or trailing dot is still reported, and the callers decide what to do with it.
  for (long i = static_cast<long>(GetLength()) - 1; i > position; --i) {
    if (m_chars[i] == '\\' || m_chars[i] == '/') {
      return -1;
    }
  }
  return position;
}

// The current extension matches a listed one that begins with it, without case.
template <class T> bool TString<T>::ExtensionMatches(std::size_t dot, T const* known) const {
  if (!known || StringChars::FindChar(known, T('*'))) {
    return true;
  }
  T const* extension = m_chars + dot + 1;
  std::size_t const length = GetLength() - dot - 1;
  // A bare trailing dot counts as a known extension, so "name." loses its dot whatever the list
  // holds.
  if (!length) {
    return true;
  }
  return AnyListedExtension(known, [extension, length](T const* piece, std::size_t size) {
    // The listed piece may be longer, not shorter: "aif" matches a listed "aiff", but "wave" does
    // not match "wav".
    return size >= length && StringChars::CompareNoCase(piece, extension, length) == 0;
  });
}

template <class T> TString<T> TString<T>::GetExtension(T const* known) const {
  long const dot = LastDotOfExtension();
  // A trailing dot gives an empty result. A dot at position 0 is accepted here, so ".cfg" gives
  // "cfg", unlike in RemoveExtension.
  if (dot < 0 || static_cast<unsigned long>(dot) + 1 >= GetLength()) {
    return TString();
  }
  TString extension = GetFrom(static_cast<unsigned long>(dot) + 1);
  if (!known) {
    return extension;
  }
  std::size_t const length = extension.GetLength();
  bool const listed =
      AnyListedExtension(known, [&extension, length](T const* piece, std::size_t size) {
        return size == length && StringChars::CompareNoCase(piece, extension.m_chars, length) == 0;
      });
  return listed ? extension : TString();
}

template <class T> TString<T>& TString<T>::RemoveExtension(T const* known) {
  long const dot = LastDotOfExtension();
  // The dot must have something before it, so ".cfg" stays whole and removal cannot empty the
  // text.
  if (dot >= 1 && ExtensionMatches(static_cast<std::size_t>(dot), known)) {
    KeepLeft(static_cast<unsigned long>(dot));
  }
  return *this;
}

// With a known list, the new extension counts as known too, so that a text
// that already has it keeps a single one.
template <class T> TString<T>& TString<T>::SetExtension(T const* newExtension, T const* known) {
  if (IsEmpty()) {
    return *this;
  }
  if (!newExtension) {
    return RemoveExtension(known);
  }
  if (!known) {
    TrimInt(Ascii<T>(".").chars, 4);
  } else {
    long const dot = LastDotOfExtension();
    // An unlisted ending is kept as part of the name: with known "wav" and new "mp3", "v1.2"
    // becomes "v1.2.mp3", "a.wav" becomes "a.mp3", and "a.mp3" stays as it is because the new
    // extension matches too.
    if (dot >= 1 &&
        (ExtensionMatches(static_cast<std::size_t>(dot), known) ||
         (*newExtension && ExtensionMatches(static_cast<std::size_t>(dot), newExtension)))) {
      KeepLeft(static_cast<unsigned long>(dot));
    }
  }
  // An empty newExtension ends here, with nothing appended. Otherwise it is expected without its
  // dot, which is added only if the text does not already end in one.
  if (*newExtension) {
    EnsureLastCharIs(T('.'));
    Append(newExtension);
  }
  return *this;
}

// ---------------------------------------------------------------------------

TString<char> ByteSizeToString(double size) {
  struct Unit {
    double limit;
    double scale;
    char const* name;
  };
  // Ordered from the largest unit down, since the first limit reached wins. The scales are powers
  // of two, so scaling adds no rounding of its own; the two decimals can still round up, and
  // 1048575 prints as "1024.00 KB".
  static Unit const kUnits[] = {{1073741824.0, 1.0 / 1073741824.0, "GB"},
                                {1048576.0, 1.0 / 1048576.0, "MB"},
                                {1024.0, 1.0 / 1024.0, "KB"}};
  for (Unit const& unit : kUnits) {
    if (size >= unit.limit) {
      return Print("%.2lf %s", size * unit.scale, unit.name);
    }
  }
  // Sizes below 1024, negative ones included, end here and keep the decimals: 512 gives "512.00
  // B".
  return Print("%.2lf %s", size, "B");
}

// The members of this file; the class and its other members are instantiated
// with the rest of the string code.
#define INSTANTIATE_FORMATTING_MEMBERS(T)                                                          \
  template TString<T>& TString<T>::Format(T const*, ...);                                          \
  template TString<T>& TString<T>::FormatV(T const*, va_list);                                     \
  template TString<T>& TString<T>::Format(int, T const*, ...);                                     \
  template TString<T>& TString<T>::FormatV(int, T const*, va_list);                                \
  template TString<T>& TString<T>::SetNiceInteger();                                               \
  template TString<T>& TString<T>::AddCount(long, long, T const*);                                 \
  template TString<T>& TString<T>::Randomize(TRandomizer&, int, int, T const*);                    \
  template unsigned long TString<T>::GetHashValue(bool) const;                                     \
  template long TString<T>::Replace(T const*, T const*, bool, bool, TReplaceConfirm, void*);       \
  template long TString<T>::LastDotOfExtension() const;                                            \
  template bool TString<T>::ExtensionMatches(std::size_t, T const*) const;                         \
  template TString<T> TString<T>::GetExtension(T const*) const;                                    \
  template TString<T>& TString<T>::RemoveExtension(T const*);                                      \
  template TString<T>& TString<T>::SetExtension(T const*, T const*);

// The header declares both classes as extern templates, so a member defined in this file must also
// be in the list above, or its callers will not link.
INSTANTIATE_FORMATTING_MEMBERS(char)
INSTANTIATE_FORMATTING_MEMBERS(unsigned short)
