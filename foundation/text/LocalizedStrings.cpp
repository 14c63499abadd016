/*
 * Finds the text for a message id and hands out a pointer to it. With a string table notified, the
 * id is searched in that table alone; without one, GetStaticString(int) tries the built-in texts
 * and then the string resources of the program's module. NotifyStringTable checks a table before
 * LookUp may use it, which is why LookUp does no checks of its own. SelectLanguageTable picks one
 * language's part out of a larger block, and GetDateString turns packed dates into text.
 */
#include "foundation/text/LocalizedStrings.h"

#include "foundation/text/MessageIds.h"
#include <cstdio>
#include <cstring>
#include <new>
#include <windows.h>

namespace {

struct TBuiltInText {
  int id;
  char const* text;
};

// The foundation's own messages, for programs that hand over no string table.
TBuiltInText const s_builtInTexts[] = {
    {kMsgFileInUseNotOverwritten,
     "This file is already in use by an application. It can therefore not be overwritten. "
     "Please use another name."},
    {kMsgFileInUse,
     "%s\nThis file could not be accessed. It is already in use by some other "
     "application. This application must be finished before the file can be accessed"},
    {kMsgAskBackupOfExistingFile,
     "A file with this name already exists. Do you want to make a backup of this file "
     "before saving the new one? (In the backup, the first letter in the extension will "
     "be changed to a ~)?"},
    {kMsgBackupFailed,
     "The backup file could not be created! The whole operation has been canceled and "
     "your file has not been saved!"},
    {kMsgFileOpenFailed, "%s\nAn error occurred. This file could not be opened."},
    {kMsgFileDeleteFailed, "An error occurred. The file could not be deleted."},
    {kMsgFileReadFailed,
     "The program was unable to read properly %s. If this problem persists, please check "
     "the integrity of the disk, it might be damaged."},
    {kMsgFileWriteFailed,
     "The program was unable to write properly to this drive/partition. If this problem "
     "persists, please check the integrity of the disk, it might be damaged."},
    {kMsgFileSeekFailed,
     "The program was unable to seek properly on this drive/partition. If this problem "
     "persists, please check the integrity of the disk, it might be damaged."},
    {kMsgFileResizeFailed, "An error occurred. The file could not be resized."},
    {kMsgFileCopyFailed, "An error occurred. The file could not be copied."},
    {kMsgFolderCreateFailed, "An error occurred. The directory could not be created."},
    {kMsgFileMoveFailed, "An unknown error occurred. The file could not be moved."},
    {kMsgInvalidFolderName, "Invalid directory name."},
    {kMsgFileRenameFailed,
     "The file could not be renamed. Please make sure that the disk is not write protected "
     "and that the file is not already open."},
    {kMsgPartitionInaccessible,
     "This disk partition could not be accessed. If it is a CD-ROM or a removable disk, "
     "make sure the disk is inserted properly."},
    {kMsgVolumeLabelFailed,
     "The partition could not be given a label. Make sure the disk is not write "
     "protected."},
    {kMsgFileCreateFailed, "%s\nAn error occurred. This file could not be created."},
    {kMsgFileAttributesFailed, "An unknown error occurred. The file attributes could not be set."},
    {kMsgDiskFull, "There is not enough disk space on partition %s."},
    {kMsgUncompressFailed, "An error occurred. The file could not be uncompressed/copied."},
    {kMsgFileMappingFailed, "Unknown file error: Unable to create mapped file."},
    {kMsgVirtualMemoryFull,
     "File error caused by lack of space in the virtual memory file. Please increase the "
     "size of the virtual memory file in the Windows' Control Panel (Virtual Memory "
     "settings)."},
    {kMsgDatabaseCannotGrow,
     "It is not possible to increase the database size. The disk is probably full."},
    {kMsgDatabaseMustClose,
     "Serious error. It is not possible to increase the database size. You must close the "
     "file now!"},
    {kMsgWrongFileType, "This file is of the wrong type."},
    {kMsgFileError, "File error"},
    {kMsgFileNotWritten, "An error has occured. The file could not be written successfully."},
    {kMsgCentsUnit, " cents"},
    {kMsgUndoPrefix, "Undo: "},
    {kMsgDoPrefix, "Do: "},
    // Without these a user without a string file would read "***" for a
    // failure the foundation raises.
    {kMsgDamagedFile, "This file is damaged and cannot be read."},
    {kMsgValueChange, "Change from %s to %s"},
    {kMsgProgramNotStarted, "The program could not be started."},
    // Windows-1252, the code page of the English texts: the micro sign.
    {kMsgMicrosecondsUnit, "\xB5s"},
    {0, nullptr},
};

// s_empty stands for an id missing from the table, s_unknown for one that cannot be resolved
// without a table.
char const s_empty[] = "";
char const s_unknown[] = "***";

// The table is read without a lock: it is notified at start-up and at the end,
// while no other thread looks texts up.
unsigned char const* s_table = nullptr;
std::int32_t s_count = 0;
HINSTANCE__* s_localizedModule = nullptr;

// Copies the bytes, as offsets in a block need not be aligned to four.
std::uint32_t ReadU32(unsigned char const* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The program module's texts, loaded once per id and kept for the life of the
// process: callers keep the pointers they are given.
struct TModuleText {
  int id;
  char const* text;
  TModuleText* next;
};
// Entries are added at the head and not removed or changed afterwards, so the list can be walked
// without a lock.
TModuleText* s_moduleTexts = nullptr;

char const* FindBuiltInText(int id) {
  // Stops at the first null text, so new messages must go before the closing entry.
  for (TBuiltInText const* t = s_builtInTexts; t->text != nullptr; ++t) {
    if (t->id == id) {
      return t->text;
    }
  }
  return nullptr;
}

char const* LoadModuleText(int id) {
  for (TModuleText* t = __atomic_load_n(&s_moduleTexts, __ATOMIC_ACQUIRE); t; t = t->next) {
    if (t->id == id) {
      return t->text;
    }
  }
  char buffer[1000];
  int const n = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), buffer, 999);
  // A failure is not remembered: the next call for this id asks the resources again.
  if (n <= 0 || buffer[0] == 0) {
    return s_unknown;
  }
  std::size_t const length = std::strlen(buffer);
  char* copy = static_cast<char*>(::operator new(length + 1, std::nothrow));
  TModuleText* entry = static_cast<TModuleText*>(::operator new(sizeof(TModuleText), std::nothrow));
  if (!copy || !entry) {
    ::operator delete(copy);
    ::operator delete(entry);
    return s_unknown;
  }
  std::memcpy(copy, buffer, length + 1);
  entry->id = id;
  entry->text = copy;
  // Two threads loading the same id may both add it: both copies stay valid.
  entry->next = __atomic_load_n(&s_moduleTexts, __ATOMIC_RELAXED);
  // A failed exchange puts the current head into entry->next, so the empty loop just tries again.
  // The release order makes the entry's fields visible to readers that load the head with acquire.
  while (!__atomic_compare_exchange_n(&s_moduleTexts, &entry->next, entry, true, __ATOMIC_RELEASE,
                                      __ATOMIC_RELAXED)) {
  }
  return copy;
}

