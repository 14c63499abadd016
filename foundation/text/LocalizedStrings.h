// The process's string table of localized message texts, and the lookup of a
// text by its message id. A table is taken only after every count and offset in
// it has been checked against its size; texts handed out point into it.
#ifndef FOUNDATION_TEXT_LOCALIZEDSTRINGS_H
#define FOUNDATION_TEXT_LOCALIZEDSTRINGS_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

#include <cstddef>
#include <cstdint>

struct HINSTANCE__;

// Ids at or below this value are message ids; larger values are text pointers.
constexpr std::uintptr_t kLargestMessageId = 0x10000;

// The head of a string table (all numbers little-endian). count entries
// { u32 id, u32 offset } follow, sorted by id as signed numbers; each offset
// counts from the start of the table and leads to a NUL-terminated 8-bit text.
struct TStringEntry {
  std::uint32_t reserved;
  std::int32_t count;
};

// Makes table (size bytes, kept mapped by the caller as long as its texts are
// in use) the current string table. A table whose entries run past its end,
// whose offsets lead outside it or to a text without terminator, or whose ids
// are out of order is refused: the function returns false and no table is
// current. A null table returns to the state without one.
BASCOR_API bool NotifyStringTable(TStringEntry const* table, std::size_t size);
BASCOR_API bool HasStringTable();

// The text of id: from the table when there is one ("" when it lacks the id);
// else the foundation's built-in English texts, then the program module's
// string resources, else "***".
BASCOR_API char const* GetStaticString(int id);
// Resolves a text pointer or a message id in place (a value of at most
// kLargestMessageId is an id). Without a table an id becomes "***" for good.
BASCOR_API char const* GetStaticString(char const*& text);

// Copy the resolved text into buffer, cut to size - 1 characters; return buffer.
BASCOR_API char* CopyString(char* buffer, std::size_t size, char const*& text);
BASCOR_API char* CopyString(char* buffer, std::size_t size, int id);

// Keeps the handle of the language's resource library for the framework.
BASCOR_API void NotifyLocalizedStringDll(HINSTANCE__* module);
BASCOR_API HINSTANCE__* GetLocalizedStringDll();

// A file of several languages' tables opens with u32 count and count entries
// { u32 language, u32 offset }. Picks the first entry of language, else the
// last English one (language 9), and gives the table's offset and the bytes
// from there to the end of the data. False when the directory runs past the
// data or the offset chosen lies outside it.
BASCOR_API bool SelectLanguageTable(void const* data, std::size_t size, long language,
                                    std::size_t* offset, std::size_t* tableSize);

// The MS-DOS date (day in bits 0-4, month in bits 5-8, year - 1980 above) as
// dd/MM/yyyy. A value that is no valid date gives its three fields as numbers.
BASCOR_API char* GetDateString(unsigned short dosDate, char* buffer, int size);
BASCOR_API TString<char> GetDateString(unsigned short dosDate);

#endif
