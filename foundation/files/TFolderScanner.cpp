/*
 * Walks folders with the ANSI file search of Windows and passes accepted files to a hook, a list
 * or a map. Reset starts a new setup and clears the flags, so further settings come after it; Run
 * then takes the roots one by one through ScanOneFolder, which calls itself for subfolders. Stored
 * entries can be read afterwards with GetFirst and GetNext. FindFiles wraps such a scanner, while
 * FindFolders and ExistSubFolder run searches of their own.
 */
#include "foundation/files/TFolderScanner.h"

#include "foundation/files/FileNameText.h"
#include "foundation/files/FileSupport.h"
#include "foundation/files/FolderTraversal.h"
#include "foundation/files/SplitText.h"

#include <cstring>
#include <new>

using FileNameText::W;
using FileNameText::WString;

namespace {

long CountOf(TDoubleList const& list) {
  long n = 0;
  for (TListElement* e = list.GetFirst(); e; e = e->GetNext()) {
    ++n;
  }
  return n;
}

// "C:\a" gains a closing backslash and a folder that already ends in one stays as it is, so a name
// or pattern can be appended directly.
WString FolderWithSeparator(unsigned short const* folder) {
  WString dir(folder);
  if (dir.GetLastChar() != '\\') {
    dir += W(u"\\");
  }
  return dir;
}

} // namespace

// Without search data the record is zeroed, so attributes, size and times read as 0 and cFileName
// as empty.
TFoundFile::TFoundFile(TFileName const& name, WIN32_FIND_DATAA const* data)
    : m_name(name), m_hasSubFolders(false) {
  if (data) {
    m_data = *data;
  } else {
    std::memset(&m_data, 0, sizeof m_data);
  }
}

TFoundFile::TFoundFile(TFoundFile const& other)
    : TListElement(other), m_name(other.m_name), m_data(other.m_data),
      m_hasSubFolders(other.m_hasSubFolders) {}

// The TListElement base is not assigned, so the element keeps its own place in a list.
TFoundFile& TFoundFile::operator=(TFoundFile const& other) {
  if (this != &other) {
    m_name = other.m_name;
    m_data = other.m_data;
    m_hasSubFolders = other.m_hasSubFolders;
  }
  return *this;
}

TFoundFile::~TFoundFile() {}

bool TFoundFile::IsDots() const {
  return IsFolder() &&
         (std::strcmp(m_data.cFileName, ".") == 0 || std::strcmp(m_data.cFileName, "..") == 0);
}

// Folders sort before files in every mode, and only two entries of the same kind reach the switch.
// The cast needs other to be a TFoundFile.
int TFoundFile::Compare(TObject const& other, int mode) const {
  TFoundFile const& o = static_cast<TFoundFile const&>(other);
  if (IsFolder() != o.IsFolder()) {
    return IsFolder() ? -1 : 1;
  }
  switch (mode) {
  case 1:
    return FileNameText::CompareNoCase(m_name.GetTitle(true).c_str(),
                                       o.m_name.GetTitle(true).c_str());
  case 2:
    return m_data.nFileSizeLow < o.m_data.nFileSizeLow   ? -1
           : m_data.nFileSizeLow > o.m_data.nFileSizeLow ? 1
                                                         : 0;
  case 3:
    return CompareFileTime(&m_data.ftLastWriteTime, &o.m_data.ftLastWriteTime);
  default:
    return FileNameText::CompareNoCase(m_name.GetName().c_str(), o.m_name.GetName().c_str());
  }
}

TObject* TFoundFile::CreateClone(void*) const {
  return new TFoundFile(*this);
}

TFolderScanner::TFolderScanner() : m_externalList(nullptr) {
  Init(true);
}

TFolderScanner::TFolderScanner(TFileName const& root, unsigned short const* fileType,
                               bool storeFiles, bool recursive)
    : m_externalList(nullptr) {
  Init(true);
  Reset(root, fileType, storeFiles, recursive);
}

TFolderScanner::TFolderScanner(TFlexList<TFileName> const& roots, unsigned short const* fileType,
                               bool storeFiles, bool recursive)
    : m_externalList(nullptr) {
  Init(true);
  Reset(roots, fileType, storeFiles, recursive);
}

