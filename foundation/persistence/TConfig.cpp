/*
 * Keeps settings as a tree of named groups and values and converts it to and from a text with
 * braces, a list of backslash paths, or a file. Values are stored as text, and the typed getters
 * and setters convert on each call. Lookups and new keys work on the children of a shared cursor,
 * m_current, which the Move methods shift and which Clear, copying and GetAsBlock set back to the
 * root. Load passes the file's bytes to BuildFromTextBlock, and Save writes what GetAsBlock
 * returns. Load also switches auto-save off after a partial read, which decides whether the
 * destructor writes the file.
 */
#include "foundation/persistence/TConfig.h"

#include "foundation/core/AsciiEncoding.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/sync/TCommonThreadData.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// The same two characters that IsBlank accepts, in the form that TString's Trim takes; the two
// should change together.
char const kBlanks[] = " \t";
// The leading slash makes MoveDown start at the root, wherever m_current stands.
char const kSystemGroup[] = "/__System";
char const kStampName[] = "config";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Threads without the library's record still compare trees; they share this
// fallback depth, which only decides whether the outer names are compared.
thread_local int t_fallbackDepth;

// Returns a reference, so that a Compare and the child Compares it starts count up and down in the
// same place.
int& ComparisonDepth() {
  TCommonThreadData* data = GetCommonThreadData();
  return data ? data->configComparisonDepth : t_fallbackDepth;
}

// Narrows the range from both ends without writing to the source. A range of blanks alone, or an
// empty one, gives an empty text.
TString<char> Trimmed(char const* begin, char const* end) {
  while (begin < end && IsBlank(*begin)) {
    ++begin;
  }
  while (end > begin && IsBlank(end[-1])) {
    --end;
  }
  return TString<char>(begin, TLength(static_cast<unsigned long>(end - begin)));
}

// The result is the prefix character followed by the encoded bytes. The prefix lets a getter tell
// this form from a plain number or a hexadecimal text.
TString<char> Encoded(char prefix, void const* data, int size) {
  long const length = ComputeAsciiEncodedSize(size);
  // Two bytes more than the encoded length: one for the prefix in front and one for the NUL that
  // the TString constructor needs at the end.
  std::vector<char> text(static_cast<size_t>(length) + 2);
  text[0] = prefix;
  AsciiEncode(static_cast<unsigned char const*>(data), reinterpret_cast<unsigned char*>(&text[1]),
              size);
  text[static_cast<size_t>(length) + 1] = 0;
  return TString<char>(text.data());
}

// Decodes an encoded text after its prefix character into exactly size
// bytes; false when the text does not hold that many.
bool Decoded(TString<char> const& text, void* out, long size) {
  unsigned char const* rest = reinterpret_cast<unsigned char const*>(text.c_str()) + 1;
  long const length = static_cast<long>(text.GetLength()) - 1;
  // The size is checked before anything is written, so out needs room for just size bytes even
  // when the text is longer.
  if (ComputeAsciiDecodedSize(rest, length) != size) {
    return false;
  }
  return AsciiDecode(rest, static_cast<unsigned char*>(out), length) == size;
}

// Splits a text block into trimmed lines without needing a NUL at its end. It also remembers
// whether a NUL cut the text short, which BuildFromTextBlock uses to tell a padded file from a
// damaged one.
class TLines {
public:
  TLines(char const* text, unsigned int size)
      : m_at(text), m_end(text + size), m_cut(false), m_onlyBlanksAfterCut(true) {}
  // The next non-blank line, trimmed; false at the end of the text.
  bool Next(TString<char>& line) {
    while (m_at < m_end) {
      char const* begin = m_at;
      while (m_at < m_end && *m_at != '\n' && *m_at != '\r' && *m_at != 0) {
        ++m_at;
      }
      char const* end = m_at;
      if (m_at < m_end) {
        if (*m_at == 0) {
          NoteCut(m_at + 1);
          // Moving the end back to the NUL lets the line before it still be returned, while the
          // following call finds no more text. NoteCut has to run first, as it needs the old end.
          m_end = m_at;
        } else if (*m_at++ == '\r' && m_at < m_end && *m_at == '\n') {
          ++m_at;
        }
      }
      line = Trimmed(begin, end);
      if (!line.IsEmpty()) {
        return true;
      }
    }
    return false;
  }
  // A NUL ended the text before its last byte.
  bool WasCut() const { return m_cut; }
  // What followed that NUL was only NULs and line breaks, spaces and TABs,
  // as a disk or an editor may leave after a whole file.
  bool OnlyBlanksAfterCut() const { return m_onlyBlanksAfterCut; }

private:
  void NoteCut(char const* rest) {
    // A NUL that is the very last byte is a plain terminator: rest then equals m_end and nothing
    // counts as cut.
    m_cut = rest < m_end;
    for (; rest < m_end; ++rest) {
      if (*rest != 0 && *rest != '\r' && *rest != '\n' && !IsBlank(*rest)) {
        m_onlyBlanksAfterCut = false;
        break;
      }
    }
  }

  char const* m_at;
  char const* m_end;
  bool m_cut;
  bool m_onlyBlanksAfterCut;
};

// Sorted child lists are ordered by name, a group before a value of the same
// name (and before every value with M_GroupsFirst); keys that tie keep the
// order in which they came. Values take no part: a tree written in this order
// reads back as the same tree, since the reader gives a later "name=value"
// line to the first value of that name.
int SortOrder(TConfigKey const& a, TConfigKey const& b, int mode) {
  if ((mode & TConfig::M_GroupsFirst) && a.IsGroup() != b.IsGroup()) {
    return a.IsGroup() ? -1 : 1;
  }
  int const names = std::strcmp(a.GetName().c_str(), b.GetName().c_str());
  if (names != 0) {
    return names < 0 ? -1 : 1;
  }
  if (a.IsGroup() != b.IsGroup()) {
    return a.IsGroup() ? -1 : 1;
  }
  return 0;
}

// Puts a group's children, and those of every group below it, in sorted order
// at once: the same order as inserting them one by one, at n log n.
void SortBelow(TConfigKey& group, int mode) {
  TFlexList<TConfigKey>& children = *group.ChildKeys();
  std::vector<TConfigKey*> keys;
  keys.reserve(static_cast<size_t>(children.GetCount()));
  for (TConfigKey* child : children) {
    keys.push_back(child);
    if (child->IsGroup()) {
      SortBelow(*child, mode);
    }
  }
  // The sort must be stable: values of one name tie, and the reader and FindChild both use the
  // first of them.
  std::stable_sort(keys.begin(), keys.end(), [mode](TConfigKey const* a, TConfigKey const* b) {
    return SortOrder(*a, *b, mode) < 0;
  });
  // The keys are only taken out of the list, not destroyed, since the same pointers are appended
  // again below.
  children.DetachAll();
  for (TConfigKey* key : keys) {
    children.Append(key);
  }
}

