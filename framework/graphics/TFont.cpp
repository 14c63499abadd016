/*
 * Builds fonts from attribute lists, LOGFONT records or existing handles, and measures them and
 * their text. Constructors that take attributes fill a LOGFONT and pass it to FromCache, which
 * asks the calling thread's font cache, so the thread's graphics state must be set up first or the
 * font stays without a handle. Measuring selects the font into a device context, asks the system
 * and restores the context. Interface font heights, the default font's metrics and recent size
 * conversions are kept in file-level variables after first use.
 */
#include "framework/graphics/TFont.h"

#include "framework/graphics/GdiResources.h"
#include "framework/graphics/GdiThreadState.h"
#include "framework/graphics/TDC.h"

#include <cstring>

namespace {

int gFontHeights[4] = {0, 0, 0, 0};
int gDefaultHeight = 0;
int gDefaultAveWidth = 0;
int gDefaultMaxWidth = 0;
int gDefaultDescent = 0;

struct TPointSizeEntry {
  int Size;
  int Height;
};
TPointSizeEntry gPointSizes[10];
int gPointSizeCount = 0;

// Zeroing first and copying at most LF_FACESIZE - 1 (31) characters keeps the name terminated
// however long it is; a null face leaves it empty.
void CopyFace(char* dest, char const* face) {
  std::memset(dest, 0, LF_FACESIZE);
  if (face) {
    std::strncpy(dest, face, LF_FACESIZE - 1);
  }
}

// Bold variants share the slot of their regular weight, so whichever is asked for first sets the
// height of both. FontGui, FontGuiBold and unknown values share slot 3.
int HeightClass(EFontType type) {
  switch (type) {
  case FontSmall:
    return 0;
  case FontMedium:
  case FontMediumBold:
    return 1;
  case FontLarge:
  case FontLargeBold:
    return 2;
  default:
    return 3;
  }
}

void MeasureDefaultFont() {
  // The height doubles as the done mark: if measuring fails, tm stays zero and the next call tries
  // again.
  if (gDefaultHeight != 0) {
    return;
  }
  TIC ic("DISPLAY", nullptr, nullptr, nullptr);
  TEXTMETRICA tm{};
  GetFont(FontGui).GetTextMetricsA(tm, ic);
  gDefaultHeight = tm.tmHeight;
  gDefaultAveWidth = tm.tmAveCharWidth;
  gDefaultMaxWidth = tm.tmMaxCharWidth;
  gDefaultDescent = tm.tmDescent;
}

} // namespace

