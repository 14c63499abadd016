/*
 * Shows a label document in an MDI child window and turns menus, keys and the mouse into edits.
 * The view arranges the tabs, rulers, scroll bars and the pane, and owns zoom and scroll
 * positions; the pane paints the document's current unit and finds objects under the mouse.
 * Commands reach ExecuteCommand, which calls the unit's editing methods or a dialog, and a unit's
 * change notification comes back to OnNotification, which evaluates the texts again and repaints.
 * Paint, HitTest, ZoomStep and PixelRectToLabel all rest on one mapping of margin, scroll position
 * and zoom, so a change to it must reach all four.
 */
#include "program/label/TLabelView.h"

#include "foundation/undo/TChiefOperator.h"
#include "framework/controls/TSftKits.h"
#include "framework/controls/TSizeGrip.h"
#include "framework/dialogs/TCommonDialog.h"
#include "framework/docview/TDocManager.h"
#include "framework/frames/TDropTarget.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TDC.h"
#include "framework/graphics/TOutputBitmap.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/TMenuDescr.h"
#include "framework/window/TUIThreadData.h"
#include "kits/tabrix/SftTabs.h"
#include "program/label/LabelDrawing.h"
#include "program/label/LabelMouseActions.h"
#include "program/label/LabelOperations.h"
#include "program/label/LabelPrinting.h"
#include "program/label/LabelTexts.h"
#include "program/label/LabelViewMemento.h"
#include "program/label/TCalibratePrinterDialog.h"
#include "program/label/TLabel.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelObjectDialogs.h"
#include "program/label/TLabelPageLayoutDialog.h"
#include "program/label/TLabelTemplateDialog.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelViewParts.h"
#include "program/label/TTextVariablesDialog.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/ProgramGlobals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// The steps ZoomStep walks through, in percent. They must stay in ascending order, and
// EnableCommand repeats the first and last as its limits.
int const kLabelZoomTable[12] = {25, 50, 75, 100, 150, 200, 300, 400, 500, 600, 700, 800};

namespace {

// kTabsId links the tab control made in SetupWindow with the notification entry of the view's
// response table.
enum { kTabsId = 500, kMenuAndAccelerators = 6 };

// The tabs' icons of the front, back and disc, in the common resource
// library, and the views that hold them.
int const kTabIcons[3] = {345, 346, 347};
HICON gTabIcons[3] = {};
int gTabIconHolders = 0;

void HoldTabIcons(TModule* common) {
  // Counts the view even when there is no library to load from, so that each hold has its matching
  // release. Only the first holder loads.
  if (gTabIconHolders++ > 0 || common == nullptr) {
    return;
  }
  int const size = ::GetSystemMetrics(SM_CXSMICON);
  for (int kind = 0; kind < 3; ++kind) {
    // Loaded without LR_SHARED, so the icons belong to this module and ReleaseTabIcons has to
    // destroy them.
    gTabIcons[kind] = static_cast<HICON>(::LoadImageA(
        common->GetHandle(), MAKEINTRESOURCEA(kTabIcons[kind]), IMAGE_ICON, size, size, 0));
  }
}

void ReleaseTabIcons() {
  // The last view to go destroys the icons. Setting them to null lets GetSharedTabIcon answer null
  // afterwards and the next first holder load them again.
  if (--gTabIconHolders > 0) {
    return;
  }
  for (HICON& icon : gTabIcons) {
    if (icon != nullptr) {
      ::DestroyIcon(icon);
      icon = nullptr;
    }
  }
}

int Percent(float zoom) {
  // Rounds instead of cutting off: a zoom held as 6.9999 has to give 700, or ZoomStep would not
  // find it in its table.
  return static_cast<int>(std::lround(static_cast<double>(zoom) * 100.0));
}

// Whether p lies in r, whichever way r's edges run.
bool ContainsPoint(TRect const& r, TPoint const& p) {
  // Label rectangles have a top greater than their bottom, so the edges are put in order first.
  // Points on an edge count as inside.
  return p.x >= std::min(r.left, r.right) && p.x <= std::max(r.left, r.right) &&
         p.y >= std::min(r.top, r.bottom) && p.y <= std::max(r.top, r.bottom);
}

int ToolOfCommand(int id) {
  switch (id) {
  case kCmLabelToolSelect:
    return TLabelView::kToolSelect;
  case kCmLabelToolZoom:
    return TLabelView::kToolZoom;
  case kCmLabelToolText:
    return TLabelView::kToolBoxText;
  case kCmLabelToolCircle:
    return TLabelView::kToolCircle;
  case kCmLabelToolLine:
    return TLabelView::kToolLine;
  case kCmLabelToolImage:
    return TLabelView::kToolImage;
  case kCmLabelToolList:
    return TLabelView::kToolList;
  default:
    // Not a tool command; callers test for 0 or more.
    return -1;
  }
}

} // namespace

// --- Pane --------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelPane, TWindow)
EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U), END_RESPONSE_TABLE;

TLabelPane::TLabelPane(TLabelView& view, TLabel& label)
    : TWindow(&view, nullptr), View(view), Label(label) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  SetBkgndColor(TColor::Transparent);
  DoMouseAction();
}

TLabelPane::~TLabelPane() = default;

TMouseAction* TLabelPane::OnStartMouseAction(EMouseButton button, unsigned modKeys,
                                             TPoint const& point) {
  return StartLabelMouseAction(*this, button, modKeys, point);
}

void TLabelPane::GetWindowClass(WNDCLASSA& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  // No background brush: Paint covers the client area from its bitmap, and erasing before that
  // would flicker.
  windowClass.hbrBackground = nullptr;
  windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
}

void TLabelPane::Paint(TDC& dc, bool, TRect& area, TPrintHelper const*) {
  TRect const client = GetClientRect();
  // A pane without an area has nothing to show and no size for a bitmap.
  if (client.Width() <= 0 || client.Height() <= 0) {
    return;
  }
  // The whole client area is drawn off screen and only the invalid part copied, so the layers of a
  // label are never seen half drawn.
  TOutputBitmap output(dc, TSize(client.Width(), client.Height()), "Label");
  TBitmap* const bitmap = output.GetBitmap();
  if (bitmap == nullptr) {
    return;
  }
  TMemoryDC memory(dc);
  memory.Select(*bitmap);
  // The label's top left corner in logical units with y growing upwards. Unscrolled it is
  // (kMargin, -kMargin); scrolling down by 1000 raises y by 1000 and moves the label up.
  TPoint const origin(TLabelView::kMargin - View.GetAxis(false).Position,
                      View.GetAxis(true).Position - TLabelView::kMargin);
  Origin = TPoint(origin.x, -origin.y);
  DrawPage(memory, origin);
  ::BitBlt(dc.GetHDC(), area.left, area.top, area.Width(), area.Height(), memory.GetHDC(),
           area.left, area.top, SRCCOPY);
  // A bitmap can't be deleted while a DC holds it, so it is taken out before the locals are
  // destroyed.
  memory.RestoreBitmap();
  ++PaintCount;
}

