/*
 * Opens a block made of a byte-order mark, a CRC, a length, a type name and, with tags, a tree of
 * nodes linked by offsets, and hands out its values. Both constructors run Init, which reads the
 * header and has AcceptTree check and mark the nodes it reaches from the root, converting
 * big-endian heads on the way. Value reads then look up a node by name and index, while Descend
 * and ForEachGroup change CurrentGroup. Without tags there is no tree: names are ignored and
 * values are read one after another from the stream position.
 */
#include "foundation/core/Checksums.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/TaggedLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Stands for the marks of a reader that could not get memory for them: it
// accepts no node at all.
unsigned char const s_noSlots[1] = {0};

void Swap32(char* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}

} // namespace

// Reads a block already in memory. The CRC and the stored length are not compared here, so Init
// fails only for a block that is too short. A negative size counts as 0 and ends that way too.
TTaggedInputStream::TTaggedInputStream(bool useTags, void* data, long size, bool autoDelete)
    : TTaggedStream(useTags), Stream(data, size > 0 ? static_cast<unsigned long>(size) : 0),
      m_slotMemory(nullptr), m_autoDelete(autoDelete), m_forceRecreate(false), m_whole(true) {
  m_memory = &Stream;
  m_slots = s_noSlots;
  if (Init(size > 0 ? static_cast<unsigned long>(size) : 0, false) != eHeaderGood) {
    // The destructor does not run for a constructor that throws, so the memory has to be released
    // here.
    FreeMemory();
    ThrowDamaged();
  }
}

TTaggedInputStream::TTaggedInputStream(bool useTags, TFileName const& name, bool autoDelete)
    : TTaggedStream(useTags), Stream(nullptr, 0), m_slotMemory(nullptr), m_autoDelete(autoDelete),
      m_forceRecreate(false), m_whole(true) {
  m_memory = &Stream;
  m_slots = s_noSlots;
  // Starts at 0, so a load that leaves it untouched is turned down by Init as too short.
  unsigned int size = 0;
  void* data = TFile::LoadFile(name, &size, nullptr, false);
  Stream.SetInputMemory(data, size);
  if (Init(size, true) != eHeaderGood) {
    // The caller never gets this memory: it is freed whatever autoDelete says.
    m_autoDelete = true;
    FreeMemory();
    ThrowDamaged();
  }
}

// Does not return: should SetAndThrow come back, the second throw still leaves.
void TTaggedInputStream::ThrowDamaged() {
  TExceptionThrower(false).SetAndThrow(TResMess(kDamagedFileMessage));
  throw TException();
}

TTaggedInputStream::~TTaggedInputStream() {
  FreeMemory();
}

// Can be called twice: m_autoDelete is cleared and m_slotMemory set to null once freed. m_slots
// must go back to s_noSlots, since it may point into the freed marks.
void TTaggedInputStream::FreeMemory() {
  if (m_autoDelete) {
    NH_Heap::FreeMem(Stream.GetStart());
    m_autoDelete = false;
  }
  NH_Heap::FreeMem(m_slotMemory);
  m_slotMemory = nullptr;
  m_slots = s_noSlots;
}