// Finds the children made while a text is read by group, kind and name. A
// small group is walked, as the walk costs less than hashing; once a group
// grows past kWalked children they are put in an open-addressing table of
// their own, so that a line of a big group finds its key at once. The first
// key of a name is the one found, as a walk of the group would find it first.
class TChildIndex {
public:
  TConfigKey* Find(TConfigKey* group, char const* name, bool isGroup) {
    TFlexList<TConfigKey>& children = *group->ChildKeys();
    if (children.GetCount() <= kWalked) {
      for (TConfigKey* child : children) {
        if (child->IsGroup() == isGroup && std::strcmp(child->GetName().c_str(), name) == 0) {
          return child;
        }
      }
      return nullptr;
    }
    // The table is made on the first search after the group has outgrown the walk and is filled
    // from the list, in list order, so it starts with the children added before it existed.
    auto const made = m_tables.try_emplace(group);
    TTable& table = made.first->second;
    if (made.second) {
      for (TConfigKey* child : children) {
        table.Add(child);
      }
    }
    return table.Find(name, isGroup);
  }
  // Called for each key made, after it was appended to its group.
  void Added(TConfigKey* key) {
    // A group without a table needs nothing here, because Find will read its whole list if it
    // builds one later. Once a table exists, a key not passed to Added would never be found
    // through it.
    auto const found = m_tables.find(key->GetParent());
    if (found != m_tables.end()) {
      found->second.Add(key);
    }
  }

private:
  static constexpr int kWalked = 64;

  // Open addressing with linear probing. The slot count is a power of two (256, then doubled), so
  // a mask can replace the modulo. Slots are never emptied one by one, so a probe may stop at the
  // first null.
  class TTable {
  public:
    TConfigKey* Find(char const* name, bool isGroup) const {
      if (m_slots.empty()) {
        return nullptr;
      }
      size_t const mask = m_slots.size() - 1;
      // The loop has no other end than a match or an empty slot; Add keeps at least half the slots
      // empty, so one is always met. Returning the null slot's content reports "not found".
      for (size_t at = Hash(name) & mask;; at = (at + 1) & mask) {
        TConfigKey* key = m_slots[at];
        if (!key || (key->IsGroup() == isGroup && std::strcmp(key->GetName().c_str(), name) == 0)) {
          return key;
        }
      }
    }
    void Add(TConfigKey* key) {
      // Keeps the table at most half full. At 256 slots the 128th key still fits (2 * 128 = 256),
      // while the 129th makes 258 and doubles the table first. An empty table also grows here, so
      // the mask below is never taken from size 0.
      if (2 * (m_used + 1) > m_slots.size()) {
        Grow();
      }
      char const* name = key->GetName().c_str();
      size_t const mask = m_slots.size() - 1;
      for (size_t at = Hash(name) & mask;; at = (at + 1) & mask) {
        TConfigKey*& slot = m_slots[at];
        if (!slot) {
          slot = key;
          ++m_used;
          return;
        }
        // A later key of the same kind and name is dropped, so Find keeps returning the first one.
        if (slot->IsGroup() == key->IsGroup() && std::strcmp(slot->GetName().c_str(), name) == 0) {
          return;
        }
      }
    }

  private:
    static size_t Hash(char const* name) {
      std::uint32_t h = 2166136261u;
      for (; *name; ++name) {
        // The cast keeps bytes above 127 from being sign-extended, and the 32-bit product simply
        // wraps.
        h = (h ^ static_cast<unsigned char>(*name)) * 16777619u;
      }
      return h;
    }
    void Grow() {
      // After the swap, m_slots is the larger empty array and old holds the former keys. At most
      // half the old slots were used, so re-adding them fills at most a quarter and cannot grow
      // the table again.
      std::vector<TConfigKey*> old(m_slots.empty() ? 256 : 2 * m_slots.size(), nullptr);
      old.swap(m_slots);
      m_used = 0;
      // Re-adding in slot order keeps the first key of each name: a later
      // key of the same name was never stored.
      for (TConfigKey* key : old) {
        if (key) {
          Add(key);
        }
      }
    }
    std::vector<TConfigKey*> m_slots;
    size_t m_used = 0;
  };

  std::unordered_map<TConfigKey const*, TTable> m_tables;
};

// Writes one key and, for a group, everything below it, in the form BuildFromTextBlock reads: a
// value as "name=value", a group as its name, "{", its children one TAB deeper, and "}". Line ends
// are CR LF.
void AppendKey(std::vector<char>& out, TConfigKey const& key, int depth) {
  if (key.IsValue()) {
    out.insert(out.end(), static_cast<size_t>(depth), '\t');
    out.insert(out.end(), key.GetName().c_str(), key.GetName().c_str() + key.GetName().GetLength());
    // A bare name that would read back as something else keeps its "=".
    TString<char> const& name = key.GetName();
    char const last = name.GetLastChar();
    // The reader trims each line and takes lone braces as structure. A value named "{" with no
    // text is therefore written as "{=", which reads back as name "{" and an empty value.
    bool const ambiguous =
        IsBlank(last) || std::strcmp(name.c_str(), "{") == 0 || std::strcmp(name.c_str(), "}") == 0;
    if (!key.GetValue().IsEmpty() || ambiguous) {
      out.push_back('=');
      out.insert(out.end(), key.GetValue().c_str(),
                 key.GetValue().c_str() + key.GetValue().GetLength());
    }
    out.push_back('\r');
    out.push_back('\n');
    return;
  }
  // Empty groups are left out, as the reader would drop them anyway. The root has no parent and is
  // written even when empty, so its name survives.
  if (key.ChildKeys()->GetFirst() == nullptr && key.GetParent() != nullptr) {
    return;
  }
  char const* const lines[] = {key.GetName().c_str(), "{"};
  for (char const* line : lines) {
    out.insert(out.end(), static_cast<size_t>(depth), '\t');
    out.insert(out.end(), line, line + std::strlen(line));
    out.push_back('\r');
    out.push_back('\n');
  }
  for (TConfigKey* child : *key.ChildKeys()) {
    AppendKey(out, *child, depth + 1);
  }
  out.insert(out.end(), static_cast<size_t>(depth), '\t');
  out.push_back('}');
  out.push_back('\r');
  out.push_back('\n');
}