// Binary search over ids in ascending signed order. Entries start at byte 8 and take 8 bytes each,
// an id and the text's offset from the start of the table. With 5 entries the first probe is index
// 2, at byte 24. An empty table gives high = -1, so every id yields the empty text.
char const* LookUp(int id) {
  unsigned char const* const table = s_table;
  long low = 0;
  long high = static_cast<long>(s_count) - 1;
  while (low <= high) {
    long const middle = low + (high - low) / 2;
    unsigned char const* entry = table + 8 + 8 * static_cast<std::size_t>(middle);
    std::int32_t const entryId = static_cast<std::int32_t>(ReadU32(entry));
    if (entryId == id) {
      return reinterpret_cast<char const*>(table + ReadU32(entry + 4));
    }
    if (entryId > id) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return s_empty;
}

bool IsValidTable(unsigned char const* table, std::size_t size, std::int32_t* count) {
  if (size < sizeof(TStringEntry)) {
    return false;
  }
  // A count of 0 or less makes a valid but empty table, which still replaces the built-in texts.
  std::int32_t const n = static_cast<std::int32_t>(ReadU32(table + 4));
  *count = n > 0 ? n : 0;
  if (n <= 0) {
    return true;
  }
  // Computed in 64 bits: with n = 536870912 the entries take 4294967296 bytes, which 32-bit
  // arithmetic would wrap to 0 and so pass the check.
  unsigned long long const entriesEnd = 8ULL + 8ULL * static_cast<unsigned long long>(n);
  if (entriesEnd > size) {
    return false;
  }
  // A text is terminated when some NUL lies at or after its start; the last NUL
  // of the block decides that for every entry at once.
  unsigned char const* lastNul = nullptr;
  for (std::size_t i = size; i > 0; --i) {
    if (table[i - 1] == 0) {
      lastNul = table + i - 1;
      break;
    }
  }
  std::int32_t previous = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    unsigned char const* entry = table + 8 + 8 * static_cast<std::size_t>(i);
    std::int32_t const id = static_cast<std::int32_t>(ReadU32(entry));
    std::uint32_t const offset = ReadU32(entry + 4);
    if (offset >= size || lastNul == nullptr || table + offset > lastNul) {
      return false;
    }
    // LookUp depends on this order. Equal ids pass; which of them is found depends on where the
    // search lands.
    if (i > 0 && id < previous) {
      return false;
    }
    previous = id;
  }
  return true;
}

} // namespace

