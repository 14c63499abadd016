/*
 * Keeps two lists of file entries in step with a settings tree and a File menu. The constructor
 * fills the lists through the same add methods that callers use, so stored entries meet the same
 * checks as new ones; Save trims, writes and empties them. UpdateMenu numbers the entries it
 * shows, and FindItemFromCommand turns such a number back into its entry until the next rebuild.
 * Recent entries hold a pointer to their template's display name, so live historians are listed
 * under a lock and DetachGroupLabels can reach their entries before a template goes.
 */
#include "framework/docview/TFileHistorian.h"

#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessages.h"
#include "framework/docview/ConfigGroups.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocTemplate.h"

#include <mbstring.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Read and Write share these names, so renaming one cuts the program off from the lists already
// stored under it.
constexpr char kRecentGroup[] = "FileHistory";
constexpr char kFavouriteGroup[] = "FavouriteFiles";
constexpr char kFileValue[] = "File";
constexpr char kIdValue[] = "Id";
constexpr unsigned long kSummaryLength = 40;

bool IsHistoryCommand(UINT id) {
  return id >= static_cast<UINT>(kCmFirstHistoryItem) &&
         id <= static_cast<UINT>(kCmLastHistoryItem);
}

// A file (not a folder) by that whole text.
bool FileExists(TString<char> const& text) {
  return TFile::Exist(TFileName(text.c_str()), TFile::T_File);
}

// A path that the system refuses with access denied is there, only closed
// to us; a folder is no favourite file.
bool FavouriteExists(TString<char> const& text) {
  DWORD const attributes = ::GetFileAttributesA(text.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return ::GetLastError() == ERROR_ACCESS_DENIED;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The key needs only the text, because Compare looks at nothing else; template id and label stay
// out of the match.
THistoricalEntry* FindByText(TFlexList<THistoricalEntry> const& list, TString<char> const& text) {
  THistoricalEntry const key(text, TString<char>(), nullptr);
  return list.FindEqual(key);
}

void RemoveByText(TFlexList<THistoricalEntry>& list, TString<char> const& text) {
  while (THistoricalEntry* const entry = FindByText(list, text)) {
    list.Delete(entry);
  }
}

// Searches submenus to any depth. A position that opens a submenu is judged by its contents alone,
// since it has no command id of its own.
bool HasCommand(HMENU menu, UINT command) {
  int const count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU const sub = ::GetSubMenu(menu, i)) {
      if (HasCommand(sub, command)) {
        return true;
      }
    } else if (::GetMenuItemID(menu, i) == command) {
      return true;
    }
  }
  return false;
}

// A submenu counts when its first item is a history command, which recognises the per-template
// popups but not a favourites submenu that begins with its add command. The exit item counts too,
// so a menu without any history yet still yields a place for the block.
bool IsHistoryItem(HMENU menu, int position) {
  if (HMENU const sub = ::GetSubMenu(menu, position)) {
    return ::GetMenuItemCount(sub) > 0 && IsHistoryCommand(::GetMenuItemID(sub, 0));
  }
  UINT const id = ::GetMenuItemID(menu, position);
  return IsHistoryCommand(id) || id == static_cast<UINT>(kCmExitItem);
}

// The caller's counter runs on through favourites and recent files, so no two entries of one
// rebuild share a command.
void AppendItem(HMENU menu, THistoricalEntry& entry, int position, int& nextId) {
  entry.CommandId = nextId++;
  ::AppendMenuA(menu, MF_STRING, static_cast<UINT_PTR>(entry.CommandId),
                TFileHistorian::GetMenuLabel(entry, position).c_str());
}

} // namespace

THistoricalEntry::THistoricalEntry(TString<char> const& fileText, TString<char> const& templateId,
                                   char const* const* groupLabel)
    : FileText(fileText), TemplateId(templateId), GroupLabel(groupLabel) {}

THistoricalEntry::THistoricalEntry(THistoricalEntry const& other) : TListElement(other) {
  *this = other;
}

THistoricalEntry& THistoricalEntry::operator=(THistoricalEntry const& other) {
  TListElement::operator=(other);
  FileText = other.FileText;
  TemplateId = other.TemplateId;
  CommandId = other.CommandId;
  DetachedText = other.DetachedText;
  // The pointer must lead into this entry's own buffer; copying the other's would leave it
  // dangling once that entry is deleted.
  DetachedPointer = DetachedText.c_str();
  // A detached label leads to this entry's own copy, never to the other's.
  GroupLabel = other.GroupLabel == &other.DetachedPointer ? &DetachedPointer : other.GroupLabel;
  return *this;
}

THistoricalEntry::~THistoricalEntry() = default;

