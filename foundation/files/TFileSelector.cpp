/*
 * Fills an OPENFILENAMEA from the selector's fields, runs the system's open or save dialog and
 * reads the answer back into the same selector. While the dialog is up, its structure is
 * registered in a small table shared by the process, through which HookProc finds the selector
 * that a window message belongs to. The table and the list of recent folders are guarded by one
 * critical section. A selector owns its two file formats: it clones them when copied and deletes
 * them when they are replaced.
 */
#include "foundation/files/TFileSelector.h"

#include "foundation/files/TFile.h"

#include <commdlg.h>

#include <cstring>

namespace {

// One slot of the table. A null structure marks the slot as free; a structure with a null dialog
// belongs to a dialog whose window the hook has not met yet.
struct TOpenDialog {
  OPENFILENAMEA* structure;
  HWND dialog;
};

// Guarded by g_lock: the dialogs open in this process and the recent folders.
TOpenDialog g_openDialogs[TFileSelector::kMaxOpenDialogs];
TFlexList<TFileName>* g_pathList = nullptr;

struct TLock {
  CRITICAL_SECTION section;
  TLock() { InitializeCriticalSection(&section); }
  ~TLock() { DeleteCriticalSection(&section); }
} g_lock;

// Holds the lock until the scope ends, early returns included. A critical section may be entered
// again by the thread that holds it, and Select relies on this when it calls
// AddPathToRecentPathList with the lock taken.
struct TScopedLock {
  TScopedLock() { EnterCriticalSection(&g_lock.section); }
  ~TScopedLock() { LeaveCriticalSection(&g_lock.section); }
};

unsigned const kNameBufferSize = 65000;

// Cloning goes through the virtual CreateClone, so a derived format keeps its own type; null stays
// null.
TFileFormat* CloneFormat(TFileFormat const* format) {
  return format ? static_cast<TFileFormat*>(format->CreateClone(nullptr)) : nullptr;
}

// Looks the dialog window up in the table; a window not found there claims the first registered
// slot that has no window yet. After its own handling it passes the message to the user hook,
// whose return value becomes the answer.
UINT_PTR CALLBACK HookProc(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  // An Explorer-style dialog gives the hook a child window of its own, so the dialog itself is the
  // parent.
  HWND const dialog = GetParent(hook);
  TFileSelector* selector = nullptr;
  {
    TScopedLock lock;
    for (auto& entry : g_openDialogs)
      if (entry.structure && entry.dialog == dialog)
        selector = reinterpret_cast<TFileSelector*>(entry.structure->lCustData);
    if (!selector)
      for (auto& entry : g_openDialogs)
        if (entry.structure && !entry.dialog) {
          entry.dialog = dialog;
          selector = reinterpret_cast<TFileSelector*>(entry.structure->lCustData);
          break;
        }
  }
  // For WM_INITDIALOG lParam points to the dialog's structure, which leads to the selector without
  // the table.
  if (message == WM_INITDIALOG && !selector)
    selector =
        reinterpret_cast<TFileSelector*>(reinterpret_cast<OPENFILENAMEA*>(lParam)->lCustData);
  if (selector && message == WM_NOTIFY) {
    auto const* notify = reinterpret_cast<OFNOTIFYA const*>(lParam);
    if (notify->hdr.code == CDN_SELCHANGE) {
      char spec[261] = "";
      char path[MAX_PATH + 1] = "";
      // Cleared first, so that moving to a folder or to several files does not leave the previous
      // file as the current selection.
      selector->m_currentSelection = TFileName();
      LRESULT const specLength =
          SendMessageA(dialog, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec));
      // The returned length counts the closing zero, so 2 means one character. Quotes appear when
      // several names are selected, and then there is no single current file.
      if (specLength >= 2 && !std::strchr(spec, '"')) {
        LRESULT const n =
            SendMessageA(dialog, CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path));
        if (n >= 2 && n <= MAX_PATH && !std::strchr(path, '"')) {
          TFileName const name(path);
          // A save dialog may name a file that does not exist yet; for the other kinds the file
          // has to be there.
          if (selector->m_kind == 1 || TFile::Exist(name, TFile::T_File))
            selector->m_currentSelection = name;
        }
      }
    }
  }
  if (selector && selector->m_userHook)
    return selector->m_userHook(selector, hook, message, wParam, lParam);
  return 0;
}

} // namespace

TFileFormat& TFileFormat::operator=(TFileFormat const& other) {
  TListElement::operator=(other);
  m_name = other.m_name;
  return *this;
}

TFileFormat::~TFileFormat() = default;

TObject* TFileFormat::CreateClone(void*) const {
  return new TFileFormat(*this);
}

TFileSelector::TFileSelector()
    : m_kind(2), m_filterIndex(0), m_help(0), m_centerOnScreen(false), m_keepCurrentFolder(false),
      m_showReadOnly(false), m_readOnlyChecked(false), m_multipleSelection(false),
      m_fileMustExist(false), m_noNetworkButton(false), m_pathMustExist(true),
      m_confirmOverwrite(false), m_snapshotTarget(nullptr), m_owner(nullptr),
      m_templateModule(nullptr), m_userHook(nullptr), m_selectedFilterIndex(-1), m_errorCode(0),
      m_fileFormat(new TFileFormat), m_originalFileFormat(nullptr) {}

