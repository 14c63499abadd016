/*
 * Keeps the text variables that labels can contain: built-in ones from a fixed table, numbered
 * copies for tracks and indexes, and the user's own groups and entries. The program fills in
 * values with SetVariable, RefreshFormattedValues turns stored numbers into text, and
 * ExpandTextVariables replaces codes such as %Title% in a text. Presets carry over only the user's
 * part, so loading one leaves the program's values alone. FixedId identifies a built-in entry
 * across files and sets, while Serial identifies one entry in memory. One global set is created
 * when the settings are loaded, and is saved and deleted when they are stored.
 */
#include "program/label/TUserVariableSet.h"

#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/StringUtilities.h"
#include "framework/dialogs/TextViewer.h"
#include "program/label/LabelFileTags.h"
#include "program/label/VariableTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <map>

namespace {

using TText = TString<unsigned short>;

// Relaxed: a serial need only be unique, and nothing is published with it.
std::atomic<long> g_lastSerial{0};

// fetch_add returns the old value, so the first serial is 1, and -1 stays free to mean that there
// is no such entry.
int NextSerial() {
  return static_cast<int>(g_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1);
}

TText Localized(int position) {
  return TText(ProgramText(position));
}

// The built-in variables, in the order they are added.
struct TBuiltIn {
  int Group;
  int FixedId;
  char const* Code;
  int Description;
  int Type;
};

// Each row starts with the group and the FixedId; for a heading the two are equal and the code is
// empty. FixedIds are written to files and RefreshFormattedValues switches on them, so a number in
// use must keep its meaning. Empty parentheses in a code mark a template, which SetVariable copies
// and numbers for each track or index.
TBuiltIn const kBuiltIns[] = {
    {2, 2, "", kTextGroupPersonal, kGroupHeading},
    {2, 3, "%Name%", kTextName, kUserText},
    {2, 4, "%Company%", kTextCompany, kUserText},
    {2, 5, "%Address%", kTextAddress, kUserText},
    {2, 6, "%Email%", kTextEmail, kUserText},
    {2, 7, "%Phone%", kTextPhone, kUserText},
    {2, 8, "%Fax%", kTextFax, kUserText},
    {12, 12, "", kTextGroupAudioCd, kGroupHeading},
    {12, 13, "%nTrk%", kTextTrackCount, kProgramValue},
    {12, 14, "%TrkTitle()%", kTextTrackTitle, kProgramValue},
    {12, 15, "%TrkComment()%", kTextTrackComment, kProgramValue},
    {12, 16, "%TrkLen()%", kTextTrackLength, kProgramValue},
    {12, 17, "%Pause()%", kTextPause, kProgramValue},
    {12, 18, "%TrkSt0()%", kTextTrackStartPause, kProgramValue},
    {12, 19, "%TrkSt1()%", kTextTrackStartAudio, kProgramValue},
    {12, 20, "%TrkISRC()%", kTextTrackIsrc, kProgramValue},
    {12, 21, "%UPC-EAN%", kTextUpcEan, kProgramValue},
    {12, 22, "%AIP%", kTextAudioInPause, kProgramValue},
    {12, 23, "%CdTime%", kTextCdTime, kProgramValue},
    {12, 24, "%CdTimeAll%", kTextCdTimeAll, kProgramValue},
    {12, 29, "%IndexName()()%", kTextIndexName, kProgramValue},
    {12, 30, "%IndexTimeA0()()%", kTextIndexTimeA0, kProgramValue},
    {12, 31, "%IndexTimeA1()()%", kTextIndexTimeA1, kProgramValue},
    {12, 32, "%IndexTimeR0()()%", kTextIndexTimeR0, kProgramValue},
    {12, 33, "%IndexTimeR1()()%", kTextIndexTimeR1, kProgramValue},
    {12, 26, "%Trk()%", kTextTrackNumber, kProgramValue},
    {12, 37, "%TitleT()%", kTextCdTextTitleT, kProgramValue},
    {12, 38, "%PerformerT()%", kTextCdTextPerformerT, kProgramValue},
    {12, 39, "%SongWriterT()%", kTextCdTextSongWriterT, kProgramValue},
    {12, 40, "%ComposerT()%", kTextCdTextComposerT, kProgramValue},
    {12, 41, "%ArrangerT()%", kTextCdTextArrangerT, kProgramValue},
    {12, 42, "%MessageT()%", kTextCdTextMessageT, kProgramValue},
    {12, 43, "%Title%", kTextCdTextTitle, kProgramValue},
    {12, 44, "%Performer%", kTextCdTextPerformer, kProgramValue},
    {12, 45, "%SongWriter%", kTextCdTextSongWriter, kProgramValue},
    {12, 46, "%Composer%", kTextCdTextComposer, kProgramValue},
    {12, 47, "%Arranger%", kTextCdTextArranger, kProgramValue},
    {12, 48, "%Message%", kTextCdTextMessage, kProgramValue},
    {49, 49, "", kTextGroupAudioCd, kGroupHeading},
    {49, 50, "%CdTitle%", kTextCdTitle, kProgramValue},
    {49, 51, "%RootFiles%", kTextRootFiles, kProgramValue},
    {49, 52, "%nFiles%", kTextFileCount, kProgramValue},
    {53, 53, "", kTextGroupSerial, kGroupHeading},
    {53, 54, "%SNR%", kTextSerialNumber, kProgramValue},
    {9, 9, "", kTextGroupDateTime, kGroupHeading},
    {9, 10, "%Date%", kTextDate, kProgramValue},
    {9, 11, "%Time%", kTextTime, kProgramValue},
    {55, 55, "", kTextGroupDateTime, kGroupHeading},
    {55, 56, "%FileName1%", kTextFileName1, kProgramValue},
    {55, 57, "%FileName2%", kTextFileName2, kProgramValue},
    {55, 58, "%FileName3%", kTextFileName3, kProgramValue},
    {59, 59, "", kTextGroupProject, kGroupHeading},
    {59, 60, "%Copyright%", kTextCopyright, kUserText},
    {59, 61, "%Project%", kTextProject, kUserText},
    {59, 62, "%Engineer%", kTextEngineer, kUserText},
};

struct TBuiltInGroup {
  int Id;
  int Name;
};

// GetGroupName searches this table before the set's own Groups, so a name stored there under one
// of these ids is not shown.
TBuiltInGroup const kBuiltInGroups[] = {
    {2, kTextGroupPersonal}, {9, kTextGroupDateTime}, {12, kTextGroupAudioCd},
    {49, kTextGroupDataCd},  {53, kTextGroupSerial},  {55, kTextGroupFiles},
    {59, kTextGroupProject},
};

int CompareNoCase16(TText const& a, TText const& b) {
  return Compare(a.c_str(), b.c_str(), false);
}

template <class T> int CompareValues(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The first comparison that tells the two apart, in the order given.
int FirstDifference(std::initializer_list<int> comparisons) {
  // The comparisons have all been worked out before the call, so none of them may rely on an
  // earlier one having come out equal.
  for (int const c : comparisons) {
    if (c) {
      return c;
    }
  }
  return 0;
}

// The order in which sets are kept and compared. The negated IsHeading puts a heading before the
// other entries of its group, since false sorts before true. Serial, Number and Format take no
// part, so a copy with new serials still compares equal to its source.
int CompareCanonical(TUserVariable const& a, TUserVariable const& b) {
  if (int const c = FirstDifference(
          {CompareValues(a.Group, b.Group), CompareValues(!a.IsHeading(), !b.IsHeading()),
           CompareNoCase16(a.Description, b.Description), CompareValues(a.FixedId, b.FixedId),
           CompareValues(a.Index1, b.Index1), CompareValues(a.Index2, b.Index2),
           CompareValues(a.Index3, b.Index3), CompareNoCase16(a.Code, b.Code)})) {
    return c;
  }
  // Text counts only between two user texts. A program value that differs in its text alone is no
  // difference, so new track data does not make a set look edited.
  if (a.Type == kUserText && b.Type == kUserText) {
    return Compare(a.Text.c_str(), b.Text.c_str(), true);
  }
  return 0;
}

// Here the indexes come before the description, which keeps everything about one track together.
// With lengths and titles for two tracks, this order gives length 1, title 1, length 2, title 2,
// where the canonical order gives both lengths and then both titles.
int CompareForDisplay(TUserVariable const& a, TUserVariable const& b) {
  return FirstDifference(
      {CompareValues(a.Group, b.Group), CompareValues(!a.IsHeading(), !b.IsHeading()),
       CompareValues(a.Index1, b.Index1), CompareValues(a.Index2, b.Index2),
       CompareValues(a.Index3, b.Index3), CompareNoCase16(a.Description, b.Description)});
}

// Writes number + 1 into code after the "(" at or after from; returns the
// position after the written number, or -1 when there is no "(".
long InsertNumberAfterParen(TText& code, long from, int number) {
  long const open = code.Find(static_cast<unsigned short>('('), from);
  if (open < 0) {
    return -1;
  }
  // The index counts from 0 and the code from 1. For "%IndexName()()%" with indexes 0 and 1, the
  // first call finds "(" at 10, inserts "1" and returns 12; the second call starts there, finds
  // the next "(" at 13 and gives "%IndexName(1)(2)%".
  TText const digits(TString<char>(number + 1).c_str());
  code.Insert(static_cast<unsigned long>(open + 1), digits);
  return open + 1 + static_cast<long>(digits.GetLength());
}

// The set is deleted by this file only while g_globalOwned is true; a set passed to
// SetGlobalUserVariables stays the caller's.
TUserVariableSet* g_global = nullptr;
bool g_globalOwned = false;

} // namespace

// --- TUserVariable ----------------------------------------------------------

TUserVariable::TUserVariable()
    : Number(0.0), Group(0), Format(0), Type(0), Index1(-1), Index2(-1), Index3(-1), FixedId(0),
      Serial(NextSerial()) {}

// A copy is a new entry and draws its own serial, so a serial taken from one entry does not find
// its copy in another set.
TUserVariable::TUserVariable(TUserVariable const& other)
    : Number(other.Number), Group(other.Group), Code(other.Code), Description(other.Description),
      Text(other.Text), Format(other.Format), Type(other.Type), Index1(other.Index1),
      Index2(other.Index2), Index3(other.Index3), FixedId(other.FixedId), Serial(NextSerial()) {}

// A move keeps the serial, because it is still the same entry. Being noexcept, it is also what
// std::vector uses when it grows; with copies instead, the serials of all entries would change at
// every reallocation.
TUserVariable::TUserVariable(TUserVariable&& other) noexcept
    : Number(other.Number), Group(other.Group), Code(std::move(other.Code)),
      Description(std::move(other.Description)), Text(std::move(other.Text)), Format(other.Format),
      Type(other.Type), Index1(other.Index1), Index2(other.Index2), Index3(other.Index3),
      FixedId(other.FixedId), Serial(other.Serial) {}

// Numbers go out as 32-bit ints and an 8-byte double whatever the target, so
// that a file written by one build reads the same in the other.
void TUserVariable::WriteState(TTaggedOutputStream& out, char const* name, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(name, index);
  out.SetValue(static_cast<std::int32_t>(FixedId), LabelTag::FixedId);
  out.SetValue(static_cast<std::int32_t>(Group), LabelTag::VariableGroup);
  out.SetValue(Code.c_str(), LabelTag::Code);
  out.SetValue(Description.c_str(), LabelTag::Description);
  out.SetValue(Text.c_str(), LabelTag::VariableText);
  out.SetValue(static_cast<std::int32_t>(Format), LabelTag::Format);
  out.SetValue(Number, LabelTag::Number);
  out.SetValue(static_cast<std::int32_t>(Type), LabelTag::Type);
  out.SetValue(static_cast<std::int32_t>(Index1), LabelTag::Index1);
  out.SetValue(static_cast<std::int32_t>(Index2), LabelTag::Index2);
  out.SetValue(static_cast<std::int32_t>(Index3), LabelTag::Index3);
}

// Returns false when there is no group with this index, which is how the caller's loop finds the
// end of the list. A value missing from an existing group gets its default; for the indexes that
// is -1, meaning not numbered, since 0 would be the first track.
bool TUserVariable::RestoreState(TTaggedInputStream& in, char const* name, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(name, index)) {
    return false;
  }
  static unsigned short const kEmpty[] = {0};
  FixedId = in.GetValue(static_cast<std::int32_t>(0), LabelTag::FixedId);
  Group = in.GetValue(static_cast<std::int32_t>(0), LabelTag::VariableGroup);
  Code = in.GetValue(kEmpty, LabelTag::Code);
  Description = in.GetValue(kEmpty, LabelTag::Description);
  Text = in.GetValue(kEmpty, LabelTag::VariableText);
  Format = in.GetValue(static_cast<std::int32_t>(0), LabelTag::Format);
  Number = in.GetValue(0.0, LabelTag::Number);
  Type = in.GetValue(static_cast<std::int32_t>(0), LabelTag::Type);
  Index1 = in.GetValue(static_cast<std::int32_t>(-1), LabelTag::Index1);
  Index2 = in.GetValue(static_cast<std::int32_t>(-1), LabelTag::Index2);
  Index3 = in.GetValue(static_cast<std::int32_t>(-1), LabelTag::Index3);
  return true;
}

