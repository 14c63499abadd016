/*
 * Reads and writes a block of memory through a shared start, position and size. On the output side
 * WriteData does the copying and asks Grow for room; when there is none, the position stays where
 * it was. The input side stops at the end of the block: ReadData fills the missing part with
 * zeros, and strings without a terminator end there. The aligned string readers first read the
 * plain string, then go back to its start and skip its padded length.
 */
#include "foundation/persistence/TMemoryStream.h"

#include "foundation/memory/NH_Heap.h"

#include <algorithm>
#include <cstring>

namespace {

unsigned long const kMinGrowth = 32;
unsigned long const kMaxPosition = 0xFFFFFFFFUL;

unsigned short const kCR = 13;
unsigned short const kLF = 10;

// A big-endian writer stores the terminators as swapped 16-bit numbers while
// the text stays in the machine order: accept both forms there.
bool IsTerminator(unsigned short unit, unsigned short terminator, bool swapped) {
  // With swapped set, a CR is also recognised as 13 << 8 = 3328.
  return unit == terminator ||
         (swapped && unit == static_cast<unsigned short>((terminator << 8) | (terminator >> 8)));
}

// A string of count characters copied from possibly unaligned bytes.
template <class T> TString<T> MakeString(char const* bytes, unsigned long count) {
  // The extra parentheses are needed: without them the line would declare a function named text.
  TString<T> text((TLength(count)));
  if (count) {
    std::memcpy(text.Buffer(), bytes, count * sizeof(T));
  }
  text.SetEnd(static_cast<int>(count));
  return text;
}

} // namespace

// TOutputMemoryStream

TOutputMemoryStream::TOutputMemoryStream(unsigned long growBy, bool autoDelete, EEndianType order)
    : TOutputStream(order), TMemoryStream(nullptr, 0), m_growBy(std::max(growBy, kMinGrowth)),
      m_ownsMemory(true), m_autoDelete(autoDelete) {}

TOutputMemoryStream::TOutputMemoryStream(void* buffer, unsigned long size, EEndianType order)
    : TOutputStream(order), TMemoryStream(buffer, size), m_growBy(0), m_ownsMemory(false),
      m_autoDelete(false) {}

TOutputMemoryStream::TOutputMemoryStream(unsigned long growBy, bool autoDelete, void* buffer,
                                         unsigned long size, EEndianType order)
    : TOutputStream(order), TMemoryStream(buffer, size), m_growBy(std::max(growBy, kMinGrowth)),
      m_ownsMemory(true), m_autoDelete(autoDelete) {
  // Writing continues after the bytes already there. The block is later reallocated, and with
  // autoDelete freed, through NH_Heap, so it has to come from that heap.
  m_position = size;
}

TOutputMemoryStream::~TOutputMemoryStream() {
  // Without autoDelete the memory outlives the stream, and whoever took the pointer must free it.
  if (m_ownsMemory && m_autoDelete) {
    NH_Heap::FreeMem(m_start);
  }
}

bool TOutputMemoryStream::Grow(unsigned long needed) {
  if (!m_ownsMemory) {
    return false;
  }
  // The step is cut so that the sum cannot pass kMaxPosition. From size 100 with a step of 32, a
  // need of 120 gives 132 bytes, while a need of 200 gives exactly 200.
  unsigned long capacity = m_size + std::min(m_growBy, kMaxPosition - m_size);
  capacity = std::max(capacity, needed);
  // Zero-filled, so that reserved space never carries stale heap contents
  // into a saved file.
  void* grown = NH_Heap::Default().Realloc(m_start, capacity, 1);
  if (!grown) {
    return false;
  }
  m_start = static_cast<char*>(grown);
  m_size = capacity;
  return true;
}

// Returns the position after the write. For n > 0 an unchanged position is the only sign that
// nothing was written, either because the limit was reached or because the buffer could not grow.
unsigned long TOutputMemoryStream::WriteData(void const* data, unsigned long n) {
  if (n == 0) {
    return m_position;
  }
  // Compared by subtraction, because m_position + n could wrap around where unsigned long has 32
  // bits.
  if (n > kMaxPosition - m_position) {
    return m_position;
  }
  unsigned long const end = m_position + n;
  // Data taken from this stream's own buffer must survive its reallocation.
  char const* source = static_cast<char const*>(data);
  bool const inside = source && m_start && source >= m_start && source < m_start + m_size;
  std::size_t const offset = inside ? static_cast<std::size_t>(source - m_start) : 0;
  if (end > m_size && !Grow(end)) {
    return m_position;
  }
  if (inside) {
    source = m_start + offset;
  }
  // Null data only reserves space: the position moves on over bytes that are left as they are.
  if (source) {
    // Source and target may overlap when the data lies in this buffer, which memcpy does not
    // allow.
    std::memmove(m_start + m_position, source, n);
  }
  m_position = end;
  return end;
}

