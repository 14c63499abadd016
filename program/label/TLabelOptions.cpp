/*
 * Compares label options field by field and moves them to and from one tagged group. Writing and
 * reading use the same tags, and reading passes each field's current value as the fallback, so a
 * caller sets its defaults before RestoreState. A new option has to be added to the comparison,
 * the writer and the reader alike.
 */
#include "program/label/TLabelOptions.h"

#include "foundation/persistence/TTaggedStream.h"
#include "program/label/LabelFileTags.h"

bool TLabelOptions::IsEqual(TLabelOptions const& o) const {
  return GridSize == o.GridSize && SerialNumber == o.SerialNumber && GridShown == o.GridShown &&
         RulersShown == o.RulersShown && SnapToGrid == o.SnapToGrid &&
         SnapToObjects == o.SnapToObjects && SnapToFrameLines == o.SnapToFrameLines &&
         PrintCropMarks == o.PrintCropMarks && PrintFrameLines == o.PrintFrameLines &&
         ShowCodes == o.ShowCodes;
}

void TLabelOptions::WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(GridShown, LabelTag::GridShown);
  {
    // The grid size goes straight to the stream as raw data, so its tag needs a scope of its own
    // that ends before the next value is written.
    TTaggedOutputStream::TAutoTag const gsg(out, LabelTag::GridSize);
    GridSize.Write(out.Stream);
  }
  out.SetValue(RulersShown, LabelTag::RulersShown);
  out.SetValue(SnapToGrid, LabelTag::SnapToGrid);
  out.SetValue(SnapToObjects, LabelTag::SnapToObjects);
  out.SetValue(SnapToFrameLines, LabelTag::SnapToFrameLines);
  out.SetValue(PrintCropMarks, LabelTag::PrintCropMarks);
  out.SetValue(PrintFrameLines, LabelTag::PrintFrameLines);
  out.SetValue(ShowCodes, LabelTag::ShowCodes);
  out.SetValue(SerialNumber, LabelTag::SerialNumber);
}

bool TLabelOptions::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  TGroupVisit const visit(in);
  // Without the group nothing has been read yet, so false means that all fields are as they were.
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  GridShown = in.GetValue(GridShown, LabelTag::GridShown);
  if (in.GetBinarySize(LabelTag::GridSize) == 8 &&
      in.MoveToDataStart(LabelTag::GridSize) != nullptr) {
    GridSize.Read(in.Stream);
  }
  RulersShown = in.GetValue(RulersShown, LabelTag::RulersShown);
  SnapToGrid = in.GetValue(SnapToGrid, LabelTag::SnapToGrid);
  SnapToObjects = in.GetValue(SnapToObjects, LabelTag::SnapToObjects);
  SnapToFrameLines = in.GetValue(SnapToFrameLines, LabelTag::SnapToFrameLines);
  PrintCropMarks = in.GetValue(PrintCropMarks, LabelTag::PrintCropMarks);
  PrintFrameLines = in.GetValue(PrintFrameLines, LabelTag::PrintFrameLines);
  ShowCodes = in.GetValue(ShowCodes, LabelTag::ShowCodes);
  SerialNumber = in.GetValue(SerialNumber, LabelTag::SerialNumber);
  return true;
}
