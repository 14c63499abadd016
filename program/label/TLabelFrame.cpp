#include "program/label/TLabelFrame.h"

#include "foundation/core/NumericUtilities.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TDib.h"
#include "framework/graphics/TGdiBase.h"
#include "imaging/image/TImage.h"
#include "imaging/kit/ImageKit.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdlib>

namespace {

// Marks reach from 8 mm to 3 mm outside the label.
constexpr int kMarkFar = 800;
constexpr int kMarkNear = 300;

TRect Normalized(TPoint const& a, TPoint const& b) {
  return TRect(a, b).Normalize();
}

// The image library's answers that mean the file itself is damaged, rather
// than out of reach or of a kind or size it does not take (a damaged PSD
// gives the read error, which a file read whole at its opening otherwise
// hardly meets).
bool IsDamagedPicture(std::uint32_t error) {
  switch (error) {
  case kImageKitBadBmp:
  case kImageKitRleVariation:
  case kImageKitBadJpeg:
  case kImageKitBadPng:
  case kImageKitBadTiff:
  case kImageKitBadPcx:
  case kImageKitBadMetafile:
  case kImageKitBadTga:
  case kImageKitReadFailed:
    return true;
  default:
    return false;
  }
}

void SayPictureIsDamaged(TFileName const& name) {
  TString<char> const text = TString<char>(::GetStaticString(kMsgDamagedFile)) + "\n\n" +
                             TString<char>(name.GetName().c_str());
  ExclamMessage(text.c_str());
}

} // namespace

std::unique_ptr<TDib> ReadLabelPicture(TFileName const& name) {
  HGLOBAL const packed = ::ReadFileToDib(TString<char>(name.GetName().c_str()).c_str());
  if (packed == nullptr) {
    if (IsDamagedPicture(ImageKitGetLastError())) {
      SayPictureIsDamaged(name);
    } else {
      ExclamMessage(ProgramText(kTextPictureUnreadable));
    }
    return nullptr;
  }
  try {
    return std::unique_ptr<TDib>(new TDib(packed, AutoDelete));
  } catch (TXGdi const&) {
    // A block whose header promises more than it holds.
    SayPictureIsDamaged(name);
    return nullptr;
  }
}

// --- TLabelImageRef ----------------------------------------------------------

TLabelImageRef::TLabelImageRef() {}

TLabelImageRef::TLabelImageRef(TFileName const& name) : FileName(name) {}

TLabelImageRef::TLabelImageRef(TLabelImageRef const& other)
    : FileName(other.FileName), Failed(other.Failed), Tiled(other.Tiled) {}

TLabelImageRef& TLabelImageRef::operator=(TLabelImageRef const& other) {
  if (this != &other) {
    DropPicture();
    FileName = other.FileName;
    Failed = other.Failed;
    Tiled = other.Tiled;
  }
  return *this;
}

TLabelImageRef::~TLabelImageRef() {}

void TLabelImageRef::DropPicture() {
  Picture.reset();
  Aspect = 0.0f;
  Size = TPoint(0, 0);
}

void TLabelImageRef::SetFileName(TFileName const& name, bool tiled) {
  DropPicture();
  FileName = name;
  Tiled = tiled;
  Failed = false;
}

void TLabelImageRef::Clear() {
  DropPicture();
  FileName = TFileName();
  Failed = false;
  Tiled = false;
}

bool TLabelImageRef::IsEqual(TLabelImageRef const& other) const {
  return FileName.Compare(other.FileName, 0) == 0 && Tiled == other.Tiled;
}

int TLabelImageRef::HeightForWidth(int width, int defaultHeight) const {
  if (Aspect == 0.0f) {
    return defaultHeight;
  }
  return static_cast<int>(RoundToClosestInteger(Aspect * static_cast<float>(width)));
}

void TLabelImageRef::Load(TLabelDrawContext const& context) {
  try {
    Picture = ReadLabelPicture(FileName);
    if (!Picture) {
      Failed = true;
      return;
    }
    int const width = Picture->Width();
    int const height = std::abs(Picture->Height());
    if (width <= 0 || height <= 0) {
      DropPicture();
      Failed = true;
      return;
    }
    Aspect = static_cast<float>(height) / static_cast<float>(width);
    TPoint size(width, height);
    context.PixelsToLabelUnits(&size, 1);
    Size = TPoint(size.x, -size.y);
  } catch (...) {
    // Whatever stopped the reading, the picture is drawn as unreadable and
    // not tried again; the message, if any, has been shown by the thrower.
    DropPicture();
    Failed = true;
  }
}

