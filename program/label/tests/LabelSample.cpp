/*
 * Builds a fixed set of label objects in three units, draws them, and works out where their edges
 * land on the device. The constructor writes the picture file, fills the variables, appends the
 * objects and evaluates the variables last, so a finished TSampleLabel is ready to draw. DrawUnits
 * and EdgeProbes both take their positions from TPlacement::ToPixel. Their results therefore match
 * only when both get the same label and the same placement.
 */
#include "program/label/tests/LabelSample.h"

#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelShapes.h"
#include "program/label/tests/LabelTestSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace LabelSample {
namespace {

using TText = TString<unsigned short>;

LOGFONTA Font(long height, long weight, char const* face) {
  LOGFONTA font = {};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = ANSI_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters into a zeroed structure, so even a longer face name
  // stays terminated.
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

void FillVariables(TUserVariableSet& set) {
  set.AddBuiltInVariables();
  char const* const titles[] = {"Blue Train", "Moment's Notice", "Locomotion", "I'm Old Fashioned",
                                "Lazy Bird"};
  // Lengths count CD frames, 75 a second.
  int const seconds[] = {643, 550, 434, 478, 420};
  // The count is stored under index -1, while the values for single tracks below use indexes 0 to
  // 4.
  set.SetVariable(kTrackCountId, -1, TText("5").c_str(), 5);
  for (int i = 0; i < 5; ++i) {
    std::string const n = std::to_string(i + 1);
    // The index starts at 0 but the track number at 1, so index 0 holds the text "1" and the value
    // 1.
    set.SetVariable(kTrackNumberId, i, TText(n.c_str()).c_str(), i + 1);
    set.SetVariable(kTrackTitleId, i, TText(titles[i]).c_str(), 0);
    // The first track's 643 seconds become 643 * 75 = 48225 frames.
    set.SetVariable(kTrackLengthId, i, TText("").c_str(), seconds[i] * 75);
  }
  // This entry is built by hand and appended; its Code is the same %ALBUM% that the front and disc
  // text boxes carry as source text.
  TUserVariable album;
  album.Type = kUserText;
  album.FixedId = kCustomVariableId;
  album.Code = TText("%ALBUM%");
  album.Text = TText("Blue Train");
  set.Append(album);
}

TLabelBoxText* Box(TRect const& r, char const* text, LOGFONTA const& font, bool round) {
  auto* box = new TLabelBoxText(r);
  box->Style.SourceText = text;
  box->Style.Font = font;
  box->Style.Color = RGB(0, 0, 0);
  box->Frame.DrawBorder = true;
  box->Frame.RoundCorners = round;
  box->Frame.BorderThickness = 5;
  box->Frame.BorderColor = RGB(20, 20, 90);
  box->Frame.CornerSize = 4;
  box->Frame.DrawBackground = true;
  box->Frame.BackgroundColor = RGB(255, 250, 205);
  return box;
}

TLabelLine* Line(TRect const& r, int thickness, COLORREF color) {
  auto* line = new TLabelLine(r);
  line->Thickness = thickness;
  line->Color = color;
  return line;
}

} // namespace

TSampleLabel::TSampleLabel(std::string const& pictureFile)
    : Front(kCaseFront), Back(kCaseBack), Disc(kDisc) {
  // A picture with hard stripes on a soft gradient.
  LabelTest::WriteBmp(pictureFile, 160, 120, [](int x, int y) {
    // Diagonal bands 12 pixels wide along x: (0, 0) gives 0 and is a stripe, (12, 0) gives 1 and
    // is not. Over 160 by 120 pixels every colour term stays within 0 to 255.
    bool const stripe = ((x + y) / 12) % 2 == 0;
    return stripe ? RGB(30, 60 + y, 120 + x / 2) : RGB(240, 200 - y, 80 + x / 2);
  });
  TFileName const picture(pictureFile.c_str());
  FillVariables(Variables);

  // The downcast is unchecked and relies on Front having been constructed with kCaseFront.
  auto* front = static_cast<TLabelCaseFrontFrame*>(Front.GetFrame());
  front->BackgroundColor = RGB(200, 225, 255);
  front->Picture.SetFileName(picture, false);
  TLabelBoxText* title =
      Box(TRect(800, -7000, 11200, -9400), "%ALBUM%", Font(-40, 700, "Arial"), true);
  Front.Append(title);
  auto* circle = new TLabelCircle(TRect(7800, -9800, 10800, -11400));
  circle->BorderThickness = 6;
  circle->BorderColor = RGB(120, 0, 0);
  circle->BackgroundColor = RGB(255, 160, 60);
  Front.Append(circle);
  // FillVariables sets nothing named MISSING, the name used here both as text and as the show
  // condition.
  auto* hidden = Box(TRect(1200, -9900, 6000, -11300), "%MISSING%", Font(-24, 400, "Arial"), false);
  hidden->ShowCondition = true;
  hidden->ConditionVariable = "MISSING";
  Front.Append(hidden);
  Front.SelectObject(circle, false);
  Front.SelectObject(title, false);

  Back.GetFrame()->BackgroundColor = RGB(235, 245, 225);
  auto* list = new TLabelList(TRect(1200, -1200, 13900, -7400));
  list->LineStyle.Font = Font(-20, 400, "Times New Roman");
  list->LineStyle.DottedLeader = true;
  list->ExtraStyle.SourceText = "Recorded 1957";
  list->ExtraStyle.Font = Font(-16, 400, "Courier New");
  list->Frame.DrawBorder = true;
  list->Frame.BorderThickness = 3;
  list->Frame.BorderColor = RGB(0, 70, 0);
  list->Frame.RoundCorners = true;
  list->Frame.CornerSize = 3;
  list->Frame.DrawBackground = true;
  list->Frame.BackgroundColor = RGB(255, 255, 255);
  // The range 1 to 5 matches the five track numbers stored by FillVariables; change both together.
  list->FirstTrack = 1;
  list->LastTrack = 5;
  Back.Append(list);
  Back.Append(Line(TRect(1200, -8200, 13900, -8400), 8, RGB(0, 70, 0)));
  Back.Append(Line(TRect(1200, -9400, 13900, -9500), 3, RGB(90, 90, 90)));
  Back.Append(
      Box(TRect(1200, -9900, 13900, -11000), "John Coltrane", Font(-30, 700, "Arial"), false));

  Disc.GetFrame()->BackgroundColor = RGB(230, 230, 240);
  Disc.Append(new TLabelImage(TRect(3850, -700, 7850, -3700), picture));
  Disc.Append(Line(TRect(1500, -5750, 10200, -5950), 6, RGB(20, 20, 90)));
  Disc.Append(Box(TRect(2500, -8000, 9200, -9400), "%ALBUM%", Font(-30, 700, "Arial"), true));

  // Runs after the last Append so that each object is already in its unit when the variables are
  // evaluated.
  for (TLabelUnit* unit : Units) {
    unit->EvaluateVariables(false, Variables, 0);
  }
}

// Scales label units by PixelsPerCm / 1000 and turns y round, since label y falls down the page
// while pixel y grows. With the default placement, point (800, -7000) of unit 0 lands at (20 + 32,
// 20 + 280) = (52, 300).
TPoint TPlacement::ToPixel(int unit, TSampleLabel const& label, TPoint const& p) const {
  int x = Origin.x;
  for (int u = 0; u < unit; ++u) {
    // Each preceding frame's width is scaled to whole pixels on its own before the gap is added,
    // so every unit starts on a whole pixel.
    x += label.Units[u]->GetFrame()->Rect.right * PixelsPerCm / 1000 + Gap;
  }
  return TPoint(x + p.x * PixelsPerCm / 1000, Origin.y - p.y * PixelsPerCm / 1000);
}

// The height is that of the tallest unit, with Rect.bottom negated because it lies below zero. The
// width runs from Origin.x to the right edge of unit 2, the disc, and so includes both gaps but
// not the origin's offset.
TSize TPlacement::Extent(TSampleLabel const& label) const {
  int height = 0;
  for (TLabelUnit const* unit : label.Units) {
    height =
        std::max(height, static_cast<int>(-unit->GetFrame()->Rect.bottom * PixelsPerCm / 1000));
  }
  TPoint const end = ToPixel(2, label, TPoint(label.Disc.GetFrame()->Rect.right, 0));
  return TSize(end.x - Origin.x, height);
}

void DrawUnits(TDC& dc, TSampleLabel& label, TPlacement const& placement, bool printing) {
  HDC const hdc = dc.GetHDC();
  // Label units covered by one pixel: 1000 / 40 = 25 by default. The division is exact only when
  // PixelsPerCm divides 1000.
  int const unitsPerPixel = 1000 / placement.PixelsPerCm;
  for (int u = 0; u < 3; ++u) {
    TPoint const origin = placement.ToPixel(u, label, TPoint(0, 0));
    // Saved and restored for each unit, so one unit's mapping never carries over to the next. The
    // mode is set before the extents because GDI ignores extents in fixed modes. The negative y
    // extent makes label y point up, in agreement with ToPixel.
    int const saved = ::SaveDC(hdc);
    ::SetMapMode(hdc, MM_ANISOTROPIC);
    ::SetWindowExtEx(hdc, 1000, 1000, nullptr);
    ::SetViewportExtEx(hdc, placement.PixelsPerCm, -placement.PixelsPerCm, nullptr);
    ::SetWindowOrgEx(hdc, 0, 0, nullptr);
    ::SetViewportOrgEx(hdc, origin.x, origin.y, nullptr);
    TLabelDrawContext context;
    context.Printing = printing;
    context.PrintCropMarks = printing;
    context.DrawSelection = !printing;
    // Clip regions follow the DC's own mapping, which the memory DC and the
    // printer share here.
    context.PreviewMapping = true;
    // Sizes are given in label units, so multiplying by unitsPerPixel keeps handles at 5 pixels
    // and the shadow at 4: 125 and 100 units at the default scale.
    context.HandleSize = 5 * unitsPerPixel;
    context.ShadowOffset = 4 * unitsPerPixel;
    context.UnitsPerPixelX = context.UnitsPerPixelY = unitsPerPixel;
    context.Variables = &label.Variables;
    context.TrackCount = label.Variables.GetTrackCount();
    label.Units[u]->Draw(dc, context);
    ::RestoreDC(hdc, saved);
  }
}

// Each probe starts 8 pixels outside the object's rectangle and steps inwards. A line object
// yields two probes, any other object four.
std::vector<TEdgeProbe> EdgeProbes(TSampleLabel const& label, TPlacement const& placement) {
  int const outside = 8;
  std::vector<TEdgeProbe> probes;
  for (int u = 0; u < 3; ++u) {
    for (TLabelObject const* object : *label.Units[u]) {
      TPoint const a = placement.ToPixel(u, label, TPoint(object->Rect.left, object->Rect.top));
      TPoint const b = placement.ToPixel(u, label, TPoint(object->Rect.right, object->Rect.bottom));
      int const left = static_cast<int>(a.x);
      int const top = static_cast<int>(a.y);
      int const right = static_cast<int>(b.x);
      int const bottom = static_cast<int>(b.y);
      int const cx = (left + right) / 2;
      int const cy = (top + bottom) / 2;
      if (object->ClassId == kLabelLineClass) {
        // A line runs through the middle of its rectangle.
        probes.push_back({cx, top - outside, 0, 1, cy - top + outside + 2});
        // Both probes end 2 pixels beyond the centre, so they cross the stroke's middle. The
        // disc's line spans y 250 to 258 by default: from 242, 14 steps lead to 256.
        probes.push_back({cx, bottom + outside, 0, -1, bottom - cy + outside + 2});
        continue;
      }
      // Stops a probe at the middle of the object or 40 pixels in, whichever comes first. The
      // title box is 416 by 96 pixels by default, so its halves of 208 and 48 are both cut to 40
      // and each probe is 48 long.
      int const halfWidth = std::min((right - left) / 2, 40);
      int const halfHeight = std::min((bottom - top) / 2, 40);
      probes.push_back({left - outside, cy, 1, 0, outside + halfWidth});
      probes.push_back({right + outside, cy, -1, 0, outside + halfWidth});
      probes.push_back({cx, top - outside, 0, 1, outside + halfHeight});
      probes.push_back({cx, bottom + outside, 0, -1, outside + halfHeight});
    }
  }
  return probes;
}

} // namespace LabelSample
