// The text variables of a label: personal entries, values that a CD
// description fills, the date and time, and variables in groups the user
// makes. A set keeps each value as text and as number, makes the texts of
// numbers through its display formats, expands the codes written between
// percent signs, and is a preset object of its own kind.
#ifndef PROGRAM_LABEL_TUSERVARIABLESET_H
#define PROGRAM_LABEL_TUSERVARIABLESET_H

#include "foundation/text/TString.h"
#include "program/label/VariableFormats.h"
#include "program/shell/TPresetObject.h"

#include <vector>

class TTaggedInputStream;
class TTaggedOutputStream;

// Kinds of variables.
enum EVariableType : int {
  kUserText = 1,
  kGroupHeading = 2,
  kProgramValue = 3,
};

// Fixed ids of the built-in variables that code names; variables and
// headings the user makes carry kCustomVariableId.
enum : int {
  kCustomVariableId = 1,
  kTrackCountId = 13,
  kTrackTitleId = 14,
  kTrackLengthId = 16,
  kUpcEanId = 21,
  kAudioInPauseId = 22,
  kTrackNumberId = 26,
  kIndexNameId = 29,
  kLastIndexTimeId = 33,
  kDateId = 10,
  kTimeId = 11,
  kRootFilesId = 51,
  kSerialNumberId = 54,
};

// Groups the user makes take ids from here up.
enum : int { kFirstCustomGroupId = 10000 };

// The CD types of a CD description and of the label templates dialog.
enum ECdType : int { kAudioCd = 1, kMixedCd = 2, kDataCd = 3 };

struct TUserVariable {
  // A new variable, and a copy, take the next serial of the process; an
  // assignment copies the serial, a move keeps it.
  TUserVariable();
  TUserVariable(TUserVariable const& other);
  TUserVariable(TUserVariable&& other) noexcept;
  // Assignment keeps the source's serial: the row it stands for moves along.
  TUserVariable& operator=(TUserVariable const& other) = default;
  TUserVariable& operator=(TUserVariable&& other) noexcept = default;

  bool IsHeading() const { return Type == kGroupHeading; }
  // What the user owns: personal entries and everything the user made.
  bool IsUserVariable() const { return Type == kUserText || FixedId == kCustomVariableId; }
  bool HasTrack() const { return Index1 >= 0; }

  void WriteState(TTaggedOutputStream& out, char const* name, int index) const;
  bool RestoreState(TTaggedInputStream& in, char const* name, int index);

  double Number;
  int Group;
  TString<unsigned short> Code;
  TString<unsigned short> Description;
  TString<unsigned short> Text;
  int Format;
  int Type;
  int Index1;
  int Index2;
  int Index3;
  int FixedId;
  int Serial;
};

struct TVariableGroupName {
  TString<unsigned short> Name;
  int Id = 0;
};

class TUserVariableSet : public TPresetObject {
public:
  TUserVariableSet();
  TUserVariableSet(TUserVariableSet const& other);
  TUserVariableSet& operator=(TUserVariableSet const& other);
  ~TUserVariableSet() override;

