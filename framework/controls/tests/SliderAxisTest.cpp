#include "framework/controls/SliderAxis.h"

#include <gtest/gtest.h>

namespace {

// One table for the three axes: a slider reading its geometry through the
// wrong record would swap x and y or run its positions backwards.
TEST(SliderAxisTest, EachAxisReadsAndBuildsAlongItsOwnCoordinateAndFromItsMinimum) {
  struct TCase {
    char const* Name;
    SliderAxis Axis;
    int Along;
    int Across;
    int Extent;
    int FromStartOf3In10;
    UINT Message;
  };
  TCase const cases[] = {
      {"left to right", kLeftToRight, 7, 2, 40, 3, WM_HSCROLL},
      {"top to bottom", kTopToBottom, 2, 7, 30, 3, WM_VSCROLL},
      {"bottom to top", kBottomToTop, 2, 7, 30, 7, WM_VSCROLL},
  };
  TPoint const point(7, 2);
  TSize const size(40, 30);
  TRect const rect(1, 2, 11, 22);
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Axis.Along(point), c.Along);
    EXPECT_EQ(c.Axis.Across(point), c.Across);
    EXPECT_EQ(c.Axis.Extent(size), c.Extent);
    EXPECT_EQ(c.Axis.Extent(size) + c.Axis.Breadth(size), 70);
    EXPECT_EQ(c.Axis.Point(c.Along, c.Across), point);
    TPoint moved = point;
    c.Axis.SetAlong(moved, 9);
    EXPECT_EQ(c.Axis.Along(moved), 9);
    EXPECT_EQ(c.Axis.Across(moved), c.Across);
    TRect const rebuilt = c.Axis.Rect(c.Axis.Start(rect), c.Axis.AcrossStart(rect),
                                      c.Axis.End(rect), c.Axis.AcrossEnd(rect));
    EXPECT_EQ(rebuilt, rect);
    // A position and its distance from the start turn into each other.
    EXPECT_EQ(c.Axis.FromStart(3, 10), c.FromStartOf3In10);
    EXPECT_EQ(c.Axis.FromStart(c.Axis.FromStart(3, 10), 10), 3);
    EXPECT_EQ(c.Axis.ScrollMessage(), c.Message);
  }
}

} // namespace
