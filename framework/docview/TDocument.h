// The base of every document: a copy of its template, its files (one, several
// for a multi-file document, none while untitled or for file-less kinds), its
// views, the documents that refer to it, its title and state. It implements
// saving (save, save as, save a copy, save as default) without ever losing the
// previous file, closing with the save question, titles for frames and views,
// referents, and the recent-file list's part in its life. Programs derive
// their documents and write them in OnSave; templates read them in OpenDoc.
#ifndef FRAMEWORK_DOCVIEW_TDOCUMENT_H
#define FRAMEWORK_DOCVIEW_TDOCUMENT_H

#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/text/LString.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/UvelleMessages.h"
#include "framework/docview/TDocTemplate.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class DocMemento;
class TDocManager;
class TFileFormat;
class TFileNameFilter;
class TFileSelector;
class TFrameWindow;
class TView;
class TWindow;
struct TPackedMemento;

// How a document is opened: 1 the ordinary open; bit values 2 and 4 ask for a
// copy of the document instead (a document opened only for it goes again).
using EOpenMode = std::int32_t;
constexpr EOpenMode kOpenNormal = 1;
constexpr EOpenMode kOpenCopyMask = 2 | 4;

// The save dialog's form in the localized resource library.
constexpr int kFileDialogTemplate = 21004;

// A program's options for writing one file format, handed through the save
// operations to OnSave.
class UVELLE_API TFileWritingOptions {
public:
  TFileWritingOptions() = default;
  TFileWritingOptions(TFileWritingOptions const&) = default;
  TFileWritingOptions& operator=(TFileWritingOptions const&) = default;
  virtual ~TFileWritingOptions();
  virtual TString<char> GetDescription() const;
};

// What a template tells about a file without opening it.
class UVELLE_API TDocumentInfo {
public:
  TDocumentInfo() = default;
  TDocumentInfo(TDocumentInfo const& other);
  TDocumentInfo& operator=(TDocumentInfo const& other);
  ~TDocumentInfo();

  TFlexList<LString<char>> Lines;
  std::int32_t Values[5] = {0, 0, 0, 0, 0};
  std::uint8_t Flags[2] = {0, 0};
};

class UVELLE_API TDocument : public TListElement {
public:
  // Documents of every kind come from one heap of their own, so a program's
  // documents can be told apart in the heap statistics.
  static NH_Heap s_documentHeap;
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  enum ESaveMode { SaveUnderName = 0, Save = 1, SaveCopy = 2, SaveNoBackup = 3, SaveAsDefault = 7 };
  // State bits.
  enum : unsigned {
    RestoredFromLayout = 0x01,
    TempFlag = 0x02,
    InternalTempFlag = 0x04,
    Changed = 0x10,
    LimitedLife = 0x20,
    ScheduledForReopening = 0x40,
  };
  // What RemoveReferent does with a document left without referents: 1
  // condemns it, 2 condemns it when it has no view.
  enum EReferentMode {
    KeepWithoutReferents = 0,
    CondemnWithoutReferents = 1,
    CondemnWithoutReferentsAndViews = 2
  };
  // GetDecoratedName's flags.
  enum : long { WithExtension = 1, FullPath = 2, WithFolder = 4, QuotedTitle = 8 };

  // An untitled document without name; a file-less kind takes the name as
  // its title. It joins the manager's documents.
  TDocument(TDocTemplate const& kind, TFileName const* name, TDocument* parent);
  // A new untitled document of the other's kind, in the list only when asked
  // (else it stays out of the recent-file list too).
  TDocument(TDocument const& other, bool addToList);
  // An untitled document with a default kind, outside the list.
  TDocument();
  // The shell's form: a document of a nameless kind with this window data.
  explicit TDocument(TDocManager* manager, TDocTemplateData const& data = TDocTemplateData());
  TDocument(TDocument const&) = delete;
  TDocument& operator=(TDocument const&) = delete;
  ~TDocument() override;

  int Compare(TObject const& other, int mode) const override;
  // Deletes the document's child documents that live by their views, its
  // views, remembers its files in the recent list and destroys it.
  void Delete() override;

