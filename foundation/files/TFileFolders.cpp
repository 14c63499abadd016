// Folder operations and folder traversal of TFile.
#include "foundation/files/FileNameText.h"
#include "foundation/files/FileSupport.h"
#include "foundation/files/SplitText.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFileSearchPattern.h"
#include "foundation/text/MessageIds.h"
#include "foundation/text/TStringPattern.h"
#include "foundation/time/TTime.h"

#include <windows.h>

#include <cstring>

using FileNameText::W;
using FileNameText::WString;

namespace {

bool IsDotEntry(WIN32_FIND_DATAA const& data) {
  return std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0;
}

bool IsFolderEntry(WIN32_FIND_DATAA const& data) {
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TFileName Child(TFileName const& folder, char const* title) {
  return TFileName(folder.GetName().c_str(), title);
}

// Closes a listing whatever leaves the scope.
class TFindHandle {
public:
  // The first entry is in data as soon as the object is built, so callers handle it before they
  // call Next.
  TFindHandle(TFileName const& folder, WIN32_FIND_DATAA* data) {
    TFileName spec(folder);
    spec.ImposePathSeparator(4);
    spec.Append(W(u"*"));
    m_handle = FindFirstFileA(FileSupport::Ansi(spec).c_str(), data);
  }
  ~TFindHandle() {
    if (m_handle != INVALID_HANDLE_VALUE) {
      FindClose(m_handle);
    }
  }
  TFindHandle(TFindHandle const&) = delete;
  TFindHandle& operator=(TFindHandle const&) = delete;
  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAA* data) { return FindNextFileA(m_handle, data) != 0; }

private:
  HANDLE m_handle;
};

void SplitPatterns(unsigned short const* patterns, TArray<WString>& out) {
  SplitTrimmed(out, patterns, W(u"|;"));
}

bool MatchesAny(TArray<WString> const& patterns, unsigned short const* name) {
  for (WString const& p : patterns) {
    if (MatchFileName(p.c_str(), name)) {
      return true;
    }
  }
  return false;
}

bool EqualsAny(TArray<WString> const& names, unsigned short const* name) {
  for (WString const& n : names) {
    if (FileNameText::EqualNoCase(n.c_str(), name)) {
      return true;
    }
  }
  return false;
}

TFileName CleanSource(TFileName const& name) {
  TFileName result(name);
  result.RemoveWildCharTitle();
  result.RemovePathSeparator(4);
  return result;
}

TFileName CleanDestination(TFileName const& name) {
  TFileName result(name);
  result.RemoveWildCharTitle();
  return result;
}

void RemoveReadOnly(TFileName const& name) {
  if (!TFile::SetReadOnly(name, false)) {
    FileSupport::RaiseNamed(kMsgFileAttributesFailed, name, GetLastError());
  }
}

// The lines of a text file, "//" comments cut, trimmed, empty ones dropped.
void ReadTagLines(TFileName const& name, TArray<WString>& lines) {
  // A missing tag or include file simply adds nothing.
  if (!TFile::Exist(name, TFile::T_File)) {
    return;
  }
  TArray<WString> raw;
  TFile::ReadLines(name, raw, true, true);
  for (WString line : raw) {
    // Cutting can leave a blank that the first trim did not see: "*.cpp // sources" is cut at 6 to
    // "*.cpp " and trimmed to "*.cpp". A line that is all comment ends up empty and is dropped.
    long const comment = line.FindFirst(W(u"//"));
    if (comment >= 0) {
      line.CutFrom(static_cast<unsigned long>(comment));
    }
    line.Trim(W(u" \t\r\n"));
    if (!line.IsEmpty()) {
      lines.Append(line);
    }
  }
}

// A tag-file line as one quoted token: a quote inside it would end the token
// early and let the rest be read as options, folders or patterns.
void AppendQuoted(WString& text, WString line) {
  line.StripChar(static_cast<unsigned short>('"'));
  line.SetQuotes();
  text.EnsureLastCharIs(static_cast<unsigned short>(' '));
  text += line;
}

// An include file named in a tag file: a plain relative name inside the
// application's folder; anything else could read files from anywhere.
TFileName ResolveIncludeFile(WString name) {
  name.SetExtension(W(u"txt"));
  TFileName const appFolder = TFileName::GetApplicationPath();
  TFileName file(name);
  // The written name must be relative; a colon could bring in a drive or a stream. A ".." element,
  // as in "lists\..\x", is refused even where the path would end up inside the folder.
  bool safe = !file.IsEmpty() && !file.ContainsDrive() &&
              !FileNameText::IsSeparator(name.GetFirstChar()) && !name.ContainsAnyOf(W(u":"));
  if (safe) {
    TArray<WString> elements;
    SplitTrimmed(elements, name.c_str(), W(u"\\/"));
    for (WString const& e : elements) {
      if (FileNameText::SameText(e.c_str(), W(u".."))) {
        safe = false;
      }
    }
  }
  if (safe) {
    file.ImposeFullFileName(DP_ApplicationPath, nullptr);
    file.Actualize();
    safe = file.IsEqualOrSubFolderTo(appFolder) &&
           !FileNameText::EqualNoCase(file.GetName().c_str(), appFolder.GetName().c_str());
  }
  if (!safe || !TFile::Exist(file, TFile::T_File)) {
    FileSupport::RaiseNamed(kMsgFileOpenFailed, safe ? file : TFileName(name),
                            ERROR_FILE_NOT_FOUND);
  }
  return file;
}

} // namespace

