// The early start-up sets process-wide state, so its tests start the probe
// program (StartupProbe.cpp) and read back what it reports; the command-line
// and copy-data functions are plain and run here.
#include "framework/docview/VeryFirstInit.h"

#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "framework/base/UvelleMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The helpers below set and read values under this key in HKEY_CURRENT_USER. ClearProbeRegistry
// deletes the tree two levels higher, at Software\CarvossaTests, so a change to the start of this
// path must be made there too.
char const kProbeKey[] = "Software\\CarvossaTests\\StartupProbe\\General";

// Runs one probe program for the life of the object, which owns both process handles and the
// report file. The constructor returns while the probe may still be running: call WaitFor or
// Finish before relying on what Lines or Values give.
struct TProbe {
  PROCESS_INFORMATION Process{};
  std::string OutFile;

  explicit TProbe(std::string const& arguments) {
    static int counter = 0;
    // Process id and counter together keep the reports of two probes apart, which matters when a
    // first and a second start are alive at once.
    OutFile = ProgramFolder() + "probe-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++counter) + ".txt";
    // Process ids come round again, so a file left by an earlier run could otherwise be taken for
    // this probe's report.
    DeleteFileA(OutFile.c_str());
    // The child gets a copy of this process's environment when it is created, so the variable must
    // be set before CreateProcessA. Setting it again for the next probe does not disturb one that
    // already runs.
    SetEnvironmentVariableA("STARTUP_PROBE_OUT", OutFile.c_str());
    std::string const program = ProgramFolder() + "UvelleStartupProbe.exe";
    // The quotes keep a program path with blanks in one piece, so the arguments start where they
    // should.
    std::string command = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &Process)) {
      // The ASSERT macros return from the function and cannot be used in a constructor, so the
      // failure is only recorded. The test goes on with a null process handle, which the
      // destructor checks for.
      ADD_FAILURE() << "the probe did not start";
    }
  }
  ~TProbe() {
    if (Process.hProcess) {
      // After Finish the process has normally ended and this returns at once. It matters when a
      // failed ASSERT leaves a test early: a probe still running gets 20 seconds and is then
      // ended, so it cannot stay behind and influence the next test.
      if (WaitForSingleObject(Process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(Process.hProcess, 1);
      }
      CloseHandle(Process.hProcess);
      CloseHandle(Process.hThread);
    }
    DeleteFileA(OutFile.c_str());
  }
  // Waits for the probe to end; its exit code.
  DWORD Finish() {
    // The handles stay open here, because the exit code is read through one of them and the
    // destructor waits on it again before closing both.
    if (WaitForSingleObject(Process.hProcess, 20000) != WAIT_OBJECT_0) {
      TerminateProcess(Process.hProcess, 1);
      ADD_FAILURE() << "the probe did not end";
    }
    DWORD code = 0;
    GetExitCodeProcess(Process.hProcess, &code);
    return code;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    // The file is opened anew on each call, so lines that a running probe has added since the last
    // call are seen. A file that does not exist yet gives an empty list.
    std::ifstream in(OutFile);
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }
  std::map<std::string, std::string> Values() const {
    std::map<std::string, std::string> values;
    for (std::string const& line : Lines()) {
      // Only the first '=' separates, so a value such as "a.txt|SL=100" keeps its own signs.
      // Without any '=' the position is npos and npos + 1 is 0, so the whole line becomes both key
      // and value. A repeated key keeps its last value.
      std::size_t const eq = line.find('=');
      values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }
  // Waits until the probe has reported the key.
  bool WaitFor(char const* key) const {
    // 1000 rounds of 20 ms give the probe at least 20 seconds. A key that never comes ends in
    // false instead of a test that hangs.
    for (int i = 0; i < 1000; ++i) {
      if (Values().count(key)) {
        return true;
      }
      Sleep(20);
    }
    return false;
  }
};

void SetProbeRegistry(char const* value, DWORD data) {
  HKEY key = nullptr;
  // The call also creates the missing parent keys, so it works right after ClearProbeRegistry. A
  // failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kProbeKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, value, 0, REG_DWORD, reinterpret_cast<BYTE const*>(&data), sizeof data);
  RegCloseKey(key);
}

DWORD GetProbeRegistry(char const* value) {
  // A missing value leaves this 0, so a caller cannot tell it from a stored 0.
  DWORD data = 0;
  DWORD size = sizeof data;
  RegGetValueA(HKEY_CURRENT_USER, kProbeKey, value, RRF_RT_REG_DWORD, nullptr, &data, &size);
  return data;
}

void ClearProbeRegistry() {
  // The result is ignored because the key is often absent, as in the first SetUp on a machine.
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\CarvossaTests");
}

// A string file of the given texts in the foundation's table format.
void WriteStringFile(std::string const& path,
                     std::vector<std::pair<std::uint32_t, std::string>> const& texts) {
  // Eight bytes of header with the count at byte 4, then eight bytes per text for its id and its
  // offset from the start of the file, then the texts, each ended by a zero. One text "Deutsch"
  // gives a table of 16 bytes, the offset 16 and a file of 24 bytes.
  std::string table(8 + 8 * texts.size(), '\0');
  std::string data;
  auto put = [&](std::size_t at, std::uint32_t value) { std::memcpy(&table[at], &value, 4); };
  put(4, static_cast<std::uint32_t>(texts.size()));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    put(8 + 8 * i, texts[i].first);
    // The offset must be taken before the text is appended, since it is the present end of the
    // data.
    put(12 + 8 * i, static_cast<std::uint32_t>(table.size() + data.size()));
    data += texts[i].second;
    data += '\0';
  }
  // The temporary stream is closed at the end of this statement, so the file is complete before a
  // probe is started. Binary mode keeps a byte 10 in the table from growing into two.
  std::ofstream(path, std::ios::binary) << table << data;
}

