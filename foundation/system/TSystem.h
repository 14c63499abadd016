// Static queries and small operations on the operating system: display, code
// pages, version and processor, screens and monitors, the registry and file
// associations, starting programs, opening folders and web addresses. Values
// read from the system are read once, on first use, and kept.
#ifndef FOUNDATION_SYSTEM_TSYSTEM_H
#define FOUNDATION_SYSTEM_TSYSTEM_H

#include "foundation/BascorApi.h"
#include "foundation/core/Geometry.h"
#include "foundation/core/TArray.h"
#include "foundation/files/TFileName.h"
#include "foundation/text/TStaticString.h"
#include "foundation/text/TString.h"

#include <windows.h>

class BASCOR_API TSystem {
public:
  typedef OSVERSIONINFOA TVersionInfo;
  typedef SYSTEM_INFO TSystemInfo;
  enum TProcessor {
    Processor386 = 386,
    Processor486 = 486,
    ProcessorPentium = 586,
    ProcessorIA64 = 2200,
    ProcessorAMD64 = 8664
  };

  // Display and character sets.
  static unsigned long GetNumColors();
  static bool UseDbcs();
  static bool NowUsingJapaneseCodePage();
  // Whether a character of the system's ANSI code page may take two bytes.
  static bool NowUsingDbcsCodePage();

  // Version and processor. GetVerInfo is the version record read once at
  // first use, for callers that test a platform and version together.
  static TVersionInfo const& GetVerInfo();
  static unsigned GetVersion();
  static unsigned long GetPlatformId();
  static unsigned long GetMajorVersion();
  static unsigned long GetMinorVersion();
  static unsigned long GetBuildNumber();
  static TProcessor GetProcessorType();
  static unsigned long GetNumProcessors();
  static bool IsWin32bit();
  static bool IsNT();
  static bool IsNT4Pure();
  static bool IsNT5Pure();
  static bool IsWin2000();
  static bool IsXP();
  static bool IsNT5orAbove();
  static bool IsXPorAbove();
  static bool IsWin95Pure();
  static bool IsWin98Pure();
  static bool IsWin95orAbove();
  static bool IsWin98orAbove();
  // The version tests over a given platform and version, for the tests above.
  static bool TestVersion(char const* test, unsigned long platform, unsigned long major,
                          unsigned long minor);
  static bool IsAdministrator();

  // Screens. half splits a display more than twice as wide as high.
  static int GetMainScreenWidth(bool half);
  static int GetMainScreenHeight();
  static TSize GetMainScreenSize(bool half);
  static TRect GetMainScreenRect(bool half);
  static int GetVirtualScreenWidth();
  static int GetVirtualScreenHeight();
  static TSize GetVirtualScreenSize();
  static TRect GetVirtualScreenRect();
  static bool HasTwoVirtualMonitors();
  static TRect GetScreenRectFromRect(TRect const& rect, bool half);
  static TRect GetScreenRectFromWindow(HWND window, bool half);
  static TRect GetScreenRectFromPoint(TPoint const& point, bool half);
  // A negative margin means 40 pixels.
  static bool IsVisible(TRect const& rect, int margin);
  static bool MakeVisible(TRect* rect, bool clip, int margin);
  // The screen of rect on a main screen of the given size without monitor
  // functions; exposed so the double-wide rules can be checked on any display.
  static TRect GetScreenRectOnMainScreen(TRect const& rect, bool half, bool emptyWhenOff,
                                         TSize const& mainScreen);

  // Registry. Failures of the Ensure functions throw an int 0.
  static void EnsureRegistryKey(HKEY root, char const* path);
  static void EnsureRegistryString(HKEY root, char const* path, char const* name, char const* value,
                                   bool caseSensitive);
  static void EnsureRegistryLong(HKEY root, char const* path, char const* name, long value);
  // A missing key or value reports found false; the key is not created.
  static TString<char> GetRegistryString(HKEY root, char const* path, char const* name,
                                         bool* found);
  static long GetRegistryLong(HKEY root, char const* path, char const* name, bool* found);

  // File associations under HKEY_CLASSES_ROOT.
  static void SetOpenFileAssociation(char const* extension, char const* fileType,
                                     TFileName const& program);
  static void SetEditFileAssociation(char const* extension, char const* fileType,
                                     TFileName const& program);
  static void SetEditFileAssociationAsText(char const* extension, char const* fileType);
  static TFileName GetOpenFileAssociation(char const* extension);

  // Programs and files.
  static long ExecuteProgram(TFileName const& program, TFileName const* folder,
                             TString<char> const& arguments, bool wait, bool throwOnFailure);
  static TFileName FindApplicationThatOpens(TFileName const& file);
  static void ViewTextFile(TFileName const& file, bool wait);
  static void ViewTextFile(TArray<TString<char>> const& lines, unsigned short const* extension,
                           bool wait);
  static void ViewTextFile(TString<char> const& text, unsigned short const* extension, bool wait);
  static TFileName GetApplicationFileName();
  static void GetApplicationFileNameAndCommandLine(TString<unsigned short> const& commandLine,
                                                   TFileName& program,
                                                   TString<unsigned short>& rest);
  // An argument quoted so that a program's command-line parser reads it back as
  // one argument, whatever blanks, quotes or backslashes it holds.
  static TString<char> QuoteArgument(char const* argument);

  // Version texts: the program's name, its version and a third text; "?"
  // until announced.
  static void NotifyVersion(TStaticString name, TStaticString version, TStaticString extra);
  static char const* GetVersionText(int index);

  static bool Explore(unsigned short const* folder);
  // Only http:, https: and mailto: addresses are opened.
  static bool GoToWebSite(char const* address);
  static bool CreateEmailWindow(char const* address);
  static bool IsWebAddress(char const* address);
};

#endif
