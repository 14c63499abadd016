/*
 * Keeps a program's settings under HKEY_CURRENT_USER and holds the list of document templates.
 * Getters and setters open the section's key for one call and close it again, so no handle
 * outlives a call. A getter falls back to the caller's default, or to false for binary data, when
 * the value can't be read; the setters share Write and report nothing. The template list is
 * separate state, null until CreateTemplateList has run.
 */
#include "framework/docview/TDocManager.h"

#include "foundation/core/TDoubleList.h"
#include "framework/docview/VeryFirstInit.h"

#include <cstring>
#include <vector>

namespace {

// The key of the section, opened (made when missing) for reading, writing and
// making sub-keys; null when the record names no program or the system
// refuses.
HKEY OpenSection(char const* section) {
  TEarlyInitInfo const* const info = GetEarlyInitInfo();
  if (info == nullptr || info->CompanyName == nullptr || info->AppName == nullptr ||
      section == nullptr) {
    return nullptr;
  }
  TString<char> path("Software\\");
  path += info->CompanyName;
  path += "\\";
  path += info->AppName;
  path += "\\";
  path += section;
  HKEY key = nullptr;
  // Creates missing levels of the path too, so even a read leaves the section's key behind. The
  // caller owns the returned handle and must close it.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE | KEY_CREATE_SUB_KEY, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

void Write(char const* section, char const* value, DWORD type, void const* data,
           unsigned long size) {
  if (HKEY const key = OpenSection(section)) {
    RegSetValueExA(key, value, 0, type, static_cast<BYTE const*>(data), size);
    RegCloseKey(key);
  }
}

// Null by constant initialization, before constructors of static objects run, so a static template
// in another source file can already test it.
TDoubleList* gTemplates = nullptr;

} // namespace

long TDocManager::GetRegistryInt(char const* section, char const* value, long defaultValue) {
  HKEY const key = OpenSection(section);
  if (key == nullptr) {
    return defaultValue;
  }
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof(data);
  LONG const status =
      RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  // A value of another type or width counts as missing; the number 0 stored as a DWORD is a real
  // result and beats the default.
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data)) {
    return defaultValue;
  }
  return static_cast<long>(data);
}

void TDocManager::SetRegistryInt(char const* section, char const* value, long data) {
  // Negative numbers survive the trip: -1 is stored as 0xFFFFFFFF and GetRegistryInt casts it back
  // to -1.
  DWORD const word = static_cast<DWORD>(data);
  Write(section, value, REG_DWORD, &word, sizeof(word));
}

TString<char> TDocManager::GetRegistryString(char const* section, char const* value,
                                             char const* defaultValue) {
  TString<char> result(defaultValue);
  HKEY const key = OpenSection(section);
  if (key == nullptr) {
    return result;
  }
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and just learns type and size. Variables in a REG_EXPAND_SZ
  // text come back unexpanded.
  if (RegQueryValueExA(key, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // One byte more than stored: a value written without its zero still ends.
    std::vector<char> buffer(size + 1, 0);
    DWORD read = size;
    if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &read) == ERROR_SUCCESS) {
      result = TString<char>(buffer.data());
    }
  }
  RegCloseKey(key);
  return result;
}

void TDocManager::SetRegistryString(char const* section, char const* value, char const* text) {
  char const* const data = text ? text : "";
  // The size includes the closing zero: "abc" is stored as 4 bytes, a null text as 1.
  Write(section, value, REG_SZ, data, static_cast<unsigned long>(std::strlen(data) + 1));
}

bool TDocManager::GetRegistryBin(char const* section, char const* value, void* buffer,
                                 unsigned long size) {
  HKEY const key = OpenSection(section);
  if (key == nullptr) {
    return false;
  }
  DWORD stored = 0;
  // With size 16, a stored value of 12 bytes succeeds and leaves the last 4 bytes of the buffer as
  // they were; one of 20 bytes fails before anything is copied.
  bool ok = RegQueryValueExA(key, value, nullptr, nullptr, nullptr, &stored) == ERROR_SUCCESS &&
            stored <= size;
  if (ok) {
    ok = RegQueryValueExA(key, value, nullptr, nullptr, static_cast<BYTE*>(buffer), &stored) ==
         ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return ok;
}

void TDocManager::SetRegistryBin(char const* section, char const* value, void const* data,
                                 unsigned long size) {
  Write(section, value, REG_BINARY, data, size);
}

TDoubleList* TDocManager::GetTemplateList() {
  return gTemplates;
}

void TDocManager::CreateTemplateList() {
  if (gTemplates == nullptr) {
    gTemplates = new TDoubleList;
  }
}