void TLabelPane::DrawPage(TDC& dc, TPoint const& origin) {
  HDC const hdc = dc.GetHDC();
  // Paper gets the label at its true size, whatever the zoom of the view.
  float const scale = Printing ? 1.0f : View.GetZoom();
  if (!Printing) {
    // The background is filled before the mapping mode changes, since the client rectangle is in
    // pixels.
    TRect const client = GetClientRect();
    if (!PaintBitmapBackground(dc, static_cast<EBackgroundBitmap>(7), client)) {
      TLabelBrush const grey(::CreateSolidBrush(RGB(128, 128, 128)));
      ::FillRect(hdc, &client, grey);
    }
  }
  // From here to RestoreDC the mapping mode may be changed freely; the rubber rectangle further
  // down relies on getting the pixel mapping back.
  int const saved = ::SaveDC(hdc);
  if (Printing) {
    // Through the DC's own calls: the preview DC scales the printer's
    // mapping to the screen's page.
    MapHundredthsOfMillimetre(dc);
  } else {
    ::SetMapMode(hdc, MM_HIMETRIC);
  }
  TLabelOptions const& options = Label.Options;
  auto context = std::make_unique<TLabelDrawContext>();
  context->Scale = scale;
  context->Origin = origin;
  context->Printing = Printing;
  context->PrintCropMarks = options.PrintCropMarks;
  context->PrintFrameLines = options.PrintFrameLines;
  context->HideSelection = View.HideSelection;
  context->PreviewMapping = Preview;
  context->GridShown = options.GridShown;
  // Selection marks belong to the screen, not to paper.
  context->DrawSelection = !Printing;
  context->HandleSize = View.HandleSize;
  context->ShadowOffset = View.FourPixels;
  context->UnitsPerPixelX = View.OnePixel.cx;
  context->UnitsPerPixelY = View.OnePixel.cy;
  context->Pane = this;
  context->GridPainter = this;
  context->Variables = &Label.Variables;
  context->TrackCount = Label.Variables.GetTrackCount();
  Label.CurrentUnit->Draw(dc, *context);
  // Outlines are kept in label coordinates, so they are scaled and shifted like the objects and
  // drawn before the mapping is restored.
  if (!Printing && Outlines != nullptr) {
    TLabelPen const pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    TLabelGdiSelect const selectPen(hdc, pen);
    TLabelGdiSelect const selectBrush(hdc, ::GetStockObject(NULL_BRUSH));
    for (TRect const& outline : *Outlines) {
      TRect const r(outline, origin, scale);
      ::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
    }
  }
  ::RestoreDC(hdc, saved);
  // The rubber rectangle is in pixels and so has to wait for RestoreDC.
  if (!Printing && RubberRect != nullptr) {
    TLabelPen const pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    TLabelGdiSelect const selectPen(hdc, pen);
    TLabelGdiSelect const selectBrush(hdc, ::GetStockObject(NULL_BRUSH));
    // With a black pen this mode inverts what lies below, which keeps the line visible on dark and
    // light ground alike.
    int const rop = ::SetROP2(hdc, R2_NOTXORPEN);
    ::Rectangle(hdc, RubberRect->left, RubberRect->top, RubberRect->right, RubberRect->bottom);
    ::SetROP2(hdc, rop);
  }
}

void TLabelPane::DrawGrid(TDC& dc, TLabelDrawContext const& context) {
  TLabelOptions const& options = Label.Options;
  if (context.Printing || !options.GridShown) {
    return;
  }
  // Scaled to where the frame lies on the pane. After Normalize the bottom holds the greater y,
  // which is the upper edge in this mapping.
  TRect frame(Label.CurrentUnit->GetFrameRect(), context.Origin, context.Scale);
  frame.Normalize();
  // One grid unit is 100 label units, a millimetre in this mapping: a grid size of 5 at a zoom of
  // 0.5 gives steps of 250.
  int const stepX = static_cast<int>(options.GridSize.cx * 100 * context.Scale);
  int const stepY = static_cast<int>(options.GridSize.cy * 100 * context.Scale);
  // A step of 0 would keep the loops below from ending, and a negative one would run them the
  // wrong way.
  if (stepX <= 0 || stepY <= 0) {
    return;
  }
  int const dash = std::max<int>(1, context.UnitsPerPixelX);
  std::vector<POINT> points;
  std::vector<DWORD> counts;
  // Logical y grows upwards: rows go down from the frame's top edge.
  for (int y = frame.bottom; y >= frame.top; y -= stepY) {
    for (int x = frame.left; x <= frame.right; x += stepX) {
      // Each grid point is a dash one pixel long, a polyline of two points; all of them go to GDI
      // in a single call, which is much quicker than one call for each.
      points.push_back({x, y});
      points.push_back({x + dash, y});
      counts.push_back(2);
    }
  }
  if (counts.empty()) {
    return;
  }
  HDC const hdc = dc.GetHDC();
  TLabelPen const pen(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  TLabelGdiSelect const selectPen(hdc, pen);
  // Inverting keeps the dots visible over any picture or colour.
  int const rop = ::SetROP2(hdc, R2_NOTXORPEN);
  ::PolyPolyline(hdc, points.data(), counts.data(), static_cast<DWORD>(counts.size()));
  ::SetROP2(hdc, rop);
}

TLabelHitTest TLabelPane::HitTest(TPoint const& point) {
  TLabelHitTest hit;
  if (!GetClientRect().Contains(point)) {
    // Outside the pane the result stays as constructed, without Inside, a point or an object.
    return hit;
  }
  hit.Inside = true;
  TPoint logical = point;
  ScaleFromPixelsToLogicalUnits(&logical, 1, MM_HIMETRIC);
  // Takes off the origin that Paint added. The point is still at the view's zoom, so the objects
  // are scaled up to meet it rather than the point scaled down.
  hit.Point.x = logical.x - TLabelView::kMargin + View.GetAxis(false).Position;
  // The paint's mapping turned back: label y grows upwards.
  hit.Point.y = logical.y - View.GetAxis(true).Position + TLabelView::kMargin;
  TLabelUnit& unit = *Label.CurrentUnit;
  // Runs from the end of the list because later objects are drawn on top, so the first match is
  // the one the user sees.
  for (int i = unit.GetCount() - 1; i >= 0; --i) {
    TLabelObject* const object = unit[i];
    if (object->IsFrame) {
      continue;
    }
    TRect const scaled(object->Rect, TPoint(0, 0), View.GetZoom());
    if (!ContainsPoint(scaled, hit.Point)) {
      continue;
    }
    hit.ObjectHit = true;
    hit.Object = object;
    // Handles are shown on selected objects, so only these are tested for one.
    if (object->Selected) {
      // GetHandle is given a rectangle with y growing downwards; the point's y is turned over in
      // the same way.
      TRect down = scaled;
      down.InverseY();
      hit.Handle = down.GetHandle(TPoint(hit.Point.x, -hit.Point.y), View.HandleSize,
                                  static_cast<TRect::EHandleMode>(object->GetLineFlags()));
    }
    // The topmost object under the point ends the search, even when a selected one lies below it.
    break;
  }
  return hit;
}

int TLabelPane::GetToolCursor() {
  switch (View.GetTool()) {
  case TLabelView::kToolSelect: {
    // Asks for the present mouse position, since the cursor message doesn't carry one.
    POINT mouse;
    ::GetCursorPos(&mouse);
    ::ScreenToClient(GetHandle(), &mouse);
    TLabelHitTest const hit = HitTest(TPoint(mouse.x, mouse.y));
    if (hit.ObjectHit && hit.Object->Selected) {
      if (hit.Handle >= 0) {
        // The mask tells which edges the handle moves: the bits of 0x5 are the horizontal ones,
        // those of 0x50 the vertical ones.
        int const mask = TRect::GetMoveMaskFromHandle(
            hit.Handle, static_cast<TRect::EHandleMode>(hit.Object->GetLineFlags()));
        bool const horizontal = (mask & 0x5) != 0;
        bool const vertical = (mask & 0x50) != 0;
        if (horizontal && vertical) {
          // A corner moves one edge of each direction. Masks 0x11 and 0x44 are opposite corners
          // and share a cursor; 0x14 and 0x41 share the other.
          return (mask == 0x11 || mask == 0x44) ? 32642 : 32643;
        }
        return horizontal ? 32644 : 32645;
      }
      // A locked object doesn't announce that it can be moved.
      if (!hit.Object->Locked) {
        return 17002;
      }
    }
    return 32000;
  }
  case TLabelView::kToolZoom:
    return 938;
  case TLabelView::kToolBoxText:
    return 934;
  case TLabelView::kToolCircle:
    return 930;
  case TLabelView::kToolLine:
    return 936;
  case TLabelView::kToolImage:
    return 926;
  case TLabelView::kToolList:
    return 942;
  default:
    return 32000;
  }
}

bool TLabelPane::EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg) {
  // Borders and scroll bars keep the cursors the base class gives them.
  if (hitTest != HTCLIENT) {
    return TWindow::EvSetCursor(window, hitTest, mouseMsg);
  }
  int const id = GetToolCursor();
  HCURSOR cursor = nullptr;
  // Our cursors lie in the common resource library; the system's above
  // 32000 in the system.
  if (id < 32000 && GetCommonRsc() != nullptr) {
    cursor = GetCommonRsc()->LoadCursorA(MAKEINTRESOURCEA(id));
  }
  // A cursor of ours that couldn't be loaded is replaced by the system's 32512, so a missing
  // library still leaves a pointer.
  if (cursor == nullptr) {
    cursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(id >= 32000 ? id : 32512));
  }
  ::SetCursor(cursor);
  // Handled: otherwise default processing would put the class cursor back.
  return true;
}