  virtual void ExecuteOpenOptions(TString<char> const& options, bool alreadyOpen);
  // 1 activated, -1 deactivated with no other child active, 0 otherwise.
  virtual void OnFocus(int gained);
  virtual bool OnEnableSaveCommand() const;
  virtual bool IsEmpty() const { return false; }
  virtual void EnableEdit(bool enable, bool showFrames);
  virtual bool IsAttachedTo(TFileName const& name) const;
  virtual TString<char> GetDecoratedName(long flags) const;
  virtual TString<char> GetTitle(bool withExtension, bool markChanged) const;
  virtual bool IsChanged() const { return (State & Changed) != 0; }
  virtual bool IsEffectivelyReferingTo(TDocument const&) const { return false; }
  virtual TDocument* OpenCopy(EOpenMode) const { return nullptr; }
  virtual TDocument* CreateCopy(EOpenMode) const { return nullptr; }
  virtual bool IsReadyToSave(bool) const { return true; }
  // True when OnSave writes beside the target and puts the result in its
  // place itself: the target then keeps its name until it is replaced.
  virtual bool KeepsPreviousFile() const { return false; }
  virtual bool SaveDoc(bool asMode1, bool first, bool second);
  virtual void OnSaved() {}
  virtual void SaveAsDefaultDocument() const;
  virtual bool IsClipboard() const { return false; }
  virtual TDocument* CreateDefaultDocument() const { return nullptr; }
  virtual void RevertToSaved(bool force);
  virtual bool IsCloseable() const;
  virtual bool CanCloseDocument();
  virtual bool IsInUse(bool) const { return false; }
  // Null: a default format.
  virtual TFileFormat const* GetFileFormat() const { return nullptr; }
  virtual bool GetBackupFileList(TFlexList<TFileName>& list, bool warn, bool) const;
  virtual TString<char> GetHintAboutModifiedState() const { return TString<char>(); }
  virtual bool IsFileLess() const { return Template.HasFlag(TDocTemplateData::FileLess); }
  virtual bool IsReadOnly() const { return Template.HasFlag(TDocTemplateData::ReadOnly); }
  virtual void OnReferenceWithNewFileName(TDocument const&) {}
  virtual bool CanBeDeletedOnLastClosedView() const { return true; }
  virtual int GetFileSaveFilterIndex(TFileNameFilterSet const& set, TString<char> const& title,
                                     ESaveMode mode, TFileWritingOptions const* options);
  virtual TString<char> GetFileSelectorCaptionForSaveAs(int index) const;
  virtual bool UpdateFileNameList(TFileName name, int index);
  virtual bool AdjustFileNameForSaving(TFileName& name, ESaveMode mode,
                                       TFileNameFilter const& filter, int index);
  virtual bool IsNewFileName(TFileName const& name) const;
  virtual void SaveLayout() {}
  virtual TPackedMemento* CreatePackedMemento() { return nullptr; }
  virtual TDocument* FindParentDocument() const { return ParentDocument; }
  virtual TString<char> GetFileTitleForSaving(ESaveMode mode, TFileNameFilterSet const& set,
                                              TFileWritingOptions const* options, int index) const;
  virtual TString<char> GetInfo(int) const;
  virtual bool CanBeMemorizedInLayout() const { return true; }
  virtual void ApplyMemento(DocMemento const*) {}
  virtual TString<char> GetSaveQueryMessage() const;
  virtual void ComplementSelectSaveFile(TFileSelector&) {}
  virtual void OnUserOpeningAlreadyOpenedDocument() {}
  virtual void OnLastClosedView() {}
  // Writes the document to name. Clearing *updateName keeps the document's
  // name and state as they were.
  virtual bool OnSave(TFileFormat const& format, TFileName const& name, ESaveMode mode,
                      bool* updateName, int index, TFileWritingOptions const* options, bool first,
                      bool second);

  // Unless the manager ends unconditionally the document must agree; then it
  // is deleted. Answers whether it went.
  bool Close();
  // Deletes every view without condemning the document.
  void DeleteViews();
  // The first file's name, the save mode and the backup mode decide.
  bool SaveDoc(TFileFormat const& format, TFileName const& name, ESaveMode mode, int index,
               TFileWritingOptions const* options, bool first, bool second);
  bool SaveDocAs(int index, ESaveMode mode, TFileWritingOptions const* options);
  void UpdateAfterSuccesfulSaving(ESaveMode mode, int index, TFileName const& name,
                                  char const* previousNames);
  void AlertNameAlreadyUsed() const;
  // The title with its changed mark, then " : " and index + 1 for an index of
  // 0 or more.
  TString<char> GetTitleInst(int index) const;
  void UpdateViewTitles();
  TView* ActivateAnyView(WINDOWPLACEMENT const* placement);
  // Every view but except gets the message; one that answers 0 stops it.
  void NotifyViews(int message, long a, long b, TView* except);
  void InvalidateViews(long a, long b, TView* except) { NotifyViews(0, a, b, except); }

