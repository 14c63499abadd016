// What the label model's tests share: a memory canvas in MM_HIMETRIC whose
// pixels are read back by label coordinates, picture files written by hand,
// and a draw context over the canvas.
#ifndef PROGRAM_LABEL_TESTS_LABELTESTSUPPORT_H
#define PROGRAM_LABEL_TESTS_LABELTESTSUPPORT_H

#include "framework/graphics/TDC.h"
#include "program/label/TLabelObject.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace LabelTest {

// A white top-down 32-bit bitmap of width × height pixels selected into a
// memory DC in MM_HIMETRIC; the label's (0, 0) lies margin pixels in from the
// top-left corner, so that shadows and crop marks outside the label show.
class TCanvas {
public:
  TCanvas(int width, int height, int margin = 40)
      : Width(width), Height(height), Dc(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Bitmap =
        ::CreateDIBSection(Dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
    Old = ::SelectObject(Dc, Bitmap);
    Fill(RGB(255, 255, 255));
    ::SetMapMode(Dc, MM_HIMETRIC);
    ::SetViewportOrgEx(Dc, margin, margin, nullptr);
    Tdc.reset(new TDC(Dc));
  }
  ~TCanvas() {
    Tdc.reset();
    ::SelectObject(Dc, Old);
    ::DeleteObject(Bitmap);
    ::DeleteDC(Dc);
  }
  TCanvas(TCanvas const&) = delete;
  TCanvas& operator=(TCanvas const&) = delete;

  TDC& Gdi() { return *Tdc; }
  HDC Handle() const { return Dc; }

  void Fill(COLORREF color) {
    ::GdiFlush();
    std::uint32_t const value = ToPixel(color);
    for (int i = 0; i < Width * Height; ++i) {
      Bits[i] = value;
    }
  }
  // The pixel under a label point; CLR_INVALID outside the bitmap.
  COLORREF At(int x, int y) const {
    POINT p = {x, y};
    ::LPtoDP(Dc, &p, 1);
    return AtPixel(p.x, p.y);
  }
  COLORREF AtPixel(int px, int py) const {
    ::GdiFlush();
    if (px < 0 || py < 0 || px >= Width || py >= Height) {
      return CLR_INVALID;
    }
    std::uint32_t const v = Bits[py * Width + px];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  POINT ToPixel(int x, int y) const {
    POINT p = {x, y};
    ::LPtoDP(Dc, &p, 1);
    return p;
  }
  // How many pixels of a label rectangle (y up) have the colour.
  int Count(RECT const& r, COLORREF color) const {
    POINT a = ToPixel(r.left, r.top);
    POINT b = ToPixel(r.right, r.bottom);
    int n = 0;
    for (int py = a.y; py < b.y; ++py) {
      for (int px = a.x; px < b.x; ++px) {
        n += AtPixel(px, py) == color ? 1 : 0;
      }
    }
    return n;
  }
  int const Width;
  int const Height;

private:
  static std::uint32_t ToPixel(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  HDC Dc;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ Old = nullptr;
  std::uint32_t* Bits = nullptr;
  std::unique_ptr<TDC> Tdc;
};

// A context at scale 1, drawing on screen (not printing), handles of 100
// units and a shadow of 100 units.
inline TLabelDrawContext ScreenContext() {
  TLabelDrawContext c;
  c.HandleSize = 100;
  c.ShadowOffset = 100;
  return c;
}

// Writes a 24-bit bottom-up BMP whose pixel (x, y) (y from the top) is
// color(x, y).
template <class F> bool WriteBmp(std::string const& name, int width, int height, F color) {
  int const stride = (width * 3 + 3) & ~3;
  std::vector<unsigned char> bytes(54 + stride * height, 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = &bytes[54 + (height - 1 - y) * stride];
    for (int x = 0; x < width; ++x) {
      COLORREF const c = color(x, y);
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  bool const ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

} // namespace LabelTest

#endif