TTaggedInputStream::EHeader TTaggedInputStream::Init(unsigned long loaded, bool checkFile) {
  // The header must be followed by at least one byte, the least a type name with its NUL takes.
  if (loaded < tagged::kHeaderBytes + 1) {
    return eHeaderShort;
  }
  char mark[4];
  Stream.SetCurrentPosition(0);
  Stream.ReadData(mark, 4);
  mark[3] = 0;
  // The mark is compared as raw bytes, before the order is known, and its fourth byte does not
  // count. The order must be set before the two numbers below are read, since Read reverses them
  // accordingly.
  if (mark[0] != 'L' || mark[1] != 'E' || mark[2] != 0) {
    Stream.SetEndianType(eBigEndian);
  }
  std::uint32_t crc = 0;
  std::uint32_t total = 0;
  Stream.Read(&crc);
  Stream.Read(&total);
  m_limit = loaded;
  if (checkFile) {
    // The range tests come first: they keep the subtraction from wrapping and the CRC from running
    // past the loaded bytes. total includes the header, the CRC does not cover it. Bytes loaded
    // beyond total are tolerated and ignored.
    if (total < tagged::kHeaderBytes + 1 || total > loaded ||
        ComputeCrc32(Stream.GetStart() + tagged::kHeaderBytes, total - tagged::kHeaderBytes) !=
            crc) {
      return eHeaderDamaged;
    }
    // Only what the CRC covers is read.
    m_limit = total;
    Stream.SetInputMemory(Stream.GetStart(), total);
    Stream.SetCurrentPosition(tagged::kHeaderBytes);
  }
  Stream.ReadString(TypeName);
  if (m_useTags) {
    // The root lies at the next multiple of 4 after the type name: a name ending at offset 18 puts
    // it at 20. A tree that is refused in part does not fail the header; m_whole records it.
    m_root = Stream.Align(4);
    CurrentGroup = m_root;
    AcceptTree();
  }
  return eHeaderGood;
}

// Checks one node head, brings it into the machine's byte order and marks it. parent is the offset
// of the group whose list led here, 0 for the root. False means the node must not be followed.
bool TTaggedInputStream::AcceptNode(unsigned long node, unsigned long parent) {
  // Comparing m_limit - node instead of adding to node keeps a huge offset from wrapping round.
  if (node == 0 || node % 4 != 0 || node > m_limit || m_limit - node < tagged::kSmallHead) {
    return false;
  }
  // Bytes 4 and 5 choose the kind of head. Being single bytes, they can be read before the head is
  // converted.
  bool const group = Byte(node + 5) == 0;
  unsigned long const head =
      group ? tagged::kGroupHead : (Byte(node + 4) != 0 ? tagged::kSmallHead : tagged::kBigHead);
  // The kind is known only now, so the longer heads need a second test before their fields are
  // touched.
  if (m_limit - node < head) {
    return false;
  }
  // A node reached a second time, or one whose head overlaps another's, is
  // refused: following it could loop, and converting it could change a head
  // already checked.
  for (unsigned long slot = node / 4; slot < (node + head) / 4; ++slot) {
    if (m_slotMemory[slot] & tagged::kHeadSlot) {
      return false;
    }
  }
  // Converted in place and only once, so that later reads of the links need no thought of the byte
  // order. The data of value nodes stays as stored and is reversed by Stream.Read.
  if (Stream.GetEndianType() != eLittleEndian) {
    char* p = Stream.GetStart() + node;
    Swap32(p);
    if (head >= tagged::kBigHead) {
      Swap32(p + 8);
    }
    if (group) {
      Swap32(p + 12);
      Swap32(p + 16);
    }
  }
  // A group must name as its parent the group it was reached from. This can be tested only after
  // the conversion above.
  if (group && U32(node + 8) != parent) {
    return false;
  }
  // One mark stands for 4 bytes: a head of 20 bytes at offset 16 takes slots 4 to 8. The first
  // slot is also marked as the start of a node, which tells it from the rest of the head.
  for (unsigned long slot = node / 4; slot < (node + head) / 4; ++slot) {
    m_slotMemory[slot] |= tagged::kHeadSlot;
  }
  m_slotMemory[node / 4] |= tagged::kNodeSlot;
  return true;
}

