// The framework's early start-up from the record the program fills
// (window/TEarlyInitInfo.h), and the reading of the command line and of the
// document strings that a second start hands over.
#ifndef FRAMEWORK_DOCVIEW_VERYFIRSTINIT_H
#define FRAMEWORK_DOCVIEW_VERYFIRSTINIT_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/window/TEarlyInitInfo.h"

#include <windows.h>

#include <cstdint>

// The framework's early start-up on the main thread, first thing in the
// program's main. When a main window of the record's class runs already, it
// is brought to the front, handed this start's document string (WM_COPYDATA)
// and the answer is false: the program ends. Otherwise it makes the thread's
// graphics state, loads the rich edit library and the resource libraries,
// chooses the language, maps the string file and hands it to the foundation,
// and refuses unsupported platforms and, after a question, a display of fewer
// than 256 colours (false). A resource library that does not load or a string
// file the foundation refuses throws. A null record only makes the thread's
// framework and graphics state and loads the rich edit library.
UVELLE_API bool VeryFirstInit(TEarlyInitInfo* info);

// The document string of a command line (argv[0] the program): empty for
// nothing to open, "_NR_" for open nothing and restore no layout, else an
// existing file's path under its long name, then '|' and the options: the
// text of the arguments after the path (each without '|' after one blank), or
// the region of a third argument /REGION:start,length.
UVELLE_API TString<unsigned short> BuildCommandLineDocumentName(int argc, char** argv);

// Reads a document string handed over by WM_COPYDATA. The data comes from
// another process and is checked: dwData must be 0 and lpData set when cbData
// is above 0; the text ends at its first zero byte or at cbData, never past
// the data. False (and text empty) when the record is refused. The sender is
// checked by the system's message filter alone, which must not be widened:
// programs of lower integrity cannot send the message.
UVELLE_API bool ReadCopyDataText(COPYDATASTRUCT const* data, TString<char>& text);

// The options of a region of `length` units from `start`, "|SL=start
// |SR=end |CRS=start" with end = start + length - 1; empty when a number is
// negative or the end passes the largest 32-bit position: the numbers come
// from outside and must not wrap.
UVELLE_API TString<char> RegionOptions(std::int64_t start, std::int64_t length);

// Whether one component of a path names a device rather than a file: its first
// part (up to the first dot, blanks around it ignored) is CON, PRN, AUX, NUL,
// CLOCK$, CONIN$, CONOUT$, COM or LPT with a digit, in any case. The system
// takes "CON.a.tst" or "lpt1.x" for the device whatever follows the dot.
UVELLE_API bool IsDeviceName(char const* component);

// What the start-up asks the system: the platform id (1 Windows 95 family, 2
// NT family), the display's colour planes times bits per pixel and the local
// date. Tests put their own answers in place; null restores the system's.
struct TStartupProbes {
  int (*PlatformId)();
  int (*DisplayBits)();
  void(WINAPI* LocalTime)(SYSTEMTIME* now);
};
UVELLE_API void SetStartupProbes(TStartupProbes const& probes);

#endif
