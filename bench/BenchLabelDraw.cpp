// Drawing a label: a unit of 200 objects (text boxes, track lists of five
// tracks, circles, lines and images) drawn through TLabelUnit::Draw into a
// memory DC in MM_HIMETRIC, against the same primitives drawn with plain GDI
// calls: the same pens, brushes, fonts, shapes, text measurements and writes
// and stretched pictures, with the texts ready made, without the unit's
// layers, clip, variables and bookkeeping.
#include "bench/BenchSupport.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TGdiBase.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TUserVariableSet.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The kind of object i is i % kKinds, which gives 40 objects of each kind. The switch that fills
// the unit and the one in the baseline both depend on this and must keep their cases in the same
// order, or the two sides would draw different pictures.
int const kObjects = 200;
// Draws in one timed run; the printed times are divided by it again.
int const kDraws = 5;
int const kKinds = 5;
int const kTracks = 5;
char const* const kTitles[kTracks] = {"Blue Train", "Moment's Notice", "Locomotion",
                                      "I'm Old Fashioned", "Lazy Bird"};
char const kBoxText[] = "Blue Train";
char const kExtraLine[] = "Recorded 1957";

using TText = TString<unsigned short>;

// Supplies the texts that the unit's objects show. Tracks are indexed from 0 but numbered from 1,
// so index 0 carries the text "1" and the value 1.
void FillVariables(TUserVariableSet& set) {
  set.AddBuiltInVariables();
  set.SetVariable(kTrackCountId, -1, TText("5").c_str(), kTracks);
  for (int i = 0; i < kTracks; ++i) {
    std::string const n = std::to_string(i + 1);
    set.SetVariable(kTrackNumberId, i, TText(n.c_str()).c_str(), i + 1);
    set.SetVariable(kTrackTitleId, i, TText(kTitles[i]).c_str(), 0);
    // The text stays empty and only the value is given, from 22500 for the first track to 33600
    // for the fifth. main asks the set for the length texts that the baseline writes.
    set.SetVariable(kTrackLengthId, i, TText("").c_str(), (300 + 37 * i) * 75);
  }
  TUserVariable album;
  album.Type = kUserText;
  album.FixedId = kCustomVariableId;
  // The same code is the source text of the unit's text boxes, while the baseline writes kBoxText
  // directly. Both must stay in step for the two sides to draw the same words.
  album.Code = TText("%ALBUM%");
  album.Text = TText(kBoxText);
  set.Append(album);
}

// The font a style makes for drawing: the stored height counts 16 label units.
HFONT MakeFont(LOGFONTA font) {
  font.lfHeight *= 16;
  // Zero lets GDI choose the width that suits the height. The LOGFONT is a copy, so the caller's
  // font keeps its stored height.
  font.lfWidth = 0;
  return ::CreateFontIndirectA(&font);
}

// Text writes as ours does them: through a buffer that DT_MODIFYSTRING may
// write back into.
void Write(HDC dc, char const* text, RECT rect, unsigned flags) {
  // The text, its terminator and whatever DrawText may add to a modified string must fit in 64
  // bytes. Nothing checks this, so longer titles need a larger buffer.
  char buffer[64];
  int const length = static_cast<int>(std::strlen(text));
  std::memcpy(buffer, text, static_cast<std::size_t>(length) + 1);
  ::DrawTextA(dc, buffer, length, &rect, flags);
}
// DT_CALCRECT draws nothing but adjusts the rectangle to the text, and the adjusted copy is
// returned. For a wrapped text the width passed in decides where the lines break.
RECT Measure(HDC dc, char const* text, RECT rect, unsigned flags) {
  char buffer[64];
  int const length = static_cast<int>(std::strlen(text));
  std::memcpy(buffer, text, static_cast<std::size_t>(length) + 1);
  ::DrawTextA(dc, buffer, length, &rect, flags | DT_CALCRECT);
  return rect;
}

