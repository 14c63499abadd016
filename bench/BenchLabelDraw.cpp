// Drawing a label: a unit of 200 objects (circles, lines and images; the text
// kinds join once they exist) drawn through TLabelUnit::Draw into a memory DC
// in MM_HIMETRIC, against the same primitives drawn with plain GDI calls:
// the same pens, brushes, ellipses, lines and stretched pictures, without the
// unit's layers, clip and bookkeeping.
#include "bench/BenchSupport.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelUnit.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int const kObjects = 200;
int const kDraws = 5;

std::string WritePicture() {
  char folder[MAX_PATH];
  ::GetTempPathA(MAX_PATH, folder);
  std::string const name = std::string(folder) + "BenchLabelDraw.bmp";
  int const w = 64, h = 48, stride = w * 3;
  std::vector<unsigned char> bytes(54 + stride * h, 0);
  for (std::size_t i = 54; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(i * 7);
  }
  auto put32 = [&](int at, unsigned v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<unsigned>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  bytes[26] = 1;
  bytes[28] = 24;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return name;
}

TRect Place(int i) {
  int const x = (i % 20) * 600;
  int const y = -(i / 20) * 1100;
  return TRect(x, y, x + 500, y - 400);
}

} // namespace

int main() {
  std::string const picture = WritePicture();
  TLabelUnit unit(kCaseFront);
  for (int i = 0; i < kObjects; ++i) {
    switch (i % 3) {
    case 0:
      unit.Append(new TLabelCircle(Place(i)));
      break;
    case 1:
      unit.Append(new TLabelLine(Place(i)));
      break;
    default:
      unit.Append(new TLabelImage(Place(i), TFileName(picture.c_str())));
      break;
    }
  }
  HDC const dc = ::CreateCompatibleDC(nullptr);
  HDC const screen = ::GetDC(nullptr);
  HBITMAP const bitmap = ::CreateCompatibleBitmap(screen, 800, 800);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ const old = ::SelectObject(dc, bitmap);
  ::SetMapMode(dc, MM_HIMETRIC);
  TDC tdc(dc);
  TLabelDrawContext context;
  context.HandleSize = 100;
  context.ShadowOffset = 100;
  unit.Draw(tdc, context);
  // The baseline stretches the picture each image object loaded.
  TDib const* dib = nullptr;
  TDib loaded(TFileName(picture.c_str()));
  dib = &loaded;

  auto ours = [&] {
    return Seconds([&] {
      for (int d = 0; d < kDraws; ++d) {
        unit.Draw(tdc, context);
      }
      ::GdiFlush();
    });
  };
  auto base = [&] {
    return Seconds([&] {
      for (int d = 0; d < kDraws; ++d) {
        TRect const frame = unit.GetFrameRect();
        HBRUSH const white = ::CreateSolidBrush(RGB(255, 255, 255));
        HPEN const black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ const oldBrush = ::SelectObject(dc, white);
        HGDIOBJ const oldPen = ::SelectObject(dc, black);
        ::Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
        for (int i = 0; i < kObjects; ++i) {
          TRect const r = Place(i);
          switch (i % 3) {
          case 0: {
            HPEN const pen = ::CreatePen(PS_SOLID, 10, RGB(0, 0, 0));
            HBRUSH const brush = ::CreateSolidBrush(RGB(255, 255, 255));
            HGDIOBJ const p = ::SelectObject(dc, pen);
            HGDIOBJ const b = ::SelectObject(dc, brush);
            ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
            ::SelectObject(dc, p);
            ::SelectObject(dc, b);
            ::DeleteObject(pen);
            ::DeleteObject(brush);
            break;
          }
          case 1: {
            HPEN const pen = ::CreatePen(PS_SOLID, 10, RGB(0, 0, 0));
            HGDIOBJ const p = ::SelectObject(dc, pen);
            int const y = (r.top + r.bottom) / 2;
            ::MoveToEx(dc, r.left, y, nullptr);
            ::LineTo(dc, r.right, y);
            ::SelectObject(dc, p);
            ::DeleteObject(pen);
            break;
          }
          default:
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchDIBits(dc, r.left, r.top, r.Width(), r.Height(), 0, 0, dib->Width(),
                            dib->Height(), dib->GetBits(), dib->GetInfo(), DIB_RGB_COLORS, SRCCOPY);
            break;
          }
        }
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(white);
        ::DeleteObject(black);
      }
      ::GdiFlush();
    });
  };
  TMedians const m = CompareSeconds(ours, base);
  std::printf("label-draw-200 unit %.2f ms baseline(GDI) %.2f ms ratio %.2f\n",
              m.ours * 1000 / kDraws, m.base * 1000 / kDraws, m.ratio);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::DeleteFileA(picture.c_str());
  return 0;
}
