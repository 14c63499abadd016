// The record that the tests' stand-in for the outside system-information
// library keeps: what its entry was called with, and what it answers. The
// tests reach it through the library's entry "SystemInfoTest_Record".
#ifndef PROGRAM_SHELL_TESTS_SYSTEMINFOTESTLIBRARY_H
#define PROGRAM_SHELL_TESTS_SYSTEMINFOTESTLIBRARY_H

#include <cstdint>

struct TSystemInfoTestRecord {
  std::int32_t Calls;
  std::int32_t What;
  // The patterns of the last call, each ended by a new line.
  char Patterns[1024];
  // The answer of the next calls: null when AnswerNull is set, else Answer,
  // or "Test system report" while Answer is empty.
  std::int32_t AnswerNull;
  char Answer[256];
};

using TSystemInfoTestRecordEntry = TSystemInfoTestRecord*(__cdecl*)();
constexpr char kSystemInfoTestRecordEntry[] = "SystemInfoTest_Record";
constexpr char kSystemInfoTestDefaultAnswer[] = "Test system report";

#endif
