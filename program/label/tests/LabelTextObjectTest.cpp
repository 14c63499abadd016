// Text boxes and track lists: defaults, clones, equality, style copies,
// the label file's groups with their tags and widths, the factory, and
// drawing through a label draw context into a memory bitmap.
#include "program/label/LabelObjectFactory.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelUnit.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/tests/FuzzMutation.h"
#include "framework/docview/TDocManager.h"
#include "framework/graphics/TDC.h"
#include "program/label/TUserVariableSet.h"
#include "program/label/tests/LabelTextCanvas.h"
#include "program/label/tests/LabelTextTestData.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TText = TString<unsigned short>;

// Follows text boxes and track lists through creation, copying, storing, evaluating and drawing.
// Written() turns an object into a block of tagged data and ReadInto() restores another object
// from such a block, so that a round trip can be checked with IsEqual. The Change() functions
// first move the fields away from their defaults, as a lost value would otherwise go unnoticed.
// Equality includes the object's Id, which is not restored from the block, so tests copy the Id
// across before they compare. The drawing tests hand the objects a draw context and look at pixels
// of a memory canvas.
std::string Written(TLabelObject const& object) {
  TTaggedOutputStream out(true, "Label");
  object.WriteState(out, 0, "E", 1);
  out.CloseWriting();
  return std::string(out.GetStart(), out.GetSize());
}

// Takes the block by value because the stream wants writable memory; the caller's string stays as
// it was. The result is false when the block has no group "E" with index 1.
bool ReadInto(std::string block, TLabelObject& object) {
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  return object.RestoreState(in, 0, "E", 1);
}

class LabelTextObject : public LabelTextTest::TEnglishTest {
protected:
  // Every frame value differs from a new box's default, so a copy or a read that drops one is
  // caught by the comparison.
  static void Change(TLabelBoxText& box) {
    box.Rect = TRect(100, -200, 5100, -2200);
    box.Style.SourceText = "%Title%";
    box.Style.HorizontalJustification = 1;
    box.Style.Font.lfWeight = FW_BOLD;
    // The values stand in the order border, round corners, border thickness, border colour, corner
    // size, background, background colour.
    box.Frame = TLabelTextFrame{false, true, 3, 0x0000FF, 9, false, 0x00FF00};
    box.ConditionVariable = "%Title%";
    // Ties the box's visibility to the condition variable: with an empty %Title% the box becomes
    // hidden.
    box.ShowCondition = true;
    box.GroupIds = {7};
  }
  // Does the same for lists. The two styles get different changes, so mixing them up when copying
  // or storing would show.
  static void Change(TLabelList& list) {
    list.Rect = TRect(0, -100, 9000, -6000);
    list.LineStyle.Color = 0x112233;
    list.LineStyle.DottedLeader = true;
    list.ExtraStyle.SourceText = "%TrkComment()%";
    list.ExtraStyle.Margin = 2;
    list.Frame = TLabelTextFrame{true, true, 2, 0x00FF00, 4, true, 0xEEEEEE};
    list.FirstTrack = 3;
    list.LastTrack = 12;
  }
};

TEST_F(LabelTextObject, NewBoxesAndListsHaveTheirDefaults) {
  TLabelBoxText const box(TRect(0, 0, 100, -100));
  EXPECT_EQ(box.ClassId, kLabelBoxTextClass);
  EXPECT_TRUE(box.Style.IsEqual(TLabelTextStyle()));
  EXPECT_TRUE(box.Frame.IsEqual(TLabelTextFrame{true, false, 1, 0, 5, true, 0xFFFFFF}));
  TLabelList const list(TRect(0, 0, 100, -100));
  EXPECT_EQ(list.ClassId, kLabelListClass);
  EXPECT_TRUE(list.LineStyle.IsEqual(TLabelTextStyle()));
  EXPECT_TRUE(list.ExtraStyle.IsEqual(TLabelTextStyle()));
  EXPECT_TRUE(list.Frame.IsEqual(TLabelTextFrame{false, false, 1, 0, 5, false, 0xFFFFFF}));
  EXPECT_EQ(list.FirstTrack, 1);
  EXPECT_EQ(list.LastTrack, 99);
}