// Builds a 24-bit BMP of 64 by 48 pixels by hand: 54 header bytes and 48 rows of 192 bytes, 9270
// in all. BMP rows must be multiples of four bytes; 192 is one, so no padding is written, but
// another width may need it. main deletes the file at the end.
std::string WritePicture() {
  char folder[MAX_PATH];
  ::GetTempPathA(MAX_PATH, folder);
  std::string const name = std::string(folder) + "BenchLabelDraw.bmp";
  int const w = 64, h = 48, stride = w * 3;
  std::vector<unsigned char> bytes(54 + stride * h, 0);
  for (std::size_t i = 54; i < bytes.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(i * 7);
  }
  // BMP fields are little-endian, lowest byte first: the file size 9270, hex 2436, is stored as 36
  // 24 00 00.
  auto put32 = [&](int at, unsigned v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<unsigned>(bytes.size()));
  // The pixels start right after the 14-byte file header and the 40-byte info header. Fields not
  // set here stay zero, which for the compression field means uncompressed.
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

// Lays the objects out in ten columns and twenty rows. In MM_HIMETRIC y grows upwards, so rows go
// down through negative values and bottom is less than top. Object 23 is in column 3, row 2, and
// gets left 3600, top -1180, right 4700, bottom -1740.
TRect Place(int i) {
  int const x = (i % 10) * 1200;
  int const y = -(i / 10) * 590;
  return TRect(x, y, x + 1100, y - 560);
}

// The plain track list: the ready texts measured and written column by
// column with the same fonts, flags and leaders as the layout.
void DrawPlainTrackList(HDC dc, TRect const& a, HFONT line, HFONT extraLine,
                        std::string const* numbers, std::string const* lengths) {
  ::SetBkMode(dc, TRANSPARENT);
  UINT const align = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  // A dotted pen works only up to one device pixel in width; a wider one would draw a solid line.
  HPEN const dotted = ::CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ const oldPen = ::SelectObject(dc, dotted);
  HGDIOBJ const oldFont = ::SelectObject(dc, extraLine);
  SIZE m = {0, 0};
  ::GetTextExtentPoint32A(dc, "M", 1, &m);
  // The height of the extra line's font, added to the step of every row below so that each track
  // has room for its second line.
  int const extra = m.cy;
  ::SelectObject(dc, line);
  int numberWidth = 0;
  int numberHeight = 0;
  for (int t = 0; t < kTracks; ++t) {
    RECT const r = Measure(dc, numbers[t].c_str(), RECT{0, 0, 0, 0}, 0);
    numberWidth = std::max(numberWidth, static_cast<int>(r.right - r.left));
    // Takes the height as a positive number whichever way the mapping mode's y axis runs: top 0
    // and bottom -350 give 350.
    numberHeight = static_cast<int>(r.top - r.bottom < 0 ? r.bottom - r.top : r.top - r.bottom);
  }
  int y = a.top;
  for (int t = 0; t < kTracks; ++t) {
    Write(dc, numbers[t].c_str(), RECT{a.left, y, a.left + numberWidth, y - numberHeight - extra},
          0x18002);
    y -= numberHeight + extra;
  }
  int lengthWidth = 0;
  int lineHeight = 0;
  for (int t = 0; t < kTracks; ++t) {
    RECT const r = Measure(dc, lengths[t].c_str(), RECT{0, 0, 0, 0}, 0);
    // The widest length sets the column's width, which must be known before a row is written
    // because the column is placed back from the right edge.
    lengthWidth = std::max(lengthWidth, static_cast<int>(r.right - r.left));
    lineHeight = std::max(
        lineHeight, static_cast<int>(r.top - r.bottom < 0 ? r.bottom - r.top : r.top - r.bottom));
  }
  y = a.top;
  for (int t = 0; t < kTracks; ++t) {
    Write(dc, lengths[t].c_str(), RECT{a.right - lengthWidth, y, a.right, y - lineHeight - extra},
          0x18002);
    y -= lineHeight + extra;
  }
  ::GetTextExtentPoint32A(dc, "M", 1, &m);
  // The titles get what remains between the two columns, with the width of an "M" in the line font
  // kept free on either side.
  int const xl = a.left + numberWidth + m.cx;
  int const xr = a.right - lengthWidth - m.cx;
  y = a.top;
  for (int t = 0; t < kTracks; ++t) {
    RECT const row = {xl, y, xr, y - lineHeight};
    RECT const measured = Measure(dc, kTitles[t], row, 0x18400);
    Write(dc, kTitles[t], row, 0x18000);
    // The leader starts one "M" after the title and is left out when no room remains. With xr at
    // 1000, a title ending at 700 and an "M" of 30, it runs from 730 to 1000.
    if (xr > measured.right + m.cx) {
      ::MoveToEx(dc, measured.right + m.cx, row.bottom, nullptr);
      ::LineTo(dc, xr, row.bottom);
    }
    y -= lineHeight + extra;
  }
  ::SelectObject(dc, extraLine);
  // The extra lines come in a pass of their own, so the font changes once and not for every track.
  // Each starts one line height below its title and moves by the same step as the titles.
  y = a.top - lineHeight;
  for (int t = 0; t < kTracks; ++t) {
    Write(dc, kExtraLine, RECT{xl, y, a.right, y - extra}, 0x18000);
    y -= lineHeight + extra;
  }
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(dotted);
  ::SetTextAlign(dc, align);
}

// The plain text box: frame, then the text measured and written in the
// margin's rectangle.
void DrawPlainBox(HDC dc, TRect const& r, HFONT font) {
  HPEN const pen = ::CreatePen(PS_SOLID, 10, RGB(0, 0, 0));
  HBRUSH const brush = ::CreateSolidBrush(RGB(255, 255, 255));
  // The old objects are kept to be selected back before the deletes, since GDI does not properly
  // delete a pen or brush that is still selected.
  HGDIOBJ const p = ::SelectObject(dc, pen);
  HGDIOBJ const b = ::SelectObject(dc, brush);
  ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
  ::SelectObject(dc, p);
  ::SelectObject(dc, b);
  ::DeleteObject(pen);
  ::DeleteObject(brush);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  UINT const align = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  HGDIOBJ const oldFont = ::SelectObject(dc, font);
  // Measured, then written centred in the measured rectangle, with the
  // flags of a wrapped text.
  unsigned const flags = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_NOFULLWIDTHCHARBREAK;
  // A margin of 50 on all sides; with y growing upwards, the top is moved in by subtracting and
  // the bottom by adding.
  RECT const t = {r.left + 50, r.top - 50, r.right - 50, r.bottom + 50};
  RECT const measured = Measure(dc, kBoxText, t, flags);
  // Half the space left over on each axis. For a rectangle from 3650 to 4650 and a text ending at
  // 4250, h is 200. With the bottom at -510 and the text's at -250, k is -130, which moves the
  // text down.
  int const h = (t.right - measured.right) / 2;
  int const k = (t.bottom - measured.bottom) / 2;
  Write(dc, kBoxText,
        RECT{measured.left + h, measured.top + k, measured.right + h, measured.bottom + k},
        flags | DT_CENTER);
  ::SelectObject(dc, oldFont);
  ::SetTextAlign(dc, align);
}

} // namespace

