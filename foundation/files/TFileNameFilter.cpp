/*
 * Parses file-type filter text into filters, searches them and writes them back as text. Init
 * splits the text at "|", takes the pieces in pairs of name and patterns, and lets the
 * TFileNameFilter constructor parse each pair. It then adds the optional all-types and any-type
 * entries through AddSmart and sorts the set by user name. AsString joins user names and patterns
 * again but leaves internal names out, and CreateMsString builds the dialog list from that text.
 */
#include "foundation/files/TFileNameFilter.h"

#include "foundation/files/FileNameText.h"
#include "foundation/files/SplitText.h"
#include "foundation/text/TStringPattern.h"

#include <algorithm>
#include <cstring>

using FileNameText::W;
using FileNameText::WString;

char const* const TFileNameFilterSet::kAnyIntName = "_any_";

TFileNameFilter::TFileNameFilter() {}

TFileNameFilter::TFileNameFilter(unsigned short const* text) {
  if (!text) {
    return;
  }
  // The longest braced run at the very start is the internal name.
  TStringPattern<unsigned short> braces(W(u"/{.+/}"), true);
  long start = 0;
  long length = braces.Find(&start, text, 0, kMatchAtPosition, false, nullptr, nullptr);
  // For "{doc}Docs|*.doc" the match is 5 long, so the 3 characters after the opening brace, "doc",
  // become the internal name and parsing goes on at "Docs". Without a match the internal name
  // stays empty and the whole text is split.
  if (length > 0 && start == 0) {
    m_intName = WString(text + 1, TLength(static_cast<unsigned long>(length - 2))).to_astr();
    text += length;
  }
  TArray<WString> pieces;
  SplitTrimmed(pieces, text, W(u"|"));
  if (pieces.GetNumBusySlots() > 0) {
    m_userName = pieces[0];
  }
  // Text without a "|" gives a filter with a user name and no patterns. Pieces after the second
  // are ignored.
  if (pieces.GetNumBusySlots() > 1) {
    SplitTrimmed(m_patterns, pieces[1].c_str(), W(u";"));
  }
}

TFileNameFilter::TFileNameFilter(TFileNameFilter const& other)
    : m_intName(other.m_intName), m_userName(other.m_userName), m_patterns(other.m_patterns) {}

TFileNameFilter& TFileNameFilter::operator=(TFileNameFilter const& other) {
  if (this != &other) {
    m_intName = other.m_intName;
    m_userName = other.m_userName;
    m_patterns = other.m_patterns;
  }
  return *this;
}

TFileNameFilter::~TFileNameFilter() {}

TString<unsigned short> const& TFileNameFilter::GetPattern(int index) const {
  int const last = m_patterns.GetNumBusySlots() - 1;
  if (last < 0) {
    // Callers only ask filters with patterns; an empty one answers with the
    // shared empty string rather than reading outside the array.
    return WString::s_null;
  }
  // Indexes are clamped at both ends: with two patterns, -1 gives the first and 5 gives the
  // second.
  return m_patterns[index < 0 ? 0 : std::min(index, last)];
}

TString<unsigned short> TFileNameFilter::GetExtension(int index) const {
  return GetPattern(index).GetExtension();
}

int TFileNameFilter::FindPattern(unsigned short const* pattern) const {
  if (!pattern) {
    return -1;
  }
  for (int i = 0; i < m_patterns.GetNumBusySlots(); ++i) {
    // The pattern texts themselves are compared and no wildcard is applied, so "*.TXT" finds
    // "*.txt" but "a.txt" does not.
    if (FileNameText::EqualNoCase(m_patterns[i].c_str(), pattern)) {
      return i;
    }
  }
  return -1;
}

int TFileNameFilter::FindExtension(unsigned short const* ext) const {
  // The extension is given without its dot: "txt" is looked up as "*.txt". A filter that lists
  // "*.*" is therefore not found for it.
  WString pattern(W(u"*."));
  pattern += ext;
  return FindPattern(pattern.c_str());
}

