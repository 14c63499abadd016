// The base of every document: its views, its title and state, the answers
// the frames and MDI children ask of it (may it be saved, reloaded, closed)
// and the data of its kind (window id, small icon, flags). This is the part
// the MDI shell uses; opening and the saving machinery come with the
// document templates.
#ifndef FRAMEWORK_DOCVIEW_TDOCUMENT_H
#define FRAMEWORK_DOCVIEW_TDOCUMENT_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <vector>

class TDocManager;
class TFileWritingOptions;
class TView;

// What a document takes from its kind.
struct UVELLE_API TDocTemplateData {
  // Flags of the kind.
  enum : unsigned { FileLess = 0x0080, ReadOnly = 0x0100 };
  int WindowId = 0;
  int IconSmId = 0;
  unsigned Flags = 0;
};

class UVELLE_API TDocument {
public:
  enum ESaveMode { SaveUnderName = 0, Save = 1, SaveCopy = 2, SaveNoBackup = 3, SaveAsDefault = 7 };
  // State bits.
  enum : unsigned { Changed = 0x10 };

  explicit TDocument(TDocManager* manager, TDocTemplateData const& data = TDocTemplateData());
  TDocument(TDocument const&) = delete;
  TDocument& operator=(TDocument const&) = delete;
  virtual ~TDocument();

  // 1 activated, 0 deactivated with another child activated, -1 deactivated
  // with none.
  virtual void OnFocus(int) {}
  virtual bool OnEnableSaveCommand() const;
  virtual bool IsChanged() const { return (State & Changed) != 0; }
  virtual bool IsFileLess() const { return (Template.Flags & TDocTemplateData::FileLess) != 0; }
  virtual bool IsReadOnly() const { return (Template.Flags & TDocTemplateData::ReadOnly) != 0; }
  virtual bool SaveDoc(bool, bool, bool) { return false; }
  virtual bool SaveDocAs(int, ESaveMode, TFileWritingOptions const*) { return false; }
  virtual void RevertToSaved(bool) {}
  // Asked by the last view that closes, and by every view during close-all.
  virtual bool CanCloseDocument() { return true; }

  // Closes every view; false when one refuses.
  bool Close();
  // Numbers the views' windows when there are two or more.
  void UpdateViewTitles();
  // The file names joined by the separator.
  TString<char> GetFileNamesAsOneString(char const* separator) const;
  // The title of the view's window: the document's title, with ":n" (from
  // 1) for an index of 0 or more.
  TString<char> GetTitleInst(int viewIndex) const;
  TString<char> GetTitle() const;
  void SetTitle(char const* title) { TitleText = title; }
  void AddFileName(char const* name);

  int GetUntitledIndex() const { return UntitledIndex; }
  void SetUntitledIndex(int index) { UntitledIndex = index; }
  void SetChanged(bool changed);
  bool IsMasterDocument() const { return Master; }
  void SetMasterDocument(bool master) { Master = master; }
  TDocTemplateData const& GetTemplateData() const { return Template; }
  TDocManager* GetDocManager() const { return Manager; }

  std::vector<TView*> const& GetViews() const { return Views; }
  // Views register and leave themselves.
  void AttachView(TView& view);
  void DetachView(TView& view);

private:
  friend class TDocManager;

  TDocTemplateData Template;
  TDocManager* Manager;
  std::vector<TString<char>> FileNames;
  int UntitledIndex = 0;
  TString<char> TitleText;
  unsigned State = 0;
  bool Master = false;
  std::vector<TView*> Views;
};

#endif
