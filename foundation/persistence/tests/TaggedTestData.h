// Test data of the tagged streams: the hand-written golden and damaged blocks
// under foundation/persistence/tests/data, found through CARVOSSA_TEST_DATA
// (the source tree as a Unix path, reached from Wine through drive Z:).
#ifndef FOUNDATION_PERSISTENCE_TESTS_TAGGEDTESTDATA_H
#define FOUNDATION_PERSISTENCE_TESTS_TAGGEDTESTDATA_H

#include "foundation/persistence/TTaggedStream.h"
#include "foundation/tests/TestData.h"

#include <cstdint>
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

// The document of the golden file "values.bin": every kind of small value, a
// group, an empty binary and a wide text.
inline void WriteValuesDocument(TTaggedOutputStream& out) {
  out.SetValue(true, "b");
  out.SetValue(static_cast<short>(0x1234), "s");
  out.SetValue(7, "x", 12);
  out.SetValue(1.5, "d");
  out.SetValue("hi", "str");
  out.MoveDown("g");
  out.SetValue(5, "a");
  out.MoveUp();
  out.SetBinary("", 0, "e");
  out.SetValue(true, "abcd");
  unsigned short const wide[] = {'A', 'b', 0};
  out.SetValue(wide, "w");
}

// A small fixed generator, so that a fuzz pass is the same on every run.
class TRandom {
public:
  explicit TRandom(std::uint32_t seed) : m_state(seed) {}
  std::uint32_t Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state >> 8;
  }
  std::uint32_t Below(std::uint32_t n) { return n ? Next() % n : 0; }

private:
  std::uint32_t m_state;
};

#endif
