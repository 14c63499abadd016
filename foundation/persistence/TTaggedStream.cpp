/*
 * Finds its way through a tree of nodes in one memory block, where nodes refer to each other by
 * byte offset and 0 means none. CurrentGroup is the place all searches start from: FindChild walks
 * its children, DescendPath enters groups part by part through a callback, and MoveUp returns to
 * the parent. A derived class has to set m_memory, m_root and m_limit first.
 */
#include "foundation/persistence/TTaggedStream.h"

#include "foundation/persistence/TaggedLayout.h"

#include <cstring>

TTaggedStream::TTaggedStream(bool useTags)
    : CurrentGroup(0), LastFoundNode(0), LastFoundGroup(0), m_root(0), m_memory(nullptr),
      m_limit(0), m_slots(nullptr), m_useTags(useTags) {}

TTaggedStream::~TTaggedStream() {}

// Takes over only the place in the tree, not the memory or its limit, so the offsets make sense
// only if both streams hold the same layout.
TTaggedStream& TTaggedStream::operator=(TTaggedStream const& other) {
  m_root = other.m_root;
  CurrentGroup = other.CurrentGroup;
  return *this;
}

// Copies the bytes in host order and checks no bounds, so callers validate the offset first.
std::uint32_t TTaggedStream::U32(unsigned long offset) const {
  std::uint32_t value;
  std::memcpy(&value, m_memory->GetStart() + offset, sizeof value);
  return value;
}

void TTaggedStream::SetU32(unsigned long offset, std::uint32_t value) {
  std::memcpy(m_memory->GetStart() + offset, &value, sizeof value);
}

// A node needs at least 8 bytes before m_limit: with a limit of 200, 192 passes and 196 does not.
// If a slot table exists, with one entry per four bytes, it must also mark the offset.
bool TTaggedStream::IsNode(unsigned long node) const {
  if (node == 0 || node % 4 != 0 || node > m_limit || m_limit - node < 8) {
    return false;
  }
  return !m_slots || (m_slots[node / 4] & tagged::kNodeSlot) != 0;
}

unsigned long TTaggedStream::NextSibling(unsigned long node) const {
  if (m_slots && (m_slots[node / 4] & tagged::kNextAccepted) == 0) {
    return 0;
  }
  return U32(node);
}

unsigned long TTaggedStream::FirstChild(unsigned long group) const {
  if (m_slots && (m_slots[group / 4] & tagged::kChildAccepted) == 0) {
    return 0;
  }
  return U32(group + 12);
}

// A zero size byte means the size is the word at +8. On failure the outputs are left untouched.
bool TTaggedStream::GetData(unsigned long node, unsigned long* data, unsigned long* size) const {
  if (!IsValue(node)) {
    return false;
  }
  unsigned long const start = node + Byte(node + 5);
  unsigned long const bytes = Byte(node + 4) != 0 ? Byte(node + 4) : U32(node + 8);
  if (start > m_limit || m_limit - start < bytes) {
    return false;
  }
  *data = start;
  *size = bytes;
  return true;
}

TString<char> TTaggedStream::GetName(unsigned long node) const {
  unsigned long const start = node + Byte(node + 6);
  if (start >= m_limit) {
    return TString<char>();
  }
  char const* name = m_memory->GetStart() + start;
  // A name without a NUL is cut off at m_limit.
  void const* nul = std::memchr(name, 0, m_limit - start);
  unsigned long const length =
      nul ? static_cast<unsigned long>(static_cast<char const*>(nul) - name) : m_limit - start;
  return TString<char>(name, TLength(length));
}

void TTaggedStream::MoveUp() {
  if (m_useTags && IsGroup(CurrentGroup) && CurrentGroup != m_root &&
      IsGroup(Parent(CurrentGroup))) {
    CurrentGroup = Parent(CurrentGroup);
  }
}

long TTaggedStream::FindNode(char const* name, int index, int remember) {
  return static_cast<long>(FindChild(name, index, remember, eAnyNode));
}