bool TLabelImageRef::Draw(TDC& dc, TRect const& r, TLabelDrawContext const& context,
                          bool halfWidth) {
  if (!Picture && !Failed && !FileName.IsEmpty() && TFile::Exist(FileName, TFile::T_File)) {
    Load(context);
  }
  HDC const hdc = dc.GetHDC();
  if (Failed) {
    TLabelPen const pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    TLabelGdiSelect const select(hdc, pen);
    ::MoveToEx(hdc, r.left, r.top, nullptr);
    ::LineTo(hdc, r.right, r.bottom);
    ::MoveToEx(hdc, r.left, r.bottom, nullptr);
    ::LineTo(hdc, r.right, r.top);
    return false;
  }
  if (!Picture) {
    return false;
  }
  int const oldMode = ::SetStretchBltMode(hdc, COLORONCOLOR);
  int const width = Picture->Width();
  int const height = std::abs(Picture->Height());
  if (!Tiled) {
    int sourceWidth = width;
    if (halfWidth && static_cast<int>(height * 1.5) < width) {
      sourceWidth = width / 2;
    }
    dc.StretchDIBits(r, TRect(0, 0, sourceWidth, height), *Picture, SRCCOPY);
  } else {
    int const tileWidth = context.ScaleLength(Size.x);
    int const tileHeight = context.ScaleLength(Size.y);
    // A picture that scales to nothing would never leave its first tile.
    if (tileWidth > 0 && tileHeight > 0) {
      TRect const source(0, 0, width, height);
      for (int y = r.top; y > r.bottom; y -= tileHeight) {
        for (int x = r.left; x < r.right; x += tileWidth) {
          dc.StretchDIBits(TRect(x, y, x + tileWidth, y - tileHeight), source, *Picture, SRCCOPY);
        }
      }
    }
  }
  if (oldMode != 0) {
    ::SetStretchBltMode(hdc, oldMode);
  }
  return true;
}

void TLabelImageRef::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                                int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  TFileName stored(FileName);
  TFileName const* folder = TLabelFolderScope::FindFolder(data);
  if (!FileName.IsEmpty() && folder != nullptr) {
    TFileName const relative = TFileName::GetRelativeFileName(*folder, FileName);
    if (!relative.IsEmpty()) {
      stored = relative;
    }
  }
  out.SetValue(stored.GetName().c_str(), LabelTag::PictureFile);
  out.SetValue(Tiled, LabelTag::Tiled);
}

bool TLabelImageRef::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  TString<unsigned short> const stored =
      in.GetValue(FileName.GetName().c_str(), LabelTag::PictureFile);
  TFileName name(stored);
  TFileName const* folder = TLabelFolderScope::FindFolder(data);
  if (!name.IsEmpty() && folder != nullptr) {
    name = TFileName::GetAbsoluteFileName(*folder, name);
  }
  if (name.GetName().GetLength() != FileName.GetName().GetLength() ||
      FileName.Compare(name, 0) != 0) {
    DropPicture();
    Failed = false;
  }
  FileName = name;
  Tiled = in.GetValue(Tiled, LabelTag::Tiled);
  return true;
}

// --- TLabelFrame -------------------------------------------------------------

TLabelFrame::TLabelFrame(long classId, TRect const& rect) : TLabelObject(classId, rect) {
  IsFrame = true;
}

TLabelFrame::TLabelFrame(TLabelFrame const& source, bool keepIds)
    : TLabelObject(source, keepIds), Picture(source.Picture),
      BackgroundColor(source.BackgroundColor) {}

TLabelFrame& TLabelFrame::Assign(TLabelFrame const& source) {
  TLabelObject::Assign(source);
  Picture = source.Picture;
  BackgroundColor = source.BackgroundColor;
  return *this;
}

void TLabelFrame::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                             int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  {
    TGroupVisit const frame(out);
    out.MoveDown(tag, index);
    TLabelObject::WriteState(out, data, tag, index);
    Picture.WriteState(out, data, LabelTag::Picture, 0);
    out.SetValue(static_cast<std::uint32_t>(BackgroundColor), LabelTag::FrameColour);
  }
  WriteKindValues(out);
}