// The name comparison stops at the terminator, so leftover bytes behind the name in a caller's
// LOGFONT cannot make equal fonts differ.
bool TFontKey::operator==(TFontKey const& o) const {
  LOGFONTA const& a = Value;
  LOGFONTA const& b = o.Value;
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
         a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

TFont::TFont(HFONT handle, EAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {
  if (OwnsHandle) {
    RefAdd(Handle, Font);
  }
}

TFont::TFont(char const* face, int height, int width, int escapement, int orientation, int weight,
             std::uint8_t pitchAndFamily, std::uint8_t italic, std::uint8_t underline,
             std::uint8_t strikeOut, std::uint8_t charSet, std::uint8_t outputPrecision,
             std::uint8_t clipPrecision, std::uint8_t quality) {
  LOGFONTA record{};
  record.lfHeight = height;
  record.lfWidth = width;
  record.lfEscapement = escapement;
  record.lfOrientation = orientation;
  record.lfWeight = weight;
  record.lfItalic = italic;
  record.lfUnderline = underline;
  record.lfStrikeOut = strikeOut;
  record.lfCharSet = charSet;
  record.lfOutPrecision = outputPrecision;
  record.lfClipPrecision = clipPrecision;
  record.lfQuality = quality;
  record.lfPitchAndFamily = pitchAndFamily;
  CopyFace(record.lfFaceName, face);
  FromCache(record);
}

TFont::TFont(char const* face, int height) {
  LOGFONTA record{};
  record.lfHeight = height;
  record.lfWeight = FW_NORMAL;
  record.lfCharSet = DEFAULT_CHARSET;
  record.lfQuality = PROOF_QUALITY;
  CopyFace(record.lfFaceName, face);
  FromCache(record);
}

TFont::TFont(LOGFONTA const* record) {
  FromCache(*record);
}

// The base class cannot be copied, so it is rebuilt from the handle. An owning copy counts a
// reference of its own, because each owning destructor gives one back; a copy of a borrowing font
// borrows too.
TFont::TFont(TFont const& other)
    : TGdiObject(other.Handle, other.OwnsHandle ? OwnHandle : BorrowHandle) {
  if (OwnsHandle) {
    RefAdd(Handle, Font);
  }
}

// OwnsHandle keeps its default of true, so the destructor passes the handle to RefDec. Without a
// cache the handle stays null, which RefDec ignores.
void TFont::FromCache(LOGFONTA const& record) {
  TGdiThreadState* const state = GetGdiThreadState();
  if (state == nullptr || state->FontCache == nullptr) {
    return;
  }
  Handle = state->FontCache->Get(TFontKey{record}, [](TFontKey const& key) -> HANDLE {
    return ::CreateFontIndirectA(&key.Value);
  });
}

bool TFont::GetObjectA(LOGFONTA& record) const {
  return ::GetObjectA(GetGdiHandle(), sizeof record, &record) != 0;
}

TString<char> TFont::GetFaceName() const {
  LOGFONTA record{};
  GetObjectA(record);
  return TString<char>(record.lfFaceName);
}

std::uint8_t TFont::GetPitchAndFamily() const {
  LOGFONTA record{};
  GetObjectA(record);
  return record.lfPitchAndFamily;
}

bool TFont::GetTextMetricsA(TEXTMETRICA& metrics, TDC& dc) const {
  // The system reports on whichever font is selected, so the selection must come before the query;
  // RestoreFont runs even when the query fails.
  dc.Select(*this);
  bool const ok = ::GetTextMetricsA(dc.GetAttributeHDC(), &metrics) != 0;
  dc.RestoreFont();
  return ok;
}

TEXTMETRICA TFont::GetTextMetricsA(TDC& dc) const {
  TEXTMETRICA metrics{};
  GetTextMetricsA(metrics, dc);
  return metrics;
}

bool TFont::GetTextMetricsA(TEXTMETRICA& metrics) const {
  TScreenDC dc;
  return GetTextMetricsA(metrics, dc);
}

TEXTMETRICA TFont::GetTextMetricsA() const {
  TScreenDC dc;
  return GetTextMetricsA(dc);
}

int TFont::GetHeight() const {
  return GetTextMetricsA().tmHeight;
}
int TFont::GetHeight(TDC& dc) const {
  return GetTextMetricsA(dc).tmHeight;
}
int TFont::GetAveWidth() const {
  return GetTextMetricsA().tmAveCharWidth;
}
int TFont::GetAveWidth(TDC& dc) const {
  return GetTextMetricsA(dc).tmAveCharWidth;
}
int TFont::GetMaxWidth() const {
  return GetTextMetricsA().tmMaxCharWidth;
}
int TFont::GetMaxWidth(TDC& dc) const {
  return GetTextMetricsA(dc).tmMaxCharWidth;
}

TSize TFont::GetTextExtent(TDC& dc, char const* text) const {
  dc.Select(*this);
  SIZE size{};
  ::GetTextExtentPoint32A(dc.GetAttributeHDC(), text, static_cast<int>(std::strlen(text)), &size);
  dc.RestoreFont();
  return TSize(size.cx, size.cy);
}

TSize TFont::GetTextExtent(char const* text) const {
  TScreenDC dc;
  return GetTextExtent(dc, text);
}

// The size counts as points: at 96 pixels per logical inch, 12 gives 12 * 96 / 72 = 16, and 10
// gives 13.33, which MulDiv rounds to 13. The ten latest results are kept, most recent first, and
// a hit moves to the front.
int TFont::LogicalHeightFromPixelSize(int size) {
  for (int i = 0; i < gPointSizeCount; ++i) {
    if (gPointSizes[i].Size == size) {
      TPointSizeEntry const hit = gPointSizes[i];
      for (int j = i; j > 0; --j) {
        gPointSizes[j] = gPointSizes[j - 1];
      }
      gPointSizes[0] = hit;
      return hit.Height;
    }
  }
  HDC const screen = ::GetDC(nullptr);
  int const height = ::MulDiv(size, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  if (gPointSizeCount < 10) {
    ++gPointSizeCount;
  }
  // Shifting from the back copies each entry before it is overwritten; when the table is full, the
  // least recently used one drops out.
  for (int j = gPointSizeCount - 1; j > 0; --j) {
    gPointSizes[j] = gPointSizes[j - 1];
  }
  gPointSizes[0] = TPointSizeEntry{size, height};
  return height;
}

TFont* TFont::CreateWithPixelHeight(char const* face, int size) {
  // A negative height makes the system match the character height instead of the cell height,
  // which includes the internal leading.
  return new (std::nothrow) TFont(face, -LogicalHeightFromPixelSize(size));
}

TDefaultGUIFont::TDefaultGUIFont()
    : TFont(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)), BorrowHandle) {}

TFont& GetFont(EFontType type) {
  TSharedUIResources* const shared = GetSharedUIResources();
  int const index = type >= FontSmall && type <= FontGuiBold ? type : FontGui;
  return *shared->Fonts[index];
}

int GetFontHeight(EFontType type) {
  int& stored = gFontHeights[HeightClass(type)];
  if (stored != 0) {
    return stored;
  }
  TIC ic("DISPLAY", nullptr, nullptr, nullptr);
  TEXTMETRICA tm{};
  GetFont(type).GetTextMetricsA(tm, ic);
  stored = tm.tmHeight;
  return stored;
}

// The results are EFontType values, not height classes, hence 0, 1, 3 and 5. With measured heights
// of 11, 13, 16 and 20, a height of 15 gives 1 and 18 gives 3. The chain of tests relies on the
// heights rising from class to class.
int GetBestFontForHeight(int height, bool allowNone) {
  if (height < GetFontHeight(FontSmall)) {
    return allowNone ? -1 : 0;
  }
  if (height < GetFontHeight(FontMedium)) {
    return 0;
  }
  if (height < GetFontHeight(FontLarge)) {
    return 1;
  }
  if (height < GetFontHeight(FontGui)) {
    return 3;
  }
  return 5;
}

int GetDefaultFontAverageWidth() {
  MeasureDefaultFont();
  return gDefaultAveWidth;
}

int GetDefaultFontMaxWidth() {
  MeasureDefaultFont();
  return gDefaultMaxWidth;
}

int GetDefaultFontDescent() {
  MeasureDefaultFont();
  return gDefaultDescent;
}

// Replaces the class heights only; the metrics kept by MeasureDefaultFont are unaffected.
void SetMeasuredFontHeights(int small, int medium, int large, int gui) {
  gFontHeights[0] = small;
  gFontHeights[1] = medium;
  gFontHeights[2] = large;
  gFontHeights[3] = gui;
}