TFileNameFilterSet::TFileNameFilterSet() {}

TFileNameFilterSet::TFileNameFilterSet(unsigned short const* filters,
                                       unsigned short const* allTypesName,
                                       unsigned short const* anyTypeName) {
  Init(filters, allTypesName, anyTypeName);
}

TFileNameFilterSet::TFileNameFilterSet(char const* filters, char const* allTypesName,
                                       char const* anyTypeName) {
  WString f(filters), all(allTypesName), any(anyTypeName);
  // A null argument must reach Init as null, so the converted strings are passed on only where the
  // caller gave text.
  Init(filters ? f.c_str() : nullptr, allTypesName ? all.c_str() : nullptr,
       anyTypeName ? any.c_str() : nullptr);
}

TFileNameFilterSet::TFileNameFilterSet(TFileNameFilterSet const& other)
    : TArray<TFileNameFilter>(other) {}

TFileNameFilterSet& TFileNameFilterSet::operator=(TFileNameFilterSet const& other) {
  TArray<TFileNameFilter>::operator=(other);
  return *this;
}

TFileNameFilterSet::~TFileNameFilterSet() {}

void TFileNameFilterSet::Init(unsigned short const* filters, unsigned short const* allTypesName,
                              unsigned short const* anyTypeName) {
  TArray<WString> pieces;
  SplitTrimmed(pieces, filters, W(u"|"));
  // An odd last name without its pattern piece still becomes a filter, one
  // without patterns, so that no name the caller gave disappears.
  for (int i = 0; i < pieces.GetNumBusySlots(); i += 2) {
    WString text(pieces[i]);
    if (i + 1 < pieces.GetNumBusySlots()) {
      text += W(u"|");
      text += pieces[i + 1];
    }
    Append(TFileNameFilter(text.c_str()));
  }
  // The all-types entry is built before the any-type entry is added, otherwise the "*.*" of that
  // one would be joined into its patterns.
  if (allTypesName && *allTypesName) {
    CreateItem_AllTypes(allTypesName);
  }
  if (anyTypeName && *anyTypeName) {
    CreateItem_AnyType(anyTypeName);
  }
  Sort();
}

void TFileNameFilterSet::Sort() {
  // The stable sort keeps filters whose user names differ only in case in the order they were
  // added.
  std::stable_sort(begin(), end(), [](TFileNameFilter const& a, TFileNameFilter const& b) {
    return FileNameText::CompareNoCase(a.GetUserName().c_str(), b.GetUserName().c_str()) < 0;
  });
}

void TFileNameFilterSet::AddSmart(TFileNameFilter const& filter) {
  int const count = GetNumBusySlots();
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(At(i).GetIntName().c_str(), filter.GetIntName().c_str()) == 0) {
      At(i) = filter;
      return;
    }
  }
  if (std::strcmp(filter.GetIntName().c_str(), kAnyIntName) != 0) {
    // The new filter takes the catch-all's index and pushes it back: with the catch-all at 2, the
    // filter lands at 2 and the catch-all moves to 3. The catch-all itself skips this and is
    // appended.
    int const any = FindFilterIndexFromIntName(kAnyIntName);
    if (any >= 0) {
      Insert(filter, any);
      return;
    }
  }
  Append(filter);
}

void TFileNameFilterSet::AddSmart(unsigned short const* filterText) {
  AddSmart(TFileNameFilter(filterText));
}

void TFileNameFilterSet::AddSmart(char const* filterText) {
  WString text(filterText);
  AddSmart(TFileNameFilter(text.c_str()));
}

void TFileNameFilterSet::CreateItem_AllTypes(unsigned short const* name) {
  WString text(name);
  text += W(u"|");
  // The flag spans all filters, not just one, so filters without patterns leave no stray ";".
  // Filters with "*.a;*.b" and "*.c" give "*.a;*.b;*.c"; a pattern listed in two filters appears
  // twice.
  bool first = true;
  for (TFileNameFilter const& filter : *this) {
    for (int i = 0; i < filter.GetNumPatterns(); ++i) {
      if (!first) {
        text += W(u";");
      }
      text += filter.GetPattern(i);
      first = false;
    }
  }
  AddSmart(text.c_str());
}