std::string Narrow(TString<unsigned short> const& text) {
  // The converted string lives until the end of the return statement, long enough for std::string
  // to copy its characters.
  return TString<char>(text.c_str()).c_str();
}

// The arguments are taken by value because argv needs writable characters. The pointers stay valid
// as the vector is not changed afterwards. Unlike the argv of main, this one has no null pointer
// at its end, so the count alone bounds it.
std::string Build(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  return Narrow(BuildCommandLineDocumentName(static_cast<int>(argv.size()), argv.data()));
}

// Gives each test an empty probe key and a folder of its own with one small file in it.
class EarlyInitTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Cleared here as well as in TearDown, because a run that was broken off leaves its values
    // behind and they would steer the next probe.
    ClearProbeRegistry();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    Folder = std::string(temp) + "EarlyInit" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(Folder.c_str(), nullptr);
    // The lower-case name matters: tests pass B.TXT and expect this spelling back.
    File = Folder + "\\b.txt";
    std::ofstream(File) << "b";
  }
  void TearDown() override {
    // The file goes first, as RemoveDirectoryA removes only an empty folder.
    DeleteFileA(File.c_str());
    RemoveDirectoryA(Folder.c_str());
    ClearProbeRegistry();
  }
  std::string Folder;
  std::string File;
};

