/*
 * Fills the record of a directory entry, either from find data already at hand or by asking the
 * system for the name, then compares, hashes and formats it. Both ways end in Take, which replaces
 * attributes, times and size together and leaves the name alone. Sorting and the listing text work
 * from these stored fields, so they show the entry as it was at the last Take until Reset is
 * called.
 */
#include "foundation/files/TFileInfo.h"

#include "foundation/files/TFile.h"
#include "foundation/time/TTime.h"
#include "foundation/time/ValueFormatting.h"

#include <cwchar>

namespace {

FILETIME const kNoTime = {0, 0};

} // namespace

TFileInfo::TFileInfo(TFileName const& name, WIN32_FIND_DATAA const& data) : m_name(name) {
  Take(data);
}

TFileInfo::TFileInfo(TFileName const& folder, char const* title, WIN32_FIND_DATAA const& data)
    : m_name(folder.GetName().c_str(), title) {
  Take(data);
}

// isFile matters only without fill. With fill, Reset replaces the attributes too, so a missing
// entry ends with attributes 0 and IsFolder() false even when isFile was false.
TFileInfo::TFileInfo(TFileName const& name, bool isFile, bool fill)
    : m_name(name), m_attributes(isFile ? 0 : FILE_ATTRIBUTE_DIRECTORY), m_created(kNoTime),
      m_accessed(kNoTime), m_written(kNoTime), m_size(0) {
  if (fill)
    Reset();
}

TFileInfo::TFileInfo(TFileInfo const& other)
    : THashableElement(other), m_name(other.m_name), m_attributes(other.m_attributes),
      m_created(other.m_created), m_accessed(other.m_accessed), m_written(other.m_written),
      m_size(other.m_size) {}

// Copies the record's own fields; unlike the copy constructor it leaves the THashableElement part
// of the target as it is.
TFileInfo& TFileInfo::operator=(TFileInfo const& other) {
  if (this != &other) {
    m_name = other.m_name;
    m_attributes = other.m_attributes;
    m_created = other.m_created;
    m_accessed = other.m_accessed;
    m_written = other.m_written;
    m_size = other.m_size;
  }
  return *this;
}

TFileInfo::~TFileInfo() {}

void TFileInfo::Take(WIN32_FIND_DATAA const& data) {
  m_attributes = data.dwFileAttributes;
  m_created = data.ftCreationTime;
  m_accessed = data.ftLastAccessTime;
  m_written = data.ftLastWriteTime;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967296 + 5 = 4294967301.
  m_size = static_cast<__int64>((static_cast<unsigned __int64>(data.nFileSizeHigh) << 32) |
                                data.nFileSizeLow);
}

void TFileInfo::Reset() {
  WIN32_FIND_DATAA data = {};
  // Without an entry the system leaves the record undefined: zeros say
  // "nothing known" rather than stale values.
  if (!TFile::GetInfo(m_name, &data))
    data = WIN32_FIND_DATAA();
  Take(data);
}

int TFileInfo::Compare(TObject const& other, int mode) const {
  // The cast is unchecked: other must be a TFileInfo.
  TFileInfo const& o = static_cast<TFileInfo const&>(other);
  bool const folder = IsFolder();
  if (folder != o.IsFolder())
    return folder ? -1 : 1;
  int result = 0;
  switch (mode) {
  case 1:
    // Compared instead of subtracted: sizes 4294967296 and 0 differ by a value whose low 32 bits
    // are zero, so a difference cut to int would call them equal.
    result = m_size > o.m_size ? 1 : (m_size < o.m_size ? -1 : 0);
    break;
  case 2:
    result = CompareFileTime(&m_written, &o.m_written);
    break;
  case 3:
    result = static_cast<int>(m_attributes - o.m_attributes);
    break;
  default:
    break;
  }
  if (result != 0)
    return result;
  // wchar_t is 16 bits wide on Windows.
  return _wcsicmp(reinterpret_cast<wchar_t const*>(m_name.GetName().c_str()),
                  reinterpret_cast<wchar_t const*>(o.m_name.GetName().c_str()));
}

unsigned int TFileInfo::GetHashedValue() const {
  return m_name.GetHashedValue();
}

TObject* TFileInfo::CreateClone(void*) const {
  return new TFileInfo(*this);
}

TString<char> TFileInfo::GetDateAsString() const {
  return TTime(m_written, -1).ConvertToString("%Y-%m-%d %H:%M:%S");
}

TString<char> TFileInfo::GetSizeAsString(long width) const {
  return Int64ToString(m_size, static_cast<int>(width), width != 0 ? 1024 : 0);
}

TString<char> TFileInfo::AsString(bool relative, TFileName const& base, bool titleOnly,
                                  bool withDate, bool withSize, bool withAttributes) const {
  TString<char> line;
  if (withDate) {
    line.Append(GetDateAsString());
    line.Append(' ');
  }
  if (withSize) {
    line.Append(GetSizeAsString(10));
    line.Append(' ');
  }
  if (withAttributes) {
    // Every flag keeps its own column: attributes 0x21, archive and read-only, give "-r-a".
    line.Append((m_attributes & FILE_ATTRIBUTE_HIDDEN) ? 'h' : '-');
    line.Append((m_attributes & FILE_ATTRIBUTE_READONLY) ? 'r' : '-');
    line.Append((m_attributes & FILE_ATTRIBUTE_SYSTEM) ? 's' : '-');
    line.Append((m_attributes & FILE_ATTRIBUTE_ARCHIVE) ? 'a' : '-');
    line.Append('\t');
  }
  if (titleOnly) {
    line.Append(TString<char>(m_name.GetTitle(true).c_str()));
  } else {
    // MakeRelativeTo changes the name it is called on, so a copy is used and the record keeps its
    // own name.
    TFileName name(m_name);
    if (relative)
      name.MakeRelativeTo(base);
    line.Append(TString<char>(name.GetName().c_str()));
  }
  return line;
}