// --- TUserVariableSet: construction and persistence ---------------------------

TUserVariableSet::TUserVariableSet()
    : TPresetObject("TextVariables", TFileName("Presets\\Text-Variables"), TText("dat").c_str()),
      FileCopy(nullptr) {}

// FileCopy is owned and deleted by each set, so it is not shared with the copy, which makes its
// own when IsModified needs it.
TUserVariableSet::TUserVariableSet(TUserVariableSet const& other)
    : TPresetObject(other), Formats(other.Formats), Variables(other.Variables),
      Groups(other.Groups), FileCopy(nullptr) {
  AddBuiltInVariables();
}

TUserVariableSet& TUserVariableSet::operator=(TUserVariableSet const& other) {
  if (&other != this) {
    TPresetObject::operator=(other);
    Variables = other.Variables;
    Groups = other.Groups;
    Formats = other.Formats;
    // The cached file contents belong to the state before the assignment; IsModified reads them
    // again for the file now current.
    DiscardFileCopy();
    AddBuiltInVariables();
  }
  return *this;
}

TUserVariableSet::~TUserVariableSet() {
  DiscardFileCopy();
}

void TUserVariableSet::WriteState(TTaggedOutputStream& out, long, char const* group,
                                  int index) const {
  // Each section sits in its own braces, so that its TGroupVisit ends before the next section
  // moves down. The sections thus lie side by side in the group and not one inside the other.
  TGroupVisit const visit(out);
  out.MoveDown(group, index);
  WriteFileName(out, LabelTag::PresetBase, 0);
  {
    TGroupVisit const items(out);
    out.MoveDown(LabelTag::VariableItems);
    out.SetValue(static_cast<std::int32_t>(Variables.size()), LabelTag::Count);
    for (std::size_t i = 0; i < Variables.size(); ++i) {
      Variables[i].WriteState(out, LabelTag::VariableEntry, static_cast<int>(i));
    }
  }
  {
    TGroupVisit const formats(out);
    out.MoveDown(LabelTag::VariableFormats);
    out.SetValue(static_cast<std::int32_t>(Formats.Date), LabelTag::DateFormat);
    out.SetValue(static_cast<std::int32_t>(Formats.Time), LabelTag::TimeFormat);
    out.SetValue(static_cast<std::int32_t>(Formats.TrackNumber), LabelTag::TrackNumberFormat);
    out.SetValue(static_cast<std::int32_t>(Formats.TrackSize), LabelTag::TrackSizeFormat);
    out.SetValue(static_cast<std::int32_t>(Formats.TrackTime), LabelTag::TrackTimeFormat);
    out.SetValue(static_cast<std::int32_t>(Formats.SerialNumber), LabelTag::SerialNumberFormat);
  }
  {
    TGroupVisit const groups(out);
    out.MoveDown(LabelTag::VariableGroups);
    out.SetValue(static_cast<std::int32_t>(Groups.size()), LabelTag::Count);
    for (std::size_t i = 0; i < Groups.size(); ++i) {
      TGroupVisit const entry(out);
      out.MoveDown(LabelTag::GroupEntry, static_cast<int>(i));
      out.SetValue(Groups[i].Name.c_str(), LabelTag::GroupName);
      out.SetValue(static_cast<std::int32_t>(Groups[i].Id), LabelTag::GroupId);
    }
  }
}