// A region is a start and a length, and its last position is start + length - 1: 100,50 ends at
// 149. So 2147483647,1 just fits, while 2,2147483647 would end at 2147483648 and is dropped. Cut
// to 32 bits, 4294967297 would pass for 1. A dropped region still leaves the document name.
TEST_F(EarlyInitTest, CommandLineGivesTheDocumentString) {
  std::string const upper = Folder + "\\B.TXT";
  struct {
    std::vector<std::string> arguments;
    std::string expected;
  } const cases[] = {
      {{"prog", File, "/REGION:100,50"}, File + "|SL=100 |SR=149 |CRS=100"},
      {{"prog", File, "/REGION:100,0"}, File},
      {{"prog", File, "/REGION:100"}, File},
      // Only the first two arguments count once a region is given.
      {{"prog", File, "/REGION:7,1", "more"}, File + "|SL=7 |SR=7 |CRS=7"},
      // Numbers from outside never wrap: a region whose end passes the
      // largest 32-bit position, a number past it or a sign is no region.
      {{"prog", File, "/REGION:2147483647,1"},
       File + "|SL=2147483647 |SR=2147483647 |CRS=2147483647"},
      {{"prog", File, "/REGION:2147483647,5"}, File},
      {{"prog", File, "/REGION:1,2147483647"}, File + "|SL=1 |SR=2147483647 |CRS=1"},
      {{"prog", File, "/REGION:2,2147483647"}, File},
      {{"prog", File, "/REGION:4294967297,1"}, File},
      {{"prog", File, "/REGION:10,4294967296"}, File},
      {{"prog", File, "/REGION:-5,3"}, File},
      {{"prog", File, "/REGION:5,-3"}, File},
      // The file system's name replaces the one typed.
      {{"prog", upper}, File},
      {{"prog", "  " + File + "\t"}, File},
      {{"prog", "|_NR_"}, "_NR_"},
      {{"prog", " \t|_NR_ "}, "_NR_"},
      {{"prog", Folder + "\\missing.txt"}, ""},
      {{"prog"}, ""},
      {{"prog", "nothing", "here"}, ""},
      {{"prog", ":b.txt"}, ""},
      // Later arguments become the options: one with '|' as it is, any
      // other after a blank; no region options then.
      {{"prog", File, "|X=1"}, File + "|X=1"},
      {{"prog", File, "opt", "|Y=2"}, File + "| opt|Y=2"},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(Build(c.arguments), c.expected) << c.arguments.back();
  }
}

// A record is accepted only with the tag 0. Its text ends at the byte count or at the first zero,
// whichever comes first, and a count above 0 needs a pointer.
TEST_F(EarlyInitTest, CopyDataIsCheckedBeforeItIsRead) {
  char text[] = "C:\\a\\b.txt";
  // Read with a count of 3, so a 'd' in the result would show that the reader went past the count.
  char unterminated[] = {'a', 'b', 'c', 'd'};
  char withZero[] = {'a', 'b', 0, 'c'};
  struct {
    ULONG_PTR dwData;
    DWORD cbData;
    void* lpData;
    bool ok;
    char const* expected;
  } const cases[] = {
      {0, sizeof text, text, true, "C:\\a\\b.txt"},
      {1, sizeof text, text, false, ""},
      {0, 3, unterminated, true, "abc"},
      {0, sizeof withZero, withZero, true, "ab"},
      {0, 0, nullptr, true, ""},
      {0, 0, text, true, ""},
      {0, 4, nullptr, false, ""},
  };
  for (auto const& c : cases) {
    COPYDATASTRUCT data{c.dwData, c.cbData, c.lpData};
    // The old content shows that a refused record also empties the target instead of leaving it
    // alone.
    TString<char> read("stale");
    EXPECT_EQ(ReadCopyDataText(&data, read), c.ok) << c.dwData << " " << c.cbData;
    EXPECT_STREQ(read.c_str(), c.expected);
  }
  TString<char> read;
  EXPECT_FALSE(ReadCopyDataText(nullptr, read));
}

// A copy-data record of another process ends where it says: each text ends
// right before a page that may not be touched, cut anywhere and mutated.
TEST_F(EarlyInitTest, CopyDataTextsAreReadInsideTheirRecord) {
  TGuardedBlock guarded;
  ASSERT_TRUE(guarded.IsValid());
  std::string const golden = "C:\\a\\b.txt|SL=1 |SR=2 |CRS=1";
  // The fixed seed repeats the same 3000 records in each run, so a failure can be reproduced.
  TRandom random(20261216);
  for (int i = 0; i < 3000; ++i) {
    std::vector<unsigned char> bytes(golden.begin(), golden.end());
    // The + 1 lets the full length be drawn too; a draw of 0 gives an empty record.
    bytes.resize(random.Below(static_cast<std::uint32_t>(bytes.size()) + 1));
    if (!bytes.empty() && random.Below(2)) {
      bytes[random.Below(static_cast<std::uint32_t>(bytes.size()))] =
          static_cast<unsigned char>(random.Next());
    }
    COPYDATASTRUCT data{0, static_cast<DWORD>(bytes.size()), guarded.Fill(bytes)};
    TString<char> read;
    ASSERT_TRUE(ReadCopyDataText(&data, read));
    // This must stop the test before the comparison below, which would otherwise read past the end
    // of bytes. The length may be smaller than the record, since a mutated byte can be a zero that
    // ends the text early.
    ASSERT_LE(read.GetLength(), bytes.size());
    EXPECT_EQ(std::memcmp(read.c_str(), bytes.data(), read.GetLength()), 0);
  }
}

