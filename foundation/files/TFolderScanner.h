// Enumeration of files and folders: a scanner walks root folders, optionally
// recursively, matches file names against DOS wildcard patterns and hands
// each match to a hook, to a caller's list or to its own list of found
// entries. Entries come in the order the file system lists them. The file
// lists of a tree whose folders' tag files choose the files come sorted.
#ifndef FOUNDATION_FILES_TFOLDERSCANNER_H
#define FOUNDATION_FILES_TFOLDERSCANNER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/core/TFlexHashMap.h"
#include "foundation/core/TFlexList.h"
#include "foundation/files/FolderTraversal.h"
#include "foundation/files/TFileInfo.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/LString.h"
#include "foundation/text/TString.h"
#include "foundation/time/TTime.h"

#include <windows.h>

class BASCOR_API TFoundFile : public TListElement {
public:
  TFoundFile(TFileName const& name, WIN32_FIND_DATAA const* data);
  TFoundFile(TFoundFile const& other);
  TFoundFile& operator=(TFoundFile const& other);
  ~TFoundFile() override;

  TFileName const& GetName() const { return m_name; }
  WIN32_FIND_DATAA const& GetData() const { return m_data; }
  bool HasSubFolders() const { return m_hasSubFolders; }
  void SetHasSubFolders(bool has) { m_hasSubFolders = has; }
  bool IsFolder() const { return (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool IsHidden() const { return (m_data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0; }
  bool IsDots() const;

  // Folders first; mode 1 titles, 2 sizes, 3 write times, else full names.
  int Compare(TObject const& other, int mode) const override;
  TObject* CreateClone(void* data) const override;

private:
  TFileName m_name;
  WIN32_FIND_DATAA m_data;
  bool m_hasSubFolders;
};

class BASCOR_API TFolderScanner {
public:
  TFolderScanner();
  TFolderScanner(TFileName const& root, unsigned short const* fileType, bool storeFiles,
                 bool recursive);
  TFolderScanner(TFlexList<TFileName> const& roots, unsigned short const* fileType, bool storeFiles,
                 bool recursive);
  TFolderScanner(TFolderScanner const& other);
  TFolderScanner& operator=(TFolderScanner const& other);
  virtual ~TFolderScanner();

  virtual bool UserBreak() { return false; }
  // False stops the scan of the current root.
  virtual bool OnFile(TFileName const&, WIN32_FIND_DATAA const*, unsigned long) { return true; }
  virtual bool Filter(TFileName const&, WIN32_FIND_DATAA const*) { return true; }
  virtual void OnFolder(TFileName const&) {}
  virtual void OnStartRealScan() {}
  virtual void OnEndRealScan() {}

  void Init(bool first);
  void Reset(TFlexList<TFileName> const& roots, unsigned short const* fileType, bool storeFiles,
             bool recursive);
  void Reset(TFileName const& root, unsigned short const* fileType, bool storeFiles,
             bool recursive);
  void ClearFileTypes();
  void AddFileType(TString<unsigned short> const& type);
  void AddFileType(unsigned short const* type);
  void AddFileType(char const* type);
  void AddFileTypes(TFlexList<LString<unsigned short>> const& types);
  // Init clears these: set them after construction or Reset.
  void SetFileNameList(TFlexList<TFileName>& list) { m_externalList = &list; }
  // Every match (and with SetStoreFoldersEx every folder) is also recorded in
  // the map; Init clears it.
  void SetFileInfoMap(TFlexHashMap<TFileInfo>& map) { m_fileMap = &map; }
  void SetStoreFolders(bool store) { m_storeFolders = store; }
  void SetStoreFoldersEx(bool store) { m_storeFoldersInMap = store; }
  void SkipHiddenItems(bool skip) { m_skipHidden = skip; }

  void Run();
  // The found entries' full names; empty at the end.
  TString<char> GetFirst();
  TString<char> GetNext();
  long GetNumFile() const;
  TFlexList<TFoundFile> const& GetFoundFiles() const { return m_found; }
  unsigned long GetTotalSize() const { return m_totalSize; }
  unsigned long GetNumAccepted() const { return m_count; }

private:
  bool ScanOneFolder(unsigned short const* folder, unsigned short const* pattern, bool* probe);
  void CopyFrom(TFolderScanner const& other);

  unsigned long m_totalSize;
  unsigned long m_count;
  TFlexList<TFileName>* m_externalList;
  TFlexList<TFoundFile> m_found;
  TFlexHashMap<TFileInfo>* m_fileMap;
  long m_hookCounter;
  bool m_storeFiles;
  TFlexList<LString<unsigned short>> m_fileTypes;
  TFlexList<TFileName> m_roots;
  TFoundFile* m_cursor;
  bool m_recursive;
  bool m_storeFolders;
  bool m_storeFoldersInMap;
  bool m_skipHidden;
};

// patterns: DOS patterns separated by '|'. The list keeps what it held; the
// result is its count.
BASCOR_API long FindFiles(TFlexList<TFileName>& list, TFileName const& folder, bool recursive,
                          unsigned short const* patterns);
// The same into a map of file records; with storeFolders the folders visited
// are recorded too. The result is the map's count.
BASCOR_API long FindFiles(TFlexHashMap<TFileInfo>& map, TFileName const& folder, bool recursive,
                          unsigned short const* patterns, bool storeFolders);
// Appends every folder (dot names and hidden ones included); the result is the
// number of files matching patterns in the folders visited, -1 when one could
// not be listed.
BASCOR_API long FindFolders(TFlexList<TFileName>& list, TFileName const& folder, bool recursive,
                            unsigned short const* patterns);
// A subfolder whose name does not begin with '.'.
BASCOR_API bool ExistSubFolder(TFileName const& folder);

// Listings of a folder tree whose files are chosen by the folders' tag files:
// include is the tag file's title and exclude the key of its section (see
// UpdateSearchPatternFromTagFile); the root's own pattern takes no file.
// Files of each folder come sorted, a folder's files after those of its
// subfolders. The callback, when given, sees every event first; answering
// FFR_Stop leaves that file (or that folder's record) out.
enum EFileListFlags : long {
  FL_Recursive = 0x001,
  FL_RelativeToRoot = 0x002,     // names relative to the root
  FL_RelativeToRootPath = 0x004, // names relative to the root's parent
  FL_FullNames = 0x008,          // lines of full names only, no folder lines
  FL_ArchivedOnly = 0x010,       // files with the archive attribute only
  FL_WithDate = 0x020,
  FL_WithSize = 0x040,
  FL_WithAttributes = 0x080,
  FL_SortByName = 0x100,  // the files' order is by name anyway
  FL_WithFolders = 0x200, // the list and map forms record the folders too
  FL_IncludeTagFile = 0x400
};
// Lines of text: a folder line, then one TAB-indented line per file.
BASCOR_API void GetFileList(TFileName const& root, unsigned short const* include,
                            unsigned short const* exclude, long flags, TTime since,
                            TArray<TString<char>>& out, TFoundFileCallback callback,
                            void* userData);
BASCOR_API void GetFileList(TFileName const& root, unsigned short const* include,
                            unsigned short const* exclude, long flags, TTime since,
                            TFlexList<TFileInfo>& out, TFoundFileCallback callback, void* userData);
BASCOR_API void GetFileList(TFileName const& root, unsigned short const* include,
                            unsigned short const* exclude, long flags, TTime since,
                            TFlexHashMap<TFileInfo>& out, TFoundFileCallback callback,
                            void* userData);

#endif
