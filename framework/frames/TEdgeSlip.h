// The strip along one edge of a decorated frame that holds docked windows:
// it packs them in rows (columns at the left and right edges), wraps those
// that do not fit into new rows, and takes the thickness its rows need. The
// harbour inserts it into the frame as a decoration on first use.
#ifndef FRAMEWORK_FRAMES_TEDGESLIP_H
#define FRAMEWORK_FRAMES_TEDGESLIP_H

#include "framework/UvelleApi.h"
#include "framework/frames/THarbor.h"

#include <vector>

class TDecoratedFrame;

// Sent to the frame when the user double-clicks an edge slip; the frame's
// owner may answer it.
constexpr UINT kEdgeSlipDoubleClickMessage = 0x7EF4;

// The arrangement of an edge slip's windows, kept apart from the windows so
// that it can be checked on its own. Positions run along the slip; row
// coordinates across it.
struct UVELLE_API TSlipArrangement {
  struct Item {
    int Position;
    int RowCoordinate;
    int Length;
    int Thickness;
    void* Tag; // the window
  };
  struct Row {
    int Coordinate;
    int Thickness;
    std::vector<Item> Items; // by position
  };

  // Every item but the moved one joins the row of its coordinate; the moved
  // one (when given) chooses its row by its middle, is placed, and the items
  // beyond the limit wrap into the next rows. Answers the slip's thickness.
  static int Arrange(std::vector<Item> items, Item const* moved, int limit, bool vertical,
                     std::vector<Row>& rows);
  // The first row at -1, each next one where the previous one ends.
  static int Renumber(std::vector<Row>& rows, bool vertical);
  // Keeps the item at index after its predecessor and before its successor,
  // pushing them along; the last item ends no later than limit.
  static void PlaceInRow(Row& row, std::size_t index, int limit);
};

class UVELLE_API TEdgeSlip : public virtual TWindow, public TDockingSlip {
public:
  TEdgeSlip(TDecoratedFrame& frame, EAbsolutePosition where, TModule* module = nullptr);
  ~TEdgeSlip() override;

  void InsertDockable(TDockable& dockable, TPoint const* screenPoint, ERelativePosition where,
                      TDockable* relativeTo) override;
  void MoveDockable(TDockable& dockable, TPoint const* screenPoint, ERelativePosition where,
                    TDockable* relativeTo) override;
  void OnRemovedDockable(TDockable& dockable, TRect const& lastRect, bool destroyed) override;
  EAbsolutePosition GetLocation() override { return Location; }

  // Re-packs the rows; moved (may be null) is the window whose new place is
  // being decided.
  void ArrangeAllDockables(TWindow* moved);
  bool IsVertical() const { return Vertical; }
  // The thickness the rows took at the last arrangement.
  int GetThickness() const { return Thickness; }

  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  LRESULT EvNCCalcSize(bool calcValidRects, NCCALCSIZE_PARAMS& params);
  void EvNCPaint(HRGN region);
  void EvParentNotify(unsigned event, LPARAM childHandleOrX, unsigned childIdOrY);
  void EvWindowPosChanging(WINDOWPOS& windowPos);
  void EvSize(unsigned sizeType, TSize& size);
  void EvRearrange();

protected:
  void SetupWindow() override;
  void LayoutSlip(int thickness);

private:
  TDecoratedFrame& Frame() const;
  bool InTabMode() const;

  EAbsolutePosition Location;
  bool Vertical;
  bool SetUp = false;
  bool InsertingDockable = false;
  int Thickness = 0;
  // The length the rows were packed for, and a re-pack waiting in the queue.
  int ArrangedLength = -1;
  bool RearrangePosted = false;
  TDecoratedFrame* OwnerFrame;

  DECLARE_RESPONSE_TABLE(TEdgeSlip);
};

#endif
