/*
 * Sets up and tears down the GDI bookkeeping of a thread, and with it the brushes and fonts that
 * the threads share. InitThreadGdiResources registers the thread's state, fills it with the handle
 * table and the caches, and then makes the shared set if there is none. TermThreadGdiResources
 * goes back in the reverse order, and the last thread to leave deletes the shared set.
 */
#include "framework/graphics/GdiResources.h"

#include "framework/base/TUIThreadCore.h"
#include "framework/graphics/BackgroundBitmaps.h"
#include "framework/graphics/GdiThreadState.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TIcon.h"
#include "framework/graphics/TOutputBitmap.h"

#include <new>

namespace {

TSharedUIResources* gShared = nullptr;
// The number of threads that have been set up and not yet torn down.
int gSharedUseCount = 0;

TColor Inverse(TColor const& color) {
  return TColor(static_cast<COLORREF>(color.GetValue() ^ 0xFFFFFFu));
}

// A bold copy of a font: its own description with weight 700.
TFont* Bold(TFont const& font) {
  // The caller owns the new font; the source font is only read.
  LOGFONTA record{};
  font.GetObjectA(record);
  record.lfWeight = FW_BOLD;
  return new TFont(&record);
}

} // namespace

TSharedUIResources::TSharedUIResources()
    : DitherBrush(THatch8x8Brush::Hatch11F1, TColor::Sys3dFace, TColor::Sys3dHilight),
      DitherBrushAlt(THatch8x8Brush::Hatch11F1, TColor::Sys3dFace, TColor::Sys3dHilight),
      InvertedDitherBrush(THatch8x8Brush::Hatch11F1, Inverse(TColor::Sys3dFace),
                          Inverse(TColor::Sys3dHilight)),
      InvertedDitherBrushAlt(THatch8x8Brush::Hatch11F1, Inverse(TColor::Sys3dFace),
                             Inverse(TColor::Sys3dHilight)),
      FrameBrush(THatch8x8Brush::Hatch11F1, TColor(GetSystemColor(COLOR_BTNFACE)),
                 TColor(GetSystemColor(COLOR_BTNHIGHLIGHT))),
      Fonts{} {
  Fonts[FontSmall] = new TFont("Small Fonts", -8);
  Fonts[FontMedium] = new TFont("Small Fonts", -10);
  Fonts[FontLarge] = new TFont("Small Fonts", -12);
  // The bold fonts copy the description of their plain ones, which must therefore exist first.
  Fonts[FontMediumBold] = Bold(*Fonts[FontMedium]);
  Fonts[FontLargeBold] = Bold(*Fonts[FontLarge]);
  Fonts[FontGui] = new TDefaultGUIFont;
  Fonts[FontGuiBold] = Bold(*Fonts[FontGui]);
}

TSharedUIResources::~TSharedUIResources() {
  // Fonts in field order; the brushes then go from the last to the first as
  // members.
  for (TFont* const font :
       {Fonts[FontSmall], Fonts[FontMedium], Fonts[FontLarge], Fonts[FontMediumBold],
        Fonts[FontLargeBold], Fonts[FontGui], Fonts[FontGuiBold]}) {
    delete font;
  }
  delete GlyphMask;
}

TSharedUIResources* GetSharedUIResources() {
  return gShared;
}

void InitThreadGdiResources() {
  // Only a thread with a framework record draws through the framework.
  if (GetUIThreadCore() == nullptr || GetGdiThreadState() != nullptr) {
    return;
  }
  auto* const state = new TGdiThreadState;
  SetGdiThreadState(state);
  // The 200 is the initial number of buckets, not a limit on the handles.
  state->HandleTable =
      new std::unordered_map<std::uintptr_t, TGdiObject::TObjInfo, TGdiThreadState::THandleHash>(
          200);
  state->PenCache = new TGdiHandleCache<TPenKey>(20, TGdiObject::Pen);
  state->ExtPenCache = new TGdiHandleCache<TExtPenKey>(20, TGdiObject::Pen);
  state->BrushCache = new TGdiHandleCache<TBrushKey>(20, TGdiObject::Brush);
  state->FontCache = new TGdiHandleCache<TFontKey>(30, TGdiObject::Font);
  InitBitmapPools();
  InitCursorCache();
  ++gSharedUseCount;
  if (gShared == nullptr) {
    // If this allocation fails the pointer stays null, and the next thread to be set up tries
    // again. The use count has risen all the same, to match the teardown.
    gShared = new (std::nothrow) TSharedUIResources;
  }
}

void TermThreadGdiResources() {
  TGdiThreadState* const state = GetGdiThreadState();
  if (state == nullptr) {
    return;
  }
  // The background bitmaps are counted in this thread's handle table.
  for (int i = 0; i < kBackgroundBitmapCount; ++i) {
    SetBackgroundBitmap(0, static_cast<EBackgroundBitmap>(i), 0, false);
  }
  // The shared brushes and fonts go while this thread's handle table and caches are still in
  // place.
  if (--gSharedUseCount == 0) {
    delete gShared;
    gShared = nullptr;
  }
  TermCursorCache();
  TermBitmapPools();
  delete state->FontCache;
  state->FontCache = nullptr;
  delete state->BrushCache;
  state->BrushCache = nullptr;
  delete state->ExtPenCache;
  state->ExtPenCache = nullptr;
  delete state->PenCache;
  state->PenCache = nullptr;
  delete state->HandleTable;
  state->HandleTable = nullptr;
  delete state;
  // With the pointer cleared, a second teardown returns at once and the thread can be set up anew.
  SetGdiThreadState(nullptr);
}