void TLabelPane::LogicalUnitsToPixels(TPoint* points, int count) {
  ScaleFromLogicalUnitsToPixels(points, count, MM_HIMETRIC);
}

void TLabelPane::PixelsToLogicalUnits(TPoint* points, int count) {
  ScaleFromPixelsToLogicalUnits(points, count, MM_HIMETRIC);
}

TSize TLabelPane::GetUnitsPerPixel() const {
  return View.OnePixel;
}

// --- MDI child ---------------------------------------------------------------

TLabelMDIChild::TLabelMDIChild(TLabelView& view, MDIChildMemento const* memento)
    : MDIChild(&view, false, false, memento), View(&view) {
  // Child and view point at each other; the destructor clears the view's pointer again.
  view.SetChild(this);
  SetMenuDescr(new TMenuDescr(TResId(kMenuAndAccelerators), GetLocalizedRsc()));
  // The keys come from the common library, as the framework loads every
  // window's; the window keeps that library for its icons and cursors too.
  SetAcceleratorTable(TResId(kMenuAndAccelerators));
}

TLabelMDIChild::~TLabelMDIChild() {
  delete GetMenuDescr();
  // The description was made in the constructor and has just been deleted, so the pointer is
  // cleared before the base class is destroyed.
  SetMenuDescr(nullptr);
  if (View != nullptr) {
    View->SetChild(nullptr);
  }
}

HWND TLabelMDIChild::GetCommandTarget() {
  // Commands go to the view as soon as it has a window; before and after that the child answers
  // for itself.
  if (View != nullptr && View->GetHandle() != nullptr) {
    return View->GetHandle();
  }
  return MDIChild::GetCommandTarget();
}

bool TLabelMDIChild::OnBeginDrag() {
  DropAccepted = false;
  DraggedDocument = View != nullptr ? &View->GetLabelDocument() : nullptr;
  BeginDragAndDropAction();
  return true;
}

void* TLabelMDIChild::OnDragging(TPoint const&, int) {
  TDropableItem const item(this, 6, DraggedDocument);
  HICON cursor = nullptr;
  EDropRegionType const region = FindDropTarget(item, -1, &cursor, false);
  // Decided anew at each move, so leaving an accepting window withdraws the acceptance.
  DropAccepted = false;
  if (region == DropRegion && g_currentDropTarget != nullptr &&
      g_currentDropTarget->GetWindow() != nullptr) {
    // Zeroed so that a failed query leaves an empty name, which matches no class.
    char name[64] = {};
    ::GetClassNameA(g_currentDropTarget->GetWindow()->GetHandle(), name, sizeof name);
    DropAccepted = std::strcmp(name, "OrvelleDesktop") == 0;
  }
  return DropAccepted ? this : nullptr;
}

void TLabelMDIChild::OnEndDrag(bool completed, void*, TPoint const&, int) {
  ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
  if (g_currentDropTarget != nullptr) {
    g_currentDropTarget->OnMovingOverDropRegion(TDropableItem(), nullptr);
  }
  // A copy is opened only when the drag was completed, the last move was over an accepting window
  // and a document was taken along at the start.
  if (completed && DropAccepted && DraggedDocument != nullptr) {
    DraggedDocument->OpenCopy(2);
  }
  // The state is cleared after every drag, completed or not, so that nothing carries over into the
  // next one.
  DropAccepted = false;
  DraggedDocument = nullptr;
  EndDragAndDropAction();
}

// --- View --------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TLabelView, TLayoutWindow)
EV_COMMAND(kCmCopy, CmCopy), EV_COMMAND_ENABLE(kCmCopy, CeSelection), EV_COMMAND(kCmCut, CmCut),
    EV_COMMAND_ENABLE(kCmCut, CeSelection), EV_COMMAND(kCmDelete, CmDelete),
    EV_COMMAND_ENABLE(kCmDelete, CeSelection), EV_COMMAND(kCmPaste, CmPaste),
    EV_COMMAND_ENABLE(kCmPaste, CePaste), EV_COMMAND(kCmUndo, CmUndo),
    EV_COMMAND_ENABLE(kCmUndo, CeUndo), EV_COMMAND(kCmRedo, CmRedo),
    EV_COMMAND_ENABLE(kCmRedo, CeRedo), EV_NOTIFY(SFTTABSN_SWITCHED, kTabsId, EvTabSwitched, v),
    EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TLabelView::TLabelView(TLabelDocument& document)
    : TWindow(static_cast<TWindow*>(nullptr), nullptr), TLayoutWindow(nullptr),
      TView("BackupPlanView", document, this), Document(document) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
  // The order front, back, disc is also that of the tabs. All three units are subscribed to, not
  // only the shown one.
  TLabelUnit* units[3] = {&document.Front, &document.Back, &document.Disc};
  for (int i = 0; i < 3; ++i) {
    Subscriptions[i] = std::make_unique<TSubscriptionGroup>(*units[i]);
    units[i]->Subscribe(Subscriptions[i].get(), 0, *this);
  }
  document.View = this;
}

TLabelView::~TLabelView() {
  if (RulerFont != nullptr) {
    ::DeleteObject(RulerFont);
  }
  // The units belong to the document, so the subscriptions end here; a later notification would
  // reach a view that is gone.
  for (auto& group : Subscriptions) {
    group->Unsubscribe();
  }
  // Another view may have registered itself since, and its pointer must stay.
  if (Document.View == this) {
    Document.View = nullptr;
  }
}

TLabel& TLabelView::GetLabel() const {
  return Document;
}

TLabelUnit& TLabelView::CurrentUnit() const {
  return *Document.CurrentUnit;
}

