// What the graphics tests share: their data files, the test resource library
// (cursors, an icon, a bitmap), a memory DC on a bitmap of its own whose
// pixels the tests read back, and a DC whose attribute context is another.
#ifndef FRAMEWORK_GRAPHICS_TESTS_GRAPHICSTESTSUPPORT_H
#define FRAMEWORK_GRAPHICS_TESTS_GRAPHICSTESTSUPPORT_H

#include "foundation/system/TModule.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"

#include <windows.h>

class TWindow;

#include <string>
#include <vector>

namespace GraphicsTest {

std::string DataPath(char const* name);
std::vector<unsigned char> ReadData(char const* name);
// GraphicsTestRsc.dll beside the test program, loaded once: resources only
// the tests need (an icon, bitmaps, dialog and toolbar resources).
HINSTANCE TestResources();
// The program's common resource library CommonRsc_Kv.dll, loaded once.
HINSTANCE CommonResources();

// Makes a module (the common resource library unless another is named) the
// thread's common resource module while it lives.
class TCommonRscScope {
public:
  explicit TCommonRscScope(HINSTANCE module = CommonResources());
  ~TCommonRscScope();
  TCommonRscScope(TCommonRscScope const&) = delete;
  TCommonRscScope& operator=(TCommonRscScope const&) = delete;

private:
  TModule* Saved;
  TModule Module;
};

// A 24-bit memory DC of its own size, filled white.
class TCanvas {
public:
  TCanvas(int width, int height);
  TMemoryDC& DC() { return Dc; }
  COLORREF Pixel(int x, int y) const { return ::GetPixel(Dc, x, y); }

private:
  TScreenDC Screen;
  TBitmap Bitmap;
  TMemoryDC Dc;
};

// A DC that measures on another context, as the print preview does.
class TSplitDC : public TMemoryDC {
public:
  explicit TSplitDC(HDC attribute) : Attribute(attribute) {}
  HDC GetAttributeHDC() const override { return Attribute; }

private:
  HDC Attribute;
};

// The window of a screenshot program: it paints through a pooled off-screen
// bitmap (filled with `background` first) and runs until it is closed; the
// answer is the program's exit code.
using TShowcasePainter = void (*)(TDC& dc, TRect const& client);
int RunShowcase(HINSTANCE instance, char const* title, TSize size, COLORREF background,
                TShowcasePainter paint);
// A framework window of a screenshot program: created, then run until it is
// closed; the answer is the program's exit code.
int RunShowcase(TWindow& window);

// Dispatches the thread's messages for `ms` milliseconds, so that what was
// set going (timers, layout, painting) has happened when it returns.
void PumpFor(DWORD ms);
// Dispatches the thread's messages until WM_QUIT; with a dialog named, its
// keyboard messages go through the dialog's navigation first.
void PumpUntilQuit(HWND dialog = nullptr);
// Presses and releases a key as a keyboard does: the virtual key with its
// scan code.
void PressKey(WORD key);
// Notifies the program's English string file (system\EnglishKv.str beside the
// program), so that texts by id are not shown as "***". The table stays
// loaded until the program ends.
void LoadEnglishStrings();

} // namespace GraphicsTest

#endif
