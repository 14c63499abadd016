// A gadget window that puts its gadgets in a grid of equal cells, row by
// row (horizontal) or column by column.
#ifndef FRAMEWORK_GADGETS_TTOOLBOX_H
#define FRAMEWORK_GADGETS_TTOOLBOX_H

#include "framework/UvelleApi.h"
#include "framework/gadgets/TGadgetWindow.h"

class UVELLE_API TToolBox : public TGadgetWindow {
public:
  // -1 rows or columns: from the gadget count and the other number.
  explicit TToolBox(TWindow* parent = nullptr, int numColumns = 2, int numRows = -1,
                    TTileDirection direction = Horizontal, TModule* module = nullptr);

  // Button gadgets lose their notched corners.
  void InsertGadget(TGadget& gadget, TPlacement placement = After,
                    TGadget* sibling = nullptr) override;
  // Rows and columns change places with the direction.
  void SetDirection(TTileDirection direction) override;
  void GetDesiredSize(TSize& size) override;
  TRect TileGadgets() override;
  void LayoutSession() override;

  int GetNumRows() const;
  int GetNumColumns() const;

private:
  TSize CellSize();

  int NumRows;
  int NumColumns;
};

#endif
