// Crashes in the way its argument names, so the tests can read the log that
// the library writes next to it and the status the process ends with: "av"
// reads through a null pointer, "code" raises an exception code that the log
// names by the system's message, "stack" recurses until the stack is gone,
// "throw" lets a C++ exception leave main and "abort" calls abort. "count"
// does not crash: it ends with 100 times its argument count plus the length
// of its second argument, so a caller can see how its command line was split.
#include "foundation/system/TSystem.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Never false; the compiler cannot know, so it keeps the recursion.
bool volatile g_deeper = true;

// Each frame keeps a page of its own alive, so the recursion cannot be turned
// into a loop and reaches the guard page after a few hundred calls.
int Recurse(int depth) {
  char volatile page[4096];
  page[depth % sizeof page] = static_cast<char>(depth);
  int const below = g_deeper ? Recurse(depth + 1) : 0;
  return below + page[(depth * 7) % sizeof page];
}

bool Is(char const* argument, char const* name) {
  return std::strcmp(argument, name) == 0;
}

} // namespace

int main(int argc, char** argv) {
  TSystem::NotifyVersion("CrashingProgram", "1.2.3", "test build");
  char const* mode = argc > 1 ? argv[1] : "av";
  if (Is(mode, "count"))
    return argc * 100 + (argc > 2 ? static_cast<int>(std::strlen(argv[2])) : 0);
  if (Is(mode, "code"))
    RaiseException(0xC0000017, 0, 0, nullptr);
  if (Is(mode, "stack"))
    return Recurse(0);
  if (Is(mode, "throw"))
    throw std::runtime_error("nobody catches this");
  if (Is(mode, "abort"))
    std::abort();
  int volatile* volatile target = nullptr;
  return *target;
}
