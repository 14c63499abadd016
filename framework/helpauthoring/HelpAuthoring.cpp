/*
 * Keeps the help tokens and the context-help table in step and talks to an optional outside
 * library. ApplyToken finds or numbers a token and replaces the request's record in memory; the
 * two save functions then turn the vectors into bytes and hand them to one file writer. The
 * TRedactis calls share a single library state: Load fills it, Unload clears it, and the topic
 * calls return 0 while it is empty.
 */
#include "framework/helpauthoring/HelpAuthoring.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/text/TStringPattern.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace HelpAuthoring {

namespace {

constexpr char kBlanks[] = " \t";
constexpr char kPrefix[] = "IDH_";
// The order matches the flags passed to EditionTags: flag 0 is the first name.
char const* const kEditionNames[4] = {"PLENA", "VORNA", "BREVA", "QZLAB"};

// The outside library's entry points. Their arguments are plain 8-bit texts
// so that a library of any make can take them.
using TInit = void*(WINAPI*)();
using TEnd = void(WINAPI*)(void* context);
using TOpen = int(WINAPI*)(void* context, char const* const* files, int count);
using TGotoTopic = int(WINAPI*)(void* context, char const* token);
using TAddTopic = int(WINAPI*)(void* context, char const* rtfFile, char const* token,
                               char const* title, char const* tags, char const* keywords,
                               char const* aLinks);

// All null means not loaded. Unload returns to this state by assigning a fresh TLibrary.
struct TLibrary {
  HMODULE Module = nullptr;
  TInit Init = nullptr;
  TEnd End = nullptr;
  TOpen Open = nullptr;
  TGotoTopic GotoTopic = nullptr;
  TAddTopic AddTopic = nullptr;
  void* Context = nullptr;
};

TLibrary& Library() {
  static TLibrary library;
  return library;
}

// Reads the 16 bits as signed, so 0xFFFF becomes -1 and sorts before 0.
std::int16_t Signed(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}

// Returns an owned copy, so a caller can pass its c_str() on for as long as it keeps the string.
std::string Ansi(TFileName const& name) {
  return std::string(name.GetName().to_astr().c_str());
}

void SaveWhole(TFileName const& file, std::string const& bytes) {
  // The length is passed explicitly, because table records contain zero bytes that would end a C
  // string early.
  TFile::SaveFile(file, bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr, false);
}

} // namespace

// " Intro " becomes "IDH_Intro". Blank text becomes the bare prefix, so callers check for an empty
// name beforehand.
TString<char> MakeTokenName(TString<char> const& text) {
  TString<char> name = text;
  name.Trim(kBlanks);
  if (!name.StartsWith(kPrefix, true)) {
    name.Prepend(kPrefix);
  }
  return name;
}

// Tries each number against the whole list, so gaps are filled: with 256, 257 and 259 in use the
// result is 258.
long NextTokenNumber(std::vector<TToken> const& tokens) {
  long number = kFirstTokenNumber;
  for (;;) {
    bool const used = std::any_of(tokens.begin(), tokens.end(),
                                  [number](TToken const& token) { return token.Number == number; });
    if (!used) {
      return number;
    }
    ++number;
  }
}

// The pointer leads into the vector, so it is good only until tokens are added or removed.
TToken const* FindToken(std::vector<TToken> const& tokens, char const* name) {
  for (TToken const& token : tokens) {
    if (AreEqual(token.Name.c_str(), name, false)) {
      return &token;
    }
  }
  return nullptr;
}

void SortTable(std::vector<TRecord>& table) {
  // Stable, so records with the same key and control keep their relative order.
  std::stable_sort(table.begin(), table.end(), [](TRecord const& a, TRecord const& b) {
    if (Signed(a.Key) != Signed(b.Key)) {
      return Signed(a.Key) < Signed(b.Key);
    }
    return Signed(a.Control) < Signed(b.Control);
  });
}

