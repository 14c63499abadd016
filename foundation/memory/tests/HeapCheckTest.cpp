// The heap check, switched on by BASCOR_HEAP_CHECK for a whole process: a
// write into a freed block and a second free stop the process with the
// block (for a write, also what it held when freed) on its error output;
// without the switch the same faults pass unseen (the second free only
// counted), as they always did.
#include "foundation/tests/TestData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct TOutcome {
  DWORD ExitCode;
  std::string ErrorOutput;
};

// Runs the heap check program with the mode, the switch set as given, and
// collects its error output.
TOutcome RunHeapCheckProgram(char const* mode, char const* check) {
  std::string const errors = ProgramFolder() + "HeapCheckProgram-" + mode + ".err";
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE const file = CreateFileA(errors.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot write " << errors;
    return {0, ""};
  }
  std::string command = "\"" + ProgramFolder() + "HeapCheckProgram.exe\" " + mode;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = file;
  startup.hStdError = file;
  PROCESS_INFORMATION process = {};
  // The child reads the switch from the environment it inherits.
  SetEnvironmentVariableA("BASCOR_HEAP_CHECK", check);
  BOOL const started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  SetEnvironmentVariableA("BASCOR_HEAP_CHECK", nullptr);
  CloseHandle(file);
  if (!started) {
    ADD_FAILURE() << "cannot start " << command;
    return {0, ""};
  }
  DWORD code = 0;
  if (!FinishTestProcess(process, code)) {
    ADD_FAILURE() << "the heap check program did not end";
  }
  std::ifstream in(errors, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  in.close();
  DeleteFileA(errors.c_str());
  return {code, text.str()};
}

bool Contains(std::string const& text, char const* part) {
  return text.find(part) != std::string::npos;
}

} // namespace

TEST(HeapCheck, AWriteIntoAFreedBlockStopsTheProcessWhenTheBlockComesBack) {
  TOutcome const checked = RunHeapCheckProgram("write", "1");
  EXPECT_EQ(0xC000001Du, checked.ExitCode) << "stopped by the check, not by the fault";
  EXPECT_TRUE(Contains(checked.ErrorOutput, "written after its free")) << checked.ErrorOutput;
  // The written byte is named: 40 bytes in, in the line from byte 32.
  EXPECT_TRUE(Contains(checked.ErrorOutput, "bytes from 32: fb fb fb fb fb fb fb fb 07 fb"))
      << checked.ErrorOutput;
  // And what the block held when it was freed ("held").
  EXPECT_TRUE(Contains(checked.ErrorOutput, "it held when freed: 68 65 6c 64"))
      << checked.ErrorOutput;

  for (char const* off : {"", "0"}) {
    TOutcome const unchecked = RunHeapCheckProgram("write", off);
    EXPECT_EQ(0u, unchecked.ExitCode) << "switch \"" << off << "\"";
    EXPECT_EQ("", unchecked.ErrorOutput);
  }
}

TEST(HeapCheck, ASecondFreeStopsTheProcessAtTheSecondFree) {
  TOutcome const checked = RunHeapCheckProgram("twice", "1");
  EXPECT_EQ(0xC000001Du, checked.ExitCode) << "stopped by the check, not by the fault";
  EXPECT_TRUE(Contains(checked.ErrorOutput, "freed a second time")) << checked.ErrorOutput;

  TOutcome const unchecked = RunHeapCheckProgram("twice", "");
  EXPECT_EQ(0u, unchecked.ExitCode) << "refused and counted, as without the check";
  EXPECT_EQ("", unchecked.ErrorOutput);
}

TEST(HeapCheck, AProgramWithoutFaultsRunsThroughWithTheCheck) {
  TOutcome const checked = RunHeapCheckProgram("clean", "1");
  EXPECT_EQ(0u, checked.ExitCode);
  EXPECT_EQ("", checked.ErrorOutput);
}