void TLabelView::SetupWindow() {
  TLayoutWindow::SetupWindow();
  // Pixel sizes of the selection handles, the shadow offset and a single pixel. Converted once to
  // logical units, they keep their size on the screen at every zoom.
  TSize pixels[3] = {TSize(6, 6), TSize(4, 4), TSize(1, 1)};
  for (TSize& size : pixels) {
    ScaleFromPixelsToLogicalUnits(&size, MM_HIMETRIC);
    // The vertical conversion yields negative values because logical y grows upwards.
    size = TSize(std::abs(size.cx), std::abs(size.cy));
  }
  TSize twelve(12, 12);
  ScaleFromPixelsToLogicalUnits(&twelve, MM_HIMETRIC);
  LOGFONTA font{};
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  // Twelve pixels expressed in logical units, as the rulers' font is given its height here in that
  // measure.
  font.lfHeight = std::abs(twelve.cy);
  font.lfWidth = 0;
  RulerFont = ::CreateFontIndirectA(&font);
  HandleSize = pixels[0].cx;
  FourPixels = pixels[1].cx;
  OnePixel = pixels[2];

  // Must come before the tabs are filled, which take their icons from the shared array.
  HoldTabIcons(GetCommonRsc());
  HoldsTabIcons = true;
  Tabs = new TSftTabs(this, kTabsId, 0, 0, 100, 24);
  Tabs->GetAttr().Style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_GROUP | WS_TABSTOP;
  Tabs->Create();
  static int const names[3] = {kTextLabelFront, kTextLabelBack, kTextLabelDisc};
  for (int kind = 0; kind < 3; ++kind) {
    LRESULT const index = ::SendMessageA(Tabs->GetHandle(), SFTTABSM_ADDTAB, 0,
                                         reinterpret_cast<LPARAM>(ProgramText(names[kind])));
    SFTTABS_TAB tab{};
    // The unit's kind is stored with the tab, and EvTabSwitched reads it from there.
    if (index >= 0 && ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETTABINFO,
                                     static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) {
      tab.ItemData = kind;
      ::SendMessageA(Tabs->GetHandle(), SFTTABSM_SETTABINFO, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
      Tabs->SetTabIcon(static_cast<int>(index), gTabIcons[kind]);
    }
  }
  MenuBar = new TLabelMenuBar(*this);
  MenuBar->Create();
  Pane = new TLabelPane(*this, Document);
  Pane->Create();
  Grip = new TSizeGrip(this, Child);
  Grip->GetAttr().Style &= ~WS_TABSTOP;
  Grip->Create();
  HScroll = new TLabelScrollBar(*this, true);
  HScroll->Create();
  VScroll = new TLabelScrollBar(*this, false);
  VScroll->Create();
  HRuler = new TLabelRuler(*this, true);
  HRuler->Create();
  VRuler = new TLabelRuler(*this, false);
  VRuler->Create();
  // LayoutChildren uses the grip, scroll bars and rulers without testing them, so this call has to
  // follow the creation of all the children.
  ShowRulers();
  ShowUnit(Document.CurrentUnit != nullptr ? Document.CurrentUnit->Kind : 0);
  // Negative positions mean to keep the scroll position, here the start that ShowUnit has just
  // set.
  SetZoomText(-1.0, -1.0);
}

void TLabelView::CleanupWindow() {
  // The flag pairs this release with the hold in SetupWindow, so that a second cleanup doesn't
  // release for another view.
  if (HoldsTabIcons) {
    // The strip goes with this window and shows them no more.
    if (Tabs != nullptr && Tabs->GetHandle() != nullptr) {
      for (int index = 0; index < 3; ++index) {
        // The tabs let go of the icons first, because the release below may destroy them.
        Tabs->SetTabIcon(index, nullptr);
      }
    }
    HoldsTabIcons = false;
    ReleaseTabIcons();
  }
  TLayoutWindow::CleanupWindow();
}

HICON TLabelView::GetSharedTabIcon(int kind) {
  return kind >= 0 && kind < 3 ? gTabIcons[kind] : nullptr;
}

void TLabelView::OnFirstTimeSized() {
  LayoutChildren();
}

void TLabelView::LayoutChildren() {
  // Sizes can arrive before SetupWindow has made the children; there is nothing to place then.
  if (Tabs == nullptr || Pane == nullptr || MenuBar == nullptr) {
    return;
  }
  TSize barSize(0, 0);
  MenuBar->GetDesiredSize(barSize);
  SFTTABS_CONTROL control{};
  ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETCONTROLINFO, 0, reinterpret_cast<LPARAM>(&control));
  // Until the control reports a row height, the height it was created with is used.
  int const tabHeight = control.RowThickness > 0 ? control.RowThickness : 24;
  int const hBar = ::GetSystemMetrics(SM_CYHSCROLL);
  int const vBar = ::GetSystemMetrics(SM_CXVSCROLL);

  // The children are tied to each other in a chain: menu bar, tabs, then the rulers from the top,
  // the scroll bars and grip from the bottom and right. The pane takes what remains.
  TLayoutMetrics bar(kLayoutPixels);
  bar.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
  bar.Y.Set(EdgeTop, RelSameAs, nullptr, EdgeTop);
  bar.Width.Set(EdgeRight, RelSameAs, nullptr, EdgeRight);
  bar.Height.Absolute(EdgeHeight, std::max<int>(barSize.cy, 1));
  SetChildLayoutMetrics(*MenuBar, bar);

  TLayoutMetrics tabs(kLayoutPixels);
  tabs.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
  tabs.Y.Set(EdgeTop, RelAfter, MenuBar, EdgeBottom);
  tabs.Width.Set(EdgeRight, RelSameAs, nullptr, EdgeRight);
  tabs.Height.Absolute(EdgeHeight, tabHeight);
  SetChildLayoutMetrics(*Tabs, tabs);

  TLayoutMetrics hscroll(kLayoutPixels);
  hscroll.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
  hscroll.Y.Set(EdgeBottom, RelSameAs, nullptr, EdgeBottom);
  // Ends at the grip, which fills the corner between the two scroll bars.
  hscroll.Width.Set(EdgeRight, RelBefore, Grip, EdgeLeft);
  hscroll.Height.Absolute(EdgeHeight, hBar);
  SetChildLayoutMetrics(*HScroll, hscroll);

  TLayoutMetrics grip(kLayoutPixels);
  grip.X.Set(EdgeRight, RelSameAs, nullptr, EdgeRight);
  grip.Y.Set(EdgeBottom, RelSameAs, nullptr, EdgeBottom);
  grip.Width.Absolute(EdgeWidth, vBar);
  grip.Height.Absolute(EdgeHeight, hBar);
  SetChildLayoutMetrics(*Grip, grip);

  TLayoutMetrics vscroll(kLayoutPixels);
  vscroll.X.Set(EdgeRight, RelSameAs, nullptr, EdgeRight);
  vscroll.Y.Set(EdgeTop, RelAfter, Tabs, EdgeBottom);
  vscroll.Width.Absolute(EdgeWidth, vBar);
  vscroll.Height.Set(EdgeBottom, RelBefore, HScroll, EdgeTop);
  SetChildLayoutMetrics(*VScroll, vscroll);

  bool const rulers = Document.Options.RulersShown;
  if (rulers) {
    TLayoutMetrics hruler(kLayoutPixels);
    hruler.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
    hruler.Y.Set(EdgeTop, RelAfter, Tabs, EdgeBottom);
    hruler.Width.Set(EdgeRight, RelBefore, VScroll, EdgeLeft);
    hruler.Height.Absolute(EdgeHeight, 20);
    SetChildLayoutMetrics(*HRuler, hruler);
    TLayoutMetrics vruler(kLayoutPixels);
    vruler.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
    vruler.Y.Set(EdgeTop, RelAfter, HRuler, EdgeBottom);
    vruler.Width.Absolute(EdgeWidth, 20);
    vruler.Height.Set(EdgeBottom, RelBefore, HScroll, EdgeTop);
    SetChildLayoutMetrics(*VRuler, vruler);
  } else {
    // Hidden rulers must give up their places, otherwise the layout would go on reserving the 20
    // pixels.
    RemoveChildLayoutMetrics(*HRuler);
    RemoveChildLayoutMetrics(*VRuler);
  }

  TLayoutMetrics pane(kLayoutPixels);
  // The pane follows the rulers when they are shown and otherwise the window's edge and the tabs,
  // since a relation to a removed ruler would have no meaning.
  if (rulers) {
    pane.X.Set(EdgeLeft, RelAfter, VRuler, EdgeRight);
    pane.Y.Set(EdgeTop, RelAfter, HRuler, EdgeBottom);
  } else {
    pane.X.Set(EdgeLeft, RelSameAs, nullptr, EdgeLeft);
    pane.Y.Set(EdgeTop, RelAfter, Tabs, EdgeBottom);
  }
  pane.Width.Set(EdgeRight, RelBefore, VScroll, EdgeLeft);
  pane.Height.Set(EdgeBottom, RelBefore, HScroll, EdgeTop);
  SetChildLayoutMetrics(*Pane, pane);
  Layout();
}

