// The track list of a label: one line per track of the CD, its number,
// title and length taken from the text variables while drawing, with an
// optional extra line under each title made from a template.
#ifndef PROGRAM_LABEL_TLABELLIST_H
#define PROGRAM_LABEL_TLABELLIST_H

#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelObject.h"
#include "program/label/TLabelTextStyle.h"

#include <cstdint>

class TLabelList : public TLabelObject {
public:
  explicit TLabelList(TRect const& rect);
  TLabelList(TLabelList const& source, bool keepIds);
  TLabelList& operator=(TLabelList const& source);
  ~TLabelList() override;

  TObject* CreateClone(void* data) const override;
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;
  void Draw(TDC& dc, TLabelDrawContext& context) override;
  bool IsEqual(TLabelObject const& other) const override;
  // Only the extra line is expanded here: the track texts come from the
  // variables while drawing.
  void EvaluateVariables(bool showCodes, TUserVariableSet const& variables) override;
  // Border, corners, background and the format of both styles; not the texts
  // and not the track range.
  void CopyStyle(TLabelObject const& other) override;

  TLabelTextStyle LineStyle;
  TLabelTextStyle ExtraStyle;
  TLabelTextFrame Frame;
  std::int32_t FirstTrack;
  std::int32_t LastTrack;
};

#endif
