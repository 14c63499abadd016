/*
 * Turns stored label sizes and justifications into device coordinates, and lays out track lists
 * through an abstract canvas. The scaling functions clamp before they multiply. An unrotated text
 * goes through MeasuringPass, then DrawText, then DrawingPass with the rectangle that came back,
 * while a rotated one needs only RotatedTextOrigin. LayOutTrackList measures its columns before
 * placing the titles between them, moving down the page by subtracting from y.
 */
#include "program/label/LabelTextLayout.h"

#include "program/label/LabelLimits.h"
#include "program/label/TUserVariableSet.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

// Double precision, as label rectangles are scaled, then truncated.
int Scale(int value, int factor, float scale) {
  // The product is formed in double, so value times factor cannot overflow an int. For example -3
  // * 16 * 0.3 is -14.4 and gives -14.
  return static_cast<int>(static_cast<double>(value) * factor * static_cast<double>(scale));
}

// Sizes measured in a y-up mapping have their top above their bottom; the
// absolute value serves either direction.
int HeightOf(TRect const& r) {
  return std::abs(r.top - r.bottom);
}

int WidthOf(TRect const& r) {
  return std::abs(r.right - r.left);
}

} // namespace

// Each stored value is first held to what a label can hold (LabelLimits), so
// that no value from a file reaches GDI as a giant font, pen or corner.
int ScaleFontHeight(int storedHeight, float scale) {
  using LabelLimits::kFontHeight;
  // The limits are symmetric because the sign matters: GDI reads a negative font height as
  // character height and a positive one as cell height.
  return Scale(LabelLimits::Clamp(storedHeight, -kFontHeight, kFontHeight), 16, scale);
}

int ScaleMargin(int margin, float scale) {
  using LabelLimits::kThickness;
  return Scale(LabelLimits::Clamp(margin, -kThickness, kThickness), 10, scale);
}

int ScalePenWidth(int thickness, float scale) {
  // A thin line at a small scale would truncate to 0: thickness 1 at scale 0.05 is 0.5, hence 0,
  // and is raised to 1.
  int const width = Scale(LabelLimits::Clamp(thickness, 0, LabelLimits::kThickness), 10, scale);
  return width < 1 ? 1 : width;
}

int ScaleCornerSize(int corner, float scale) {
  return Scale(LabelLimits::Clamp(corner, 0, LabelLimits::kCorner), 50, scale);
}

TRect InsetLabelRect(TRect const& r, int d) {
  return TRect(r.left + d, r.top - d, r.right - d, r.bottom + d);
}

// The turned text fills a strip cy wide and cx tall. For kUprightAngle the origin is the strip's
// top right corner, for any other angle its bottom left. With t from 0 to 40 across and 0 to 100
// up, and an extent of 60 by 10, centre and middle put the strip at x 15 to 25 and y 20 to 80: the
// origin is (25, 80) upright, (15, 20) otherwise.
TPoint RotatedTextOrigin(TRect const& t, TSize const& extent, int angle, int horizontal,
                         int vertical) {
  bool const upright = angle == kUprightAngle;
  int const cx = extent.cx;
  int const cy = extent.cy;
  TPoint origin(0, 0);
  switch (horizontal) {
  case kJustifyLeft:
    origin.x = upright ? t.left + cy : t.left;
    break;
  case kJustifyCentre: {
    int const o = (t.right - cy - t.left) / 2;
    origin.x = upright ? t.right - o : t.left + o;
    break;
  }
  case kJustifyRight:
    origin.x = upright ? t.right : t.right - cy;
    break;
  default:
    break;
  }
  // The height left over beside the text's length; negative when the text is longer than the box,
  // which then lets it overhang.
  int const slack = t.top - cx - t.bottom;
  switch (vertical) {
  case kJustifyTop:
    origin.y = upright ? t.top : t.bottom + slack;
    break;
  case kJustifyMiddle:
    origin.y = upright ? t.top - slack / 2 : t.bottom + slack / 2;
    break;
  case kJustifyBottom:
    origin.y = upright ? t.top - slack : t.bottom;
    break;
  default:
    break;
  }
  return origin;
}