// The counts stored are not trusted: the lists end at the first missing
// entry, so a damaged count never sizes anything.
bool TUserVariableSet::RestoreState(TTaggedInputStream& in, long, char const* group, int index) {
  bool found = false;
  {
    TGroupVisit const visit(in);
    if (in.MoveDown(group, index)) {
      found = true;
      ReadFileName(in, LabelTag::PresetBase, 0);
      {
        TGroupVisit const items(in);
        if (in.MoveDown(LabelTag::VariableItems)) {
          for (int i = 0;; ++i) {
            TUserVariable variable;
            if (!variable.RestoreState(in, LabelTag::VariableEntry, i)) {
              break;
            }
            // Entries are added to what the set already holds, as are the group names below, so
            // restoring expects a set without entries.
            Variables.push_back(std::move(variable));
          }
        }
      }
      {
        TGroupVisit const formats(in);
        if (in.MoveDown(LabelTag::VariableFormats)) {
          // A format missing from the file falls back to the default of a new TVariableFormats,
          // not to the value this set had before.
          TVariableFormats const defaults;
          Formats.Date =
              in.GetValue(static_cast<std::int32_t>(defaults.Date), LabelTag::DateFormat);
          Formats.Time =
              in.GetValue(static_cast<std::int32_t>(defaults.Time), LabelTag::TimeFormat);
          Formats.TrackNumber = in.GetValue(static_cast<std::int32_t>(defaults.TrackNumber),
                                            LabelTag::TrackNumberFormat);
          Formats.TrackSize =
              in.GetValue(static_cast<std::int32_t>(defaults.TrackSize), LabelTag::TrackSizeFormat);
          Formats.TrackTime =
              in.GetValue(static_cast<std::int32_t>(defaults.TrackTime), LabelTag::TrackTimeFormat);
          Formats.SerialNumber = in.GetValue(static_cast<std::int32_t>(defaults.SerialNumber),
                                             LabelTag::SerialNumberFormat);
        }
      }
      {
        TGroupVisit const groups(in);
        if (in.MoveDown(LabelTag::VariableGroups)) {
          static unsigned short const kEmpty[] = {0};
          for (int i = 0;; ++i) {
            TGroupVisit const entry(in);
            if (!in.MoveDown(LabelTag::GroupEntry, i)) {
              break;
            }
            TVariableGroupName name;
            name.Name = in.GetValue(kEmpty, LabelTag::GroupName);
            name.Id = in.GetValue(static_cast<std::int32_t>(0), LabelTag::GroupId);
            Groups.push_back(name);
          }
        }
      }
    }
  }
  // This runs even when the group was not found, so the set has every built-in entry afterwards,
  // whatever the result says.
  AddBuiltInVariables();
  return found;
}

