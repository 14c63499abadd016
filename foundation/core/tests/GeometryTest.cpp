/*
 * Pins the behaviour of points, sizes and rectangles with worked integer examples, covering
 * arithmetic, rounding, set operations, handles, text and stream forms. Many tests loop over a
 * table of inputs and expected results, and several print the rectangle as text when a case fails.
 * Some sequences change one object step by step, so their lines depend on the order in which they
 * stand. The numbers are often odd or negative to show which way a division rounds.
 */
#include "foundation/core/Geometry.h"
#include "foundation/text/GeometryText.h"

#include "foundation/persistence/TMemoryStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

std::string Text(TString<char> const& s) {
  return s.c_str();
}

// Copies only the bytes up to the current position, so unused space in the stream's buffer does
// not enter the comparison.
std::vector<unsigned char> Written(TOutputMemoryStream const& out) {
  unsigned char const* start = reinterpret_cast<unsigned char const*>(out.GetStart());
  return std::vector<unsigned char>(start, start + out.GetCurrentPosition());
}

} // namespace

TEST(Geometry, PointsAndSizes) {
  TPoint p;
  // The low word is x and the high word y. A point reads 0xFFFF as the signed -1, while the size
  // below reads it as 65535.
  p.InitFromPack(0xFFFF0001UL);
  EXPECT_EQ(p, TPoint(1, -1));
  TSize s;
  s.InitFromPack(0xFFFF0001UL);
  EXPECT_EQ(s, TSize(1, 65535));

  EXPECT_EQ(TPoint(2, 3) + TSize(10, 20), TPoint(12, 23));
  EXPECT_EQ(TPoint(2, 3) - TPoint(5, 1), TSize(-3, 2));
  EXPECT_EQ(TPoint(2, 3) - TSize(1, 1), TPoint(1, 2));
  EXPECT_EQ(-TPoint(2, -3), TPoint(-2, 3));
  TPoint q(1, 1);
  // Steps build on each other: (1,1) plus 4 is (5,5), and less (1,2) it is (4,3).
  q += 4;
  q -= TSize(1, 2);
  EXPECT_EQ(q, TPoint(4, 3));
  EXPECT_EQ(q.ShiftedBy(1, -1).InverseY(), TPoint(5, -2));
  EXPECT_EQ(TPoint(TSize(7, 8)), TPoint(7, 8));
  EXPECT_EQ(TSize(TRect(1, 2, 4, 8)), TSize(3, 6));
  EXPECT_EQ(Compare(TPoint(1, 2), TPoint(1, 2)), 0);
  EXPECT_EQ(Compare(TPoint(1, 2), TPoint(2, 1)), 1);
  // A result of 1 only tells that the two differ here; it does not mean greater, as (1,2) comes
  // before (1,3).
  EXPECT_EQ(Compare(TSize(1, 2), TSize(1, 3)), 1);

  EXPECT_DOUBLE_EQ(TPoint(3, 4).Magnitude(), 5);
  EXPECT_DOUBLE_EQ(TPoint(-1, -1).GetDistanceFrom(TPoint(5, 7)), 10);
  EXPECT_DOUBLE_EQ(TSize(5, 12).Magnitude(), 13);

  // Scaling truncates towards zero before the origin is added.
  EXPECT_EQ(TPoint(TPoint(10, -10), TPoint(1, 1), 0.25f), TPoint(3, -1));
  // 2.5 and -2.5 become 2 and -2; rounding down would give -3 for y.
  EXPECT_EQ(TPoint(10, -10).Scale(TPoint(0, 0), 0.25f), TPoint(2, -2));
  EXPECT_EQ(TSize(TSize(7, -7), 0.5f), TSize(3, -3));
  EXPECT_EQ(TSize(7, -7).Scale(2.0f), TSize(14, -14));
}