void TLabelView::ShowRulers() {
  bool const shown = Document.Options.RulersShown;
  for (TLabelRuler* ruler : {HRuler, VRuler}) {
    if (ruler != nullptr && ruler->GetHandle() != nullptr) {
      ::ShowWindow(ruler->GetHandle(), shown ? SW_SHOWNA : SW_HIDE);
    }
  }
  LayoutChildren();
  // Showing or hiding the rulers changes the pane's size and with it the scroll range; the
  // position is kept as far as it still fits.
  UpdateScrollRanges(-1.0, -1.0);
}

void TLabelView::RedrawRulers(bool now) {
  if (!Document.Options.RulersShown) {
    return;
  }
  for (TLabelRuler* ruler : {HRuler, VRuler}) {
    if (ruler != nullptr && ruler->GetHandle() != nullptr) {
      ruler->Invalidate(false);
      // Painted at once during scrolling and dragging, where waiting for the next paint message
      // would let the rulers lag behind.
      if (now) {
        ruler->UpdateWindow();
      }
    }
  }
}

void TLabelView::MarkRulers(TRect const* rect, bool now) {
  if (HRuler == nullptr || VRuler == nullptr) {
    return;
  }
  if (rect == nullptr) {
    HRuler->Marked = VRuler->Marked = false;
    RedrawRulers(false);
    return;
  }
  HRuler->Marked = VRuler->Marked = true;
  // Marks are kept at the current zoom but without margin or scroll position.
  HRuler->MarkStart = static_cast<int>(rect->left * Zoom);
  HRuler->MarkEnd = static_cast<int>(rect->right * Zoom);
  VRuler->MarkStart = static_cast<int>(rect->top * Zoom);
  VRuler->MarkEnd = static_cast<int>(rect->bottom * Zoom);
  RedrawRulers(now);
}

void TLabelView::MarkRulers(TLabelObject const* object, bool now) {
  if (object == nullptr) {
    MarkRulers(static_cast<TRect const*>(nullptr), now);
    return;
  }
  TRect r = object->Rect;
  int const flags = object->GetLineFlags();
  // Objects with handles at only two opposite ends are marked by their middle: edges at 100 and
  // 140 both become 120, so the ruler shows one position rather than a span.
  if (flags == TRect::eTopBottomHandles) {
    r.left = r.right = (r.left + r.right) / 2;
  } else if (flags == TRect::eLeftRightHandles) {
    r.top = r.bottom = (r.top + r.bottom) / 2;
  }
  MarkRulers(&r, now);
}

// Called for a move of the scroll bar, so the bar itself isn't set again, unlike in ScrollTo.
void TLabelView::OnScrolled(bool vertical, int position) {
  TAxis& axis = vertical ? ScrollY : ScrollX;
  axis.Position = position;
  RedrawRulers(true);
  Redraw(true);
}

int TLabelView::RunMoveMenu() {
  TSpeedMenu menu(152, this);
  return menu.ExecutePopupMenu(false, false, false);
}

void TLabelView::CreateObjectFromRubber(TRect const& rect, bool select) {
  TRect const label = PixelRectToLabel(rect);
  // Puts the corners in order whichever way the mouse was dragged. The top is the greater y
  // because label y grows upwards.
  TRect proper(std::min(label.left, label.right), std::max(label.top, label.bottom),
               std::max(label.left, label.right), std::min(label.top, label.bottom));
  // Remembered first, because the next line puts the select tool back.
  int const tool = Tool;
  SelectTool(kToolSelect);
  Document.CreateLabelObjectAt(proper, tool, select);
  Redraw(false);
}

bool TLabelView::EditObject(TLabelObject& object) {
  // The object is copied with its id before the dialog can touch it; the copy is the earlier state
  // for the undo step.
  TLabelObjectList before(true, nullptr);
  before.Append(object.Clone(true));
  bool const changed = RunObjectDialog(object);
  Redraw(false);
  // An unchanged object makes no undo step, but the pane is redrawn anyway, since the dialog may
  // have covered or altered the display.
  if (changed) {
    SubmitChangeLabelObject(CurrentUnit(), before);
  }
  return changed;
}

namespace {

TWindow* MainWindowOr(TWindow* fallback) {
  TDocManager* const manager = DocManager();
  TWindow* const main = manager != nullptr ? manager->GetMainWindow() : nullptr;
  return main != nullptr ? main : fallback;
}

} // namespace

bool TLabelView::EditObjectSize(TLabelObject& object) {
  // Kept apart because the dialog can change the object while it is open. The undo step isn't made
  // here but in ExecuteDialogCommand.
  TRect const before = object.Rect;
  TLabelObjectSizeDialog dialog(MainWindowOr(this), *this, object);
  bool const ok = dialog.Execute() == IDOK;
  // Cancel undoes every Apply.
  object.Rect = ok ? dialog.GetRect() : before;
  HideSelection = false;
  RefreshVariables();
  return ok;
}

bool TLabelView::EditObjectCondition(TLabelObject& object) {
  // The same pattern as for the size: both values are remembered and put back when the dialog is
  // cancelled.
  TString<char> const variable = object.ConditionVariable;
  bool const shown = object.ShowCondition;
  TLabelObjectConditionDialog dialog(MainWindowOr(this), *this, object);
  bool const ok = dialog.Execute() == IDOK;
  object.ConditionVariable = ok ? dialog.GetVariable() : variable;
  object.ShowCondition = ok ? dialog.GetSwitch() : shown;
  HideSelection = false;
  RefreshVariables();
  return ok;
}

void TLabelView::EditPreferences() {
  TLabelPreferencesDialog dialog(MainWindowOr(this), Document.Options);
  if (dialog.Execute() == IDOK) {
    // Works on the dialog's own options until OK, so cancelling needs no undoing.
    Document.Options = dialog.GetOptions();
    RedrawRulers(false);
    Redraw(false);
  }
}

void TLabelView::EditFrameColor() {
  TLabelFrame* const frame = CurrentUnit().GetFrame();
  if (frame == nullptr) {
    return;
  }
  unsigned long color = frame->BackgroundColor;
  if (!AskColor(MainWindowOr(this), color)) {
    return;
  }
  // Taken before the picture is cleared, so that undo brings back picture and colour together.
  TLabelObjectList before(true, nullptr);
  before.Append(frame->Clone(true));
  frame->Picture.Clear();
  frame->BackgroundColor = static_cast<COLORREF>(color);
  SubmitChangeLabelObject(CurrentUnit(), before);
  Redraw(false);
}

void TLabelView::RunContextMenu(TLabelObject* object) {
  // The context lives on the stack and travels to the callback as a number; it is valid only while
  // Execute runs.
  TLabelMenuContext context{this, object};
  TSpeedMenu::Execute(this, &LabelMenuCallback,
                      object != nullptr ? kLabelMenuObjects : kLabelMenuTools,
                      reinterpret_cast<LONG_PTR>(&context));
}

void TLabelView::EvSize(unsigned sizeType, TSize& size) {
  TLayoutWindow::EvSize(sizeType, size);
  // A new window size changes the page of both scroll bars, and a label that now fits stops
  // scrolling.
  UpdateScrollRanges(-1.0, -1.0);
}

void TLabelView::ShowUnit(int kind) {
  Document.SetCurrentUnit(kind);
  // A newly shown unit starts at its top left corner.
  UpdateScrollRanges(0.0, 0.0);
  // Tabs were added in the order of the kinds, so the kind serves as the tab's index here.
  if (Tabs != nullptr) {
    ::SendMessageA(Tabs->GetHandle(), SFTTABSM_SETCURRENTTAB,
                   static_cast<WPARAM>(CurrentUnit().Kind), 0);
  }
}