TEST_F(LabelTextObject, TheFactoryMakesBothTextKinds) {
  std::unique_ptr<TLabelObject> box(CreateLabelObject(kLabelBoxTextClass));
  std::unique_ptr<TLabelObject> list(CreateLabelObject(kLabelListClass));
  ASSERT_NE(dynamic_cast<TLabelBoxText*>(box.get()), nullptr);
  ASSERT_NE(dynamic_cast<TLabelList*>(list.get()), nullptr);
  // New objects take consecutive Ids, so this holds only while no other label object is created
  // between the two factory calls.
  EXPECT_EQ(box->Id + 1, list->Id);
}

TEST_F(LabelTextObject, ClonesAndAssignmentsCopyEveryAttribute) {
  TLabelBoxText box(TRect(0, 0, 0, 0));
  Change(box);
  std::unique_ptr<TLabelObject> same(box.Clone(true));
  // IsEqual also compares Ids, so this proves that Clone(true) keeps the Id, while Clone(false)
  // below hands out a new one.
  EXPECT_TRUE(same->IsEqual(box));
  std::unique_ptr<TLabelObject> fresh(box.Clone(false));
  EXPECT_NE(fresh->Id, box.Id);
  TLabelBoxText assigned(TRect(0, 0, 1, 1));
  assigned = box;
  EXPECT_TRUE(assigned.IsEqual(box));

  TLabelList list(TRect(0, 0, 0, 0));
  Change(list);
  std::unique_ptr<TLabelObject> listClone(list.Clone(true));
  EXPECT_TRUE(listClone->IsEqual(list));
  TLabelList listAssigned(TRect(0, 0, 1, 1));
  listAssigned = list;
  EXPECT_TRUE(listAssigned.IsEqual(list));
  // Objects of different classes are unequal whatever their fields hold.
  EXPECT_FALSE(listAssigned.IsEqual(box));
}

TEST_F(LabelTextObject, EveryOwnFieldWeighsInEquality) {
  // Each entry sets one field to a value other than the one Change() gave it. An entry that
  // repeated the value would leave the lists equal and fail.
  std::vector<std::function<void(TLabelList&)>> const changes = {
      [](TLabelList& l) { l.LineStyle.Margin = 1; },
      [](TLabelList& l) { l.ExtraStyle.SourceText = "x"; },
      [](TLabelList& l) { l.Frame.DrawBorder = false; },
      [](TLabelList& l) { l.Frame.RoundCorners = false; },
      [](TLabelList& l) { l.Frame.BorderThickness = 1; },
      [](TLabelList& l) { l.Frame.BorderColor = 1; },
      [](TLabelList& l) { l.Frame.CornerSize = 1; },
      [](TLabelList& l) { l.Frame.DrawBackground = false; },
      [](TLabelList& l) { l.Frame.BackgroundColor = 1; },
      [](TLabelList& l) { l.FirstTrack = 1; },
      [](TLabelList& l) { l.LastTrack = 99; },
      [](TLabelList& l) { l.Rect.left = 1; },
  };
  TLabelList list(TRect(0, 0, 0, 0));
  Change(list);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // The copy keeps the Id, so the changed field is the only difference. With a new Id each
    // comparison would be unequal anyway and prove nothing.
    TLabelList other(list, true);
    changes[i](other);
    EXPECT_FALSE(other.IsEqual(list)) << "change " << i;
  }
}