TEST(Geometry, RectangleConstructionAndAccess) {
  EXPECT_EQ(TRect(TPoint(3, 4)), TRect(3, 4, 4, 5));
  EXPECT_EQ(TRect(TPoint(1, 2), TPoint(5, 6)), TRect(1, 2, 5, 6));
  EXPECT_EQ(TRect(TPoint(1, 2), TSize(5, 6)), TRect(1, 2, 6, 8));
  EXPECT_EQ(TRect(1, 2, TSize(5, 6)), TRect(1, 2, 6, 8));
  // Size first, then the centre. Half of 5 is taken as 2, so the odd unit falls on the right and
  // bottom: -2 to 3.
  EXPECT_EQ(TRect(TSize(5, 5), TPoint(0, 0)), TRect(-2, -2, 3, 3));
  EXPECT_EQ(TRect(TSize(4, 3), TPoint(10, 10)), TRect(8, 9, 12, 12));
  // Scaling gives 5, -5, 1 and 3, the last two cut from 1.5 and 3.5. Adding the origin (1,2)
  // yields 6, -3, 2, 5.
  EXPECT_EQ(TRect(TRect(10, -10, 3, 7), TPoint(1, 2), 0.5f), TRect(6, -3, 2, 5));

  TRect r(-3, -3, 0, 0);
  // The edges add up to -3, and half of that is cut to -1. Left plus half the width would give -2
  // instead.
  EXPECT_EQ(r.CenterPoint(), TPoint(-1, -1));
  // The corner accessors return references into the rectangle, so these assignments change r
  // itself.
  r.BottomRight().x = 50;
  r.TopLeft() = TPoint(10, 20);
  EXPECT_EQ(r, TRect(10, 20, 50, 0));
  EXPECT_EQ(r.TopRight(), TPoint(50, 20));
  EXPECT_EQ(r.BottomLeft(), TPoint(10, 0));
  EXPECT_EQ(r.Size(), TSize(40, -20));
  EXPECT_EQ(TRect(0, 0, 3, 4).Area(), 12);
  // The true product of 10000000000 does not fit a 32-bit long, so the area stops at the largest
  // value.
  EXPECT_EQ(TRect(0, 0, 100000, 100000).Area(), LONG_MAX);
  EXPECT_DOUBLE_EQ(TRect(1, 1, 4, 5).GetMagnitude(), 5);
  EXPECT_EQ(TRect(5, 5, 9, 9).SetSize(TSize(1, 2)), TRect(5, 5, 6, 7));
  EXPECT_EQ(TRect().SetWidthHeight(1, 2, 3, 4), TRect(1, 2, 4, 6));
  EXPECT_TRUE(TRect(1, 2, 3, 4).Invalidate().IsNull());
  EXPECT_EQ(Compare(TRect(1, 2, 3, 4), TRect(1, 2, 3, 4)), 0);
  EXPECT_EQ(Compare(TRect(1, 2, 3, 4), TRect(1, 2, 3, 5)), 1);
}

TEST(Geometry, RectangleTests) {
  TRect const r(0, 0, 10, 10);
  // Right and bottom edges are exclusive: x = 10 is outside while 9 is inside. Left and top edges
  // belong to the rectangle.
  EXPECT_FALSE(r.Contains(TPoint(10, 5)));
  EXPECT_TRUE(r.Contains(TPoint(9, 9)));
  EXPECT_TRUE(r.Contains(TPoint(0, 0)));
  EXPECT_FALSE(TPoint(5, 10).IsInside(r));
  EXPECT_TRUE(r.Contains(TRect(0, 0, 10, 10)));
  EXPECT_FALSE(r.Contains(TRect(0, 0, 11, 10)));
  EXPECT_TRUE(r.OverlapsWith(TRect(9, 9, 20, 20)));
  EXPECT_FALSE(r.OverlapsWith(TRect(10, 0, 20, 10)));
  // Touching edges count as below, above or beside, which matches the exclusive borders. An
  // overlap of one unit, as in the last check, is enough to fail.
  EXPECT_TRUE(TRect(0, 10, 5, 20).IsBelow(r));
  EXPECT_TRUE(TRect(0, -5, 5, 0).IsAbove(r));
  EXPECT_TRUE(TRect(10, 0, 15, 5).IsAtRightOf(r));
  EXPECT_TRUE(TRect(-5, 0, 0, 5).IsAtLeftOf(r));
  EXPECT_FALSE(TRect(-5, 0, 1, 5).IsAtLeftOf(r));

  // Valid needs a positive width and height, and null needs four zeros. Normalized only forbids
  // reversed edges, so (5,5,5,9) is normalized and yet empty.
  struct Case {
    TRect rect;
    bool valid;
    bool null;
    bool normalized;
  } const cases[] = {
      {TRect(0, 0, 1, 1), true, false, true},   {TRect(0, 0, 0, 0), false, true, true},
      {TRect(5, 5, 5, 9), false, false, true},  {TRect(5, 5, 4, 9), false, false, false},
      {TRect(5, 5, 9, 4), false, false, false},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(c.rect.IsValid(), c.valid) << ValueToString(c.rect).c_str();
    EXPECT_EQ(c.rect.IsEmpty(), !c.valid) << ValueToString(c.rect).c_str();
    EXPECT_EQ(c.rect.IsNull(), c.null) << ValueToString(c.rect).c_str();
    EXPECT_EQ(c.rect.IsNormalized(), c.normalized) << ValueToString(c.rect).c_str();
  }
}

