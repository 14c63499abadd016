/*
 * Builds a document in memory: a header and type name, then either raw values or, with tags on, a
 * tree of named nodes linked by byte offsets. Moving down finds or creates a group and makes it
 * CurrentGroup; a value is written between BeginValue, which reserves its head, and EndValue,
 * which fills the head and links the value into that group. A failed reservation sets m_failed,
 * and SaveAs then refuses to write. CloseWriting fills in the checksum and size last, and SaveAs
 * calls it itself.
 */
#include "foundation/core/Checksums.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/TaggedLayout.h"
#include "foundation/text/MessageIds.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

unsigned long const kGrowth = 32000;
// Room for the padding before a node, after its name and before its data.
unsigned long const kPaddings = 3 + 3 + 3;

// FNV-1a over the name, with the parent's offset mixed into the starting value so that equal names
// under different parents normally get different keys. Keys can still collide, so Descend checks
// parent and name as well.
std::uint64_t GroupKey(unsigned long parent, char const* name, unsigned long length) {
  std::uint64_t hash = 14695981039346656037ull ^ parent;
  for (unsigned long i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<unsigned char>(name[i])) * 1099511628211ull;
  }
  return hash;
}

} // namespace

// Created only when tags are on. Colliding keys must keep all their groups, hence a multimap; it
// holds offsets because growing the buffer may move it.
struct TTaggedOutputStream::TGroupIndex {
  std::unordered_multimap<std::uint64_t, unsigned long> nodes;
};

TTaggedOutputStream::TTaggedOutputStream(bool useTags, char const* typeName, bool autoDelete)
    : TTaggedStream(useTags), Stream(kGrowth, autoDelete, eLittleEndian), m_groups(nullptr),
      m_closedSize(0), m_closed(false), m_failed(false) {
  // SetU32 reaches the bytes through m_memory, so this must come before the root's fields are set
  // below.
  m_memory = &Stream;
  if (useTags) {
    m_groups = new TGroupIndex;
  }
  if (!typeName) {
    typeName = "";
  }
  unsigned long const nameBytes = static_cast<unsigned long>(std::strlen(typeName)) + 1;
  if (!Reserve(tagged::kHeaderBytes + nameBytes + kPaddings + tagged::kGroupHead + 8)) {
    return;
  }
  Stream.SetCurrentPosition(0);
  char const mark[4] = {'L', 'E', 0, 0};
  Stream.WriteData(mark, 4);
  Stream.Write(static_cast<std::uint32_t>(0));
  Stream.Write(static_cast<std::uint32_t>(0));
  Stream.WriteData(typeName, nameBytes);
  if (!m_useTags) {
    return;
  }
  m_root = Stream.Align(4);
  Stream.ReserveSpace(tagged::kGroupHead);
  WriteTag("Root", 0, 1, false);
  SetU32(m_root, 0);
  // On a little-endian machine the shift puts the head size into byte 6, where Walk and GetName
  // look for the distance to the name. Byte 5 stays zero, which is how Walk tells a group from a
  // value.
  SetU32(m_root + 4, tagged::kGroupHead << 16);
  SetU32(m_root + 8, 0);
  SetU32(m_root + 12, 0);
  SetU32(m_root + 16, 0);
  CurrentGroup = m_root;
  m_limit = Stream.GetCurrentPosition();
}

TTaggedOutputStream::~TTaggedOutputStream() {
  delete m_groups;
}

// Makes room at the current position without moving it: ReserveSpace advances the position, so
// each path that calls it puts the position back.
bool TTaggedOutputStream::Reserve(unsigned long bytes) {
  unsigned long const position = Stream.GetCurrentPosition();
  if (position <= Stream.GetSize() && Stream.GetSize() - position >= bytes) {
    return true;
  }
  if (bytes > 0xFFFFFFFFUL - position) {
    m_failed = true;
    return false;
  }
  // The memory stream grows by a fixed step; a document of many megabytes
  // would be copied over and over. Doubling the buffer keeps the
  // copies linear, and the bytes written are the same.
  unsigned long const ahead = std::max(bytes, Stream.GetSize());
  // With a buffer of 40000 bytes, the position at its end and 100 requested, this asks for 40000
  // more. If that would pass the 32-bit limit or is not granted, the exact request is tried below.
  if (ahead > bytes && ahead <= 0xFFFFFFFFUL - position &&
      Stream.ReserveSpace(ahead) == position + ahead) {
    Stream.SetCurrentPosition(position);
    return true;
  }
  Stream.SetCurrentPosition(position);
  if (Stream.ReserveSpace(bytes) != position + bytes) {
    Stream.SetCurrentPosition(position);
    m_failed = true;
    return false;
  }
  Stream.SetCurrentPosition(position);
  return true;
}

