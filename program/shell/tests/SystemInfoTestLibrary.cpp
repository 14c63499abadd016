// A stand-in for the outside system-information library, for the tests and
// the screenshots: its entry records its arguments and answers a text made
// with the allocator it is given, or null, as the test set.
#include "program/shell/tests/SystemInfoTestLibrary.h"

#include <cstddef>
#include <cstring>

namespace {

TSystemInfoTestRecord g_record;

void Append(char const* text) {
  std::size_t const used = std::strlen(g_record.Patterns);
  std::size_t const room = sizeof g_record.Patterns - used - 1;
  std::strncat(g_record.Patterns + used, text, room);
}

} // namespace

extern "C" {

__declspec(dllexport) TSystemInfoTestRecord* __cdecl SystemInfoTest_Record() {
  return &g_record;
}

__declspec(dllexport) char* __cdecl GetSystemInformation(void*(__cdecl* allocate)(void*,
                                                                                  std::size_t),
                                                         int what, char const* const* patterns) {
  ++g_record.Calls;
  g_record.What = what;
  g_record.Patterns[0] = '\0';
  for (char const* const* p = patterns; p != nullptr && *p != nullptr; ++p) {
    Append(*p);
    Append("\n");
  }
  if (g_record.AnswerNull != 0 || allocate == nullptr) {
    return nullptr;
  }
  char const* const answer =
      g_record.Answer[0] != '\0' ? g_record.Answer : kSystemInfoTestDefaultAnswer;
  std::size_t const size = std::strlen(answer) + 1;
  auto* const text = static_cast<char*>(allocate(nullptr, size));
  if (text != nullptr) {
    std::memcpy(text, answer, size);
  }
  return text;
}
}
