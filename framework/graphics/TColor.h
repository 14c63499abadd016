// The system's colour value: RGB, palette index, palette-relative, a special
// marker, or a reference to a system colour resolved when drawn through the
// framework's own overridable table of system colours.
#ifndef FRAMEWORK_GRAPHICS_TCOLOR_H
#define FRAMEWORK_GRAPHICS_TCOLOR_H

#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>

class UVELLE_API TColor {
public:
  TColor() : Value(0) {}
  TColor(COLORREF value) : Value(value) {}
  TColor(long value) : Value(static_cast<COLORREF>(value)) {}
  // A palette index.
  TColor(int index) : Value(0x01000000u | (static_cast<unsigned>(index) & 0xFFFFu)) {}
  TColor(int r, int g, int b) : Value(RGB(r, g, b)) {}
  TColor(int r, int g, int b, int flags)
      : Value(RGB(r, g, b) | (static_cast<COLORREF>(flags & 0xFF) << 24)) {}
  TColor(PALETTEENTRY const& e) : Value(RGB(e.peRed, e.peGreen, e.peBlue)) {}
  TColor(RGBQUAD const& q) : Value(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue)) {}
  TColor(RGBTRIPLE const& t) : Value(RGB(t.rgbtRed, t.rgbtGreen, t.rgbtBlue)) {}

  COLORREF GetValue() const;
  COLORREF GetValue(bool realSysColor) const;
  operator COLORREF() const { return GetValue(); }
  void SetValue(COLORREF value) { Value = value; }
  COLORREF GetStoredValue() const { return Value; }

  int Red() const { return GetRValue(GetValue()); }
  int Green() const { return GetGValue(GetValue()); }
  int Blue() const { return GetBValue(GetValue()); }

  bool operator==(TColor const& other) const { return Value == other.Value; }
  bool operator!=(TColor const& other) const { return Value != other.Value; }
  bool operator==(COLORREF other) const { return GetValue() == other; }
  bool operator!=(COLORREF other) const { return GetValue() != other; }

  unsigned Index() const { return Value & 0xFFFFu; }
  TColor Rgb() const { return TColor(GetValue()); }
  TColor PalIndex() const { return TColor(static_cast<COLORREF>(0x01000000u | Index())); }
  TColor PalRelative() const {
    return TColor(static_cast<COLORREF>((GetValue() & 0xFFFFFFu) | 0x02000000u));
  }
  unsigned Flags() const { return Value >> 24; }
  bool IsSysColor() const { return Flags() == 0x80; }
  bool IsSpecialColor() const { return (Value & 0xF0000000u) == 0xF0000000u; }
  TColor GetInverse() const {
    return TColor(static_cast<COLORREF>((GetValue() ^ 0xFFFFFFu) & 0xFFFFFFu));
  }

  static TColor const Black, LtGray, Gray, LtRed, LtGreen, LtYellow, LtBlue, LtMagenta, LtCyan,
      White, None, Transparent;
  static TColor const SysScrollbar, SysDesktop, SysActiveCaption, SysInactiveCaption, SysMenu,
      SysWindow, SysWindowFrame, SysMenuText, SysWindowText, SysCaptionText, SysActiveBorder,
      SysInactiveBorder, SysAppWorkspace, SysHighlight, SysHighlightText, Sys3dFace, Sys3dShadow,
      SysGrayText, SysBtnText, SysInactiveCaptionText, Sys3dHilight, Sys3dLightEdge, Sys3dDkShadow,
      Sys3dLight, SysInfoText, SysInfoBk;

private:
  COLORREF Value;
};

// The framework's system colours: indices 0 to 29 can be overridden; other
// indices (the system has more, COLOR_MENUBAR is 30) always answer the
// system's own colour and cannot be set.
constexpr int kSystemColorCount = 30;
UVELLE_API void SetSystemColor(int index, COLORREF value);
UVELLE_API COLORREF GetSystemColor(int index);
UVELLE_API COLORREF GetSystemColor(int index, bool realSysColor);
UVELLE_API bool UseAltSystemColors();
// Back to the system's own colours: every override is dropped.
UVELLE_API void ResetSystemColors();

// Colour-table size of a bit count (0 for 16, 24 and 32 bits, -1 for counts
// no bitmap has), and the bit count that holds a number of colours.
UVELLE_API int NColors(std::uint16_t bitCount);
UVELLE_API std::uint16_t NBits(long colors);

#endif
