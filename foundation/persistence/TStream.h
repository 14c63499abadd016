// Byte streams with a byte order. Typed numbers go through one virtual
// primitive per direction; in the big-endian order every 2-, 4- and 8-byte
// number is byte-reversed, while bytes, characters, strings and raw data never
// are. Positions are 32-bit byte offsets from the start of the stream.
#ifndef FOUNDATION_PERSISTENCE_TSTREAM_H
#define FOUNDATION_PERSISTENCE_TSTREAM_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

// 0 is the machine's own (little-endian) order; any other value is the other.
enum EEndianType { eLittleEndian = 0, eBigEndian = 1 };

class BASCOR_API TStream {
public:
  explicit TStream(EEndianType order = eLittleEndian) : m_endianType(order) {}
  TStream(TStream const&) = default;
  TStream& operator=(TStream const&) = default;
  virtual ~TStream();

  void SetEndianType(EEndianType order) { m_endianType = order; }
  EEndianType GetEndianType() const { return m_endianType; }

protected:
  bool IsSwapped() const { return m_endianType != eLittleEndian; }

private:
  EEndianType m_endianType;
};

// Every typed write returns the position after it, as WriteData gives it.
class BASCOR_API TOutputStream : public TStream {
public:
  explicit TOutputStream(EEndianType order = eLittleEndian) : TStream(order) {}
  ~TOutputStream() override;

  virtual unsigned long GetCurrentPosition() const = 0;
  virtual void SetCurrentPosition(unsigned long position) = 0;
  // Null data only advances the position (see ReserveSpace).
  virtual unsigned long WriteData(void const* data, unsigned long n) = 0;

  unsigned long Write(bool value);
  unsigned long Write(char value);
  unsigned long Write(signed char value);
  unsigned long Write(unsigned char value);
  unsigned long Write(short value);
  unsigned long Write(unsigned short value);
  unsigned long Write(int value);
  unsigned long Write(unsigned int value);
  unsigned long Write(long value);
  unsigned long Write(unsigned long value);
  unsigned long Write(float value);
  unsigned long Write(long long value);
  unsigned long Write(unsigned long long value);
  unsigned long Write(double value);
  // A pointer would otherwise be written as a bool.
  unsigned long Write(void const* pointer) = delete;

  // In the big-endian order the elements go one at a time, and a count of 0
  // then returns 0.
  unsigned long Write(bool const* values, unsigned int count);
  unsigned long Write(char const* values, unsigned int count);
  unsigned long Write(signed char const* values, unsigned int count);
  unsigned long Write(unsigned char const* values, unsigned int count);
  unsigned long Write(short const* values, unsigned int count);
  unsigned long Write(unsigned short const* values, unsigned int count);
  unsigned long Write(int const* values, unsigned int count);
  unsigned long Write(unsigned int const* values, unsigned int count);
  unsigned long Write(long const* values, unsigned int count);
  unsigned long Write(unsigned long const* values, unsigned int count);
  unsigned long Write(float const* values, unsigned int count);
  unsigned long Write(long long const* values, unsigned int count);
  unsigned long Write(unsigned long long const* values, unsigned int count);
  unsigned long Write(double const* values, unsigned int count);

  // Advances by n bytes and leaves their content as the buffer holds it.
  unsigned long ReserveSpace(unsigned long n) { return WriteData(nullptr, n); }
  // n copies of c; 0 when n is 0.
  unsigned long WriteBytes(char c, unsigned int n);

  // 16-bit texts go as 2 bytes per unit, never swapped.
  unsigned long WriteString(char const* text, bool withNul);
  unsigned long WriteString(TString<char> const& text, bool withNul);
  unsigned long WriteString(unsigned short const* text, bool withNul);
  unsigned long WriteString(TString<unsigned short> const& text, bool withNul);

  // The text without NUL, then CR and LF. For 16-bit texts CR and LF are
  // 16-bit numbers, so they follow the stream's byte order while the text
  // itself does not.
  unsigned long WriteLine(char const* text);
  unsigned long WriteLine(TString<char> const& text);
  unsigned long WriteLine(unsigned short const* text);
  unsigned long WriteLine(TString<unsigned short> const& text);

private:
  template <class T> unsigned long WriteValue(T value);
  template <class T> unsigned long WriteArray(T const* values, unsigned int count);
};

// Every typed read makes one ReadData of count elements, byte-reverses them in
// place in the big-endian order and returns what ReadData returns.
class BASCOR_API TInputStream : public TStream {
public:
  explicit TInputStream(EEndianType order = eLittleEndian) : TStream(order) {}
  ~TInputStream() override;

  virtual unsigned long GetCurrentPosition() const = 0;
  virtual void SetCurrentPosition(unsigned long position) = 0;
  virtual unsigned long ReadData(void* buffer, unsigned long n) = 0;
  // The line without its terminator; *endOfData becomes true when the data
  // ends (a NUL). The limit counts bytes for 16-bit lines.
  virtual void ReadLine(TString<unsigned short>& line, int maxBytes, bool* endOfData) = 0;
  virtual void ReadLine(TString<char>& line, int maxChars, bool* endOfData) = 0;
  // NUL-terminated strings; the buffer forms return the position after the NUL.
  virtual unsigned long ReadString(unsigned short* buffer) = 0;
  virtual void ReadString(TString<unsigned short>& text) = 0;
  virtual unsigned long ReadString(char* buffer) = 0;
  virtual void ReadString(TString<char>& text) = 0;
  // The length of the string at the position, without moving.
  virtual int FindStringLenA() const = 0;
  virtual int FindStringLenW() const = 0;

  unsigned long Read(bool* values, unsigned int count = 1);
  unsigned long Read(char* values, unsigned int count = 1);
  unsigned long Read(signed char* values, unsigned int count = 1);
  unsigned long Read(unsigned char* values, unsigned int count = 1);
  unsigned long Read(short* values, unsigned int count = 1);
  unsigned long Read(unsigned short* values, unsigned int count = 1);
  unsigned long Read(int* values, unsigned int count = 1);
  unsigned long Read(unsigned int* values, unsigned int count = 1);
  unsigned long Read(long* values, unsigned int count = 1);
  unsigned long Read(unsigned long* values, unsigned int count = 1);
  unsigned long Read(float* values, unsigned int count = 1);
  unsigned long Read(long long* values, unsigned int count = 1);
  unsigned long Read(unsigned long long* values, unsigned int count = 1);
  unsigned long Read(double* values, unsigned int count = 1);

private:
  template <class T> unsigned long ReadArray(T* values, unsigned int count);
};

#endif