// Replaces the user's part of the set with that of a preset file. Everything is read into a
// separate set first, so a failed load changes nothing here. Formats and group names are taken
// over whole, while the program's values stay those of this set.
bool TUserVariableSet::Load(TFileName const& file, bool record) {
  TUserVariableSet fresh;
  // The base class is named outright because a plain Load would call this method again without
  // end.
  if (!fresh.TPresetObject::Load(file, record)) {
    return false;
  }
  fresh.KeepOnlyUserVariables();
  RemoveUserVariables();
  for (TUserVariable& variable : fresh.Variables) {
    Variables.push_back(std::move(variable));
  }
  Formats = fresh.Formats;
  Groups = fresh.Groups;
  SortCanonical();
  CurrentFile = fresh.CurrentFile;
  Title = fresh.Title;
  // The cached copy stands for the file that was current before; dropping it makes the next
  // IsModified read the new one.
  DiscardFileCopy();
  return true;
}

void TUserVariableSet::Save(TFileName const& file, bool hidden, bool record) {
  TPresetObject::Save(file, hidden, record);
}

bool TUserVariableSet::IsModified() {
  if (FileCopy == nullptr && !CurrentFile.IsEmpty()) {
    // The file holds only the user's part: loaded over a copy of this set,
    // the program's values are the same on both sides and only what the
    // user changed makes a difference.
    FileCopy = new TUserVariableSet(*this);
    // The name is emptied before loading and Load sets it only on success, so a name that is still
    // empty below means the file could not be read. The set then counts as not modified, as it
    // does when it has no file at all.
    FileCopy->CurrentFile = TFileName();
    LoadCurrentFileInto(*FileCopy);
  }
  return FileCopy != nullptr && !FileCopy->CurrentFile.IsEmpty() && !FileCopy->IsEqual(*this);
}

// Resetting the pointer matters as much as the delete: IsModified builds a new copy only when it
// finds null, and the destructor calls this again.
void TUserVariableSet::DiscardFileCopy() {
  delete FileCopy;
  FileCopy = nullptr;
}

// --- Lookups -------------------------------------------------------------------

TUserVariable* TUserVariableSet::FindByFixedId(int fixedId, int index1, int index2, int index3) {
  return const_cast<TUserVariable*>(
      static_cast<TUserVariableSet const*>(this)->FindByFixedId(fixedId, index1, index2, index3));
}

// A negative index matches any value, so a call with the id alone returns the first entry that has
// it, numbered or not.
TUserVariable const* TUserVariableSet::FindByFixedId(int fixedId, int index1, int index2,
                                                     int index3) const {
  // The user's own entries all share this id, so it cannot single one out; they are found by
  // serial or by code.
  if (fixedId == kCustomVariableId) {
    return nullptr;
  }
  for (TUserVariable const& variable : Variables) {
    if (variable.FixedId == fixedId && (index1 < 0 || variable.Index1 == index1) &&
        (index2 < 0 || variable.Index2 == index2) && (index3 < 0 || variable.Index3 == index3)) {
      return &variable;
    }
  }
  return nullptr;
}

TUserVariable* TUserVariableSet::FindByCode(unsigned short const* code) {
  return const_cast<TUserVariable*>(static_cast<TUserVariableSet const*>(this)->FindByCode(code));
}

TUserVariable const* TUserVariableSet::FindByCode(unsigned short const* code) const {
  for (TUserVariable const& variable : Variables) {
    if (Compare(variable.Code.c_str(), code, true) == 0) {
      return &variable;
    }
  }
  return nullptr;
}

// The pointer leads into the vector, so it must not be kept across anything that adds, removes or
// sorts entries. The serial can be kept and looked up again.
TUserVariable* TUserVariableSet::FindBySerial(int serial) {
  int const index = IndexOfSerial(serial);
  return index < 0 ? nullptr : &Variables[static_cast<std::size_t>(index)];
}