// Works from the bottom up, so a group that held only empty groups becomes empty itself and goes
// too. The result tells the caller whether group is now empty; group itself is never deleted here.
bool DeleteEmptyBelow(TConfigKey& group) {
  TConfigKey* child = group.ChildKeys()->GetFirst();
  while (child) {
    // The successor is fetched first because child may be deleted below.
    TConfigKey* next = child->GetNext();
    if (child->IsGroup() && DeleteEmptyBelow(*child)) {
      group.ChildKeys()->Delete(child);
    }
    child = next;
  }
  return group.ChildKeys()->GetFirst() == nullptr;
}

// Climbs from key to the root looking for group. A key counts as containing itself, and a null key
// is contained in nothing.
bool ContainsKey(TConfigKey const* group, TConfigKey const* key) {
  for (; key; key = key->GetParent()) {
    if (key == group) {
      return true;
    }
  }
  return false;
}

TString<char> FileNameText(TFileName const& file) {
  char buffer[MAX_PATH * 2] = {};
  // One byte is withheld from the call and the buffer starts zeroed, so the text ends in a NUL
  // even if the conversion fills all the space offered.
  WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<wchar_t const*>(file.GetName().c_str()), -1,
                      buffer, sizeof buffer - 1, nullptr, nullptr);
  return TString<char>(buffer);
}

} // namespace

// ---- TConfigKey

TConfigKey::TConfigKey(TConfig const& owner, TString<char> const& name, TConfigKey* parent,
                       bool isGroup)
    : m_owner(&owner), m_parent(parent), m_children(nullptr), m_name(name) {
  // A group has a child list from the start, even when empty, and a value has a null one. Code
  // that handles groups relies on this and uses the list without a null test.
  if (isGroup) {
    m_children = new TFlexList<TConfigKey>(true);
    m_children->SetCompareMode(owner.GetMode() &
                               (TConfig::M_SortedByName | TConfig::M_GroupsFirst));
  }
}

// Copies the key alone: a group's copy gets an empty list with the same compare mode, and the
// parent pointer is taken over although the copy is in no list. CreateClone makes the deep copy.
TConfigKey::TConfigKey(TConfigKey const& other)
    : TListElement(other), m_owner(other.m_owner), m_parent(other.m_parent), m_children(nullptr),
      m_name(other.m_name), m_value(other.m_value) {
  if (other.m_children) {
    m_children = new TFlexList<TConfigKey>(true);
    m_children->SetCompareMode(other.m_children->GetCompareMode());
  }
}

TConfigKey::~TConfigKey() {
  delete m_children;
}

// Replaces this key's content with a deep copy of source, whose keys all refer to owner; the
// parent pointer stays as it is. The source must not be this key or lie below it, since the old
// children are destroyed before the source's are read.
void TConfigKey::Assign(TConfigKey const& source, TConfig const& owner) {
  m_owner = &owner;
  m_name = source.m_name;
  m_value = source.m_value;
  delete m_children;
  m_children = nullptr;
  if (source.m_children) {
    m_children = new TFlexList<TConfigKey>(true);
    m_children->SetCompareMode(owner.GetMode() &
                               (TConfig::M_SortedByName | TConfig::M_GroupsFirst));
    // The source's order is kept as it stands, with no sorting. Each copy starts without a name
    // and gets its name, value and children from the nested Assign.
    for (TConfigKey* child : *source.m_children) {
      TConfigKey* copy = new TConfigKey(owner, TString<char>(), this, child->IsGroup());
      m_children->Append(copy);
      copy->Assign(*child, owner);
    }
  }
}

// The optional owner is the TConfig the clone will refer to; null keeps this key's own. The clone
// has no parent and must be put in a tree by the caller.
TObject* TConfigKey::CreateClone(void* owner) const {
  TConfig const& tree = owner ? *static_cast<TConfig const*>(owner) : *m_owner;
  TConfigKey* copy = new TConfigKey(tree, TString<char>(), nullptr, IsGroup());
  copy->Assign(*this, tree);
  return copy;
}

// Only differences in name, kind or value give a usable order. Differences among children yield 1
// whichever side is asked, so for them the result means just "not equal".
int TConfigKey::Compare(TObject const& object, int flags) const {
  TConfigKey const& other = static_cast<TConfigKey const&>(object);
  int& depth = ComparisonDepth();
  bool const outer = depth == 0;
  // Flag 64 leaves out the names of the two keys the comparison started with, but not those of
  // keys below, where depth is above 0. Roots "A" and "B" with the same children thus compare
  // equal with the flag and differ without it.
  if (!(outer && (flags & 64))) {
    int const names = std::strcmp(m_name.c_str(), other.m_name.c_str());
    if (names != 0) {
      // Flag 4 lets the kind outrank the name, so groups come before values.
      if ((flags & 4) && IsGroup() != other.IsGroup()) {
        return IsGroup() ? -1 : 1;
      }
      return names < 0 ? -1 : 1;
    }
  }
  if (IsGroup() != other.IsGroup()) {
    return IsGroup() ? -1 : 1;
  }
  int const values = std::strcmp(m_value.c_str(), other.m_value.c_str());
  if (values != 0) {
    return values < 0 ? -1 : 1;
  }
  if (IsValue()) {
    return 0;
  }
  if (m_children->GetCount() != other.m_children->GetCount()) {
    return 1;
  }
  ++depth;
  int result = 0;
  TConfigKey* b = other.m_children->GetFirst();
  for (TConfigKey* a = m_children->GetFirst(); a && b; a = a->GetNext(), b = b->GetNext()) {
    // Children are paired by position, so the same keys in another order count as different. The
    // loop is left with break, not return, so that the depth count is always lowered again.
    if (a->Compare(*b, flags) != 0) {
      result = 1;
      break;
    }
  }
  --depth;
  return result;
}

// ---- TConfig

TConfig::TConfig(char const* rootName, EMode mode)
    : m_mode(mode), m_root(nullptr), m_current(nullptr), m_autoCreate(true), m_autoSave(false),
      m_wrongFileTime(true) {
  m_root = new TConfigKey(*this, TString<char>(rootName ? rootName : ""), nullptr, true);
  m_current = m_root;
}

TConfig::TConfig(char const* rootName, TFileName const& file, bool autoSave, EMode mode,
                 bool deferLoad)
    : TConfig(rootName, mode) {
  m_fileName = file;
  // Must be set before Load, which clears it again when the file exists but cannot be read whole.
  m_autoSave = autoSave;
  if (!deferLoad) {
    Load(file);
  }
}

