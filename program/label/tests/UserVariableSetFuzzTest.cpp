// A short, seeded fuzz pass of the set's reader: a good preset of a set is
// mutated (bytes flipped, counts, sizes and offsets replaced by telling
// values, the block cut short) and read into a set. Reading must neither crash
// nor read outside the block, which ends right before a page that may not be
// touched; whatever it read, the set ends with its built-in variables.
#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/system/TModule.h"
#include "foundation/tests/FuzzMutation.h"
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
  MutateBytes(bytes, random, TFuzzPlan{}, &PutTellingOffset);
}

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
  TGuardedBlock guarded(golden.size());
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