int TUserVariableSet::IndexOfSerial(int serial) const {
  for (std::size_t i = 0; i < Variables.size(); ++i) {
    if (Variables[i].Serial == serial) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// A code that the set does not know counts as empty too.
bool TUserVariableSet::IsVariableEmpty(char const* code) const {
  TUserVariable const* variable = FindByCode(TText(code).c_str());
  return variable == nullptr || variable->Text.IsEmpty();
}

// The count is read back from the text of the entry, not from its Number, so it is right only if
// SetVariable was given the count as text.
int TUserVariableSet::GetTrackCount() const {
  TUserVariable const* count = FindByFixedId(kTrackCountId);
  return count == nullptr ? 0 : count->Text.to_astr().to_int();
}

namespace {
TString<char> TrackText(TUserVariableSet const& set, int fixedId, int track) {
  TUserVariable const* variable = set.FindByFixedId(fixedId, track);
  // The test for a negative track is needed because FindByFixedId would take it as any track and
  // return the first entry with this id.
  return variable == nullptr || track < 0 ? TString<char>() : variable->Text.to_astr();
}
} // namespace

TString<char> TUserVariableSet::GetTrackLengthText(int track) const {
  return TrackText(*this, kTrackLengthId, track);
}

TString<char> TUserVariableSet::GetTrackNumberText(int track) const {
  return TrackText(*this, kTrackNumberId, track);
}

TString<char> TUserVariableSet::GetTrackTitleText(int track) const {
  return TrackText(*this, kTrackTitleId, track);
}

// --- Changes ---------------------------------------------------------------------

void TUserVariableSet::SetVariable(int fixedId, int index1, unsigned short const* text,
                                   double number, int index2) {
  // The first entry with this id serves as the template, so it has to be the one without numbers.
  // Numbered copies are appended behind it, and both sort orders put index -1 ahead of copies with
  // the same group and description. An id the set does not hold is ignored.
  TUserVariable* found = FindByFixedId(fixedId);
  if (found == nullptr) {
    return;
  }
  TText const value = text != nullptr ? TText(text) : TText();
  // Without a track the value goes into the entry itself, and index2 is not looked at.
  if (index1 < 0) {
    found->Text = value;
    found->Number = number;
    return;
  }
  TUserVariable copy(*found);
  // Index 4 turns "%TrkTitle()%" into "%TrkTitle(5)%". The second index is searched for from the
  // position returned, so that it lands in the second pair of parentheses.
  long const after = InsertNumberAfterParen(copy.Code, 0, index1);
  if (after >= 0 && index2 >= 0) {
    InsertNumberAfterParen(copy.Code, after, index2);
  }
  copy.Text = value;
  copy.Number = number;
  copy.Index1 = index1;
  copy.Index2 = index2;
  // No existing copy with the same indexes is looked for, so setting a track again adds a second
  // entry. RemoveIndexedVariables clears the old ones. The list is left unsorted here, which
  // IsEqual allows for.
  Variables.push_back(std::move(copy));
}

// Completes the set from kBuiltIns without touching values that are there already, so it can run
// repeatedly. The default constructor does not call it: a new set is empty until it is restored,
// assigned to or completed here.
void TUserVariableSet::AddBuiltInVariables() {
  for (TBuiltIn const& row : kBuiltIns) {
    TText const description = Localized(row.Description);
    if (TUserVariable* existing = FindByFixedId(row.FixedId)) {
      // Descriptions come from the program's current texts, so the one read from a file is
      // replaced while the entry's value is kept.
      existing->Description = description;
      continue;
    }
    TUserVariable variable;
    variable.Group = row.Group;
    variable.FixedId = row.FixedId;
    variable.Code = TText(row.Code);
    variable.Description = description;
    variable.Type = row.Type;
    Variables.push_back(std::move(variable));
  }
  SortCanonical();
}

// Type, group, FixedId and code decide whether an entry is already there; description and text do
// not. Custom headings have no code, so a group gets at most one through this method, and the
// entry already present wins.
void TUserVariableSet::AddUnique(TUserVariable const& variable) {
  for (TUserVariable const& existing : Variables) {
    if (existing.Type == variable.Type && existing.Group == variable.Group &&
        existing.FixedId == variable.FixedId &&
        Compare(existing.Code.c_str(), variable.Code.c_str(), true) == 0) {
      return;
    }
  }
  Variables.push_back(variable);
}

// The templates have index -1 and stay, so SetVariable can number them again for the next set of
// tracks.
void TUserVariableSet::RemoveIndexedVariables() {
  Variables.erase(std::remove_if(Variables.begin(), Variables.end(),
                                 [](TUserVariable const& v) { return v.Index1 >= 0; }),
                  Variables.end());
}

void TUserVariableSet::RemoveUserVariables() {
  Variables.erase(std::remove_if(Variables.begin(), Variables.end(),
                                 [](TUserVariable const& v) { return v.IsUserVariable(); }),
                  Variables.end());
}

void TUserVariableSet::KeepOnlyUserVariables() {
  Variables.erase(std::remove_if(Variables.begin(), Variables.end(),
                                 [](TUserVariable const& v) { return !v.IsUserVariable(); }),
                  Variables.end());
}

// Takes the heading and all entries of the group. The id is passed by value, so it may come from
// an entry that is erased here. The name in Groups remains, and NextGroupId goes on counting its
// id.
void TUserVariableSet::RemoveGroup(int groupId) {
  Variables.erase(std::remove_if(Variables.begin(), Variables.end(),
                                 [groupId](TUserVariable const& v) { return v.Group == groupId; }),
                  Variables.end());
}

// An index out of range is ignored, so the -1 that IndexOfSerial returns for an unknown serial can
// be passed straight in.
void TUserVariableSet::RemoveAt(int index) {
  if (index >= 0 && index < GetCount()) {
    Variables.erase(Variables.begin() + index);
  }
}

void TUserVariableSet::SetGroupName(int groupId, char const* name) {
  bool found = false;
  for (TVariableGroupName& group : Groups) {
    if (group.Id == groupId) {
      group.Name = TText(name);
      found = true;
    }
  }
  if (!found) {
    TVariableGroupName group;
    group.Name = TText(name);
    group.Id = groupId;
    Groups.push_back(group);
  }
}

// Searches the set's own names first and the built-in ones second, the reverse of GetGroupName. It
// returns 0 when neither has the name, so 0 cannot serve as the id of a real group.
int TUserVariableSet::FindGroupId(unsigned short const* name) const {
  for (TVariableGroupName const& group : Groups) {
    if (Compare(group.Name.c_str(), name, false) == 0) {
      // An id of 0 is what RestoreState fills in when the file has none. Such an entry gives no
      // usable group, so the search goes on with the built-in names.
      if (group.Id != 0) {
        return group.Id;
      }
      break;
    }
  }
  for (TBuiltInGroup const& group : kBuiltInGroups) {
    if (Compare(Localized(group.Name).c_str(), name, true) == 0) {
      return group.Id;
    }
  }
  return 0;
}

// For an unknown id the text for a new group is returned, so there is always something to show; a
// caller who must tell the difference passes found. Groups is searched only for ids from
// kFirstCustomGroupId upwards.
TString<char> TUserVariableSet::GetGroupName(int groupId, bool* found) const {
  for (TBuiltInGroup const& group : kBuiltInGroups) {
    if (group.Id == groupId) {
      if (found != nullptr) {
        *found = true;
      }
      return TString<char>(ProgramText(group.Name));
    }
  }
  if (groupId >= kFirstCustomGroupId) {
    for (TVariableGroupName const& group : Groups) {
      if (group.Id == groupId) {
        if (found != nullptr) {
          *found = true;
        }
        return group.Name.to_astr();
      }
    }
  }
  if (found != nullptr) {
    *found = false;
  }
  return TString<char>(ProgramText(kTextNewGroup));
}

// Both lists are searched because an id may occur in only one of them: a name outlives its removed
// group, and an entry may have a group without a name. In a set without custom groups the result
// is kFirstCustomGroupId, provided the built-in ids lie below it.
int TUserVariableSet::NextGroupId() const {
  int largest = kFirstCustomGroupId - 1;
  for (TVariableGroupName const& group : Groups) {
    largest = std::max(largest, group.Id);
  }
  for (TUserVariable const& variable : Variables) {
    largest = std::max(largest, variable.Group);
  }
  return largest + 1;
}

// Brings the user's entries of this set into target. An entry whose code target already has is
// overwritten in place; any other goes into the group of the same name, which is created if target
// lacks it. Group ids are not comparable between two sets, so groups are matched by name. Target
// must be another set, since adding to Variables would upset the loop over it.
void TUserVariableSet::MergeUserVariablesInto(TUserVariableSet& target) const {
  std::map<int, int> newGroupIds;
  for (TUserVariable const& variable : Variables) {
    if (!variable.IsUserVariable()) {
      continue;
    }
    if (!variable.IsHeading() && !variable.Code.IsEmpty()) {
      if (TUserVariable* same = target.FindByCode(variable.Code.c_str())) {
        int const group = same->Group;
        int const serial = same->Serial;
        *same = variable;
        // Group and serial belong to the target: the entry stays under the heading where the
        // target lists it, and a serial noted earlier still finds it.
        same->Group = group;
        same->Serial = serial;
        continue;
      }
    }
    TUserVariable copy(variable);
    TText const groupName(GetGroupName(variable.Group).c_str());
    int const known = target.FindGroupId(groupName.c_str());
    if (known > 0) {
      // The target has this group already, and with it a heading, so only the other entries are
      // carried over.
      if (variable.IsHeading()) {
        continue;
      }
      copy.Group = known;
    } else {
      // A group created during this merge is named after the description of its first entry, which
      // need not be the name it has in this set. The name lookup above can then miss it, and this
      // map leads the later entries to the same new group.
      auto const given = newGroupIds.find(variable.Group);
      if (given != newGroupIds.end()) {
        copy.Group = given->second;
      } else {
        int const id = target.NextGroupId();
        // In canonical order the heading comes before the entries of its group, so the description
        // used as the name is normally the heading's own.
        target.SetGroupName(id, copy.Description.to_astr().c_str());
        if (!variable.IsHeading()) {
          // The variable joins the group whose heading is made for it here,
          // so that it is listed under that heading and not left in a group
          // the target does not know.
          TUserVariable heading;
          heading.Type = kGroupHeading;
          heading.FixedId = kCustomVariableId;
          heading.Group = id;
          heading.Description = copy.Description;
          target.AddUnique(heading);
        }
        copy.Group = id;
        newGroupIds[variable.Group] = id;
      }
    }
    target.AddUnique(copy);
  }
  target.SortCanonical();
}

void TUserVariableSet::SyncWithGlobal(bool replace) {
  TUserVariableSet const* global = GetGlobalUserVariables();
  // Nothing to do for the global set itself, and merging it into itself would change the list
  // while it is being walked.
  if (global == nullptr || global == this) {
    return;
  }
  if (replace) {
    *this = *global;
  } else {
    global->MergeUserVariablesInto(*this);
  }
}

// For listings only: IsEqual puts both sides into canonical order itself, so a set left in this
// order still compares correctly.
void TUserVariableSet::SortForDisplay() {
  std::stable_sort(
      Variables.begin(), Variables.end(),
      [](TUserVariable const& a, TUserVariable const& b) { return CompareForDisplay(a, b) < 0; });
}

void TUserVariableSet::SortCanonical() {
  std::stable_sort(
      Variables.begin(), Variables.end(),
      [](TUserVariable const& a, TUserVariable const& b) { return CompareCanonical(a, b) < 0; });
}

// Compares what the user can edit, together with the number of entries. The sizes are checked
// first because the loops below index both sides with the same counter. Sorting pointers leaves
// both sets as they are.
bool TUserVariableSet::IsEqual(TUserVariableSet const& other) const {
  if (Variables.size() != other.Variables.size() || Formats != other.Formats ||
      Groups.size() != other.Groups.size()) {
    return false;
  }
  // Per-track values are appended unsorted: the lists are compared in the
  // canonical order whatever order they are in.
  auto canonical = [](std::vector<TUserVariable> const& list) {
    std::vector<TUserVariable const*> order;
    order.reserve(list.size());
    for (TUserVariable const& variable : list) {
      order.push_back(&variable);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](TUserVariable const* a, TUserVariable const* b) {
                       return CompareCanonical(*a, *b) < 0;
                     });
    return order;
  };
  std::vector<TUserVariable const*> const mine = canonical(Variables);
  std::vector<TUserVariable const*> const theirs = canonical(other.Variables);
  for (std::size_t i = 0; i < mine.size(); ++i) {
    if (CompareCanonical(*mine[i], *theirs[i]) != 0) {
      return false;
    }
  }
  // Group names are compared position by position, so the same names in another order count as a
  // difference.
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    if (Groups[i].Id != other.Groups[i].Id ||
        Compare(Groups[i].Name.c_str(), other.Groups[i].Name.c_str(), true) != 0) {
      return false;
    }
  }
  return true;
}

