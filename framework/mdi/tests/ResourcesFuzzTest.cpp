// A short, seeded fuzz pass of the readers of a module's dialog and toolbar
// resources: the golden templates and a toolbar resource are mutated (words
// flipped, entries' zeros and ordinal marks moved, cut short) and handed in as
// resources of a module image made in memory, each ending right before a page
// that may not be touched. The readers must refuse or read them, never read
// past them.
#include "foundation/tests/FuzzMutation.h"
#include "foundation/tests/TestData.h"
#include "framework/base/TXUvelle.h"
#include "framework/base/UvelleStrings.h"
#include "framework/graphics/tests/GuardedModule.h"
#include "framework/mdi/TDialogRes.h"
#include "framework/mdi/TToolbarRes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Listing(char const* name) {
  return GraphicsTest::ReadHexListing(
      SourceTreePath(std::string("framework/mdi/tests/data/") + name));
}

// Templates are words: a field is a word that means something to the
// reader (zero, the ordinal mark).
void Mutate(Bytes& bytes, TRandom& random) {
  TFuzzPlan plan;
  plan.MostChanges = 3;
  MutateBytes(bytes, random, plan, [](Bytes& b, TRandom& r) {
    std::uint16_t const words[] = {0, 0xFFFF, 0x41, static_cast<std::uint16_t>(r.Next())};
    PutField(b, r.Below(static_cast<std::uint32_t>(b.size()) / 2) * 2, words[r.Below(4)], 2);
  });
}

TEST(ResourceReadersFuzz, MutatedDialogTemplatesAndToolbars) {
  GraphicsTest::TGuardedModule module(
      {{5, 1}, {kDialogExResourceType, 2}, {kToolbarResourceType, 3}});
  ASSERT_TRUE(module.IsValid());
  Bytes const classic = Listing("classic.hex");
  Bytes const extended = Listing("extended.hex");
  // Version, button width and height, three items: 100, a separator, 101.
  Bytes const toolbar = {1, 0, 16, 0, 15, 0, 3, 0, 100, 0, 0, 0, 101, 0};
  ASSERT_FALSE(classic.empty());
  ASSERT_FALSE(extended.empty());
  TRandom random(20261216);
  int read = 0;
  int refused = 0;
  for (int i = 0; i < 4000; ++i) {
    Bytes a = classic;
    Bytes b = extended;
    Bytes t = toolbar;
    Mutate(a, random);
    Mutate(b, random);
    Mutate(t, random);
    module.Set(0, a);
    module.Set(1, b);
    module.Set(2, t);
    for (int id : {1, 2}) {
      try {
        TDialogRes res(module.Handle(), TResId(id));
        ++read;
        TRect rect;
        res.GetRect(rect);
        char buffer[64];
        for (auto which : {TDialogRes::DlgMenu, TDialogRes::DlgClass, TDialogRes::DlgCaption}) {
          int const n = res.GetText(buffer, sizeof buffer, which);
          ASSERT_GE(n, 0);
          ASSERT_LE(n, static_cast<int>(sizeof buffer));
        }
      } catch (TXUvelle const& e) {
        ASSERT_EQ(e.GetErrorCode(), static_cast<unsigned>(kDamagedDialogText));
        ++refused;
      }
    }
    // No bitmap of the toolbar's name is in the module: only the resource's
    // words are read.
    TToolbarRes res(module.Handle(), TResId(3), OwnHandle);
    int const count = res.GetCount();
    std::uint16_t const* const ids = res.GetIds();
    ASSERT_TRUE(count == 0 || ids != nullptr);
    unsigned sum = static_cast<unsigned>(res.GetWidth() + res.GetHeight());
    for (int k = 0; k < count; ++k) {
      sum += ids[k];
    }
    ::SetLastError(sum);
  }
  EXPECT_GT(read, 1000);
  EXPECT_GT(refused, 1000);
}

} // namespace
