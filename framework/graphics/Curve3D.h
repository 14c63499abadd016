// Colour scales and a 3-D surface plot. GetSpectralColor maps a number onto a
// hue wheel (0 red, 400 green, 800 blue, repeating every 1200); Curve3D draws
// a grid of heights as a perspective surface, back to front so that nearer
// cells hide farther ones, with optional labelled axes.
#ifndef FRAMEWORK_GRAPHICS_CURVE3D_H
#define FRAMEWORK_GRAPHICS_CURVE3D_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"

#include <windows.h>

class TDC;
class TFont;

// A palette index on screens of at most 256 colours, else an RGB colour.
UVELLE_API COLORREF GetSpectralColor(int value);
// Tests play a screen of this many colours (0: the system's count).
UVELLE_API void SetSpectralColorCountForTest(unsigned long colors);

struct UVELLE_API Legend {
  Legend() = default;
  Legend(int position, char const* label);
  ~Legend();
  Legend(Legend const&) = delete;
  Legend& operator=(Legend const&) = delete;

  int Position = 0;
  // Owned; the entry without a label ends a legend array.
  TString<char>* Label = nullptr;
};

class UVELLE_API Curve3D {
public:
  Curve3D() = default;

  // Over the given rectangle (a window's client area, or a bitmap's for
  // off-screen painting).
  void Draw(TDC& dc, TRect const& client);

  int const* Values = nullptr;
  int MaxValue = 0;
  int ValueDivisor = 0;
  int const* ColorValues = nullptr;
  int MaxColorValue = 0;
  int CountX = 0;
  int CountY = 0;
  Legend* LegendX = nullptr;
  Legend* LegendY = nullptr;
  TColor BkColor;
  TColor TextColor;
  TColor LineColor;
  TColor ArrowColor;
  // 0 white cells with black edges, 1 grey levels, others spectral colours.
  int ColorMode = 0;
  TFont* Font = nullptr;
  int Elevation = 0;
  int Roll = 0;
  int Azimuth = 0;
  int CenterX = 0;
  int CenterY = 0;
  int CenterZ = 0;

  // Whether Draw can draw: a divisor, a centre off the origin and, in a
  // colour mode, a positive colour maximum.
  bool CanDraw() const;
};

#endif
