// Crashes in the way its argument names, so the tests can read the log that
// the library writes next to it: "av" reads through a null pointer, "code"
// raises an exception code that the log names by the system's message.
// "count" does not crash: it ends with 100 times its argument count plus the
// length of its second argument, so a caller can see how its command line
// was split.
#include "foundation/system/TSystem.h"

#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  TSystem::NotifyVersion("CrashingProgram", "1.2.3", "test build");
  if (argc > 1 && std::strcmp(argv[1], "count") == 0)
    return argc * 100 + (argc > 2 ? static_cast<int>(std::strlen(argv[2])) : 0);
  if (argc > 1 && std::strcmp(argv[1], "code") == 0)
    RaiseException(0xC0000017, 0, 0, nullptr);
  int volatile* volatile target = nullptr;
  return *target;
}