// Both format pointers start as null because CopyFields deletes what they point to.
TFileSelector::TFileSelector(TFileSelector const& other)
    : m_fileFormat(nullptr), m_originalFileFormat(nullptr) {
  CopyFields(other);
}

TFileSelector& TFileSelector::operator=(TFileSelector const& other) {
  if (this != &other)
    CopyFields(other);
  return *this;
}

TFileSelector::~TFileSelector() {
  delete m_fileFormat;
  delete m_originalFileFormat;
}

void TFileSelector::CopyFields(TFileSelector const& other) {
  m_kind = other.m_kind;
  m_filterIndex = other.m_filterIndex;
  m_defaultExtension = other.m_defaultExtension;
  m_help = other.m_help;
  m_centerOnScreen = other.m_centerOnScreen;
  m_keepCurrentFolder = other.m_keepCurrentFolder;
  m_showReadOnly = other.m_showReadOnly;
  m_readOnlyChecked = other.m_readOnlyChecked;
  m_multipleSelection = other.m_multipleSelection;
  m_fileMustExist = other.m_fileMustExist;
  m_noNetworkButton = other.m_noNetworkButton;
  m_pathMustExist = other.m_pathMustExist;
  m_confirmOverwrite = other.m_confirmOverwrite;
  m_snapshotTarget = other.m_snapshotTarget;
  m_owner = other.m_owner;
  m_templateModule = other.m_templateModule;
  m_userHook = other.m_userHook;
  m_fileName = other.m_fileName;
  m_initialFolder = other.m_initialFolder;
  m_currentSelection = other.m_currentSelection;
  m_selectedFiles = other.m_selectedFiles;
  m_selectedFolder = other.m_selectedFolder;
  m_selectedFilterIndex = other.m_selectedFilterIndex;
  m_errorCode = other.m_errorCode;
  // Each selector owns its formats: sharing them would delete them twice.
  TFileFormat* format = CloneFormat(other.m_fileFormat);
  TFileFormat* original = CloneFormat(other.m_originalFileFormat);
  // The old formats go only after both clones exist, so an exception while cloning leaves the
  // selector with the formats it had.
  delete m_fileFormat;
  delete m_originalFileFormat;
  m_fileFormat = format;
  m_originalFileFormat = original;
}

bool TFileSelector::HasMultiSelection() const {
  TFileName* first = m_selectedFiles.GetFirst();
  return first && m_selectedFiles.GetNext(first);
}

// Takes ownership of the format and deletes the one before it. Passing the format already held
// changes nothing; without that test it would be deleted and then kept.
void TFileSelector::AdoptFileFormat(TFileFormat* format) {
  if (format == m_fileFormat)
    return;
  delete m_fileFormat;
  m_fileFormat = format;
}

void TFileSelector::AdoptOriginalFileFormat(TFileFormat* format) {
  if (format == m_originalFileFormat)
    return;
  delete m_originalFileFormat;
  m_originalFileFormat = format;
}

TFlexList<TFileName>* TFileSelector::GetPathList() {
  TScopedLock lock;
  if (!g_pathList)
    g_pathList = new TFlexList<TFileName>(true);
  return g_pathList;
}

void TFileSelector::DestroyPathList() {
  TScopedLock lock;
  delete g_pathList;
  g_pathList = nullptr;
}

// Puts a folder at the front of the recent list. The copy loses its trailing separator before it
// is compared, and a name that is empty after that is dropped.
void TFileSelector::AddPathToRecentPathList(TFileName const& folder) {
  auto* copy = new TFileName(folder);
  copy->RemovePathSeparator(4);
  if (copy->IsEmpty()) {
    delete copy;
    return;
  }
  TFlexList<TFileName>* list = GetPathList();
  TScopedLock lock;
  // An equal entry is removed before the new one goes in, so a folder used again moves to the
  // front instead of appearing twice.
  list->DeleteEqual(*copy);
  list->Prepend(copy);
  int count = 0;
  for (TFileName* e = list->GetFirst(); e; e = list->GetNext(e))
    ++count;
  // With 21 entries the test passes once, one folder is dropped and the loop ends at 20.
  while (count-- > kMaxRecentPaths)
    list->DeleteLast();
}

bool TFileSelector::ReadSelection(char const* buffer, unsigned nameOffset) {
  m_selectedFiles.DeleteAll();
  std::size_t const length = std::strlen(buffer);
  // For "C:\a\b.txt" the length is 10 and the offset 5, inside the text: one file. With several
  // files the buffer starts with "C:\a", of length 4, and the first name at offset 5 lies behind
  // its zero byte.
  if (nameOffset > 0 && nameOffset < length) {
    auto* file = new TFileName(buffer);
    m_selectedFiles.Append(file);
    m_selectedFolder = file->GetPath();
    m_selectedFolder.RemovePathSeparator(4);
    return true;
  }
  char const* folder = buffer;
  // Steps over the folder's zero byte to the first name. The buffer must therefore reach at least
  // one byte beyond that zero.
  char const* p = buffer + length + 1;
  if (length == 0 || *p == 0)
    return false;
  m_selectedFolder = TFileName(folder);
  for (; *p; p += std::strlen(p) + 1)
    m_selectedFiles.Append(new TFileName(folder, p));
  m_selectedFiles.Sort();
  return true;
}

