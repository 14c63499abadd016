// The settings store: a tree of named groups and text values, kept as an
// indented text file. Typed values are stored as decimal or encoded text and
// every getter takes a default for a missing value.
#ifndef FOUNDATION_PERSISTENCE_TCONFIG_H
#define FOUNDATION_PERSISTENCE_TCONFIG_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/LString.h"
#include "foundation/text/TString.h"

class TConfig;

class BASCOR_API TConfigKey : public TListElement {
public:
  TConfigKey(TConfig const& owner, TString<char> const& name, TConfigKey* parent, bool isGroup);
  // Copies the fields; a group's copy gets an empty child list of its own
  // (Assign makes the deep copy).
  TConfigKey(TConfigKey const& other);
  TConfigKey& operator=(TConfigKey const&) = delete;
  ~TConfigKey() override;

  void Assign(TConfigKey const& source, TConfig const& owner);
  int Compare(TObject const& other, int flags) const override;
  TObject* CreateClone(void* owner) const override;

  bool IsGroup() const { return m_children != nullptr; }
  bool IsValue() const { return m_children == nullptr; }
  TConfigKey* GetParent() const { return m_parent; }
  TConfigKey* GetNext() const { return static_cast<TConfigKey*>(TListElement::GetNext()); }
  TConfigKey* GetPrev() const { return static_cast<TConfigKey*>(TListElement::GetPrev()); }
  TString<char>& Name() { return m_name; }
  TString<char> const& GetName() const { return m_name; }
  TString<char>& Value() { return m_value; }
  TString<char> const& GetValue() const { return m_value; }
  TFlexList<TConfigKey>* ChildKeys() const { return m_children; }
  bool operator==(TConfigKey const& other) const { return Compare(other, 0) == 0; }
  bool operator!=(TConfigKey const& other) const { return Compare(other, 0) != 0; }

private:
  friend class TConfig;
  TConfig const* m_owner;
  TConfigKey* m_parent;
  TFlexList<TConfigKey>* m_children;
  TString<char> m_name;
  TString<char> m_value;
};

class BASCOR_API TConfig {
public:
  enum EMode {
    M_None = 0,
    M_AlwaysNewGroup = 1,
    M_SortedByName = 2,
    M_GroupsFirst = 4,
    M_ThrowOnLoadFailure = 8,
    M_FileTimeStamp = 16
  };
  // Deeper nesting than this in a text is read as a value line: it keeps
  // hostile files from exhausting the stack of the recursive walks.
  static constexpr int kMaxDepth = 200;

  TConfig(char const* rootName, EMode mode);
  TConfig(char const* rootName, TFileName const& file, bool autoSave, EMode mode, bool deferLoad);
  TConfig(TConfig const& other);
  TConfig& operator=(TConfig const& other);
  virtual ~TConfig();

  bool operator==(TConfig const& other) const;
  bool operator!=(TConfig const& other) const { return !(*this == other); }

  void MoveToRoot() { m_current = m_root; }
  void MoveTo(TConfigKey* key) { m_current = key; }
  TConfigKey* MoveUp();
  TConfigKey* MoveDown(char const* name, int index = 0);
  TConfigKey* MoveDownIfExist(char const* name, int index = 0);
  TConfigKey* GetCurrentKey() const { return m_current; }
  TConfigKey* GetFirstKey() const;
  TConfigKey* GetKey(int i) const;
  int GetNumKeys() const;
  int GetNumGroups() const;
  int GetNumValues() const { return GetNumKeys() - GetNumGroups(); }
  bool ExistKey(char const* name, int index = 0) const;
  bool ExistValue(char const* name, int index = 0) const;
  bool ExistGroup(char const* name, int index = 0) const;

  // A group with children is called back after its descendants.
  void ForEachKey(void (*fn)(TConfigKey&, void*), void* param);
  void ForEachKey(TConfigKey* start, void (*fn)(TConfigKey&, void*), void* param);
  TConfigKey* FindFirstThat(bool (*test)(TConfigKey const&, void const*), void const* param) const;
  TConfigKey* FindFirstThat(TConfigKey* start, bool (*test)(TConfigKey const&, void const*),
                            void const* param) const;

  TConfigKey* CreateKey(TString<char> const& name);
  void SetTheValue(TString<char> const& value, char const* name);
  TString<char> GetTheValue(TString<char> const& defaultValue, char const* name) const;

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
  void SetValue(float value, char const* name, int index = 0);
  void SetValue(double value, char const* name, int index = 0);
  void SetValue(TString<char> const& value, char const* name, int index = 0);
  void SetValue(char const* value, char const* name, int index = 0);
  void SetBinary(void const* data, int size, char const* name, int index = 0);

