// One exported procedure for the module tests to find by name.
extern "C" __declspec(dllexport) int VersionedTestValue() {
  return 42;
}