// The delegated constructor makes the root first, because CopyFrom assigns into an existing one.
TConfig::TConfig(TConfig const& other) : TConfig(other.GetName().c_str(), M_None) {
  CopyFrom(other);
}

TConfig& TConfig::operator=(TConfig const& other) {
  if (this != &other) {
    CopyFrom(other);
  }
  return *this;
}

void TConfig::CopyFrom(TConfig const& other) {
  // The mode is copied first, since Assign takes the compare mode of the new child lists from it.
  m_mode = other.m_mode;
  m_root->Assign(*other.m_root, *this);
  // Assign destroyed the old children, and m_current may have pointed at one of them.
  m_current = m_root;
  m_autoCreate = other.m_autoCreate;
  m_fileName = other.m_fileName;
  m_autoSave = other.m_autoSave;
  m_wrongFileTime = other.m_wrongFileTime;
}

TConfig::~TConfig() {
  if (m_autoSave && !m_fileName.IsEmpty()) {
    // Saving has to come before the root is deleted, as it writes the tree out.
    Save(m_fileName, false);
  }
  delete m_root;
}

bool TConfig::operator==(TConfig const& other) const {
  return m_root->Compare(*other.m_root, 0) == 0;
}

TString<char> const& TConfig::GetName() const {
  return m_root->GetName();
}

void TConfig::FormatName(char* buffer, char const* name, int index) {
  std::strcpy(buffer, name ? name : "");
  if (index != 0) {
    // Twelve bytes are enough for the longest int, "-2147483648", with its NUL.
    _snprintf(buffer + std::strlen(buffer), 12, "%d", index);
  }
}

namespace {
// A name and its index as one text, whatever the name's length.
TString<char> FullName(char const* name, int index) {
  TString<char> full(name ? name : "");
  if (index != 0) {
    char digits[16];
    TConfig::FormatName(digits, "", index);
    full += digits;
  }
  return full;
}
} // namespace

// Searches only the direct children of m_current and returns the first match in list order. With
// both flags set, either kind will do.
TConfigKey* TConfig::FindChild(char const* fullName, bool group, bool value) const {
  if (!m_current || !m_current->IsGroup()) {
    return nullptr;
  }
  for (TConfigKey* child : *m_current->ChildKeys()) {
    if (((group && child->IsGroup()) || (value && child->IsValue())) &&
        std::strcmp(child->GetName().c_str(), fullName) == 0) {
      return child;
    }
  }
  return nullptr;
}

TConfigKey* TConfig::FindValue(char const* name, int index) const {
  return FindChild(FullName(name, index).c_str(), false, true);
}

// The parent is passed apart from the key, but the key must already have been built with it:
// MoveUp and DeleteKey follow the key's own pointer.
TConfigKey* TConfig::AddChild(TConfigKey* parent, TConfigKey* key) {
  TFlexList<TConfigKey>& children = *parent->ChildKeys();
  if (!(m_mode & (M_SortedByName | M_GroupsFirst))) {
    children.Append(key);
    return key;
  }
  // From the end: keys set in order cost one step, and a key goes after
  // those it ties with.
  TConfigKey* after = children.GetLast();
  // Stepping back only while the new key sorts strictly before the other puts it behind its ties.
  // Null is reached when it sorts before every child.
  while (after && SortOrder(*key, *after, m_mode) < 0) {
    after = after->GetPrev();
  }
  children.InsertAfter(key, after);
  return key;
}

TConfigKey* TConfig::MoveUp() {
  if (m_current->GetParent()) {
    m_current = m_current->GetParent();
  }
  return m_current;
}

// Makes the named child group current. With M_AlwaysNewGroup an existing group of that name is not
// looked for, so a second one is added.
TConfigKey* TConfig::EnterGroup(TString<char> const& name) {
  if (!(m_mode & M_AlwaysNewGroup)) {
    if (TConfigKey* group = FindChild(name.c_str(), true, false)) {
      return m_current = group;
    }
  }
  // Without auto-create a missing group leaves the cursor where it is, and the returned key is the
  // old current group, not null. MoveDownIfExist is the call that reports absence.
  if (!m_autoCreate) {
    return m_current;
  }
  return m_current = AddChild(m_current, new TConfigKey(*this, name, m_current, true));
}

// Accepts a single name or a path with slashes. A leading slash starts at the root, blank parts
// are skipped, and the index belongs to the last part: ("/A/B", 2) enters A and then B2. A name
// without a slash is used as it is, untrimmed.
TConfigKey* TConfig::MoveDown(char const* name, int index) {
  if (!name) {
    name = "";
  }
  if (std::strchr(name, '/') == nullptr) {
    return EnterGroup(FullName(name, index));
  }
  if (name[0] == '/') {
    m_current = m_root;
  }
  std::vector<TString<char>> parts;
  for (char const* at = name; *at;) {
    char const* end = at;
    while (*end && *end != '/') {
      ++end;
    }
    TString<char> part = Trimmed(at, end);
    if (!part.IsEmpty()) {
      parts.push_back(part);
    }
    at = *end ? end + 1 : end;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    EnterGroup(i + 1 == parts.size() ? FullName(parts[i].c_str(), index) : parts[i]);
  }
  return m_current;
}

// Takes one name, not a path, and never creates. On null the cursor has not moved.
TConfigKey* TConfig::MoveDownIfExist(char const* name, int index) {
  TConfigKey* group = FindChild(FullName(name, index).c_str(), true, false);
  if (group) {
    m_current = group;
  }
  return group;
}

TConfigKey* TConfig::GetFirstKey() const {
  return m_current->ChildKeys()->GetFirst();
}

TConfigKey* TConfig::GetKey(int i) const {
  if (i < 0 || i >= GetNumKeys()) {
    return nullptr;
  }
  return m_current->ChildKeys()->Element(i);
}

int TConfig::GetNumKeys() const {
  return static_cast<int>(m_current->ChildKeys()->GetCount());
}

// Counts direct children only; groups deeper down are not included.
int TConfig::GetNumGroups() const {
  int groups = 0;
  for (TConfigKey* child : *m_current->ChildKeys()) {
    groups += child->IsGroup() ? 1 : 0;
  }
  return groups;
}

bool TConfig::ExistKey(char const* name, int index) const {
  return FindChild(FullName(name, index).c_str(), true, true) != nullptr;
}
bool TConfig::ExistValue(char const* name, int index) const {
  return FindChild(FullName(name, index).c_str(), false, true) != nullptr;
}
bool TConfig::ExistGroup(char const* name, int index) const {
  return FindChild(FullName(name, index).c_str(), true, false) != nullptr;
}

