// The help-id authoring tool's own work, apart from its dialog: naming and
// numbering the help tokens, keeping the context-help table sorted, writing
// the table and the token header, collecting the help project's RTF sources,
// and the outside word-processor controller System\Redactis.dll, which is not
// part of the program: everything here works, or does nothing, without it.
#ifndef FRAMEWORK_HELPAUTHORING_HELPAUTHORING_H
#define FRAMEWORK_HELPAUTHORING_HELPAUTHORING_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/docview/TDocManager.h"

#include <cstdint>
#include <vector>

namespace HelpAuthoring {

using TToken = TDocManager::THelpToken;
using TRecord = TDocManager::TContextHelpRecord;

// Relative to the program's folder.
constexpr char kTableFile[] = "system\\helpcmd.bin";
constexpr char kHeaderFile[] = "help\\Project\\Common\\helpcmd.h";
constexpr char kProjectFile[] = "Help\\Project\\MetaOrvelle.hpx";
constexpr char kLibraryFile[] = "System\\Redactis.dll";
// New tokens are numbered from here up.
constexpr long kFirstTokenNumber = 256;

// The author's text as a token: blanks and tabs trimmed at both ends and
// "IDH_" in front unless it starts with it already.
UVELLE_API TString<char> MakeTokenName(TString<char> const& text);
// The smallest number from 256 up that no token carries.
UVELLE_API long NextTokenNumber(std::vector<TToken> const& tokens);
// The token of that name, compared without case; null when none.
UVELLE_API TToken const* FindToken(std::vector<TToken> const& tokens, char const* name);
// By context value, then by control id, both as signed 16-bit numbers.
UVELLE_API void SortTable(std::vector<TRecord>& table);

// What applying a token to a help request did.
enum class EApplied { Nothing, Cancelled, Recorded };
// Gives the request (key, control) the token: an existing one's number, or a
// new number with a new token. recordIndex is the request's record in the
// table, -1 when it has none; confirm is asked (only then) when the name is
// taken already. The table stays sorted. Nothing is written here.
UVELLE_API EApplied ApplyToken(TString<char> const& name, std::vector<TToken>& tokens,
                               std::vector<TRecord>& table, int recordIndex, std::uint16_t key,
                               std::uint16_t control, bool (*confirm)(void* user), void* user);

// The table as raw 8-byte records, written whole beside the old file and put
// in its place only when complete.
UVELLE_API void SaveHelpCommandTable(std::vector<TRecord> const& table, TFileName const& file);
// One "#define\t" name "\t" number line per token, sorted as text, written the
// same safe way; nothing is written for no token.
UVELLE_API void WriteHelpHeader(std::vector<TToken> const& tokens, TFileName const& file);

// The names of the ticked edition boxes (PLENA, VORNA, BREVA, QZLAB) joined by ";".
UVELLE_API TString<char> EditionTags(bool const flags[4]);
// The ".rtf" lines of the project's [FILES] section, without their "$(...)"
// macros, as files of the folder "English" beside the project.
UVELLE_API std::vector<TFileName> CollectRtfSources(TFileName const& project);

// The outside library, loaded on first use until the instance closes.
class UVELLE_API TRedactis {
public:
  // False, doing nothing, when the entry points are bound already; otherwise
  // true, and the library, when it loads by its full path in the program's
  // folder, is initialised and opens the project's sources, or is unloaded
  // again when it cannot.
  static bool Load();
  static void Unload();
  static bool IsBound();
  // 0 when the library is not bound.
  static int GotoTopic(char const* token);
  static int AddTopic(TFileName const& rtfFile, char const* token, char const* title,
                      char const* tags, char const* keywords, char const* aLinks);
};

} // namespace HelpAuthoring

#endif
