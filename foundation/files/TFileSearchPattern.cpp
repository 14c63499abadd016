/*
 * Turns one line of text into a folder with lists of name patterns and flags, and builds such a
 * line from its parts. The text constructor sets the default fields first and then lets Parse walk
 * the tokens in a fixed order, so whatever the text leaves out keeps its default. The multi form
 * cuts its text at "|" and parses each piece by itself with the same default folder. The builder
 * at the end writes its tokens in the order in which Parse reads them.
 */
#include "foundation/files/TFileSearchPattern.h"

#include "foundation/files/FileNameText.h"
#include "foundation/files/SplitText.h"
#include "foundation/files/TFile.h"
#include "foundation/text/TStringPattern.h"

using FileNameText::W;
using FileNameText::WString;

TFileSearchPattern::TFileSearchPattern()
    : m_recurse(false), m_singleFile(false), m_includeTagFile(true), m_archiveOnly(false) {}

TFileSearchPattern::TFileSearchPattern(unsigned short const* text,
                                       unsigned short const* defaultFolder)
    : TFileSearchPattern() {
  Parse(text, defaultFolder);
}

TFileSearchPattern::TFileSearchPattern(TFileSearchPattern const& other)
    : TFileName(other), m_includes(other.m_includes), m_excludes(other.m_excludes),
      m_date(other.m_date), m_recurse(other.m_recurse), m_singleFile(other.m_singleFile),
      m_includeTagFile(other.m_includeTagFile), m_archiveOnly(other.m_archiveOnly) {}

TFileSearchPattern::TFileSearchPattern(TFileSearchPattern const& pattern, TFileName const& folder)
    : TFileSearchPattern(pattern) {
  // Only the name is replaced: patterns, date and flags stay those of the copied pattern.
  TFileName::operator=(folder.GetName());
}

TFileSearchPattern& TFileSearchPattern::operator=(TFileSearchPattern const& other) {
  if (this != &other) {
    TFileName::operator=(other);
    CopyFieldsFrom(other);
  }
  return *this;
}

TFileSearchPattern::~TFileSearchPattern() {}

void TFileSearchPattern::CopyFieldsFrom(TFileSearchPattern const& other) {
  // The copy constructor has its own list of the same fields, so a new field must be added in both
  // places.
  m_includes = other.m_includes;
  m_excludes = other.m_excludes;
  m_date = other.m_date;
  m_recurse = other.m_recurse;
  m_singleFile = other.m_singleFile;
  m_includeTagFile = other.m_includeTagFile;
  m_archiveOnly = other.m_archiveOnly;
}

void TFileSearchPattern::Parse(unsigned short const* text, unsigned short const* defaultFolder) {
  if (!text) {
    return;
  }
  // A double-quoted run, or a run of characters that are neither blank nor TAB.
  TArray<WString> tokens;
  TokenizePatterns(text, tokens, W(u"(\"[^\"]*\")|([^ \t]+)"), true);
  int next = 0;
  int const count = tokens.GetNumBusySlots();
  auto token = [&tokens](int index) {
    WString t(tokens[index]);
    t.RemoveQuotes();
    return t;
  };

  // The leading marks are recognised only in this order. In "<!> <date=1/2/2003> C:\Data" the date
  // token would be taken as the folder name.
  if (next < count && token(next).StartsWith(W(u"<date="))) {
    TArray<WString> numbers;
    TokenizePatterns(token(next).c_str(), numbers, W(u"-?[0-9]+"), true);
    if (numbers.GetNumBusySlots() == 3) {
      // The text has the day first and TTime takes the year first: <date=5/3/2001> gives
      // TTime(2001, 3, 5, ...). With any other count of numbers the token is still consumed and
      // m_date stays as it was.
      m_date = TFileTime(
          TTime(numbers[2].to_int(), numbers[1].to_int(), numbers[0].to_int(), 0, 0, 0, -1));
    }
    ++next;
  }
  if (next < count && FileNameText::SameText(token(next).c_str(), W(u"<!>"))) {
    m_recurse = true;
    ++next;
  }
  if (next >= count) {
    return;
  }

  TFileName::operator=(token(next++));
  if (defaultFolder) {
    ImposeFullFileName(DP_GivenPath, defaultFolder);
  } else {
    ImposeFullFileName(DP_CurrentPath, nullptr);
  }
  WString const title = GetTitle(true);
  // A wildcard in the last element makes it a pattern: "C:\Data\*.txt" becomes the folder C:\Data
  // with the include "*.txt".
  if (title.ContainsAnyOf(W(u"*?"))) {
    m_includes.Append(title);
    StripRightPathElement();
  } else if (TFile::Exist(*this, TFile::T_File)) {
    // An existing file is the whole search, so tokens after it are not read and both pattern lists
    // stay empty.
    m_singleFile = true;
    return;
  }

  // Tokens go to the includes until "<->" turns the rest over to the excludes: "*.cpp *.h <->
  // old*.cpp" gives two includes and one exclude.
  TArray<WString>* list = &m_includes;
  for (; next < count; ++next) {
    WString const t = token(next);
    if (FileNameText::SameText(t.c_str(), W(u"<->"))) {
      list = &m_excludes;
    } else {
      list->Append(t);
    }
  }
  // A bare folder, or one followed by excludes alone, still needs something to take.
  if (m_includes.GetNumBusySlots() == 0) {
    m_includes.Append(WString(W(u"*.*")));
  }
}

TMultiFileSearchPattern::TMultiFileSearchPattern() {}

TMultiFileSearchPattern::TMultiFileSearchPattern(unsigned short const* text,
                                                 unsigned short const* defaultFolder) {
  TArray<WString> pieces;
  SplitTrimmed(pieces, text, W(u"|"));
  for (WString const& piece : pieces) {
    Append(TFileSearchPattern(piece.c_str(), defaultFolder));
  }
}

TMultiFileSearchPattern::TMultiFileSearchPattern(TMultiFileSearchPattern const& other)
    : TArray<TFileSearchPattern>(other) {}

TMultiFileSearchPattern& TMultiFileSearchPattern::operator=(TMultiFileSearchPattern const& other) {
  TArray<TFileSearchPattern>::operator=(other);
  return *this;
}

TMultiFileSearchPattern::~TMultiFileSearchPattern() {}

void TMultiFileSearchPattern::ForceIncludeTagFile(bool include) {
  for (TFileSearchPattern& pattern : *this) {
    pattern.SetIncludeTagFile(include);
  }
}

TString<unsigned short> BuildFileSearchPatternAsString(TFileName const& folder, bool recurse,
                                                       unsigned short const* includes,
                                                       unsigned short const* excludes, TTime date) {
  WString text;
  if (!date.IsNull()) {
    text.Format(W(u"<date=%d/%d/%d> "), date.GetDay(), date.GetMonth(), date.GetYear());
  }
  if (recurse) {
    text += W(u"<!> ");
  }
  WString name(folder.GetName());
  // The quotes keep a folder name with blanks together as one token when the text is parsed again.
  name.SetQuotes();
  text += name;
  if (includes) {
    text.EnsureLastCharIs(static_cast<unsigned short>(' '));
    text += includes;
  }
  if (excludes) {
    text.EnsureLastCharIs(static_cast<unsigned short>(' '));
    text += W(u"<-> ");
    text += excludes;
  }
  return text;
}