TEST(Geometry, MovingAndGrowing) {
  TRect r(0, 0, 10, 4);
  // The Move calls change r and each starts from the previous result, whereas MovedTo returns a
  // copy. That is why r is still (1,1,11,5) when the size is added below.
  EXPECT_EQ(r.MoveXCenterTo(20), TRect(15, 0, 25, 4));
  EXPECT_EQ(r.MoveYCenterTo(0), TRect(15, -2, 25, 2));
  EXPECT_EQ(r.MoveTo(TPoint(1, 1)), TRect(1, 1, 11, 5));
  EXPECT_EQ(r.MovedTo(0, 0), TRect(0, 0, 10, 4));
  EXPECT_EQ(r + TSize(1, 2), TRect(2, 3, 12, 7));
  EXPECT_EQ(r - TSize(1, 1), TRect(0, 0, 10, 4));
  // Only the signs of top and bottom change; the edges are not exchanged, so the result is no
  // longer normalized.
  EXPECT_EQ(TRect(0, 1, 5, 3).InverseY(), TRect(0, -1, 5, -3));
  EXPECT_EQ(TRect(10, 10, 0, 0).Normalized(), TRect(0, 0, 10, 10));
  EXPECT_EQ(TRect(0, 10, 10, 0).Normalize(), TRect(0, 0, 10, 10));
  // Scales the coordinates and then adds the origin: 10 * 0.5 + 1 = 6 and 40 * 0.5 + 1 = 21.
  EXPECT_EQ(TRect(10, 20, 30, 40).Scale(TPoint(1, 1), 0.5f), TRect(6, 11, 16, 21));

  EXPECT_EQ(TRect(5, 5, 10, 10).EnlargedBy(1), TRect(4, 4, 11, 11));
  EXPECT_EQ(TRect(5, 5, 10, 10).EnlargedBy(1, 2), TRect(4, 3, 11, 12));
  EXPECT_EQ(TRect(5, 5, 10, 10).EnlargedBy(TSize(-1, 0)), TRect(6, 5, 9, 10));
  TRect g(5, 5, 10, 10);
  // A number moves all four edges outwards, or inwards with -=, so the width changes by twice its
  // value.
  g += 2;
  EXPECT_EQ(g, TRect(3, 3, 12, 12));
  g -= 3;
  EXPECT_EQ(g, TRect(6, 6, 9, 9));

  TRect const base(10, 20, 110, 220);
  TMargins const m(1, 2, 3, 4);
  // Margins apply in the order left, top, right, bottom: 10 - 1, 20 - 2, 110 + 3 and 220 + 4.
  EXPECT_EQ(base + m, TRect(9, 18, 113, 224));
  EXPECT_EQ(base - m, TRect(11, 22, 107, 216));
  TRect round = base;
  round += m;
  round -= m;
  EXPECT_EQ(round, base);

  TRect const outer(0, 0, 100, 50);
  TRect inner(0, 0, 10, 11);
  // Changes the argument, not outer. The free space is halved and cut: (100 - 10) / 2 = 45 and (50
  // - 11) / 2 = 19.
  outer.Center(inner);
  EXPECT_EQ(inner, TRect(45, 19, 55, 30));
  EXPECT_EQ(outer.Centered(TRect(7, 7, 8, 8)), TRect(49, 24, 50, 25));
}

