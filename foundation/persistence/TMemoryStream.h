// Streams over one block of memory. An output memory stream that owns its
// buffer grows it from the default heap; one over a caller's buffer never
// grows and refuses writes past its end. An input memory stream reads a
// caller's block and never reads outside its valid bytes.
#ifndef FOUNDATION_PERSISTENCE_TMEMORYSTREAM_H
#define FOUNDATION_PERSISTENCE_TMEMORYSTREAM_H

#include "foundation/BascorApi.h"
#include "foundation/persistence/TStream.h"

// The memory part shared by both directions. The tagged tree streams reach
// their nodes through it: the node at offset o lies at GetStart() + o, and the
// start moves when an output stream grows.
class BASCOR_API TMemoryStream {
public:
  char* GetStart() const { return m_start; }
  char* GetCurrent() const { return m_start + m_position; }
  // Input: the number of valid bytes; output: the capacity of the buffer.
  unsigned long GetSize() const { return m_size; }

protected:
  TMemoryStream(void const* start, unsigned long size)
      : m_start(static_cast<char*>(const_cast<void*>(start))), m_position(0), m_size(size) {}

  char* m_start;
  // Kept as an offset rather than a pointer, so that it survives growth and
  // may be set beyond the memory without forming an invalid pointer.
  unsigned long m_position;
  unsigned long m_size;
};

class BASCOR_API TOutputMemoryStream : public TOutputStream, public TMemoryStream {
public:
  // No buffer yet; the stream owns what it allocates. The growth step is at
  // least 32 bytes.
  explicit TOutputMemoryStream(unsigned long growBy = 4096, bool autoDelete = true,
                               EEndianType order = eLittleEndian);
  // Over a caller's buffer of size bytes: never grows, owns nothing.
  TOutputMemoryStream(void* buffer, unsigned long size, EEndianType order = eLittleEndian);
  // Takes over a block of size bytes from the default heap and appends after it.
  TOutputMemoryStream(unsigned long growBy, bool autoDelete, void* buffer, unsigned long size,
                      EEndianType order = eLittleEndian);
  // Frees an owned buffer when auto delete is set; otherwise the buffer,
  // reached through GetStart(), belongs to the caller.
  ~TOutputMemoryStream() override;
  TOutputMemoryStream(TOutputMemoryStream const&) = delete;
  TOutputMemoryStream& operator=(TOutputMemoryStream const&) = delete;

  void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }

  unsigned long GetCurrentPosition() const override { return m_position; }
  // No check: writing grows an owned buffer up to the position.
  void SetCurrentPosition(unsigned long position) override { m_position = position; }
  // A write that does not fit (a caller's buffer, exhausted memory, or a
  // position past 4 GB) writes nothing and returns the unchanged position.
  unsigned long WriteData(void const* data, unsigned long n) override;

  // Zero bytes up to the next multiple of n (nothing for n < 2).
  unsigned long Align(int n);
  // The string with its NUL, padded with zero bytes so that string and
  // padding take a multiple of 4 bytes.
  unsigned long WriteStringThenAlign(char const* text);

private:
  bool Grow(unsigned long needed);

  unsigned long m_growBy;
  bool m_ownsMemory;
  bool m_autoDelete;
};

class BASCOR_API TInputMemoryStream : public TInputStream, public TMemoryStream {
public:
  TInputMemoryStream(void const* data = nullptr, unsigned long size = 0,
                     EEndianType order = eLittleEndian);
  ~TInputMemoryStream() override;

  void SetInputMemory(void const* data, unsigned long size);

  unsigned long GetCurrentPosition() const override { return m_position; }
  void SetCurrentPosition(unsigned long position) override { m_position = position; }
  // Reads stop at the valid bytes: what lies beyond them reads as zero bytes
  // and the position stops at the end.
  unsigned long ReadData(void* buffer, unsigned long n) override;
  // CR, LF, CR LF or NUL end a line; a NUL or the end of the valid bytes
  // sets *endOfData (which may be null). In the big-endian order, 16-bit lines
  // also end at CR and LF stored as big-endian numbers.
  void ReadLine(TString<unsigned short>& line, int maxBytes, bool* endOfData) override;
  void ReadLine(TString<char>& line, int maxChars, bool* endOfData) override;
  // A string that runs into the end of the valid bytes ends there.
  unsigned long ReadString(unsigned short* buffer) override;
  void ReadString(TString<unsigned short>& text) override;
  unsigned long ReadString(char* buffer) override;
  void ReadString(TString<char>& text) override;
  int FindStringLenA() const override;
  int FindStringLenW() const override;

  // The next byte as 0 to 255, or -1 at the end without moving.
  int GetChar();
  // Steps back one byte and stores c there (only when it differs, so that
  // read-only memory survives ungetting what was read). Nothing at the start.
  void UngetChar(char c);

  // Skip what WriteStringThenAlign adds: the string with its NUL, rounded up
  // to a multiple of 4 bytes. They return the new position.
  unsigned long ReadStringThenAlign(char* buffer);
  unsigned long ReadStringThenAlign(unsigned short* buffer);
  unsigned long ReadStringThenAlign(TString<char>& text);
  unsigned long ReadStringThenAlign(TString<unsigned short>& text);
  // Advances to the next multiple of n (nothing for n < 2).
  unsigned long Align(int n);

private:
  unsigned long Remaining() const { return m_position < m_size ? m_size - m_position : 0; }
  // Moves by n bytes, stopping at the end of the valid bytes.
  unsigned long Skip(unsigned long n);
  unsigned short UnitAt(unsigned long offset) const;
};

#endif
