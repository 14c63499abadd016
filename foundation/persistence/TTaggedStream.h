// The tagged binary tree format: a header (byte-order mark, CRC-32, total
// size, type name) followed by a tree of named groups and typed values, all in
// one memory block. The writer builds the block in a growable memory stream;
// the reader checks a loaded block, follows either byte order and looks values
// up by name and index, with a default for each missing one. The reader keeps
// every offset it follows inside the block and never follows a link twice, so
// a damaged block gives defaults, never a crash or an endless walk.
#ifndef FOUNDATION_PERSISTENCE_TTAGGEDSTREAM_H
#define FOUNDATION_PERSISTENCE_TTAGGEDSTREAM_H

#include "foundation/BascorApi.h"
#include "foundation/persistence/TMemoryStream.h"
#include "foundation/text/MessageIds.h"
#include "foundation/text/TString.h"

#include <cstdint>

class TFileName;

class BASCOR_API TTaggedStream {
public:
  // Copies the root and the current group, nothing else.
  TTaggedStream& operator=(TTaggedStream const& other);

  bool UseTags() const { return m_useTags; }
  // The current group's parent becomes current; the root stays current.
  void MoveUp();
  // The child of the current group named by tag and index, or 0. remember 1
  // continues after the last remembered find and stores the result, 2 only
  // continues from there, 0 walks from the first child.
  long FindNode(char const* name, int index, int remember);

  // Saved and put back by TGroupVisit around a visit to a child group.
  unsigned long CurrentGroup;
  unsigned long LastFoundNode;
  unsigned long LastFoundGroup;

protected:
  enum ENodeKind { eAnyNode, eGroupNode, eValueNode };

  // The derived stream points m_memory at its memory stream once that exists.
  explicit TTaggedStream(bool useTags);
  TTaggedStream(TTaggedStream const&) = delete;
  ~TTaggedStream();

  // Node heads, read and written through memcpy: nothing here assumes an
  // aligned block.
  std::uint32_t U32(unsigned long offset) const;
  void SetU32(unsigned long offset, std::uint32_t value);
  unsigned char Byte(unsigned long offset) const {
    return static_cast<unsigned char>(m_memory->GetStart()[offset]);
  }
  bool IsNode(unsigned long node) const;
  bool IsGroup(unsigned long node) const { return IsNode(node) && Byte(node + 5) == 0; }
  bool IsValue(unsigned long node) const { return IsNode(node) && Byte(node + 5) != 0; }
  bool IsSmallValue(unsigned long node) const { return IsValue(node) && Byte(node + 4) != 0; }
  bool IsBigValue(unsigned long node) const { return IsValue(node) && Byte(node + 4) == 0; }
  unsigned long NextSibling(unsigned long node) const;
  unsigned long FirstChild(unsigned long group) const;
  unsigned long Parent(unsigned long group) const { return U32(group + 8); }
  // The value's data inside the block; false when it does not lie inside.
  bool GetData(unsigned long node, unsigned long* data, unsigned long* size) const;
  // The node's name, cut at the end of the block when it has no NUL there.
  TString<char> GetName(unsigned long node) const;

  // The search behind FindNode, restricted to one kind of node.
  unsigned long FindChild(char const* name, int index, int remember, ENodeKind kind);
  // Splits a path and calls DescendOne for each part; false at the first
  // part that fails.
  typedef bool (*TDescend)(TTaggedStream& stream, char const* name, int index);
  bool DescendPath(char const* path, int index, TDescend descend);

  unsigned long m_root;
  TMemoryStream* m_memory;
  // Where nodes may lie: the written bytes, or the checked bytes of a block.
  unsigned long m_limit;
  // Per 4-byte slot of a block read: which offsets are accepted nodes and
  // which of their links were accepted. Null for the writer's own nodes.
  unsigned char const* m_slots;
  bool m_useTags;

private:
  friend class TGroupVisit;
  unsigned long Walk(unsigned long from, unsigned long stop, char const* name, unsigned long length,
                     std::uint32_t key, ENodeKind kind) const;
};

// The one way a class enters a group of the tagged tree to write or restore
// its state: the stream's current group is saved here and put back when the
// scope ends, also when an exception leaves it, so the caller always finds the
// stream in its own group. The remembered find is put back as well, or moved to
// the child group the visit ended in.
class TGroupVisit {
public:
  explicit TGroupVisit(TTaggedStream& stream)
      : m_stream(stream), m_group(stream.CurrentGroup), m_node(stream.LastFoundNode),
        m_found(stream.LastFoundGroup) {}
  // When the visit ends in a child group of its own group, the remembered find
  // becomes that child, so that reading the next sibling group is one step.
  ~TGroupVisit() {
    unsigned long const visited = m_stream.CurrentGroup;
    m_stream.CurrentGroup = m_group;
    if (visited != m_group && m_stream.IsGroup(visited) && m_stream.Parent(visited) == m_group) {
      m_stream.LastFoundNode = visited;
      m_stream.LastFoundGroup = m_group;
    } else {
      m_stream.LastFoundNode = m_node;
      m_stream.LastFoundGroup = m_found;
    }
  }
  TGroupVisit(TGroupVisit const&) = delete;
  TGroupVisit& operator=(TGroupVisit const&) = delete;

private:
  TTaggedStream& m_stream;
  unsigned long m_group;
  unsigned long m_node;
  unsigned long m_found;
};

