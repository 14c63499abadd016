// The system's open and save file dialogs with what callers need around them:
// a list of recently used folders, the proposed name and folder, the chosen
// files read back (one or several), and a file format record that a selector
// carries. Callers fill the fields, call Select and read the results.
#ifndef FOUNDATION_FILES_TFILESELECTOR_H
#define FOUNDATION_FILES_TFILESELECTOR_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

#include <windows.h>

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
  enum { kMaxRecentPaths = 20, kMaxOpenDialogs = 4 };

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

  // 1 = save dialog, any other value = open dialog.
  int m_kind;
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
  // After a successful Select the whole selector is copied here (a copy with
  // formats of its own, so the target may outlive or replace this one).
  TFileSelector* m_snapshotTarget;
  HWND m_owner;
  HINSTANCE m_templateModule;
  TUserHook m_userHook;
  TFileName m_fileName;
  TFileName m_initialFolder;
  TFileName m_currentSelection;
  TFlexList<TFileName> m_selectedFiles;
  TFileName m_selectedFolder;
  int m_selectedFilterIndex;
  int m_errorCode;

  // Reads the dialog's answer from the name buffer: one full name (when the
  // name offset lies inside the text), or a folder followed by names, each
  // ended by a zero byte and the whole by two. False when nothing was chosen.
  bool ReadSelection(char const* buffer, unsigned nameOffset);

private:
  void CopyFields(TFileSelector const& other);

  TFileFormat* m_fileFormat;
  TFileFormat* m_originalFileFormat;
};

#endif
