/*
 * Finds a string file beside a module, maps it, selects one language's table and passes that to a
 * callback. Both public forms share one template and differ only in whether the callback receives
 * the table's size.
 */
#include "foundation/files/InitResourceStrings.h"

#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/files/TMemoryMappedFile.h"

#include <windows.h>

#include <cstring>
#include <memory>

namespace {

template <class Notify>
TMemoryMappedFile* MapAndNotify(HINSTANCE__* module, long language, unsigned short const* fileName,
                                Notify notify) {
  char path[MAX_PATH + 1] = {};
  DWORD const length = GetModuleFileNameA(module, path, MAX_PATH);
  // A length that reaches the limit means a truncated path, which is dropped like a failed call.
  if (length == 0 || length >= MAX_PATH) {
    path[0] = '\0';
  }
  char* separator = std::strrchr(path, '\\');
  if (separator != nullptr) {
    // Cuts after the last backslash: "C:\app\x.dll" becomes "C:\app\".
    separator[1] = '\0';
  } else {
    path[0] = '\0';
  }
  // The unique_ptr closes the mapping if no table is found or notify throws.
  std::unique_ptr<TMemoryMappedFile> mapping(new TMemoryMappedFile(
      TFileName(path, fileName), TFile::OF_Read | TFile::OF_ShareRead, true, 0));
  std::size_t offset = 0;
  std::size_t size = 0;
  if (!SelectLanguageTable(mapping->GetStart(), mapping->GetSize(), language, &offset, &size)) {
    return nullptr;
  }
  // The table lies inside the mapped bytes, so pointers kept by notify last only as long as the
  // mapping.
  notify(reinterpret_cast<TStringEntry const*>(mapping->GetStart() + offset), size);
  return mapping.release();
}

} // namespace

TMemoryMappedFile* InitResourceStrings(HINSTANCE__* module, long language,
                                       unsigned short const* fileName,
                                       void (*notify)(TStringEntry const*)) {
  return MapAndNotify(module, language, fileName,
                      [notify](TStringEntry const* table, std::size_t) { notify(table); });
}

TMemoryMappedFile* InitResourceStrings(HINSTANCE__* module, long language,
                                       unsigned short const* fileName,
                                       bool (*notify)(TStringEntry const*, std::size_t)) {
  return MapAndNotify(
      module, language, fileName,
      [notify](TStringEntry const* table, std::size_t size) { notify(table, size); });
}
