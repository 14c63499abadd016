// The label view: the editing window of a label document in an MDI child of
// class "Label". It shows one unit at a time, chosen by a tab strip, in a
// pane painted through one off-screen bitmap at a zoom between 25 and 800
// percent with a 10 mm margin around the frame, and turns the label commands
// and the standard edit commands into operations on the current unit. UI
// thread only.
#ifndef PROGRAM_LABEL_TLABELVIEW_H
#define PROGRAM_LABEL_TLABELVIEW_H

#include "foundation/sync/TEventPublisher.h"
#include "framework/docview/TView.h"
#include "framework/printing/TPrinter.h"
#include "framework/shell/MDIChild.h"
#include "framework/window/TLayoutWindow.h"
#include "program/label/TLabelObject.h"
#include "program/shell/CommandIds.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

class TCommandEnabler;
class TLabel;
class TLabelBoxText;
class TLabelCircle;
class TLabelDocument;
class TLabelLine;
class TLabelList;
class TLabelUnit;
class TLabelView;
class TLabelMenuBar;
class TLabelRuler;
class TLabelScrollBar;
class TSftTabs;
class TSizeGrip;
class TSubscriptionGroup;
class ViewMemento;

// The zoom percentages the view steps through.
extern int const kLabelZoomTable[12];

struct TLabelHitTest {
  bool ObjectHit = false;
  TLabelObject* Object = nullptr;
  int Handle = -1;
  // Label units at the view's zoom (not divided by it), y up.
  TPoint Point = TPoint(0, 0);
  bool Inside = false;
};

class TLabelPane : public TWindow, public TLabelPaneServices {
public:
  TLabelPane(TLabelView& view, TLabel& label);
  ~TLabelPane() override;

  char const* GetClassName() override { return "LabelPane"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;
  // The page at the origin (device logical units of MM_HIMETRIC).
  void DrawPage(TDC& dc, TPoint const& origin);
  void DrawGrid(TDC& dc, TLabelDrawContext const& context) override;
  TLabelHitTest HitTest(TPoint const& point);
  // The cursor resource of the current tool at the mouse.
  int GetToolCursor();
  TLabelView& GetView() const { return View; }
  TMouseAction* OnStartMouseAction(EMouseButton button, unsigned modKeys,
                                   TPoint const& point) override;
  bool EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg);
  // Printing: the unit once per origin at scale 1, the print counter raised
  // by one and by one per label (put back for a preview).
  void PaintPositions(TDC& dc, std::vector<TPoint> const& origins);

  void LogicalUnitsToPixels(TPoint* points, int count) override;
  void PixelsToLogicalUnits(TPoint* points, int count) override;
  TSize GetUnitsPerPixel() const override;

  // The origin of the last paint, y negated.
  TPoint Origin = TPoint(0, 0);
  // A move with outlines in progress (pixels of label units scaled).
  std::vector<TRect> const* Outlines = nullptr;
  TRect const* RubberRect = nullptr;
  bool Printing = false;
  bool Preview = false;
  // Paints that reached the off-screen bitmap.
  int PaintCount = 0;

private:
  TLabelView& View;
  TLabel& Label;

  DECLARE_RESPONSE_TABLE(TLabelPane);
};

class TLabelMDIChild : public MDIChild {
public:
  TLabelMDIChild(TLabelView& view, MDIChildMemento const* memento);
  ~TLabelMDIChild() override;

  char const* GetClassName() override { return "Label"; }
  HWND GetCommandTarget() override;
  // Dragging the child: dropped on the empty MDI desktop it opens a copy of
  // the label in a new view, anywhere else nothing.
  bool OnBeginDrag() override;
  void* OnDragging(TPoint const& point, int keys) override;
  void OnEndDrag(bool completed, void* result, TPoint const& point, int keys) override;

private:
  TLabelView* View;
  TLabelDocument* DraggedDocument = nullptr;
  bool DropAccepted = false;
};

class TLabelView : public TLayoutWindow, public TView, public TEventSubscriber {
public:
  enum ETool {
    kToolSelect = 0,
    kToolZoom = 1,
    kToolBoxText = 2,
    kToolCircle = 3,
    kToolLine = 4,
    kToolImage = 5,
    kToolList = 6
  };
  // The margin kept around the frame, in label units.
  enum { kMargin = 1000 };

  explicit TLabelView(TLabelDocument& document);
  ~TLabelView() override;

  TLabelDocument& GetLabelDocument() const { return Document; }
  TLabel& GetLabel() const;
  TLabelUnit& CurrentUnit() const;
  TLabelPane* GetPane() const { return Pane; }
  TLabelMDIChild* GetChild() const { return Child; }
  void SetChild(TLabelMDIChild* child) { Child = child; }
  TSftTabs* GetTabs() const { return Tabs; }
  // The icon of a unit kind's tab, shared by every set-up view: loaded by
  // the first, destroyed when the last is cleaned up; null while no view
  // holds them.
  static HICON GetSharedTabIcon(int kind);
  TLabelMenuBar* GetMenuBar() const { return MenuBar; }
  TLabelRuler* GetRuler(bool vertical) const { return vertical ? VRuler : HRuler; }
  TLabelScrollBar* GetScrollBar(bool vertical) const { return vertical ? VScroll : HScroll; }