TEST(Geometry, SetOperations) {
  TRect const a(0, 0, 10, 10);
  TRect const b(10, 0, 20, 10);
  // The two forms differ for rectangles that only touch: & gives a null rectangle, while &= below
  // keeps the zero-width strip (10,0,10,10).
  TRect const touching = a & b;
  EXPECT_TRUE(touching.IsNull());
  EXPECT_TRUE(touching.IsEmpty());
  TRect unchecked = a;
  unchecked &= b;
  EXPECT_EQ(unchecked, TRect(10, 0, 10, 10));
  EXPECT_EQ(a & TRect(5, 5, 20, 20), TRect(5, 5, 10, 10));
  TRect null(0, 0, 0, 0);
  null &= a;
  EXPECT_TRUE(null.IsNull());
  TRect cleared = a;
  cleared &= TRect(0, 0, 0, 0);
  EXPECT_TRUE(cleared.IsNull());

  TRect grown(0, 0, 0, 0);
  // With |= a null rectangle adds nothing and the other one is taken over. The | operator treats
  // it as the point (0,0) and extends the result to it.
  grown |= TRect(5, 5, 6, 6);
  EXPECT_EQ(grown, TRect(5, 5, 6, 6));
  EXPECT_EQ(TRect(0, 0, 0, 0) | TRect(5, 5, 6, 6), TRect(0, 0, 6, 6));
  grown |= TRect(0, 0, 0, 0);
  EXPECT_EQ(grown, TRect(5, 5, 6, 6));
  grown |= TRect(-1, 7, 2, 8);
  EXPECT_EQ(grown, TRect(-1, 5, 6, 8));

  // Expected is the difference of the areas, 100 - 25 = 75, with its sign. Empty and reversed
  // rectangles count as 0, so (3,3,1,1) does not count as 4, and a difference too large for an int
  // stops at INT_MAX.
  struct Case {
    TRect a;
    TRect b;
    int expected;
  } const areas[] = {
      {TRect(0, 0, 10, 10), TRect(0, 0, 5, 5), 75},
      {TRect(0, 0, 5, 5), TRect(0, 0, 10, 10), -75},
      {TRect(0, 0, 1, 1), TRect(0, 0, 0, 5), 1},
      {TRect(0, 0, 0, 5), TRect(0, 0, 1, 1), -1},
      {TRect(0, 0, 0, 5), TRect(3, 3, 1, 1), 0},
      {TRect(0, 0, 100000, 100000), TRect(0, 0, 1, 1), INT_MAX},
  };
  for (Case const& c : areas) {
    EXPECT_EQ(c.a.CompareArea(c.b), c.expected) << ValueToString(c.a).c_str();
  }
}

TEST(Geometry, Subtract) {
  TRect out[4];
  TRect const r(0, 0, 10, 10);
  EXPECT_EQ(r.Subtract(r, out), 0);

  // The pieces are the full-width strips above and below the hole, then left and right pieces only
  // as high as the hole. They do not overlap: 30 + 40 + 9 + 12 = 91, which is 100 less the 9
  // removed.
  ASSERT_EQ(r.Subtract(TRect(3, 3, 6, 6), out), 4);
  EXPECT_EQ(out[0], TRect(0, 0, 10, 3));
  EXPECT_EQ(out[1], TRect(0, 6, 10, 10));
  EXPECT_EQ(out[2], TRect(0, 3, 3, 6));
  EXPECT_EQ(out[3], TRect(6, 3, 10, 6));

  // The hole reaches beyond the top and right edges, so the pieces on those sides drop out and the
  // remaining two move up in the array.
  ASSERT_EQ(r.Subtract(TRect(5, -5, 15, 5), out), 2);
  EXPECT_EQ(out[0], TRect(0, 5, 10, 10));
  EXPECT_EQ(out[1], TRect(0, 0, 5, 5));

  ASSERT_EQ(r.Subtract(TRect(20, 20, 30, 30), out), 1);
  EXPECT_EQ(out[0], r);
}

TEST(Geometry, AdjustToFitIn) {
  TRect const bounds(0, 0, 100, 100);
  // The rectangle is moved and keeps its size. In the last case x first shifts by 10 to 0 to 160,
  // then by -60 to fit on the right, so the right edge wins.
  struct Case {
    TRect rect;
    TRect expected;
  } const cases[] = {
      {TRect(10, 10, 20, 20), TRect(10, 10, 20, 20)},
      {TRect(-10, -5, 20, 15), TRect(0, 0, 30, 20)},
      {TRect(90, 95, 110, 105), TRect(80, 90, 100, 100)},
      // Too wide: flush with the right edge, out on the left.
      {TRect(-10, -10, 150, 50), TRect(-60, 0, 100, 60)},
  };
  for (Case const& c : cases) {
    // Works on a copy, because the call changes the rectangle and the case is still needed for the
    // failure text.
    EXPECT_EQ(TRect(c.rect).AdjustToFitIn(bounds), c.expected) << ValueToString(c.rect).c_str();
  }
}