// The matcher takes the name first and the pattern second, the reverse of this function.
bool MatchFileName(unsigned short const* pattern, unsigned short const* name) {
  return IsStringMatchedByDosPatternNCS(name, pattern);
}

// Param1 is the tag file's title and param2 the section to use. The lines of that section are
// joined into one pattern text and parsed: in C:\src the lines *.cpp, <-> and *.bak give "C:\src"
// "*.cpp" <-> "*.bak". Without a title, a tag file or lines in the section, the current pattern
// stays in force.
EUpdateSearchPatternResult
UpdateSearchPatternFromTagFile(TFileSearchPattern const* current, bool& changed,
                               TFileSearchPattern& newPattern, TArray<TString<unsigned short>>&,
                               TArray<TString<unsigned short>>&,
                               TString<unsigned short>& alwaysName, void* param1, void* param2) {
  unsigned short const* tagTitle = static_cast<unsigned short const*>(param1);
  if (!tagTitle || !current) {
    return USP_Keep;
  }
  TFileName folder(*current);
  TFileName const tagFile(folder.GetName().c_str(), tagTitle);
  if (!TFile::Exist(tagFile, TFile::T_File)) {
    return USP_Keep;
  }
  TArray<WString> lines;
  ReadTagLines(tagFile, lines);
  WString key(static_cast<unsigned short const*>(param2));
  key.EnsureFirstCharIs(static_cast<unsigned short>('['));
  key.EnsureLastCharIs(static_cast<unsigned short>(']'));

  WString quotedFolder(folder.GetName());
  quotedFolder.SetQuotes();
  WString text;
  bool inSection = false;
  int taken = 0;
  for (WString const& line : lines) {
    if (line.GetFirstChar() == '[') {
      // The first matching section that has lines is the one used. An empty one is passed over,
      // and a later section of the same name can still count.
      if (taken > 0) {
        break;
      }
      inSection = FileNameText::EqualNoCase(line.c_str(), key.c_str());
      continue;
    }
    if (!inSection) {
      continue;
    }
    ++taken;
    if (FileNameText::SameText(line.c_str(), W(u"<!>"))) {
      // Replaces whatever the earlier lines built, and sets changed so that TraverseFolder hands
      // the new pattern down to the subfolders as well.
      text = W(u"<!> ");
      text += quotedFolder;
      changed = true;
    } else if (FileNameText::SameText(line.c_str(), W(u"<->"))) {
      // "<->" first still needs the folder before it, or it would be read
      // as the folder's name.
      if (text.IsEmpty()) {
        text = quotedFolder;
      }
      text.EnsureLastCharIs(static_cast<unsigned short>(' '));
      text += W(u"<->");
    } else {
      if (text.IsEmpty()) {
        text = quotedFolder;
      }
      if (line.GetFirstChar() == '<') {
        WString name(line);
        name.Trim(W(u"<>"));
        TArray<WString> included;
        // Included lines are added as plain quoted entries: sections, <-> and further includes
        // inside that file are not interpreted.
        ReadTagLines(ResolveIncludeFile(name), included);
        for (WString const& entry : included) {
          AppendQuoted(text, entry);
        }
      } else {
        AppendQuoted(text, line);
      }
    }
  }
  if (taken == 0) {
    return USP_Keep;
  }
  newPattern = TFileSearchPattern(text.c_str(), nullptr);
  // Makes TraverseFolder take the tag file itself even where the name patterns would leave it out.
  if (newPattern.IsIncludeTagFile()) {
    alwaysName = tagTitle;
  }
  return USP_UseNew;
}

