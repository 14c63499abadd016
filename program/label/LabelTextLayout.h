// The arithmetic of label texts, kept apart from the device so that tables
// can test it: stored sizes scaled into a device's logical units, where a
// rotated text starts, the two DrawText passes that justify a text in its
// box, and the columns of a track list. Label coordinates have y pointing
// up: a rectangle's top is greater than its bottom.
#ifndef PROGRAM_LABEL_LABELTEXTLAYOUT_H
#define PROGRAM_LABEL_LABELTEXTLAYOUT_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"

class TUserVariableSet;

// Justifications as stored in a text style.
enum ETextJustification : int {
  kJustifyLeft = 1,
  kJustifyCentre = 2,
  kJustifyRight = 4,
  kJustifyTop = 16,
  kJustifyMiddle = 32,
  kJustifyBottom = 64,
};

// The rotation that stands a text upright, reading upwards.
enum : int { kUprightAngle = 900 };

// Each value times its unit factor times the scale, truncated toward zero (as
// label rectangles are scaled).
int ScaleFontHeight(int storedHeight, float scale); // factor 16
int ScaleMargin(int margin, float scale);           // tenths of a millimetre
int ScalePenWidth(int thickness, float scale);      // tenths of a millimetre, at least 1
int ScaleCornerSize(int corner, float scale);       // half millimetres

// The text rectangle inside a box: r inset by d on every side, y up.
TRect InsetLabelRect(TRect const& r, int d);

// Where a rotated text of the measured extent is written (text alignment
// left-top) in the text rectangle t; an unknown justification gives 0.
TPoint RotatedTextOrigin(TRect const& t, TSize const& extent, int angle, int horizontal,
                         int vertical);

// The DrawText flags of an unrotated text before justification.
unsigned BaseTextFlags(bool wordWrap);

// The two passes of an unrotated text: the first measures it in t, the
// second draws it where the justifications put the measured rectangle.
struct TTextPass {
  TRect Rect;
  unsigned Flags;
};
TTextPass MeasuringPass(TRect const& t, int horizontal, bool wordWrap);
// measured: the rectangle the measuring pass left.
TTextPass DrawingPass(TRect const& t, TRect const& measured, int horizontal, int vertical,
                      bool wordWrap);

// DrawText flags of the track list's columns.
enum : unsigned {
  kTrackColumnFlags = 0x18002, // DT_RIGHT | DT_END_ELLIPSIS | DT_MODIFYSTRING
  kTrackTitleMeasureFlags = 0x18400,
  kTrackTextFlags = 0x18000, // DT_END_ELLIPSIS | DT_MODIFYSTRING, left-aligned
};

// What a track list draws on: two fonts and the device's measuring and
// writing. Texts are handed over as they are; the device copies them into
// its scratch buffer before DrawText may shorten them.
class TTrackListCanvas {
public:
  enum EFont { kLineFont, kExtraFont };
  virtual ~TTrackListCanvas();
  // Selects the font and its style's text colour.
  virtual void SelectFont(EFont font) = 0;
  // The extent of text in the selected font.
  virtual TSize GetExtent(char const* text) = 0;
  // The rectangle DrawText computes for text in rect (flags get DT_CALCRECT).
  virtual TRect Measure(char const* text, TRect const& rect, unsigned flags) = 0;
  virtual void Write(char const* text, TRect const& rect, unsigned flags) = 0;
  // A dotted leader from x1 to x2 at height y.
  virtual void DrawLeader(int x1, int x2, int y) = 0;
};

// The tracks a list shows: first to the smaller of last and the track count;
// false, and nothing to show, when that range is empty.
bool GetShownTracks(int first, int last, int trackCount, int* from, int* to);

// The extra line of track n: every "()" of the template becomes "(n)".
TString<unsigned short> NumberExtraLineTemplate(TString<unsigned short> const& text, int track);

struct TTrackListSpec {
  TRect Area; // the list's rectangle inside its margin
  int FirstTrack;
  int LastTrack;
  int TrackCount;
  bool DottedLeader;
  TString<char> ExtraLine; // the extra-line template; empty draws no extra lines
};

// Lays out and writes the numbers, lengths, titles and extra lines of the
// shown tracks, taking their texts from the variables (none: empty texts).
void LayOutTrackList(TTrackListCanvas& canvas, TTrackListSpec const& spec,
                     TUserVariableSet const* variables);

#endif
