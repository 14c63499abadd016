// The system report and its dialog. The report comes from the outside
// system-information library "Tools\SystemInfo\SystemInfo.dll" beside the
// program, loaded for each report and freed after it: its one entry writes
// a text about the computer with the allocator the program hands it (the
// runtime's realloc, so that the program frees it with free), and the
// program heads it with its name, version and language. A missing library,
// entry or text gives an empty report.
#ifndef PROGRAM_SHELL_SYSTEMINFO_H
#define PROGRAM_SHELL_SYSTEMINFO_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"

#include <cstddef>

// The library's entry "GetSystemInformation": (allocator, -1, the patterns
// below) gives a text allocated with the allocator, or null.
using TSystemInfoAllocator = void*(__cdecl*)(void* block, std::size_t size);
using TGetSystemInformation = char*(__cdecl*)(TSystemInfoAllocator allocate, int what,
                                              char const* const* patterns);
constexpr char kSystemInfoEntry[] = "GetSystemInformation";
constexpr char kSystemInfoLibrary[] = "Tools\\SystemInfo\\SystemInfo.dll";
// What the report covers, in the library's order; null-terminated.
extern char const* const kSystemInfoPatterns[];

// The name of a user-interface language id ("Unknown" for an id without one).
char const* LanguageName(int language);

// The report: see above. Runs under the wait cursor.
TString<char> BuildSystemReport();
// Where the library is looked for; an empty name restores the program's
// folder. For the tests.
void SetSystemInfoLibraryPath(TFileName const& path);

enum : int {
  kSystemInfoDialog = 169,
  kSystemInfoReport = 100, // the report's edit
  kSystemInfoCopy = 101,   // copies the report to the clipboard
};

class TSystemInfo : public Dialog {
public:
  explicit TSystemInfo(TWindow* parent);

  TString<char> const& GetReport() const { return Report; }
  void CmCopy();

protected:
  void SetupWindow() override;

private:
  TString<char> Report;

  DECLARE_RESPONSE_TABLE(TSystemInfo);
};

// Runs the dialog modally.
void ShowSystemInfoDialog(TWindow* parent);

#endif