namespace {
struct TKeyVisit {
  void (*fn)(TConfigKey&, void*);
  void* param;
};

void WalkChild(TObject& object, void* data);

// The children lists' own walks, so that a callback may create or delete keys
// of the group being walked without another key being skipped or called twice.
void Walk(TConfigKey* group, void (*fn)(TConfigKey&, void*), void* param) {
  TKeyVisit visit = {fn, param};
  group->ChildKeys()->ForEach(&WalkChild, &visit);
}

void WalkChild(TObject& object, void* data) {
  TConfigKey& child = static_cast<TConfigKey&>(object);
  TKeyVisit const& visit = *static_cast<TKeyVisit const*>(data);
  if (child.IsGroup() && child.ChildKeys()->GetFirst()) {
    // Children are visited before their group, so fn may delete the group it is given: nothing
    // here touches child after that call. The group the walk starts from is not passed to fn.
    Walk(&child, visit.fn, visit.param);
  }
  visit.fn(child, visit.param);
}

// Same order as Walk, children before their group, but with a plain loop over the list. The test
// must therefore leave the tree unchanged.
TConfigKey* Find(TConfigKey* group, bool (*test)(TConfigKey const&, void const*),
                 void const* param) {
  for (TConfigKey* child : *group->ChildKeys()) {
    if (child->IsGroup() && child->ChildKeys()->GetFirst()) {
      if (TConfigKey* found = Find(child, test, param)) {
        return found;
      }
    }
    if (test(*child, param)) {
      return child;
    }
  }
  return nullptr;
}
} // namespace

void TConfig::ForEachKey(void (*fn)(TConfigKey&, void*), void* param) {
  // Starts at the current group, while FindFirstThat without a start key searches from the root.
  ForEachKey(m_current, fn, param);
}
void TConfig::ForEachKey(TConfigKey* start, void (*fn)(TConfigKey&, void*), void* param) {
  if (start && start->IsGroup()) {
    Walk(start, fn, param);
  }
}
TConfigKey* TConfig::FindFirstThat(bool (*test)(TConfigKey const&, void const*),
                                   void const* param) const {
  return FindFirstThat(m_root, test, param);
}
TConfigKey* TConfig::FindFirstThat(TConfigKey* start, bool (*test)(TConfigKey const&, void const*),
                                   void const* param) const {
  return start && start->IsGroup() ? Find(start, test, param) : nullptr;
}

// Adds a value even if one of that name exists, so duplicates are possible; SetTheValue looks
// first and reuses.
TConfigKey* TConfig::CreateKey(TString<char> const& name) {
  return AddChild(m_current, new TConfigKey(*this, name, m_current, false));
}

// The name is final here, with any index already joined to it. If several values share it, only
// the first is changed.
void TConfig::SetTheValue(TString<char> const& value, char const* name) {
  TConfigKey* key = FindChild(name ? name : "", false, true);
  if (!key) {
    key = CreateKey(TString<char>(name ? name : ""));
  }
  key->Value() = value;
}

TString<char> TConfig::GetTheValue(TString<char> const& defaultValue, char const* name) const {
  TConfigKey* key = FindChild(name ? name : "", false, true);
  return key ? key->GetValue() : defaultValue;
}

void TConfig::SetText(TString<char> const& text, char const* name, int index) {
  SetTheValue(text, FullName(name, index).c_str());
}

void TConfig::SetValue(bool value, char const* name, int index) {
  SetText(TString<char>(value ? "1" : "0"), name, index);
}
void TConfig::SetValue(char value, char const* name, int index) {
  // Character types are stored as numbers: 'A' becomes "65", which the char getter reads back as
  // 'A'.
  SetValue(static_cast<long>(value), name, index);
}
void TConfig::SetValue(signed char value, char const* name, int index) {
  SetValue(static_cast<long>(value), name, index);
}
void TConfig::SetValue(unsigned char value, char const* name, int index) {
  SetValue(static_cast<unsigned long>(value), name, index);
}
void TConfig::SetValue(short value, char const* name, int index) {
  SetValue(static_cast<long>(value), name, index);
}
void TConfig::SetValue(unsigned short value, char const* name, int index) {
  SetValue(static_cast<unsigned long>(value), name, index);
}
void TConfig::SetValue(int value, char const* name, int index) {
  SetValue(static_cast<long>(value), name, index);
}
void TConfig::SetValue(unsigned int value, char const* name, int index) {
  SetValue(static_cast<unsigned long>(value), name, index);
}
void TConfig::SetValue(long value, char const* name, int index) {
  char text[24];
  _snprintf(text, sizeof text, "%ld", value);
  SetText(TString<char>(text), name, index);
}
void TConfig::SetValue(unsigned long value, char const* name, int index) {
  char text[24];
  _snprintf(text, sizeof text, "%lu", value);
  SetText(TString<char>(text), name, index);
}
void TConfig::SetValue(long long value, char const* name, int index) {
  char text[32];
  _snprintf(text, sizeof text, "%I64d", value);
  SetText(TString<char>(text), name, index);
}
void TConfig::SetValue(float value, char const* name, int index) {
  // The bytes themselves are encoded, so the number comes back bit for bit, which a rounded
  // decimal text would not ensure.
  SetText(Encoded('f', &value, 4), name, index);
}
void TConfig::SetValue(double value, char const* name, int index) {
  SetText(Encoded('d', &value, 8), name, index);
}
void TConfig::SetValue(TString<char> const& value, char const* name, int index) {
  SetText(value, name, index);
}
void TConfig::SetValue(char const* value, char const* name, int index) {
  SetText(TString<char>(value ? value : ""), name, index);
}
void TConfig::SetBinary(void const* data, int size, char const* name, int index) {
  SetText(Encoded('#', data, size < 0 ? 0 : size), name, index);
}

namespace {
// The default stands in only for a missing key. A value that does not begin with a number reads as
// 0, and the cast keeps the low bits of one too large for T.
template <class T> T SignedFrom(TConfigKey const* key, T defaultValue) {
  return key ? static_cast<T>(std::strtol(key->GetValue().c_str(), nullptr, 10)) : defaultValue;
}
// Separate from SignedFrom because strtol would clamp "4000000000" to 2147483647 where long has 32
// bits, while strtoul returns it whole. As unsigned char, "300" gives 300 - 256 = 44.
template <class T> T UnsignedFrom(TConfigKey const* key, T defaultValue) {
  return key ? static_cast<T>(std::strtoul(key->GetValue().c_str(), nullptr, 10)) : defaultValue;
}
} // namespace

