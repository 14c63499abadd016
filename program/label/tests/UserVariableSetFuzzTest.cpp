// A short, seeded fuzz pass of the set's reader: a good preset of a set is
// mutated (bytes flipped, counts, sizes and offsets replaced by telling
// values, the block cut short) and read into a set. Reading must neither crash
// nor read outside the block, which ends right before a page that may not be
// touched; whatever it read, the set ends with its built-in variables.
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/system/TException.h"
#include "foundation/system/TModule.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Mutate(Bytes& bytes, TRandom& random) {
  int const changes = 1 + static_cast<int>(random.Below(4));
  for (int i = 0; i < changes && !bytes.empty(); ++i) {
    std::uint32_t const size = static_cast<std::uint32_t>(bytes.size());
    switch (random.Below(4)) {
    case 0:
      bytes[random.Below(size)] ^= static_cast<unsigned char>(1u << random.Below(8));
      break;
    case 1:
      bytes[random.Below(size)] = static_cast<unsigned char>(random.Next());
      break;
    case 2: {
      std::uint32_t const at = random.Below(size / 4) * 4;
      std::uint32_t const choices[] = {0,           random.Below(size / 4) * 4,
                                       at,          size,
                                       size - 1,    0xFFFFFFFFu,
                                       0x7FFFFFFFu, random.Next()};
      std::uint32_t const value = choices[random.Below(8)];
      if (at + 4 <= size) {
        std::memcpy(&bytes[at], &value, 4);
      }
      break;
    }
    default:
      bytes.resize(random.Below(size + 1));
      break;
    }
  }
}

// Room for a preset of several pages, placed so that the last byte is
// followed by a page without access: reading one byte past it faults.
class TGuardedPages {
public:
  explicit TGuardedPages(std::size_t room) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    Page = info.dwPageSize;
    Room = (room + Page - 1) / Page * Page;
    Pages = static_cast<unsigned char*>(
        VirtualAlloc(nullptr, Room + Page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    if (Pages != nullptr) {
      VirtualProtect(Pages + Room, Page, PAGE_NOACCESS, &old);
    }
  }
  ~TGuardedPages() { VirtualFree(Pages, 0, MEM_RELEASE); }
  TGuardedPages(TGuardedPages const&) = delete;
  TGuardedPages& operator=(TGuardedPages const&) = delete;
  bool IsValid() const { return Pages != nullptr; }
  void* Fill(Bytes const& bytes) {
    unsigned char* start = Pages + Room - bytes.size();
    if (!bytes.empty()) {
      std::memcpy(start, bytes.data(), bytes.size());
    }
    return start;
  }

private:
  unsigned char* Pages = nullptr;
  std::size_t Page = 0;
  std::size_t Room = 0;
};

class UserVariableSetFuzz : public ProgramTest::TLanguageFilesTest {};

} // namespace

TEST_F(UserVariableSetFuzz, MutatedPresetsNeverCrashTheReader) {
  ProgramTest::TScratchFolder folder("VariableSetFuzz");
  std::string const path = folder / "good.dat";
  TUserVariableSet good;
  good.AddBuiltInVariables();
  good.SetVariable(14, 0, TString<unsigned short>("Intro").c_str(), 0);
  good.SetGroupName(10000, "Band");
  good.Save(TFileName(path.c_str()), false, false);
  std::string const file = ProgramTest::ReadWholeFile(path);
  ASSERT_GT(file.size(), 100u);
  Bytes const golden(file.begin(), file.end());

  TRandom random(20261216);
  TGuardedPages guarded(golden.size());
  ASSERT_TRUE(guarded.IsValid());
  int read = 0;
  for (int i = 0; i < 3000; ++i) {
    Bytes bytes = golden;
    Mutate(bytes, random);
    void* block = guarded.Fill(bytes);
    TUserVariableSet set;
    try {
      TTaggedInputStream in(true, block, static_cast<long>(bytes.size()), false);
      set.RestoreState(in, 1, "pre", 0);
      ++read;
      ASSERT_GE(set.GetCount(), 55);
    } catch (AException const&) {
      // A damaged block may be refused: the preset base shows that to the user.
    }
  }
  EXPECT_GT(read, 1000);
}