EApplied ApplyToken(TString<char> const& name, std::vector<TToken>& tokens,
                    std::vector<TRecord>& table, int recordIndex, std::uint16_t key,
                    std::uint16_t control, bool (*confirm)(void* user), void* user) {
  // An index outside the table counts as having no record.
  bool const hasRecord = recordIndex >= 0 && recordIndex < static_cast<int>(table.size());
  long number = 0;
  if (TToken const* const existing = FindToken(tokens, name.c_str())) {
    if (hasRecord) {
      // The request already carries this token, so neither the table nor the files need to change.
      if (static_cast<long>(table[recordIndex].Context) == existing->Number) {
        return EApplied::Nothing;
      }
    } else if (confirm && !confirm(user)) {
      // The question comes only when the request had no record yet; a request that already has one
      // is switched to the existing token without asking. Returning here leaves both vectors
      // untouched.
      return EApplied::Cancelled;
    }
    number = existing->Number;
  } else {
    // The number is chosen before the token joins the list.
    number = NextTokenNumber(tokens);
    tokens.push_back(TToken{std::string(name.c_str()), number});
  }
  if (hasRecord) {
    // The old record goes first, while recordIndex still points at it, so the request does not end
    // up with two records.
    table.erase(table.begin() + recordIndex);
  }
  table.push_back(TRecord{key, control, static_cast<std::uint32_t>(number)});
  // Sorting moves records, so the caller's recordIndex is stale from here on and must be looked up
  // again.
  SortTable(table);
  return EApplied::Recorded;
}

void SaveHelpCommandTable(std::vector<TRecord> const& table, TFileName const& file) {
  std::string bytes;
  bytes.reserve(table.size() * 8);
  for (TRecord const& record : table) {
    // Bytes are laid out by hand, low byte first, so the file does not depend on the padding or
    // byte order of TRecord: Key 0x1234 is stored as 34 12, Context 256 as 00 01 00 00.
    unsigned char const raw[8] = {static_cast<unsigned char>(record.Key & 0xFF),
                                  static_cast<unsigned char>(record.Key >> 8),
                                  static_cast<unsigned char>(record.Control & 0xFF),
                                  static_cast<unsigned char>(record.Control >> 8),
                                  static_cast<unsigned char>(record.Context & 0xFF),
                                  static_cast<unsigned char>(record.Context >> 8 & 0xFF),
                                  static_cast<unsigned char>(record.Context >> 16 & 0xFF),
                                  static_cast<unsigned char>(record.Context >> 24 & 0xFF)};
    bytes.append(reinterpret_cast<char const*>(raw), sizeof raw);
  }
  SaveWhole(file, bytes);
}

void WriteHelpHeader(std::vector<TToken> const& tokens, TFileName const& file) {
  if (tokens.empty()) {
    // An existing header file stays as it is.
    return;
  }
  std::vector<std::string> lines;
  lines.reserve(tokens.size());
  for (TToken const& token : tokens) {
    lines.push_back("#define\t" + token.Name + "\t" + std::to_string(token.Number));
  }
  // The tab after the name sorts before letters and digits, so IDH_A comes ahead of IDH_AB.
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (std::string const& line : lines) {
    text += line;
    text += "\r\n";
  }
  SaveWhole(file, text);
}

// Flags 0 and 2 give "PLENA;BREVA"; no flag gives an empty text.
TString<char> EditionTags(bool const flags[4]) {
  TString<char> tags;
  for (int i = 0; i < 4; ++i) {
    if (flags[i]) {
      if (!tags.IsEmpty()) {
        tags += ";";
      }
      tags += kEditionNames[i];
    }
  }
  return tags;
}

