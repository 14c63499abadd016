// The recent and the favourite files of a document program's File menu: the
// recent files most recent first (at most 20 per document template), the
// favourites sorted by name. Both lists are read from the preferences tree
// once, when the historian is built, and written back once by Save. Each
// menu rebuild binds the history commands 20200 to 20500 to the entries
// shown; a command of an older menu finds no entry.
#ifndef FRAMEWORK_DOCVIEW_TFILEHISTORIAN_H
#define FRAMEWORK_DOCVIEW_TFILEHISTORIAN_H

#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>

class TConfig;

// The commands of the history items, numbered from the first at each rebuild.
constexpr int kCmFirstHistoryItem = 20200;
constexpr int kCmLastHistoryItem = 20500;
// The exit item marks the File menu; add-to-favourites marks the favourites
// submenu.
constexpr int kCmExitItem = 20007;
constexpr int kCmAddFavourite = 20102;
constexpr int kCmValidateFavourites = 20103;
constexpr int kCmClearFavourites = 20104;

// One file of a list: one or several names (joined by tabs), the name of its
// document template, the command bound to it by the last menu rebuild, and the
// template's display-name text, which groups the menu (null for favourites).
// Entries compare by their file text alone, ignoring case.
class UVELLE_API THistoricalEntry : public TListElement {
public:
  THistoricalEntry(TString<char> const& fileText, TString<char> const& templateId,
                   char const* const* groupLabel);
  THistoricalEntry(THistoricalEntry const& other);
  THistoricalEntry& operator=(THistoricalEntry const& other);
  ~THistoricalEntry() override;

  int Compare(TObject const& other, int mode) const override;
  TObject* CreateClone(void* data) const override;

  // The text the group label leads to; empty without one.
  TString<char> GetGroupText() const;
  // The label's text from now on, kept by the entry: what the label points
  // into is about to go.
  void DetachGroupLabel();

  TString<char> FileText;
  TString<char> TemplateId;
  std::int32_t CommandId = 0;
  char const* const* GroupLabel = nullptr;

private:
  TString<char> DetachedText;
  char const* DetachedPointer = nullptr;
};

class UVELLE_API TFileHistorian {
public:
  // Recent files past 20 of one template are trimmed; the grouped menu shows
  // them all, the plain one the first 10.
  static constexpr int kMaxPerTemplate = 20;
  static constexpr int kMaxShownUngrouped = 10;

  TFileHistorian(TConfig& settings, bool submenusPerTemplate);
  TFileHistorian(TFileHistorian const& other);
  TFileHistorian& operator=(TFileHistorian const&) = delete;
  ~TFileHistorian();

  // Writes both lists to the tree, then empties them; errors are swallowed.
  void Save();

  // append: at the end (while reading), else at the top. Ignored for an
  // empty text, an unknown template or one that takes no part in opening
  // files.
  void AddRecentFile(TString<char> const& fileText, TString<char> const& templateId, bool append);
  void RemoveRecentFile(TString<char> const& fileText, TString<char> const& templateId);
  void AddFavouriteFile(TString<char> const& fileText, TString<char> const& templateId);
  void RemoveFavouriteFile(TString<char> const& fileText, TString<char> const& templateId);
  void ClearFavouriteFiles();
  long GetNumFavouriteFiles() const;
  // Drops the favourites whose file is gone.
  void ValidateFavouriteFiles();

  // The recent entry bound to the command, else the favourite; null when none.
  THistoricalEntry* FindItemFromCommand(int id) const;
  // Unbinds every entry.
  void ResetProgramChanges();
  // A template can end before the document manager (a test, a module that
  // unloads): the entries of every historian whose label is the template's
  // take their own copy of its text before it goes.
  static void DetachGroupLabels(char const* const* label);
  // Rebuilds the history block of a File menu (one that holds the exit
  // item); index is not used.
  void UpdateMenu(bool groupByTemplate, HMENU menu, unsigned index);

  TFlexList<THistoricalEntry> const& GetRecentFiles() const { return RecentFiles; }
  TFlexList<THistoricalEntry> const& GetFavouriteFiles() const { return FavouriteFiles; }
  bool HasSubmenusPerTemplate() const { return SubmenusPerTemplate; }

  // The menu text of an entry at a position of its list or group: the first
  // path shortened to 40 characters, the other files' titles, lower case,
  // with the accelerator digit for the first ten positions.
  static TString<char> GetMenuLabel(THistoricalEntry const& entry, int position);

private:
  void CutAsNeeded();
  static void Validate(TFlexList<THistoricalEntry>& list);
  void Read(char const* group, bool favourites);
  void Write(char const* group, TFlexList<THistoricalEntry> const& list);

  TFlexList<THistoricalEntry> RecentFiles;
  TFlexList<THistoricalEntry> FavouriteFiles;
  TConfig& Settings;
  bool SubmenusPerTemplate;
};

#endif
