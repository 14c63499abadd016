// Pens and brushes. Painting code makes them on the stack for every paint;
// the per-thread caches turn repeated requests into shared handles. Solid
// black and white pens of width 1 are the system's stock pens; brushes of a
// system colour are the system's own brushes unless the framework's system
// colours are overridden. THatch8x8Brush makes two-colour 8 x 8 patterns.
#ifndef FRAMEWORK_GRAPHICS_TPEN_H
#define FRAMEWORK_GRAPHICS_TPEN_H

#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

#include <cstdint>

class TBitmap;
class TBrush;
class TDib;

class UVELLE_API TPen : public TGdiObject {
public:
  TPen(HPEN handle, EAutoDelete autoDelete);
  TPen(TColor const& color, int width = 1, int style = PS_SOLID);
  explicit TPen(LOGPEN const* record);
  TPen(TPen const& other);
  TPen(DWORD penStyle, DWORD width, LOGBRUSH const& brush, DWORD styleCount = 0,
       DWORD const* style = nullptr);
  TPen(DWORD penStyle, DWORD width, TBrush const& brush, DWORD styleCount = 0,
       DWORD const* style = nullptr);

  operator HPEN() const { return static_cast<HPEN>(Handle); }
  bool GetObjectA(LOGPEN& record) const;

private:
  void MakeExtended(DWORD penStyle, DWORD width, LOGBRUSH const& brush, DWORD styleCount,
                    DWORD const* style);
};

class UVELLE_API TBrush : public TGdiObject {
public:
  TBrush(HBRUSH handle, EAutoDelete autoDelete);
  explicit TBrush(TColor const& color, bool realSysColor = false);
  TBrush(TColor const& color, int hatchStyle);
  explicit TBrush(LOGBRUSH const* record);
  TBrush(TBrush const& other);
  explicit TBrush(TBitmap const& pattern);
  explicit TBrush(TDib const& pattern);

  operator HBRUSH() const { return static_cast<HBRUSH>(Handle); }
  bool GetObjectA(LOGBRUSH& record) const;

protected:
  TBrush() = default;
  void FromCache(LOGBRUSH const& record);
};

class UVELLE_API THatch8x8Brush : public TBrush {
public:
  THatch8x8Brush(std::uint8_t const hatch[8], TColor const& fore = TColor::White,
                 TColor const& back = TColor::Black);
  THatch8x8Brush(THatch8x8Brush const& other);

  void Reconstruct(std::uint8_t const hatch[8], TColor const& fore, TColor const& back);
  static HBRUSH Create(std::uint8_t const hatch[8], TColor const& fore, TColor const& back);

  COLORREF GetForeColor() const { return ForeColor; }
  COLORREF GetBackColor() const { return BackColor; }

  static std::uint8_t const Hatch11F1[8];
  static std::uint8_t const Hatch22F1[8];
  static std::uint8_t const Hatch13F1[8];
  static std::uint8_t const Hatch22B1[8];
  static std::uint8_t const Hatch13B1[8];

private:
  COLORREF ForeColor;
  COLORREF BackColor;
};

#endif
