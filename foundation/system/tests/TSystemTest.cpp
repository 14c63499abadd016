/*
 * Checks the system helpers for versions, displays, the registry, file associations, launching
 * programs, command lines, web addresses and mail, and then the debug output and flags. Many tests
 * run a table of inputs against expected results. Others work on the real system: they write
 * registry keys, files and folders and remove or restore them at the end. Version texts and debug
 * flags live on between calls, so the order of steps inside those tests matters.
 */
#include "foundation/system/TSystem.h"
#include "foundation/system/SystemDebug.h"
#include "foundation/system/TEmail.h"
#include "foundation/tests/TestData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The returned string holds its own copy, so callers do not depend on how long the converted text
// lives.
std::string Ansi(TString<unsigned short> const& text) {
  return text.to_astr().c_str();
}

TString<unsigned short> Wide(char const* text) {
  return TString<char>(text).to_wstr();
}

char const* const kTestKey = "Software\\CarvossaTests\\System";

} // namespace

TEST(TSystem, VersionTests) {
  // Platform 2 is NT, 1 is the Windows 95 family and 0 is Win32s. The platform counts before the
  // number: IsWin98orAbove is false for NT 6.1 but true for 4.10 on platform 1. IsXP wants exactly
  // 5.1, so 5.2 fails, while the "orAbove" tests also accept later versions.
  struct {
    char const* test;
    unsigned long platform, major, minor;
    bool expected;
  } const cases[] = {
      {"IsXPorAbove", 2, 5, 1, true},     {"IsXPorAbove", 2, 6, 0, true},
      {"IsXPorAbove", 2, 5, 0, false},    {"IsWin98orAbove", 2, 6, 1, false},
      {"IsWin98orAbove", 1, 4, 10, true}, {"IsWin98orAbove", 1, 4, 0, false},
      {"IsWin2000", 2, 5, 0, true},       {"IsXP", 2, 5, 2, false},
      {"IsNT4Pure", 2, 4, 0, true},       {"IsNT5orAbove", 2, 10, 0, true},
      {"IsWin95Pure", 1, 4, 0, true},     {"IsWin98Pure", 1, 4, 90, true},
      {"IsWin32bit", 0, 3, 1, false},     {"IsWin95orAbove", 2, 5, 0, false},
  };
  for (auto const& c : cases)
    EXPECT_EQ(c.expected, TSystem::TestVersion(c.test, c.platform, c.major, c.minor))
        << c.test << " " << c.platform << " " << c.major << "." << c.minor;
  EXPECT_TRUE(TSystem::IsNT());
  EXPECT_FALSE(TSystem::IsWin98orAbove());
  // The major version sits above the low eight bits, so 6.1 would give 0x0601.
  EXPECT_EQ((TSystem::GetMajorVersion() << 8) | TSystem::GetMinorVersion(), TSystem::GetVersion());
  // The kept record is the one the version queries answer from.
  EXPECT_EQ(TSystem::GetMajorVersion(), TSystem::GetVerInfo().dwMajorVersion);
  EXPECT_EQ(TSystem::GetPlatformId(), TSystem::GetVerInfo().dwPlatformId);
  // Equal addresses show that one kept record is handed out, not a fresh copy for each call.
  EXPECT_EQ(&TSystem::GetVerInfo(), &TSystem::GetVerInfo());
  EXPECT_GE(TSystem::GetNumProcessors(), 1u);
}

TEST(TSystem, DisplayQueries) {
  unsigned long const colors = TSystem::GetNumColors();
  // A power of two has a single bit set, so 256 & 255 is 0. 0x7FFFFFFF is not a power of two and
  // is therefore allowed by name.
  EXPECT_TRUE(colors == 0x7FFFFFFF || (colors >= 2 && (colors & (colors - 1)) == 0)) << colors;
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), TSystem::GetMainScreenWidth(false));
  EXPECT_TRUE(TSystem::GetMainScreenRect(false).TopLeft() == TPoint(0, 0));
}