// Reports a folder on entry, then its files and subfolders, then on leaving. False means that a
// callback asked to stop; a missing file or folder is passed over with true, so one absent entry
// does not end a larger walk.
bool TFile::TraverseFolder(TFileSearchPattern const& pattern, TFoundFileCallback found,
                           void* userData, TUpdateSearchPatternCallback update, void* param1,
                           void* param2, TFileTime const& newerThan, long* fileCount) {
  WIN32_FIND_DATAA data;
  if (pattern.IsSingleFile()) {
    if (!GetInfo(pattern, &data)) {
      return true;
    }
    // A single file goes straight to the callback, past the date and archive filters and without
    // being counted.
    return found(pattern, FFT_File, data, userData) != FFR_Stop;
  }

  bool changed = false;
  TFileSearchPattern newPattern;
  TArray<WString> includeNames, excludeNames;
  WString alwaysName;
  TUpdateSearchPatternCallback const updater = update ? update : &UpdateSearchPatternFromTagFile;
  TFileSearchPattern const* use = &pattern;
  switch (updater(&pattern, changed, newPattern, includeNames, excludeNames, alwaysName, param1,
                  param2)) {
  case USP_UseNew:
    newPattern.SetRecursive(pattern.IsRecursive());
    newPattern.SetIncludeTagFile(pattern.IsIncludeTagFile());
    use = &newPattern;
    break;
  case USP_UseNewAsIs:
    use = &newPattern;
    break;
  case USP_SkipFolder:
    return true;
  case USP_Stop:
    return false;
  default:
    break;
  }
  // Subfolders start from the original pattern, so a tag file's rules hold for its own folder
  // alone unless changed is set.
  TFileSearchPattern const& base = changed ? *use : pattern;

  TFileName folder(pattern);
  WIN32_FIND_DATAA folderData;
  if (folder.IsOnlyDrive()) {
    // A drive root has no directory entry to look up, so listing it shows whether it is there. The
    // data then describes its first child and is cleared.
    TFindHandle probe(folder, &folderData);
    if (!probe.IsOpen()) {
      return true;
    }
    std::memset(&folderData, 0, sizeof folderData);
  } else {
    folder.RemovePathSeparator(4);
    if (!GetInfo(folder, &folderData)) {
      return true;
    }
  }
  EFoundFileResult const entered = found(folder, FFT_EnterFolder, folderData, userData);
  // No FFT_LeaveFolder follows a stop or a skip given here; a callback that pairs the two events
  // must undo its own work before it returns either.
  if (entered == FFR_Stop) {
    return false;
  }
  if (entered == FFR_SkipFolder) {
    return true;
  }
  bool const visitSubfolders = entered != FFR_FilesOnly;

  bool result = true;
  {
    // The inner scope closes the listing before FFT_LeaveFolder is sent, as an open search handle
    // would keep a callback from removing the folder.
    TFindHandle find(folder, &data);
    for (bool more = find.IsOpen(); more; more = find.Next(&data)) {
      if (IsDotEntry(data)) {
        continue;
      }
      TFileName const name = Child(folder, data.cFileName);
      if (IsFolderEntry(data)) {
        if (use->IsRecursive() && visitSubfolders) {
          // Passes update and not updater: null is resolved again at each level, where the
          // subfolder's own tag file is looked for.
          if (!TraverseFolder(TFileSearchPattern(base, name), found, userData, update, param1,
                              param2, newerThan, fileCount)) {
            result = false;
            break;
          }
        }
        continue;
      }
      // Counts the files listed before any filter, so the total can exceed the number handed to
      // the callback.
      if (fileCount) {
        InterlockedIncrement(fileCount);
      }
      if (use->IsArchiveOnly() && !(data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE)) {
        continue;
      }
      TFileTime const written(data.ftLastWriteTime);
      // The pattern's own date takes the place of newerThan, even if it is the earlier one; with
      // neither set there is no limit.
      TFileTime const& limit = use->GetDate().IsNull() ? newerThan : use->GetDate();
      if (!limit.IsNull() && !written.IsMoreNewerThan(limit)) {
        continue;
      }
      WString const title(data.cFileName);
      bool take;
      // Bypasses the name lists only: the archive and date filters above have already been
      // applied.
      if (!alwaysName.IsEmpty() && FileNameText::EqualNoCase(title.c_str(), alwaysName.c_str())) {
        take = true;
      } else {
        take = (EqualsAny(includeNames, title.c_str()) ||
                MatchesAny(use->GetIncludes(), title.c_str())) &&
               !EqualsAny(excludeNames, title.c_str()) &&
               !MatchesAny(use->GetExcludes(), title.c_str());
      }
      if (take && found(name, FFT_File, data, userData) == FFR_Stop) {
        result = false;
        break;
      }
    }
  }
  // Sent even after a stop among the entries, so the folders above it are still left in turn. Here
  // any answer but FFR_Continue stops the walk.
  if (found(folder, FFT_LeaveFolder, folderData, userData) != FFR_Continue) {
    result = false;
  }
  return result;
}