unsigned long TOutputMemoryStream::Align(int n) {
  if (n < 2 || m_position % static_cast<unsigned long>(n) == 0) {
    return m_position;
  }
  return WriteBytes(0, static_cast<unsigned int>(n - m_position % static_cast<unsigned long>(n)));
}

unsigned long TOutputMemoryStream::WriteStringThenAlign(char const* text) {
  if (!text) {
    text = "";
  }
  unsigned long const bytes = static_cast<unsigned long>(std::strlen(text)) + 1;
  WriteData(text, bytes);
  // Padding follows from the string's own size, not from the position: 5 characters make 6 bytes
  // and 2 of padding. The end is a multiple of 4 only if the string started on one.
  unsigned int const padding = (4 - bytes % 4) % 4;
  if (padding) {
    WriteBytes(0, padding);
  }
  return m_position;
}

// TInputMemoryStream

TInputMemoryStream::TInputMemoryStream(void const* data, unsigned long size, EEndianType order)
    : TInputStream(order), TMemoryStream(data, size) {}

TInputMemoryStream::~TInputMemoryStream() {}

void TInputMemoryStream::SetInputMemory(void const* data, unsigned long size) {
  // The block stays the caller's and must outlive its use here. Only the pointer is taken, and
  // UngetChar can write through it.
  m_start = static_cast<char*>(const_cast<void*>(data));
  m_position = 0;
  m_size = size;
}

unsigned long TInputMemoryStream::Skip(unsigned long n) {
  m_position += std::min(n, Remaining());
  return m_position;
}

unsigned short TInputMemoryStream::UnitAt(unsigned long offset) const {
  unsigned short unit;
  // Copied bytewise because the offset may be odd. There is no range check, so callers first make
  // sure that two bytes remain.
  std::memcpy(&unit, m_start + offset, 2);
  return unit;
}

unsigned long TInputMemoryStream::ReadData(void* buffer, unsigned long n) {
  unsigned long const available = std::min(n, Remaining());
  if (available) {
    std::memcpy(buffer, m_start + m_position, available);
  }
  // With 3 bytes left, a read of 4 delivers those 3 and one zero, and the position advances by 3
  // only.
  if (available < n) {
    std::memset(static_cast<char*>(buffer) + available, 0, n - available);
  }
  m_position += available;
  return m_position;
}

int TInputMemoryStream::GetChar() {
  if (m_position >= m_size) {
    return -1;
  }
  // The cast keeps a byte of 255 distinct from the -1 that marks the end.
  return static_cast<unsigned char>(m_start[m_position++]);
}

void TInputMemoryStream::UngetChar(char c) {
  if (m_position == 0) {
    return;
  }
  --m_position;
  // Writing only on a difference leaves the memory untouched when the character just read is put
  // back.
  if (m_position < m_size && m_start[m_position] != c) {
    m_start[m_position] = c;
  }
}

int TInputMemoryStream::FindStringLenA() const {
  unsigned long const available = Remaining();
  if (!available) {
    return 0;
  }
  char const* text = m_start + m_position;
  void const* nul = std::memchr(text, 0, available);
  unsigned long const length =
      nul ? static_cast<unsigned long>(static_cast<char const*>(nul) - text) : available;
  return static_cast<int>(length);
}

int TInputMemoryStream::FindStringLenW() const {
  // An odd last byte is not counted as a character.
  unsigned long const units = Remaining() / 2;
  unsigned long length = 0;
  while (length < units && UnitAt(m_position + 2 * length) != 0) {
    ++length;
  }
  return static_cast<int>(length);
}

// Ends the line at LF, CR, CR LF, a NUL, the end of the block or after maxChars characters.
// endOfData is only ever set to true, so the caller must clear it first. A line cut at maxChars
// goes on in the next call: "ab" and LF read with maxChars 2 give "ab", then an empty line.
void TInputMemoryStream::ReadLine(TString<char>& line, int maxChars, bool* endOfData) {
  line.Clear();
  char const* start = m_start + m_position;
  unsigned long length = 0;
  for (int taken = 0; taken < maxChars; ++taken) {
    if (m_position >= m_size) {
      if (endOfData) {
        *endOfData = true;
      }
      break;
    }
    char const c = m_start[m_position++];
    if (c == 0) {
      if (endOfData) {
        *endOfData = true;
      }
      break;
    }
    if (c == '\n') {
      break;
    }
    if (c == '\r') {
      if (m_position < m_size && m_start[m_position] == '\n') {
        ++m_position;
      }
      break;
    }
    ++length;
  }
  if (length) {
    line = MakeString<char>(start, length);
  }
}