  // Rulers: the extent of a label rectangle (or an object's: a line's centre
  // line across), none to clear.
  void MarkRulers(TRect const* rect, bool now);
  void MarkRulers(TLabelObject const* object, bool now);
  void RedrawRulers(bool now);
  void ShowRulers();
  void RunContextMenu(TLabelObject* object);
  // Speed menu 152 at the mouse: the command chosen, 0 when dismissed.
  int RunMoveMenu();
  // Makes the object of the current tool in the pane rectangle; back to the
  // select tool.
  void CreateObjectFromRubber(TRect const& rect, bool select);
  // The object's dialog; a change becomes one undo step.
  bool EditObject(TLabelObject& object);
  bool EditObjectSize(TLabelObject& object);
  bool EditObjectCondition(TLabelObject& object);
  void EditPreferences();
  // The dialog of the object's kind on the object; true when it now holds
  // the dialog's result (Cancel restores it whatever Apply did).
  bool RunObjectDialog(TLabelObject& object);
  bool EditBoxText(TLabelBoxText& object);
  bool EditCircle(TLabelCircle& object);
  bool EditLine(TLabelLine& object);
  bool EditList(TLabelList& object);
  // A picture file for an image object: it keeps its width and takes the
  // picture's proportions downwards.
  bool EditImage(TLabelObject& object);
  // The frame's background colour from the colour chooser, one undo step.
  void EditFrameColor();
  // The frame's background picture, tiled on request, one undo step.
  void EditFramePicture();
  // A scroll bar moved to the position.
  void OnScrolled(bool vertical, int position);

  // The label commands; false for an id it does not know.
  bool ExecuteCommand(int id, TLabelObject* object);
  bool EnableCommand(TCommandEnabler& enabler, TLabelObject* object);
  LRESULT EvCommand(UINT id, HWND control, UINT code) override;
  void EvCommandEnable(TCommandEnabler& enabler) override;

  void ShowUnit(int kind);
  void SelectTool(int tool);
  int GetTool() const { return Tool; }
  float GetZoom() const { return Zoom; }
  // Steps through the zoom table; with a pane point that point stays in place.
  void ZoomStep(bool in, TPoint const* panePoint);
  void SetZoom(float zoom);
  void SetZoomText(double x, double y);
  char const* GetZoomText() const { return ZoomText; }
  // Positions below zero keep the current ones.
  void UpdateScrollRanges(double x, double y);
  void RefreshVariables();
  // Printing (LabelPrinting.cpp): the view's printer, made on first use.
  TPrinter& GetPrinter();
  void PrintLabel();
  bool RunPrintDialog(TLabel& label, TPrinter& printer, int* index, std::uint32_t* mask);
  void Redraw(bool now);
  // A pane rectangle in label units.
  TRect PixelRectToLabel(TRect const& rect);

  // Scroll state, in label units scaled by the zoom.
  struct TAxis {
    int Position = 0;
    int Range = 0;
    int Page = 0;
    int Line = 1;
    // The extent is smaller than the page: scope (0, 1), no scrolling.
    bool Fixed = true;
  };
  TAxis const& GetAxis(bool vertical) const { return vertical ? ScrollY : ScrollX; }
  void ScrollTo(bool vertical, int position);

  TPackedMemento* CreatePackedMemento() override;
  void OnNotification(long eventId, long a, long b, long c, TEventPublisher* publisher,
                      long d) override;
  void OnEventObject(TEventObject const&) override {}

  // The edit commands of the response table.
  void CmCopy();
  void CmCut();
  void CmDelete();
  void CmPaste();
  void CmUndo();
  void CmRedo();
  void CeSelection(TCommandEnabler& enabler);
  void CePaste(TCommandEnabler& enabler);
  void CeUndo(TCommandEnabler& enabler);
  void CeRedo(TCommandEnabler& enabler);
  void EvTabSwitched();
  void EvSize(unsigned sizeType, TSize& size);

  // The default GUI font 12 pixels high in MM_HIMETRIC units; the rulers'.
  HFONT RulerFont = nullptr;
  std::int32_t HandleSize = 0;
  std::int32_t FourPixels = 0;
  TSize OnePixel = TSize(1, 1);
  bool HideSelection = false;
  // The next print dialog opens with its preview shown (print preview).
  bool PreviewFirst = false;

protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void OnFirstTimeSized() override;

private:
  void LayoutChildren();
  TLabelObject* TargetObject(TLabelObject* object) const;
  // The parts of ExecuteCommand: the unit's arrangement of its selection,
  // the view's own settings and selection, and the commands that open a
  // dialog or print.
  bool ArrangeSelection(int id);
  bool ExecuteViewCommand(int id, TLabelObject* object);
  bool ExecuteDialogCommand(int id, TLabelObject* object);

  TLabelMDIChild* Child = nullptr;
  TSftTabs* Tabs = nullptr;
  TLabelMenuBar* MenuBar = nullptr;
  TLabelScrollBar* HScroll = nullptr;
  TLabelScrollBar* VScroll = nullptr;
  TLabelRuler* HRuler = nullptr;
  TLabelRuler* VRuler = nullptr;
  TSizeGrip* Grip = nullptr;
  // Whether this view counts among the holders of the shared tab icons.
  bool HoldsTabIcons = false;
  std::unique_ptr<TSubscriptionGroup> Subscriptions[3];
  TLabelDocument& Document;
  TLabelPane* Pane = nullptr;
  int Tool = kToolSelect;
  float Zoom = 1.0f;
  TAxis ScrollX;
  TAxis ScrollY;
  char ZoomText[16] = {};
  std::unique_ptr<TPrinter> Printer;

  DECLARE_RESPONSE_TABLE(TLabelView);
};

// Makes the view of the document with its MDI child in the document
// manager's desktop; a memento gives the child's placement.
TView* CreateLabelViewWindow(TLabelDocument& document, ViewMemento const* memento, int flags);
// Installs the view as the label documents' view and its object dialogs as
// the editor of new objects.
void InstallLabelView();

#endif