  // --- Preset object ------------------------------------------------------
  // Replaces the user's part (personal entries, own groups and variables,
  // formats) by the file's and keeps the program's values; false, and the
  // set unchanged, when the file cannot be loaded.
  bool Load(TFileName const& file, bool record) override;
  void Save(TFileName const& file, bool hidden, bool record) override;
  bool IsModified() override;
  void DiscardFileCopy() override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* group, int index) override;
  void WriteState(TTaggedOutputStream& out, long data, char const* group, int index) const override;

  // --- Lookups: the first match in list order -------------------------------
  // An index below 0 matches any; kCustomVariableId finds nothing.
  TUserVariable* FindByFixedId(int fixedId, int index1 = -1, int index2 = -1, int index3 = -1);
  TUserVariable const* FindByFixedId(int fixedId, int index1 = -1, int index2 = -1,
                                     int index3 = -1) const;
  TUserVariable* FindByCode(unsigned short const* code);
  TUserVariable const* FindByCode(unsigned short const* code) const;
  TUserVariable* FindBySerial(int serial);
  int IndexOfSerial(int serial) const;
  bool IsVariableEmpty(char const* code) const;
  int GetTrackCount() const;
  TString<char> GetTrackLengthText(int track) const;
  TString<char> GetTrackNumberText(int track) const;
  TString<char> GetTrackTitleText(int track) const;

  // --- Changes ----------------------------------------------------------------
  // Without a track the template itself takes the value; with one a copy of
  // the template with the numbers written into its code is appended.
  void SetVariable(int fixedId, int index1, unsigned short const* text, double number,
                   int index2 = -1);
  void AddBuiltInVariables();
  void AddUnique(TUserVariable const& variable);
  void Append(TUserVariable variable) { Variables.push_back(std::move(variable)); }
  void RemoveIndexedVariables();
  // Fills the set from a CD description (CdDescription.h); answers the
  // template file it names (empty for none) and, when cdType is given, the
  // CD type.
  TString<char> ParseCdDescription(char const* text, int* cdType);
  void RemoveUserVariables();
  void KeepOnlyUserVariables();
  void RemoveGroup(int groupId);
  // Every variable and group record goes; the formats stay.
  void RemoveAll() {
    Variables.clear();
    Groups.clear();
  }
  void RemoveAt(int index);
  void SetGroupName(int groupId, char const* name);
  int FindGroupId(unsigned short const* name) const;
  // found, when given, tells whether the id has a name of its own.
  TString<char> GetGroupName(int groupId, bool* found = nullptr) const;
  int NextGroupId() const;
  void MergeUserVariablesInto(TUserVariableSet& target) const;
  // replace: the whole set becomes the global set; else the global set's
  // user variables are merged in.
  void SyncWithGlobal(bool replace);
  void SortForDisplay();
  void SortCanonical();
  bool IsEqual(TUserVariableSet const& other) const;
  // serialNumber below 0 keeps the stored serial number.
  void RefreshFormattedValues(int serialNumber);

  int GetCount() const { return static_cast<int>(Variables.size()); }
  TUserVariable& operator[](int index) { return Variables[static_cast<std::size_t>(index)]; }
  TUserVariable const& operator[](int index) const {
    return Variables[static_cast<std::size_t>(index)];
  }
  std::vector<TVariableGroupName> const& GetGroupNames() const { return Groups; }
  TVariableFormats Formats;

private:
  std::vector<TUserVariable> Variables;
  std::vector<TVariableGroupName> Groups;
  TUserVariableSet* FileCopy;
};

// Whether the lists of the dialogs show variables of this fixed id.
bool IsListedVariable(int fixedId);
// The localized text of the type column: program value or user entry.
TString<char> GetVariableTypeText(TUserVariable const& variable);

// Every "%code%" of text replaced by its variable's text value (nothing
// when no variable has that code), as 8-bit text of the system code page.
TString<char> ExpandTextVariables(TUserVariableSet const& set, unsigned short const* text);

// The lines of the report: the shown values of a copy of the set, refreshed
// and in display order, group by group, indented by tabs.
std::vector<TString<char>> BuildTextVariablesReport(TUserVariableSet const& set);

// The report in the framework's text viewer, titled "TextVariables"; the
// viewer runs beside the program.
void ShowTextVariablesReport(TUserVariableSet const& set);

// A persistable holder of one set, written as its group "var".
class TVariableContainer {
public:
  TVariableContainer() = default;
  explicit TVariableContainer(TUserVariableSet const& set) : Set(set) {}
  explicit TVariableContainer(TUserVariableSet const* set);
  TVariableContainer(TVariableContainer const& other) = default;
  TVariableContainer& operator=(TVariableContainer const& other) = default;
  virtual ~TVariableContainer();

  void WriteState(TTaggedOutputStream& out, long data, char const* group, int index);
  bool RestoreState(TTaggedInputStream& in, long data, char const* group, int index);

  TUserVariableSet Set;
};

// The program's own set, loaded with the preferences and saved with them;
// null before they are loaded and after they are saved.
TUserVariableSet* GetGlobalUserVariables();
// Tests and the settings entry set it; the caller keeps ownership.
void SetGlobalUserVariables(TUserVariableSet* set);
// The settings entry's work, for the preferences load and save.
void CreateGlobalUserVariables();
void DeleteGlobalUserVariables();

#endif