bool TConfig::GetValue(bool defaultValue, char const* name, int index) const {
  TConfigKey const* key = FindValue(name, index);
  // Any nonzero number is true; a text without a leading number gives false, not the default.
  return key ? std::strtol(key->GetValue().c_str(), nullptr, 10) != 0 : defaultValue;
}
char TConfig::GetValue(char defaultValue, char const* name, int index) const {
  return SignedFrom(FindValue(name, index), defaultValue);
}
signed char TConfig::GetValue(signed char defaultValue, char const* name, int index) const {
  return SignedFrom(FindValue(name, index), defaultValue);
}
unsigned char TConfig::GetValue(unsigned char defaultValue, char const* name, int index) const {
  return UnsignedFrom(FindValue(name, index), defaultValue);
}
short TConfig::GetValue(short defaultValue, char const* name, int index) const {
  return SignedFrom(FindValue(name, index), defaultValue);
}
unsigned short TConfig::GetValue(unsigned short defaultValue, char const* name, int index) const {
  return UnsignedFrom(FindValue(name, index), defaultValue);
}
int TConfig::GetValue(int defaultValue, char const* name, int index) const {
  return SignedFrom(FindValue(name, index), defaultValue);
}
unsigned int TConfig::GetValue(unsigned int defaultValue, char const* name, int index) const {
  return UnsignedFrom(FindValue(name, index), defaultValue);
}
long TConfig::GetValue(long defaultValue, char const* name, int index) const {
  return SignedFrom(FindValue(name, index), defaultValue);
}
unsigned long TConfig::GetValue(unsigned long defaultValue, char const* name, int index) const {
  return UnsignedFrom(FindValue(name, index), defaultValue);
}
long long TConfig::GetValue(long long defaultValue, char const* name, int index) const {
  TConfigKey const* key = FindValue(name, index);
  return key ? _strtoi64(key->GetValue().c_str(), nullptr, 10) : defaultValue;
}
float TConfig::GetValue(float defaultValue, char const* name, int index) const {
  TConfigKey const* key = FindValue(name, index);
  if (!key) {
    return defaultValue;
  }
  float value = 0;
  // An 'f' marks the encoded form written by SetValue. Any other text, such as a hand-written
  // "1.5", is read as a decimal number.
  if (key->GetValue().c_str()[0] == 'f') {
    return Decoded(key->GetValue(), &value, 4) ? value : defaultValue;
  }
  return static_cast<float>(std::strtod(key->GetValue().c_str(), nullptr));
}
double TConfig::GetValue(double defaultValue, char const* name, int index) const {
  TConfigKey const* key = FindValue(name, index);
  if (!key) {
    return defaultValue;
  }
  double value = 0;
  if (key->GetValue().c_str()[0] == 'd') {
    return Decoded(key->GetValue(), &value, 8) ? value : defaultValue;
  }
  return std::strtod(key->GetValue().c_str(), nullptr);
}
TString<char> TConfig::GetValue(TString<char> const& defaultValue, char const* name,
                                int index) const {
  return GetTheValue(defaultValue, FullName(name, index).c_str());
}
TString<char> TConfig::GetValue(char const* defaultValue, char const* name, int index) const {
  return GetTheValue(TString<char>(defaultValue ? defaultValue : ""),
                     FullName(name, index).c_str());
}

// Tells how many bytes a stored value stands for, so a caller can size the buffer for GetBinary; a
// missing key gives 0.
long TConfig::GetBinarySize(char const* name, int index) const {
  TConfigKey const* key = FindValue(name, index);
  if (!key) {
    return 0;
  }
  TString<char> text(key->GetValue());
  text.Trim(kBlanks);
  if (text.c_str()[0] == '#') {
    return ComputeAsciiDecodedSize(reinterpret_cast<unsigned char const*>(text.c_str()) + 1,
                                   static_cast<long>(text.GetLength()) - 1);
  }
  // Two hexadecimal digits make one byte, and an odd last digit is dropped: "0A1" counts as 1.
  return static_cast<long>(text.GetLength() / 2);
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}
} // namespace

// Fills buffer, which must have room for size bytes, and returns how many bytes the value gave. A
// missing or empty value gives the default data and returns size, or zeros and returns 0 when
// there is no default.
long TConfig::GetBinary(void* buffer, void const* defaultData, int size, char const* name,
                        int index) const {
  TConfigKey const* key = FindValue(name, index);
  unsigned char* out = static_cast<unsigned char*>(buffer);
  if (size < 0) {
    size = 0;
  }
  auto const missing = [out, defaultData, size]() -> long {
    if (defaultData) {
      std::memcpy(out, defaultData, static_cast<size_t>(size));
      return size;
    }
    std::memset(out, 0, static_cast<size_t>(size));
    return 0;
  };
  if (!key || key->GetValue().IsEmpty()) {
    return missing();
  }
  TString<char> text(key->GetValue());
  // Trims a copy, so a hand-edited value with blanks around it is still recognised and the stored
  // text is not changed.
  text.Trim(kBlanks);
  if (text.c_str()[0] == '#') {
    unsigned char const* rest = reinterpret_cast<unsigned char const*>(text.c_str()) + 1;
    long const length = static_cast<long>(text.GetLength()) - 1;
    // The decoder writes no more than the length characters promise. A value
    // longer than the caller's place was not made for it: it reads as
    // missing, as a number whose encoding has the wrong size does.
    if (ComputeAsciiDecodedSize(rest, length) > size) {
      return missing();
    }
    // Only the decoded bytes are written here; a shorter value leaves the rest of buffer as it
    // was.
    return AsciiDecode(rest, out, length);
  }
  // The older hexadecimal form; a lone last digit is ignored.
  std::memset(out, 0, static_cast<size_t>(size));
  long count = 0;
  char const* at = text.c_str();
  while (count < size && at[0] && at[1]) {
    int const high = HexDigit(at[0]);
    int const low = HexDigit(at[1]);
    // A character that is no hexadecimal digit counts as 0, so "G5" gives the byte 5. With size 4,
    // "1F2" gives 31 in the first byte, zeros after it, and a count of 1.
    out[count++] = static_cast<unsigned char>(((high < 0 ? 0 : high) << 4) | (low < 0 ? 0 : low));
    at += 2;
  }
  return count;
}

void TConfig::DeleteChildKey(char const* name, int index) {
  if (TConfigKey* key = FindChild(FullName(name, index).c_str(), true, true)) {
    DeleteKey(key);
  }
}