TEST_F(LabelTextObject, CopyingAStyleLeavesTextsRangeAndRectangleAlone) {
  TLabelBoxText target(TRect(1, 2, 3, 4));
  target.Style.SourceText = "mine";
  TLabelBoxText source(TRect(0, 0, 0, 0));
  Change(source);
  target.CopyStyle(source);
  EXPECT_STREQ(target.Style.SourceText.c_str(), "mine");
  EXPECT_TRUE(target.Frame.IsEqual(source.Frame));
  EXPECT_EQ(target.Style.HorizontalJustification, 1);
  EXPECT_EQ(target.Style.Font.lfWeight, FW_BOLD);
  EXPECT_EQ(target.Rect, TRect(1, 2, 3, 4));

  TLabelList list(TRect(0, 0, 10, -10));
  list.ExtraStyle.SourceText = "mine";
  TLabelList other(TRect(0, 0, 0, 0));
  Change(other);
  list.CopyStyle(other);
  EXPECT_TRUE(list.Frame.IsEqual(other.Frame));
  EXPECT_EQ(list.LineStyle.Color, 0x112233u);
  EXPECT_EQ(list.ExtraStyle.Margin, 2);
  // Only the look is taken over: the extra style gets the other list's margin of 2 but keeps its
  // own text, and the track range stays at 1 to 99.
  EXPECT_STREQ(list.ExtraStyle.SourceText.c_str(), "mine");
  EXPECT_EQ(list.FirstTrack, 1);
  EXPECT_EQ(list.LastTrack, 99);
  // Another class's style changes nothing.
  TLabelList const before(list, true);
  // The source is a text box here, and a list takes nothing from it, not even the frame values
  // both classes have.
  list.CopyStyle(source);
  EXPECT_TRUE(list.IsEqual(before));
}

TEST_F(LabelTextObject, ABoxTextIsStoredAsItsBaseGroupStyleAndFrameValues) {
  TLabelBoxText box(TRect(0, 0, 0, 0));
  Change(box);
  std::string block = Written(box);
  {
    TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
    ASSERT_TRUE(in.MoveDown("E", 1));
    // The first argument is the fallback for a missing value. It differs from the stored one here
    // and in the reads below, so a tag that was never written fails the check.
    EXPECT_EQ(in.GetValue(true, "dbr"), false);
    EXPECT_EQ(in.GetValue(false, "rco"), true);
    EXPECT_EQ(in.GetValue(0, "bth"), 3);
    EXPECT_EQ(in.GetValue(0u, "bco"), 0x0000FFu);
    EXPECT_EQ(in.GetValue(0, "csi"), 9);
    EXPECT_EQ(in.GetValue(true, "dbk"), false);
    EXPECT_EQ(in.GetValue(0u, "bac"), 0x00FF00u);
    {
      // Brings the stream back to the object's group at the end of this scope. Without that, the
      // search for the nested "E" below would start inside "txt".
      TGroupVisit const visit(in);
      ASSERT_TRUE(in.MoveDown("txt", 0));
      EXPECT_EQ(in.GetValue(0, "hj"), 1);
      // The font is stored as a whole LOGFONTA: five 4-byte numbers, eight single bytes and a face
      // name of 32 make 60 bytes.
      EXPECT_EQ(in.GetBinarySize("fnt"), 60);
    }
    // The base's group nests under the same name and index.
    ASSERT_TRUE(in.MoveDown("E", 1));
    EXPECT_EQ(in.GetValue(0, "id"), kLabelBoxTextClass);
    // Four 32-bit coordinates.
    EXPECT_EQ(in.GetBinarySize("rec"), 16);
  }
  TLabelBoxText read(TRect(0, 0, 0, 0));
  ASSERT_TRUE(ReadInto(block, read));
  // All that still differs is the Id: reading leaves the object with its own, and once that is
  // copied the two are equal.
  EXPECT_FALSE(read.IsEqual(box));
  read.Id = box.Id;
  EXPECT_TRUE(read.IsEqual(box));
  // Another object's group is not this one's.
  TLabelBoxText untouched(TRect(0, 0, 0, 0));
  // Starts out with changed values, while the block holds a default box under index 2. A reader
  // that accepted the wrong group would overwrite them.
  Change(untouched);
  TTaggedOutputStream out(true, "Label");
  TLabelBoxText(TRect(0, 0, 0, 0)).WriteState(out, 0, "E", 2);
  out.CloseWriting();
  // Looking for index 1 finds nothing, so the read reports false and must not have touched a
  // field.
  EXPECT_FALSE(ReadInto(std::string(out.GetStart(), out.GetSize()), untouched));
  untouched.Id = box.Id;
  EXPECT_TRUE(untouched.IsEqual(box));
}