void TFileNameFilterSet::CreateItem_AnyType(unsigned short const* name) {
  WString text(name);
  // The name may itself open with a braced internal name, because the finished text goes through
  // the normal filter parser.
  text += W(u"|*.*");
  AddSmart(text.c_str());
}

void TFileNameFilterSet::SetDefault() {
  Clear();
  CreateItem_AnyType(W(u"*.*"));
}

int TFileNameFilterSet::FindFilterIndexFromUserName(unsigned short const* name) const {
  if (!name) {
    return -1;
  }
  for (int i = 0; i < GetNumBusySlots(); ++i) {
    if (FileNameText::SameText(At(i).GetUserName().c_str(), name)) {
      return i;
    }
  }
  return -1;
}

int TFileNameFilterSet::FindFilterIndexFromIntName(char const* name) const {
  if (!name) {
    return -1;
  }
  for (int i = 0; i < GetNumBusySlots(); ++i) {
    if (std::strcmp(At(i).GetIntName().c_str(), name) == 0) {
      return i;
    }
  }
  return -1;
}

TString<unsigned short> TFileNameFilterSet::GetFilterUserName(int index) const {
  if (index < 0 || index >= GetNumBusySlots()) {
    return WString();
  }
  return At(index).GetUserName();
}

TString<char> TFileNameFilterSet::GetFilterIntName(int index) const {
  if (index < 0 || index >= GetNumBusySlots()) {
    return TString<char>();
  }
  return At(index).GetIntName();
}

int TFileNameFilterSet::FindPattern(unsigned short const* pattern, int* patternIndex) const {
  // The first filter that lists the pattern wins. The optional patternIndex receives the position
  // inside that filter, or -1 when no filter has it.
  for (int i = 0; i < GetNumBusySlots(); ++i) {
    int const found = At(i).FindPattern(pattern);
    if (found >= 0) {
      if (patternIndex) {
        *patternIndex = found;
      }
      return i;
    }
  }
  if (patternIndex) {
    *patternIndex = -1;
  }
  return -1;
}

int TFileNameFilterSet::FindExtension(unsigned short const* ext, int* patternIndex) const {
  WString pattern(W(u"*."));
  pattern += ext;
  return FindPattern(pattern.c_str(), patternIndex);
}

TString<unsigned short> TFileNameFilterSet::AsString() const {
  WString text;
  for (int i = 0; i < GetNumBusySlots(); ++i) {
    TFileNameFilter const& filter = At(i);
    // A separator goes before every filter but the first, so the text has no trailing "|" and can
    // be given to Init again.
    if (i > 0) {
      text += W(u"|");
    }
    text += filter.GetUserName();
    text += W(u"|");
    for (int p = 0; p < filter.GetNumPatterns(); ++p) {
      if (p > 0) {
        text += W(u";");
      }
      text += filter.GetPattern(p);
    }
  }
  return text;
}

char* TFileNameFilterSet::CreateMsString() const {
  TString<char> text = AsString().to_astr();
  // The closing "|" supplies the first of the two final zeros and the copied terminator the
  // second: "Text|*.txt" becomes "Text", zero, "*.txt", zero, zero. The copy therefore takes
  // length + 1 characters.
  text.EnsureLastCharIs('|');
  unsigned long const length = text.GetLength();
  char* result = new char[length + 1];
  std::memcpy(result, text.c_str(), length + 1);
  // Zeros are written into the raw buffer and not into the string, whose users would stop at the
  // first one.
  for (unsigned long i = 0; i < length; ++i) {
    if (result[i] == '|') {
      result[i] = 0;
    }
  }
  return result;
}