void TFile::TraverseDirectories(TMultiFileSearchPattern const& patterns, TFoundFileCallback found,
                                void* userData, TUpdateSearchPatternCallback update, void* param1,
                                void* param2, TFileTime const& newerThan, long* fileCount) {
  for (TFileSearchPattern const& pattern : patterns) {
    // The result is dropped: a stop ends this pattern's tree only, and the next one still starts.
    // A callback that wants to end everything has to keep answering FFR_Stop, as the one of
    // TFileCache does through its flag.
    TraverseFolder(pattern, found, userData, update, param1, param2, newerThan, fileCount);
  }
}

void TFile::TraverseDirectories(TFlexList<TFileName> const& folders, TFoundFileCallback found,
                                void* userData, TUpdateSearchPatternCallback update, void* param1,
                                void* param2, TFileTime const& newerThan, long* fileCount) {
  for (TFileName* folder = folders.GetFirst(); folder; folder = folders.GetNext(folder)) {
    TFileSearchPattern pattern;
    // Assigned through the base class so that the folder is taken as a name and not parsed as
    // pattern text.
    static_cast<TFileName&>(pattern) = folder->GetName();
    pattern.SetRecursive(true);
    pattern.GetExcludes().Append(WString(W(u"*.*")));
    TraverseFolder(pattern, found, userData, update, param1, param2, newerThan, fileCount);
  }
}

// Works depth first and returns true when something stayed in source, which tells the level above
// that its own folder cannot be removed. A failure raises at once, and nothing done so far is
// undone.
bool TFile::ProcessFolder(EFolderOperation op, TFileName const& source, bool removeSource,
                          TFileName const& destination, bool recurse,
                          TArray<TString<unsigned short>> const& patterns, bool exclude, bool force,
                          _FILETIME const* time) {
  WIN32_FIND_DATAA data;
  bool stayed = false;
  {
    TFindHandle find(source, &data);
    if (!find.IsOpen()) {
      return true;
    }
    bool destinationMade = false;
    for (bool more = true; more; more = find.Next(&data)) {
      if (IsDotEntry(data)) {
        continue;
      }
      TFileName const from = Child(source, data.cFileName);
      TFileName const to = (op == FO_Delete || op == FO_DeleteEmptyFolders)
                               ? TFileName()
                               : Child(destination, data.cFileName);
      if (IsFolderEntry(data)) {
        // Below the top folder removeSource is true: a move or delete takes emptied subfolders
        // along even when the top one is to remain.
        if (recurse && ProcessFolder(op, from, true, to, recurse, patterns, exclude, force, time)) {
          stayed = true;
        }
        continue;
      }
      if (op == FO_DeleteEmptyFolders) {
        stayed = true;
        continue;
      }
      WString const title(data.cFileName);
      bool const matches = MatchesAny(patterns, title.c_str());
      // With *.bak and exclude off, a.cpp stays (false equals false) and a.bak is taken; with
      // exclude on it is the other way round.
      if (matches == exclude) {
        stayed = true;
        continue;
      }
      // Relies on FO_Copy, FO_Sync and FO_Move being the lowest values. The destination is made at
      // the first file taken, so a folder tree with nothing to transfer is not created there.
      if (op <= FO_Move && !destinationMade) {
        EnsurePath(destination, true);
        destinationMade = true;
      }
      switch (op) {
      case FO_Copy:
        Copy(from, to, force);
        break;
      case FO_Sync: {
        FILETIME theirs;
        // Copies when the target is missing, its date cannot be read or the source is newer. Equal
        // times are left alone, and so are files found only in the destination.
        if (!Exist(to, T_File) || !GetDateTime(to, nullptr, nullptr, &theirs) ||
            CompareFileTime(&data.ftLastWriteTime, &theirs) > 0) {
          Copy(from, to, force);
        }
        break;
      }
      case FO_Move:
        MoveAnywhere(from, to, force);
        break;
      case FO_Delete:
        // DeleteFileA refuses read-only files. Without force such a file is kept, and so are the
        // folders above it.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
          if (!force) {
            stayed = true;
            break;
          }
          RemoveReadOnly(from);
        }
        if (!DeleteFileA(FileSupport::Ansi(from).c_str())) {
          FileSupport::RaiseNamed(kMsgFileDeleteFailed, from, GetLastError());
        }
        break;
      case FO_Touch:
        Touch(from, time);
        break;
      default:
        break;
      }
    }
  }
  if (op != FO_Move && op != FO_Delete && op != FO_DeleteEmptyFolders) {
    return stayed;
  }
  if (stayed || !removeSource) {
    return true;
  }
  if (IsReadOnly(source)) {
    if (!force) {
      return true;
    }
    RemoveReadOnly(source);
  }
  // Works only on an empty folder, and needs the listing above to be closed already.
  if (!RemoveDirectoryA(FileSupport::Ansi(source).c_str())) {
    FileSupport::RaiseNamed(kMsgFileDeleteFailed, source, GetLastError());
  }
  return false;
}