// The part before the first dot decides, without regard to case or to blanks around it: "PRN .txt"
// is a device, "a.CON" is not. COM and LPT need exactly one digit after them, so "COM" and "COM12"
// are ordinary names.
TEST_F(EarlyInitTest, DeviceNamesAreKnownWhateverFollowsTheirFirstDot) {
  struct {
    char const* Name;
    bool Device;
  } const cases[] = {
      {"CON", true},       {"con.tst", true},  {"CON.a.tst", true},    {"nul.x.y", true},
      {"COM1.....", true}, {"lpt1.a.b", true}, {"Aux", true},          {"PRN .txt", true},
      {" nul", true},      {"clock$.x", true}, {"CONIN$", true},       {"conout$.log", true},
      {"COM9", true},      {"CON.", true},     {"console.tst", false}, {"COM", false},
      {"COM12", false},    {"COMA", false},    {"xCON", false},        {".CON", false},
      {"a.CON", false},    {"", false},        {"LPT", false},         {"nul_x.y", false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(IsDeviceName(c.Name), c.Device) << "\"" << c.Name << "\"";
  }
  EXPECT_FALSE(IsDeviceName(nullptr));
}

// The texts of the English string file that the build made, by id.
std::map<int, std::string> EnglishTexts() {
  std::ifstream in(ProgramFolder() + "system\\EnglishKv.str", std::ios::binary);
  std::string const file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<int, std::string> texts;
  // Shorter than the header, the file has no count to read. The function returns a value, so it
  // records the failure and gives back an empty map instead of using ASSERT.
  if (file.size() < 8) {
    ADD_FAILURE() << "no English string file";
    return texts;
  }
  std::uint32_t count = 0;
  std::memcpy(&count, &file[4], 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0;
    std::uint32_t offset = 0;
    std::memcpy(&id, &file[8 + 8 * i], 4);
    std::memcpy(&offset, &file[12 + 8 * i], 4);
    // The offset counts from the start of the file, and the copy runs to the zero that ends the
    // text.
    texts[static_cast<int>(id)] = file.c_str() + offset;
  }
  return texts;
}

// Each text of the foundation that the English string file carries is the
// foundation's built-in text, so a registered file changes nothing in English.
TEST_F(EarlyInitTest, EnglishStringFileHoldsTheFoundationsTexts) {
  // With a string table registered, GetStaticString could answer from that table, and the
  // comparison would no longer be with the built-in texts.
  ASSERT_FALSE(HasStringTable());
  std::map<int, std::string> texts = EnglishTexts();
  for (TFoundationMessage const id : kFoundationMessages) {
    ASSERT_TRUE(texts.count(id)) << id;
    EXPECT_EQ(texts[id], GetStaticString(id)) << id;
  }
}

// A named framework message without its English text would show an empty box
// or label in an English program.
TEST_F(EarlyInitTest, EveryNamedFrameworkMessageHasItsEnglishText) {
  std::map<int, std::string> texts = EnglishTexts();
  for (EUvelleMessage const id : kUvelleMessages) {
    // EXPECT lets one run list all ids that lack a text.
    EXPECT_TRUE(texts.count(id) && !texts[id].empty()) << id;
  }
  // The check above passes even if texts are attached to the wrong ids; these samples tie some ids
  // to their exact words.
  struct {
    EUvelleMessage Id;
    char const* Text;
  } const samples[] = {
      {kMsgUnsupportedPlatform, "This program does not run on this version of Windows."},
      {kYesNoButtonsMessage, "((&Yes|&No))"},
      {kMsgInfoSize, "Size"},
      {kMsgAllFilesCaption, "All files"},
      {kExitCaptionMessage, "E&xit"},
  };
  for (auto const& s : samples) {
    EXPECT_EQ(texts[s.Id], s.Text) << s.Id;
  }
}

// The first probe stays alive while two others start. Each later one reports init 0 and ends with
// exit code 0, and only the one with arguments makes the first report copy data.
TEST_F(EarlyInitTest, SecondStartHandsItsDocumentToTheFirst) {
  TProbe first("first");
  // The report is written while the probe runs, so the values may be read only after this key has
  // appeared.
  ASSERT_TRUE(first.WaitFor("ready"));
  auto values = first.Values();
  EXPECT_EQ(values["init"], "1");
  EXPECT_EQ(values["localized"], "EnglishRsc_Kv.dll");
  EXPECT_EQ(values["common"], "CommonRsc_Kv.dll");
  EXPECT_EQ(values["text19020"], "This program does not run on this version of Windows.");
  EXPECT_EQ(values["bound"], "1");
  EXPECT_EQ(values["richedit"], "1");

  {
    // The quotes keep a temporary folder with blanks in one argument. The name is typed in upper
    // case, yet the document that arrives must carry the file's own spelling.
    TProbe second("second \"" + Folder + "\\B.TXT\" /REGION:100,50");
    EXPECT_EQ(second.Finish(), 0u);
    EXPECT_EQ(second.Values()["init"], "0");
    EXPECT_EQ(second.Values()["richedit"], "0") << "a second start loads no rich edit";
  }
  ASSERT_TRUE(first.WaitFor("copydata"));
  // Region 100,50 ends at 100 + 50 - 1 = 149. The size expected in the report is one more than the
  // length, for the closing zero.
  std::string const document = File + "|SL=100 |SR=149 |CRS=100";
  // The sender waited for the answer: the line is there once it ended.
  EXPECT_EQ(first.Values()["copydata"],
            "1|0|0|" + std::to_string(document.size() + 1) + "|" + document);

  // Without arguments the running instance gets nothing.
  std::size_t const before = first.Lines().size();
  {
    TProbe second("second");
    EXPECT_EQ(second.Finish(), 0u);
    EXPECT_EQ(second.Values()["init"], "0");
  }
  // Any message to the first instance would have been reported as a further line. Comparing the
  // counts is enough, since the second start has ended by now.
  EXPECT_EQ(first.Lines().size(), before);
  HWND const main = FindWindowA("UvelleProbeMain", nullptr);
  ASSERT_NE(main, nullptr);
  // The first probe runs until its window is closed. Without this message Finish would wait its 20
  // seconds and end it by force.
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Finish(), 0u);
  EXPECT_TRUE(first.Values().count("closed"));
}