TEST(TSystem, DoubleWideDisplayIsSplitInHalves) {
  TSize const wide(2560, 1024);
  TRect const left(0, 0, 1280, 1024);
  TRect const right(1280, 0, 2560, 1024);
  // The halves meet at x = 1280. The window from 1000 to 1400 has 280 pixels on the left and 120
  // on the right, so left wins; the one from 1180 to 1380 has 100 on each side, and the tie goes
  // left.
  struct {
    TRect window;
    TRect expected;
  } const cases[] = {
      {TRect(1500, 100, 1900, 400), right}, // inside the right half
      {TRect(1000, 100, 1400, 400), left},  // more on the left
      {TRect(1180, 100, 1380, 400), left},  // a tie goes left
      {TRect(3000, 100, 3400, 400), right}, // off screen, nearer the right
      {TRect(-900, 100, -500, 400), left},  // off screen, nearer the left
  };
  for (auto const& c : cases)
    EXPECT_TRUE(TSystem::GetScreenRectOnMainScreen(c.window, true, false, wide) == c.expected)
        << c.window.left;
  // With the second argument false the display is not split, and the whole 2560 by 1024 area comes
  // back.
  EXPECT_TRUE(TSystem::GetScreenRectOnMainScreen(cases[0].window, false, false, wide) ==
              TRect(0, 0, 2560, 1024));
  // With the third argument true, a window that touches no part of the display gets an empty
  // rectangle instead of the nearest half.
  EXPECT_TRUE(
      TSystem::GetScreenRectOnMainScreen(TRect(3000, 0, 3100, 100), true, true, wide).IsEmpty());
}

TEST(TSystem, MakeVisibleMovesOnlyWindowsOffScreen) {
  TRect const screen = TSystem::GetScreenRectFromPoint(TPoint(10, 10), false);
  TRect visible(10, 10, 310, 210);
  EXPECT_TRUE(TSystem::IsVisible(visible, -1));
  // The result tells whether the rectangle was moved; one already on screen must come back
  // unchanged.
  EXPECT_FALSE(TSystem::MakeVisible(&visible, false, -1));
  EXPECT_TRUE(visible == TRect(10, 10, 310, 210));

  TRect off(screen.right + 500, 100, screen.right + 800, 300);
  EXPECT_FALSE(TSystem::IsVisible(off, -1));
  EXPECT_TRUE(TSystem::MakeVisible(&off, false, -1));
  EXPECT_EQ(300, off.Width());
  EXPECT_EQ(200, off.Height());
  EXPECT_TRUE(TSystem::IsVisible(off, -1));
  // The moved window keeps its size and is centred across the screen: on one 1920 wide starting at
  // 0, left becomes (1920 - 300) / 2 = 810.
  EXPECT_EQ(screen.left + (screen.Width() - 300) / 2, off.left);
}

TEST(TSystem, RegistryReadsDoNotCreateKeysAndEqualValuesAreNotWritten) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
  // Starting from true proves that the read itself clears the flag when the value is missing.
  bool found = true;
  EXPECT_TRUE(TSystem::GetRegistryString(HKEY_CURRENT_USER, kTestKey, "Name", &found).IsEmpty());
  EXPECT_FALSE(found);
  found = true;
  EXPECT_EQ(0, TSystem::GetRegistryLong(HKEY_CURRENT_USER, kTestKey, "Count", &found));
  EXPECT_FALSE(found);
  HKEY key = nullptr;
  // Opening must still fail here, which shows that the two reads above left no key behind.
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kTestKey, 0, KEY_READ, &key));

  TSystem::EnsureRegistryString(HKEY_CURRENT_USER, kTestKey, "Name", "Carvossa", true);
  TSystem::EnsureRegistryLong(HKEY_CURRENT_USER, kTestKey, "Count", -7);
  // Equal without regard to case: the stored spelling stays.
  TSystem::EnsureRegistryString(HKEY_CURRENT_USER, kTestKey, "Name", "CARVOSSA", false);
  EXPECT_STREQ("Carvossa",
               TSystem::GetRegistryString(HKEY_CURRENT_USER, kTestKey, "Name", &found).c_str());
  EXPECT_TRUE(found);
  // The last argument makes the comparison heed case, so now the new spelling does count as a
  // change and is written.
  TSystem::EnsureRegistryString(HKEY_CURRENT_USER, kTestKey, "Name", "CARVOSSA", true);
  EXPECT_STREQ("CARVOSSA",
               TSystem::GetRegistryString(HKEY_CURRENT_USER, kTestKey, "Name", nullptr).c_str());
  EXPECT_EQ(-7, TSystem::GetRegistryLong(HKEY_CURRENT_USER, kTestKey, "Count", &found));
  EXPECT_TRUE(found);
  // A number is not a string.
  TSystem::GetRegistryString(HKEY_CURRENT_USER, kTestKey, "Count", &found);
  EXPECT_FALSE(found);
  RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
}

