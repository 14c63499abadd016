/*
 * Reads the version resource of a file into one buffer and answers queries from it. Both
 * constructors end in Init, which stores the block, the pointer to its fixed part and the first
 * translation. The string getters go through GetInfoString, which builds its query path with
 * MakeInfoPath. m_fixed and the string values handed out point into m_data, so they last only as
 * long as the object.
 */
#include "foundation/system/TModuleVersionInfo.h"

#include <cstdio>

TModuleVersionInfo::TModuleVersionInfo(HINSTANCE module)
    : m_data(nullptr), m_translation(0), m_fixed(nullptr) {
  char path[MAX_PATH + 1];
  DWORD const n = GetModuleFileNameA(module, path, MAX_PATH);
  path[n < MAX_PATH ? n : 0] = 0;
  OemToCharA(path, path);
  Init(path);
}

TModuleVersionInfo::TModuleVersionInfo(char const* fileName)
    : m_data(nullptr), m_translation(0), m_fixed(nullptr) {
  Init(fileName);
}

TModuleVersionInfo::~TModuleVersionInfo() {
  delete[] m_data;
}

void TModuleVersionInfo::Init(char const* fileName) {
  DWORD handle = 0;
  DWORD const size = GetFileVersionInfoSizeA(fileName, &handle);
  // Thrown before anything is allocated, so no buffer is lost although the destructor will not
  // run.
  if (size == 0)
    throw 0;
  m_data = new char[size];
  void* fixed = nullptr;
  UINT fixedSize = 0;
  void* translation = nullptr;
  UINT translationSize = 0;
  if (!GetFileVersionInfoA(fileName, handle, size, m_data) ||
      !VerQueryValueA(m_data, "\\", &fixed, &fixedSize) || fixedSize < sizeof(VS_FIXEDFILEINFO) ||
      !VerQueryValueA(m_data, "\\VarFileInfo\\Translation", &translation, &translationSize) ||
      translationSize < 4) {
    // A block lacking its fixed part or translation is dropped whole without a throw: HasFixedInfo
    // is then false and GetInfoString finds nothing.
    delete[] m_data;
    m_data = nullptr;
    return;
  }
  m_fixed = static_cast<VS_FIXEDFILEINFO*>(fixed);
  auto const* words = static_cast<WORD const*>(translation);
  // Language 0x0409 with code page 0x04E4 gives 0x040904E4.
  m_translation = (static_cast<unsigned>(words[0]) << 16) | words[1];
}

unsigned long TModuleVersionInfo::GetFileSubType() const {
  unsigned long const sub = m_fixed->dwFileSubtype;
  switch (m_fixed->dwFileType) {
  case VFT_DRV:
    return sub <= 8 ? sub : 9;
  case VFT_FONT:
    // Font sub-types 0 to 2 become 10 to 12 and larger ones 13, which keeps them apart from the
    // driver range 0 to 9.
    return sub <= 2 ? 10 + sub : 13;
  default:
    return sub;
  }
}

FILETIME TModuleVersionInfo::GetFileDate() const {
  FILETIME date;
  date.dwLowDateTime = m_fixed->dwFileDateLS;
  date.dwHighDateTime = m_fixed->dwFileDateMS;
  return date;
}

TString<char> TModuleVersionInfo::GetLanguageName() const {
  return GetLanguageName(m_translation >> 16);
}

// Takes the language alone, such as 0x0409, not the combined value that GetInfoString expects.
TString<char> TModuleVersionInfo::GetLanguageName(unsigned language) {
  char name[129];
  DWORD const n = VerLanguageNameA(language, name, 128);
  name[n < 128 ? n : 128] = 0;
  return TString<char>(name);
}

TString<char> TModuleVersionInfo::MakeInfoPath(char const* key, unsigned language) {
  char path[300];
  // _snprintf writes no terminating zero when the text fills the space, so the last byte is set by
  // hand. 0x040904E4 with "FileVersion" gives "\StringFileInfo\040904e4\FileVersion".
  _snprintf(path, sizeof path - 1, "\\StringFileInfo\\%08lx\\%s",
            static_cast<unsigned long>(language), key ? key : "");
  path[sizeof path - 1] = 0;
  return TString<char>(path);
}

bool TModuleVersionInfo::GetInfoString(char const* key, char const*& value,
                                       unsigned language) const {
  if (!m_data)
    return false;
  void* found = nullptr;
  UINT size = 0;
  TString<char> const path = MakeInfoPath(key, language ? language : m_translation);
  if (!VerQueryValueA(m_data, path, &found, &size) || !found)
    return false;
  // value is set only on success; on false it keeps what the caller had in it.
  value = static_cast<char const*>(found);
  return true;
}

bool TModuleVersionInfo::GetFileDescription(char const*& value, unsigned language) const {
  return GetInfoString("FileDescription", value, language);
}
bool TModuleVersionInfo::GetFileVersion(char const*& value, unsigned language) const {
  return GetInfoString("FileVersion", value, language);
}
bool TModuleVersionInfo::GetInternalName(char const*& value, unsigned language) const {
  return GetInfoString("InternalName", value, language);
}
bool TModuleVersionInfo::GetLegalCopyright(char const*& value, unsigned language) const {
  return GetInfoString("LegalCopyright", value, language);
}
bool TModuleVersionInfo::GetOriginalFilename(char const*& value, unsigned language) const {
  return GetInfoString("OriginalFilename", value, language);
}
bool TModuleVersionInfo::GetProductName(char const*& value, unsigned language) const {
  return GetInfoString("ProductName", value, language);
}
bool TModuleVersionInfo::GetProductVersion(char const*& value, unsigned language) const {
  return GetInfoString("ProductVersion", value, language);
}
bool TModuleVersionInfo::GetSpecialBuild(char const*& value, unsigned language) const {
  return GetInfoString("SpecialBuild", value, language);
}