void TInputMemoryStream::ReadLine(TString<unsigned short>& line, int maxBytes, bool* endOfData) {
  line.Clear();
  bool const swapped = IsSwapped();
  char const* start = m_start + m_position;
  unsigned long length = 0;
  // The limit is in bytes here, two per character, so 9 allows 4 characters.
  int const maxUnits = maxBytes > 1 ? maxBytes / 2 : 0;
  for (int taken = 0; taken < maxUnits; ++taken) {
    // A single leftover byte counts as the end of the data and stays unread.
    if (Remaining() < 2) {
      if (endOfData) {
        *endOfData = true;
      }
      break;
    }
    unsigned short const unit = UnitAt(m_position);
    m_position += 2;
    if (unit == 0) {
      if (endOfData) {
        *endOfData = true;
      }
      break;
    }
    if (IsTerminator(unit, kLF, swapped)) {
      break;
    }
    if (IsTerminator(unit, kCR, swapped)) {
      // CR LF is one terminator, as WriteLine writes it; taking the LF as a
      // line of its own would add an empty line after every line.
      if (Remaining() >= 2 && IsTerminator(UnitAt(m_position), kLF, swapped)) {
        m_position += 2;
      }
      break;
    }
    ++length;
  }
  if (length) {
    line = MakeString<unsigned short>(start, length);
  }
}

// The buffer must have room for the string and its terminator, as no size is passed;
// FindStringLenA tells the length beforehand.
unsigned long TInputMemoryStream::ReadString(char* buffer) {
  unsigned long const length = static_cast<unsigned long>(FindStringLenA());
  if (length) {
    std::memcpy(buffer, m_start + m_position, length);
  }
  buffer[length] = 0;
  // Skip stops at the end of the block, so a string without a terminator does not push the
  // position past it.
  return Skip(length + 1);
}

unsigned long TInputMemoryStream::ReadString(unsigned short* buffer) {
  unsigned long const length = static_cast<unsigned long>(FindStringLenW());
  if (length) {
    std::memcpy(buffer, m_start + m_position, 2 * length);
  }
  buffer[length] = 0;
  return Skip(2 * (length + 1));
}

void TInputMemoryStream::ReadString(TString<char>& text) {
  unsigned long const length = static_cast<unsigned long>(FindStringLenA());
  text = MakeString<char>(m_start + m_position, length);
  Skip(length + 1);
}

void TInputMemoryStream::ReadString(TString<unsigned short>& text) {
  unsigned long const length = static_cast<unsigned long>(FindStringLenW());
  text = MakeString<unsigned short>(m_start + m_position, length);
  Skip(2 * (length + 1));
}

namespace {

unsigned long PaddedStringBytes(unsigned long length, unsigned long unitSize) {
  // Rounds text plus terminator up to a multiple of 4: 4 one-byte characters take 5 bytes and
  // become 8.
  return ((length + 1) * unitSize + 3) & ~3UL;
}

} // namespace

unsigned long TInputMemoryStream::ReadStringThenAlign(char* buffer) {
  unsigned long const start = m_position;
  ReadString(buffer);
  // ReadString has already passed the terminator; going back lets one skip cover text, terminator
  // and padding.
  m_position = start;
  return Skip(PaddedStringBytes(static_cast<unsigned long>(std::strlen(buffer)), 1));
}

unsigned long TInputMemoryStream::ReadStringThenAlign(unsigned short* buffer) {
  // Has to be measured before ReadString moves the position past the string.
  unsigned long const length = static_cast<unsigned long>(FindStringLenW());
  unsigned long const start = m_position;
  ReadString(buffer);
  m_position = start;
  return Skip(PaddedStringBytes(length, 2));
}

unsigned long TInputMemoryStream::ReadStringThenAlign(TString<char>& text) {
  unsigned long const start = m_position;
  ReadString(text);
  m_position = start;
  return Skip(PaddedStringBytes(text.GetLength(), 1));
}

unsigned long TInputMemoryStream::ReadStringThenAlign(TString<unsigned short>& text) {
  unsigned long const start = m_position;
  ReadString(text);
  m_position = start;
  return Skip(PaddedStringBytes(text.GetLength(), 2));
}

unsigned long TInputMemoryStream::Align(int n) {
  if (n < 2 || m_position % static_cast<unsigned long>(n) == 0) {
    return m_position;
  }
  // From position 6 with n = 4 this moves to 8, but in a block of 7 bytes it stops at 7,
  // unaligned.
  return Skip(static_cast<unsigned long>(n) - m_position % static_cast<unsigned long>(n));
}