TEST(TSystem, FileAssociationsQuoteTheProgram) {
  // The classes root of the current user shows through HKEY_CLASSES_ROOT.
  TFileName const program("C:\\Program Files\\Label Maker\\label.exe");
  // The extension is given without its dot here and with it in the next query; both must reach the
  // same ".cvtest" key.
  TSystem::SetOpenFileAssociation("cvtest", "Carvossa.TestFile", program);
  EXPECT_STREQ("Carvossa.TestFile",
               Ansi(TSystem::GetOpenFileAssociation(".cvtest").GetName()).c_str());
  // The path contains blanks, so without the quotes the command could be split after "C:\Program".
  EXPECT_STREQ("\"C:\\Program Files\\Label Maker\\label.exe\" \"%1\"",
               TSystem::GetRegistryString(
                   HKEY_CLASSES_ROOT, "Carvossa.TestFile\\shell\\open\\command", nullptr, nullptr)
                   .c_str());
  // RegDeleteKeyA does not remove a key that still has subkeys, so the deepest one goes first.
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "Carvossa.TestFile\\shell\\open\\command");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "Carvossa.TestFile\\shell\\open");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "Carvossa.TestFile\\shell");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, "Carvossa.TestFile");
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".cvtest");
  EXPECT_TRUE(TSystem::GetOpenFileAssociation("cvtest").IsEmpty());
}

TEST(TSystem, ArgumentsAreQuotedAsOneArgument) {
  // The awkward cases are a backslash at the end, which could escape the closing quote,
  // backslashes right before a quote, and the empty argument, which vanishes unless it is written
  // as a pair of quotes.
  char const* const arguments[] = {"plain",          "with blank",      "say \"hi\"",
                                   "C:\\dir with\\", "back\\\\\"slash", ""};
  for (char const* argument : arguments) {
    std::string const line = std::string("x.exe ") + TSystem::QuoteArgument(argument).c_str();
    int count = 0;
    std::wstring const wide(line.begin(), line.end());
    // The system's own parser is the judge. "x.exe" fills the program slot, so a well-quoted
    // argument gives exactly two entries and comes back unchanged in argv[1].
    LPWSTR* argv = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(nullptr, argv);
    EXPECT_EQ(2, count) << line;
    if (count == 2) {
      EXPECT_EQ(std::wstring(argument, argument + strlen(argument)), std::wstring(argv[1])) << line;
    }
    // The array and its strings are one block, released by a single LocalFree.
    LocalFree(argv);
  }
}

TEST(TSystem, ExecuteProgramKeepsAPathWithBlanksOneArgument) {
  std::string const safeFolder = ProgramFolder() + "folder with blanks";
  CreateDirectoryA(safeFolder.c_str(), nullptr);
  std::string const copy = safeFolder + "\\Crashing Program.exe";
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "CrashingProgram.exe").c_str(), copy.c_str(), FALSE));
  // The program folder as working folder lets the copy find the libraries.
  TFileName const workFolder(ProgramFolder().c_str());
  TString<char> const arguments =
      TString<char>("count ") + TSystem::QuoteArgument("a \"quoted\" argument");
  // 19 is the length of a "quoted" argument with its inner quotes, so the expected exit code
  // depends on that text arriving whole.
  EXPECT_EQ(300 + 19,
            TSystem::ExecuteProgram(TFileName(copy.c_str()), &workFolder, arguments, true, false));
  // The last argument chooses how a failed start is reported: -1 when false, a thrown char const*
  // when true.
  EXPECT_EQ(-1, TSystem::ExecuteProgram(TFileName((safeFolder + "\\missing.exe").c_str()), nullptr,
                                        "", true, false));
  EXPECT_THROW(TSystem::ExecuteProgram(TFileName((safeFolder + "\\missing.exe").c_str()), nullptr,
                                       "", true, true),
               char const*);
  // RemoveDirectoryA only removes an empty folder, so the copy is deleted first.
  DeleteFileA(copy.c_str());
  RemoveDirectoryA(safeFolder.c_str());
}