// The multibyte comparison keeps double-byte characters whole while it ignores case; the mode
// plays no part.
int THistoricalEntry::Compare(TObject const& other, int) const {
  auto const& entry = static_cast<THistoricalEntry const&>(other);
  return _mbsicmp(reinterpret_cast<unsigned char const*>(FileText.c_str()),
                  reinterpret_cast<unsigned char const*>(entry.FileText.c_str()));
}

TObject* THistoricalEntry::CreateClone(void*) const {
  return new THistoricalEntry(*this);
}

TString<char> THistoricalEntry::GetGroupText() const {
  return TString<char>(GroupLabel && *GroupLabel ? *GroupLabel : "");
}

// The text is fetched through the old label first, since afterwards the label leads to the copy.
// This has to run while the old text can still be read.
void THistoricalEntry::DetachGroupLabel() {
  DetachedText = GetGroupText();
  DetachedPointer = DetachedText.c_str();
  GroupLabel = &DetachedPointer;
}

namespace {

// Every historian alive, for the templates that end before them.
std::mutex gHistoriansLock;
// Built at first use, so a historian created during static initialization finds the list ready.
// Callers hold the lock.
std::vector<TFileHistorian*>& Historians() {
  static std::vector<TFileHistorian*> historians;
  return historians;
}

void Enlist(TFileHistorian* historian) {
  std::lock_guard<std::mutex> const hold(gHistoriansLock);
  Historians().push_back(historian);
}

} // namespace

