// Test data of the tagged streams: the hand-written golden and damaged blocks
// under foundation/persistence/tests/data, found through CARVOSSA_TEST_DATA
// (the source tree as a Unix path, reached from Wine through drive Z:).
#ifndef FOUNDATION_PERSISTENCE_TESTS_TAGGEDTESTDATA_H
#define FOUNDATION_PERSISTENCE_TESTS_TAGGEDTESTDATA_H

#include "foundation/tests/TestData.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

inline std::string TestDataPath(char const* name) {
  return SourceTreePath(std::string("foundation/persistence/tests/data/") + name);
}

// The file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> ReadTestFile(char const* name) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(TestDataPath(name).c_str(), "rb");
  if (!file) {
    return bytes;
  }
  unsigned char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  std::fclose(file);
  return bytes;
}

#endif
