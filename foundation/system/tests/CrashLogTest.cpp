/*
 * Checks the crash log from both sides. The tests start a helper program that crashes in the way
 * its argument names, then compare the status it ended with and the log it left in the program
 * folder. Log naming and the treatment of breakpoint codes are checked by calling the library
 * inside the test process. Tests that start the helper share one log path, CrashingProgram.LOG, so
 * they must not run at the same time in one folder.
 */
#include "foundation/system/CrashLog.h"
#include "foundation/tests/TestData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps the carriage returns that the tests compare. A file that cannot be opened
// gives an empty string.
std::string ReadFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the crashing program with the argument and returns its exit code.
DWORD RunCrashingProgram(char const* argument) {
  // The quotes keep a program folder with blanks in one piece. The argument stays unquoted, so
  // "count xy" arrives as two arguments.
  std::string command = "\"" + ProgramFolder() + "CrashingProgram.exe\" " + argument;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "cannot start " << command;
    return 0;
  }
  DWORD code = 0;
  if (!FinishTestProcess(process, code)) {
    ADD_FAILURE() << "the crashing program did not end";
  }
  return code;
}

// compare clips the count to the text's length, so a text shorter than the prefix is unequal and
// does not throw.
bool StartsWith(std::string const& text, std::string const& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// A dot in a folder name is no extension. Label.log gets a second extension, since Label.LOG would
// name the same file where case does not count.
TEST(CrashLog, LogNameReplacesTheExtensionOrAppendsOne) {
  struct {
    char const* program;
    char const* log;
  } const cases[] = {
      {"C:\\Apps\\Label.exe", "C:\\Apps\\Label.LOG"},
      {"C:\\Apps\\Label", "C:\\Apps\\Label.LOG"},
      {"C:\\Apps\\Label.ab", "C:\\Apps\\Label.ab.LOG"},
      {"C:\\my.apps\\Label", "C:\\my.apps\\Label.LOG"},
      {"C:\\Apps\\Label.log", "C:\\Apps\\Label.log.LOG"},
  };
  for (auto const& c : cases) {
    char log[MAX_PATH];
    ASSERT_TRUE(MakeExceptionLogFileName(c.program, log, sizeof log)) << c.program;
    EXPECT_STREQ(c.log, log) << c.program;
  }
  // The log name needs 17 characters and a terminator, so 8 bytes must be refused.
  char small[8];
  EXPECT_FALSE(MakeExceptionLogFileName("C:\\Apps\\Label.exe", small, sizeof small));
}

TEST(CrashLog, LoadedLibraryLogsNextToTheProgram) {
  EXPECT_EQ(ProgramFolder() + "BascorTests.LOG", GetExceptionLogFileName());
}

TEST(CrashLog, CrashWritesTheReportAndASecondCrashReplacesIt) {
  std::string const log = ProgramFolder() + "CrashingProgram.LOG";
  DeleteFileA(log.c_str());
  // A crash must never end with status 0: a caller, or a test run, would take
  // it for a clean exit.
  EXPECT_EQ(0xC0000005u, RunCrashingProgram("av"));
  std::string const text = ReadFile(log);
  ASSERT_FALSE(text.empty()) << "no log at " << log;

  // getline cuts at the line feed only, so each expected line ends in "\r". The report opens with
  // an empty line.
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ("\r", line);
  std::getline(lines, line);
  EXPECT_EQ("=========================================================\r", line);
  std::getline(lines, line);
  EXPECT_TRUE(StartsWith(line, "Version 1.2.3 test build - ")) << line;
  std::getline(lines, line);
  EXPECT_EQ("---------------------------------------------------------\r", line);
  std::getline(lines, line);
  EXPECT_EQ("Exception code: C0000005 ACCESS_VIOLATION\r", line);
  std::getline(lines, line);
  EXPECT_TRUE(StartsWith(line, "Fault address:  ")) << line;
  EXPECT_NE(std::string::npos, line.find("CrashingProgram.exe")) << line;
  for (char const* part : {"\r\nRegisters:\r\n", "\r\nBytes at CS:EIP:\r\n", "\r\nCall stack:\r\n"})
    EXPECT_NE(std::string::npos, text.find(part)) << part;
  // The walk reaches the program's own frames (the fault is in its main).
  std::string const stack = text.substr(text.find("\r\nCall stack:\r\n"));
  // The search starts at the call stack heading because the fault address line above already holds
  // the program's name.
  EXPECT_NE(std::string::npos, stack.find("CrashingProgram.exe")) << stack;
#ifdef _WIN64
  EXPECT_NE(std::string::npos, text.find("\r\nRAX="));
#else
  EXPECT_NE(std::string::npos, text.find("\r\nEAX="));
#endif

  // The log is left in place before this run, so the missing ACCESS_VIOLATION shows that the
  // report was replaced and not appended to.
  EXPECT_EQ(0xC0000017u, RunCrashingProgram("code"));
  std::string const second = ReadFile(log);
  EXPECT_NE(std::string::npos, second.find("Exception code: C0000017 ")) << second;
  EXPECT_EQ(std::string::npos, second.find("ACCESS_VIOLATION"));
  DeleteFileA(log.c_str());
}

// A stack overflow, a C++ exception that nobody catches and abort are logged
// and end with their code as well.
TEST(CrashLog, EveryKindOfCrashIsLoggedAndEndsWithItsCode) {
  struct {
    char const* mode;
    DWORD status;
    char const* logged;
  } const cases[] = {
      {"stack", 0xC00000FD, "Exception code: C00000FD STACK_OVERFLOW\r\n"},
      {"throw", 0xE06D7363, "Exception code: E06D7363 "},
      {"abort", 0x40000015, "Exception code: 40000015 "},
  };
  std::string const log = ProgramFolder() + "CrashingProgram.LOG";
  for (auto const& c : cases) {
    // Deleting in each round keeps the log of one mode from passing for the next.
    DeleteFileA(log.c_str());
    EXPECT_EQ(c.status, RunCrashingProgram(c.mode)) << c.mode;
    std::string const text = ReadFile(log);
    EXPECT_NE(std::string::npos, text.find(c.logged)) << c.mode << ":\n" << text;
    EXPECT_NE(std::string::npos, text.find("\r\nCall stack:\r\n")) << c.mode;
  }
  DeleteFileA(log.c_str());
  // Program name, "count" and "xy" make three arguments: 3 * 100 + 2 = 302.
  EXPECT_EQ(302u, RunCrashingProgram("count xy")) << "a clean exit keeps its status";
}

TEST(CrashLog, BreakpointsAreNotReported) {
  DeleteFileA(GetExceptionLogFileName());
  CONTEXT context = {};
  EXCEPTION_RECORD record = {};
  // A hand-made record is enough here, as nothing really crashes. The old log is deleted first
  // because the check is that no file appears.
  EXCEPTION_POINTERS pointers = {&record, &context};
  for (DWORD code : {0x80000003ul, 0x80000004ul, 0xC0000025ul}) {
    record.ExceptionCode = code;
    EXPECT_EQ(1u, ExceptionLogWriter(&pointers));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(GetExceptionLogFileName()));
  }
}