unsigned long TTaggedOutputStream::WriteTag(char const* name, int index, int alignment,
                                            bool isValue) {
  char full[tagged::kNameBuffer];
  unsigned long const length = tagged::MakeName(full, name, index, isValue);
  Stream.WriteData(full, length + 1);
  // Walk loads the first four bytes of a name as one word, so "ab", three bytes with its NUL, is
  // padded to four.
  if (length + 1 < 4) {
    Stream.Align(4);
  }
  if (alignment > 1) {
    Stream.Align(alignment);
  }
  return Stream.GetCurrentPosition();
}

// Appends without walking the chain: the group keeps its first child at +12 and its last at +16.
// If the last child is 100, linking 140 stores 140 at offset 100 and at +16. The node's own next
// link must already be zero.
void TTaggedOutputStream::Link(unsigned long node) {
  unsigned long const group = CurrentGroup;
  unsigned long const last = U32(group + 16);
  if (last == 0) {
    SetU32(group + 12, static_cast<std::uint32_t>(node));
  } else {
    SetU32(last, static_cast<std::uint32_t>(node));
  }
  SetU32(group + 16, static_cast<std::uint32_t>(node));
}

// Lets the base class walk a path and call back into Descend. The cast holds because MoveDown
// passes its own object.
bool TTaggedOutputStream::DescendOne(TTaggedStream& stream, char const* name, int index) {
  return static_cast<TTaggedOutputStream&>(stream).Descend(name, index);
}

bool TTaggedOutputStream::Descend(char const* name, int index) {
  if (!IsGroup(CurrentGroup)) {
    return false;
  }
  // Only a group of that name is taken: a value of the same name must not be
  // written into as if it were one. The writer makes one group per name and
  // parent, so the index finds what a walk over the children would.
  char full[tagged::kNameBuffer];
  unsigned long const length = tagged::MakeName(full, name, index, false);
  std::uint64_t const key = GroupKey(CurrentGroup, full, length);
  auto const range = m_groups->nodes.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    unsigned long const group = it->second;
    if (Parent(group) == CurrentGroup &&
        std::memcmp(GetStart() + group + tagged::kGroupHead, full, length + 1) == 0) {
      CurrentGroup = group;
      return true;
    }
  }
  if (!Reserve(tagged::kGroupHead + length + 1 + kPaddings)) {
    return false;
  }
  unsigned long const node = Stream.Align(4);
  Stream.ReserveSpace(tagged::kGroupHead);
  WriteTag(name, index, 1, false);
  SetU32(node, 0);
  SetU32(node + 4, tagged::kGroupHead << 16);
  SetU32(node + 8, static_cast<std::uint32_t>(CurrentGroup));
  SetU32(node + 12, 0);
  SetU32(node + 16, 0);
  Link(node);
  m_groups->nodes.emplace(key, node);
  CurrentGroup = node;
  // IsNode rejects offsets beyond m_limit, so the new group does not count as a node until this
  // has moved.
  m_limit = Stream.GetCurrentPosition();
  return true;
}

void TTaggedOutputStream::MoveDown(char const* name, int index) {
  if (m_useTags) {
    DescendPath(name, index, &DescendOne);
  }
}

// Returns the offset where the data goes, or 0 on failure, which cannot be a real position because
// the header comes first. Until EndValue runs, the head is not filled in and no chain leads to the
// value.
unsigned long TTaggedOutputStream::BeginValue(char const* name, int index, int alignment,
                                              unsigned long headSize, unsigned long dataBytes,
                                              unsigned long* node) {
  char full[tagged::kNameBuffer];
  unsigned long const length = tagged::MakeName(full, name, index, true);
  if (!IsGroup(CurrentGroup) || dataBytes > 0xFFFFFFFFUL - 512 ||
      !Reserve(headSize + length + 1 + kPaddings + dataBytes)) {
    return 0;
  }
  *node = Stream.Align(4);
  Stream.ReserveSpace(headSize);
  return WriteTag(name, index, alignment, true);
}

