// Small drawing helpers every label object shares: a GDI object selected for
// one scope (the previous one put back at its end, also when an exception
// leaves it), and the pens and brushes label drawing asks for.
#ifndef PROGRAM_LABEL_LABELDRAWING_H
#define PROGRAM_LABEL_LABELDRAWING_H

#include <windows.h>

// Selects obj into dc until the scope ends. TDC's own Select keeps only the
// first object it replaced, which would undo a caller's selection too.
class TLabelGdiSelect {
public:
  TLabelGdiSelect(HDC dc, HGDIOBJ obj) : Dc(dc), Old(::SelectObject(dc, obj)) {}
  ~TLabelGdiSelect() {
    if (Old != nullptr && Old != HGDI_ERROR) {
      ::SelectObject(Dc, Old);
    }
  }
  TLabelGdiSelect(TLabelGdiSelect const&) = delete;
  TLabelGdiSelect& operator=(TLabelGdiSelect const&) = delete;

private:
  HDC Dc;
  HGDIOBJ Old;
};

// A GDI object owned for one scope.
template <class H> class TLabelGdiObject {
public:
  explicit TLabelGdiObject(H handle) : Handle(handle) {}
  ~TLabelGdiObject() {
    if (Handle != nullptr) {
      ::DeleteObject(Handle);
    }
  }
  TLabelGdiObject(TLabelGdiObject const&) = delete;
  TLabelGdiObject& operator=(TLabelGdiObject const&) = delete;
  operator H() const { return Handle; }
  H Get() const { return Handle; }

private:
  H Handle;
};

typedef TLabelGdiObject<HPEN> TLabelPen;
typedef TLabelGdiObject<HBRUSH> TLabelBrush;
typedef TLabelGdiObject<HRGN> TLabelRegion;

// Keeps the background mode for one scope.
class TLabelBkMode {
public:
  TLabelBkMode(HDC dc, int mode) : Dc(dc), Old(::SetBkMode(dc, mode)) {}
  ~TLabelBkMode() {
    if (Old != 0) {
      ::SetBkMode(Dc, Old);
    }
  }
  TLabelBkMode(TLabelBkMode const&) = delete;
  TLabelBkMode& operator=(TLabelBkMode const&) = delete;

private:
  HDC Dc;
  int Old;
};

#endif
