/*
 * Models a line by slope, intercept and type, and answers crossing, distance and projection
 * queries from those three fields. The overloads taking points single out vertical lines and leave
 * the others to the slope and intercept Reset. A vertical line stores its x as the slope, so the
 * queries test the type before they calculate with slopes. A projection builds the perpendicular
 * through the point and intersects it with the line.
 */
#include "foundation/core/TStraightLine.h"

#include "foundation/core/NumericUtilities.h"

#include <cmath>

TStraightLine::TStraightLine(TPoint const& a, TPoint const& b) {
  Reset(a, b);
}

TStraightLine::TStraightLine(double x1, double y1, double x2, double y2) {
  Reset(x1, y1, x2, y2);
}

TStraightLine::TStraightLine(double slope, double intercept) {
  Reset(slope, intercept);
}

void TStraightLine::SetVertical(double x) {
  m_slope = x;
  m_intercept = 0;
  m_type = eVertical;
}

void TStraightLine::Reset(TPoint const& a, TPoint const& b) {
  if (a.x == b.x) {
    SetVertical(a.x);
    return;
  }
  // The slope must be set first, since the intercept is derived from m_slope. For (1,3) and (3,7)
  // the slope is 4 / 2 = 2 and the intercept 3 - 1 * 2 = 1.
  Reset(static_cast<double>(b.y - a.y) / static_cast<double>(b.x - a.x), 0.0);
  m_intercept = a.y - a.x * m_slope;
}

void TStraightLine::Reset(double x1, double y1, double x2, double y2) {
  if (x1 == x2 && y1 == y2) {
    m_slope = 0;
    m_intercept = 0;
    m_type = eUndefined;
  } else if (x1 == x2) {
    SetVertical(x1);
  } else {
    double const slope = (y2 - y1) / (x2 - x1);
    Reset(slope, y1 - x1 * slope);
  }
}

void TStraightLine::Reset(double slope, double intercept) {
  m_slope = slope;
  m_intercept = intercept;
  m_type = slope == 0 ? eHorizontal : eSloped;
}

TStraightLine::EType TStraightLine::ComputeStraightLineCoeff(TPoint a, TPoint b, double* slope,
                                                             double* intercept) {
  // Tested first because the constructor turns two equal points into a vertical line, not an
  // undefined one.
  if (a == b) {
    *slope = 0;
    *intercept = 0;
    return eUndefined;
  }
  TStraightLine const line(a, b);
  *slope = line.m_slope;
  *intercept = line.m_intercept;
  return line.m_type;
}

bool TStraightLine::ComputeIntersection(TStraightLine const& other, double* x, double* y) const {
  if (m_type == eVertical) {
    if (other.m_type == eVertical) {
      return false;
    }
    *x = m_slope;
    *y = other.X_to_Y(*x);
    return true;
  }
  if (other.m_type == eVertical) {
    *x = other.m_slope;
    *y = X_to_Y(*x);
    return true;
  }
  // Parallel lines, identical ones included, return false and leave x and y untouched. Slopes 2
  // and -1 with intercepts 1 and 4 meet at x = (4 - 1) / (2 + 1) = 1, y = 3.
  if (m_slope == other.m_slope) {
    return false;
  }
  *x = (other.m_intercept - m_intercept) / (m_slope - other.m_slope);
  *y = X_to_Y(*x);
  return true;
}

double TStraightLine::ComputeOrthogonalDistance(double x, double y) const {
  if (m_type == eVertical) {
    return std::fabs(x - m_slope);
  }
  // The vertical gap d is scaled down to the perpendicular one. With slope 0.75, intercept 0 and
  // point (0,5), d is -5 and the result sqrt(25 / 1.5625) = 4.
  double const d = m_slope * x + m_intercept - y;
  return std::sqrt(d * d / (m_slope * m_slope + 1));
}

double TStraightLine::ComputeOrthogonalDistance(TPoint const& p) const {
  return ComputeOrthogonalDistance(static_cast<double>(p.x), static_cast<double>(p.y));
}

TStraightLine TStraightLine::GetOrthogonalLine(double x, double y) const {
  TStraightLine line;
  if (m_type == eVertical) {
    line.Reset(0.0, y);
  } else if (m_type == eHorizontal) {
    line.SetVertical(x);
  } else {
    // The intercept makes the line pass through (x, y): slope 2 and point (4,1) give slope -0.5
    // and intercept 3.
    line.Reset(-1.0 / m_slope, y + x / m_slope);
  }
  return line;
}

void TStraightLine::ProjectOrthogonally(double* x, double* y) const {
  GetOrthogonalProjection(*x, *y, x, y);
}

void TStraightLine::GetOrthogonalProjection(double x, double y, double* px, double* py) const {
  TStraightLine const orthogonal = GetOrthogonalLine(x, y);
  double fx = x;
  double fy = y;
  // Without a crossing the point itself is returned, so px and py are set on both paths.
  if (ComputeIntersection(orthogonal, &fx, &fy)) {
    *px = fx;
    *py = fy;
  } else {
    *px = x;
    *py = y;
  }
}

TPoint TStraightLine::GetOrthogonalProjection(TPoint const& p) const {
  double px;
  double py;
  GetOrthogonalProjection(p.x, p.y, &px, &py);
  return TPoint(static_cast<int>(RoundToClosestInteger(px)),
                static_cast<int>(RoundToClosestInteger(py)));
}