  bool GetValue(bool defaultValue, char const* name, int index = 0) const;
  char GetValue(char defaultValue, char const* name, int index = 0) const;
  signed char GetValue(signed char defaultValue, char const* name, int index = 0) const;
  unsigned char GetValue(unsigned char defaultValue, char const* name, int index = 0) const;
  short GetValue(short defaultValue, char const* name, int index = 0) const;
  unsigned short GetValue(unsigned short defaultValue, char const* name, int index = 0) const;
  int GetValue(int defaultValue, char const* name, int index = 0) const;
  unsigned int GetValue(unsigned int defaultValue, char const* name, int index = 0) const;
  long GetValue(long defaultValue, char const* name, int index = 0) const;
  unsigned long GetValue(unsigned long defaultValue, char const* name, int index = 0) const;
  long long GetValue(long long defaultValue, char const* name, int index = 0) const;
  float GetValue(float defaultValue, char const* name, int index = 0) const;
  double GetValue(double defaultValue, char const* name, int index = 0) const;
  TString<char> GetValue(TString<char> const& defaultValue, char const* name, int index = 0) const;
  TString<char> GetValue(char const* defaultValue, char const* name, int index = 0) const;

  template <class T>
  T GetSure(T defaultValue, T min, T max, char const* name, int index = 0) const {
    T const value = GetValue(defaultValue, name, index);
    return value < min ? min : (max < value ? max : value);
  }

  long GetBinarySize(char const* name, int index = 0) const;
  long GetBinary(void* buffer, void const* defaultData, int size, char const* name,
                 int index = 0) const;

  void DeleteChildKey(char const* name, int index = 0);
  void DeleteKey(TConfigKey* key);
  void DeleteAllChildKeys();
  void DeleteEmptyGroups();
  void Clear();

  void Load(TFileName const& file);
  void Save(TFileName const& file, bool rethrow);
  // Returns false when the text was damaged (it ended early at a NUL or its
  // nesting was cut); what could be read is kept.
  bool BuildFromTextBlock(char const* text, unsigned int size);
  // The caller frees the buffer with NH_Heap::FreeMem.
  char* GetAsBlock(unsigned int* size);

  // Value names of the current group, in list order or sorted.
  unsigned long GetValueNames(TFlexList<LString<char>>& names, bool sorted) const;
  // One line per value key: its groups below the root and its name, joined
  // by backslashes.
  unsigned long GetAsPathList(TFlexList<LString<char>>& list) const;
  void BuildFromPathList(TFlexList<LString<char>> const& list);
  // The path list as a line file (CR LF after each line); file errors raise.
  void SaveAsPathList(TFileName const& file) const;
  void LoadFromPathList(TFileName const& file);

  TString<char> const& GetName() const;
  TFileName const& GetFileName() const { return m_fileName; }
  void SetAutoSaveMode(bool on) { m_autoSave = on; }
  bool GetAutoSaveMode() const { return m_autoSave; }
  void SetAutoCreate(bool on) { m_autoCreate = on; }
  bool HasWrongFileTime() const { return m_wrongFileTime; }
  int GetMode() const { return m_mode; }

  static void FormatName(char* buffer, char const* name, int index);

  // Walks the children of the tree's current group.
  class BASCOR_API TKeyFinder {
  public:
    explicit TKeyFinder(TConfig const& config) : m_config(config), m_at(nullptr) {}
    // The first child of that name, or the first child when name is null.
    TConfigKey* GetFirst(char const* name);
    // The following child, whatever its name.
    TConfigKey* GetNext();

  private:
    TConfig const& m_config;
    TConfigKey* m_at;
  };

private:
  TConfigKey* FindChild(char const* fullName, bool group, bool value) const;
  TConfigKey* FindValue(char const* name, int index) const;
  TConfigKey* AddChild(TConfigKey* parent, TConfigKey* key);
  TConfigKey* EnterGroup(TString<char> const& name);
  void SetText(TString<char> const& text, char const* name, int index);
  void CopyFrom(TConfig const& other);

  int m_mode;
  TConfigKey* m_root;
  TConfigKey* m_current;
  TFileName m_fileName;
  bool m_autoCreate;
  bool m_autoSave;
  bool m_wrongFileTime;
};

// Puts the configuration back at the group that was current when it was
// made, also when the scope is left by an exception: settings routines move
// down into their groups and must not leave the caller's tree elsewhere.
class RestoreConfigLevel {
public:
  explicit RestoreConfigLevel(TConfig& config) : m_config(config), m_key(config.GetCurrentKey()) {}
  RestoreConfigLevel(RestoreConfigLevel const&) = delete;
  RestoreConfigLevel& operator=(RestoreConfigLevel const&) = delete;
  ~RestoreConfigLevel() { m_config.MoveTo(m_key); }

private:
  TConfig& m_config;
  TConfigKey* m_key;
};

#endif
