/*
 * Walks a folder tree and delivers the files found as text lines, as a list of records or in a
 * hash map. The three public functions differ only in the output they set in a shared context;
 * ListFiles builds the search pattern and starts the traversal, which reports to OnFoundFile. That
 * function keeps a stack of frames for the folders entered and not yet left, gathers files in the
 * innermost and delivers them when the folder is left. Files of inner folders therefore come out
 * before those of the folder around them.
 */
#include "foundation/files/FileNameText.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFileSearchPattern.h"
#include "foundation/files/TFolderScanner.h"

using FileNameText::W;

namespace {

// The files found so far in one folder that is being walked.
struct TFolderFrame : TListElement {
  // Mode 0 has no case of its own in TFileInfo::Compare, so files are ordered by name without
  // regard to case.
  TFolderFrame() { files.SetCompareMode(0); }
  TFlexList<TFileInfo> files;
};

// What the three listings share; exactly one output is set.
struct TFileListContext {
  TFileListContext(long flags, TFoundFileCallback callback, void* userData)
      : flags(flags), callback(callback), userData(userData), lines(nullptr), list(nullptr),
        map(nullptr) {}

  long flags;
  TFileName base;
  TFoundFileCallback callback;
  void* userData;
  TArray<TString<char>>* lines;
  TFlexList<TFileInfo>* list;
  TFlexHashMap<TFileInfo>* map;
  TFlexList<TFolderFrame> frames; // innermost first

  // Text lines get nothing here: Deliver writes a folder's heading itself, and only for a folder
  // with files.
  void RecordFolder(TFileName const& folder, WIN32_FIND_DATAA const& data) {
    if (map) {
      map->Add(new TFileInfo(folder, data));
    } else if (list) {
      list->Append(new TFileInfo(folder, data));
    }
  }

  void Deliver(TFileName const& folder, TFolderFrame& frame) {
    if (map) {
      for (TFileInfo* info : frame.files) {
        // Copies, because the originals stay in the frame, which OnFoundFile deletes right after.
        map->Add(new TFileInfo(*info));
      }
    } else if (list) {
      list->Absorb(frame.files, nullptr);
    } else if (lines) {
      bool const full = (flags & FL_FullNames) != 0;
      // Without full names the folder's relative name stands on a line of its own and its files
      // follow on lines that start with a tab and end with the title.
      if (!full) {
        TFileName relative(folder);
        relative.MakeRelativeTo(base);
        lines->Append(relative.GetName().to_astr());
      }
      for (TFileInfo* info : frame.files) {
        TString<char> line(full ? "" : "\t");
        line.Append(info->AsString(!full, base, !full, (flags & FL_WithDate) != 0,
                                   (flags & FL_WithSize) != 0, (flags & FL_WithAttributes) != 0));
        lines->Append(line);
      }
    }
  }
};

EFoundFileResult OnFoundFile(TFileName const& name, EFoundFileType type,
                             WIN32_FIND_DATAA const& data, void* user) {
  TFileListContext& context = *static_cast<TFileListContext*>(user);
  // The callback is asked before the filters below. Its FFR_Stop drops only the event at hand and
  // the walk goes on: on entering, the folder's record; on a file, that file; on leaving, the
  // files gathered in that folder.
  bool const refused =
      context.callback && context.callback(name, type, data, context.userData) == FFR_Stop;
  switch (type) {
  case FFT_EnterFolder:
    // Pushed even when refused: every folder entered is also left.
    context.frames.Prepend(new TFolderFrame);
    if (!refused && (context.flags & FL_WithFolders)) {
      context.RecordFolder(name, data);
    }
    break;
  case FFT_File:
    if (refused || context.frames.GetFirst() == nullptr) {
      break;
    }
    if ((context.flags & FL_ArchivedOnly) && !(data.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE)) {
      break;
    }
    context.frames.GetFirst()->files.InsertInSortedList(new TFileInfo(name, data));
    break;
  case FFT_LeaveFolder:
    if (TFolderFrame* frame = context.frames.DetachFirst()) {
      if (!refused && frame->files.GetFirst() != nullptr) {
        context.Deliver(name, *frame);
      }
      delete frame;
    }
    break;
  }
  return FFR_Continue;
}

void ListFiles(TFileListContext& context, TFileName const& root, unsigned short const* include,
               unsigned short const* exclude, TTime since) {
  TString<unsigned short> const text = BuildFileSearchPatternAsString(
      root, (context.flags & FL_Recursive) != 0, nullptr, W(u"*.*"), TTime(0L));
  TMultiFileSearchPattern patterns(text.c_str(), nullptr);
  patterns.ForceIncludeTagFile((context.flags & FL_IncludeTagFile) != 0);
  // If both flags are set the root itself wins; with neither, base stays as constructed.
  if (context.flags & FL_RelativeToRoot) {
    context.base = root;
  } else if (context.flags & FL_RelativeToRootPath) {
    context.base = root.GetPath();
  }
  // The traversal reads the tag-file title and section key through these.
  void* const tagFile = const_cast<unsigned short*>(include);
  void* const section = const_cast<unsigned short*>(exclude);
  // The date limit goes in here as a TFileTime; the pattern text above was built with a time of 0.
  TFile::TraverseDirectories(patterns, &OnFoundFile, &context, nullptr, tagFile, section,
                             TFileTime(since), nullptr);
}

} // namespace

void GetFileList(TFileName const& root, unsigned short const* include,
                 unsigned short const* exclude, long flags, TTime since, TArray<TString<char>>& out,
                 TFoundFileCallback callback, void* userData) {
  TFileListContext context(flags, callback, userData);
  // Lines are added to what out already holds; it is not cleared here.
  context.lines = &out;
  ListFiles(context, root, include, exclude, since);
}

void GetFileList(TFileName const& root, unsigned short const* include,
                 unsigned short const* exclude, long flags, TTime since, TFlexList<TFileInfo>& out,
                 TFoundFileCallback callback, void* userData) {
  TFileListContext context(flags, callback, userData);
  context.list = &out;
  ListFiles(context, root, include, exclude, since);
}

void GetFileList(TFileName const& root, unsigned short const* include,
                 unsigned short const* exclude, long flags, TTime since,
                 TFlexHashMap<TFileInfo>& out, TFoundFileCallback callback, void* userData) {
  TFileListContext context(flags, callback, userData);
  context.map = &out;
  ListFiles(context, root, include, exclude, since);
}