bool TLabelFrame::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  {
    // A kind's group without the frame's keeps the frame as it is.
    TGroupVisit const frame(in);
    if (in.MoveDown(tag, index)) {
      TLabelObject::RestoreState(in, data, tag, index);
      Picture.RestoreState(in, data, LabelTag::Picture, 0);
      BackgroundColor =
          in.GetValue(static_cast<std::uint32_t>(BackgroundColor), LabelTag::FrameColour);
    }
  }
  RestoreKindValues(in);
  return true;
}

void TLabelFrame::WriteKindValues(TTaggedOutputStream&) const {}

void TLabelFrame::RestoreKindValues(TTaggedInputStream&) {}

bool TLabelFrame::IsEqualFrame(TLabelFrame const& other) const {
  return Picture.IsEqual(other.Picture) && BackgroundColor == other.BackgroundColor;
}

COLORREF TLabelFrame::LineColor(TLabelDrawContext const& context) const {
  return ShowsFrameLines(context) ? RGB(0, 0, 0) : BackgroundColor;
}

HRGN TLabelFrame::RectRegion(TDC& dc, TRect const& r, TLabelDrawContext const& context) const {
  TPoint corners[2] = {r.TopLeft(), r.BottomRight()};
  context.ToDevicePixels(dc, corners, 2);
  TRect const device = Normalized(corners[0], corners[1]);
  HRGN const region = ::CreateRectRgn(device.left, device.top, device.right, device.bottom);
  ::SelectClipRgn(dc.GetHDC(), region);
  return region;
}

void TLabelFrame::PaintShadow(TDC& dc, TRect const& r, TLabelDrawContext const& context) const {
  int const s = context.ShadowOffset;
  TLabelBrush const black(::CreateSolidBrush(RGB(0, 0, 0)));
  RECT const shadow = {r.left + s, r.bottom - s, r.right + s, r.top - s};
  ::FillRect(dc.GetHDC(), &shadow, black);
}

HRGN TLabelFrame::ClipToFrame(TDC& dc, TLabelDrawContext const& context) {
  TRect const r = context.ScaleRect(Rect);
  if (!context.Printing) {
    PaintShadow(dc, r, context);
  }
  return RectRegion(dc, r, context);
}

TRect TLabelFrame::GetPanelRect(TPoint const&) const {
  return Rect;
}

void TLabelFrame::DrawCropMarks(TDC&, TLabelDrawContext const&) const {}