// Handles of size 10 lie inside the rectangle, so the middle ones start at (100 - 10) / 2 = 45 and
// (50 - 10) / 2 = 20. In the mode with eight they run clockwise from the top left.
TEST(Geometry, Handles) {
  TRect const r(0, 0, 100, 50);
  struct Case {
    TRect::EHandleMode mode;
    std::vector<TPoint> corners;
    // Bits of the edges a handle moves: 0x1 left, 0x10 top, 0x4 right and 0x40 bottom. A corner
    // combines two, such as 0x11 for the top left.
    std::vector<int> masks;
  } const cases[] = {
      {TRect::eEightHandles,
       {{0, 0}, {45, 0}, {90, 0}, {90, 20}, {90, 40}, {45, 40}, {0, 40}, {0, 20}},
       {0x11, 0x10, 0x14, 0x4, 0x44, 0x40, 0x41, 0x1}},
      {TRect::eFourHandles, {{45, 0}, {90, 20}, {45, 40}, {0, 20}}, {0x10, 0x4, 0x40, 0x1}},
      {TRect::eLeftRightHandles, {{0, 20}, {90, 20}}, {0x1, 0x4}},
      {TRect::eTopBottomHandles, {{45, 0}, {45, 40}}, {0x10, 0x40}},
  };
  for (Case const& c : cases) {
    TRect handles[8];
    ASSERT_EQ(r.GetHandles(handles, 10, c.mode), static_cast<int>(c.corners.size()));
    for (std::size_t i = 0; i < c.corners.size(); ++i) {
      EXPECT_EQ(handles[i], TRect(c.corners[i], TSize(10, 10))) << c.mode << " " << i;
      EXPECT_EQ(TRect::GetMoveMaskFromHandle(static_cast<int>(i), c.mode), c.masks[i]);
    }
    // An index just past the last handle of the mode moves nothing.
    EXPECT_EQ(TRect::GetMoveMaskFromHandle(static_cast<int>(c.corners.size()), c.mode), 0);
  }
  EXPECT_EQ(TRect::GetMoveMaskFromHandle(-1, TRect::eEightHandles), 0);
  // An unknown mode yields no handles, so the null array is never needed.
  EXPECT_EQ(r.GetHandles(nullptr, 10, static_cast<TRect::EHandleMode>(4)), 0);

  EXPECT_EQ(r.GetHandle(TPoint(0, 0), 10, TRect::eEightHandles), 0);
  EXPECT_EQ(r.GetHandle(TPoint(99, 49), 10, TRect::eEightHandles), 4);
  // Handle 4 covers 90 to 100 and 40 to 50 without the far edges, so (99,49) hits and (100,50)
  // misses.
  EXPECT_EQ(r.GetHandle(TPoint(100, 50), 10, TRect::eEightHandles), -1);
  EXPECT_EQ(r.GetHandle(TPoint(50, 25), 10, TRect::eEightHandles), -1);
  EXPECT_EQ(r.GetHandle(TPoint(5, 25), 10, TRect::eLeftRightHandles), 0);
  // The mode with four handles has none at the corners, so the point that hit handle 0 above now
  // hits nothing.
  EXPECT_EQ(r.GetHandle(TPoint(0, 0), 10, TRect::eFourHandles), -1);
}

TEST(Geometry, TextForms) {
  EXPECT_EQ(Text(ValueToString(TRect(1, -2, 3, 4))), "1,-2,3,4");
  EXPECT_EQ(Text(ValueToString(TPoint(-5, 7))), "-5,7");
  EXPECT_EQ(Text(ValueToString(TSize(0, 12))), "0,12");

  struct Case {
    char const* text;
    TRect expected;
  } const cases[] = {
      {"12", TRect(12, 0, 0, 0)},  {" 3, 4 ,x,9", TRect(3, 4, 0, 9)},
      {"", TRect(0, 0, 0, 0)},     {"-1,-2,-3,-4,99", TRect(-1, -2, -3, -4)},
      {",,,5", TRect(0, 0, 0, 5)},
  };
  for (Case const& c : cases) {
    // Starts with sevens so that fields absent from the text show that they are set to 0 and not
    // left alone. Blanks are accepted, an unreadable field counts as 0 without stopping the rest,
    // and fields beyond the fourth are ignored.
    TRect r(7, 7, 7, 7);
    StringToValue(TString<char>(c.text), &r);
    EXPECT_EQ(r, c.expected) << c.text;
  }
  TPoint p(9, 9);
  StringToValue(TString<char>("7,8,9"), &p);
  EXPECT_EQ(p, TPoint(7, 8));
  TSize s(9, 9);
  StringToValue(ValueToString(TSize(-30, 40)), &s);
  EXPECT_EQ(s, TSize(-30, 40));
}