std::vector<TFileName> CollectRtfSources(TFileName const& project) {
  std::vector<TFileName> sources;
  TArray<TString<char>> lines;
  TFile::ReadLines(project, lines, false, false);
  TFileName folder = project.GetPath();
  folder.Append(TString<char>("English").to_wstr().c_str());
  TStringPattern<char> const macro("/$/([^)]+/)", true);
  bool inFiles = false;
  for (int i = 0; i < lines.GetNumBusySlots(); ++i) {
    TString<char> line = lines[i];
    line.Trim(kBlanks);
    if (line.StartsWith("[", true)) {
      if (inFiles) {
        // Only the first [FILES] section is read; the next section heading ends it.
        break;
      }
      inFiles = AreEqual(line.c_str(), "[FILES]", false);
      continue;
    }
    // Lines starting with ";" are skipped, as are lines without ".rtf" in exactly that case.
    if (!inFiles || line.StartsWith(";", true) || std::strstr(line.c_str(), ".rtf") == nullptr) {
      continue;
    }
    macro.ReplaceAll(line, "", false, nullptr, nullptr, nullptr);
    // Taking the macro out can leave blanks in front of the name, so the line is trimmed again.
    line.Trim(kBlanks);
    TFileName source(folder);
    source.Append(line.to_wstr().c_str());
    sources.push_back(source);
  }
  return sources;
}

// True only says that a load was attempted; callers ask IsBound afterwards to learn whether it
// worked.
bool TRedactis::Load() {
  TLibrary& library = Library();
  if (IsBound()) {
    return false;
  }
  // Only the program's own copy, by its full path: a bare or relative name
  // would let the system take a library of that name from anywhere on its
  // search path.
  std::string const path = Ansi(TFileName::CreateApplicationRelative(kLibraryFile));
  // With a full path this flag makes Windows look for the library's own dependencies in the
  // library's folder first.
  library.Module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library.Module == nullptr) {
    return true;
  }
  auto bind = [&library](char const* name) {
    return reinterpret_cast<void*>(::GetProcAddress(library.Module, name));
  };
  library.Init = reinterpret_cast<TInit>(bind("XB_Init"));
  library.End = reinterpret_cast<TEnd>(bind("XB_End"));
  library.Open = reinterpret_cast<TOpen>(bind("XB_Open"));
  library.GotoTopic = reinterpret_cast<TGotoTopic>(bind("XB_GotoTopic"));
  library.AddTopic = reinterpret_cast<TAddTopic>(bind("XB_AddTopic"));
  // All five entry points or none: a partly bound library is released, so the other methods need
  // to test only one pointer.
  if (!library.Init || !library.End || !library.Open || !library.GotoTopic || !library.AddTopic) {
    Unload();
    return true;
  }
  library.Context = library.Init();
  TFileName const project = TFileName::CreateApplicationRelative(kProjectFile);
  // Unload also ends the context if Init had made one.
  if (library.Context == nullptr || !TFile::Exist(project, TFile::T_File)) {
    Unload();
    return true;
  }
  std::vector<std::string> names;
  try {
    for (TFileName const& source : CollectRtfSources(project)) {
      names.push_back(Ansi(source));
    }
  } catch (AException&) {
    Unload();
    return true;
  }
  // The pointers are taken only once names is complete, because growing that vector could move the
  // strings. The closing null is not part of the count passed to Open.
  std::vector<char const*> pointers;
  for (std::string const& name : names) {
    pointers.push_back(name.c_str());
  }
  pointers.push_back(nullptr);
  library.Open(library.Context, pointers.data(), static_cast<int>(names.size()));
  return true;
}

void TRedactis::Unload() {
  TLibrary& library = Library();
  // End is code inside the library, so it must run before the module is freed. The reset
  // afterwards makes IsBound false and lets Load try again.
  if (library.Context && library.End) {
    library.End(library.Context);
  }
  if (library.Module) {
    ::FreeLibrary(library.Module);
  }
  library = TLibrary();
}

bool TRedactis::IsBound() {
  return Library().GotoTopic != nullptr;
}

int TRedactis::GotoTopic(char const* token) {
  TLibrary const& library = Library();
  return library.GotoTopic ? library.GotoTopic(library.Context, token) : 0;
}

int TRedactis::AddTopic(TFileName const& rtfFile, char const* token, char const* title,
                        char const* tags, char const* keywords, char const* aLinks) {
  TLibrary const& library = Library();
  if (library.AddTopic == nullptr) {
    return 0;
  }
  // Held in a local so that the text lives through the call.
  std::string const rtf = Ansi(rtfFile);
  return library.AddTopic(library.Context, rtf.c_str(), token, title, tags, keywords, aLinks);
}

} // namespace HelpAuthoring