void TLabelFrame::DrawOutline(TDC& dc, TLabelDrawContext const& context) const {
  if (!ShowsFrameLines(context)) {
    return;
  }
  TRect const r = context.ScaleRect(Rect);
  HDC const hdc = dc.GetHDC();
  TLabelPen const black(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  TLabelGdiSelect const selectPen(hdc, black);
  TLabelGdiSelect const hollow(hdc, ::GetStockObject(HOLLOW_BRUSH));
  ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
}

bool TLabelFrame::GetSnapLine(int, TRect*) const {
  return false;
}

void TLabelFrame::DrawGrid(TDC& dc, TLabelDrawContext const& context) {
  if (context.GridPainter != nullptr) {
    context.GridPainter->DrawGrid(dc, context);
  }
}

void TLabelFrame::DrawMark(HDC dc, int x, int y, int dx, int dy) {
  ::MoveToEx(dc, x + dx * kMarkFar, y + dy * kMarkFar, nullptr);
  ::LineTo(dc, x + dx * kMarkNear, y + dy * kMarkNear);
}

void TLabelFrame::DrawVerticalLine(HDC dc, int x, int top, int bottom) {
  TLabelPen const black(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  TLabelGdiSelect const select(dc, black);
  ::MoveToEx(dc, x, top, nullptr);
  ::LineTo(dc, x, bottom);
}

void TLabelFrame::DrawRectangular(TDC& dc, TLabelDrawContext& context, bool halfWidth) {
  TRect const r = context.ScaleRect(Rect);
  bool const drawn = Picture.Draw(dc, r, context, halfWidth);
  HDC const hdc = dc.GetHDC();
  {
    TLabelPen const pen(::CreatePen(PS_SOLID, 1, LineColor(context)));
    TLabelBrush const brush(::CreateSolidBrush(BackgroundColor));
    TLabelGdiSelect const selectPen(hdc, pen);
    TLabelGdiSelect const selectBrush(hdc, brush);
    if (!drawn) {
      ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    }
    if (ShowsFrameLines(context)) {
      DrawFoldLines(hdc, r, context);
    }
  }
  DrawGrid(dc, context);
}

void TLabelFrame::DrawFoldLines(HDC, TRect const&, TLabelDrawContext const&) const {}

void TLabelFrame::DrawCropMarksWithFolds(TDC& dc, TLabelDrawContext const& context,
                                         int const* folds, int foldCount) const {
  HDC const hdc = dc.GetHDC();
  TLabelPen const black(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  TLabelGdiSelect const select(hdc, black);
  TRect const r = Rect.ShiftedBy(context.Origin.x, context.Origin.y);
  // The corners: left and right outwards horizontally, up from the top and
  // down from the bottom.
  DrawMark(hdc, r.left, r.top, -1, 0);
  DrawMark(hdc, r.left, r.top, 0, 1);
  DrawMark(hdc, r.right, r.top, 1, 0);
  DrawMark(hdc, r.right, r.top, 0, 1);
  DrawMark(hdc, r.left, r.bottom, -1, 0);
  DrawMark(hdc, r.left, r.bottom, 0, -1);
  DrawMark(hdc, r.right, r.bottom, 1, 0);
  DrawMark(hdc, r.right, r.bottom, 0, -1);
  for (int i = 0; i < foldCount; ++i) {
    DrawMark(hdc, folds[i], r.top, 0, 1);
    DrawMark(hdc, folds[i], r.bottom, 0, -1);
  }
}

bool TLabelFrame::GetEdgeSnapLine(int index, TRect* line) const {
  TRect const& r = Rect;
  switch (index) {
  case 0:
    *line = TRect(r.left, r.top, r.right, r.top);
    return true;
  case 1:
    *line = TRect(r.right, r.top, r.right, r.bottom);
    return true;
  case 2:
    *line = TRect(r.left, r.bottom, r.right, r.bottom);
    return true;
  case 3:
    *line = TRect(r.left, r.top, r.left, r.bottom);
    return true;
  default:
    return false;
  }
}

namespace {

bool LiesIn(TPoint const& p, int left, int right, TRect const& frame) {
  return left <= p.x && p.x < right && p.y <= frame.top && p.y > frame.bottom;
}

} // namespace

// --- TLabelCaseFrontFrame ----------------------------------------------------

TLabelCaseFrontFrame::TLabelCaseFrontFrame(TRect const& rect, bool twoPages)
    : TLabelFrame(kLabelCaseFrontFrameClass, rect), TwoPages(twoPages) {}

TLabelCaseFrontFrame::TLabelCaseFrontFrame(TLabelCaseFrontFrame const& source, bool keepIds)
    : TLabelFrame(source, keepIds), TwoPages(source.TwoPages) {}

TLabelCaseFrontFrame& TLabelCaseFrontFrame::Assign(TLabelCaseFrontFrame const& source) {
  TLabelFrame::Assign(source);
  TwoPages = source.TwoPages;
  return *this;
}

TObject* TLabelCaseFrontFrame::CreateClone(void* data) const {
  return new TLabelCaseFrontFrame(*this, KeepsIds(data));
}

void TLabelCaseFrontFrame::WriteKindValues(TTaggedOutputStream& out) const {
  out.SetValue(TwoPages, LabelTag::TwoPages);
}

void TLabelCaseFrontFrame::RestoreKindValues(TTaggedInputStream& in) {
  TwoPages = in.GetValue(TwoPages, LabelTag::TwoPages);
}

void TLabelCaseFrontFrame::Draw(TDC& dc, TLabelDrawContext& context) {
  DrawRectangular(dc, context, !TwoPages);
}

void TLabelCaseFrontFrame::DrawFoldLines(HDC dc, TRect const& scaled,
                                         TLabelDrawContext const&) const {
  if (TwoPages) {
    DrawVerticalLine(dc, (scaled.left + scaled.right) / 2, scaled.top, scaled.bottom);
  }
}

bool TLabelCaseFrontFrame::IsEqual(TLabelObject const& other) const {
  return IsEqualBase(other) && IsEqualFrame(static_cast<TLabelFrame const&>(other)) &&
         TwoPages == static_cast<TLabelCaseFrontFrame const&>(other).TwoPages;
}

TRect TLabelCaseFrontFrame::GetPanelRect(TPoint const& p) const {
  if (!TwoPages) {
    return Rect;
  }
  int const half = (Rect.right - Rect.left) / 2;
  if (LiesIn(p, Rect.left, Rect.left + half, Rect)) {
    return TRect(Rect.left, Rect.top, Rect.left + half, Rect.bottom);
  }
  return TRect(Rect.right - half, Rect.top, Rect.right, Rect.bottom);
}

void TLabelCaseFrontFrame::DrawCropMarks(TDC& dc, TLabelDrawContext const& context) const {
  TRect const r = Rect.ShiftedBy(context.Origin.x, context.Origin.y);
  int const middle = (r.left + r.right) / 2;
  DrawCropMarksWithFolds(dc, context, &middle, TwoPages ? 1 : 0);
}

bool TLabelCaseFrontFrame::GetSnapLine(int index, TRect* line) const {
  return GetEdgeSnapLine(index, line);
}

// --- TLabelCaseBackFrame -----------------------------------------------------

TLabelCaseBackFrame::TLabelCaseBackFrame(TRect const& rect, int spineWidth)
    : TLabelFrame(kLabelCaseBackFrameClass, rect), SpineWidth(spineWidth) {}

TLabelCaseBackFrame::TLabelCaseBackFrame(TLabelCaseBackFrame const& source, bool keepIds)
    : TLabelFrame(source, keepIds), SpineWidth(source.SpineWidth) {}

TLabelCaseBackFrame& TLabelCaseBackFrame::Assign(TLabelCaseBackFrame const& source) {
  TLabelFrame::Assign(source);
  SpineWidth = source.SpineWidth;
  return *this;
}

TObject* TLabelCaseBackFrame::CreateClone(void* data) const {
  return new TLabelCaseBackFrame(*this, KeepsIds(data));
}

void TLabelCaseBackFrame::WriteKindValues(TTaggedOutputStream& out) const {
  out.SetValue(SpineWidth, LabelTag::SpineWidth);
}

void TLabelCaseBackFrame::RestoreKindValues(TTaggedInputStream& in) {
  SpineWidth = in.GetValue(SpineWidth, LabelTag::SpineWidth);
}

void TLabelCaseBackFrame::Draw(TDC& dc, TLabelDrawContext& context) {
  DrawRectangular(dc, context, false);
}

void TLabelCaseBackFrame::DrawFoldLines(HDC dc, TRect const& scaled,
                                        TLabelDrawContext const& context) const {
  int const spine = context.ScaleLength(SpineWidth);
  DrawVerticalLine(dc, scaled.left + spine, scaled.top, scaled.bottom);
  DrawVerticalLine(dc, scaled.right - spine, scaled.top, scaled.bottom);
}

bool TLabelCaseBackFrame::IsEqual(TLabelObject const& other) const {
  return IsEqualBase(other) && IsEqualFrame(static_cast<TLabelFrame const&>(other)) &&
         SpineWidth == static_cast<TLabelCaseBackFrame const&>(other).SpineWidth;
}

TRect TLabelCaseBackFrame::GetPanelRect(TPoint const& p) const {
  int const leftSpineEnd = Rect.left + SpineWidth;
  int const rightSpineStart = Rect.right - SpineWidth;
  if (LiesIn(p, Rect.left, leftSpineEnd, Rect)) {
    return TRect(Rect.left, Rect.top, leftSpineEnd, Rect.bottom);
  }
  if (LiesIn(p, leftSpineEnd, rightSpineStart, Rect)) {
    return TRect(leftSpineEnd, Rect.top, rightSpineStart, Rect.bottom);
  }
  return TRect(rightSpineStart, Rect.top, Rect.right, Rect.bottom);
}

void TLabelCaseBackFrame::DrawCropMarks(TDC& dc, TLabelDrawContext const& context) const {
  TRect const r = Rect.ShiftedBy(context.Origin.x, context.Origin.y);
  int const spines[2] = {r.left + SpineWidth, r.right - SpineWidth};
  DrawCropMarksWithFolds(dc, context, spines, 2);
}

bool TLabelCaseBackFrame::GetSnapLine(int index, TRect* line) const {
  switch (index) {
  case 4:
    *line = TRect(Rect.left + SpineWidth, Rect.top, Rect.left + SpineWidth, Rect.bottom);
    return true;
  case 5:
    *line = TRect(Rect.right - SpineWidth, Rect.top, Rect.right - SpineWidth, Rect.bottom);
    return true;
  default:
    return GetEdgeSnapLine(index, line);
  }
}

// --- TLabelDiskFrame ---------------------------------------------------------

TLabelDiskFrame::TLabelDiskFrame(TRect const& rect, int holeInset)
    : TLabelFrame(kLabelDiskFrameClass, rect), HoleInset(holeInset) {}

TLabelDiskFrame::TLabelDiskFrame(TLabelDiskFrame const& source, bool keepIds)
    : TLabelFrame(source, keepIds), HoleInset(source.HoleInset) {}

TLabelDiskFrame& TLabelDiskFrame::Assign(TLabelDiskFrame const& source) {
  TLabelFrame::Assign(source);
  HoleInset = source.HoleInset;
  return *this;
}

TObject* TLabelDiskFrame::CreateClone(void* data) const {
  return new TLabelDiskFrame(*this, KeepsIds(data));
}

namespace {

TRect HoleOf(TRect const& r, int inset) {
  return TRect(r.left + inset, r.top - inset, r.right - inset, r.bottom + inset);
}

HRGN EllipseRegion(TDC& dc, TRect const& r, TLabelDrawContext const& context) {
  TPoint corners[2] = {r.TopLeft(), r.BottomRight()};
  context.ToDevicePixels(dc, corners, 2);
  TRect const device = Normalized(corners[0], corners[1]);
  return ::CreateEllipticRgn(device.left, device.top, device.right, device.bottom);
}

} // namespace

HRGN TLabelDiskFrame::ClipToFrame(TDC& dc, TLabelDrawContext const& context) {
  TRect const r = context.ScaleRect(Rect);
  TRect const hole = HoleOf(r, context.ScaleLength(HoleInset));
  HDC const hdc = dc.GetHDC();
  if (!context.Printing) {
    int const s = context.ShadowOffset;
    // The shadow keeps its hole: the shifted hole is cut out of the clip
    // before the black disc is painted.
    {
      TLabelRegion const shadowHole(EllipseRegion(dc, hole.ShiftedBy(s, -s), context));
      ::ExtSelectClipRgn(hdc, shadowHole, RGN_DIFF);
    }
    TLabelBrush const black(::CreateSolidBrush(RGB(0, 0, 0)));
    TLabelPen const blackPen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    TLabelGdiSelect const selectBrush(hdc, black);
    TLabelGdiSelect const selectPen(hdc, blackPen);
    TRect const shadow = r.ShiftedBy(s, -s);
    ::Ellipse(hdc, shadow.left, shadow.top, shadow.right, shadow.bottom);
  }
  HRGN const ring = EllipseRegion(dc, r, context);
  TLabelRegion const inner(EllipseRegion(dc, hole, context));
  ::CombineRgn(ring, ring, inner, RGN_DIFF);
  ::SelectClipRgn(hdc, ring);
  return ring;
}

void TLabelDiskFrame::Draw(TDC& dc, TLabelDrawContext& context) {
  TRect const r = context.ScaleRect(Rect);
  TRect const hole = HoleOf(r, context.ScaleLength(HoleInset));
  HDC const hdc = dc.GetHDC();
  {
    TLabelPen const pen(::CreatePen(PS_SOLID, 1, LineColor(context)));
    TLabelGdiSelect const selectPen(hdc, pen);
    bool const drawn = Picture.Draw(dc, r, context, false);
    if (!drawn) {
      TLabelBrush const brush(::CreateSolidBrush(BackgroundColor));
      TLabelGdiSelect const selectBrush(hdc, brush);
      ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
    }
    if (ShowsFrameLines(context)) {
      TLabelPen const black(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
      TLabelGdiSelect const selectBlack(hdc, black);
      TLabelGdiSelect const hollow(hdc, ::GetStockObject(HOLLOW_BRUSH));
      ::Ellipse(hdc, hole.left, hole.top, hole.right, hole.bottom);
    }
  }
  DrawGrid(dc, context);
}

void TLabelDiskFrame::DrawOutline(TDC& dc, TLabelDrawContext const& context) const {
  if (!ShowsFrameLines(context)) {
    return;
  }
  TRect const r = context.ScaleRect(Rect);
  TRect const hole = HoleOf(r, context.ScaleLength(HoleInset));
  HDC const hdc = dc.GetHDC();
  TLabelPen const black(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  TLabelGdiSelect const selectPen(hdc, black);
  TLabelGdiSelect const hollow(hdc, ::GetStockObject(HOLLOW_BRUSH));
  ::Ellipse(hdc, r.left, r.top, r.right, r.bottom);
  ::Ellipse(hdc, hole.left, hole.top, hole.right, hole.bottom);
}

bool TLabelDiskFrame::IsEqual(TLabelObject const& other) const {
  return IsEqualBase(other) && IsEqualFrame(static_cast<TLabelFrame const&>(other)) &&
         HoleInset == static_cast<TLabelDiskFrame const&>(other).HoleInset;
}
