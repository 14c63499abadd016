// The record of one directory entry (full name, the system's attribute bits,
// three times and the size) kept in file lists and hash maps of found files.
// Records sort folders first, then by size, date or attributes, then by name.
#ifndef FOUNDATION_FILES_TFILEINFO_H
#define FOUNDATION_FILES_TFILEINFO_H

#include "foundation/BascorApi.h"
#include "foundation/core/TFlexHashMapImp.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

#include <windows.h>

class BASCOR_API TFileInfo : public THashableElement {
public:
  TFileInfo(TFileName const& name, WIN32_FIND_DATAA const& data);
  TFileInfo(TFileName const& folder, char const* title, WIN32_FIND_DATAA const& data);
  // Without fill the record holds the name and a kind only.
  TFileInfo(TFileName const& name, bool isFile, bool fill);
  TFileInfo(TFileInfo const& other);
  TFileInfo& operator=(TFileInfo const& other);
  ~TFileInfo() override;

  // Reads the entry again; a name without an entry leaves a record of zeros.
  void Reset();

  TFileName const& GetName() const { return m_name; }
  unsigned long GetAttributes() const { return m_attributes; }
  FILETIME const& GetCreationTime() const { return m_created; }
  FILETIME const& GetAccessTime() const { return m_accessed; }
  FILETIME const& GetWriteTime() const { return m_written; }
  __int64 GetSize() const { return m_size; }
  bool IsFolder() const { return (m_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

  // Folders first; mode 1 size, 2 write time, 3 attributes, else the names
  // alone. Ties go to the names without case.
  int Compare(TObject const& other, int mode) const override;
  unsigned int GetHashedValue() const override;
  TObject* CreateClone(void* data) const override;

  // The write time in local time as "%Y-%m-%d %H:%M:%S".
  TString<char> GetDateAsString() const;
  // width 0: no padding.
  TString<char> GetSizeAsString(long width) const;
  // One listing line: date, size, the flags "hrsa" (or '-') and a TAB, then
  // the title or the name, relative to base when relative.
  TString<char> AsString(bool relative, TFileName const& base, bool titleOnly, bool withDate,
                         bool withSize, bool withAttributes) const;

private:
  void Take(WIN32_FIND_DATAA const& data);

  TFileName m_name;
  unsigned long m_attributes;
  FILETIME m_created;
  FILETIME m_accessed;
  FILETIME m_written;
  __int64 m_size;
};

#endif
