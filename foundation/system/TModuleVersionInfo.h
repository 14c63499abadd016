// The version resource of a module or file: the fixed part, the first
// translation and the string values. A file without one makes the
// constructor throw an int 0.
#ifndef FOUNDATION_SYSTEM_TMODULEVERSIONINFO_H
#define FOUNDATION_SYSTEM_TMODULEVERSIONINFO_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

#include <windows.h>

class BASCOR_API TModuleVersionInfo {
public:
  typedef unsigned long TFileType;

  explicit TModuleVersionInfo(HINSTANCE module);
  explicit TModuleVersionInfo(char const* fileName);
  TModuleVersionInfo(TModuleVersionInfo const&) = delete;
  TModuleVersionInfo& operator=(TModuleVersionInfo const&) = delete;
  virtual ~TModuleVersionInfo();

  // The fixed part; the getters below must not be used without it.
  bool HasFixedInfo() const { return m_fixed != nullptr; }
  VS_FIXEDFILEINFO const& GetFixedInfo() const { return *m_fixed; }
  unsigned long GetSignature() const { return m_fixed->dwSignature; }
  unsigned long GetStrucVersion() const { return m_fixed->dwStrucVersion; }
  unsigned long GetFileVersionMS() const { return m_fixed->dwFileVersionMS; }
  unsigned long GetFileVersionLS() const { return m_fixed->dwFileVersionLS; }
  unsigned long GetProductVersionMS() const { return m_fixed->dwProductVersionMS; }
  unsigned long GetProductVersionLS() const { return m_fixed->dwProductVersionLS; }
  unsigned long GetFileFlagsMask() const { return m_fixed->dwFileFlagsMask; }
  unsigned long GetFileFlags() const { return m_fixed->dwFileFlags; }
  unsigned long GetFileOS() const { return m_fixed->dwFileOS; }
  TFileType GetFileType() const { return m_fixed->dwFileType; }
  // Driver sub-types beyond 8 read 9; font sub-types read 10 to 13.
  unsigned long GetFileSubType() const;
  FILETIME GetFileDate() const;

  bool IsFileFlagSet(unsigned long flag) const {
    return (m_fixed->dwFileFlagsMask & flag) && (m_fixed->dwFileFlags & flag);
  }
  bool IsDebug() const { return IsFileFlagSet(0x1); }
  bool IsPreRelease() const { return IsFileFlagSet(0x2); }
  bool IsPatched() const { return IsFileFlagSet(0x4); }
  bool IsPrivateBuild() const { return IsFileFlagSet(0x8); }
  bool InfoInferred() const { return IsFileFlagSet(0x10); }
  bool IsSpecialBuild() const { return IsFileFlagSet(0x20); }

  // (language << 16) | code page of the first translation.
  unsigned GetLanguage() const { return m_translation; }
  TString<char> GetLanguageName() const;
  static TString<char> GetLanguageName(unsigned language);

  // The value at "\StringFileInfo\<language as 8 hex digits>\<key>"; language
  // 0 means the stored translation.
  bool GetInfoString(char const* key, char const*& value, unsigned language) const;
  bool GetFileDescription(char const*& value, unsigned language = 0) const;
  bool GetFileVersion(char const*& value, unsigned language = 0) const;
  bool GetInternalName(char const*& value, unsigned language = 0) const;
  bool GetLegalCopyright(char const*& value, unsigned language = 0) const;
  bool GetOriginalFilename(char const*& value, unsigned language = 0) const;
  bool GetProductName(char const*& value, unsigned language = 0) const;
  bool GetProductVersion(char const*& value, unsigned language = 0) const;
  bool GetSpecialBuild(char const*& value, unsigned language = 0) const;

  // The query path of a string value, as GetInfoString asks for it.
  static TString<char> MakeInfoPath(char const* key, unsigned language);

private:
  void Init(char const* fileName);

  char* m_data;
  unsigned m_translation;
  VS_FIXEDFILEINFO* m_fixed;
};

#endif
