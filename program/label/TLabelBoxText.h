// The text box of a label: a rectangle with an optional border (square or
// with round corners) and background, and one formatted text inside it.
#ifndef PROGRAM_LABEL_TLABELBOXTEXT_H
#define PROGRAM_LABEL_TLABELBOXTEXT_H

#include "program/label/TLabelObject.h"
#include "program/label/TLabelTextStyle.h"

#include <cstdint>

// The border and background that text boxes and track lists share; sizes in
// tenths of a millimetre (thickness) and half millimetres (corners).
struct TLabelTextFrame {
  bool IsEqual(TLabelTextFrame const& other) const;
  // Pen, brush and shape of the frame in the scaled rectangle r.
  void Draw(TDC& dc, TRect const& r, float scale) const;
  // The border's values and the background's are two runs of the object's
  // group: a track list stores its track range between them.
  void WriteBorder(TTaggedOutputStream& out) const;
  void WriteBackground(TTaggedOutputStream& out) const;
  void RestoreBorder(TTaggedInputStream& in);
  void RestoreBackground(TTaggedInputStream& in);

  bool DrawBorder;
  bool RoundCorners;
  std::int32_t BorderThickness;
  std::uint32_t BorderColor;
  std::int32_t CornerSize;
  bool DrawBackground;
  std::uint32_t BackgroundColor;
};

class TLabelBoxText : public TLabelObject {
public:
  explicit TLabelBoxText(TRect const& rect);
  TLabelBoxText(TLabelBoxText const& source, bool keepIds);
  TLabelBoxText& operator=(TLabelBoxText const& source);
  ~TLabelBoxText() override;

  TObject* CreateClone(void* data) const override;
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  void EvaluateVariables(bool showCodes, TUserVariableSet const& variables) override;
  // Border, corners, background and the text's format; not the text.
  void CopyStyle(TLabelObject const& other) override;

  TLabelTextStyle Style;
  TLabelTextFrame Frame;
};

#endif
