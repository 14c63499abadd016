// File-type filters: a user name, an optional internal name that code looks
// filters up by whatever the language, and the name patterns that select the
// type. A filter set is what a file dialog offers, with its dialog text form.
#ifndef FOUNDATION_FILES_TFILENAMEFILTER_H
#define FOUNDATION_FILES_TFILENAMEFILTER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"

class BASCOR_API TFileNameFilter {
public:
  TFileNameFilter();
  // "{intname}User name|*.a;*.b": the braced internal name is optional.
  explicit TFileNameFilter(unsigned short const* text);
  TFileNameFilter(TFileNameFilter const& other);
  TFileNameFilter& operator=(TFileNameFilter const& other);
  ~TFileNameFilter();

  TString<char> const& GetIntName() const { return m_intName; }
  TString<unsigned short> const& GetUserName() const { return m_userName; }
  int GetNumPatterns() const { return m_patterns.GetNumBusySlots(); }
  // An index past the end gives the last pattern; the filter must have one.
  TString<unsigned short> const& GetPattern(int index) const;
  TString<unsigned short> GetExtension(int index) const;
  // Case is ignored; -1 when none.
  int FindPattern(unsigned short const* pattern) const;
  int FindExtension(unsigned short const* ext) const;

private:
  TString<char> m_intName;
  TString<unsigned short> m_userName;
  TArray<TString<unsigned short>> m_patterns;
};

class BASCOR_API TFileNameFilterSet : public TArray<TFileNameFilter> {
public:
  TFileNameFilterSet();
  // "name1|patterns1|name2|patterns2"; the two names may be null.
  TFileNameFilterSet(unsigned short const* filters, unsigned short const* allTypesName,
                     unsigned short const* anyTypeName);
  TFileNameFilterSet(char const* filters, char const* allTypesName, char const* anyTypeName);
  TFileNameFilterSet(TFileNameFilterSet const& other);
  TFileNameFilterSet& operator=(TFileNameFilterSet const& other);
  ~TFileNameFilterSet();

  // The internal name that marks the catch-all filter, kept behind the others.
  static char const* const kAnyIntName;

  void Init(unsigned short const* filters, unsigned short const* allTypesName,
            unsigned short const* anyTypeName);
  // By user name, ignoring case.
  void Sort();
  // A filter of an internal name already present replaces that entry.
  void AddSmart(TFileNameFilter const& filter);
  void AddSmart(unsigned short const* filterText);
  void AddSmart(char const* filterText);
  void CreateItem_AllTypes(unsigned short const* name);
  void CreateItem_AnyType(unsigned short const* name);
  // The one filter "*.*".
  void SetDefault();

  int FindFilterIndexFromUserName(unsigned short const* name) const;
  int FindFilterIndexFromIntName(char const* name) const;
  // Empty outside the set.
  TString<unsigned short> GetFilterUserName(int index) const;
  TString<char> GetFilterIntName(int index) const;
  int FindPattern(unsigned short const* pattern, int* patternIndex) const;
  int FindExtension(unsigned short const* ext, int* patternIndex) const;

  TString<unsigned short> AsString() const;
  // The double-zero-terminated list of the system's file dialogs; the caller
  // frees it with delete[].
  char* CreateMsString() const;
};

#endif