unsigned long TTaggedStream::Walk(unsigned long from, unsigned long stop, char const* name,
                                  unsigned long length, std::uint32_t key, ENodeKind kind) const {
  char const* start = m_memory->GetStart();
  for (unsigned long node = from; node != 0 && node != stop && IsNode(node);
       node = NextSibling(node)) {
    bool const group = Byte(node + 5) == 0;
    if ((kind == eGroupNode && !group) || (kind == eValueNode && group)) {
      continue;
    }
    unsigned long const nameStart = node + Byte(node + 6);
    unsigned long const compared = length + 1 > 4 ? length + 1 : 4;
    if (nameStart > m_limit || m_limit - nameStart < compared) {
      continue;
    }
    std::uint32_t stored;
    std::memcpy(&stored, start + nameStart, 4);
    // The word comparison rejects most names cheaply. The full one includes the NUL, so "Size"
    // does not match "Sizes" although their first four bytes agree.
    if (stored == key && std::memcmp(start + nameStart, name, length + 1) == 0) {
      return node;
    }
  }
  return 0;
}

unsigned long TTaggedStream::FindChild(char const* name, int index, int remember, ENodeKind kind) {
  if (!m_useTags) {
    return 0;
  }
  unsigned long const group = CurrentGroup;
  unsigned long found = 0;
  if (IsGroup(group)) {
    char full[tagged::kNameBuffer];
    unsigned long const length = tagged::MakeName(full, name, index, kind == eValueNode);
    std::uint32_t key = 0;
    std::memcpy(&key, full, length + 1 < 4 ? length + 1 : 4);
    if (remember != 0 && group == LastFoundGroup) {
      // Reading in the order written costs one step per value; a miss walks
      // the rest of the chain, then the part before the remembered point.
      unsigned long const from = IsNode(LastFoundNode) ? NextSibling(LastFoundNode) : 0;
      found = Walk(from, 0, full, length, key, kind);
      if (!found) {
        found = Walk(FirstChild(group), from, full, length, key, kind);
      }
    } else {
      found = Walk(FirstChild(group), 0, full, length, key, kind);
    }
  }
  // Only 1 updates the remembered point; other nonzero values just use it. A miss stores 0, so the
  // next search covers the whole chain.
  if (remember == 1) {
    LastFoundNode = found;
    LastFoundGroup = group;
  }
  return found;
}

// A path without a slash is passed on untrimmed. Otherwise " A / / B" with index 3 enters A with
// index 0, then B with 3. A failing part ends the walk, leaving CurrentGroup at the last group
// entered.
bool TTaggedStream::DescendPath(char const* path, int index, TDescend descend) {
  if (!path) {
    path = "";
  }
  if (!std::strchr(path, '/')) {
    return descend(*this, path, index);
  }
  char const* p = path;
  while (*p == ' ' || *p == '\t') {
    ++p;
  }
  if (*p == '/') {
    CurrentGroup = m_root;
  }
  // The parts are trimmed and the empty ones dropped; only the last part
  // gets the index, so they are counted first.
  int count = 0;
  for (int pass = 0; pass < 2; ++pass) {
    int seen = 0;
    char const* begin = path;
    for (;;) {
      char const* end = std::strchr(begin, '/');
      if (!end) {
        end = begin + std::strlen(begin);
      }
      char const* first = begin;
      char const* last = end;
      while (first < last && (*first == ' ' || *first == '\t')) {
        ++first;
      }
      while (last > first && (last[-1] == ' ' || last[-1] == '\t')) {
        --last;
      }
      if (last > first) {
        ++seen;
        if (pass == 1) {
          TString<char> const part(first, TLength(static_cast<unsigned long>(last - first)));
          if (!descend(*this, part.c_str(), seen == count ? index : 0)) {
            return false;
          }
        }
      }
      if (*end == 0) {
        break;
      }
      begin = end + 1;
    }
    count = seen;
  }
  return true;
}