TFolderScanner::TFolderScanner(TFolderScanner const& other) : m_externalList(nullptr) {
  Init(true);
  CopyFrom(other);
}

TFolderScanner& TFolderScanner::operator=(TFolderScanner const& other) {
  if (this != &other) {
    CopyFrom(other);
  }
  return *this;
}

TFolderScanner::~TFolderScanner() {}

// The list and map pointers are copied, not their contents, so both scanners then fill the same
// targets. The cursor becomes null because the other one points into the other scanner's m_found.
void TFolderScanner::CopyFrom(TFolderScanner const& other) {
  m_totalSize = other.m_totalSize;
  m_count = other.m_count;
  m_externalList = other.m_externalList;
  m_fileMap = other.m_fileMap;
  m_found = other.m_found;
  m_hookCounter = other.m_hookCounter;
  m_storeFiles = other.m_storeFiles;
  m_fileTypes = other.m_fileTypes;
  m_roots = other.m_roots;
  m_cursor = nullptr;
  m_recursive = other.m_recursive;
  m_storeFolders = other.m_storeFolders;
  m_storeFoldersInMap = other.m_storeFoldersInMap;
  m_skipHidden = other.m_skipHidden;
}

// With first true the external list pointer is only set to null; otherwise the list stays attached
// but is emptied. The map is detached and the flags are cleared either way.
void TFolderScanner::Init(bool first) {
  m_totalSize = 0;
  m_count = 0;
  m_hookCounter = 0;
  m_cursor = nullptr;
  m_fileMap = nullptr;
  m_storeFiles = m_recursive = m_storeFolders = m_storeFoldersInMap = m_skipHidden = false;
  if (first) {
    m_externalList = nullptr;
  } else if (m_externalList) {
    m_externalList->DeleteAll();
  }
}

void TFolderScanner::Reset(TFlexList<TFileName> const& roots, unsigned short const* fileType,
                           bool storeFiles, bool recursive) {
  // Has to come before the assignments below, because it sets both flags to false.
  Init(false);
  m_roots = roots;
  m_storeFiles = storeFiles;
  m_recursive = recursive;
  m_found.DeleteAll();
  ClearFileTypes();
  if (fileType) {
    AddFileType(fileType);
  }
}

void TFolderScanner::Reset(TFileName const& root, unsigned short const* fileType, bool storeFiles,
                           bool recursive) {
  Init(false);
  m_roots.DeleteAll();
  m_roots.Append(new TFileName(root));
  m_storeFiles = storeFiles;
  m_recursive = recursive;
  m_found.DeleteAll();
  if (fileType) {
    ClearFileTypes();
    AddFileType(fileType);
  }
}

void TFolderScanner::ClearFileTypes() {
  m_fileTypes.DeleteAll();
}

void TFolderScanner::AddFileType(TString<unsigned short> const& type) {
  m_fileTypes.Append(new LString<unsigned short>(type));
}

void TFolderScanner::AddFileType(unsigned short const* type) {
  AddFileType(WString(type));
}

void TFolderScanner::AddFileType(char const* type) {
  AddFileType(WString(type));
}

void TFolderScanner::AddFileTypes(TFlexList<LString<unsigned short>> const& types) {
  m_fileTypes.Append(types, nullptr);
}

