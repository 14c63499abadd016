#include "program/label/tests/LabelTextCanvas.h"

#include <algorithm>
#include <cstring>

THimetricCanvas::THimetricCanvas(int width, int height)
    : Width(width), Height(height), Dc(::CreateCompatibleDC(nullptr)), Bitmap(nullptr),
      Old(nullptr), Bits(nullptr) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height; // top-down: row 0 is the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  Bitmap = ::CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  Bits = static_cast<std::uint32_t*>(bits);
  Old = ::SelectObject(Dc, Bitmap);
  std::fill(Bits, Bits + width * height, 0xFFFFFFu);
  ::SetMapMode(Dc, MM_HIMETRIC);
}

THimetricCanvas::~THimetricCanvas() {
  ::SelectObject(Dc, Old);
  ::DeleteObject(Bitmap);
  ::DeleteDC(Dc);
}

TPoint THimetricCanvas::ToPixel(TPoint const& logical) const {
  TPoint p = logical;
  ::LPtoDP(Dc, &p, 1);
  return p;
}

int THimetricCanvas::UnitsPerPixel() const {
  TPoint p[2] = {TPoint(0, 0), TPoint(100, 0)};
  ::DPtoLP(Dc, p, 2);
  return (p[1].x - p[0].x) / 100;
}

bool THimetricCanvas::IsInk(int x, int y) const {
  std::uint32_t const c = At(x, y);
  int const r = static_cast<int>((c >> 16) & 0xFF);
  int const g = static_cast<int>((c >> 8) & 0xFF);
  int const b = static_cast<int>(c & 0xFF);
  return r + g + b < 3 * 255 - 96;
}

TRect THimetricCanvas::PixelRect(TRect const& logical) const {
  TPoint const a = ToPixel(logical.TopLeft());
  TPoint const b = ToPixel(logical.BottomRight());
  int const ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
  int const bx = static_cast<int>(b.x), by = static_cast<int>(b.y);
  return TRect(std::max(0, std::min(ax, bx)), std::max(0, std::min(ay, by)),
               std::min(Width, std::max(ax, bx)), std::min(Height, std::max(ay, by)));
}

bool THimetricCanvas::InkBounds(TRect* bounds) const {
  TPoint corner(Width, Height);
  ::DPtoLP(Dc, &corner, 1);
  return InkBounds(TRect(0, 0, corner.x, corner.y), bounds);
}

bool THimetricCanvas::InkBounds(TRect const& within, TRect* bounds) const {
  TRect const area = PixelRect(within);
  int left = Width, top = Height, right = -1, bottom = -1;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (IsInk(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) {
    return false;
  }
  TPoint p[2] = {TPoint(left, top), TPoint(right + 1, bottom + 1)};
  ::DPtoLP(Dc, p, 2);
  *bounds = TRect(p[0].x, p[0].y, p[1].x, p[1].y);
  return true;
}

int THimetricCanvas::CountInk(TRect const& within) const {
  TRect const area = PixelRect(within);
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += IsInk(x, y) ? 1 : 0;
    }
  }
  return count;
}