bool NotifyStringTable(TStringEntry const* table, std::size_t size) {
  // Cleared first, so a rejected table leaves none behind and lookups fall back to the other
  // sources. An accepted one is used in place, not copied, and must outlive every pointer handed
  // out from it.
  s_table = nullptr;
  s_count = 0;
  if (!table) {
    return true;
  }
  unsigned char const* bytes = reinterpret_cast<unsigned char const*>(table);
  std::int32_t count = 0;
  if (!IsValidTable(bytes, size, &count)) {
    return false;
  }
  s_count = count;
  s_table = bytes;
  return true;
}

bool HasStringTable() {
  return s_table != nullptr;
}

char const* GetStaticString(int id) {
  if (s_table) {
    return LookUp(id);
  }
  if (char const* text = FindBuiltInText(id)) {
    return text;
  }
  return LoadModuleText(id);
}

char const* GetStaticString(char const*& text) {
  // A value no larger than kLargestMessageId is an id stored in place of a pointer; null counts as
  // id 0. The result replaces the id, so later calls return at once. The table therefore has to be
  // notified before the first call: without it "***" is stored for good, and the built-in texts
  // are not asked.
  if (reinterpret_cast<std::uintptr_t>(text) > kLargestMessageId) {
    return text;
  }
  if (s_table) {
    text = LookUp(static_cast<int>(reinterpret_cast<std::uintptr_t>(text)));
  } else {
    text = s_unknown;
  }
  return text;
}

namespace {

// Cuts the text to size - 1 characters and terminates it; with size 0 there is no room even for
// the terminator, so nothing is written.
char* CopyBounded(char* buffer, std::size_t size, char const* text) {
  if (size == 0) {
    return buffer;
  }
  std::size_t n = std::strlen(text);
  if (n > size - 1) {
    n = size - 1;
  }
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return buffer;
}

} // namespace

char* CopyString(char* buffer, std::size_t size, char const*& text) {
  return CopyBounded(buffer, size, GetStaticString(text));
}

char* CopyString(char* buffer, std::size_t size, int id) {
  return CopyBounded(buffer, size, GetStaticString(id));
}

void NotifyLocalizedStringDll(HINSTANCE__* module) {
  s_localizedModule = module;
}

HINSTANCE__* GetLocalizedStringDll() {
  return s_localizedModule;
}

// The block starts with a count, followed by 8-byte pairs of language and offset. An exact match
// ends the search; otherwise the entry for 9 serves as fallback. With pairs 7 at 20 and 9 at 120
// in 300 bytes, language 12 gives offset 120 and tableSize 180, as the size runs to the end of the
// block.
bool SelectLanguageTable(void const* data, std::size_t size, long language, std::size_t* offset,
                         std::size_t* tableSize) {
  unsigned char const* bytes = static_cast<unsigned char const*>(data);
  *offset = 0;
  *tableSize = 0;
  if (!bytes || size < 4) {
    return false;
  }
  std::uint32_t const count = ReadU32(bytes);
  if (4ULL + 8ULL * count > size) {
    return false;
  }
  std::uint32_t chosen = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    unsigned char const* entry = bytes + 4 + 8 * static_cast<std::size_t>(i);
    std::int32_t const entryLanguage = static_cast<std::int32_t>(ReadU32(entry));
    if (entryLanguage == language) {
      chosen = ReadU32(entry + 4);
      break;
    }
    if (entryLanguage == 9) {
      chosen = ReadU32(entry + 4);
    }
  }
  if (chosen >= size) {
    return false;
  }
  *offset = chosen;
  *tableSize = size - chosen;
  return true;
}

char* GetDateString(unsigned short dosDate, char* buffer, int size) {
  if (!buffer || size <= 0) {
    return buffer;
  }
  SYSTEMTIME time = {};
  // The day is in the low 5 bits, the month in the next 4, the years since 1980 in the top 7.
  // 0x2C21 holds 1, 1 and 22 there, which gives 01/01/2002.
  time.wDay = static_cast<WORD>(dosDate & 0x1F);
  time.wMonth = static_cast<WORD>((dosDate >> 5) & 0x0F);
  time.wYear = static_cast<WORD>(1980 + (dosDate >> 9));
  // A day too large for its month is left to GetDateFormatA, which fails on it. The fallback then
  // prints the raw numbers, so a dosDate of 0 gives "00/00/1980".
  bool const plausible = time.wDay >= 1 && time.wMonth >= 1 && time.wMonth <= 12;
  if (!plausible || GetDateFormatA(LOCALE_NEUTRAL, 0, &time, "dd/MM/yyyy", buffer, size) == 0) {
    _snprintf(buffer, static_cast<std::size_t>(size), "%02u/%02u/%04u", time.wDay, time.wMonth,
              time.wYear);
    // _snprintf leaves out the terminator when the text fills the buffer.
    buffer[size - 1] = 0;
  }
  return buffer;
}

TString<char> GetDateString(unsigned short dosDate) {
  char buffer[100];
  return TString<char>(GetDateString(dosDate, buffer, sizeof buffer));
}
