/*
 * Turns typed numbers, arrays and texts into calls of the virtual WriteData and ReadData, which
 * the derived streams supply. The public overloads are thin: numbers pass through WriteValue,
 * WriteArray or ReadArray, where the byte order is applied, while texts go to WriteData as they
 * are. Writing reverses a copy before the call, reading reverses the caller's elements after it.
 * The position returned comes from the derived stream, so these methods keep no state of their own
 * beyond the byte order.
 */
#include "foundation/persistence/TStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Works on the object's bytes through an unsigned char pointer, which may alias any type: 11 22 33
// 44 becomes 44 33 22 11.
template <class T> void ReverseBytes(T* value) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(value);
  std::reverse(bytes, bytes + sizeof(T));
}

// Counts units, not bytes, up to the first zero unit. text must not be null; the WriteString
// callers replace null beforehand.
template <class T> unsigned long TextLength(T const* text) {
  unsigned long n = 0;
  while (text[n]) {
    ++n;
  }
  return n;
}

// Positions are 32-bit: an array whose byte size does not fit is refused.
template <class T> bool FitsInStream(unsigned int count) {
  // Dividing the limit avoids a product that could overflow: for 8-byte elements, counts up to
  // 536870911 pass.
  return count <= 0xFFFFFFFFUL / sizeof(T);
}

// The 16-bit counterpart of an empty literal, used for a null text.
unsigned short const kEmptyWide[1] = {0};

} // namespace

TStream::~TStream() {}

// TOutputStream

TOutputStream::~TOutputStream() {}

// value is a copy, so reversing it leaves the caller's number alone. One-byte types have nothing
// to reverse.
template <class T> unsigned long TOutputStream::WriteValue(T value) {
  if (sizeof(T) > 1 && IsSwapped()) {
    ReverseBytes(&value);
  }
  return WriteData(&value, sizeof(T));
}

// Elements that need no reversal go out in a single WriteData. The others go through WriteValue,
// because values is const and cannot be reversed in place as ReadArray does. A refused array
// writes nothing and returns the current position.
template <class T> unsigned long TOutputStream::WriteArray(T const* values, unsigned int count) {
  if (!FitsInStream<T>(count)) {
    return GetCurrentPosition();
  }
  if (sizeof(T) == 1 || !IsSwapped()) {
    return WriteData(values, static_cast<unsigned long>(count) * sizeof(T));
  }
  unsigned long position = 0;
  for (unsigned int i = 0; i < count; ++i) {
    position = WriteValue(values[i]);
  }
  return position;
}

unsigned long TOutputStream::Write(bool value) {
  unsigned char const byte = value ? 1 : 0;
  return WriteValue(byte);
}
// WriteValue is a private template defined here, so callers elsewhere reach it through these
// overloads, which instantiate it for each supported type.
unsigned long TOutputStream::Write(char value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(signed char value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(unsigned char value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(short value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(unsigned short value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(int value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(unsigned int value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(long value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(unsigned long value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(float value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(long long value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(unsigned long long value) {
  return WriteValue(value);
}
unsigned long TOutputStream::Write(double value) {
  return WriteValue(value);
}

// With a one-byte bool the array goes out as it lies in memory, without the mapping to 0 or 1 that
// the single write makes.
unsigned long TOutputStream::Write(bool const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(char const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(signed char const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(unsigned char const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(short const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(unsigned short const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(int const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(unsigned int const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(long const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(unsigned long const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(float const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(long long const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(unsigned long long const* values, unsigned int count) {
  return WriteArray(values, count);
}
unsigned long TOutputStream::Write(double const* values, unsigned int count) {
  return WriteArray(values, count);
}

unsigned long TOutputStream::WriteBytes(char c, unsigned int n) {
  char chunk[128];
  std::memset(chunk, c, sizeof chunk);
  unsigned long position = 0;
  // 300 bytes go out as 128, 128 and 44; the result is the position after the last piece.
  while (n > 0) {
    unsigned int const piece = std::min<unsigned int>(n, sizeof chunk);
    position = WriteData(chunk, piece);
    n -= piece;
  }
  return position;
}

unsigned long TOutputStream::WriteString(char const* text, bool withNul) {
  if (!text) {
    // An empty text rather than null, because WriteData takes null data as a request to advance
    // only.
    text = "";
  }
  return WriteData(text, TextLength(text) + (withNul ? 1 : 0));
}

// The length comes from the string object, so there is no scan for the NUL.
unsigned long TOutputStream::WriteString(TString<char> const& text, bool withNul) {
  return WriteData(text.c_str(), text.GetLength() + (withNul ? 1 : 0));
}

unsigned long TOutputStream::WriteString(unsigned short const* text, bool withNul) {
  if (!text) {
    text = kEmptyWide;
  }
  // Lengths are in units: two units and a NUL make 6 bytes.
  return WriteData(text, (TextLength(text) + (withNul ? 1 : 0)) * 2);
}

unsigned long TOutputStream::WriteString(TString<unsigned short> const& text, bool withNul) {
  return WriteData(text.c_str(), (text.GetLength() + (withNul ? 1 : 0)) * 2);
}

unsigned long TOutputStream::WriteLine(char const* text) {
  WriteString(text, false);
  char const end[2] = {13, 10};
  return WriteData(end, 2);
}

// Passing c_str() means the length is found again by scanning, so the line ends at the first NUL
// in text.
unsigned long TOutputStream::WriteLine(TString<char> const& text) {
  return WriteLine(text.c_str());
}

unsigned long TOutputStream::WriteLine(unsigned short const* text) {
  WriteString(text, false);
  // Two number writes instead of one block: CR goes out as 0D 00 in the little-endian order and as
  // 00 0D in the big-endian one.
  Write(static_cast<short>(13));
  return Write(static_cast<short>(10));
}

unsigned long TOutputStream::WriteLine(TString<unsigned short> const& text) {
  return WriteLine(text.c_str());
}

// TInputStream

TInputStream::~TInputStream() {}

// Fetches the raw bytes in one ReadData, then reverses each element where it lies. A count whose
// byte size does not fit in 32 bits leaves values untouched.
template <class T> unsigned long TInputStream::ReadArray(T* values, unsigned int count) {
  if (!FitsInStream<T>(count)) {
    return GetCurrentPosition();
  }
  unsigned long const position = ReadData(values, static_cast<unsigned long>(count) * sizeof(T));
  if (sizeof(T) > 1 && IsSwapped()) {
    for (unsigned int i = 0; i < count; ++i) {
      ReverseBytes(&values[i]);
    }
  }
  return position;
}

unsigned long TInputStream::Read(bool* values, unsigned int count) {
  // A stored byte other than 0 or 1 must not leave an invalid bool behind.
  unsigned long const position = ReadArray(reinterpret_cast<unsigned char*>(values), count);
  for (unsigned int i = 0; i < count; ++i) {
    // memcpy looks at the stored byte without reading it as a bool; a 7, for instance, becomes
    // true.
    unsigned char byte;
    std::memcpy(&byte, &values[i], 1);
    values[i] = byte != 0;
  }
  return position;
}
unsigned long TInputStream::Read(char* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(signed char* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(unsigned char* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(short* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(unsigned short* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(int* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(unsigned int* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(long* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(unsigned long* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(float* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(long long* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(unsigned long long* values, unsigned int count) {
  return ReadArray(values, count);
}
unsigned long TInputStream::Read(double* values, unsigned int count) {
  return ReadArray(values, count);
}
