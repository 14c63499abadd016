// The frame of a label unit, its outline and background, and the picture
// reference through which frames and image objects show pictures. Each unit
// has one frame, first in its object list: the case front (optionally a
// folded two-page booklet), the case back with a spine at each end, or the
// disc with its centre hole. Coordinates as every label object's: hundredths
// of a millimetre, y pointing up.
#ifndef PROGRAM_LABEL_TLABELFRAME_H
#define PROGRAM_LABEL_TLABELFRAME_H

#include "foundation/files/TFileName.h"
#include "program/label/TLabelObject.h"

#include <windows.h>

#include <memory>

class TDib;

// Reads a picture file for the label through the image library. Null when
// it cannot be read, after saying so: a damaged file is named as damaged,
// any other failure (no access, a kind the library does not read) gets the
// unreadable-picture text.
std::unique_ptr<TDib> ReadLabelPicture(TFileName const& name);

// A picture file and, once drawn, the picture read from it. The picture is
// loaded at the first drawing, once: a file that cannot be read is reported
// once and drawn as a cross until a name is set anew. Copies load their own.
class TLabelImageRef {
public:
  TLabelImageRef();
  explicit TLabelImageRef(TFileName const& name);
  // Name, failed and tiled flags; the copy has no picture yet.
  TLabelImageRef(TLabelImageRef const& other);
  TLabelImageRef& operator=(TLabelImageRef const& other);
  ~TLabelImageRef();

  void SetFileName(TFileName const& name, bool tiled);
  void Clear();
  // Same file name (the name's own comparison) and tiled flag.
  bool IsEqual(TLabelImageRef const& other) const;
  // aspect × width rounded once the picture is loaded; else the default.
  int HeightForWidth(int width, int defaultHeight) const;
  // Draws into r, already scaled; true when a picture was drawn. halfWidth
  // shows only the left half of a picture wider than 1.5 times its height
  // (a booklet's picture on a one-page front).
  bool Draw(TDC& dc, TRect const& r, TLabelDrawContext const& context, bool halfWidth);
  // The "pic" group: "ifn" the name relative to the label file's folder when
  // it has such a form, "til" the tiled flag. data is the folder's token
  // (TLabelFolderScope); the reader makes the name absolute again and does
  // not load the picture.
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

  TFileName const& GetFileName() const { return FileName; }
  bool IsTiled() const { return Tiled; }
  bool HasFailed() const { return Failed; }
  bool IsLoaded() const { return Picture != nullptr; }
  float GetAspect() const { return Aspect; }
  // The picture's size in label units; 0 until loaded.
  TPoint GetSize() const { return Size; }

private:
  void Load(TLabelDrawContext const& context);
  void DropPicture();

  std::unique_ptr<TDib> Picture;
  TFileName FileName;
  float Aspect = 0.0f;
  bool Failed = false;
  bool Tiled = false;
  TPoint Size = TPoint(0, 0);
};

class TLabelFrame : public TLabelObject {
public:
  enum : COLORREF { kDefaultBackground = 0xFFFFFF };

  TLabelFrame(long classId, TRect const& rect);
  TLabelFrame(TLabelFrame const& source, bool keepIds);
  TLabelFrame& Assign(TLabelFrame const& source);

  // Every kind's group holds the frame's group under the same tag, which
  // holds the object's group again; the kind's own values follow the
  // frame's group.
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;

  // Paints the shadow (not when printing), selects the frame's shape as the
  // clip region and returns the region, which the caller unselects and
  // deletes.
  virtual HRGN ClipToFrame(TDC& dc, TLabelDrawContext const& context);
  // The panel of the label that holds the point; the base: the whole frame.
  virtual TRect GetPanelRect(TPoint const& p) const;
  virtual void DrawCropMarks(TDC& dc, TLabelDrawContext const& context) const;
  // Draws the outline again once the clip is lifted, when frame lines
  // show: inside the clip half of a printer's pen, and so the whole right
  // and bottom sides, would fall outside it.
  virtual void DrawOutline(TDC& dc, TLabelDrawContext const& context) const;
  // The frame's snapping lines by index, as degenerate rectangles; false
  // past the last.
  virtual bool GetSnapLine(int index, TRect* line) const;

  // Picture and colour equal (the base attributes are each kind's to add).
  bool IsEqualFrame(TLabelFrame const& other) const;