unsigned BaseTextFlags(bool wordWrap) {
  // DT_NOPREFIX keeps an ampersand as a character. The unwrapped form lets DrawText write the
  // ellipsis into the string, so it needs a writable buffer.
  return wordWrap ? DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_NOFULLWIDTHCHARBREAK
                  : DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_MODIFYSTRING;
}

TTextPass MeasuringPass(TRect const& t, int horizontal, bool wordWrap) {
  TTextPass pass{t, BaseTextFlags(wordWrap) | DT_CALCRECT};
  if (horizontal == kJustifyRight) {
    pass.Flags |= DT_RIGHT;
  }
  return pass;
}

TTextPass DrawingPass(TRect const& t, TRect const& measured, int horizontal, int vertical,
                      bool wordWrap) {
  // With y up, k is negative when the text leaves room below. For a box from 100 down to 0 and a
  // text measured down to 70, k is -70: middle shifts by -35, to 65 down to 35, and bottom by the
  // full -70.
  int k = t.bottom - measured.bottom;
  int h = t.right - measured.right;
  TTextPass pass{measured, BaseTextFlags(wordWrap)};
  if (WidthOf(measured) > WidthOf(t)) {
    pass.Rect.right = t.right;
  }
  if (HeightOf(measured) > HeightOf(t)) {
    pass.Rect.bottom = t.bottom;
  }
  if (horizontal == kJustifyCentre) {
    h /= 2;
    pass.Rect.Shift(h, 0);
    pass.Flags |= DT_CENTER;
  } else if (horizontal == kJustifyRight) {
    pass.Rect.Shift(h, 0);
    pass.Flags |= DT_RIGHT;
  }
  if (vertical == kJustifyMiddle) {
    k /= 2;
    pass.Rect.Shift(0, k);
  } else if (vertical == kJustifyBottom) {
    pass.Rect.Shift(0, k);
  }
  return pass;
}

TTrackListCanvas::~TTrackListCanvas() = default;

// First 3, last 20 and 12 tracks give 3 to 12. With no tracks, to is 0 and the result false; both
// outputs are written either way.
bool GetShownTracks(int first, int last, int trackCount, int* from, int* to) {
  // Track numbers start at 1: a smaller first track shows from the first.
  *from = first < 1 ? 1 : first;
  *to = last < trackCount ? last : trackCount;
  return *from <= *to;
}

TString<unsigned short> NumberExtraLineTemplate(TString<unsigned short> const& text, int track) {
  TString<char> number;
  number.Format("(%d)", track);
  TString<unsigned short> result = text;
  static unsigned short const kEmptyParentheses[] = {'(', ')', 0};
  result.Replace(kEmptyParentheses, number.to_wstr().c_str());
  return result;
}