namespace {

TFileName WithFolderName(TFileName const& destination, TFileName const& source, bool withFolder) {
  TFileName result(destination);
  if (withFolder) {
    result.Append(source.GetTitle(true).c_str());
  }
  return result;
}

} // namespace

// Copying, syncing and moving differ only in the operation and in whether the
// source folder itself goes (a move that takes the folder along).
void TFile::TransferFolder(EFolderOperation op, TFileName const& source, bool withFolder,
                           TFileName const& destination, bool recurse,
                           unsigned short const* patterns, bool exclude, bool force) {
  TArray<WString> list;
  SplitPatterns(patterns, list);
  TFileName const from = CleanSource(source);
  ProcessFolder(op, from, op == FO_Move && withFolder,
                WithFolderName(CleanDestination(destination), from, withFolder), recurse, list,
                exclude, force, nullptr);
}

void TFile::CopyFolder(TFileName const& source, bool withFolder, TFileName const& destination,
                       bool recurse, unsigned short const* patterns, bool exclude, bool force) {
  TransferFolder(FO_Copy, source, withFolder, destination, recurse, patterns, exclude, force);
}

void TFile::SyncFolders(TFileName const& source, bool withFolder, TFileName const& destination,
                        bool recurse, unsigned short const* patterns, bool exclude, bool force) {
  TransferFolder(FO_Sync, source, withFolder, destination, recurse, patterns, exclude, force);
}

void TFile::MoveFolder(TFileName const& source, bool withFolder, TFileName const& destination,
                       bool recurse, unsigned short const* patterns, bool exclude, bool force) {
  TransferFolder(FO_Move, source, withFolder, destination, recurse, patterns, exclude, force);
}

void TFile::DeleteFolder(TFileName const& folder, bool withFolder, bool recurse,
                         unsigned short const* patterns, bool force) {
  TFileName const name = CleanSource(folder);
  if (!Exist(name, T_Folder)) {
    return;
  }
  TArray<WString> list;
  SplitPatterns(patterns, list);
  ProcessFolder(FO_Delete, name, withFolder, TFileName(), recurse, list, false, force, nullptr);
}

void TFile::TouchFolder(TFileName const& folder, bool recurse, unsigned short const* patterns) {
  TFileName const name = CleanSource(folder);
  if (!Exist(name, T_Folder)) {
    return;
  }
  TArray<WString> list;
  SplitPatterns(patterns, list);
  FILETIME now;
  // Read once, so that the files touched across the tree get the same time.
  GetSystemTimeAsFileTime(&now);
  ProcessFolder(FO_Touch, name, false, TFileName(), recurse, list, false, false, &now);
}

// Goes from the leaves up, so folders that hold only empty folders vanish too. If a has b with a
// file and c with nothing, c is removed, b and a stay, and the result is true. Force is on, so
// read-only empty folders go as well.
bool TFile::DeleteEmptyFolders(TFileName const& folder) {
  TArray<WString> none;
  return ProcessFolder(FO_DeleteEmptyFolders, CleanSource(folder), true, TFileName(), true, none,
                       false, true, nullptr);
}