void TLabelView::EvTabSwitched() {
  LRESULT const index = ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETCURRENTTAB, 0, 0);
  SFTTABS_TAB tab{};
  if (index >= 0 && ::SendMessageA(Tabs->GetHandle(), SFTTABSM_GETTABINFO,
                                   static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) {
    ShowUnit(static_cast<int>(tab.ItemData));
  }
}

void TLabelView::SelectTool(int tool) {
  Tool = tool;
}

// Only stores the value. SetZoomText has to follow, as it renews the displayed percentage and the
// scroll ranges.
void TLabelView::SetZoom(float zoom) {
  Zoom = zoom;
}

void TLabelView::SetZoomText(double x, double y) {
  std::snprintf(ZoomText, sizeof ZoomText, "%d %%", Percent(Zoom));
  if (MenuBar != nullptr) {
    MenuBar->SetZoomText(ZoomText);
  }
  UpdateScrollRanges(x, y);
}

void TLabelView::ZoomStep(bool in, TPoint const* panePoint) {
  int const percent = Percent(Zoom);
  int const* const end = kLabelZoomTable + 12;
  int const* const entry = std::find(kLabelZoomTable, end, percent);
  // From a zoom that isn't in the table there is no next step, so nothing happens.
  if (entry == end) {
    return;
  }
  int const* next = entry;
  if (in && entry + 1 != end) {
    ++next;
  } else if (!in && entry != kLabelZoomTable) {
    --next;
  }
  // Already at the smallest or greatest step.
  if (next == entry) {
    return;
  }
  double x = -1.0;
  double y = -1.0;
  if (panePoint != nullptr && Pane != nullptr) {
    // The label point under the mouse, put back under it at the new zoom.
    // (A fraction of the scroll range would drift by the unscaled margins.)
    TPoint logical = *panePoint;
    Pane->ScaleFromPixelsToLogicalUnits(&logical, 1, MM_HIMETRIC);
    // The label point is worked out at the old zoom, so Zoom may change only after both lines.
    double const labelX = (logical.x - kMargin + ScrollX.Position) / double(Zoom);
    double const labelY = (logical.y - ScrollY.Position + kMargin) / double(Zoom);
    Zoom = static_cast<float>(*next * 0.01);
    // With no scrolling at 100 %, a mouse 2000 units beyond the margin is at label point 2000. At
    // 150 % that point lies at 3000, so the position becomes 1000. The lower limit of 0 matters: a
    // negative value would mean to keep the old position.
    x = std::max(0.0, labelX * Zoom + kMargin - logical.x);
    y = std::max(0.0, logical.y + kMargin - labelY * Zoom);
    SetZoomText(x, y);
    Redraw(true);
    return;
  }
  Zoom = static_cast<float>(*next * 0.01);
  SetZoomText(x, y);
}

// A negative x or y keeps that position, any other replaces it; both are then limited to the new
// range.
void TLabelView::UpdateScrollRanges(double x, double y) {
  TRect frame = CurrentUnit().GetFrameRect();
  frame.Normalize();
  TSize page(0, 0);
  if (Pane != nullptr && Pane->GetHandle() != nullptr) {
    TRect const client = Pane->GetClientRect();
    page = TSize(client.Width(), client.Height());
    Pane->ScaleFromPixelsToLogicalUnits(&page, MM_HIMETRIC);
    page = TSize(std::abs(page.cx), std::abs(page.cy));
  }
  // The frame at the current zoom with a margin on either side.
  int const extents[2] = {static_cast<int>(frame.Width() * Zoom) + 2 * kMargin,
                          static_cast<int>(frame.Height() * Zoom) + 2 * kMargin};
  int const pages[2] = {page.cx, page.cy};
  double const wanted[2] = {x, y};
  TAxis* const axes[2] = {&ScrollX, &ScrollY};
  for (int i = 0; i < 2; ++i) {
    TAxis& axis = *axes[i];
    axis.Line = i == 0 ? OnePixel.cx : OnePixel.cy;
    axis.Page = pages[i];
    // A label that fits isn't scrolled: its position is forced to 0, and Fixed makes ScrollTo
    // ignore requests.
    if (extents[i] < pages[i]) {
      axis.Fixed = true;
      axis.Range = 1;
      axis.Position = 0;
    } else {
      axis.Fixed = false;
      axis.Range = extents[i];
      if (wanted[i] >= 0.0) {
        axis.Position = static_cast<int>(wanted[i]);
      }
      // A range of 30000 with a page of 20000 allows positions up to 10000, so a wanted 15000 ends
      // there.
      axis.Position = std::max(0, std::min(axis.Position, axis.Range - axis.Page));
    }
    TLabelScrollBar* const bar = i == 0 ? HScroll : VScroll;
    if (bar != nullptr && bar->GetHandle() != nullptr) {
      if (axis.Fixed) {
        bar->SetMetrics(0, 1, 1, 1, false);
      } else {
        bar->SetMetrics(axis.Position, axis.Range, axis.Page, axis.Line, false);
      }
    }
  }
  RedrawRulers(false);
  if (Pane != nullptr && Pane->GetHandle() != nullptr) {
    Pane->Invalidate(false);
  }
}

void TLabelView::ScrollTo(bool vertical, int position) {
  TAxis& axis = vertical ? ScrollY : ScrollX;
  if (axis.Fixed) {
    return;
  }
  // Limited like in UpdateScrollRanges, so dragging beyond the edge stops at the end of the label.
  axis.Position = std::max(0, std::min(position, axis.Range - axis.Page));
  TLabelScrollBar* const bar = vertical ? VScroll : HScroll;
  if (bar != nullptr && bar->GetHandle() != nullptr) {
    bar->ScrollTo(axis.Position, false);
  }
  RedrawRulers(true);
  Redraw(true);
}

void TLabelView::RefreshVariables() {
  // Hands the changed texts to the shown unit only; repainting alone would still draw the old
  // ShownText.
  CurrentUnit().EvaluateVariables(Document.Options.ShowCodes, Document.Variables,
                                  Document.Options.SerialNumber);
  if (Pane != nullptr && Pane->GetHandle() != nullptr) {
    Pane->Invalidate(false);
  }
}

void TLabelView::Redraw(bool now) {
  if (Pane == nullptr || Pane->GetHandle() == nullptr) {
    return;
  }
  Pane->Invalidate(false);
  if (now) {
    Pane->UpdateWindow();
  }
}

TRect TLabelView::PixelRectToLabel(TRect const& rect) {
  TPoint corners[2] = {TPoint(rect.left, rect.top), TPoint(rect.right, rect.bottom)};
  Pane->ScaleFromPixelsToLogicalUnits(corners, 2, MM_HIMETRIC);
  TRect r;
  double const zoom = Zoom;
  // The reverse of the painting: margin and scroll position first, then the zoom. Dividing first
  // would scale the margin too. Edges aren't put in order here; callers do that.
  r.left = static_cast<int>((corners[0].x - kMargin + ScrollX.Position) / zoom);
  r.right = static_cast<int>((corners[1].x - kMargin + ScrollX.Position) / zoom);
  r.top = static_cast<int>((corners[0].y + kMargin - ScrollY.Position) / zoom);
  r.bottom = static_cast<int>((corners[1].y + kMargin - ScrollY.Position) / zoom);
  return r;
}

void TLabelView::OnNotification(long, long, long, long, TEventPublisher*, long) {
  RefreshVariables();
}

TPackedMemento* TLabelView::CreatePackedMemento() {
  return TLabelViewMemento(Child).Pack();
}

TLabelObject* TLabelView::TargetObject(TLabelObject* object) const {
  // A context menu names its object; menus and keys pass null and mean the current one.
  return object != nullptr ? object : CurrentUnit().FindSelectedObject();
}