void TConfig::DeleteKey(TConfigKey* key) {
  if (!key || key == m_root) {
    return;
  }
  // The cursor may stand on the key or anywhere below it. It is moved to the surviving parent
  // first, as it would otherwise point at a deleted key.
  if (ContainsKey(key, m_current)) {
    m_current = key->GetParent();
  }
  key->GetParent()->ChildKeys()->Delete(key);
}

void TConfig::DeleteAllChildKeys() {
  m_current->ChildKeys()->DeleteAll();
}

void TConfig::DeleteEmptyGroups() {
  // The current group itself stays even if it ends up empty, so the cursor remains valid.
  DeleteEmptyBelow(*m_current);
  if (!ContainsKey(m_root, m_current)) {
    m_current = m_root;
  }
}

void TConfig::Clear() {
  // Moves the cursor off the children before they are destroyed. The root and its name stay.
  m_current = m_root;
  m_root->ChildKeys()->DeleteAll();
}

// Replaces the tree with the one described by the text. False means the text was cut or nested too
// deeply; the keys read up to that point stay in the tree. A null text gives an empty tree and
// counts as success.
bool TConfig::BuildFromTextBlock(char const* text, unsigned int size) {
  Clear();
  if (!text) {
    return true;
  }
  TLines lines(text, size);
  TChildIndex index;
  TString<char> line;
  TString<char> next;
  // One line of lookahead is needed because a group's name looks like a bare value until the line
  // after it turns out to be "{".
  bool haveNext = lines.Next(next);
  bool damaged = false;
  bool closed = false;
  // Children are appended while reading and sorted once at the end.
  auto const append = [this, &index](TConfigKey* key) {
    m_current->ChildKeys()->Append(key);
    index.Added(key);
    return key;
  };
  // Depth 0: outside the root; 1: inside the root; and so on.
  int depth = 0;
  while (haveNext) {
    line = next;
    haveNext = lines.Next(next);
    bool const brace = std::strcmp(line.c_str(), "{") == 0;
    if (!brace && haveNext && std::strcmp(next.c_str(), "{") == 0) {
      haveNext = lines.Next(next);
      if (depth == 0) {
        // The first group outside the root is the root itself: it only renames the existing key.
        m_root->Name() = line;
        m_current = m_root;
      } else if (depth >= kMaxDepth) {
        damaged = true;
        break;
      } else {
        std::vector<char> name(line.c_str(), line.c_str() + line.GetLength() + 1);
        for (char& c : name) {
          // MoveDown splits names at '/', so a group with a slash in its name could not be reached
          // by it.
          if (c == '/') {
            c = ':';
          }
        }
        TConfigKey* group =
            (m_mode & M_AlwaysNewGroup) ? nullptr : index.Find(m_current, name.data(), true);
        if (group) {
          m_current = group;
        } else if (m_autoCreate) {
          m_current = append(new TConfigKey(*this, TString<char>(name.data()), m_current, true));
        }
      }
      ++depth;
      continue;
    }
    if (std::strcmp(line.c_str(), "}") == 0) {
      // The brace that closes the root ends the reading, and lines after it are ignored. At depth
      // 0 there is nothing to close, so closed stays false.
      if (depth <= 1) {
        closed = depth == 1;
        break;
      }
      MoveUp();
      --depth;
      continue;
    }
    if (brace) {
      // A brace that opens nothing would be written back as a value that
      // opens a group on the next reading.
      continue;
    }
    // The search starts at the second character, so a name is never empty: "=x" becomes a bare
    // value with that name. Only the first '=' found splits, so "a=b=c" gives name "a" and value
    // "b=c".
    char const* equal = line.GetLength() > 1 ? std::strchr(line.c_str() + 1, '=') : nullptr;
    if (equal) {
      TString<char> name(line.c_str(), TLength(static_cast<unsigned long>(equal - line.c_str())));
      TConfigKey* key = index.Find(m_current, name.c_str(), false);
      if (!key) {
        key = append(new TConfigKey(*this, name, m_current, false));
      }
      key->Value() = TString<char>(equal + 1);
    } else {
      // A bare line is added without a search, so repeated lines each keep their own key, as a
      // plain list of entries needs.
      append(new TConfigKey(*this, line, m_current, false));
    }
  }
  // The cursor may stand in a group that the next step deletes, so it goes to the root first.
  m_current = m_root;
  DeleteEmptyBelow(*m_root);
  if (m_mode & (M_SortedByName | M_GroupsFirst)) {
    SortBelow(*m_root, m_mode);
  }
  m_autoCreate = true;
  // A whole tree followed by NULs is not damaged; text after a NUL, or a NUL
  // before the root's closing brace, is.
  bool const cut = lines.WasCut() && !(closed && lines.OnlyBlanksAfterCut());
  return !damaged && !cut;
}

// Returns the tree as text in a block from NH_Heap, which the caller must release with
// NH_Heap::FreeMem. The block has no closing NUL, so size is needed to know its end. The cursor is
// left at the root.
char* TConfig::GetAsBlock(unsigned int* size) {
  m_current = m_root;
  std::vector<char> out;
  AppendKey(out, *m_root, 0);
  char* block = static_cast<char*>(
      NH_Heap::Default().AllocMem(static_cast<unsigned long>(out.size() ? out.size() : 1)));
  if (!block) {
    throw std::bad_alloc();
  }
  if (!out.empty()) {
    std::memcpy(block, out.data(), out.size());
  }
  if (size) {
    *size = static_cast<unsigned int>(out.size());
  }
  return block;
}

// Failures are not passed on unless the mode has M_ThrowOnLoadFailure. A file that does not exist
// leaves auto-save on, so the destructor can still create it.
void TConfig::Load(TFileName const& file) {
  if (file.IsEmpty()) {
    return;
  }
  bool complete = false;
  bool exists = false;
  try {
    exists = TFile::Exist(file, TFile::T_File);
    if (exists) {
      unsigned int size = 0;
      void* data = TFile::LoadFile(file, &size, nullptr, false);
      bool whole = false;
      try {
        whole = BuildFromTextBlock(static_cast<char const*>(data), size);
      } catch (...) {
        // The block has to be released on this path too, before the exception moves on to the
        // outer handler.
        NH_Heap::FreeMem(data);
        throw;
      }
      NH_Heap::FreeMem(data);
      if (m_mode & M_FileTimeStamp) {
        FILETIME written = {};
        TFile::GetDateTime(file, nullptr, nullptr, &written);
        MoveDown(kSystemGroup);
        // A stamp of any other size is no stamp: it stays zero and so
        // differs from the file's time.
        FILETIME stored = {};
        if (GetBinarySize(kStampName) == static_cast<long>(sizeof stored)) {
          GetBinary(&stored, nullptr, sizeof stored, kStampName);
        }
        // Save stores the same time inside the file and as the file's own write time, so a
        // difference shows that the file was written by other means since.
        m_wrongFileTime = std::memcmp(&stored, &written, sizeof stored) != 0;
      }
      complete = whole;
    }
  } catch (...) {
    complete = false;
  }
  if (exists && !complete) {
    // Saving over a file that could not be read whole would replace the
    // user's settings with what little was understood of them.
    m_autoSave = false;
  }
  if ((!exists || !complete) && (m_mode & M_ThrowOnLoadFailure)) {
    // The thrown object is a char*, so a handler must be able to catch that type; std::exception
    // handlers will not see it.
    throw const_cast<char*>("");
  }
}