// Covers a stored language no entry names, one without a resource library, and 0. For 0 the low
// ten bits of the system's locale id are expected, its primary language: 0x0409 gives 9.
TEST_F(EarlyInitTest, LanguageChoiceFallsBackToTheTablesEnd) {
  std::string const german = ProgramFolder() + "system\\ProbeGerman.str";
  WriteStringFile(german, {{19020, "Deutsch"}});
  // What the start-up answers with that language stored.
  auto probeWith = [](DWORD stored) {
    SetProbeRegistry("Language", stored);
    TProbe probe("lang");
    // The probe must have ended before its values are read, and they are copied out before the
    // destructor deletes the report.
    EXPECT_EQ(probe.Finish(), 0u) << stored;
    return probe.Values();
  };
  // A language that no entry names keeps its id and gets the last entry's files.
  auto values = probeWith(17);
  EXPECT_EQ(values["language"], "17");
  EXPECT_EQ(values["localized"], "EnglishRsc_Kv.dll");
  EXPECT_EQ(values["text19020"], "This program does not run on this version of Windows.");
  // French has no resource library: the first entry's language (German)
  // chooses the string file.
  values = probeWith(12);
  EXPECT_EQ(values["language"], "7");
  EXPECT_EQ(values["localized"], "EnglishRsc_Kv.dll");
  // Only the file written above holds this text, so it proves which string file was loaded.
  EXPECT_EQ(values["text19020"], "Deutsch");
  // A stored 0 means the system's language.
  EXPECT_EQ(probeWith(0)["language"],
            std::to_string(static_cast<int>(GetSystemDefaultLCID() & 0x3FF)));
  // The EXPECT checks do not leave the test, so this line is reached even after a failure and the
  // file cannot affect later probes.
  DeleteFileA(german.c_str());
}

