/*
 * Checks the state that label objects share: ids, copying, equality, tagged storage and hiding by
 * condition. Written stores an object under the tag E and ReadInto restores such a block into
 * another object, which lets the storage tests use both real and deliberately damaged blocks.
 * IsEqual also compares ids, so two objects numbered separately need the same Id before they can
 * be equal. The last test works on the program's named texts instead and needs the language files.
 */
#include "program/label/LabelObjectFactory.h"
#include "program/label/TLabelObject.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/graphics/TDC.h"
#include "program/label/LabelTexts.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The least object kind: the base's state and nothing else.
class TPlainObject : public TLabelObject {
public:
  explicit TPlainObject(TRect const& r = TRect(0, 0, 0, 0)) : TLabelObject(kLabelCircleClass, r) {}
  TPlainObject(TPlainObject const& other, bool keepIds) : TLabelObject(other, keepIds) {}
  // KeepsIds turns the untyped data back into the flag for the copying constructor. The caller
  // owns the new object.
  TObject* CreateClone(void* data) const override {
    return new TPlainObject(*this, KeepsIds(data));
  }
  void Draw(TDC&, TLabelDrawContext&) override {}
  bool IsEqual(TLabelObject const& other) const override { return IsEqualBase(other); }
};

// The result is built from the stream's start and size because the block is binary and may contain
// zero bytes.
std::string Written(TLabelObject const& object) {
  TTaggedOutputStream out(true, "Test");
  object.WriteState(out, 0, "E", 0);
  out.CloseWriting();
  return std::string(out.GetStart(), out.GetSize());
}

// Taking the block by value gives the stream a writable buffer and leaves the caller's bytes
// alone. A failed assertion returns only from this helper, so the calling test still runs on.
void ReadInto(std::string block, TLabelObject& object) {
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  ASSERT_TRUE(object.RestoreState(in, 0, "E", 0));
}

TEST(LabelObject, ObjectsMadeOneAfterTheOtherHaveConsecutiveIds) {
  TPlainObject a;
  TPlainObject b;
  // This holds only while no other label object is made between the two.
  EXPECT_EQ(a.Id + 1, b.Id);
  EXPECT_EQ(b.Id, TLabelObject::GetLastId());
}

TEST(LabelObject, CloneKeepsTheIdOnlyWhenAsked) {
  TPlainObject a(TRect(10, -20, 300, -400));
  a.GroupIds = {4, 2};
  a.ConditionVariable = "ARTIST";
  a.ShowCondition = true;
  a.Locked = true;
  a.Selected = true;
  a.Hidden = true;
  a.StackMark = true;
  std::unique_ptr<TLabelObject> same(a.Clone(true));
  std::unique_ptr<TLabelObject> fresh(a.Clone(false));
  EXPECT_EQ(0, same->Compare(a, 0));
  EXPECT_TRUE(same->IsEqual(a));
  EXPECT_TRUE(same->Selected);
  // Selected travels with the clone, but Hidden and StackMark start cleared.
  EXPECT_FALSE(same->Hidden);
  EXPECT_FALSE(same->StackMark);
  EXPECT_NE(fresh->Id, a.Id);
  EXPECT_FALSE(fresh->IsEqual(a));
  // Once the id matches, equality holds, so the id was the only difference.
  fresh->Id = a.Id;
  EXPECT_TRUE(fresh->IsEqual(a));
}

TEST(LabelObject, AssignCopiesTheIdAndClearsTheMarks) {
  TPlainObject a(TRect(1, 2, 3, 4));
  a.ConditionVariable = "X";
  TPlainObject b;
  // Both marks are set first, so finding them false later proves that Assign cleared them.
  b.Hidden = b.StackMark = true;
  b.Assign(a);
  EXPECT_EQ(a.Id, b.Id);
  EXPECT_TRUE(b.IsEqual(a));
  EXPECT_FALSE(b.Hidden || b.StackMark);
}

TEST(LabelObject, EqualityComparesEveryStoredBaseAttribute) {
  TPlainObject a(TRect(0, 0, 100, -100));
  a.GroupIds = {1};
  // Each entry alters one attribute of a clone that kept its id, so a false IsEqual can only come
  // from that change.
  void (*const changes[])(TLabelObject&) = {
      [](TLabelObject& o) { o.Rect.right = 101; },
      [](TLabelObject& o) { o.ShowCondition = true; },
      [](TLabelObject& o) { o.ConditionVariable = "a"; },
      [](TLabelObject& o) { o.IsFrame = true; },
      [](TLabelObject& o) { o.Locked = true; },
      [](TLabelObject& o) { o.GroupIds = {2}; },
      [](TLabelObject& o) {
        // The first element still matches; only the length differs, which a comparison stopping at
        // the shorter list would miss.
        o.GroupIds = {1, 1};
      },
      [](TLabelObject& o) { o.ClassId = kLabelLineClass; },
  };
  for (auto change : changes) {
    std::unique_ptr<TLabelObject> b(a.Clone(true));
    change(*b);
    EXPECT_FALSE(b->IsEqual(a));
  }
}

