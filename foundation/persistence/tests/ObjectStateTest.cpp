// Objects, records and containers written into tagged trees and read back.
#include "foundation/core/Geometry.h"
#include "foundation/core/TArrayBase.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/files/TFileName.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/time/TMusicTiming.h"
#include "foundation/time/TTime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A persistable element: a key in its own group "E"<i>; a key of 13 fails to
// restore; class id 1 is a plain object, 2 a list element.
struct TNumber : TListElement {
  explicit TNumber(int key = 0) : key(key) {}
  // The test of the array layout finds this id again under "ID"<i>, and MakeNumber turns it back
  // into an object.
  bool GetClassId(long* id) const override {
    *id = 2;
    return true;
  }
  // Saves and puts back the group by hand instead of through TGroupVisit. Without the last line,
  // whatever the caller writes next would land inside this element's group.
  void WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const override {
    unsigned long const saved = out.CurrentGroup;
    out.MoveDown(tag, index);
    out.SetValue(key, "k");
    out.CurrentGroup = saved;
  }
  // After a successful MoveDown the reader stays in the element's group, so a container has to
  // return to its own group before it looks for the next element. The key is assigned before it is
  // judged, so a refused element still holds 13.
  bool RestoreState(TTaggedInputStream& in, long, char const* tag, int index) override {
    if (!in.MoveDown(tag, index)) {
      return false;
    }
    key = in.GetValue(0, "k");
    return key != 13;
  }
  int key;
};

// Succeeds without reading anything, so no failing element can end a restore loop early; only the
// limit on the count can.
struct TLenient : TListElement {
  bool RestoreState(TTaggedInputStream&, long, char const*, int) override { return true; }
};

// Any id other than 2 gives null, which means no object could be made.
TObject* MakeNumber(long id, long data) {
  (void)data;
  return id == 2 ? new TNumber : nullptr;
}

template <class Container> void Fill(Container& c, std::initializer_list<int> keys) {
  for (int k : keys) {
    c.Append(new TNumber(k));
  }
}

// The cast is unchecked: it holds only for arrays whose elements are all TNumber, and i must be a
// valid position.
int KeyAt(TArrayBase const& a, int i) {
  return static_cast<TNumber*>(a.At(i))->key;
}

TEST(ObjectState, RecordsAsOneValueEach) {
  // Both forms go through the same calls. The untagged pass restores in the order of writing, as
  // there are no names to search by.
  for (bool tags : {true, false}) {
    SCOPED_TRACE(tags);
    TTaggedOutputStream out(tags, "G");
    TPoint(3, -4).WriteState(out, 0, "p", 0);
    TSize(5, 6).WriteState(out, 0, "s", 2);
    TRect(1, 2, 3, 4).WriteState(out, 0, "r", 0);
    out.CloseWriting();
    // autoDelete is false because the block still belongs to out, which is declared first and
    // therefore outlives the reader. The size is taken after CloseWriting, which pads the end.
    TTaggedInputStream in(tags, out.GetStart(), static_cast<long>(out.GetSize()), false);
    if (tags) {
      // Two 4-byte coordinates make 8 bytes, and the four of a rectangle make 16. The size written
      // with tag "s" and index 2 is found under the joined name "s2".
      EXPECT_EQ(in.GetBinarySize("p"), 8);
      EXPECT_EQ(in.GetBinarySize("s2"), 8);
      EXPECT_EQ(in.GetBinarySize("r"), 16);
    }
    TPoint p;
    TSize s;
    TRect r;
    ASSERT_TRUE(p.RestoreState(in, 0, "p", 0));
    ASSERT_TRUE(s.RestoreState(in, 0, "s", 2));
    ASSERT_TRUE(r.RestoreState(in, 0, "r", 0));
    EXPECT_EQ(p, TPoint(3, -4));
    EXPECT_EQ(s, TSize(5, 6));
    EXPECT_EQ(r, TRect(1, 2, 3, 4));
    if (tags) {
      // Starts with values other than zero, so the check below proves that a failed restore leaves
      // the point alone.
      TPoint missing(9, 9);
      EXPECT_FALSE(missing.RestoreState(in, 0, "q", 0));
      EXPECT_EQ(missing, TPoint(9, 9));
    }
  }
}