class BASCOR_API TTaggedOutputStream : public TTaggedStream {
public:
  // Writes the header and, with tags, the root group "Root", which becomes
  // current. With autoDelete false the buffer outlives the stream.
  TTaggedOutputStream(bool useTags, char const* typeName, bool autoDelete = true);
  ~TTaggedOutputStream();
  TTaggedOutputStream(TTaggedOutputStream const&) = delete;
  TTaggedOutputStream& operator=(TTaggedOutputStream const&) = delete;

  // Makes the child group current, creating it when the current group has no
  // group of that name. A name with "/" is a path.
  void MoveDown(char const* name, int index = 0);

  void SetValue(bool value, char const* name, int index = 0);
  void SetValue(char value, char const* name, int index = 0);
  void SetValue(signed char value, char const* name, int index = 0);
  void SetValue(unsigned char value, char const* name, int index = 0);
  void SetValue(short value, char const* name, int index = 0);
  void SetValue(unsigned short value, char const* name, int index = 0);
  void SetValue(int value, char const* name, int index = 0);
  void SetValue(unsigned int value, char const* name, int index = 0);
  void SetValue(long value, char const* name, int index = 0);
  void SetValue(unsigned long value, char const* name, int index = 0);
  void SetValue(long long value, char const* name, int index = 0);
  void SetValue(unsigned long long value, char const* name, int index = 0);
  void SetValue(float value, char const* name, int index = 0);
  void SetValue(double value, char const* name, int index = 0);
  // Strings go with their NUL, as binary data; null is the empty string.
  void SetValue(char const* text, char const* name, int index = 0);
  void SetValue(unsigned short const* text, char const* name, int index = 0);
  // A pointer would otherwise be stored as a bool.
  void SetValue(void const* pointer, char const* name, int index = 0) = delete;
  void SetBinary(void const* data, int size, char const* name, int index = 0);

  // Everything written into Stream between construction and destruction
  // becomes the data of one big value.
  class BASCOR_API TAutoTag {
  public:
    TAutoTag(TTaggedOutputStream& out, char const* name, int index = 0);
    ~TAutoTag();
    TAutoTag(TAutoTag const&) = delete;
    TAutoTag& operator=(TAutoTag const& other);

  private:
    unsigned long m_node;
    unsigned long m_data;
    TTaggedOutputStream* m_out;
  };

  // Pads the end to a multiple of 4 and fills in the CRC and the size. Done
  // again when more has been written since.
  void CloseWriting();
  // Closes and saves the whole buffer as the file name. The previous file
  // stays as it was until the new one is complete; a stream that could not
  // get memory for all it was given is refused (kMsgFileNotWritten), and with
  // checkDiskSpace a disk with too little room raises before anything is
  // written.
  void SaveAs(TFileName const& name, bool checkDiskSpace = true, bool hidden = false);

  // False once a write could not get memory: such a stream is incomplete and
  // must not be saved.
  bool IsComplete() const { return !m_failed; }
  char* GetStart() const { return Stream.GetStart(); }
  unsigned long GetSize() const { return Stream.GetCurrentPosition(); }
  bool operator==(TTaggedOutputStream const& other) const;
  bool operator!=(TTaggedOutputStream const& other) const { return !(*this == other); }

  TOutputMemoryStream Stream;

private:
  static bool DescendOne(TTaggedStream& stream, char const* name, int index);
  bool Descend(char const* name, int index);
  // Makes room for bytes more bytes, so that the writes that follow cannot
  // fail half way through a node.
  bool Reserve(unsigned long bytes);
  unsigned long WriteTag(char const* name, int index, int alignment, bool isValue);
  void Link(unsigned long node);
  // Starts a value node: alignment, head and name; returns the data position
  // or 0 when there is no room for the node and dataBytes of data.
  unsigned long BeginValue(char const* name, int index, int alignment, unsigned long headSize,
                           unsigned long dataBytes, unsigned long* node);
  void EndValue(unsigned long node, unsigned long dataPosition, bool big);
  template <class T> void SetNumber(T value, char const* name, int index, int alignment);

