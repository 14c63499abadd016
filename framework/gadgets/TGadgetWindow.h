// The window that owns a list of gadgets: it lays them out horizontally,
// vertically or in wrapping rows, paints them, routes the mouse to them,
// gives them tooltips, forwards their commands to the nearest frame and
// enables them at idle. Tool, control, message and status bars, the tool box
// and the menu bar are gadget windows.
#ifndef FRAMEWORK_GADGETS_TGADGETWINDOW_H
#define FRAMEWORK_GADGETS_TGADGETWINDOW_H

#include "framework/UvelleApi.h"
#include "framework/gadgets/TGadget.h"
#include "framework/graphics/TFont.h"
#include "framework/window/TWindow.h"

#include <cstdint>
#include <vector>

class TCelArray;
class TModule;
class TTooltip;

// The gadget windows' font: a copy of the interface's default font, whatever
// size is asked for.
class UVELLE_API TGadgetWindowFont : public TFont {
public:
  explicit TGadgetWindowFont(int pointSize = 10, bool bold = false, bool italic = false);
  explicit TGadgetWindowFont(TFont const& font);
};

// The singly linked list of a window's gadgets. It does not delete them.
class UVELLE_API TGadgetList {
public:
  enum TPlacement { Before = 0, After = 1 };

  TGadgetList() = default;
  TGadgetList(TGadgetList const&) = delete;
  TGadgetList& operator=(TGadgetList const&) = delete;

  // Before or after the sibling; without one (or one not in the list), at
  // the front (Before) or the end.
  virtual void InsertGadget(TGadget& gadget, TPlacement placement = After,
                            TGadget* sibling = nullptr);
  // Moves every gadget of the other list, in order, to that place.
  virtual void InsertGadgetFrom(TGadgetList& list, TPlacement placement = After,
                                TGadget* sibling = nullptr);
  // Null when the gadget is not in the list.
  virtual TGadget* Remove(TGadget& gadget);
  virtual void Inserted(TGadget&) {}
  virtual void Removed(TGadget&) {}

  // The caller keeps i below the count.
  TGadget* operator[](unsigned i) const;
  // An exact match for int indexes: gadget windows also convert to their
  // handle, which a subscript could take as a pointer.
  TGadget* operator[](int i) const { return (*this)[static_cast<unsigned>(i)]; }
  TGadget* GadgetWithId(int id) const;
  // The point is in the window's client coordinates.
  TGadget* GadgetFromPoint(TPoint const& point) const;
  TGadget* NextGadget(TGadget& gadget) const { return gadget.Next; }
  TGadget* FirstGadget() const { return Gadgets; }
  int GadgetCount() const { return static_cast<int>(NumGadgets); }

protected:
  // Not virtual: gadget windows delete their gadgets when their handle goes.
  ~TGadgetList() = default;

  TGadget* Gadgets = nullptr;
  unsigned NumGadgets = 0;
};

class UVELLE_API TGadgetWindow : public TGadgetList, public TWindow {
public:
  enum TTileDirection { Horizontal = 0, Vertical = 1, Rectangular = 2 };
  // When button gadgets show their command hints: 1 while pressed, 2 while
  // the mouse is over them.
  enum THintMode { NoHints = 0, PressHints = 1, EnterHints = 2 };
  // The private message a window posts itself once it is set up.
  static constexpr UINT kCreateTooltipsMessage = 0x7EF2;
  static constexpr UINT_PTR kTimerId = 47818;

  struct TLayoutInfo {
    explicit TLayoutInfo(unsigned count) : GadgetBounds(count), RowExtents(count, 0) {}
    TSize DesiredSize{0, 0};
    std::vector<TRect> GadgetBounds;
    std::vector<int> RowExtents;
  };

  // A null font takes a new TGadgetWindowFont; the window owns the font.
  explicit TGadgetWindow(TWindow* parent = nullptr, TTileDirection direction = Horizontal,
                         TFont* font = new TGadgetWindowFont, TModule* module = nullptr);
  ~TGadgetWindow() override;

  static void EnableFlatStyle(bool flat);
  static bool GetFlatStyle();

  // --- The list ------------------------------------------------------------
  void InsertGadget(TGadget& gadget, TPlacement placement = After,
                    TGadget* sibling = nullptr) override;
  void InsertGadgetFrom(TGadgetList& list, TPlacement placement = After,
                        TGadget* sibling = nullptr) override;
  // Null for a gadget of another window.
  TGadget* Remove(TGadget& gadget) override;
  void Inserted(TGadget& gadget) override;
  void Removed(TGadget& gadget) override;

  // --- Layout --------------------------------------------------------------
  virtual void SetDirection(TTileDirection direction);
  virtual void ComputeMarginsAsPixels(int* left, int* right, int* top, int* bottom,
                                      TTileDirection direction);
  virtual void SetCelArray(TCelArray* cells);
  // Made on first use with cells of that size (10 for 0).
  virtual TCelArray& GetCelArray(int cx = 0, int cy = 0);
  virtual void LayoutSession();
  virtual void GetDesiredSize(TSize& size);
  virtual void PaintGadgets(TDC& dc, bool erase, TRect& area);
  virtual void GetInnerRect(TRect& rect);
  virtual void LayoutGadgets(TTileDirection direction, TLayoutInfo& layout);
  // Answers the union of the new and old rectangles of the moved gadgets.
  virtual TRect TileGadgets();
  virtual void PositionGadget(TGadget* previous, TGadget* next, TPoint& point);