// The numbers and lengths are written first because their widest texts fix the left and right ends
// of the title column. Each loop starts again from the area's top, so the columns agree only if
// they step by equal amounts.
void LayOutTrackList(TTrackListCanvas& canvas, TTrackListSpec const& spec,
                     TUserVariableSet const* variables) {
  int from = 0;
  int to = 0;
  if (!GetShownTracks(spec.FirstTrack, spec.LastTrack, spec.TrackCount, &from, &to)) {
    return;
  }
  struct TTrack {
    int Number;
    TString<char> NumberText;
    TString<char> Title;
    TString<char> Length;
  };
  std::vector<TTrack> tracks;
  for (int n = from; n <= to; ++n) {
    TTrack track{n, TString<char>(), TString<char>(), TString<char>()};
    if (variables != nullptr) {
      // Track numbers count from 1, the variables' tracks from 0.
      track.NumberText = variables->GetTrackNumberText(n - 1);
      track.Title = variables->GetTrackTitleText(n - 1);
      track.Length = variables->GetTrackLengthText(n - 1);
    }
    // Added even without variables, so a number text is never empty and always has a height to
    // measure.
    track.NumberText += ".";
    tracks.push_back(track);
  }
  TRect const& a = spec.Area;

  int extra = 0;
  if (!spec.ExtraLine.IsEmpty()) {
    canvas.SelectFont(TTrackListCanvas::kExtraFont);
    // Must be measured while the extra font is selected. It stays 0 without a template, and the
    // rows then close up.
    extra = canvas.GetExtent("M").cy;
  }
  canvas.SelectFont(TTrackListCanvas::kLineFont);

  int numberWidth = 0;
  int numberHeight = 0;
  for (TTrack const& track : tracks) {
    TRect const measured = canvas.Measure(track.NumberText.c_str(), TRect(0, 0, 0, 0), 0);
    numberWidth = WidthOf(measured) > numberWidth ? WidthOf(measured) : numberWidth;
    numberHeight = HeightOf(measured);
  }
  // Matches the step of the other columns when the number and length texts are equally high; both
  // are measured in the line font.
  int const numberStep = numberHeight + extra;
  int y = a.top;
  for (TTrack const& track : tracks) {
    canvas.Write(track.NumberText.c_str(), TRect(a.left, y, a.left + numberWidth, y - numberStep),
                 kTrackColumnFlags);
    y -= numberStep;
  }

  // An empty text measures 0 high: a track without a length must not take
  // the height of every title row with it, so the tallest length counts, and
  // without any the font's own line.
  int lengthWidth = 0;
  int lineHeight = 0;
  for (TTrack const& track : tracks) {
    TRect const measured = canvas.Measure(track.Length.c_str(), TRect(0, 0, 0, 0), 0);
    lengthWidth = WidthOf(measured) > lengthWidth ? WidthOf(measured) : lengthWidth;
    lineHeight = HeightOf(measured) > lineHeight ? HeightOf(measured) : lineHeight;
  }
  if (lineHeight == 0) {
    lineHeight = canvas.GetExtent("M").cy;
  }
  // Each track takes one text line and its extra line: heights 40 and 30 put the rows 70 apart.
  int const step = lineHeight + extra;
  y = a.top;
  for (TTrack const& track : tracks) {
    canvas.Write(track.Length.c_str(), TRect(a.right - lengthWidth, y, a.right, y - step),
                 kTrackColumnFlags);
    y -= step;
  }

  // One "M" of the line font separates the columns. An area from 0 to 1000 with numbers 50 wide,
  // lengths 80 wide and m 30 leaves the titles 80 to 890.
  int const m = canvas.GetExtent("M").cx;
  int const xl = a.left + numberWidth + m;
  int const xr = a.right - lengthWidth - m;
  y = a.top;
  for (TTrack const& track : tracks) {
    TRect const row(xl, y, xr, y - lineHeight);
    TRect const measured = canvas.Measure(track.Title.c_str(), row, kTrackTitleMeasureFlags);
    canvas.Write(track.Title.c_str(), row, kTrackTextFlags);
    // The leader starts one gap after the title and is left out if nothing remains. With xr 890
    // and m 30, a title ending at 500 gets a line from 530 to 890, one ending at 870 gets none.
    if (spec.DottedLeader && xr > measured.right + m) {
      canvas.DrawLeader(measured.right + m, xr, row.bottom);
    }
    y -= step;
  }

  if (extra == 0) {
    return;
  }
  canvas.SelectFont(TTrackListCanvas::kExtraFont);
  TString<unsigned short> const plate = spec.ExtraLine.to_wstr();
  // Extra lines begin one text line below the top, under the first title, and reach a.right
  // because the length column is empty at that height.
  y = a.top - lineHeight;
  for (TTrack const& track : tracks) {
    // Numbered before expansion, so that the variables see this track's number and a "()" inside
    // an expanded value is left as it is.
    TString<unsigned short> const numbered = NumberExtraLineTemplate(plate, track.Number);
    TString<char> const text = variables != nullptr
                                   ? ExpandTextVariables(*variables, numbered.c_str())
                                   : numbered.to_astr();
    canvas.Write(text.c_str(), TRect(xl, y, a.right, y - extra), kTrackTextFlags);
    y -= step;
  }
}