// Reads roots in two ways. If file types are set, a root is a folder. If not, it is a search text:
// "C:\a\*.txt|*.doc" scans C:\a for the types *.txt and *.doc.
void TFolderScanner::Run() {
  OnStartRealScan();
  m_hookCounter = 0;
  for (TFileName* root = m_roots.GetFirst(); root; root = m_roots.GetNext(root)) {
    if (m_fileTypes.GetFirst()) {
      ScanOneFolder(root->GetName().c_str(), W(u"*.*"), nullptr);
      continue;
    }
    // A search text: folder and pattern, then more patterns.
    TArray<WString> parts;
    SplitTrimmed(parts, root->GetName().c_str(), W(u"|"));
    if (parts.GetNumBusySlots() == 0) {
      continue;
    }
    TFileName const first(parts[0]);
    WString const title = first.GetTitle(true);
    if (title.IsEmpty()) {
      continue;
    }
    WString systemPattern(W(u"*.*"));
    // A single plain name goes to the system search as it is; otherwise everything is listed and
    // the types select. "C:\a\x.txt" asks for x.txt, "C:\a\*.txt" asks for *.*.
    if (!title.ContainsAnyOf(W(u"*?")) && parts.GetNumBusySlots() == 1) {
      systemPattern = title;
    }
    AddFileType(title);
    for (int i = 1; i < parts.GetNumBusySlots(); ++i) {
      AddFileType(parts[i]);
    }
    ScanOneFolder(first.GetPath().GetName().c_str(), systemPattern.c_str(), nullptr);
    // These types belong to this search text only; if they stayed, the next root would be taken
    // for a plain folder.
    ClearFileTypes();
  }
  OnEndRealScan();
  // Stored entries reach OnFile only after the walk and after OnEndRealScan, folders kept in
  // m_found included. A false result ends the delivery.
  if (m_storeFiles) {
    unsigned long index = static_cast<unsigned long>(m_hookCounter);
    for (TFoundFile* f = m_found.GetFirst(); f; f = m_found.GetNext(f)) {
      if (!OnFile(f->GetName(), &f->GetData(), index++)) {
        break;
      }
    }
  }
}

