/*
 * Checks how a line is classified from points or coefficients and how it meets, measures and
 * projects onto others. Vertical lines have no finite slope, so they get their own cases next to
 * sloped and horizontal ones. Results are computed in doubles, while the overloads taking TPoint
 * yield whole coordinates.
 */
#include "foundation/core/TStraightLine.h"

#include <gtest/gtest.h>

TEST(TStraightLine, TypesFromPoints) {
  // Two equal TPoints give a vertical line, whereas equal double coordinates give an undefined
  // one.
  EXPECT_EQ(TStraightLine(TPoint(0, 0), TPoint(0, 0)).GetType(), TStraightLine::eVertical);
  EXPECT_EQ(TStraightLine(1.0, 1.0, 1.0, 1.0).GetType(), TStraightLine::eUndefined);
  EXPECT_EQ(TStraightLine(2.0, 1.0, 2.0, 5.0).GetType(), TStraightLine::eVertical);
  EXPECT_EQ(TStraightLine(0.0, 3.0, 5.0, 3.0).GetType(), TStraightLine::eHorizontal);
  TStraightLine const sloped(TPoint(1, 1), TPoint(3, 5));
  EXPECT_EQ(sloped.GetType(), TStraightLine::eSloped);
  EXPECT_DOUBLE_EQ(sloped.GetSlope(), 2.0);
  // Slope (5 - 1) / (3 - 1) = 2, so the intercept is 1 - 2 * 1 = -1.
  EXPECT_DOUBLE_EQ(sloped.GetIntercept(), -1.0);
  EXPECT_DOUBLE_EQ(sloped.X_to_Y(2), 3.0);
  EXPECT_DOUBLE_EQ(sloped.Y_to_X(3), 2.0);

  double slope = -1;
  double intercept = -1;
  EXPECT_EQ(TStraightLine::ComputeStraightLineCoeff(TPoint(4, 4), TPoint(4, 4), &slope, &intercept),
            TStraightLine::eUndefined);
  EXPECT_EQ(slope, 0);
  EXPECT_EQ(TStraightLine::ComputeStraightLineCoeff(TPoint(4, 1), TPoint(4, 9), &slope, &intercept),
            TStraightLine::eVertical);
  // For a vertical line the slope output carries its x position, here 4, and the intercept is 0.
  EXPECT_EQ(slope, 4);
  EXPECT_EQ(intercept, 0);
}

TEST(TStraightLine, Intersections) {
  double x = 0;
  double y = 0;
  TStraightLine const vertical(TPoint(2, 0), TPoint(2, 10));
  TStraightLine const diagonal(1.0, 0.0);
  EXPECT_TRUE(vertical.ComputeIntersection(diagonal, &x, &y));
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_TRUE(diagonal.ComputeIntersection(vertical, &x, &y));
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_FALSE(vertical.ComputeIntersection(TStraightLine(TPoint(5, 0), TPoint(5, 1)), &x, &y));
  // Equal slopes never meet, so the call reports false for y = x and y = x + 7.
  EXPECT_FALSE(diagonal.ComputeIntersection(TStraightLine(1.0, 7.0), &x, &y));
  EXPECT_TRUE(diagonal.ComputeIntersection(TStraightLine(-1.0, 4.0), &x, &y));
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 2);
}

TEST(TStraightLine, OrthogonalGeometry) {
  TStraightLine const diagonal(1.0, 0.0);
  // The distance from (0, 2) to y = x is |0 - 2| / sqrt(2).
  EXPECT_NEAR(diagonal.ComputeOrthogonalDistance(0, 2), 1.4142135623730951, 1e-12);
  EXPECT_NEAR(diagonal.ComputeOrthogonalDistance(TPoint(3, 3)), 0, 1e-12);
  // For a vertical line only x counts: |-1 - 2| = 3.
  EXPECT_DOUBLE_EQ(TStraightLine(TPoint(2, 0), TPoint(2, 1)).ComputeOrthogonalDistance(-1, 9), 3);

  double px = 0;
  double py = 0;
  diagonal.GetOrthogonalProjection(0, 2, &px, &py);
  EXPECT_DOUBLE_EQ(px, 1);
  EXPECT_DOUBLE_EQ(py, 1);
  EXPECT_EQ(diagonal.GetOrthogonalProjection(TPoint(0, 3)), TPoint(2, 2)); // 1.5 rounds up

  TStraightLine const horizontal(0.0, 5.0);
  EXPECT_EQ(horizontal.GetOrthogonalLine(3, 1).GetType(), TStraightLine::eVertical);
  double x = 7;
  double y = -2;
  horizontal.ProjectOrthogonally(&x, &y);
  EXPECT_DOUBLE_EQ(x, 7);
  EXPECT_DOUBLE_EQ(y, 5);

  TStraightLine const vertical(TPoint(2, 0), TPoint(2, 1));
  TStraightLine const across = vertical.GetOrthogonalLine(8, 6);
  EXPECT_EQ(across.GetType(), TStraightLine::eHorizontal);
  EXPECT_DOUBLE_EQ(across.X_to_Y(100), 6);
}