// Matches the label's address, not its text, so another template with the same display name keeps
// its entries attached. An entry once detached no longer matches.
void TFileHistorian::DetachGroupLabels(char const* const* label) {
  if (label == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> const hold(gHistoriansLock);
  for (TFileHistorian* historian : Historians()) {
    for (TFlexList<THistoricalEntry>* list :
         {&historian->RecentFiles, &historian->FavouriteFiles}) {
      for (THistoricalEntry* entry : *list) {
        if (entry->GroupLabel == label) {
          entry->DetachGroupLabel();
        }
      }
    }
  }
}

TFileHistorian::TFileHistorian(TConfig& settings, bool submenusPerTemplate)
    : Settings(settings), SubmenusPerTemplate(submenusPerTemplate) {
  Settings.MoveToRoot();
  Read(kRecentGroup, false);
  Read(kFavouriteGroup, true);
  Enlist(this);
}

TFileHistorian::TFileHistorian(TFileHistorian const& other)
    : RecentFiles(other.RecentFiles), FavouriteFiles(other.FavouriteFiles),
      Settings(other.Settings), SubmenusPerTemplate(other.SubmenusPerTemplate) {
  Enlist(this);
}

TFileHistorian::~TFileHistorian() {
  std::lock_guard<std::mutex> const hold(gHistoriansLock);
  auto& historians = Historians();
  historians.erase(std::remove(historians.begin(), historians.end(), this), historians.end());
}

// Reading ends at the first index without a file value, so the stored numbers must run without
// gaps. Each successful step down is paired with the MoveUp at the end, which leaves the next
// group to start from the same place.
void TFileHistorian::Read(char const* group, bool favourites) {
  if (Settings.MoveDownIfExist(group) == nullptr) {
    return;
  }
  for (int i = 0;; ++i) {
    TString<char> const file = Settings.GetValue("", kFileValue, i);
    if (file.IsEmpty()) {
      break;
    }
    // Files that went meanwhile are dropped; the scan goes on after them.
    if (!FileExists(file)) {
      continue;
    }
    TString<char> const id = Settings.GetValue("", kIdValue, i);
    if (favourites) {
      AddFavouriteFile(file, id);
    } else {
      // Appending keeps the stored order, most recent first. A repeated text moves to its last
      // place: A, B, A is read as B, A.
      AddRecentFile(file, id, true);
    }
  }
  Settings.MoveUp();
}

void TFileHistorian::Write(char const* group, TFlexList<THistoricalEntry> const& list) {
  EnterConfigGroup(Settings, group);
  // Clears the group first; otherwise a list shorter than the last one would leave old
  // higher-numbered entries behind to be read again.
  Settings.DeleteAllChildKeys();
  int index = 0;
  for (THistoricalEntry const* entry : list) {
    // "$" marks entries of this run only (made-up names, clipboards).
    if (entry->FileText.IsEmpty() || entry->FileText.GetFirstChar() == '$') {
      continue;
    }
    Settings.SetValue(entry->FileText, kFileValue, index);
    Settings.SetValue(entry->TemplateId, kIdValue, index);
    // Advances only for entries written, because Read stops at a gap: A, $x, B are stored as 0 and
    // 1, not 0 and 2.
    ++index;
  }
  Settings.MoveUp();
}

void TFileHistorian::Save() {
  try {
    CutAsNeeded();
    Settings.MoveToRoot();
    Write(kRecentGroup, RecentFiles);
    Write(kFavouriteGroup, FavouriteFiles);
  } catch (...) {
    // Saving runs while the application ends: a history that cannot be
    // written costs the lists, never the end of the program.
  }
  // Reached after a failed write as well, so the lists are empty after Save in either case and a
  // second call would store empty groups.
  RecentFiles.DeleteAll();
  FavouriteFiles.DeleteAll();
}

void TFileHistorian::AddRecentFile(TString<char> const& fileText, TString<char> const& templateId,
                                   bool append) {
  if (fileText.IsEmpty()) {
    return;
  }
  // The template must be known by now, also while the constructor reads: stored entries whose
  // template is not yet registered are dropped. The check comes before the removal, so a refused
  // call leaves an existing entry in place.
  TDocTemplate const* const kind = TDocManager::FindTemplate(templateId.c_str());
  if (kind == nullptr || kind->HasFlag(TDocTemplateData::NotByExtension)) {
    return;
  }
  RemoveByText(RecentFiles, fileText);
  // The entry keeps the template's label pointer rather than its text, which is why
  // DetachGroupLabels must run before that template ends.
  auto* const entry = new THistoricalEntry(fileText, templateId, kind->GetDisplayName());
  if (append) {
    RecentFiles.Append(entry);
  } else {
    RecentFiles.Prepend(entry);
  }
}

void TFileHistorian::RemoveRecentFile(TString<char> const& fileText, TString<char> const&) {
  RemoveByText(RecentFiles, fileText);
}

void TFileHistorian::AddFavouriteFile(TString<char> const& fileText,
                                      TString<char> const& templateId) {
  if (fileText.IsEmpty()) {
    return;
  }
  RemoveByText(FavouriteFiles, fileText);
  FavouriteFiles.Append(new THistoricalEntry(fileText, templateId, nullptr));
  FavouriteFiles.Sort();
}

void TFileHistorian::RemoveFavouriteFile(TString<char> const& fileText, TString<char> const&) {
  RemoveByText(FavouriteFiles, fileText);
}

void TFileHistorian::ClearFavouriteFiles() {
  FavouriteFiles.DeleteAll();
}

long TFileHistorian::GetNumFavouriteFiles() const {
  return static_cast<long>(FavouriteFiles.GetCount());
}

void TFileHistorian::ValidateFavouriteFiles() {
  Validate(FavouriteFiles);
}

void TFileHistorian::Validate(TFlexList<THistoricalEntry>& list) {
  THistoricalEntry* entry = list.GetFirst();
  while (entry) {
    // The successor is taken before the entry can be deleted.
    THistoricalEntry* const next = list.GetNext(entry);
    if (!FavouriteExists(entry->FileText)) {
      list.Delete(entry);
    }
    entry = next;
  }
}

// The entry still belongs to its list, so the pointer holds only until that entry is removed.
// Entries not shown carry 0, so ask only for ids from the history range.
THistoricalEntry* TFileHistorian::FindItemFromCommand(int id) const {
  for (TFlexList<THistoricalEntry> const* list : {&RecentFiles, &FavouriteFiles}) {
    for (THistoricalEntry* entry : *list) {
      if (entry->CommandId == id) {
        return entry;
      }
    }
  }
  return nullptr;
}

void TFileHistorian::ResetProgramChanges() {
  for (TFlexList<THistoricalEntry>* list : {&RecentFiles, &FavouriteFiles}) {
    for (THistoricalEntry* entry : *list) {
      entry->CommandId = 0;
    }
  }
}

// Counts by group text, so templates with equal display names share one allowance. The walk starts
// at the most recent entry, so the oldest go: of 25 with one text, the first 20 stay and the last
// 5 are deleted.
void TFileHistorian::CutAsNeeded() {
  std::map<std::string, long> counts;
  THistoricalEntry* entry = RecentFiles.GetFirst();
  while (entry) {
    THistoricalEntry* const next = RecentFiles.GetNext(entry);
    long& count = counts[entry->GetGroupText().c_str()];
    if (count >= kMaxPerTemplate) {
      RecentFiles.Delete(entry);
    } else {
      ++count;
    }
    entry = next;
  }
}

TString<char> TFileHistorian::GetMenuLabel(THistoricalEntry const& entry, int position) {
  TFlexList<TFileName> names;
  TDocManager::ExplodeStringOfFileNames(entry.FileText.to_wstr(), names);
  TString<char> label;
  for (TFileName const* name : names) {
    if (label.IsEmpty()) {
      label = name->GetSummary(kSummaryLength).to_astr();
    } else {
      label += " | ";
      label += name->GetTitle(true).to_astr();
    }
  }
  label.MakeLower();
  // Positions 0 to 8 get the digits 1 to 9 and position 9 gets 0, as (9 + 1) % 10; from position
  // 10 on there is no digit.
  if (position < 10) {
    char prefix[4] = {'&', static_cast<char>('0' + (position + 1) % 10), ' ', 0};
    label.Prepend(prefix);
  }
  return label;
}

void TFileHistorian::UpdateMenu(bool groupByTemplate, HMENU menu, unsigned) {
  if (menu == nullptr || !HasCommand(menu, kCmExitItem)) {
    return;
  }
  bool const withFavourites = HasCommand(menu, kCmAddFavourite);
  int const count = ::GetMenuItemCount(menu);
  int first = 0;
  while (first < count && !IsHistoryItem(menu, first)) {
    ++first;
  }
  // The block starts with the separator before the first history item.
  int start = first - 1;
  if (start < 0) {
    return;
  }
  // Recent files follow the favourites without a separator: from the second
  // build on the item before the first of them is the favourites submenu,
  // which must stay. The block starts right after it wherever it is.
  if (withFavourites) {
    // With Open, the favourites submenu, two recent files, a separator and Exit, first is 2 and
    // start would be 1, the submenu itself; the scan makes it 2.
    for (int i = 0; i < first; ++i) {
      HMENU const sub = ::GetSubMenu(menu, i);
      if (sub && HasCommand(sub, kCmAddFavourite)) {
        start = i + 1;
        break;
      }
    }
  }
  CutAsNeeded();
  // Unbinds everything first, so an entry left out of this build cannot answer to a command now
  // given to another.
  ResetProgramChanges();
  int nextId = kCmFirstHistoryItem;

  if (withFavourites && start >= 1) {
    if (HMENU const favourites = ::GetSubMenu(menu, start - 1)) {
      // Item 0, the submenu's fixed entry, stays; what follows is rebuilt.
      while (::GetMenuItemCount(favourites) > 1) {
        ::DeleteMenu(favourites, 1, MF_BYPOSITION);
      }
      if (FavouriteFiles.GetCount() > 0) {
        ::AppendMenuA(favourites, MF_SEPARATOR, 0, nullptr);
        int position = 0;
        for (THistoricalEntry* entry : FavouriteFiles) {
          AppendItem(favourites, *entry, position++, nextId);
        }
      }
    }
  }

  // Clears the whole tail, exit item included, which is why the exit item is appended again at the
  // end. The position stays the same because later items move up, and DeleteMenu destroys the old
  // popups along with their items.
  while (::GetMenuItemCount(menu) > start) {
    ::DeleteMenu(menu, static_cast<UINT>(start), MF_BYPOSITION);
  }

  if (!groupByTemplate) {
    if (RecentFiles.GetCount() > 0) {
      if (!withFavourites) {
        ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      }
      int position = 0;
      for (THistoricalEntry* entry : RecentFiles) {
        if (position >= kMaxShownUngrouped) {
          break;
        }
        AppendItem(menu, *entry, position++, nextId);
      }
    }
  } else {
    std::vector<std::string> labels;
    for (THistoricalEntry const* entry : RecentFiles) {
      std::string const text = entry->GetGroupText().c_str();
      if (std::find(labels.begin(), labels.end(), text) == labels.end()) {
        labels.push_back(text);
      }
    }
    // Groups appear in order of their text, while the files inside a group keep their
    // most-recent-first order.
    std::sort(labels.begin(), labels.end());
    bool separated = false;
    for (std::string const& text : labels) {
      HMENU const popup = ::CreatePopupMenu();
      bool popupInserted = false;
      // Starts over for each group, so the accelerator digits begin again at 1.
      int position = 0;
      for (THistoricalEntry* entry : RecentFiles) {
        if (text != entry->GetGroupText().c_str()) {
          continue;
        }
        if (!separated) {
          ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
          separated = true;
        }
        if (SubmenusPerTemplate && !popupInserted) {
          ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), text.c_str());
          popupInserted = true;
        }
        AppendItem(SubmenusPerTemplate ? popup : menu, *entry, position++, nextId);
      }
      // An inserted popup belongs to the menu and goes with it; one that was never inserted has to
      // be destroyed here, as happens for every group when SubmenusPerTemplate is off.
      if (!popupInserted) {
        ::DestroyMenu(popup);
      }
    }
  }

  ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_STRING, kCmExitItem, GetStaticString(kExitCaptionMessage));
}