TEST_F(LabelTextObject, AListIsStoredWithBothStylesAndItsTrackRange) {
  TLabelList list(TRect(0, 0, 0, 0));
  Change(list);
  std::string block = Written(list);
  {
    TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
    ASSERT_TRUE(in.MoveDown("E", 1));
    EXPECT_EQ(in.GetValue(0, "ftr"), 3);
    EXPECT_EQ(in.GetValue(0, "ltr"), 12);
    EXPECT_EQ(in.GetValue(false, "dbk"), true);
    EXPECT_EQ(in.GetValue(0u, "bac"), 0xEEEEEEu);
    {
      TGroupVisit const visit(in);
      // "txt" holds the style of the track lines and "txx" that of the extra line.
      ASSERT_TRUE(in.MoveDown("txt", 0));
      EXPECT_EQ(in.GetValue(false, "dl"), true);
    }
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("txx", 0));
    // Inside a style's group the name "txt" is used again, this time for the value with the source
    // text.
    EXPECT_STREQ(in.GetValue("", "txt").c_str(), "%TrkComment()%");
  }
  TLabelList read(TRect(0, 0, 0, 0));
  ASSERT_TRUE(ReadInto(block, read));
  read.Id = list.Id;
  EXPECT_TRUE(read.IsEqual(list));
}

TEST_F(LabelTextObject, BoxesExpandTheirTextListsOnlyTheirExtraLine) {
  TUserVariableSet set;
  set.AddBuiltInVariables();
  // Points into the set, so a text assigned through it is what the next evaluation sees. The
  // built-in variables must have been added before it can be found.
  TUserVariable* title = set.FindByCode(TText("%Title%").c_str());
  ASSERT_NE(title, nullptr);
  title->Text = TText("Kind of Blue");
  TLabelBoxText box(TRect(0, 0, 0, 0));
  Change(box);
  box.EvaluateVariables(false, set);
  EXPECT_STREQ(box.Style.ShownText.c_str(), "Kind of Blue");
  EXPECT_FALSE(box.Hidden);
  // With true the variables are not expanded, and the box shows its source text with the code as
  // typed.
  box.EvaluateVariables(true, set);
  EXPECT_STREQ(box.Style.ShownText.c_str(), "%Title%");
  title->Text = TText();
  box.EvaluateVariables(false, set);
  // The condition variable is now empty, which hides the box; it was visible above while the title
  // had a text.
  EXPECT_TRUE(box.Hidden);

  TLabelList list(TRect(0, 0, 0, 0));
  Change(list);
  list.LineStyle.SourceText = "%Title%";
  list.ExtraStyle.SourceText = "%Title%!";
  title->Text = TText("Blue");
  list.EvaluateVariables(false, set);
  // A list's track lines are filled from the variables of each track, so a source text in
  // LineStyle is ignored. Only the extra style is expanded.
  EXPECT_TRUE(list.LineStyle.ShownText.IsEmpty());
  EXPECT_STREQ(list.ExtraStyle.ShownText.c_str(), "Blue!");
}

TEST_F(LabelTextObject, AUnitStoresBothKindsUnderTheirClassIdsAndReadsThemBack) {
  TLabelUnit unit(0);
  TLabelBoxText* box = new TLabelBoxText(TRect(0, 0, 0, 0));
  Change(*box);
  // The test never deletes the objects it appends and leaves them to the unit.
  unit.Append(box);
  TLabelList* list = new TLabelList(TRect(0, 0, 0, 0));
  Change(*list);
  unit.Append(list);
  TTaggedOutputStream out(true, "Label");
  unit.WriteState(out, 0, "cdf", 0);
  out.CloseWriting();
  std::string block(out.GetStart(), out.GetSize());

  TLabelUnit read(0);
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  ASSERT_TRUE(read.RestoreState(in, 0, "cdf", 0));
  // A new unit already holds one object of its own, so two appended ones make three. Reading
  // replaces the object that the empty unit started with; otherwise there would be four.
  ASSERT_EQ(read.GetCount(), 3);
  TLabelObject const* expected = unit.GetFirst();
  for (TLabelObject* o : read) {
    EXPECT_NE(o->Id, expected->Id);
    // Objects read from a block get fresh Ids, so the expected Id is copied over before the
    // comparison. Both units are walked in step, which also checks the order.
    o->Id = expected->Id;
    EXPECT_TRUE(o->IsEqual(*expected)) << o->ClassId;
    expected = unit.GetNext(expected);
  }
  TTaggedInputStream check(true, &block[0], static_cast<long>(block.size()), false);
  ASSERT_TRUE(check.MoveDown("cdf/obj"));
  // Entry 0 is the unit's own object. The box follows at 1 with class id 100 and the list at 2
  // with 104.
  EXPECT_EQ(check.GetValue(0, "ID", 1), 100);
  EXPECT_EQ(check.GetValue(0, "ID", 2), 104);
  // Entry 2, and inside it the base group under the same name and index.
  ASSERT_TRUE(check.MoveDown("E", 2));
  ASSERT_TRUE(check.MoveDown("E", 2));
  EXPECT_EQ(check.GetValue(0, "id"), 104);
}

