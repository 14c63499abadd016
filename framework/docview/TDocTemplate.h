// One kind of document: its name, file filters and default extension, the
// flags that say how its documents are opened, shown, saved and closed, where
// its file dialogs start and which filter they chose last, and the factory
// operations that make its documents, views and mementos. Programs define one
// static template per kind; each joins the global template list when it is
// built, in that order. Every document carries a copy of its template.
#ifndef FRAMEWORK_DOCVIEW_TDOCTEMPLATE_H
#define FRAMEWORK_DOCVIEW_TDOCTEMPLATE_H

#include "foundation/core/TDoubleList.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/TFileNameFilter.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <cstdint>

class DocMemento;
class TConfig;
class TDocument;
class TDocumentInfo;
class TFileSelector;
class TFileWritingOptions;
class TView;
class ViewMemento;
struct TPackedMemento;

// Why a template is asked about a file.
enum EDocumentQueryInfoContext : int { QIC_Default = 0 };

// The part of a kind that the MDI shell reads from a document: its window id,
// its small icon and its flags.
struct UVELLE_API TDocTemplateData {
  enum : unsigned {
    // Several files may be chosen at once in the open dialog.
    MultiSelect = 0x0002,
    // Documents live by their views: the last view's end condemns them.
    LivesByViews = 0x0008,
    // Documents join the recent-file list when they close or are renamed.
    RecentList = 0x0010,
    // With automatic backups: a new name or a mode other than 0 keeps one.
    BackupOnNewName = 0x0020,
    // With automatic backups: every mode but 1 keeps backups (mode 2).
    BackupAlways = 0x0040,
    // Documents have no file; no preferences are kept for the kind.
    FileLess = 0x0080,
    ReadOnly = 0x0100,
    // The kind's open document closes before another opens.
    SingleDocument = 0x0200,
    // Every document closes before one of this kind opens (the master).
    Exclusive = 0x0400,
    // Documents have an information text.
    HasInfo = 0x0800,
    // The options text of a document string reaches the document.
    TakesOpenOptions = 0x1000,
    // Never chosen by a file's extension.
    NotByExtension = 0x2000,
    // Opening a document with a view closes the kind's empty documents.
    ClosesEmptyOnOpen = 0x4000,
  };

  int WindowId = 0;
  int IconSmId = 0;
  // The 15 flags above; the bits above them keep whatever they hold.
  unsigned Flags = 0;
};

class UVELLE_API TDocTemplate : public TListElement, public TDocTemplateData {
public:
  using TOpenFilterBuilder = TFileNameFilterSet (*)(int mode, void* data);
  using TSaveFilterBuilder = TFileNameFilterSet (*)(int mode, TFileWritingOptions const* options);
  using TSelectorHook = void (*)(TFileSelector& selector);

  // A template of the program: it joins the global list.
  TDocTemplate();
  TDocTemplate(char const* name, char const* defaultExtension, unsigned flags);
  // A document's copy: everything but the paths, outside the list.
  TDocTemplate(TDocTemplate const& other);
  // A nameless copy of a kind's window data, outside the list.
  explicit TDocTemplate(TDocTemplateData const& data);
  TDocTemplate& operator=(TDocTemplate const&) = delete;
  // Leaves the global list.
  ~TDocTemplate() override;

  virtual TDocumentInfo* QueryInfo(TFileName const& name, EDocumentQueryInfoContext context) const;
  // "system\def" beside the program, with the default extension.
  virtual TFileName GetDefaultDocumentFileName() const;
  // The template makes and reads its document; asTemplate: a new untitled
  // document made from the file.
  virtual TDocument* OpenDoc(TFileName const& name, DocMemento const* memento, bool withView,
                             bool openFlag, bool asTemplate, bool forceNew, void* extra);
  virtual TDocument* CreateEmpty(bool, bool) const;
  // False refuses opening several files at once.
  virtual bool OnBeginMultiOpen(int count);
  virtual void OnEndMultiOpen() {}
  // Empty: the file dialog's own caption.
  virtual TString<char> GetFileOpenDialogCaption() const;
  virtual TView* CreateView(TDocument& document, ViewMemento const* memento);
  virtual ViewMemento* CreateUnpackedViewMemento(TPackedMemento const* packed);
  virtual DocMemento* CreateUnpackedDocMemento(TPackedMemento const* packed);
  // Called inside the kind's "Doc" section of the preferences.
  virtual void LoadPref(TConfig&) {}
  virtual void SavePref(TConfig&) {}

  bool IsOfType(char const* name) const;
  // Leaves the global list: no document of the kind is opened, searched or
  // restored through it any more.
  void IgnoreThis();
  // From the filter text when it is set and not empty, else from the
  // builder, else all files.
  TFileNameFilterSet GetFileOpenFilter(int mode, void* data) const;
  TFileNameFilterSet GetFileSaveFilter(int mode, TFileWritingOptions const* options) const;

  char const* GetName() const { return Name.c_str(); }
  // The static template that keeps the paths and the last filters.
  TDocTemplate* GetPreferenceTemplate() const { return PreferenceTemplate; }
  // The text the program binds for the kind's name (null when none).
  char const* const* GetDisplayName() const { return TypeTexts[0]; }
  unsigned GetFlags() const { return Flags; }
  bool HasFlag(unsigned flag) const { return (Flags & flag) != 0; }
  void SetFlag(unsigned flag, bool on) { Flags = on ? (Flags | flag) : (Flags & ~flag); }

  TString<char> Name;
  TDocTemplate* PreferenceTemplate;
  char const* const* TypeTexts[2];
  char const* const* OpenFilterText = nullptr;
  char const* const* SaveFilterText = nullptr;
  TOpenFilterBuilder OpenFilterBuilder = nullptr;
  TSaveFilterBuilder SaveFilterBuilder = nullptr;
  std::uint32_t SelectorOptions = 0;
  TString<char> DefaultExtension;
  TString<char> BackupSuffix{"~"};
  TFileName OpenPath;
  TFileName SavePath;
  TString<char> LastUsedOpenFilter;
  TString<char> LastUsedSaveFilter;
  std::int32_t IconId = -1;
  std::uint32_t ProgramValue = 0;
  TSelectorHook SelectorHook = nullptr;

private:
  void Join();
};

// Where a file dialog of a template starts: the preferred folder when it
// exists, else the user's documents, never the root of a drive by chance.
UVELLE_API TFileName FileDialogStartFolder(TFileName const& preferred);

#endif