// Writes the texts anew from the stored numbers and the formats chosen for the set. For the ids
// handled here, a text given to SetVariable lasts only until the next call, so the value must be
// passed as the number as well.
void TUserVariableSet::RefreshFormattedValues(int serialNumber) {
  for (TUserVariable& variable : Variables) {
    switch (variable.FixedId) {
    case kDateId:
      variable.Format = Formats.Date;
      variable.Text = FormatVariableDate(variable.Format);
      break;
    case kTimeId:
      variable.Format = Formats.Time;
      variable.Text = FormatVariableTime(variable.Format);
      break;
    // FixedIds of times, as listed in kBuiltIns: 16 is %TrkLen()% and 23 is %CdTime%, for example.
    // A new time entry has to be added here, or it ignores the chosen track time format.
    case 16:
    case 17:
    case 18:
    case 19:
    case 23:
    case 24:
    case 30:
    case 31:
    case 32:
    case 33:
    case 35:
    case 36:
      variable.Format = Formats.TrackTime;
      variable.Text = FormatVariableTrackTime(variable.Number, variable.Format, nullptr);
      break;
    case kTrackNumberId:
      variable.Format = Formats.TrackNumber;
      variable.Text = FormatVariableNumber(variable.Number, variable.Format);
      break;
    case kSerialNumberId:
      variable.Format = Formats.SerialNumber;
      // A negative argument means that no serial number is given and the stored one is formatted
      // again. Number itself is not changed, so a number passed in affects only the text.
      variable.Text =
          FormatVariableNumber(serialNumber >= 0 ? serialNumber : variable.Number, variable.Format);
      break;
    default:
      break;
    }
  }
}