  // The groups made so far, by parent and name, so that descending costs
  // the same however many groups a parent already holds.
  struct TGroupIndex;
  TGroupIndex* m_groups;
  unsigned long m_closedSize;
  bool m_closed;
  bool m_failed;
};

class BASCOR_API TTaggedInputStream : public TTaggedStream {
public:
  // The message of a block that is too short, or of a file whose size or CRC
  // does not match.
  enum { kDamagedFileMessage = kMsgDamagedFile };

  // Loads the whole file and checks its size and CRC; a file that fails the
  // check raises kMsgDamagedFile and its memory is freed.
  TTaggedInputStream(bool useTags, TFileName const& name, bool autoDelete = true);
  // Over a block of size bytes (freed to the default heap at destruction when
  // autoDelete is set); no size or CRC check. Fewer than 13 bytes throw.
  TTaggedInputStream(bool useTags, void* data, long size, bool autoDelete);
  ~TTaggedInputStream();

  void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
  bool ForceRecreate() const { return m_forceRecreate; }
  void ForceRecreate(bool force) { m_forceRecreate = force; }

  // False when a part of the path is missing or is no group; the current
  // group then stays where the walk reached.
  bool MoveDown(char const* name, int index = 0);

  bool GetValue(bool defaultValue, char const* name, int index = 0);
  char GetValue(char defaultValue, char const* name, int index = 0);
  signed char GetValue(signed char defaultValue, char const* name, int index = 0);
  unsigned char GetValue(unsigned char defaultValue, char const* name, int index = 0);
  short GetValue(short defaultValue, char const* name, int index = 0);
  unsigned short GetValue(unsigned short defaultValue, char const* name, int index = 0);
  int GetValue(int defaultValue, char const* name, int index = 0);
  unsigned int GetValue(unsigned int defaultValue, char const* name, int index = 0);
  long GetValue(long defaultValue, char const* name, int index = 0);
  unsigned long GetValue(unsigned long defaultValue, char const* name, int index = 0);
  long long GetValue(long long defaultValue, char const* name, int index = 0);
  unsigned long long GetValue(unsigned long long defaultValue, char const* name, int index = 0);
  float GetValue(float defaultValue, char const* name, int index = 0);
  double GetValue(double defaultValue, char const* name, int index = 0);
  // The stored string up to its NUL (or the end of its data).
  TString<char> GetValue(char const* defaultValue, char const* name, int index = 0);
  TString<unsigned short> GetValue(unsigned short const* defaultValue, char const* name,
                                   int index = 0);

  // The stored byte count, 0 when missing; GetBinary that follows copies
  // exactly that many bytes.
  long GetBinarySize(char const* name, int index = 0);
  long GetBinary(void* buffer, void const* defaultData, int defaultSize, char const* name,
                 int index = 0);
  // Sets the read position to the value's data and returns it; null when
  // missing.
  char const* MoveToDataStart(char const* name, int index = 0, long* node = nullptr);
  // Calls back for each group child of the current group, with the number of
  // groups visited before it, until the callback returns false.
  void ForEachGroup(bool (*callback)(TTaggedInputStream*, char const* name, int count, long param),
                    long param);

  // The children of the current group, or untagged the bytes left to read:
  // a stored element count beyond it cannot be true.
  unsigned long CountEntries() const;

  // False when a link of the tree led outside the block, back to a node
  // already read or to a node that does not fit: part of the tree is missing
  // and the values read give defaults there. Readers that cannot stand a
  // missing part refuse such a block.
  bool IsWhole() const { return m_whole; }

  char* GetStart() const { return Stream.GetStart(); }
  unsigned long GetSize() const { return Stream.GetCurrentPosition(); }
  bool operator==(TTaggedInputStream const& other) const;
  bool operator!=(TTaggedInputStream const& other) const { return !(*this == other); }

  TInputMemoryStream Stream;
  TString<char> TypeName;

private:
  static bool DescendOne(TTaggedStream& stream, char const* name, int index);
  bool Descend(char const* name, int index);
  enum EHeader { eHeaderGood, eHeaderShort, eHeaderDamaged };
  // Reads the header; with checkFile also the size and the CRC.
  EHeader Init(unsigned long loaded, bool checkFile);
  // Accepts the tree from the root: every node once, inside the block, with
  // heads that do not overlap; converts the other byte order in place.
  void AcceptTree();
  bool AcceptNode(unsigned long node, unsigned long parent);
  template <class T> T GetNumber(T defaultValue, char const* name, int index);
  void FreeMemory();
  [[noreturn]] static void ThrowDamaged();

  unsigned char* m_slotMemory;
  bool m_autoDelete;
  bool m_forceRecreate;
  bool m_whole;
};

#endif