// A seeded pass of mutated box and list groups (bytes flipped, sizes and
// offsets replaced by telling values, cut short) read into fresh objects: the
// reader neither crashes nor reads past the block, which ends before a page
// that may not be touched, and every font it takes has its face name ended.
TEST_F(LabelTextObject, MutatedTextGroupsNeverCrashTheReader) {
  TLabelBoxText box(TRect(0, 0, 0, 0));
  Change(box);
  TLabelList list(TRect(0, 0, 0, 0));
  Change(list);
  std::string const written[] = {Written(box), Written(list)};
  // A fixed seed repeats the same mutations on every run, so a failure can be reproduced.
  TRandom random(20261216);
  int read = 0;
  for (int kind = 0; kind < 2; ++kind) {
    FuzzBytes const golden(written[kind].begin(), written[kind].end());
    TGuardedBlock guarded(golden.size());
    ASSERT_TRUE(guarded.IsValid());
    for (int i = 0; i < 1500; ++i) {
      FuzzBytes bytes = golden;
      MutateBytes(bytes, random, TFuzzPlan{}, &PutTellingOffset);
      void* block = guarded.Fill(bytes);
      std::unique_ptr<TLabelObject> object(
          kind == 0 ? static_cast<TLabelObject*>(new TLabelBoxText(TRect(0, 0, 0, 0)))
                    : new TLabelList(TRect(0, 0, 0, 0)));
      try {
        TTaggedInputStream in(true, block, static_cast<long>(bytes.size()), false);
        // Counts the blocks still accepted after mutation. A false result is as good an outcome as
        // true; only a crash, a stray read or a foreign exception is a failure.
        read += object->RestoreState(in, 0, "E", 1) ? 1 : 0;
      } catch (AException const&) {
        // A block too short for a header is refused, as a damaged file is.
      }
      LOGFONTA const& font = kind == 0 ? static_cast<TLabelBoxText&>(*object).Style.Font
                                       : static_cast<TLabelList&>(*object).ExtraStyle.Font;
      // A face name fills at most 32 bytes with its ending zero, so a length of 32 or more would
      // mean that the zero is missing.
      ASSERT_LT(std::strlen(font.lfFaceName), static_cast<std::size_t>(LF_FACESIZE));
    }
  }
  // Of 3000 blocks more than a third must still be read. Otherwise most of them would have been
  // turned away early and the deeper parts of the reader hardly tried.
  EXPECT_GT(read, 1000);
}

class LabelTextObjectDrawing : public LabelTextObject {
protected:
  // Fills in only the pixel size. A test that draws tracks has to add the variables and the track
  // count itself.
  std::unique_ptr<TLabelDrawContext> Context(THimetricCanvas const& canvas) {
    std::unique_ptr<TLabelDrawContext> context(new TLabelDrawContext);
    context->UnitsPerPixelX = canvas.UnitsPerPixel();
    context->UnitsPerPixelY = canvas.UnitsPerPixel();
    return context;
  }
};

