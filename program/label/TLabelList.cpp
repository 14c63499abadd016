/*
 * Keeps, stores and draws a label's track list, made of a text frame, one style for the track
 * lines, one for the extra line and a range of tracks. Writing and reading go through the same
 * groups and tags, with the base object's group nested inside the list's own. Draw holds no track
 * texts itself: it hands the styles, the range and the context's track count and variables to
 * DrawTrackList. It does not expand the extra line either, which is the work of EvaluateVariables.
 */
#include "program/label/TLabelList.h"

#include "foundation/persistence/TTaggedStream.h"
#include "framework/graphics/TDC.h"
#include "program/label/LabelFileTags.h"
#include "program/label/LabelLimits.h"
#include "program/label/LabelTextDrawing.h"
#include "program/label/LabelTextLayout.h"

namespace {

enum : std::int32_t { kDefaultFirstTrack = 1, kDefaultLastTrack = 99, kMostTracks = 99 };

} // namespace

// A new list spans tracks 1 to 99, the widest range RestoreState accepts; the count of tracks
// present comes from the context while drawing.
TLabelList::TLabelList(TRect const& rect)
    : TLabelObject(kLabelListClass, rect), Frame{false, false, 1, 0x000000, 5, false, 0xFFFFFF},
      FirstTrack(kDefaultFirstTrack), LastTrack(kDefaultLastTrack) {}

TLabelList::TLabelList(TLabelList const& source, bool keepIds)
    : TLabelObject(source, keepIds), LineStyle(source.LineStyle), ExtraStyle(source.ExtraStyle),
      Frame(source.Frame), FirstTrack(source.FirstTrack), LastTrack(source.LastTrack) {}

TLabelList& TLabelList::operator=(TLabelList const& source) {
  // Assign brings the source's id along, so the target then answers to that id, unlike a copy
  // constructed with keepIds false.
  Assign(source);
  LineStyle = source.LineStyle;
  ExtraStyle = source.ExtraStyle;
  Frame = source.Frame;
  FirstTrack = source.FirstTrack;
  LastTrack = source.LastTrack;
  return *this;
}

TLabelList::~TLabelList() {}

TObject* TLabelList::CreateClone(void* data) const {
  return new TLabelList(*this, KeepsIds(data));
}

void TLabelList::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  // The base moves down the same tag once more, so its group lies inside this one. RestoreState
  // has to nest its calls in the same way to find it.
  TLabelObject::WriteState(out, data, tag, index);
  LineStyle.WriteState(out, LabelTag::ListLineStyle, 0);
  ExtraStyle.WriteState(out, LabelTag::ListExtraStyle, 0);
  Frame.WriteBorder(out);
  out.SetValue(FirstTrack, LabelTag::FirstTrack);
  out.SetValue(LastTrack, LabelTag::LastTrack);
  Frame.WriteBackground(out);
}

bool TLabelList::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  TLabelObject::RestoreState(in, data, tag, index);
  LineStyle.RestoreState(in, LabelTag::ListLineStyle, 0);
  ExtraStyle.RestoreState(in, LabelTag::ListExtraStyle, 0);
  Frame.RestoreBorder(in);
  // A CD holds at most 99 tracks; the list walks from the first to the last.
  FirstTrack = CheckedLabelValue(in.GetValue(FirstTrack, LabelTag::FirstTrack), 1, kMostTracks);
  // The last track may be 0, below the lowest first track of 1, so a stored range can be empty.
  LastTrack = CheckedLabelValue(in.GetValue(LastTrack, LabelTag::LastTrack), 0, kMostTracks);
  Frame.RestoreBackground(in);
  return true;
}

void TLabelList::Draw(TDC& dc, TLabelDrawContext& context) {
  TRect const r = context.ScaleRect(Rect);
  Frame.Draw(dc, r, context.Scale);
  // The margin is scaled separately because r is already in the device's units.
  TTrackListDrawing const list{InsetLabelRect(r, ScaleMargin(LineStyle.Margin, context.Scale)),
                               &LineStyle,
                               &ExtraStyle,
                               FirstTrack,
                               LastTrack,
                               context.TrackCount,
                               context.Variables};
  DrawTrackList(dc, list, MakeTextDrawTarget(context));
}

bool TLabelList::IsEqual(TLabelObject const& other) const {
  if (!IsEqualBase(other)) {
    return false;
  }
  // The cast holds because IsEqualBase has compared the class ids first.
  TLabelList const& list = static_cast<TLabelList const&>(other);
  return LineStyle.IsEqual(list.LineStyle) && ExtraStyle.IsEqual(list.ExtraStyle) &&
         Frame.IsEqual(list.Frame) && FirstTrack == list.FirstTrack && LastTrack == list.LastTrack;
}

void TLabelList::EvaluateVariables(bool showCodes, TUserVariableSet const& variables) {
  TLabelObject::EvaluateVariables(showCodes, variables);
  ExtraStyle.Evaluate(showCodes, variables);
}

void TLabelList::CopyStyle(TLabelObject const& other) {
  // Another kind leaves the list as it is; the test must stay ahead of the cast.
  if (other.ClassId != ClassId) {
    return;
  }
  TLabelList const& list = static_cast<TLabelList const&>(other);
  Frame = list.Frame;
  LineStyle.CopyFormat(list.LineStyle);
  ExtraStyle.CopyFormat(list.ExtraStyle);
}
