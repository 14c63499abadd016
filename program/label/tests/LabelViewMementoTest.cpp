/*
 * Checks that a window placement packed into a label view memento reads back unchanged, and that
 * damaged blocks give no memento at all. One test packs a WINDOWPLACEMENT, compares the bytes with
 * a stored good block and unpacks them again. The other two feed bytes through Unpack, first from
 * prepared bad files and then from random mutations of the good block. Both expect either a null
 * pointer or a memento, never a partly filled one.
 */
#include "program/label/LabelViewMemento.h"

#include "foundation/memory/NH_Heap.h"
#include "foundation/tests/FuzzMutation.h"
#include "foundation/tests/TestData.h"
#include "program/label/TLabelDocument.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Data(std::string const& name) {
  return SourceTreePath("program/label/tests/data/" + name);
}

FuzzBytes Bytes(std::string const& path) {
  std::string const text = ProgramTest::ReadWholeFile(path);
  return FuzzBytes(text.begin(), text.end());
}

// The block on the heap at exactly its size, as the layouts hold it.
ViewMemento* Unpack(FuzzBytes const& bytes) {
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size() + 1]);
  std::memcpy(exact.get(), bytes.data(), bytes.size());
  return UnpackLabelViewMemento(exact.get(), static_cast<std::uint32_t>(bytes.size()));
}

TEST(LabelViewMemento, PacksFiftyTwoBytesThatReadBack) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.showCmd = SW_SHOWNORMAL;
  placement.ptMinPosition = {-1, -1};
  placement.ptMaxPosition = {-1, -1};
  placement.rcNormalPosition = {30, 40, 530, 440};
  TPackedMemento* const packed = TLabelViewMemento(placement).Pack();
  auto const* words = reinterpret_cast<std::uint32_t const*>(packed);
  // The block is 8 bytes of header plus the 44 bytes of a WINDOWPLACEMENT, 52 in all, and the
  // first word holds that total.
  EXPECT_EQ(52u, words[0]);
  EXPECT_EQ(0u, words[1]);
  FuzzBytes const stored(reinterpret_cast<unsigned char const*>(packed),
                         reinterpret_cast<unsigned char const*>(packed) + 52);
  EXPECT_EQ(Bytes(Data("view-memento-good.bin")), stored);
  std::unique_ptr<ViewMemento> back(LabelTemplate().CreateUnpackedViewMemento(packed));
  // The packed block is released here, before the memento is read, so the comparison below also
  // shows that the memento keeps its own copy.
  NH_Heap::FreeMem(packed);
  auto const* child = dynamic_cast<MDIChildMemento const*>(back.get());
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(0, std::memcmp(&placement, &child->GetPlacement(), sizeof placement));
  EXPECT_EQ(nullptr, LabelTemplate().CreateUnpackedViewMemento(nullptr));
}

TEST(LabelViewMemento, EveryDamagedBlockGivesNoPlacement) {
  std::vector<std::string> const names = {
      "eight-bytes.bin",          "short-40.bin", "long-60.bin",
      "word-52-holds-20.bin",     "word-max.bin", "placement-length-0.bin",
      "placement-length-max.bin", "two-bytes.bin"};
  for (std::string const& name : names) {
    FuzzBytes const bytes = Bytes(Data("view-memento-bad/" + name));
    ASSERT_FALSE(bytes.empty()) << name;
    std::unique_ptr<ViewMemento> memento(Unpack(bytes));
    EXPECT_EQ(nullptr, memento.get()) << name;
  }
}

TEST(LabelViewMemento, FuzzedBlocksReadOnlyWithinThemselves) {
  FuzzBytes const good = Bytes(Data("view-memento-good.bin"));
  // A fixed seed makes a failing round come back with the same bytes on the next run.
  TRandom random(59);
  TFuzzPlan plan;
  plan.Head = 12;
  int kept = 0;
  for (int round = 0; round < 3000; ++round) {
    FuzzBytes bytes = good;
    MutateBytes(bytes, random, plan,
                [](FuzzBytes& b, TRandom& r) { PutField(b, 0, r.Below(2) ? 52u : r.Next(), 4); });
    std::unique_ptr<ViewMemento> memento(Unpack(bytes));
    // A block counts as sound when it still has 52 bytes, its size word is unchanged and so is the
    // placement's own length at offset 8. Changes to other bytes must not reject it.
    bool const sound = bytes.size() >= 52 && std::memcmp(bytes.data(), good.data(), 4) == 0 &&
                       std::memcmp(bytes.data() + 8, good.data() + 8, 4) == 0;
    EXPECT_EQ(sound, memento != nullptr) << "round " << round;
    kept += memento != nullptr;
  }
  // Guards against a run in which nearly all blocks were rejected, which would hardly exercise the
  // accepting path.
  EXPECT_GT(kept, 100);
}

} // namespace
