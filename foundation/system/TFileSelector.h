// The system's open and save file dialogs with what callers need around them:
// a list of recently used folders, the proposed name and folder, the chosen
// files read back (one or several), and a file format record that a selector
// carries. Callers fill the fields, call Select and read the results.
#ifndef FOUNDATION_SYSTEM_TFILESELECTOR_H
#define FOUNDATION_SYSTEM_TFILESELECTOR_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/TFileNameFilter.h"
#include "foundation/text/TString.h"
#include "foundation/text/TStringGerm.h"

#include <windows.h>

class TFailureSlot;

// A file format named for the user; programs derive their own formats.
class BASCOR_API TFileFormat : public TListElement {
public:
  TFileFormat() {}
  explicit TFileFormat(char const* name) : m_name(name ? name : "") {}
  TFileFormat(TFileFormat const& other) : TListElement(other), m_name(other.m_name) {}
  TFileFormat& operator=(TFileFormat const& other);
  ~TFileFormat() override;
  // Derived formats clone themselves whole, so copies of a selector own theirs.
  TObject* CreateClone(void* data) const override;

  TString<char> m_name;
};

class BASCOR_API TFileSelector {
public:
  typedef UINT_PTR (*TUserHook)(TFileSelector* selector, HWND hook, UINT message, WPARAM wParam,
                                LPARAM lParam);
  // Before the dialog opens: (selector, filter, save dialog, 1); when the user
  // changes the type: (selector, filter, dialog window, 0).
  typedef void (*TTypeChangeCallback)(TFileSelector* selector, char const* intName, INT_PTR value,
                                      int opening);
  enum { kMaxRecentPaths = 20, kMaxOpenDialogs = 4 };
  // Controls of a dialog template that the selector fills and drives.
  enum {
    kExpandButtonId = 500,
    kRecentFoldersId = 501,
    kFolderDisplayId = 502,
    kReplacedTypeBoxId = 90
  };

  TFileSelector();
  // Copies own clones of the file formats.
  TFileSelector(TFileSelector const& other);
  TFileSelector& operator=(TFileSelector const& other);
  virtual ~TFileSelector();

  // True when the user chose one or more files.
  bool Select();
  bool HasMultiSelection() const;
  void AdoptFileFormat(TFileFormat* format);
  void AdoptOriginalFileFormat(TFileFormat* format);
  TFileFormat* GetFileFormat() const { return m_fileFormat; }
  TFileFormat* GetOriginalFileFormat() const { return m_originalFileFormat; }

  // Newest first, at most 20 folders, each once.
  static TFlexList<TFileName>* GetPathList();
  static void AddPathToRecentPathList(TFileName const& folder);
  static void DestroyPathList();

  enum TKind { kSaveDialog = 1, kOpenDialog = 2 };
  TKind m_kind;
  TStringGerm m_title;
  // Template dialogs only: the icon (0 = none; a null module is the template's)
  // and the text of the OK button.
  int m_iconId;
  HINSTANCE m_iconModule;
  TStringGerm m_okText;
  TFileNameFilterSet m_filters;
  TTypeChangeCallback m_typeChangeCallback;
  // 0-based; negative means the first, past the end the last.
  int m_filterIndex;
  TString<char> m_defaultExtension;
  int m_help;
  bool m_centerOnScreen;
  bool m_keepCurrentFolder;
  bool m_showReadOnly;
  bool m_readOnlyChecked;
  bool m_multipleSelection;
  bool m_fileMustExist;
  bool m_noNetworkButton;
  bool m_pathMustExist;
  bool m_confirmOverwrite;
  bool m_replaceTypeBox;
  // After a successful Select the whole selector is copied here (a copy with
  // formats of its own, so the target may outlive or replace this one).
  TFileSelector* m_snapshotTarget;
  HWND m_owner;
  HINSTANCE m_templateModule;
  // A dialog template of the template module; 0 runs the plain dialog.
  int m_templateId;
  TUserHook m_userHook;
  // Open modes of a dialog template that offers them (1 the file itself, 2
  // an untitled copy, 4 an emptied untitled copy): the one checked at the
  // start, the bits of those offered greyed, and the one the user left
  // checked, which the opener of the chosen files follows.
  int m_initialOpenMode;
  int m_disabledOpenModes;
  int m_chosenOpenMode;
  TFileName m_fileName;
  TFileName m_initialFolder;
  TFileName m_currentSelection;
  TFlexList<TFileName> m_selectedFiles;
  TFileName m_selectedFolder;
  int m_selectedFilterIndex;
  int m_errorCode;
  // The system's file-type box and the box put in its place.
  WNDPROC m_typeBoxProc;
  HWND m_replacedTypeBox;
  // While Select runs: where the dialog's procedures keep a failure (theirs or
  // a user hook's), which closes the dialog; Select rethrows it afterwards.
  TFailureSlot* m_boundaryFailure;

  // Reads the name in the dialog's name box into the current selection: in an
  // open dialog only an existing file.
  void RetrieveCurrentSelectedFile(HWND dialog);

  // Reads the dialog's answer from the name buffer: one full name (when the
  // name offset lies inside the text), or a folder followed by names, each
  // ended by a zero byte and the whole by two. False when nothing was chosen.
  bool ReadSelection(char const* buffer, unsigned nameOffset);

private:
  void CopyFields(TFileSelector const& other);

  TFileFormat* m_fileFormat;
  TFileFormat* m_originalFileFormat;
};

// The bitmap of the expand button on shells that cannot resize dialogs (the
// button is hidden elsewhere); the selector owns it.
BASCOR_API void SetFileSelectorExpandBitmap(HBITMAP bitmap);

class TConfig;
// The remembered dialog state and recent folders, in the group "RecentPaths".
BASCOR_API void LoadPrefFileSelection(TConfig& config);
BASCOR_API void SavePrefFileSelection(TConfig& config);

#endif
