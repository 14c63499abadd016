/*
 * Checks what depends on the kind of a label unit: its default sizes and the preset folder for its
 * page layouts. An unknown kind makes the size lookup return false without writing, while the
 * folder lookup falls back to the front's folder.
 */
#include "program/label/LabelUnitKind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text must end with a zero and must not be null.
std::u16string Wide(unsigned short const* text) {
  return std::u16string(reinterpret_cast<char16_t const*>(text));
}

TEST(LabelUnitKind, DefaultSizesFollowTheUnit) {
  struct Case {
    int kind;
    TSize label;
    TSize second;
  } const cases[] = {
      {kCaseFront, TSize(1205, 1195), TSize(0, 0)},
      {kCaseBack, TSize(1380, 1178), TSize(65, 0)},
      {kDisc, TSize(1170, 380), TSize(0, 0)},
  };
  for (Case const& c : cases) {
    // Starting from -1 shows that a second size of 0 was really written.
    TLabelSizes sizes{TSize(-1, -1), TSize(-1, -1)};
    ASSERT_TRUE(GetDefaultLabelSizes(c.kind, &sizes)) << c.kind;
    EXPECT_EQ(sizes.Label, c.label) << c.kind;
    EXPECT_EQ(sizes.Second, c.second) << c.kind;
  }
}

TEST(LabelUnitKind, UnknownKindKeepsSizesAndUsesTheFrontFolder) {
  TLabelSizes sizes{TSize(7, 8), TSize(9, 10)};
  EXPECT_FALSE(GetDefaultLabelSizes(3, &sizes));
  EXPECT_FALSE(GetDefaultLabelSizes(-1, &sizes));
  EXPECT_EQ(sizes.Label, TSize(7, 8));
  EXPECT_EQ(sizes.Second, TSize(9, 10));

  EXPECT_EQ(Wide(PageLayoutPresetFolder(kCaseBack)), u"Presets\\Label\\LabelPageLayout\\CaseBack");
  EXPECT_EQ(Wide(PageLayoutPresetFolder(kDisc)), u"Presets\\Label\\LabelPageLayout\\Disk");
  for (int kind : {int(kCaseFront), 3, -1, 1000}) {
    EXPECT_EQ(Wide(PageLayoutPresetFolder(kind)), u"Presets\\Label\\LabelPageLayout\\CaseFront")
        << kind;
  }
}

} // namespace