TEST(TSystem, ProgramAndRestOfACommandLine) {
  // An unquoted program ends after its extension, in either case, when a blank or the end of the
  // line follows; with no extension the whole line is the program. The rest is quoted as one piece
  // if it has a blank, so -p 1 becomes "-p 1", but -x stays bare and a rest that already starts
  // with a quote is left as it is.
  struct {
    char const* line;
    char const* program;
    char const* rest;
  } const cases[] = {
      {"  \"C:\\Program Files\\Label\\label.exe\" -p 1", "C:\\Program Files\\Label\\label.exe",
       "\"-p 1\""},
      {"C:\\tools\\run.exe -x", "C:\\tools\\run.exe", "-x"},
      {"C:\\tools\\RUN.BAT", "C:\\tools\\RUN.BAT", ""},
      // An extension inside a folder name does not end the program.
      {"C:\\my.exeter\\run.exe a b", "C:\\my.exeter\\run.exe", "\"a b\""},
      {"C:\\tools\\run", "C:\\tools\\run", ""},
      {"C:\\tools\\run.exe \"a\" b", "C:\\tools\\run.exe", "\"a\" b"},
  };
  for (auto const& c : cases) {
    TFileName program;
    TString<unsigned short> rest;
    TSystem::GetApplicationFileNameAndCommandLine(Wide(c.line), program, rest);
    EXPECT_STREQ(c.program, Ansi(program.GetName()).c_str()) << c.line;
    EXPECT_STREQ(c.rest, Ansi(rest).c_str()) << c.line;
  }
}

TEST(TSystem, OnlyWebAndMailAddressesAreOpened) {
  // The scheme is matched without regard to case, and only http, https and mailto appear among the
  // accepted rows. A quote inside the address rules it out even after http.
  struct {
    char const* address;
    bool web;
  } const cases[] = {
      {"http://example.com/", true},         {"HTTPS://example.com/a?b=c", true},
      {"mailto:someone@example.com", true},  {"C:\\Windows\\notepad.exe", false},
      {"file:///C:/Windows/win.ini", false}, {"javascript:alert(1)", false},
      {"http://x\" -evil", false},           {"", false},
  };
  for (auto const& c : cases)
    EXPECT_EQ(c.web, TSystem::IsWebAddress(c.address)) << c.address;
  EXPECT_FALSE(TSystem::GoToWebSite("C:\\Windows\\notepad.exe"));
  EXPECT_FALSE(TSystem::GoToWebSite(nullptr));
}

TEST(TSystem, VersionTextsAreQuestionMarksUntilAnnounced) {
  // This must run before any NotifyVersion in the process, because the announced texts are kept.
  // Afterwards 0, 1 and 2 follow the argument order, and 3 still gives the question mark.
  EXPECT_STREQ("?", TSystem::GetVersionText(1));
  TSystem::NotifyVersion("Carvossa", "2.0", "beta");
  EXPECT_STREQ("Carvossa", TSystem::GetVersionText(0));
  EXPECT_STREQ("2.0", TSystem::GetVersionText(1));
  EXPECT_STREQ("beta", TSystem::GetVersionText(2));
  EXPECT_STREQ("?", TSystem::GetVersionText(3));
}

TEST(TSystem, MailWithoutAClientFailsAtOnce) {
  // The system's MAPI stub would ask the user in a message box; without a
  // registered client Send must answer false at once instead.
  HKEY key = nullptr;
  // Writing under HKEY_LOCAL_MACHINE usually needs elevated rights, so a refusal skips the test
  // instead of failing it.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", 0, KEY_READ | KEY_WRITE, &key) !=
      ERROR_SUCCESS)
    GTEST_SKIP() << "the mail client key cannot be changed here";
  char saved[512] = "";
  // One byte is held back so that the zero-filled buffer stays terminated even if the stored text
  // has no terminator.
  DWORD size = sizeof saved - 1;
  DWORD type = 0;
  bool const hadValue = RegQueryValueExA(key, nullptr, nullptr, &type,
                                         reinterpret_cast<BYTE*>(saved), &size) == ERROR_SUCCESS;
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<BYTE const*>(""), 1);
  EXPECT_FALSE(TEmail::HasMailClient());
  TEmail mail;
  mail.m_toAddresses.Append("someone@example.com");
  mail.m_subject = "Subject";
  TEmail copy(mail);
  // Sending from the copy also covers copying: the recipient must have come along and still be
  // there after the failed send.
  EXPECT_FALSE(copy.Send());
  EXPECT_EQ(1, copy.m_toAddresses.GetNumBusySlots());
  // The query left the type and byte count in these variables, so the old value goes back exactly;
  // if there was none, the value is deleted instead of left empty.
  if (hadValue)
    RegSetValueExA(key, nullptr, 0, type, reinterpret_cast<BYTE const*>(saved), size);
  else
    RegDeleteValueA(key, nullptr);
  RegCloseKey(key);
}