// Walks the tree from the root and marks each node and link that passes. Accepted heads cannot
// overlap, so their number is bounded by the size of the block and the walk ends.
void TTaggedInputStream::AcceptTree() {
  // The extra slot covers a last partial group of bytes: 18 bytes need 5 slots. AcceptNode tests
  // marks before setting them, so they have to start as zero.
  unsigned long const slots = m_limit / 4 + 1;
  m_slotMemory = static_cast<unsigned char*>(NH_Heap::Default().Alloc(slots, 1));
  // Without marks no node may be used. The limit of 0 sees to that, while construction itself
  // still succeeds.
  if (!m_slotMemory) {
    m_limit = 0;
    m_whole = false;
    return;
  }
  m_slots = m_slotMemory;
  if (!AcceptNode(m_root, 0) || Byte(m_root + 5) != 0) {
    m_whole = false;
    return;
  }
  // Groups whose children are still to be accepted; a list rather than
  // recursion, since a hostile block can nest as deep as it is long.
  std::vector<unsigned long> groups(1, m_root);
  while (!groups.empty()) {
    unsigned long const group = groups.back();
    groups.pop_back();
    unsigned long previous = group;
    unsigned char mark = tagged::kChildAccepted;
    // Offset 12 of a group holds its first child, offset 0 of a node its next sibling; 0 ends the
    // list.
    for (unsigned long node = U32(group + 12); node != 0; node = U32(node)) {
      // A refused node cuts this list short. The siblings accepted before it stay usable, and the
      // other groups are still walked.
      if (!AcceptNode(node, group)) {
        m_whole = false;
        break;
      }
      // The mark goes on the node that holds the link: first on the group for its first child,
      // then on each sibling for the next one. The link to a refused node thus stays unmarked.
      m_slotMemory[previous / 4] |= mark;
      if (Byte(node + 5) == 0) {
        groups.push_back(node);
      }
      previous = node;
      mark = tagged::kNextAccepted;
    }
  }
}

// A plain function, so that MoveDown can pass it to DescendPath as a pointer. The cast holds only
// for a stream that really is a TTaggedInputStream.
bool TTaggedInputStream::DescendOne(TTaggedStream& stream, char const* name, int index) {
  return static_cast<TTaggedInputStream&>(stream).Descend(name, index);
}

// Enters one child group. CurrentGroup changes only when the child is found.
bool TTaggedInputStream::Descend(char const* name, int index) {
  unsigned long const found = FindChild(name, index, 1, eGroupNode);
  if (!found) {
    return false;
  }
  CurrentGroup = found;
  return true;
}

// Without tags there are no groups to enter, and the move counts as done.
bool TTaggedInputStream::MoveDown(char const* name, int index) {
  return !m_useTags || DescendPath(name, index, &DescendOne);
}

template <class T> T TTaggedInputStream::GetNumber(T defaultValue, char const* name, int index) {
  if (!m_useTags) {
    // The position may lie beyond the end, so it is capped before the subtraction. With 3 bytes
    // left, a 4-byte number gives the default and the stream goes to its end, so the reads that
    // follow get their defaults too.
    if (Stream.GetSize() - std::min(Stream.GetCurrentPosition(), Stream.GetSize()) < sizeof(T)) {
      Stream.SetCurrentPosition(Stream.GetSize());
      return defaultValue;
    }
  } else {
    unsigned long const node = FindChild(name, index, 1, eValueNode);
    unsigned long data = 0;
    unsigned long size = 0;
    if (!node || !GetData(node, &data, &size)) {
      return defaultValue;
    }
    // Moving the stream to the data lets Stream.Read apply the byte order, and leaves the position
    // after the number.
    Stream.SetCurrentPosition(data);
  }
  T value;
  Stream.Read(&value);
  return value;
}