TEST(ObjectState, ArrayLayoutAndRoundTrip) {
  TArrayBase a(4, 4, true, &MakeNumber);
  Fill(a, {7, 8, 9});
  TTaggedOutputStream out(true, "A");
  a.WriteState(out, 0, "arr", 1);
  out.SetValue(1, "after");
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  {
    // The layout: group "arr1" with "Siz", "ID"<i> and groups "E"<i>.
    TTaggedInputStream look(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
    // Passing "arr1" with index 0 names the same group as tag "arr" with index 1, since the index
    // is simply appended in decimal.
    ASSERT_TRUE(look.MoveDown("arr1"));
    EXPECT_EQ(look.GetValue(0, "Siz"), 3);
    EXPECT_EQ(look.GetValue(0, "ID2"), 2);
    // Index 0 adds no digits, so the first element's id is plain "ID" while the third one's is
    // "ID2".
    EXPECT_EQ(look.GetValue(0, "ID"), 2);
    ASSERT_TRUE(look.MoveDown("E2"));
    EXPECT_EQ(look.GetValue(0, "k"), 9);
  }
  TArrayBase b(4, 4, true, &MakeNumber);
  // One element is already present, which shows that restoring appends: 1 existing plus 3 read
  // gives 4, with key 1 still first and 9 last.
  Fill(b, {1});
  ASSERT_TRUE(b.RestoreState(in, 0, "arr", 1));
  ASSERT_EQ(b.GetCount(), 4);
  EXPECT_EQ(KeyAt(b, 0), 1);
  EXPECT_EQ(KeyAt(b, 3), 9);
  // The stream is back in its group.
  EXPECT_EQ(in.GetValue(0, "after"), 1);
  // No group "arr2" was written, so the restore fails, and the reader must still be in the group
  // that holds "after".
  EXPECT_FALSE(b.RestoreState(in, 0, "arr", 2));
  EXPECT_EQ(in.GetValue(0, "after"), 1);
}

TEST(ObjectState, ReadingStopsAtTheFirstElementThatFails) {
  TArrayBase a(4, 4, true, &MakeNumber);
  // The 13 sits in the middle: 5 is kept, 13 is refused, and 6 is not reached although it is
  // valid. That leaves a count of 1 in both containers.
  Fill(a, {5, 13, 6});
  TDoubleList l(true, &MakeNumber);
  Fill(l, {5, 13, 6});
  TTaggedOutputStream out(true, "A");
  a.WriteState(out, 0, "arr", 0);
  l.WriteState(out, 0, "list", 0);
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TArrayBase b(4, 4, true, &MakeNumber);
  TDoubleList m(true, &MakeNumber);
  // A refused element shortens the result but does not make the container's own restore fail.
  EXPECT_TRUE(b.RestoreState(in, 0, "arr", 0));
  EXPECT_TRUE(m.RestoreState(in, 0, "list", 0));
  ASSERT_EQ(b.GetCount(), 1);
  EXPECT_EQ(KeyAt(b, 0), 5);
  ASSERT_EQ(m.GetCount(), 1);
  EXPECT_EQ(static_cast<TNumber*>(m.GetFirst())->key, 5);
}

TEST(ObjectState, ListRoundTripAndAnOverstatedCount) {
  TDoubleList l(true, &MakeNumber);
  Fill(l, {3, 1, 2});
  TTaggedOutputStream out(true, "L");
  l.WriteState(out, 0, "list", 0);
  // A damaged count: far more elements than the group holds.
  out.MoveDown("lie");
  // "Siz" is the sole entry of this group, so a reader that trusted the number would try to make
  // over two billion elements.
  out.SetValue(0x7FFFFFFF, "Siz");
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TDoubleList m(true, &MakeNumber);
  ASSERT_TRUE(m.RestoreState(in, 0, "list", 0));
  ASSERT_EQ(m.GetCount(), 3);
  EXPECT_EQ(static_cast<TNumber*>(m.GetLast())->key, 2);
  // Elements that restore from nothing are made only as far as the group
  // has entries.
  TDoubleList n(true, [](long, long) -> TObject* { return new TLenient; });
  EXPECT_TRUE(n.RestoreState(in, 0, "lie", 0));
  // The one entry counted is "Siz" itself, hence exactly one element.
  EXPECT_EQ(n.GetCount(), 1);
}

} // namespace