// --- Free functions ------------------------------------------------------------

bool IsListedVariable(int fixedId) {
  return fixedId != kAudioInPauseId && (fixedId < kIndexNameId || fixedId > kLastIndexTimeId);
}

TString<char> GetVariableTypeText(TUserVariable const& variable) {
  return TString<char>(
      ProgramText(variable.Type == kProgramValue ? kTextTypeProgram : kTextTypeUser));
}

// Replaces each %code% by the text of its variable in a single pass. Inserted text is not searched
// again, so a value that contains percent signs cannot start another replacement.
TString<char> ExpandTextVariables(TUserVariableSet const& set, unsigned short const* text) {
  TText const source(text != nullptr ? TText(text) : TText());
  TText result;
  unsigned short const percent = '%';
  long const length = static_cast<long>(source.GetLength());
  long position = 0;
  while (position < length) {
    long const open = source.Find(percent, position);
    if (open < 0) {
      result += source.GetFrom(static_cast<unsigned long>(position));
      break;
    }
    long const close = source.Find(percent, open + 1);
    // A percent sign without a partner is ordinary text, so "50% off" comes out unchanged.
    if (close < 0) {
      result += source.GetFrom(static_cast<unsigned long>(position));
      break;
    }
    result += source.GetRange(static_cast<unsigned long>(position),
                              static_cast<unsigned long>(open - position));
    if (close == open + 1) {
      // Two percent signs side by side hold no code: the first stays, and
      // the second may open one.
      result += TText("%");
      // In "A%%Title%" the signs at 1 and 2 are neighbours: "A%" is written and the search resumes
      // at 2, where "%Title%" is then found and replaced.
      position = close;
      continue;
    }
    TText const code = source.GetRange(static_cast<unsigned long>(open),
                                       static_cast<unsigned long>(close - open + 1));
    // A code the set does not know is dropped together with its percent signs; nothing is put in
    // its place.
    if (TUserVariable const* variable = set.FindByCode(code.c_str())) {
      result += variable->Text;
    }
    position = close + 1;
  }
  return result.to_astr();
}

namespace {

// Tabs before the description: none for a heading, 1 for a plain entry, 2 for a track's and 3 for
// an index's. Index2 is tested first because an index entry normally has a track number as well.
int IndentOf(TUserVariable const& variable) {
  if (variable.IsHeading()) {
    return 0;
  }
  if (variable.Index2 >= 0) {
    return 3;
  }
  return variable.Index1 >= 0 ? 2 : 1;
}

TString<char> Tabs(int count) {
  return TString<char>('\t', TCount(count > 0 ? count : 0));
}

} // namespace

