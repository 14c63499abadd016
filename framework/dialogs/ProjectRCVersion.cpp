/*
 * Loads a module file's version resource into one heap block in the constructor and answers texts
 * from that block without copying them. m_translation points into m_block and selects the language
 * block used by the lookups. While either is null, GetValue fails at once, so a constructor that
 * gave up early needs no separate error flag.
 */
#include "framework/dialogs/ProjectRCVersion.h"

#include "foundation/system/TModule.h"

#include <windows.h>

#include <cstdio>

ProjectRCVersion::ProjectRCVersion(TModule* module) {
  char file[256] = {};
  // The size passed is one less than the zero-filled buffer, so the last byte stays zero and even
  // a cut path is terminated.
  if (!GetModuleFileNameA(module ? module->GetHandle() : nullptr, file, sizeof file - 1)) {
    return;
  }
  DWORD ignored = 0;
  DWORD const size = GetFileVersionInfoSizeA(file, &ignored);
  if (size == 0) {
    return;
  }
  m_block.reset(new unsigned char[size]());
  if (!GetFileVersionInfoA(file, 0, size, m_block.get())) {
    // The getters find nothing in the unfilled block.
    return;
  }
  void* translation = nullptr;
  UINT length = 0;
  if (VerQueryValueA(m_block.get(), "\\VarFileInfo\\Translation", &translation, &length) &&
      length >= sizeof(unsigned)) {
    m_translation = static_cast<unsigned*>(translation);
    // Stored as language then code page, two 16-bit words; the string-block
    // path wants (language << 16) + code page.
    *m_translation = (*m_translation << 16) | (*m_translation >> 16);
  } else {
    m_block.reset();
  }
}

ProjectRCVersion::~ProjectRCVersion() = default;

// The translation becomes eight hex digits: language 0409 with code page 04E4 is held as
// 0x040904E4 and looks under "040904e4". On failure text is left untouched.
bool ProjectRCVersion::GetValue(char const* key, char*& text) {
  if (!m_block || !m_translation) {
    return false;
  }
  char path[128];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%08x\\%s", *m_translation, key);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(m_block.get(), path, &value, &length) || !value) {
    return false;
  }
  text = static_cast<char*>(value);
  return true;
}

bool ProjectRCVersion::GetProductName(char*& text) {
  return GetValue("ProductName", text);
}
bool ProjectRCVersion::GetProductVersion(char*& text) {
  return GetValue("ProductVersion", text);
}
bool ProjectRCVersion::GetCopyright(char*& text) {
  return GetValue("LegalCopyright", text);
}
bool ProjectRCVersion::GetDebug(char*& text) {
  return GetValue("SpecialBuild", text);
}

TString<char> AboutProductLine(char const* name, char const* word, char const* version) {
  TString<char> line;
  if (version && *version) {
    line.Format("%s %s %s", name ? name : "", word ? word : "", version);
  } else {
    line = name ? name : "";
  }
  return line;
}
