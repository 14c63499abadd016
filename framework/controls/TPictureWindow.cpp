/*
 * Paints a device-independent bitmap that the window holds by pointer and deletes with itself. The
 * display mode picks one of two routes in Paint: a one-to-one copy for the corner and centred
 * modes, or a scaled copy over the client area. Changing the mode asks for a repaint, while
 * swapping the picture only exchanges the pointer.
 */
#include "framework/controls/TPictureWindow.h"

#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TPalette.h"

#include <cstdlib>

TPictureWindow::TPictureWindow(TWindow* parent, TDib* dib, TDisplayHow how, char const* title,
                               TModule* module)
    : Dib(dib), HowToDisplay(how) {
  TWindow::Init(parent, title, module);
  if (how == Stretch && dib) {
    Attr.W = dib->Width();
    Attr.H = dib->Height();
  }
}

TPictureWindow::~TPictureWindow() {
  delete Dib;
}

TDib* TPictureWindow::SetDib(TDib* dib) {
  TDib* const old = Dib;
  Dib = dib;
  return old;
}

void TPictureWindow::SetHowToDisplay(TDisplayHow how) {
  HowToDisplay = how;
  if (GetHandle()) {
    Invalidate(true);
  }
}

void TPictureWindow::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  // Centred and stretched output depend on the client size, so a resize has to redraw the whole
  // area, not just the uncovered strip.
  windowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void TPictureWindow::Paint(TDC& dc, bool, TRect&, TPrintHelper const*) {
  if (Dib == nullptr || !Dib->IsOK()) {
    return;
  }
  TPalette* palette = nullptr;
  if (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) {
    palette = new TPalette(*Dib);
    dc.Select(*palette, false);
    dc.RealizePalette();
  }
  TRect client = GetClientRect();
  int const w = Dib->Width();
  int const h = Dib->Height();
  int destX = client.left;
  int destY = client.top;
  int srcX = 0;
  int srcY = 0;
  if (HowToDisplay == Center) {
    // A picture 100 wide in a client area 300 wide gives dx 100, its left margin.
    int const dx = std::abs(w - client.Width()) / 2;
    if (w > client.Width()) {
      srcX = dx;
    } else {
      destX += dx;
      client.right += dx;
    }
    int const dy = std::abs(h - client.Height()) / 2;
    if (h > client.Height()) {
      srcY = dy;
    } else {
      destY += dy;
      client.bottom += dy;
    }
  }
  if (HowToDisplay != Stretch) {
    client.right = destX + w;
    client.bottom = destY + h;
    destX -= srcX;
    destY -= srcY;
    ::SetDIBitsToDevice(dc, destX, destY, static_cast<DWORD>(client.right - destX),
                        static_cast<DWORD>(client.bottom - destY), srcX, srcY, 0,
                        static_cast<UINT>(h), Dib->GetBits(), Dib->GetInfo(), Dib->Usage());
  } else {
    ::SetStretchBltMode(dc.GetAttributeHDC(), COLORONCOLOR);
    // The stretch mode is kept per device context, so the output context needs it too when it is a
    // different one.
    if (dc.GetAttributeHDC() != dc.GetHDC()) {
      ::SetStretchBltMode(dc, COLORONCOLOR);
    }
    ::StretchDIBits(dc, client.left, client.top, client.Width(), client.Height(), 0, 0, w, h,
                    Dib->GetBits(), Dib->GetInfo(), Dib->Usage(), SRCCOPY);
  }
  // The palette is still selected into dc, so the restore has to come before the delete.
  if (palette) {
    dc.RestorePalette();
    delete palette;
  }
}
