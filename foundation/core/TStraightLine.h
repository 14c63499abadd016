// A straight line in the plane: sloped, vertical, horizontal or undefined, with
// intersections, orthogonal distances and projections.
#ifndef FOUNDATION_CORE_TSTRAIGHTLINE_H
#define FOUNDATION_CORE_TSTRAIGHTLINE_H

#include "foundation/BascorApi.h"
#include "foundation/core/Geometry.h"

class BASCOR_API TStraightLine {
public:
  // A vertical line keeps its x in the slope field and 0 as intercept.
  enum EType { eUndefined = 0, eSloped = 1, eVertical = 2, eHorizontal = 3 };

  // Left undefined.
  TStraightLine() : m_slope(0), m_intercept(0), m_type(eUndefined) {}
  TStraightLine(TPoint const& a, TPoint const& b);
  TStraightLine(double x1, double y1, double x2, double y2);
  TStraightLine(double slope, double intercept);

  void Reset(TPoint const& a, TPoint const& b);
  void Reset(double x1, double y1, double x2, double y2);
  void Reset(double slope, double intercept);

  static EType ComputeStraightLineCoeff(TPoint a, TPoint b, double* slope, double* intercept);

  double X_to_Y(double x) const { return m_slope * x + m_intercept; }
  // No check of the type: a horizontal line divides by zero.
  double Y_to_X(double y) const { return (y - m_intercept) / m_slope; }
  EType GetType() const { return m_type; }
  double GetSlope() const { return m_slope; }
  double GetIntercept() const { return m_intercept; }

  bool ComputeIntersection(TStraightLine const& other, double* x, double* y) const;
  double ComputeOrthogonalDistance(double x, double y) const;
  double ComputeOrthogonalDistance(TPoint const& p) const;
  TStraightLine GetOrthogonalLine(double x, double y) const;
  void ProjectOrthogonally(double* x, double* y) const;
  void GetOrthogonalProjection(double x, double y, double* px, double* py) const;
  TPoint GetOrthogonalProjection(TPoint const& p) const;

private:
  void SetVertical(double x);

  double m_slope;
  double m_intercept;
  EType m_type;
};

#endif
