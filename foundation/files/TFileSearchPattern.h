// A file search in one line of text: the folder (or the one file) to search,
// the name patterns to take and to leave out, whether subfolders are searched
// and a date before which files are ignored; and several such searches at once.
#ifndef FOUNDATION_FILES_TFILESEARCHPATTERN_H
#define FOUNDATION_FILES_TFILESEARCHPATTERN_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "foundation/time/TTime.h"

// Text form: [<date=D/M/Y>] [<!>] folder-or-file [includes...] [<-> excludes...]
// with blank- or TAB-separated tokens that double quotes may enclose.
class BASCOR_API TFileSearchPattern : public TFileName {
public:
  TFileSearchPattern();
  // A relative name is taken relative to defaultFolder, or to the current
  // folder when it is null.
  TFileSearchPattern(unsigned short const* text, unsigned short const* defaultFolder);
  TFileSearchPattern(TFileSearchPattern const& other);
  // The pattern applied to another folder: the subfolders of a recursive search.
  TFileSearchPattern(TFileSearchPattern const& pattern, TFileName const& folder);
  TFileSearchPattern& operator=(TFileSearchPattern const& other);
  ~TFileSearchPattern() override;

  TArray<TString<unsigned short>>& GetIncludes() { return m_includes; }
  TArray<TString<unsigned short>> const& GetIncludes() const { return m_includes; }
  TArray<TString<unsigned short>>& GetExcludes() { return m_excludes; }
  TArray<TString<unsigned short>> const& GetExcludes() const { return m_excludes; }
  // Null when the pattern has no date.
  TFileTime const& GetDate() const { return m_date; }
  void SetDate(TFileTime const& date) { m_date = date; }
  bool IsRecursive() const { return m_recurse; }
  void SetRecursive(bool recurse) { m_recurse = recurse; }
  bool IsSingleFile() const { return m_singleFile; }
  bool IsIncludeTagFile() const { return m_includeTagFile; }
  void SetIncludeTagFile(bool include) { m_includeTagFile = include; }
  // The text form cannot set it.
  bool IsArchiveOnly() const { return m_archiveOnly; }
  void SetArchiveOnly(bool archiveOnly) { m_archiveOnly = archiveOnly; }

private:
  void Parse(unsigned short const* text, unsigned short const* defaultFolder);
  void CopyFieldsFrom(TFileSearchPattern const& other);

  TArray<TString<unsigned short>> m_includes;
  TArray<TString<unsigned short>> m_excludes;
  TFileTime m_date;
  bool m_recurse;
  bool m_singleFile;
  bool m_includeTagFile;
  bool m_archiveOnly;
};

// Several patterns, written joined with "|".
class BASCOR_API TMultiFileSearchPattern : public TArray<TFileSearchPattern> {
public:
  TMultiFileSearchPattern();
  TMultiFileSearchPattern(unsigned short const* text, unsigned short const* defaultFolder);
  TMultiFileSearchPattern(TMultiFileSearchPattern const& other);
  TMultiFileSearchPattern& operator=(TMultiFileSearchPattern const& other);
  ~TMultiFileSearchPattern();

  void ForceIncludeTagFile(bool include);
};

// The text form of one pattern; includes and excludes are texts of blank-
// separated patterns and may be null; a null date writes no date token.
BASCOR_API TString<unsigned short> BuildFileSearchPatternAsString(TFileName const& folder,
                                                                  bool recurse,
                                                                  unsigned short const* includes,
                                                                  unsigned short const* excludes,
                                                                  TTime date);

#endif