TEST(LabelObject, StateRoundTripsWithFixedWidthRawValues) {
  // Values near a label's reach (a metre), in every byte of the record.
  TPlainObject a(TRect(-5, 7, 0x12345, -99999));
  a.GroupIds = {3, 0, 9};
  a.ConditionVariable = "TITLE";
  a.ShowCondition = true;
  a.Locked = true;
  std::string const block = Written(a);
  TPlainObject b;
  ReadInto(block, b);
  b.Id = a.Id;
  EXPECT_TRUE(b.IsEqual(a));

  TTaggedInputStream in(true, const_cast<char*>(block.data()), static_cast<long>(block.size()),
                        false);
  ASSERT_TRUE(in.MoveDown("E"));
  EXPECT_EQ(16, in.GetBinarySize("rec"));
  // A four-byte count and three four-byte ids: 4 + 3 * 4 = 16.
  EXPECT_EQ(16, in.GetBinarySize("grp"));
  unsigned char rec[16];
  in.GetBinary(rec, nullptr, 0, "rec");
  // Left, top, right and bottom, each as four bytes with the lowest first: -5 is FB FF FF FF, and
  // -99999 is 0xFFFE7961, stored as 61 79 FE FF.
  unsigned char const expected[16] = {0xFB, 0xFF, 0xFF, 0xFF, 7,    0,    0,    0,
                                      0x45, 0x23, 1,    0,    0x61, 0x79, 0xFE, 0xFF};
  EXPECT_EQ(0, std::memcmp(rec, expected, 16));
  EXPECT_EQ(kLabelCircleClass, in.GetValue(0, "id"));
}

// A raw value of the wrong size or a group count beyond its data comes from a
// damaged file: the field keeps what it held.
TEST(LabelObject, WrongSizedRawValuesLeaveTheirFields) {
  struct Case {
    char const* name;
    std::string data;
  };
  // The count says 3 but only two ids follow. The explicit length of 12 is needed because the
  // literal contains zero bytes.
  std::string const groupTooLong("\x03\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00", 12);
  std::string const groupNegative("\xFF\xFF\xFF\xFF", 4);
  // The rectangle sizes lie one byte either side of the valid 16; three zero bytes are too short
  // even for the group count.
  Case const cases[] = {
      {"rec", std::string(15, '\x01')}, {"rec", std::string(17, '\x01')}, {"grp", groupTooLong},
      {"grp", groupNegative},           {"grp", std::string(3, '\0')},
  };
  for (Case const& c : cases) {
    TTaggedOutputStream out(true, "Test");
    out.MoveDown("E");
    out.SetBinary(c.data.data(), static_cast<int>(c.data.size()), c.name);
    out.MoveUp();
    out.CloseWriting();
    TPlainObject b(TRect(1, 2, 3, 4));
    b.GroupIds = {8};
    // ReadInto expects RestoreState to succeed here too: a bad field is passed over without
    // failing the whole object.
    ReadInto(std::string(out.GetStart(), out.GetSize()), b);
    EXPECT_EQ(TRect(1, 2, 3, 4), b.Rect) << c.name << " " << c.data.size();
    ASSERT_EQ(1u, b.GroupIds.size()) << c.name;
    EXPECT_EQ(8, b.GroupIds[0]);
    EXPECT_EQ(kLabelCircleClass, b.ClassId) << "the kind keeps its class id";
  }
}

TEST(LabelObject, FactoryMakesNothingForAnUnknownClassId) {
  for (long id : {-1L, 0L, 4L, 99L, 105L}) {
    EXPECT_EQ(nullptr, CreateLabelObject(id)) << id;
  }
}

TEST(LabelObject, ShowConditionHidesWhileTheVariableIsEmpty) {
  TUserVariableSet set;
  TPlainObject a;
  a.ConditionVariable = "NoSuchVariable";
  a.EvaluateVariables(false, set);
  EXPECT_FALSE(a.Hidden) << "without the show condition nothing hides";
  a.ShowCondition = true;
  a.EvaluateVariables(false, set);
  EXPECT_TRUE(a.Hidden);
  // Hidden is still true from the previous call, so this also shows that an evaluation can clear
  // the mark.
  a.EvaluateVariables(true, set);
  EXPECT_FALSE(a.Hidden) << "show codes never hide";
}

} // namespace

namespace {

class LabelTexts : public ProgramTest::TLanguageFilesTest {};

TEST_F(LabelTexts, EveryNamedTextHasItsWording) {
  for (int i = 0; i < kNamedLabelTextCount; ++i) {
    EXPECT_STRNE("", ProgramText(kNamedLabelTexts[i])) << kNamedLabelTexts[i];
  }
  EXPECT_STREQ(ProgramText(kTextUndoChangeLabelObject),
               *ProgramTextSlot(kTextUndoChangeLabelObject))
      << "operation kinds read the bound text through its slot";
}

} // namespace