// The size is the distance the stream has moved since dataPosition, so call this directly after
// the last byte of data. Bytes 4, 5 and 6 of the head take the size, the distance to the data and
// the distance to the name.
void TTaggedOutputStream::EndValue(unsigned long node, unsigned long dataPosition, bool big) {
  unsigned long const size = Stream.GetCurrentPosition() - dataPosition;
  unsigned long const head = big ? tagged::kBigHead : tagged::kSmallHead;
  SetU32(node, 0);
  unsigned char const bytes[4] = {static_cast<unsigned char>(big ? 0 : size),
                                  static_cast<unsigned char>(dataPosition - node),
                                  static_cast<unsigned char>(head), 0};
  std::memcpy(m_memory->GetStart() + node + 4, bytes, 4);
  if (big) {
    SetU32(node + 8, static_cast<std::uint32_t>(size));
  }
  Link(node);
  m_limit = Stream.GetCurrentPosition();
}

template <class T>
void TTaggedOutputStream::SetNumber(T value, char const* name, int index, int alignment) {
  if (!m_useTags) {
    if (Reserve(sizeof(T))) {
      Stream.Write(value);
    }
    return;
  }
  unsigned long node = 0;
  unsigned long const data =
      BeginValue(name, index, alignment, tagged::kSmallHead, sizeof(T), &node);
  if (data) {
    Stream.Write(value);
    EndValue(node, data, false);
  }
}

void TTaggedOutputStream::SetValue(bool value, char const* name, int index) {
  SetNumber(value, name, index, 1);
}
void TTaggedOutputStream::SetValue(char value, char const* name, int index) {
  SetNumber(value, name, index, 1);
}
void TTaggedOutputStream::SetValue(signed char value, char const* name, int index) {
  SetNumber(static_cast<char>(value), name, index, 1);
}
// The cast keeps the bits: 200 is stored as the byte 0xC8. The other unsigned overloads work the
// same way.
void TTaggedOutputStream::SetValue(unsigned char value, char const* name, int index) {
  SetNumber(static_cast<char>(value), name, index, 1);
}
void TTaggedOutputStream::SetValue(short value, char const* name, int index) {
  SetNumber(value, name, index, 2);
}
void TTaggedOutputStream::SetValue(unsigned short value, char const* name, int index) {
  SetNumber(static_cast<short>(value), name, index, 2);
}
void TTaggedOutputStream::SetValue(int value, char const* name, int index) {
  SetNumber(value, name, index, 4);
}
void TTaggedOutputStream::SetValue(unsigned int value, char const* name, int index) {
  SetNumber(static_cast<int>(value), name, index, 4);
}
void TTaggedOutputStream::SetValue(long value, char const* name, int index) {
  SetNumber(value, name, index, 4);
}
void TTaggedOutputStream::SetValue(unsigned long value, char const* name, int index) {
  SetNumber(static_cast<long>(value), name, index, 4);
}
void TTaggedOutputStream::SetValue(long long value, char const* name, int index) {
  SetNumber(value, name, index, 4);
}
void TTaggedOutputStream::SetValue(unsigned long long value, char const* name, int index) {
  SetNumber(static_cast<long long>(value), name, index, 4);
}
void TTaggedOutputStream::SetValue(float value, char const* name, int index) {
  SetNumber(value, name, index, 4);
}
void TTaggedOutputStream::SetValue(double value, char const* name, int index) {
  SetNumber(value, name, index, 4);
}

void TTaggedOutputStream::SetValue(char const* text, char const* name, int index) {
  if (!text) {
    text = "";
  }
  unsigned long const bytes = static_cast<unsigned long>(std::strlen(text)) + 1;
  // Untagged, a string carries no size: the reader finds its end by the NUL.
  if (!m_useTags) {
    if (Reserve(bytes)) {
      Stream.WriteData(text, bytes);
    }
    return;
  }
  SetBinary(text, static_cast<int>(bytes), name, index);
}