TEST_F(LabelTextObjectDrawing, ABoxDrawsBackgroundBorderAndText) {
  THimetricCanvas canvas(320, 240);
  TDC dc(canvas.GetHDC());
  TLabelBoxText box(TRect(1000, -1000, 7000, -5000));
  // Set directly, because Draw() uses the shown text and no variables are evaluated here.
  box.Style.ShownText = "Text";
  box.Style.Font.lfHeight = 30;
  box.Frame = TLabelTextFrame{true, false, 5, RGB(0, 0, 255), 5, true, RGB(255, 255, 0)};
  std::unique_ptr<TLabelDrawContext> context = Context(canvas);
  box.Draw(dc, *context);
  // Inside: yellow background; on the left edge: the blue 0.5 mm border.
  EXPECT_EQ(canvas.At(1500, -4500), RGB(255, 255, 0));
  // The border line is centred on the edge of the rectangle, so x = 1000 itself is blue.
  EXPECT_EQ(canvas.At(1000, -3000), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(500, -3000), RGB(255, 255, 255));
  // The text in the middle, black.
  POINT const middle = canvas.ToPixel(4000, -3000);
  int dark = 0;
  for (int y = middle.y - 10; y < middle.y + 10; ++y) {
    for (int x = middle.x - 30; x < middle.x + 30; ++x) {
      // Counts pure black only, so smoothed letter edges and the yellow background stay out.
      dark += canvas.AtPixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
    }
  }
  EXPECT_GT(dark, 10);
}

TEST_F(LabelTextObjectDrawing, RoundCornersLeaveTheCornerPixelsOut) {
  for (bool const round : {true, false}) {
    THimetricCanvas canvas(320, 240);
    TDC dc(canvas.GetHDC());
    TLabelBoxText box(TRect(1000, -1000, 7000, -5000));
    box.Frame = TLabelTextFrame{true, round, 5, RGB(0, 0, 255), 10, true, RGB(255, 255, 0)};
    std::unique_ptr<TLabelDrawContext> context = Context(canvas);
    box.Draw(dc, *context);
    POINT const corner = canvas.ToPixel(1000, -1000);
    // One pixel inside the corner of the rectangle. A rounded corner leaves it white and a square
    // one covers it, so comparing with the flag checks both cases.
    EXPECT_EQ(canvas.AtPixel(corner.x + 1, corner.y + 1) == RGB(255, 255, 255), round) << round;
  }
}

TEST_F(LabelTextObjectDrawing, AListPastTheLastTrackStillDrawsItsFrame) {
  TUserVariableSet set;
  set.AddBuiltInVariables();
  // The track count belongs to no single track and takes the index -1, whereas the titles below
  // are indexed by track from 0.
  set.SetVariable(kTrackCountId, -1, TText("2").c_str(), 2);
  set.SetVariable(kTrackTitleId, 0, TText("One").c_str(), 0);
  set.SetVariable(kTrackTitleId, 1, TText("Two").c_str(), 0);
  // With two tracks, a start at 1 shows both and a start at 3 shows none.
  for (int first : {1, 3}) {
    THimetricCanvas canvas(320, 240);
    TDC dc(canvas.GetHDC());
    TLabelList list(TRect(1000, -1000, 7000, -5000));
    list.FirstTrack = first;
    list.LineStyle.Font.lfHeight = 20;
    list.Frame = TLabelTextFrame{true, false, 5, RGB(0, 0, 255), 5, true, RGB(255, 255, 0)};
    std::unique_ptr<TLabelDrawContext> context = Context(canvas);
    context->Variables = &set;
    context->TrackCount = set.GetTrackCount();
    list.Draw(dc, *context);
    // A spot near the lower right corner, clear of the border and below the two rows, so it shows
    // the background in both rounds.
    EXPECT_EQ(canvas.At(6500, -4500), RGB(255, 255, 0));
    int dark = 0;
    // The window stays 200 units inside the left edge and 100 below the top, which keeps the blue
    // border out of the count.
    POINT const a = canvas.ToPixel(1200, -1100);
    POINT const b = canvas.ToPixel(6800, -4800);
    for (int y = a.y; y < b.y; ++y) {
      for (int x = a.x; x < b.x; ++x) {
        // The yellow background counts as ink too, being darker than white, so it has to be
        // excluded to leave just the letters.
        dark += canvas.IsInk(x, y) && canvas.AtPixel(x, y) != RGB(255, 255, 0) ? 1 : 0;
      }
    }
    EXPECT_EQ(dark > 0, first == 1) << first;
  }
}

} // namespace