void TConfig::Save(TFileName const& file, bool rethrow) {
  if (file.IsEmpty()) {
    return;
  }
  char* block = nullptr;
  try {
    FILETIME now = {};
    if (m_mode & M_FileTimeStamp) {
      // The stamp is one more value in the tree, so it must be set before GetAsBlock turns the
      // tree into text.
      GetSystemTimeAsFileTime(&now);
      TConfigKey* current = m_current;
      MoveDown(kSystemGroup);
      SetBinary(&now, sizeof now, kStampName);
      m_current = ContainsKey(m_root, current) ? current : m_root;
    }
    unsigned int size = 0;
    block = GetAsBlock(&size);
    TFileName const folder = file.GetPath();
    if (!folder.IsEmpty()) {
      TFile::EnsurePath(folder, true);
    }
    // A read-only file is made writable first, and the attribute is not set again afterwards.
    if (TFile::Exist(file, TFile::T_File) && TFile::IsReadOnly(file)) {
      TFile::SetReadOnly(file, false);
    }
    TFile::SaveFile(file, block, size, nullptr, false);
    NH_Heap::FreeMem(block);
    // Cleared so that the handler does not free the block a second time if SetDateTime throws.
    block = nullptr;
    if (m_mode & M_FileTimeStamp) {
      // Must follow SaveFile, as writing sets the file's time anew. The value is the one stored in
      // the stamp, and Load compares the two.
      TFile::SetDateTime(file, &now, &now, &now);
    }
  } catch (...) {
    if (block) {
      NH_Heap::FreeMem(block);
    }
    // With rethrow the caller gets the original exception; otherwise the failure is reported as
    // the file's name followed by the message text on a new line.
    if (rethrow) {
      throw;
    }
    TString<char> text = FileNameText(file);
    text += "\r\n";
    text += GetStaticString(kMsgFileNotWritten);
    TExceptionThrower(true).SetAndThrow(text.c_str());
  }
}

// Lists the values directly in the current group, not its groups or anything deeper. The old
// content of names is dropped, and the entries are copies that do not follow later changes in the
// tree.
unsigned long TConfig::GetValueNames(TFlexList<LString<char>>& names, bool sorted) const {
  names.DeleteAll();
  unsigned long count = 0;
  for (TConfigKey* child : *m_current->ChildKeys()) {
    if (child->IsValue()) {
      names.Append(new LString<char>(child->GetName()));
      ++count;
    }
  }
  if (sorted) {
    names.SetCompareMode(0);
    names.Sort();
  }
  return count;
}

namespace {
struct TPathCollector {
  TFlexList<LString<char>>* list;
  TConfigKey const* root;
};

// Called by Walk for each key. It climbs from the value towards the root, putting each group's
// name in front: a value c in group B in group A gives "A\B\c". The root's name and the value's
// text are not part of the path.
void CollectPath(TConfigKey& key, void* param) {
  TPathCollector const& collector = *static_cast<TPathCollector*>(param);
  if (!key.IsValue()) {
    return;
  }
  TString<char> path(key.GetName());
  for (TConfigKey* group = key.GetParent(); group && group != collector.root;
       group = group->GetParent()) {
    path = group->GetName() + "\\" + path;
  }
  collector.list->Append(new LString<char>(path));
}
} // namespace

unsigned long TConfig::GetAsPathList(TFlexList<LString<char>>& list) const {
  list.DeleteAll();
  TPathCollector collector = {&list, m_root};
  Walk(m_root, &CollectPath, &collector);
  return static_cast<unsigned long>(list.GetCount());
}

// The reverse of GetAsPathList: the last part of a line becomes a value without text, and the
// parts before it become nested groups, reused when they exist.
void TConfig::BuildFromPathList(TFlexList<LString<char>> const& list) {
  Clear();
  m_autoCreate = true;
  for (LString<char>* line : list) {
    std::vector<TString<char>> parts;
    char const* at = line->GetString().c_str();
    while (*at) {
      char const* end = at;
      while (*end && *end != '\\') {
        ++end;
      }
      TString<char> part = Trimmed(at, end);
      if (!part.IsEmpty()) {
        parts.push_back(part);
      }
      at = *end ? end + 1 : end;
    }
    if (parts.empty()) {
      continue;
    }
    m_current = m_root;
    // Groups past kMaxDepth are skipped, and the value then goes into the deepest group entered.
    // EnterGroup is used rather than MoveDown, so a '/' inside a part does not split it.
    for (size_t i = 0; i + 1 < parts.size() && i < static_cast<size_t>(kMaxDepth); ++i) {
      EnterGroup(parts[i]);
    }
    CreateKey(parts.back());
  }
  m_current = m_root;
}

void TConfig::SaveAsPathList(TFileName const& file) const {
  TFlexList<LString<char>> lines;
  GetAsPathList(lines);
  TFile::WriteLines(file, lines, false, false);
}

void TConfig::LoadFromPathList(TFileName const& file) {
  TFlexList<LString<char>> lines;
  TFile::ReadLines(file, lines, true, true);
  BuildFromPathList(lines);
}

// Starts at the first child of the current group, or at the first one of the given name, be it a
// group or a value. Null means there is none.
TConfigKey* TConfig::TKeyFinder::GetFirst(char const* name) {
  m_at = m_config.m_current->ChildKeys()->GetFirst();
  while (name && m_at && std::strcmp(m_at->GetName().c_str(), name) != 0) {
    m_at = m_at->GetNext();
  }
  return m_at;
}

// Steps to the next child whatever its name, and stays at null after the last. The key returned
// before must still exist, since the step starts from it.
TConfigKey* TConfig::TKeyFinder::GetNext() {
  if (m_at) {
    m_at = m_at->GetNext();
  }
  return m_at;
}
