// Where the tests find their data: the source tree named by CARVOSSA_TEST_DATA
// (a Unix path, which Wine shows under drive Z:).
#ifndef FOUNDATION_TESTS_TESTDATA_H
#define FOUNDATION_TESTS_TESTDATA_H

#include <cstdlib>
#include <string>

// The Windows path of `relative` under the source tree, e.g.
// SourceTreePath("foundation/text/tests/data/english.str").
inline std::string SourceTreePath(std::string const& relative) {
  char const* root = std::getenv("CARVOSSA_TEST_DATA");
  std::string path = root ? root : ".";
  path += "/" + relative;
  if (path[0] == '/') {
    path = "Z:" + path;
  }
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
  return path;
}

#endif
