// The options of a label document: grid, rulers, snapping, what printing
// adds, and whether texts show their variable codes. The same group serves
// the label file ("opt") and the program-wide defaults of new labels
// ("sta" of the options file).
#ifndef PROGRAM_LABEL_TLABELOPTIONS_H
#define PROGRAM_LABEL_TLABELOPTIONS_H

#include "foundation/core/Geometry.h"

#include <cstdint>

class TTaggedOutputStream;
class TTaggedInputStream;

struct TLabelOptions {
  // Grid spacing in millimetres.
  TSize GridSize = TSize(5, 5);
  // The value of the serial-number variable.
  std::int32_t SerialNumber = 0;
  bool GridShown = false;
  bool RulersShown = true;
  // Only while the grid is shown.
  bool SnapToGrid = true;
  bool SnapToObjects = true;
  bool SnapToFrameLines = true;
  bool PrintCropMarks = true;
  bool PrintFrameLines = false;
  // Texts show their %code% sources, and no object hides by its condition.
  bool ShowCodes = false;

  bool IsEqual(TLabelOptions const& other) const;
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  // Each missing value keeps the field; "gsg" only of exactly its 8 bytes.
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);
};

#endif