TEST(Geometry, StreamForm) {
  // Without an order argument the stream writes little-endian. The three objects take 16 + 8 + 8 =
  // 32 bytes, four for each coordinate.
  TOutputMemoryStream little(32, true);
  TRect(1, -2, 3, 4).Write(little);
  TPoint(0x01020304, -1).Write(little);
  TSize(2, 3).Write(little);
  std::vector<unsigned char> const expectedLittle = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
                                                     3, 0, 0, 0, 4,    0,    0,    0,    // rect
                                                     4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, // point
                                                     2, 0, 0, 0, 3,    0,    0,    0};   // size
  EXPECT_EQ(Written(little), expectedLittle);

  TOutputMemoryStream big(32, true, eBigEndian);
  TRect(1, -2, 3, 4).Write(big);
  TPoint(0x01020304, -1).Write(big);
  TSize(2, 3).Write(big);
  std::vector<unsigned char> const expectedBig = {
      0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 3, 0, 0, 0, 4,
      1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0, 0, 0, 3};
  EXPECT_EQ(Written(big), expectedBig);

  struct Case {
    std::vector<unsigned char> const* bytes;
    EEndianType order;
  } const cases[] = {{&expectedLittle, eLittleEndian}, {&expectedBig, eBigEndian}};
  for (Case const& c : cases) {
    // The reader must be given the order the bytes were written in. The objects are also read in
    // writing order, since the stream holds bare coordinates without any mark of their type.
    TInputMemoryStream in(c.bytes->data(), static_cast<unsigned long>(c.bytes->size()), c.order);
    TRect r(0, 0, 0, 0);
    TPoint p(0, 0);
    TSize s(0, 0);
    r.Read(in);
    p.Read(in);
    s.Read(in);
    EXPECT_EQ(r, TRect(1, -2, 3, 4));
    EXPECT_EQ(p, TPoint(0x01020304, -1));
    EXPECT_EQ(s, TSize(2, 3));
  }
}

TEST(Geometry, FindInCorner) {
  TRect const outer(0, 0, 10, 10);
  // The first three cases keep the rectangles apart and show the results: 1 for inner, 0 for
  // outer, -1 for neither. Where a corner is shared, the points lie in both rectangles, and the
  // side of the line decides.
  struct Case {
    TRect inner;
    TPoint p;
    int expected;
  } const cases[] = {
      {TRect(20, 20, 30, 30), TPoint(25, 25), 1},
      {TRect(20, 20, 30, 30), TPoint(50, 50), -1},
      {TRect(20, 20, 30, 30), TPoint(5, 5), 0},
      // Shared left and top: line through (0,0) and (10,5), Y_to_X(x) = 2x.
      {TRect(0, 0, 10, 5), TPoint(2, 1), 1},
      {TRect(0, 0, 10, 5), TPoint(1, 4), 0},
      // Shared right and top: line through (10,0) and (5,10), Y_to_X(x) = (20 - x) / 2.
      {TRect(5, 0, 10, 10), TPoint(6, 1), 0},
      {TRect(5, 0, 10, 10), TPoint(9, 9), 1},
      // Shared right and bottom: line through (4,2) and (10,10).
      {TRect(4, 2, 10, 10), TPoint(5, 9), 0},
      {TRect(4, 2, 10, 10), TPoint(9, 3), 1},
      // Shared left and bottom: line through (6,4) and (0,10), Y_to_X(x) = 10 - x.
      {TRect(0, 4, 6, 10), TPoint(1, 5), 1},
      {TRect(0, 4, 6, 10), TPoint(5, 9), 0},
      // No shared corner.
      {TRect(2, 2, 8, 8), TPoint(5, 5), 0},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(FindInCorner(outer, c.inner, c.p), c.expected)
        << ValueToString(c.inner).c_str() << " at " << ValueToString(c.p).c_str();
  }
}
