// Test data of the tagged streams: the hand-written golden and damaged blocks
// under foundation/persistence/tests/data, found through CARVOSSA_TEST_DATA
// (the source tree as a Unix path, reached from Wine through drive Z:).
#ifndef FOUNDATION_PERSISTENCE_TESTS_TAGGEDTESTDATA_H
#define FOUNDATION_PERSISTENCE_TESTS_TAGGEDTESTDATA_H

#include "foundation/persistence/TTaggedStream.h"
#include "foundation/tests/FuzzMutation.h"
#include "foundation/tests/TestData.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The field change of the fuzz passes over tagged blocks: a 4-aligned field
// gets a value that points at other nodes, at itself, past the end or nowhere.
inline void PutTellingOffset(FuzzBytes& bytes, TRandom& random) {
  auto const size = static_cast<std::uint32_t>(bytes.size());
  std::uint32_t const at = random.Below(size / 4) * 4;
  std::uint32_t const choices[] = {
      0, random.Below(size / 4) * 4, at, size, size - 1, 0xFFFFFFFFu, 0x80000000u, random.Next()};
  PutField(bytes, at, choices[random.Below(8)], 4);
}

// Bytes placed so that the last one is followed by a page without access:
// reading or writing one byte past them faults.
class TGuardedBlock {
public:
  // Room for at least `room` bytes, whole pages of it.
  explicit TGuardedBlock(std::size_t room = 1) : m_pages(nullptr), m_page(0), m_room(0) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    m_page = info.dwPageSize;
    m_room = (room + m_page - 1) / m_page * m_page;
    m_pages = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, m_room + m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (m_pages) {
      VirtualProtect(m_pages + m_room, m_page, PAGE_NOACCESS, &old);
    }
  }
  ~TGuardedBlock() { VirtualFree(m_pages, 0, MEM_RELEASE); }
  TGuardedBlock(TGuardedBlock const&) = delete;
  TGuardedBlock& operator=(TGuardedBlock const&) = delete;
  bool IsValid() const { return m_pages != nullptr; }
  void* Fill(std::vector<unsigned char> const& bytes) {
    unsigned char* start = End(bytes.size());
    if (!bytes.empty()) {
      std::memcpy(start, bytes.data(), bytes.size());
    }
    return start;
  }
  // The last size bytes before the page without access.
  unsigned char* End(std::size_t size) { return m_pages + m_room - size; }

private:
  unsigned char* m_pages;
  std::size_t m_page;
  std::size_t m_room;
};

#endif