// Returning false stops the whole scan, as each calling level passes it on. With a non-null probe,
// files are ignored and the call ends at the first accepted subfolder, with *probe set to true.
bool TFolderScanner::ScanOneFolder(unsigned short const* folder, unsigned short const* pattern,
                                   bool* probe) {
  if (probe) {
    *probe = false;
  }
  OnFolder(TFileName(folder));
  WString const dir = FolderWithSeparator(folder);
  WString spec(dir);
  spec += pattern;

  // Ties a subfolder to its entry in m_found so that the entry can be marked later; entry is null
  // when folders are not stored.
  struct TSub {
    TFileName name;
    TFoundFile* entry;
  };
  TArray<TSub> subfolders;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(FileSupport::Ansi(spec.c_str()).c_str(), &data);
  // A search that cannot start is treated like an empty folder, and the scan goes on.
  if (find != INVALID_HANDLE_VALUE) {
    do {
      bool const hidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
      TFileName const full(dir.c_str(), data.cFileName);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Skips "." and "..", which would make the recursion endless, and with them every other
        // folder whose name starts with a dot, such as ".cache".
        if (data.cFileName[0] != '.' && !(m_skipHidden && hidden)) {
          if (m_storeFoldersInMap && m_fileMap) {
            m_fileMap->Add(new TFileInfo(full, data));
          }
          if (probe) {
            *probe = true;
            FindClose(find);
            return true;
          }
          TFoundFile* entry = nullptr;
          if (m_storeFolders) {
            entry = m_found.Append(new TFoundFile(full, &data));
          }
          subfolders.Append(TSub{full, entry});
        }
      } else if (!probe && !(m_skipHidden && hidden)) {
        WString const title(data.cFileName);
        for (LString<unsigned short>* type = m_fileTypes.GetFirst(); type;
             type = m_fileTypes.GetNext(type)) {
          if (!MatchFileName(type->GetString().c_str(), title.c_str())) {
            continue;
          }
          // A refusal by Filter settles the file; the remaining types are not tried.
          if (!Filter(full, &data)) {
            break;
          }
          m_totalSize += data.nFileSizeLow;
          ++m_count;
          if (m_fileMap) {
            m_fileMap->Add(new TFileInfo(full, data));
          }
          // The external list takes precedence over m_found, and OnFile is called during the walk
          // only when neither takes the file. The map is filled independently of this choice.
          if (m_externalList) {
            m_externalList->Append(new TFileName(full));
          } else if (m_storeFiles) {
            m_found.Append(new TFoundFile(full, &data));
          } else {
            bool const goOn = OnFile(full, &data, static_cast<unsigned long>(m_hookCounter));
            ++m_hookCounter;
            if (!goOn) {
              FindClose(find);
              return false;
            }
          }
        }
      }
      if (UserBreak()) {
        FindClose(find);
        return false;
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  // Subfolders wait until this folder's handle is closed, so depth adds no open searches. Storing
  // folders in the map descends even when m_recursive is false.
  if (m_recursive || m_storeFolders || m_storeFoldersInMap) {
    for (TSub const& sub : subfolders) {
      if (UserBreak()) {
        return false;
      }
      bool found = false;
      // When folders are stored, the child is only probed for subfolders of its own, and the walk
      // goes no deeper.
      if (!ScanOneFolder(sub.name.GetName().c_str(), pattern, m_storeFolders ? &found : nullptr)) {
        return false;
      }
      if (found && sub.entry) {
        sub.entry->SetHasSubFolders(true);
      }
    }
  }
  return true;
}

TString<char> TFolderScanner::GetFirst() {
  m_cursor = m_found.GetFirst();
  return m_cursor ? m_cursor->GetName().GetName().to_astr() : TString<char>();
}

// The cursor is null until GetFirst finds an entry and again after the last one; the result is
// then an empty string.
TString<char> TFolderScanner::GetNext() {
  if (m_cursor) {
    m_cursor = m_found.GetNext(m_cursor);
  }
  return m_cursor ? m_cursor->GetName().GetName().to_astr() : TString<char>();
}

// Counts m_found, stored folders included; files that went to an external list or straight to
// OnFile are not in it.
long TFolderScanner::GetNumFile() const {
  return CountOf(m_found);
}

// The result is the length of list after the scan, not the number of files added. If patterns
// yields no parts, Run finds no types and reads folder as a search text.
long FindFiles(TFlexList<TFileName>& list, TFileName const& folder, bool recursive,
               unsigned short const* patterns) {
  TFolderScanner scanner(folder, nullptr, false, recursive);
  scanner.SetFileNameList(list);
  TArray<WString> parts;
  SplitTrimmed(parts, patterns, W(u"|"));
  for (WString const& p : parts) {
    scanner.AddFileType(p);
  }
  scanner.Run();
  return CountOf(list);
}

long FindFiles(TFlexHashMap<TFileInfo>& map, TFileName const& folder, bool recursive,
               unsigned short const* patterns, bool storeFolders) {
  TFolderScanner scanner(folder, nullptr, false, recursive);
  // Must follow the constructor, whose Init sets the map pointer to null.
  scanner.SetFileInfoMap(map);
  scanner.SetStoreFoldersEx(storeFolders);
  TArray<WString> parts;
  SplitTrimmed(parts, patterns, W(u"|"));
  for (WString const& p : parts) {
    scanner.AddFileType(p);
  }
  scanner.Run();
  return CountOf(map);
}

namespace {

// Fills list with folders but returns the number of files that match a pattern. A folder is listed
// before those below it. One failed search at any depth makes the whole result -1, and the folders
// found so far stay in list.
long FindFoldersIn(TFlexList<TFileName>& list, TFileName const& folder, bool recursive,
                   TArray<WString> const& patterns) {
  WString const dir = FolderWithSeparator(folder.GetName().c_str());
  WString spec(dir);
  spec += W(u"*");
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(FileSupport::Ansi(spec.c_str()).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    return -1;
  }
  long count = 0;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) {
        // In a do loop this jumps to the condition, so the next entry is still fetched.
        continue;
      }
      TFileName const full(dir.c_str(), data.cFileName);
      list.Append(new TFileName(full));
      if (recursive) {
        long const below = FindFoldersIn(list, full, recursive, patterns);
        if (below < 0) {
          FindClose(find);
          return -1;
        }
        count += below;
      }
      continue;
    }
    WString const title(data.cFileName);
    for (WString const& p : patterns) {
      if (MatchFileName(p.c_str(), title.c_str())) {
        ++count;
        // One match is enough: with "*.txt|a.*" the file a.txt adds 1, not 2.
        break;
      }
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return count;
}

} // namespace

long FindFolders(TFlexList<TFileName>& list, TFileName const& folder, bool recursive,
                 unsigned short const* patterns) {
  TArray<WString> parts;
  SplitTrimmed(parts, patterns, W(u"|"));
  return FindFoldersIn(list, folder, recursive, parts);
}

// Stops at the first subfolder whose name does not start with a dot, the same test ScanOneFolder
// uses. A folder that cannot be searched gives false.
bool ExistSubFolder(TFileName const& folder) {
  WString spec = FolderWithSeparator(folder.GetName().c_str());
  spec += W(u"*");
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(FileSupport::Ansi(spec.c_str()).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool found = false;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.cFileName[0] != '.') {
      found = true;
      break;
    }
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return found;
}