bool TLabelView::ExecuteCommand(int id, TLabelObject* object) {
  int const tool = ToolOfCommand(id);
  if (tool >= 0) {
    SelectTool(tool);
    return true;
  }
  // Each step answers false for a command it doesn't know, and the first that knows it ends the
  // search.
  return ArrangeSelection(id) || ExecuteViewCommand(id, object) || ExecuteDialogCommand(id, object);
}

// True means that the command was recognised, not that anything changed.
bool TLabelView::ArrangeSelection(int id) {
  TLabelUnit& unit = CurrentUnit();
  switch (id) {
  case kCmLabelToFront:
    unit.ReorderSelection(TLabelUnit::kToFront);
    return true;
  case kCmLabelToBack:
    unit.ReorderSelection(TLabelUnit::kToBack);
    return true;
  case kCmLabelAlignLeft:
    unit.AlignSelection(TLabelUnit::kAlignLeft);
    return true;
  case kCmLabelAlignRight:
    unit.AlignSelection(TLabelUnit::kAlignRight);
    return true;
  case kCmLabelAlignTop:
    unit.AlignSelection(TLabelUnit::kAlignTop);
    return true;
  case kCmLabelAlignBottom:
    unit.AlignSelection(TLabelUnit::kAlignBottom);
    return true;
  case kCmLabelAlignHorizontalCentre:
    unit.AlignSelection(TLabelUnit::kAlignHorizontalCentre);
    return true;
  case kCmLabelAlignVerticalCentre:
    unit.AlignSelection(TLabelUnit::kAlignVerticalCentre);
    return true;
  case kCmLabelMatchWidth:
    unit.MatchSize(TLabelUnit::kMatchWidth);
    return true;
  case kCmLabelMatchHeight:
    unit.MatchSize(TLabelUnit::kMatchHeight);
    return true;
  case kCmLabelMatchSize:
    unit.MatchSize(TLabelUnit::kMatchWidth | TLabelUnit::kMatchHeight);
    return true;
  case kCmLabelCentreHorizontally:
    unit.CenterSelection(TLabelUnit::kHorizontally);
    return true;
  case kCmLabelCentreVertically:
    unit.CenterSelection(TLabelUnit::kVertically);
    return true;
  case kCmLabelDistributeHorizontally:
    unit.DistributeSelection(TLabelUnit::kHorizontally);
    return true;
  case kCmLabelDistributeVertically:
    unit.DistributeSelection(TLabelUnit::kVertically);
    return true;
  case kCmLabelNudgeLeft:
    // MoveSelection counts in tens of label units, so a nudge is 50 units, half a millimetre.
    // Positive y moves up.
    unit.MoveSelection(-5, 0);
    return true;
  case kCmLabelNudgeRight:
    unit.MoveSelection(5, 0);
    return true;
  case kCmLabelNudgeUp:
    unit.MoveSelection(0, 5);
    return true;
  case kCmLabelNudgeDown:
    unit.MoveSelection(0, -5);
    return true;
  case kCmLabelGroup:
    unit.GroupSelection();
    return true;
  case kCmLabelUngroup:
    unit.UngroupSelection();
    return true;
  case kCmLabelLock:
    unit.ToggleLockSelection();
    return true;
  case kCmLabelCopyStyle:
    unit.CopyStyleFromCurrent();
    return true;
  case kCmLabelStack:
    unit.StackSelection();
    return true;
  default:
    return false;
  }
}

bool TLabelView::ExecuteViewCommand(int id, TLabelObject* object) {
  TLabelUnit& unit = CurrentUnit();
  TLabelOptions& options = Document.Options;
  switch (id) {
  case kCmLabelZoom100:
    Zoom = 1.0f;
    SetZoomText(-1.0, -1.0);
    Redraw(false);
    return true;
  case kCmLabelRulers:
    options.RulersShown = !options.RulersShown;
    ShowRulers();
    return true;
  case kCmLabelGrid:
    options.GridShown = !options.GridShown;
    RedrawRulers(false);
    Redraw(false);
    return true;
  case kCmLabelSnapGrid:
    options.SnapToGrid = !options.SnapToGrid;
    return true;
  case kCmLabelSnapObjects:
    options.SnapToObjects = !options.SnapToObjects;
    return true;
  case kCmLabelSnapFrameLines:
    options.SnapToFrameLines = !options.SnapToFrameLines;
    return true;
  case kCmLabelZoomIn:
    ZoomStep(true, nullptr);
    Redraw(false);
    return true;
  case kCmLabelZoomOut:
    ZoomStep(false, nullptr);
    Redraw(false);
    return true;
  case kCmLabelSelectAll:
    unit.SelectAll(true);
    // SelectAll doesn't choose a current object; this picks the topmost selected one if there is
    // none.
    unit.NormalizeSelection();
    Redraw(false);
    return true;
  case kCmLabelSelectNext:
    unit.CycleSelection(1);
    Redraw(false);
    return true;
  case kCmLabelSelectPrevious:
    unit.CycleSelection(-1);
    Redraw(false);
    return true;
  case kCmLabelShowCodes:
  case kCmLabelShowValues:
    // Two commands set one switch: one turns codes on, the other off, and repeating either changes
    // nothing.
    options.ShowCodes = id == kCmLabelShowCodes;
    RefreshVariables();
    return true;
  case kCmLabelSelectSameSize: {
    TLabelObject* const target = TargetObject(object);
    if (target != nullptr) {
      TRect r = target->Rect;
      // SelectAll compares with positive widths and heights, so the rectangle is put in order
      // before it is measured.
      r.Normalize();
      TSize const size(r.Width(), r.Height());
      unit.SelectAll(true, nullptr, &size);
      unit.NormalizeSelection();
      Redraw(false);
    }
    return true;
  }
  default:
    return false;
  }
}

bool TLabelView::ExecuteDialogCommand(int id, TLabelObject* object) {
  TLabelUnit& unit = CurrentUnit();
  switch (id) {
  case kCmLabelEditObject:
    if (TLabelObject* const target = TargetObject(object)) {
      EditObject(*target);
    }
    return true;
  case kCmLabelObjectSize:
  case kCmLabelCondition:
    if (TLabelObject* const target = TargetObject(object)) {
      // Copied before the dialog opens, because the dialog works on the object itself.
      TLabelObjectList before(true, nullptr);
      before.Append(target->Clone(true));
      bool const changed =
          id == kCmLabelObjectSize ? EditObjectSize(*target) : EditObjectCondition(*target);
      if (changed) {
        SubmitChangeLabelObject(unit, before);
      }
    }
    return true;
  case kCmLabelPreferences:
    EditPreferences();
    return true;
  case kCmLabelFrameColor:
    EditFrameColor();
    return true;
  case kCmLabelFramePicture:
    EditFramePicture();
    return true;
  case kCmLabelPageLayout:
    EditUnitPageLayout(this, unit);
    return true;
  case kCmLabelPrint:
    PrintLabel();
    return true;
  case kCmLabelPrintPreview:
    // The print dialog with its preview in front: leaving the preview goes
    // back to the dialog, which prints or not.
    PreviewFirst = true;
    PrintLabel();
    PreviewFirst = false;
    return true;
  case kCmLabelTextVariables:
    // The variables belong to the document, not to a unit, so this change makes no undo step and
    // the document is marked as changed directly.
    if (TWindow* const main = ProgramMainWindow();
        RunTextVariablesDialog(main != nullptr ? main : this, Document.Variables)) {
      Document.SetIsChanged(true);
      RefreshVariables();
    }
    return true;
  case kCmLabelVariablesReport:
    ShowTextVariablesReport(Document.Variables);
    return true;
  case kCmLabelCalibratePrinter:
    CalibratePrinter(GetPrinter());
    return true;
  case kCmLabelPrinterSetup:
    if (GetPrinter().GetData() != nullptr) {
      GetPrinter().GetData()->Flags |= 0x10;
    }
    GetPrinter().Setup(ProgramMainWindow());
    return true;

  default:
    return false;
  }
}