int main() {
  // The thread's GDI caches, as the program's start makes them: without them
  // the label's fonts would have no handle and its texts would come out in
  // the DC's default font.
  InitThreadGdiResources();
  // The file must exist before the image objects and the baseline's TDib are made from it.
  std::string const picture = WritePicture();
  TUserVariableSet variables;
  FillVariables(variables);
  TLabelUnit unit(kCaseFront);
  LOGFONTA boxFont = {};
  LOGFONTA lineFont = {};
  LOGFONTA extraFont = {};
  for (int i = 0; i < kObjects; ++i) {
    switch (i % kKinds) {
    case 0:
      unit.Append(new TLabelCircle(Place(i)));
      break;
    case 1:
      unit.Append(new TLabelLine(Place(i)));
      break;
    case 2:
      unit.Append(new TLabelImage(Place(i), TFileName(picture.c_str())));
      break;
    case 3: {
      auto* box = new TLabelBoxText(Place(i));
      box->Style.SourceText = "%ALBUM%";
      // The fonts are taken from the objects' own styles, so the baseline follows if the default
      // styles change.
      boxFont = box->Style.Font;
      unit.Append(box);
      break;
    }
    default: {
      auto* list = new TLabelList(Place(i));
      list->LineStyle.DottedLeader = true;
      list->Frame.DrawBorder = true;
      list->ExtraStyle.SourceText = kExtraLine;
      list->FirstTrack = 1;
      list->LastTrack = kTracks;
      lineFont = list->LineStyle.Font;
      extraFont = list->ExtraStyle.Font;
      unit.Append(list);
      break;
    }
    }
  }
  // Done once, after all objects are in the unit and outside the timed draws.
  unit.EvaluateVariables(false, variables, 0);
  std::string numbers[kTracks];
  std::string lengths[kTracks];
  for (int t = 0; t < kTracks; ++t) {
    numbers[t] = std::string(variables.GetTrackNumberText(t).c_str()) + ".";
    lengths[t] = variables.GetTrackLengthText(t).c_str();
  }
  HDC const dc = ::CreateCompatibleDC(nullptr);
  HDC const screen = ::GetDC(nullptr);
  // Made to match the screen, because a new memory DC holds a monochrome bitmap and a bitmap
  // compatible with that would be monochrome too.
  HBITMAP const bitmap = ::CreateCompatibleBitmap(screen, 800, 800);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ const old = ::SelectObject(dc, bitmap);
  ::SetMapMode(dc, MM_HIMETRIC);
  TDC tdc(dc);
  TLabelDrawContext context;
  context.HandleSize = 100;
  context.ShadowOffset = 100;
  context.Variables = &variables;
  context.TrackCount = variables.GetTrackCount();
  // One draw before the clock runs, so that first-use costs of the unit stay out of the figures.
  unit.Draw(tdc, context);
  // The baseline stretches the picture each image object loaded.
  TDib const* dib = nullptr;
  TDib loaded(TFileName(picture.c_str()));
  dib = &loaded;

  // The fonts are made once for the run, as the framework's font cache keeps
  // them: Wine realizes a font the first time it is selected, which would
  // weigh on the baseline only.
  HFONT const fonts[3] = {MakeFont(boxFont), MakeFont(lineFont), MakeFont(extraFont)};
  // GDI may batch calls, so the flush belongs inside the timed part; without it, queued drawing
  // could fall outside the measurement. The baseline ends in the same way.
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
        // The background rectangle comes first, since it is filled white and would cover objects
        // drawn before it.
        TRect const frame = unit.GetFrameRect();
        HBRUSH const white = ::CreateSolidBrush(RGB(255, 255, 255));
        HPEN const black = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ const oldBrush = ::SelectObject(dc, white);
        HGDIOBJ const oldPen = ::SelectObject(dc, black);
        ::Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
        for (int i = 0; i < kObjects; ++i) {
          TRect const r = Place(i);
          switch (i % kKinds) {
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
            // The line runs level through the middle of its rectangle: top 0 and bottom -560 give
            // -280.
            int const y = (r.top + r.bottom) / 2;
            ::MoveToEx(dc, r.left, y, nullptr);
            ::LineTo(dc, r.right, y);
            ::SelectObject(dc, p);
            ::DeleteObject(pen);
            break;
          }
          case 2:
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchDIBits(dc, r.left, r.top, r.Width(), r.Height(), 0, 0, dib->Width(),
                            dib->Height(), dib->GetBits(), dib->GetInfo(), DIB_RGB_COLORS, SRCCOPY);
            break;
          case 3:
            DrawPlainBox(dc, r, fonts[0]);
            break;
          default: {
            HPEN const pen = ::CreatePen(PS_SOLID, 10, RGB(0, 0, 0));
            HGDIOBJ const p = ::SelectObject(dc, pen);
            // The hollow brush draws the border without filling the inside. It is a stock object
            // and needs no delete.
            HGDIOBJ const b = ::SelectObject(dc, ::GetStockObject(HOLLOW_BRUSH));
            ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
            ::SelectObject(dc, p);
            ::SelectObject(dc, b);
            ::DeleteObject(pen);
            TRect const area(r.left + 50, r.top - 50, r.right - 50, r.bottom + 50);
            DrawPlainTrackList(dc, area, fonts[1], fonts[2], numbers, lengths);
            break;
          }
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
  // The drawing functions have selected the DC's earlier font back, so none of these is still in
  // use here.
  for (HFONT const font : fonts) {
    ::DeleteObject(font);
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::DeleteFileA(picture.c_str());
  TermThreadGdiResources();
  return 0;
}