TEST(ObjectState, TimesTimingsAndFileNames) {
  TTaggedOutputStream out(true, "G");
  TTime(1000000).WriteState(out, 0, "t", 0);
  TTimeSpan(-90).WriteState(out, 0, "d", 3);
  // 48000 here and 25 below differ from the restore fallbacks of 44100 and 30, so a value that was
  // not found could not pass the later checks.
  TTimeMetrics metrics(48000);
  metrics.SetFrameRate(25.0);
  metrics.SetDropMode(true);
  TMusicTiming timing(132.5, 480, 3, 8);
  metrics.SetMusicTiming(timing);
  metrics.WriteState(out, 0, "m", 0);
  TFileName name("C:\\labels\\front.lab");
  name.SetValue(42);
  name.WriteState(out, 0, "f", 1);
  out.SetValue(7, "after");
  out.CloseWriting();

  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TTime time;
  // Starts at 5 so that both the stored -90 and the later 0 are visible changes.
  TTimeSpan span(5);
  EXPECT_TRUE(time.RestoreState(in, 0, "t", 0));
  EXPECT_EQ(time.GetTime(), 1000000);
  EXPECT_TRUE(span.RestoreState(in, 0, "d", 3));
  EXPECT_EQ(span.GetTotalSeconds(), -90);
  // A missing time reads as 0 and still counts as restored.
  EXPECT_TRUE(span.RestoreState(in, 0, "none", 0));
  EXPECT_EQ(span.GetTotalSeconds(), 0);

  TTimeMetrics back;
  ASSERT_TRUE(back.RestoreState(in, 0, "m", 0));
  EXPECT_EQ(back.GetSampleRate(), 48000.0);
  EXPECT_EQ(back.GetFrameRate(), 25.0);
  EXPECT_TRUE(back.IsDropMode());
  EXPECT_EQ(back.GetMusicTiming().GetTempo(), 132.5);
  EXPECT_EQ(back.GetMusicTiming().GetTicksPerQuarter(), 480);
  EXPECT_EQ(back.GetMusicTiming().GetBeatsPerMeasure(), 3);
  EXPECT_EQ(back.GetMusicTiming().GetBeatUnit(), 8);
  // The group "m1" does not exist, so the restore ends before the 44100 fallback is applied and
  // 22050 stays.
  TTimeMetrics untouched(22050);
  EXPECT_FALSE(untouched.RestoreState(in, 0, "m", 1));
  EXPECT_EQ(untouched.GetSampleRate(), 22050.0);

  // Path and value are both set beforehand, so the checks show that each is replaced by the stored
  // one.
  TFileName restored("D:\\other");
  restored.SetValue(5);
  ASSERT_TRUE(restored.RestoreState(in, 0, "f", 1));
  EXPECT_STREQ(TString<char>(static_cast<unsigned short const*>(restored)).c_str(),
               "C:\\labels\\front.lab");
  EXPECT_EQ(restored.GetValue(), 42);
  // The name was stored as "f1"; index 0 looks for plain "f", finds nothing and must leave the
  // value at 42.
  EXPECT_FALSE(restored.RestoreState(in, 0, "f", 0));
  EXPECT_EQ(restored.GetValue(), 42);
  // Every restore leaves the reader in the group it started from.
  EXPECT_EQ(in.GetValue(0, "after"), 7);
}