bool TLabelView::EnableCommand(TCommandEnabler& enabler, TLabelObject*) {
  TLabelUnit& unit = CurrentUnit();
  TLabelOptions const& options = Document.Options;
  int const id = static_cast<int>(enabler.GetId());
  int const tool = ToolOfCommand(id);
  if (tool >= 0) {
    enabler.Enable(true);
    // Tools behave as radio buttons: the one equal to Tool is marked.
    enabler.SetRadioCheck(Tool == tool);
    return true;
  }
  // The limits below depend on the count, so it is taken fresh instead of trusting the cached one.
  unit.CountSelected();
  int const selected = unit.SelectedCount;
  switch (id) {
  case kCmLabelPrint:
  case kCmLabelPrintPreview:
  case kCmLabelPrinterSetup:
  case kCmLabelZoom100:
  case kCmLabelPreferences:
  case kCmLabelCalibratePrinter:
  case kCmLabelPageLayout:
    enabler.Enable(true);
    return true;
  case kCmLabelToFront:
  case kCmLabelToBack:
  case kCmLabelCentreHorizontally:
  case kCmLabelCentreVertically:
  case kCmLabelEditObject:
  case kCmLabelObjectSize:
  case kCmLabelSelectSameSize:
  case kCmLabelCondition:
    // These act on a single object as well as on several.
    enabler.Enable(selected >= 1);
    return true;
  case kCmLabelAlignLeft:
  case kCmLabelAlignRight:
  case kCmLabelAlignTop:
  case kCmLabelAlignBottom:
  case kCmLabelMatchWidth:
  case kCmLabelMatchHeight:
  case kCmLabelMatchSize:
  case kCmLabelAlignHorizontalCentre:
  case kCmLabelAlignVerticalCentre:
  case kCmLabelDistributeHorizontally:
  case kCmLabelDistributeVertically:
  case kCmLabelGroup:
  case kCmLabelCopyStyle:
  case kCmLabelStack:
    // These relate objects to one another and need at least two.
    enabler.Enable(selected >= 2);
    return true;
  case kCmLabelRulers:
    enabler.Enable(true);
    enabler.SetCheck(options.RulersShown);
    return true;
  case kCmLabelGrid:
    enabler.Enable(true);
    enabler.SetCheck(options.GridShown);
    return true;
  case kCmLabelSnapGrid:
    enabler.Enable(true);
    enabler.SetCheck(options.SnapToGrid);
    return true;
  case kCmLabelSnapObjects:
    enabler.Enable(true);
    enabler.SetCheck(options.SnapToObjects);
    return true;
  case kCmLabelSnapFrameLines:
    enabler.Enable(true);
    enabler.SetCheck(options.SnapToFrameLines);
    return true;
  case kCmLabelZoomIn:
    // 800 and 25 are the ends of kLabelZoomTable; a change there must be repeated here.
    enabler.Enable(Percent(Zoom) < 800);
    return true;
  case kCmLabelZoomOut:
    enabler.Enable(Percent(Zoom) > 25);
    return true;
  case kCmLabelSelectAll:
    // The frame is in the list too, so a count of 1 means there is nothing to select.
    enabler.Enable(unit.GetCount() > 1);
    return true;
  case kCmLabelShowCodes:
  case kCmLabelShowValues:
    enabler.Enable(true);
    // With codes off, the values command compares false with false and is marked, while the codes
    // command compares false with true and is not.
    enabler.SetRadioCheck(options.ShowCodes == (id == kCmLabelShowCodes));
    return true;
  case kCmLabelUngroup: {
    TLabelObject const* const current = unit.FindById(unit.CurrentObjectId);
    // Judged by the current object alone, even if other selected objects are grouped.
    enabler.Enable(current != nullptr && current->IsInGroup());
    return true;
  }
  case kCmLabelLock:
    enabler.Enable(selected >= 1);
    enabler.SetCheck(unit.IsSelectionLocked());
    return true;
  default:
    return false;
  }
}

LRESULT TLabelView::EvCommand(UINT id, HWND control, UINT code) {
  if (control == nullptr) {
    // The menus of the child and of the frame bring every label command
    // here, the accelerators those of the keys.
    bool const routed = id >= kCmLabelFirst && id <= kCmLabelLast;
    if (routed && ExecuteCommand(static_cast<int>(id), nullptr)) {
      return 0;
    }
  }
  return TLayoutWindow::EvCommand(id, control, code);
}

void TLabelView::EvCommandEnable(TCommandEnabler& enabler) {
  // False means the command isn't a label command, and the response table's own enablers get it.
  if (EnableCommand(enabler, nullptr)) {
    return;
  }
  TLayoutWindow::EvCommandEnable(enabler);
}

void TLabelView::CmCopy() {
  // The clipboard holds one copy at a time, so the former content goes first.
  LabelClipboard().DeleteAll();
  // Clones with new ids, so that the copies can't be mistaken for the originals still in the unit.
  CurrentUnit().CollectSelected(LabelClipboard(), false);
}

void TLabelView::CmCut() {
  CurrentUnit().CutOrDeleteSelection(true);
}

void TLabelView::CmDelete() {
  CurrentUnit().CutOrDeleteSelection(false);
}

void TLabelView::CmPaste() {
  // Handles are six pixels wide, so copies are shifted in steps of twelve pixels.
  CurrentUnit().Paste(LabelClipboard(), 2 * HandleSize);
}

void TLabelView::CmUndo() {
  // Each unit has its own history: undo affects the side being shown, not the latest change in the
  // document.
  CurrentUnit().UndoOperation(1, nullptr);
}

void TLabelView::CmRedo() {
  CurrentUnit().RedoOperation(1, nullptr);
}

void TLabelView::CeSelection(TCommandEnabler& enabler) {
  // Counted anew, as in EnableCommand, so the menu state doesn't depend on a stale number.
  CurrentUnit().CountSelected();
  enabler.Enable(CurrentUnit().SelectedCount >= 1);
}

void TLabelView::CePaste(TCommandEnabler& enabler) {
  enabler.Enable(LabelClipboard().GetCount() > 0);
}

void TLabelView::CeUndo(TCommandEnabler& enabler) {
  enabler.Enable(CurrentUnit().CanUndoOperation());
}

void TLabelView::CeRedo(TCommandEnabler& enabler) {
  enabler.Enable(CurrentUnit().CanRedoOperation());
}

// --- Creation ----------------------------------------------------------------

TView* CreateLabelViewWindow(TLabelDocument& document, ViewMemento const* memento, int flags) {
  auto* const view = new TLabelView(document);
  // A memento of another kind, or none, becomes null, and the child opens without stored
  // placement.
  auto* const child = new TLabelMDIChild(*view, dynamic_cast<MDIChildMemento const*>(memento));
  if (flags & 1) {
    // Has to be cleared before Create, which would otherwise show the window at once.
    child->GetAttr().Style &= ~WS_VISIBLE;
  }
  TModule* const common = GetCommonRsc();
  bool const made = child->Create();
  child->SetCommonRsc(common);
  return made ? view : nullptr;
}

namespace {

bool RunDialogOfObjectsView(TLabelObject& object, TLabel& label) {
  // The label may have no view or one of another class; then no dialog runs and the object counts
  // as unchanged.
  auto* const view = dynamic_cast<TLabelView*>(label.View);
  return view != nullptr && view->RunObjectDialog(object);
}

} // namespace

// Registers the creator of views, the object editor and the template dialog as function pointers,
// so that the code calling them doesn't have to know TLabelView.
void InstallLabelView() {
  SetLabelViewCreator(&CreateLabelViewWindow);
  SetLabelObjectEditor(&RunDialogOfObjectsView);
  SetTemplateDialogRunner(&RunLabelTemplateDialog);
}