// The overloads let the type of the default choose the type that is read; the work is in
// GetNumber.
bool TTaggedInputStream::GetValue(bool defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
char TTaggedInputStream::GetValue(char defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
signed char TTaggedInputStream::GetValue(signed char defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
unsigned char TTaggedInputStream::GetValue(unsigned char defaultValue, char const* name,
                                           int index) {
  return GetNumber(defaultValue, name, index);
}
short TTaggedInputStream::GetValue(short defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
unsigned short TTaggedInputStream::GetValue(unsigned short defaultValue, char const* name,
                                            int index) {
  return GetNumber(defaultValue, name, index);
}
int TTaggedInputStream::GetValue(int defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
unsigned int TTaggedInputStream::GetValue(unsigned int defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
long TTaggedInputStream::GetValue(long defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
unsigned long TTaggedInputStream::GetValue(unsigned long defaultValue, char const* name,
                                           int index) {
  return GetNumber(defaultValue, name, index);
}
long long TTaggedInputStream::GetValue(long long defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
unsigned long long TTaggedInputStream::GetValue(unsigned long long defaultValue, char const* name,
                                                int index) {
  return GetNumber(defaultValue, name, index);
}
float TTaggedInputStream::GetValue(float defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}
double TTaggedInputStream::GetValue(double defaultValue, char const* name, int index) {
  return GetNumber(defaultValue, name, index);
}

TString<char> TTaggedInputStream::GetValue(char const* defaultValue, char const* name, int index) {
  if (!m_useTags) {
    // At the end the default is returned; a null default gives an empty string.
    if (Stream.GetCurrentPosition() >= Stream.GetSize()) {
      return TString<char>(defaultValue ? defaultValue : "");
    }
    TString<char> text;
    Stream.ReadString(text);
    return text;
  }
  unsigned long const node = FindChild(name, index, 1, eValueNode);
  unsigned long data = 0;
  unsigned long size = 0;
  if (!node || !GetData(node, &data, &size)) {
    return TString<char>(defaultValue ? defaultValue : "");
  }
  char const* text = GetStart() + data;
  // The search stays within the node's data. Without a NUL the whole data is the text, and the
  // position goes behind the data either way.
  void const* nul = std::memchr(text, 0, size);
  unsigned long const length =
      nul ? static_cast<unsigned long>(static_cast<char const*>(nul) - text) : size;
  Stream.SetCurrentPosition(data + size);
  return TString<char>(text, TLength(length));
}

TString<unsigned short> TTaggedInputStream::GetValue(unsigned short const* defaultValue,
                                                     char const* name, int index) {
  static unsigned short const empty[1] = {0};
  if (!defaultValue) {
    defaultValue = empty;
  }
  if (!m_useTags) {
    if (Stream.GetCurrentPosition() >= Stream.GetSize()) {
      return TString<unsigned short>(defaultValue);
    }
    TString<unsigned short> text;
    Stream.ReadString(text);
    return text;
  }
  unsigned long const node = FindChild(name, index, 1, eValueNode);
  unsigned long data = 0;
  unsigned long size = 0;
  if (!node || !GetData(node, &data, &size)) {
    return TString<unsigned short>(defaultValue);
  }
  // The units may lie at any alignment: they are copied, never read in place.
  char const* bytes = GetStart() + data;
  unsigned long length = 0;
  // Stops at a zero unit or when less than a whole unit is left: 5 bytes without a zero unit give
  // 2 units, and the odd byte is ignored.
  for (; 2 * length + 1 < size; ++length) {
    if (bytes[2 * length] == 0 && bytes[2 * length + 1] == 0) {
      break;
    }
  }
  // The inner parentheses are needed: without them the line would declare a function.
  TString<unsigned short> text((TLength(length)));
  if (length) {
    std::memcpy(text.Buffer(), bytes, 2 * length);
  }
  text.SetEnd(static_cast<int>(length));
  Stream.SetCurrentPosition(data + size);
  return text;
}

// Gives the size GetBinary would deliver, so that a caller can provide the buffer first; 0 when
// there is nothing to read.
long TTaggedInputStream::GetBinarySize(char const* name, int index) {
  if (!m_useTags) {
    unsigned long const position = Stream.GetCurrentPosition();
    unsigned long const end = Stream.GetSize();
    if (position > end || end - position < 4) {
      return 0;
    }
    std::uint32_t size = 0;
    Stream.Read(&size);
    // The size was only looked at: the position goes back in front of it, where GetBinary expects
    // it. The result is cut to what follows the size, so a stored 100 with 14 bytes left gives 10.
    Stream.SetCurrentPosition(position);
    return static_cast<long>(std::min<unsigned long>(size, end - position - 4));
  }
  unsigned long const node = FindChild(name, index, 2, eValueNode);
  unsigned long data = 0;
  unsigned long size = 0;
  if (!node || !GetData(node, &data, &size)) {
    return 0;
  }
  return static_cast<long>(size);
}

// Copies the data, or the default, into buffer and returns its size. No buffer size is passed, so
// the caller must provide room for both GetBinarySize and defaultSize bytes.
long TTaggedInputStream::GetBinary(void* buffer, void const* defaultData, int defaultSize,
                                   char const* name, int index) {
  unsigned long data = 0;
  unsigned long size = 0;
  bool found = false;
  if (!m_useTags) {
    unsigned long const position = Stream.GetCurrentPosition();
    unsigned long const end = Stream.GetSize();
    if (position <= end && end - position >= 4) {
      std::uint32_t stored = 0;
      Stream.Read(&stored);
      data = position + 4;
      size = std::min<unsigned long>(stored, end - data);
      found = true;
    }
  } else {
    unsigned long const node = FindChild(name, index, 1, eValueNode);
    found = node && GetData(node, &data, &size);
  }
  // defaultSize is returned even when defaultData is null and nothing was copied.
  if (!found) {
    if (defaultData && defaultSize > 0) {
      std::memcpy(buffer, defaultData, static_cast<unsigned long>(defaultSize));
    }
    return defaultSize;
  }
  if (size) {
    std::memcpy(buffer, GetStart() + data, size);
  }
  Stream.SetCurrentPosition(data + size);
  return static_cast<long>(size);
}

// Gives direct access to the data inside the stream's own block, so the pointer is good only as
// long as that block. *node is set to 0 first and stays so without tags or when nothing is found.
char const* TTaggedInputStream::MoveToDataStart(char const* name, int index, long* node) {
  if (node) {
    *node = 0;
  }
  if (!m_useTags) {
    // A position exactly at the end still gives a pointer, though with no bytes behind it.
    return Stream.GetCurrentPosition() <= Stream.GetSize() ? Stream.GetCurrent() : nullptr;
  }
  unsigned long const found = FindChild(name, index, 1, eValueNode);
  unsigned long data = 0;
  unsigned long size = 0;
  if (!found || !GetData(found, &data, &size)) {
    return nullptr;
  }
  if (node) {
    *node = static_cast<long>(found);
  }
  Stream.SetCurrentPosition(data);
  return GetStart() + data;
}

// Calls back for each direct child group, with that group as CurrentGroup, until the callback
// returns false. Does nothing without tags.
void TTaggedInputStream::ForEachGroup(bool (*callback)(TTaggedInputStream*, char const* name,
                                                       int count, long param),
                                      long param) {
  unsigned long const group = CurrentGroup;
  if (!m_useTags || !IsGroup(group)) {
    return;
  }
  int count = 0;
  for (unsigned long node = FirstChild(group); node != 0 && IsNode(node);
       node = NextSibling(node)) {
    // Value nodes are passed over and not counted: for a value, a group, a value and a group, the
    // callback sees the counts 0 and 1.
    if (Byte(node + 5) != 0) {
      continue;
    }
    TString<char> const name = GetName(node);
    CurrentGroup = node;
    LastFoundNode = node;
    LastFoundGroup = group;
    bool const goOn = callback(this, name.c_str(), count++, param);
    // Back to this group whatever the callback left current.
    CurrentGroup = group;
    if (!goOn) {
      break;
    }
  }
}

// Two measures in one: the bytes left without tags, the direct children with them, values and
// groups alike.
unsigned long TTaggedInputStream::CountEntries() const {
  if (!m_useTags) {
    unsigned long const position = Stream.GetCurrentPosition();
    return position < Stream.GetSize() ? Stream.GetSize() - position : 0;
  }
  unsigned long count = 0;
  if (IsGroup(CurrentGroup)) {
    for (unsigned long node = FirstChild(CurrentGroup); node != 0 && IsNode(node);
         node = NextSibling(node)) {
      ++count;
    }
  }
  return count;
}

// Compares the blocks byte for byte, mark included, so the same tree stored in the two byte orders
// is not equal. Two empty blocks are equal without a look at their start.
bool TTaggedInputStream::operator==(TTaggedInputStream const& other) const {
  return GetSize() == other.GetSize() &&
         (GetSize() == 0 || std::memcmp(GetStart(), other.GetStart(), GetSize()) == 0);
}