TEST_F(EarlyInitTest, RefusedStringFileThrows) {
  // The count written below is 0x40 = 64, which would need 8 + 64 x 8 = 520 bytes, but the file
  // has 11. The length is passed to std::string because the text holds zeros and would otherwise
  // end at once.
  std::string const damaged = ProgramFolder() + "system\\ProbeDamaged.str";
  // The count promises more entries than the file holds.
  std::ofstream(damaged, std::ios::binary) << std::string("\0\0\0\0\x40\0\0\0abc", 11);
  TProbe probe("damaged");
  EXPECT_EQ(probe.Finish(), 3u);
  auto values = probe.Values();
  // Asked with count, because the index operator would add the missing key.
  EXPECT_EQ(values.count("init"), 0u);
  EXPECT_NE(values["exception"].find(GetStaticString(kMsgDamagedFile)), std::string::npos);
  DeleteFileA(damaged.c_str());
}

TEST_F(EarlyInitTest, PlatformAndDisplayAreChecked) {
  std::string const caption = "UvelleStartupProbe.exe";
  unsigned const systemBox = MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
  // The box column has three meanings: "none" expects no message box, an empty string expects one
  // with any content, and other text must match caption, words and flags exactly. The line break
  // in a message is expected as a backslash and an n, which keeps the report to one line per key.
  struct {
    char const* mode;
    char const* init;
    std::string box;
  } const cases[] = {
      {"display=4:n", "0",
       caption +
           "|Your display shows fewer than 256 colours, so the program cannot look as it "
           "should.\\nDo you want to start it anyway?|" +
           std::to_string(MB_YESNO | MB_ICONEXCLAMATION | systemBox)},
      {"display=1:y", "1", ""},
      {"display=8:n", "1", "none"},
      {"platform", "0",
       caption + "|This program does not run on this version of Windows.|" +
           std::to_string(MB_ICONSTOP | systemBox)},
  };
  for (auto const& c : cases) {
    TProbe probe(c.mode);
    EXPECT_EQ(probe.Finish(), 0u);
    auto values = probe.Values();
    EXPECT_EQ(values["init"], c.init) << c.mode;
    if (c.box == "none") {
      EXPECT_EQ(values.count("box"), 0u) << c.mode;
    } else if (!c.box.empty()) {
      EXPECT_EQ(values["box"], c.box) << c.mode;
    } else {
      EXPECT_EQ(values.count("box"), 1u) << c.mode;
    }
  }
}

// Days count the simple way, every year 365 days: 2026-03-01 is day
// 365 x 2026 + 59 = 739549, and 2024-02-01 to 2024-03-03 is 30 days (31 in
// the calendar), so the stored day stays.
TEST_F(EarlyInitTest, PeriodFollowsTheStoredDay) {
  // On day 739549 a stored 739520 is 29 days old and stays, with period 2; 739518 is 31 days old,
  // so the period becomes 3 and today's day is stored. The third case is exactly 30 days and still
  // stays.
  struct TCase {
    char const* Today;
    DWORD Stored;
    char const* Period;
    DWORD StoredAfter;
  };
  for (TCase const c :
       {TCase{"2026-03-01", 739520, "2", 739520}, TCase{"2026-03-01", 739518, "3", 739549},
        TCase{"2024-03-03", 738791, "2", 738791}}) {
    SetEnvironmentVariableA("STARTUP_PROBE_DATE", c.Today);
    SetProbeRegistry("iom", c.Stored);
    TProbe probe("lang");
    // The stored day is read back from the registry below, so the probe must have ended first.
    probe.Finish();
    EXPECT_EQ(probe.Values()["period"], c.Period) << c.Today << " " << c.Stored;
    EXPECT_EQ(GetProbeRegistry("iom"), c.StoredAfter) << c.Today << " " << c.Stored;
  }
  // Passing null removes the variable, so probes started by later tests do not inherit the date.
  SetEnvironmentVariableA("STARTUP_PROBE_DATE", nullptr);
}

} // namespace