std::vector<TString<char>> BuildTextVariablesReport(TUserVariableSet const& source) {
  // Formatting and sorting both change a set, so they are done on a copy and the caller's set
  // keeps its order and texts.
  TUserVariableSet set(source);
  set.RefreshFormattedValues(-1);
  set.SortForDisplay();
  std::vector<TString<char>> lines;
  int const count = set.GetCount();
  int index = 0;
  // Each round handles one group. Sorting has put its entries next to each other, and the inner
  // loop always takes at least the entry the round began with, so the index moves on.
  while (index < count) {
    int const group = set[index].Group;
    std::vector<TString<char>> block;
    block.push_back(TString<char>());
    block.push_back(set.GetGroupName(group));
    bool shown = false;
    int lastTrack = -2;
    int lastIndex = -2;
    for (; index < count && set[index].Group == group; ++index) {
      TUserVariable const& variable = set[index];
      // A code that still contains "()" is a template, whose text may have been filled in by the
      // refresh above although it belongs to no track. Numbered copies such as "%TrkTitle(5)%"
      // pass.
      if (variable.IsHeading() || variable.Text.IsEmpty() ||
          variable.Code.Contains(TText("()").c_str())) {
        continue;
      }
      // A blank line goes between one track or index and the next, but not before the group's
      // first entry.
      if (shown && (variable.Index1 != lastTrack || variable.Index2 != lastIndex)) {
        block.push_back(TString<char>());
      }
      shown = true;
      lastTrack = variable.Index1;
      lastIndex = variable.Index2;
      int const indent = IndentOf(variable);
      TString<char> line = Tabs(indent) + variable.Description.to_astr();
      if (variable.Index1 >= 0) {
        line += " (";
        line += TString<char>(variable.Index1 + 1);
        line += ")";
      }
      if (variable.Index2 >= 0) {
        line += "(";
        line += TString<char>(variable.Index2 + 1);
        line += ") ";
      }
      if (variable.FixedId == kRootFilesId) {
        block.push_back(line);
        block.push_back(TString<char>());
        TString<char> names = variable.Text.to_astr();
        // Line ends are reduced to a single character first, so that the names cut out below carry
        // no carriage return.
        names.Replace("\r\n", "\n");
        long start = 0;
        long const end = static_cast<long>(names.GetLength());
        // For "a\nb" the length is 3: the first round cuts 0 to 1 and goes on at 2, the second
        // finds no line end, cuts 2 to 3 and sets start to 4, which ends the loop. Empty lines are
        // left out.
        while (start <= end) {
          long next = names.Find('\n', start);
          if (next < 0) {
            next = end;
          }
          if (next > start) {
            block.push_back(Tabs(4) + names.GetRange(static_cast<unsigned long>(start),
                                                     static_cast<unsigned long>(next - start)));
          }
          start = next + 1;
        }
        continue;
      }
      // The tabs before and after the description add up to 4 at each depth: a track entry has 2
      // and 2, a plain one 1 and 3.
      line += Tabs(4 - indent);
      if (variable.FixedId == kUpcEanId) {
        line += "'";
        line += variable.Text.to_astr();
        line += "'";
      } else {
        line += variable.Text.to_astr();
      }
      block.push_back(line);
    }
    // The blank line and the group name are already in the block, so a group with nothing to show
    // is dropped whole.
    if (shown) {
      lines.insert(lines.end(), block.begin(), block.end());
    }
  }
  return lines;
}

// --- The container ------------------------------------------------------------------

TVariableContainer::TVariableContainer(TUserVariableSet const* set) {
  // Without a set the container starts out empty, without even the built-in entries; assigning one
  // adds those that are missing.
  if (set != nullptr) {
    Set = *set;
  }
}

TVariableContainer::~TVariableContainer() = default;

void TVariableContainer::WriteState(TTaggedOutputStream& out, long data, char const* group,
                                    int index) {
  TGroupVisit const visit(out);
  out.MoveDown(group, index);
  Set.WriteState(out, data, "var", 0);
}

bool TVariableContainer::RestoreState(TTaggedInputStream& in, long data, char const* group,
                                      int index) {
  TGroupVisit const visit(in);
  // When the container's own group is missing, Set is left as it was. Once it is there, the result
  // is whether the set was found inside it.
  if (!in.MoveDown(group, index)) {
    return false;
  }
  return Set.RestoreState(in, data, "var", 0);
}

// --- The global set ------------------------------------------------------------------

TUserVariableSet* GetGlobalUserVariables() {
  return g_global;
}

// The new set is not taken over: the caller keeps it alive while it is global and deletes it
// afterwards. A set made by CreateGlobalUserVariables is deleted here without being saved.
void SetGlobalUserVariables(TUserVariableSet* set) {
  if (g_globalOwned) {
    delete g_global;
  }
  g_global = set;
  g_globalOwned = false;
}

void CreateGlobalUserVariables() {
  SetGlobalUserVariables(nullptr);
  auto* set = new TUserVariableSet;
  // With no last preset to load, the set would stay empty, so the built-in entries are added
  // directly.
  if (!set->LoadLast()) {
    set->AddBuiltInVariables();
  }
  g_global = set;
  g_globalOwned = true;
}

// Only a set made here is saved, and saving has to come before SetGlobalUserVariables deletes it.
// Afterwards GetGlobalUserVariables returns null, which callers have to expect.
void DeleteGlobalUserVariables() {
  if (g_global != nullptr && g_globalOwned) {
    g_global->SaveLast();
  }
  SetGlobalUserVariables(nullptr);
}

namespace {

void LoadGlobalSettings(TConfig&, void*) {
  CreateGlobalUserVariables();
}
// Storing the settings also ends the life of the global set, so nothing may rely on it after that.
void SaveGlobalSettings(TConfig&, int, void*) {
  DeleteGlobalUserVariables();
}

TAutoConfig const g_globalEntry("UserVariables", LoadGlobalSettings, SaveGlobalSettings, 0,
                                nullptr);

} // namespace

void ShowTextVariablesReport(TUserVariableSet const& set) {
  // The report is built as a std::vector and copied line by line, because the viewer is handed a
  // TArray.
  std::vector<TString<char>> const report = BuildTextVariablesReport(set);
  TArray<TString<char>> lines;
  for (TString<char> const& line : report)
    lines.Add(line);
  ViewTextFile(lines, "TextVariables", false);
}
