// The page layout of one label unit: the printer sheet, the label's size (and
// a case back's spines or a disc's hole), whether a case front is a two-page
// booklet, whether the sheet is turned, and where on the sheet labels are
// printed. A preset object: layouts are kept as preset files of one folder per
// unit kind, and the label file stores each unit's layout in its "pla" group.
// Sizes and positions are in tenths of a millimetre; the stored form has fixed
// widths on every target. Reading takes a damaged or foreign value as missing.
#ifndef PROGRAM_LABEL_TLABELPAGELAYOUT_H
#define PROGRAM_LABEL_TLABELPAGELAYOUT_H

#include "foundation/core/Geometry.h"
#include "program/label/LabelUnitKind.h"
#include "program/shell/TPresetObject.h"

#include <memory>
#include <vector>

class TLabelPageLayout : public TPresetObject {
public:
  static constexpr char const* kKindName = "LabelPageLayout";
  static TSize const kDefaultPaper;
  static TSize const kDefaultPosition;

  // Starts from the kind's last-used layout ("__last__.lpl" of its folder),
  // else from A4 paper, the kind's label size and one position.
  explicit TLabelPageLayout(int kind);
  TLabelPageLayout(TLabelPageLayout const& other);
  // Copies the preset base too; the copy of the file is dropped.
  TLabelPageLayout& operator=(TLabelPageLayout const& other);
  ~TLabelPageLayout() override;

  // Every field but the preset file: kind, sizes, positions in order, flags.
  bool IsEqual(TLabelPageLayout const& other) const;
  // Label and second size from the kind's table; a number that is no kind
  // leaves them.
  void SetDefaultLabelSize();

  // Whether the layout differs from its preset file as last loaded; false
  // without a preset file.
  bool IsModified() override;
  void DiscardFileCopy() override;
  bool RestoreState(TTaggedInputStream& in, long context, char const* group, int index) override;
  void WriteState(TTaggedOutputStream& out, long context, char const* group,
                  int index) const override;

  int Kind;
  // Portrait width and height of the sheet.
  TSize Paper;
  // Front and back: the label (the back without spines); disc: the outer
  // diameter and the hole inset.
  TSize Label;
  // Case back: the spine width in cx.
  TSize Second;
  // Top-left corners of the labels on the sheet, in printing order.
  std::vector<TSize> Positions;
  bool Landscape = false;
  bool TwoPageFront = false;

private:
  // The layout as its preset file holds it, made on the first IsModified.
  std::unique_ptr<TLabelPageLayout> FileCopy;
};

#endif
