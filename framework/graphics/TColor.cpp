/*
 * Resolves colour values and keeps the process-wide table of system colour overrides. A TColor
 * that refers to a system colour stores just its index; GetValue looks it up on each call, first
 * in the table and then in the system, so an override also reaches colours made earlier. The table
 * is shared static state without locking.
 */
#include "framework/graphics/TColor.h"

namespace {

// Marks a table entry without an override; setting an entry to this same value therefore reads as
// not set.
constexpr COLORREF kUnset = 0xAAAAAAAAu;

COLORREF gSystemColors[kSystemColorCount] = {
    kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,
    kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,
    kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset};
bool gAltSystemColors = false;

// The top byte 0x80 is what IsSysColor tests and the low 16 bits are what Index returns: Sys(5) is
// 0x80000005.
constexpr COLORREF Sys(int index) {
  return 0x80000000u | static_cast<COLORREF>(index);
}

} // namespace

TColor const TColor::Black(static_cast<COLORREF>(0x000000));
TColor const TColor::LtGray(static_cast<COLORREF>(0xC0C0C0));
TColor const TColor::Gray(static_cast<COLORREF>(0x808080));
// A COLORREF holds red in its lowest byte and blue in its third, so pure red is 0x0000FF.
TColor const TColor::LtRed(static_cast<COLORREF>(0x0000FF));
TColor const TColor::LtGreen(static_cast<COLORREF>(0x00FF00));
TColor const TColor::LtYellow(static_cast<COLORREF>(0x00FFFF));
TColor const TColor::LtBlue(static_cast<COLORREF>(0xFF0000));
TColor const TColor::LtMagenta(static_cast<COLORREF>(0xFF00FF));
TColor const TColor::LtCyan(static_cast<COLORREF>(0xFFFF00));
TColor const TColor::White(static_cast<COLORREF>(0xFFFFFF));
// This and Transparent have F as their top hex digit, which IsSpecialColor tests; GetValue returns
// them unchanged.
TColor const TColor::None(static_cast<COLORREF>(0xFF000000u));
TColor const TColor::Transparent(static_cast<COLORREF>(0xFE000000u));
TColor const TColor::SysScrollbar(Sys(0));
TColor const TColor::SysDesktop(Sys(1));
TColor const TColor::SysActiveCaption(Sys(2));
TColor const TColor::SysInactiveCaption(Sys(3));
TColor const TColor::SysMenu(Sys(4));
TColor const TColor::SysWindow(Sys(5));
TColor const TColor::SysWindowFrame(Sys(6));
TColor const TColor::SysMenuText(Sys(7));
TColor const TColor::SysWindowText(Sys(8));
TColor const TColor::SysCaptionText(Sys(9));
TColor const TColor::SysActiveBorder(Sys(10));
TColor const TColor::SysInactiveBorder(Sys(11));
TColor const TColor::SysAppWorkspace(Sys(12));
TColor const TColor::SysHighlight(Sys(13));
TColor const TColor::SysHighlightText(Sys(14));
TColor const TColor::Sys3dFace(Sys(15));
TColor const TColor::Sys3dShadow(Sys(16));
TColor const TColor::SysGrayText(Sys(17));
TColor const TColor::SysBtnText(Sys(18));
TColor const TColor::SysInactiveCaptionText(Sys(19));
TColor const TColor::Sys3dHilight(Sys(20));
// Shares index 20 with Sys3dHilight, so one override changes both.
TColor const TColor::Sys3dLightEdge(Sys(20));
TColor const TColor::Sys3dDkShadow(Sys(21));
TColor const TColor::Sys3dLight(Sys(22));
TColor const TColor::SysInfoText(Sys(23));
TColor const TColor::SysInfoBk(Sys(24));

COLORREF TColor::GetValue() const {
  return IsSysColor() ? GetSystemColor(static_cast<int>(Index())) : Value;
}

COLORREF TColor::GetValue(bool realSysColor) const {
  return IsSysColor() ? GetSystemColor(static_cast<int>(Index()), realSysColor) : Value;
}

void SetSystemColor(int index, COLORREF value) {
  if (index < 0 || index >= kSystemColorCount) {
    return;
  }
  gSystemColors[index] = value;
  // Stays set until ResetSystemColors, whichever entry was changed; an index out of range leaves
  // it alone.
  gAltSystemColors = true;
}

COLORREF GetSystemColor(int index) {
  // The range tests must stay in front of the table lookup, which would otherwise read outside the
  // array.
  if (index < 0 || index >= kSystemColorCount || gSystemColors[index] == kUnset) {
    return GetSysColor(index);
  }
  return gSystemColors[index];
}

COLORREF GetSystemColor(int index, bool realSysColor) {
  return realSysColor ? GetSysColor(index) : GetSystemColor(index);
}

void ResetSystemColors() {
  for (COLORREF& c : gSystemColors) {
    c = kUnset;
  }
  gAltSystemColors = false;
}

bool UseAltSystemColors() {
  return gAltSystemColors;
}

int NColors(std::uint16_t bitCount) {
  switch (bitCount) {
  case 1:
    return 2;
  case 4:
    return 16;
  case 8:
    return 256;
  case 16:
  case 24:
  case 32:
    return 0;
  default:
    return -1;
  }
}

// Picks the smallest listed depth that holds the number of colours: 16 gives 4 bits, 17 gives 8,
// and 65537 gives 24. Zero and negative counts give 1.
std::uint16_t NBits(long colors) {
  if (colors <= 2) {
    return 1;
  }
  if (colors <= 16) {
    return 4;
  }
  if (colors <= 256) {
    return 8;
  }
  if (colors <= 65536) {
    return 16;
  }
  return 24;
}
