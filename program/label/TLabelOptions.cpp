#include "program/label/TLabelOptions.h"

#include "foundation/persistence/TTaggedStream.h"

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
  out.SetValue(GridShown, "gri");
  {
    TTaggedOutputStream::TAutoTag const gsg(out, "gsg");
    GridSize.Write(out.Stream);
  }
  out.SetValue(RulersShown, "sru");
  out.SetValue(SnapToGrid, "sgr");
  out.SetValue(SnapToObjects, "sob");
  out.SetValue(SnapToFrameLines, "mfr");
  out.SetValue(PrintCropMarks, "pmr");
  out.SetValue(PrintFrameLines, "pfr");
  out.SetValue(ShowCodes, "cod");
  out.SetValue(SerialNumber, "snr");
}

bool TLabelOptions::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  GridShown = in.GetValue(GridShown, "gri");
  if (in.GetBinarySize("gsg") == 8 && in.MoveToDataStart("gsg") != nullptr) {
    GridSize.Read(in.Stream);
  }
  RulersShown = in.GetValue(RulersShown, "sru");
  SnapToGrid = in.GetValue(SnapToGrid, "sgr");
  SnapToObjects = in.GetValue(SnapToObjects, "sob");
  SnapToFrameLines = in.GetValue(SnapToFrameLines, "mfr");
  PrintCropMarks = in.GetValue(PrintCropMarks, "pmr");
  PrintFrameLines = in.GetValue(PrintFrameLines, "pfr");
  ShowCodes = in.GetValue(ShowCodes, "cod");
  SerialNumber = in.GetValue(SerialNumber, "snr");
  return true;
}
