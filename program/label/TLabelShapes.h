// The three simple object kinds of a label: the circle or ellipse, the
// horizontal or vertical line and the picture. Thicknesses are in tenths of
// a millimetre, colours COLORREF values.
#ifndef PROGRAM_LABEL_TLABELSHAPES_H
#define PROGRAM_LABEL_TLABELSHAPES_H

#include "program/label/TLabelFrame.h"

#include <windows.h>

#include <cstdint>

class TLabelCircle : public TLabelObject {
public:
  explicit TLabelCircle(TRect const& rect = TRect(0, 0, 0, 0));
  TLabelCircle(TLabelCircle const& source, bool keepIds);
  TLabelCircle& Assign(TLabelCircle const& source);

  TObject* CreateClone(void* data) const override;
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  void CopyStyle(TLabelObject const& other) override;

  bool DrawBorder = true;
  std::int32_t BorderThickness = 1;
  COLORREF BorderColor = RGB(0, 0, 0);
  bool DrawBackground = true;
  COLORREF BackgroundColor = RGB(255, 255, 255);
};

class TLabelLine : public TLabelObject {
public:
  explicit TLabelLine(TRect const& rect = TRect(0, 0, 0, 0));
  TLabelLine(TLabelLine const& source, bool keepIds);
  TLabelLine& Assign(TLabelLine const& source);

  TObject* CreateClone(void* data) const override;
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  // Vertical (end handles top and bottom) when taller than wide, else
  // horizontal; the line runs through the rectangle's middle.
  int GetLineFlags() const override;
  void CopyStyle(TLabelObject const& other) override;

  std::int32_t Thickness = 1;
  COLORREF Color = RGB(0, 0, 0);
};

class TLabelImage : public TLabelObject {
public:
  explicit TLabelImage(TRect const& rect = TRect(0, 0, 0, 0), TFileName const& name = TFileName());
  TLabelImage(TLabelImage const& source, bool keepIds);
  TLabelImage& Assign(TLabelImage const& source);

  TObject* CreateClone(void* data) const override;
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  // Keeps the picture's proportions once it has been loaded.
  int AdjustSize(int width, int height) override;

  TLabelImageRef Picture;
};

#endif