  TTileDirection GetDirection() const { return static_cast<TTileDirection>(Direction); }
  int GetFontHeight() const { return FontHeight; }
  TGadgetMargins const& GetMargins() const { return Margins; }
  void SetMargins(TGadgetMargins const& margins);
  void GetMargins(TGadgetMargins const& margins, int& left, int& right, int& top, int& bottom);
  int LayoutUnitsToPixels(int units) const;
  void SetHintMode(THintMode mode) { HintMode = static_cast<std::int8_t>(mode); }
  THintMode GetHintMode() const { return static_cast<THintMode>(HintMode); }
  TFont& GetFont() const { return *Font; }
  void SetShrinkWrap(bool width, bool height);
  bool GetShrinkWrapWidth() const { return ShrinkWrapWidth; }
  bool GetShrinkWrapHeight() const { return ShrinkWrapHeight; }
  void SetRectangularDimensions(int width, int height, int rowMargin = -1);
  bool IsLayoutDirty() const { return DirtyLayout; }
  int GetWideCount() const { return WideAsPossible; }
  TCelArray* GetSharedCelArray() const { return CelArray; }

  void StartInserting() { ++Inserting; }
  void StopInserting();
  int GetInserting() const { return Inserting; }

  void GadgetChangedSize(TGadget& gadget);
  bool GadgetSetCapture(TGadget& gadget);
  void GadgetReleaseCapture(TGadget& gadget);
  TGadget* GetCapture() const { return Capture; }
  TGadget* GetGadgetAtMouse() const { return AtMouse; }

  // --- Tooltips, hints, timer -----------------------------------------------
  // The thread's one tooltip, shared by all gadget windows.
  static TTooltip* GetTooltip();
  void EnableTooltip(bool enable = true);
  static void SetTooltip(TTooltip* tooltip);
  void SetWantTooltip(bool want) { WantTooltip = want; }
  // Shows (id > 0) or clears the command hint in the frame's status bar.
  void SetHintCommand(int id);
  bool EnableTimer();

  // --- Window --------------------------------------------------------------
  bool Create() override;
  bool PreProcessMsg(MSG& msg) override;
  void OnIdle() override;
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  LRESULT EvNotify(UINT id, NMHDR& header) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

  void EvLButtonDown(unsigned modKeys, TPoint& point);
  void EvLButtonUp(unsigned modKeys, TPoint& point);
  void EvLButtonDblClk(unsigned modKeys, TPoint& point);
  void EvRButtonDown(unsigned modKeys, TPoint& point);
  void EvRButtonUp(unsigned modKeys, TPoint& point);
  void EvMouseMove(unsigned modKeys, TPoint& point);
  void EvWindowPosChanging(WINDOWPOS& windowPos);
  void EvSysColorChange();
  void EvCreateTooltips();

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void UseDesiredSize();

  int Inserting = 0;
  TFont* Font;
  TGadget* Capture = nullptr;
  TGadget* AtMouse = nullptr;
  TGadgetMargins Margins;
  std::uint8_t FontHeight = 0;
  bool ShrinkWrapWidth;
  bool ShrinkWrapHeight;
  std::uint8_t WideAsPossible = 0;
  bool DirtyLayout = true;
  std::int8_t Direction;
  std::int8_t HintMode = PressHints;
  TCelArray* CelArray = nullptr;
  bool WantTooltip = true;
  int RowWidth = 0;
  int RowMargin = 4;
  bool TimerWanted = false;
  UINT_PTR TimerId = 0;

private:
  // Takes the window's tools from the thread's tooltip and deletes every
  // gadget without removing it one by one.
  void DeleteGadgetsAndTools();
  void LayoutLine(TTileDirection direction, TLayoutInfo& layout);
  void LayoutRectangular(TLayoutInfo& layout);
  int FinishRow(unsigned firstIndex, TGadget* first, TGadget* last, int rowTop, TLayoutInfo& layout,
                int& rowHeight, int previousWidth);
  // Hands a button message to the capturing gadget or the one under it.
  TGadget* ButtonTarget(TPoint const& point);
  using TButtonHandler = void (TGadget::*)(unsigned modKeys, TPoint& point);
  // Hands a button message to its target gadget in the gadget's coordinates.
  void RouteButton(TButtonHandler handler, unsigned modKeys, TPoint const& point);

  DECLARE_RESPONSE_TABLE(TGadgetWindow);
};

// A gadget window that hosts one gadget as if it were a control.
class UVELLE_API TGadgetControl : public TGadgetWindow {
public:
  explicit TGadgetControl(TWindow* parent = nullptr, TGadget* gadget = nullptr,
                          TFont* font = new TGadgetWindowFont, TModule* module = nullptr);
};

#endif