TEST(SystemDebug, MonitorKeepsAtMost1000Characters) {
  char line[1002];
  long const args[] = {12, 34};
  FormatMonitorLine(line, "%ld-%ld", args, 2);
  EXPECT_STREQ("12-34", line);
  std::string const longText(1500, 'x');
  // C++ has no arrays of length zero, so a dummy element stands here and the count of 0 says that
  // there are no arguments.
  long const none[] = {0};
  FormatMonitorLine(line, longText.c_str(), none, 0);
  EXPECT_EQ(1000u, strlen(line));
  Monitor("a line for the debugger");
  Monitor("%ld and %ld", 1, 2);
}

TEST(SystemDebug, FlagsComeFromTheTreeBesideTheProgramReadOnce) {
  std::string const file = ProgramFolder() + "tconfig.txt";
  // The test writes and then deletes this file, so it refuses to start if one is already there.
  ASSERT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "left over: " << file;
  // Nothing of this test stays behind, whatever fails.
  struct Cleanup {
    std::string file;
    ~Cleanup() {
      DeleteFileA(file.c_str());
      ForgetDebugFlags();
    }
  } cleanup{file};

  // An earlier query may have cached flags, so they are dropped before the absent file is tried.
  ForgetDebugFlags();
  EXPECT_FALSE(IsFlagSet("On"));

  std::string const text = "Test\r\n{\r\n\tOn=1\r\n\tOff=0\r\n\tWord=yes\r\n\tMinus=-2\r\n"
                           "\tg\r\n\t{\r\n\t\tDeep=1\r\n\t}\r\n}\r\n";
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  // The file was opened without sharing, so it must be closed before the flag reader can open it.
  CloseHandle(h);

  // The absent file was remembered.
  EXPECT_FALSE(IsFlagSet("On"));
  ForgetDebugFlags();
  // A flag is set when its value is a number other than zero, so -2 counts while 0 and "yes" do
  // not. Names are matched with case and only at the top level: Deep lies inside g, and g itself
  // is a group without a value.
  struct Case {
    char const* name;
    bool set;
  } const cases[] = {{"On", true},    {"Minus", true}, {"Off", false},
                     {"Word", false}, {"Deep", false}, {"g", false},
                     {"on", false},   {"None", false}, {"", false}};
  for (Case const& c : cases)
    EXPECT_EQ(IsFlagSet(c.name), c.set) << c.name;
  EXPECT_FALSE(IsFlagSet(nullptr));

  // Kept for the rest of the run, until forgotten.
  DeleteFileA(file.c_str());
  EXPECT_TRUE(IsFlagSet("On"));
  ForgetDebugFlags();
  EXPECT_FALSE(IsFlagSet("On"));
}

TEST(SystemDebug, HardTraceCreatesNumberedFiles) {
  std::string const folder = ProgramFolder() + "System";
  CreateDirectoryA(folder.c_str(), nullptr);
  ASSERT_TRUE(HardTrace("step"));
  ASSERT_TRUE(HardTrace("next"));
  WIN32_FIND_DATAA data;
  int found = 0;
  HANDLE find = FindFirstFileA((folder + "\\*-*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string const name = data.cFileName;
      // Both endings are five characters long; asking for more than five means something must
      // stand before the dash.
      if (name.size() > 5 &&
          (name.substr(name.size() - 5) == "-step" || name.substr(name.size() - 5) == "-next"))
        ++found;
      DeleteFileA((folder + "\\" + name).c_str());
    } while (FindNextFileA(find, &data));
    // An open search can keep the folder in use, so it is closed before the folder is removed.
    FindClose(find);
  }
  RemoveDirectoryA(folder.c_str());
  EXPECT_EQ(2, found);
}