  // Referents: documents that refer to this one, with their use counts.
  void AddReferent(TDocument& referent);
  // 0 not a referent, 1 kept, 2 condemned.
  int RemoveReferent(TDocument const& referent, EReferentMode mode, bool decrementOnly);
  bool HasReferent(TDocument const& referent) const;
  bool HasReferents() const { return !Referents.empty(); }
  void NotifyReferentsAboutNewFileName();

  TView* GetFirstView() const;
  int GetNumView() const { return Views.GetCount(); }
  TFlexList<TView> const& GetViews() const { return Views; }
  std::int32_t GetEverlastingId() const { return EverlastingId; }
  bool IsMultiFileDoc() const { return FileNames.GetCount() > 1; }
  bool IsUntitled() const { return UntitledIndex > 0; }
  void SetIsChanged(bool changed) { SetChanged(changed); }
  void SetChanged(bool changed) { SetState(Changed, changed); }
  bool IsTempFlagSet() const { return (State & TempFlag) != 0; }
  void SetTempFlag(bool on) { SetState(TempFlag, on); }
  bool IsInternalTempFlagSet() const { return (State & InternalTempFlag) != 0; }
  void SetInternalTempFlag(bool on) { SetState(InternalTempFlag, on); }
  bool HasLimitedLife() const { return (State & LimitedLife) != 0; }
  void SetHasLimitedLife(bool on) { SetState(LimitedLife, on); }
  bool IsScheduledForReopening() const { return (State & ScheduledForReopening) != 0; }
  bool IsRestoredFromLayout() const { return (State & RestoredFromLayout) != 0; }
  void SetRestoredFromLayout(bool on) { SetState(RestoredFromLayout, on); }
  bool IsCondemned() const { return Condemned; }
  TString<char> const* GetOriginator() const { return Originator; }
  // An empty text removes it.
  void SetOriginator(TString<char> const& originator);
  // What tells this document from another open over the same files (a
  // derived kind shows it in its titles); empty: nothing.
  TString<char> const& GetInstanceText() const { return InstanceText; }
  void SetInstanceText(char const* text) { InstanceText = text != nullptr ? text : ""; }
  unsigned long GetNextAutoSaveTime() const { return NextAutoSaveTime; }
  void SetNextAutoSaveTime(unsigned long time) { NextAutoSaveTime = time; }
  int GetUntitledIndex() const { return UntitledIndex; }
  void SetUntitledIndex(int index) { UntitledIndex = index; }
  // Takes part in the recent-file list or not.
  void AddToMenuHistory(bool add) { Template.SetFlag(TDocTemplateData::RecentList, add); }
  // The i-th file, or an empty name.
  TFileName GetFileName(int index) const;
  int GetNumFileNames() const { return FileNames.GetCount(); }
  void AddFileName(TFileName const& name);
  void AddFileName(char const* name) { AddFileName(TFileName(name)); }
  void ClearFileNames() { FileNames.DeleteAll(); }
  void ChangeFileName(TFileName const& name);
  TString<char> GetFileNamesAsOneString(char const* separator) const;
  TFrameWindow* GetFrameWindow() const;
  void SetTitle(char const* title) { TitleText = title; }
  bool IsMasterDocument() const { return Template.HasFlag(TDocTemplateData::Exclusive); }
  TDocTemplate const& GetTemplate() const { return Template; }
  TDocTemplate& GetTemplate() { return Template; }
  TDocTemplateData const& GetTemplateData() const { return Template; }
  TDocManager* GetDocManager() const { return Manager; }

  // The next everlasting id to give (ids start at 1).
  static std::int32_t s_everlastingId;

private:
  friend class TDocManager;
  friend class TView;

  void Init(TFileName const* name);
  void SetState(unsigned bit, bool on) { State = on ? (State | bit) : (State & ~bit); }
  void TakeUntitledIndex();
  void DetachView(TView& view);
  bool WriteKeepingPrevious(TFileFormat const& format, TFileName const& name, ESaveMode mode,
                            bool* updateName, int index, TFileWritingOptions const* options,
                            bool first, bool second, int backupMode);

  TDocTemplate Template;
  TFlexList<TFileName> FileNames;
  bool Condemned = false;
  TString<char>* Originator = nullptr;
  TDocManager* Manager;
  unsigned long NextAutoSaveTime = 0;
  std::int32_t UntitledIndex = 0;
  TString<char> TitleText;
  TString<char> InstanceText;
  unsigned State = 0;
  std::int32_t EverlastingId;
  TFlexList<TView> Views{false};
  TDocument* ParentDocument = nullptr;
  struct TReferent {
    TDocument* Document;
    std::int32_t Count;
  };
  std::vector<TReferent> Referents;
  // The names before the save that runs, for the recent-file list.
  TString<char> PreviousNames;
};

#endif