  TLabelImageRef Picture;
  COLORREF BackgroundColor = kDefaultBackground;

protected:
  // The kind's own values in its group; the base has none.
  virtual void WriteKindValues(TTaggedOutputStream& out) const;
  virtual void RestoreKindValues(TTaggedInputStream& in);
  // The picture, or the background where there is none, in the frame's
  // rectangle, then the kind's fold lines (DrawFoldLines) and the grid.
  // halfWidth as for TLabelImageRef::Draw.
  void DrawRectangular(TDC& dc, TLabelDrawContext& context, bool halfWidth);
  // The lines where a rectangular kind folds, drawn when frame lines show.
  virtual void DrawFoldLines(HDC dc, TRect const& scaled, TLabelDrawContext const& context) const;
  // The corner marks and a pair of marks above and below each fold at the
  // x positions given, on the page (the frame's own shifted by the origin).
  void DrawCropMarksWithFolds(TDC& dc, TLabelDrawContext const& context, int const* folds,
                              int foldCount) const;
  // The four edges as snapping lines: top, right, bottom, left.
  bool GetEdgeSnapLine(int index, TRect* line) const;
  // The line colour of outlines: black on screen or with print frame lines,
  // else the background's colour.
  COLORREF LineColor(TLabelDrawContext const& context) const;
  static bool ShowsFrameLines(TLabelDrawContext const& context) {
    return !context.Printing || context.PrintFrameLines;
  }
  // The rectangle as a clip region in device pixels.
  HRGN RectRegion(TDC& dc, TRect const& r, TLabelDrawContext const& context) const;
  void PaintShadow(TDC& dc, TRect const& r, TLabelDrawContext const& context) const;
  static void DrawGrid(TDC& dc, TLabelDrawContext const& context);
  // A crop mark: from 800 to 300 units away from (x, y) in direction
  // (dx, dy), one of them 0.
  static void DrawMark(HDC dc, int x, int y, int dx, int dy);
  static void DrawVerticalLine(HDC dc, int x, int top, int bottom);
};

class TLabelCaseFrontFrame : public TLabelFrame {
public:
  explicit TLabelCaseFrontFrame(TRect const& rect = TRect(0, 0, 0, 0), bool twoPages = false);
  TLabelCaseFrontFrame(TLabelCaseFrontFrame const& source, bool keepIds);
  TLabelCaseFrontFrame& Assign(TLabelCaseFrontFrame const& source);

  TObject* CreateClone(void* data) const override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  TRect GetPanelRect(TPoint const& p) const override;
  void DrawCropMarks(TDC& dc, TLabelDrawContext const& context) const override;
  bool GetSnapLine(int index, TRect* line) const override;

  bool TwoPages;

protected:
  void WriteKindValues(TTaggedOutputStream& out) const override;
  void RestoreKindValues(TTaggedInputStream& in) override;
  void DrawFoldLines(HDC dc, TRect const& scaled, TLabelDrawContext const& context) const override;
};

class TLabelCaseBackFrame : public TLabelFrame {
public:
  explicit TLabelCaseBackFrame(TRect const& rect = TRect(0, 0, 0, 0), int spineWidth = 0);
  TLabelCaseBackFrame(TLabelCaseBackFrame const& source, bool keepIds);
  TLabelCaseBackFrame& Assign(TLabelCaseBackFrame const& source);

  TObject* CreateClone(void* data) const override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  TRect GetPanelRect(TPoint const& p) const override;
  void DrawCropMarks(TDC& dc, TLabelDrawContext const& context) const override;
  bool GetSnapLine(int index, TRect* line) const override;

  std::int32_t SpineWidth;

protected:
  void WriteKindValues(TTaggedOutputStream& out) const override;
  void RestoreKindValues(TTaggedInputStream& in) override;
  void DrawFoldLines(HDC dc, TRect const& scaled, TLabelDrawContext const& context) const override;
};

class TLabelDiskFrame : public TLabelFrame {
public:
  explicit TLabelDiskFrame(TRect const& rect = TRect(0, 0, 0, 0), int holeInset = 0);
  TLabelDiskFrame(TLabelDiskFrame const& source, bool keepIds);
  TLabelDiskFrame& Assign(TLabelDiskFrame const& source);

  TObject* CreateClone(void* data) const override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  HRGN ClipToFrame(TDC& dc, TLabelDrawContext const& context) override;
  // The rim and the hole's edge.
  void DrawOutline(TDC& dc, TLabelDrawContext const& context) const override;

  // Not stored: the unit rebuilds it from its page layout.
  std::int32_t HoleInset;
};

#endif