void TTaggedOutputStream::SetValue(unsigned short const* text, char const* name, int index) {
  static unsigned short const empty[1] = {0};
  if (!text) {
    text = empty;
  }
  unsigned long length = 0;
  while (text[length]) {
    ++length;
  }
  unsigned long const bytes = 2 * (length + 1);
  if (!m_useTags) {
    if (Reserve(bytes)) {
      Stream.WriteData(text, bytes);
    }
    return;
  }
  SetBinary(text, static_cast<int>(bytes), name, index);
}

void TTaggedOutputStream::SetBinary(void const* data, int size, char const* name, int index) {
  unsigned long const bytes = data && size > 0 ? static_cast<unsigned long>(size) : 0;
  if (!m_useTags) {
    if (Reserve(4 + bytes)) {
      // Raw bytes have no terminator, so without tags their length goes in front.
      Stream.Write(static_cast<std::uint32_t>(bytes));
      Stream.WriteData(data, bytes);
    }
    return;
  }
  // The small head has one byte for the size, and a zero there sends GetData to the 32-bit size at
  // +8. So 255 bytes take the small head, while 0 and 256 need the big one.
  bool const big = bytes == 0 || bytes > 255;
  unsigned long node = 0;
  unsigned long const position =
      BeginValue(name, index, 4, big ? tagged::kBigHead : tagged::kSmallHead, bytes, &node);
  if (position) {
    Stream.WriteData(data, bytes);
    EndValue(node, position, big);
  }
}

void TTaggedOutputStream::CloseWriting() {
  // A repeated call does nothing unless the size has changed since, in which case the checksum is
  // computed anew.
  if (m_closed && GetSize() == m_closedSize) {
    return;
  }
  if (GetSize() < tagged::kHeaderBytes || !Reserve(3)) {
    m_failed = true;
    return;
  }
  unsigned long const size = Stream.Align(4);
  // The padding is added first because the checksum covers it. The header is left out because it
  // holds the checksum itself.
  SetU32(4, static_cast<std::uint32_t>(
                ComputeCrc32(GetStart() + tagged::kHeaderBytes, size - tagged::kHeaderBytes)));
  SetU32(8, static_cast<std::uint32_t>(size));
  m_closed = true;
  m_closedSize = size;
}

void TTaggedOutputStream::SaveAs(TFileName const& name, bool checkDiskSpace, bool hidden) {
  if (!m_failed) {
    CloseWriting();
  }
  if (m_failed) {
    // Saving what fitted would replace a whole document with part of it.
    TExceptionThrower(false).SetAndThrow(TResMess(kMsgFileNotWritten));
    return;
  }
  if (checkDiskSpace) {
    bool ok = false;
    TFileName const folder = name.GetPath();
    double const space = TFile::GetDiskSpace(folder, nullptr, &ok);
    if (ok && space < static_cast<double>(GetSize())) {
      TFile::ThrowExceptionIfFullDisk(112, name);
    }
  }
  // SaveFile writes a file of its own and puts it in place only when it is
  // complete, so a failed save leaves the previous document intact.
  TFile::SaveFile(name, GetStart(), static_cast<unsigned int>(GetSize()), nullptr, hidden);
}

// Compares raw bytes, header included, so closing only one of two equal streams makes them differ.
bool TTaggedOutputStream::operator==(TTaggedOutputStream const& other) const {
  return GetSize() == other.GetSize() &&
         (GetSize() == 0 || std::memcmp(GetStart(), other.GetStart(), GetSize()) == 0);
}

// TAutoTag

TTaggedOutputStream::TAutoTag::TAutoTag(TTaggedOutputStream& out, char const* name, int index)
    : m_node(0), m_data(0), m_out(&out) {
  if (out.m_useTags) {
    m_data = out.BeginValue(name, index, 4, tagged::kBigHead, 0, &m_node);
    if (!m_data) {
      m_node = 0;
    }
  }
}

// m_node is 0 when tags are off or opening failed, and nothing is left to finish. Otherwise the
// value joins the group that is current now, not the one current at construction.
TTaggedOutputStream::TAutoTag::~TAutoTag() {
  if (m_node) {
    m_out->EndValue(m_node, m_data, true);
  }
}

TTaggedOutputStream::TAutoTag& TTaggedOutputStream::TAutoTag::operator=(TAutoTag const& other) {
  m_node = other.m_node;
  m_data = other.m_data;
  m_out = other.m_out;
  return *this;
}