// Runs the dialog modally and returns true when files were read back. False covers a cancelled
// dialog, a failed one and a full table of open dialogs.
bool TFileSelector::Select() {
  OPENFILENAMEA structure;
  std::memset(&structure, 0, sizeof structure);
  structure.lStructSize = sizeof structure;
  if (!m_templateModule)
    m_templateModule = GetModuleHandleA(nullptr);
  structure.hwndOwner = m_owner;
  structure.hInstance = m_templateModule;
  // The dialog counts filters from 1 and the selector from 0, so 2 is passed as 3 and turned back
  // after the dialog; a negative index selects the first.
  structure.nFilterIndex = m_filterIndex < 0 ? 1 : static_cast<DWORD>(m_filterIndex) + 1;

  char* buffer = new char[kNameBufferSize];
  std::memset(buffer, 0, kNameBufferSize);
  // Only the title is proposed in the name field; the folder travels separately as the initial
  // directory.
  lstrcpynA(buffer, m_fileName.GetTitle(true).to_astr(), kNameBufferSize - 1);
  structure.lpstrFile = buffer;
  structure.nMaxFile = kNameBufferSize - 1;

  if (m_initialFolder.IsEmpty() && m_fileName.ContainsDrive())
    m_initialFolder = m_fileName.GetPath();
  // The structure keeps only a pointer to this text, so it needs a named variable that lives until
  // the dialog has closed.
  TString<char> const initialFolder = m_initialFolder.GetName().to_astr();
  if (!m_initialFolder.IsEmpty() && TFile::Exist(m_initialFolder, TFile::T_Folder))
    structure.lpstrInitialDir = initialFolder;

  // A dialog with a hook is not sizable by default, hence the explicit OFN_ENABLESIZING.
  DWORD flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLESIZING;
  if (m_keepCurrentFolder)
    flags |= OFN_NOCHANGEDIR;
  if (!m_showReadOnly)
    flags |= OFN_HIDEREADONLY;
  if (m_readOnlyChecked)
    flags |= OFN_READONLY;
  if (m_multipleSelection)
    flags |= OFN_ALLOWMULTISELECT;
  if (m_fileMustExist)
    flags |= OFN_FILEMUSTEXIST;
  if (m_noNetworkButton)
    flags |= OFN_NONETWORKBUTTON;
  if (m_pathMustExist)
    flags |= OFN_PATHMUSTEXIST;
  if (m_help)
    flags |= OFN_SHOWHELP;
  if (m_confirmOverwrite)
    flags |= OFN_OVERWRITEPROMPT;
  structure.Flags = flags;
  structure.lpfnHook = HookProc;
  structure.lCustData = reinterpret_cast<LPARAM>(this);
  if (!m_defaultExtension.IsEmpty())
    structure.lpstrDefExt = m_defaultExtension;

  // The slot is taken before the dialog opens because the hook searches the table from its first
  // message on. When all slots are busy, no dialog is shown.
  int slot = -1;
  {
    TScopedLock lock;
    for (int i = 0; i < kMaxOpenDialogs && slot < 0; ++i)
      if (!g_openDialogs[i].structure)
        slot = i;
    if (slot >= 0)
      g_openDialogs[slot] = TOpenDialog{&structure, nullptr};
  }
  if (slot < 0) {
    delete[] buffer;
    return false;
  }
  // The call lasts until the user closes the dialog, so the lock is not held here: dialogs of
  // other threads would wait for it in their hooks.
  BOOL const ok = m_kind == 1 ? GetSaveFileNameA(&structure) : GetOpenFileNameA(&structure);
  {
    TScopedLock lock;
    // The slot points to a local structure and must be emptied before Select returns.
    g_openDialogs[slot] = TOpenDialog{nullptr, nullptr};
  }
  bool result = false;
  if (ok) {
    result = ReadSelection(buffer, structure.nFileOffset);
    if (m_snapshotTarget && m_snapshotTarget != this) {
      *m_snapshotTarget = *this;
      // The snapshot is a view of results, not a selector that snapshots on.
      m_snapshotTarget->m_snapshotTarget = nullptr;
    }
    m_selectedFilterIndex = static_cast<int>(structure.nFilterIndex) - 1;
    if (result) {
      TScopedLock lock;
      // Folders are recorded only once GetPathList has created the list.
      if (g_pathList)
        AddPathToRecentPathList(m_selectedFolder);
    }
  } else {
    // The code is 0 when the user merely cancelled.
    m_errorCode = static_cast<int>(CommDlgExtendedError());
  }
  delete[] buffer;
  return result;
}
