/*
 * Wraps a view's window as a child of the document manager's desktop. The view found at
 * construction leads to the document, and either may be null, so the document commands test before
 * they act. A placement comes in from a memento, is applied around creation and is read back at
 * cleanup, ready for the next creation. Title changes and the child's arrival and removal are
 * passed to the decorated frame two levels up. The caption button lives in the non-client area:
 * the hit test gives it a code of its own, by which the mouse and cursor handlers know it.
 */
#include "framework/shell/MDIChild.h"

#include "framework/base/TXUvelle.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TMemento.h"
#include "framework/docview/TView.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/graphics/TColor.h"
#include "framework/graphics/TIcon.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIClient.h"
#include "framework/shell/TDragButton.h"
#include "framework/window/TApplication.h"
#include "framework/window/TCommandEnabler.h"

#include <cstring>

HWND lastMDIDeactivated = nullptr;

namespace {

// The system's four-way arrows over the drag button.
constexpr int kMoveCursor = 32002;

// The return dereferences the pointer, so it relies on Raise leaving by an exception when there is
// no desktop.
TMDIClient& DesktopOf(TDocManager* manager) {
  TMDIClient* const client = manager ? manager->GetMDIClient() : nullptr;
  if (client == nullptr) {
    // A document child cannot exist without the document manager's desktop.
    TXWindow::Raise(nullptr, kCreateText);
  }
  return *client;
}

TView* ViewOf(TWindow* window) {
  return dynamic_cast<TView*>(window);
}

// Activation messages carry only handles, so the way to the view goes from the handle to its frame
// object and on to that frame's client. Any missing link gives null.
TView* ViewOfChild(HWND handle, TApplication* app) {
  auto* const frame = dynamic_cast<TFrameWindow*>(::GetWindowPtr(handle, app));
  return frame ? ViewOf(frame->GetClientWindow()) : nullptr;
}

} // namespace

DEFINE_RESPONSE_TABLE1(MDIChild, TMDIChild)
EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo, v_POINTER),
    EV_COMMAND(kCmReloadAlways, CmReloadAlways), EV_COMMAND(kCmReload, CmReload),
    EV_COMMAND_ENABLE(kCmReload, CeReload), EV_COMMAND(kCmClose, CmClose),
    EV_COMMAND(kCmSave, CmSave), EV_COMMAND(kCmSaveAs, CmSaveAs),
    EV_COMMAND_ENABLE(kCmSave, CeSave), EV_COMMAND_ENABLE(kCmSaveAs, CeSaveAs),
    EV_MESSAGE(WM_MDIACTIVATE, EvMDIActivate, v_MdiActivate),
    EV_MESSAGE(WM_HELP, OnHelp, U_WPARAM_LPARAM), EV_MESSAGE(WM_ENTERSIZEMOVE, EvEnterSizeMove, v),
    EV_MESSAGE(WM_EXITSIZEMOVE, EvExitSizeMove, v), EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT),
    EV_MESSAGE(WM_NCLBUTTONDOWN, EvNCLButtonDown, v_U_POINT),
    EV_MESSAGE(WM_NCHITTEST, EvNCHitTest, U_POINT), EV_MESSAGE(WM_SETTEXT, EvSetText, v_CCHARPTR),
    EV_MESSAGE(WM_NCACTIVATE, EvNCActivate, B_B), EV_MESSAGE(WM_NCPAINT, EvNCPaint, v_WPARAM),
    EV_MESSAGE(WM_SETCURSOR, EvSetCursor, B_U_U_U), END_RESPONSE_TABLE;

MDIChild::MDIChild(TWindow* clientWnd, bool canFold, bool withDragButton,
                   MDIChildMemento const* memento, bool shrinkToClient, TModule* module) {
  Manager = DocManager();
  // The desktop is needed as the parent for InitMDIChild, so it is looked up first.
  TMDIClient& desktop = DesktopOf(Manager);
  InitMDIChild(desktop, "", clientWnd, shrinkToClient, module);
  ClientWindow = clientWnd;
  if (canFold) {
    SetCanBeFold();
  }
  if (withDragButton) {
    DragButton = new TDragButton(this);
  }
  // GetDocument reads View, so this assignment must come before it. A client that is not a view
  // leaves View null, and the child then has no document.
  View = ViewOf(clientWnd);
  TDocument* const document = GetDocument();
  if (document) {
    Attr.Id = document->GetTemplateData().WindowId;
    // A document can only have come from View, so View is not null here. There is no window yet,
    // so the frame's tabs are not told of this caption.
    SetCaption(document->GetTitleInst(View->GetIndex()).c_str());
  }
  SetBkgndColor(TColor::Transparent);
  if (memento) {
    // A nonzero length in the stored record later marks that there is a placement to apply.
    ChildPlacement = memento->GetPlacement();
  }
  if (document && document->GetTemplateData().IconSmId != 0 && Manager) {
    SetIconSm(Manager->GetIconModule(), TResId(document->GetTemplateData().IconSmId));
  }
  // A child opened while the active one is maximized opens maximized.
  if (TMDIChild* const active = desktop.GetActiveMDIChild();
      active && (::GetWindowLongPtrA(active->GetHandle(), GWL_STYLE) & WS_MAXIMIZE) != 0) {
    Attr.Style |= WS_MAXIMIZE;
  }
}

MDIChild::~MDIChild() {
  delete DragButton;
}

// A button that exists but is not yet initialized does not count, so messages that arrive during
// creation take the base class's path.
bool MDIChild::HasDragButton() const {
  return DragButton != nullptr && DragButton->IsInitialized();
}

TDocument* MDIChild::GetDocument() const {
  return View ? View->GetDocument() : nullptr;
}

char const* MDIChild::GetClassName() {
  return "Qz_MdiChild";
}

// Either pointer may be null when the caller wants just one of the texts. The title is the
// window's present text, and a document with several files gives one string with " | " between the
// names.
void MDIChild::GetTitleAndFileName(TString<char>* title, TString<char>* fileNames) const {
  if (title) {
    *title = TWindow::GetWindowText(Handle);
  }
  if (fileNames) {
    TDocument* const document = GetDocument();
    *fileNames = document ? document->GetFileNamesAsOneString(" | ") : TString<char>();
  }
}

bool MDIChild::Create() {
  // The destructor clears the flag on every way out, an exception included, so NowCreatingMdiChild
  // cannot stay true after a failed creation.
  struct TCreating {
    bool& Flag;
    ~TCreating() { Flag = false; }
  } creating{Creating};
  Creating = true;
  // A maximized placement shows the window only when it is applied.
  if (ChildPlacement.showCmd == SW_SHOWMAXIMIZED) {
    Attr.Style &= ~static_cast<std::uint32_t>(WS_VISIBLE);
  }
  bool const created = TMDIChild::Create();
  // A zero length means that no placement was given, and the window stays where creation put it.
  // The length is renewed because SetWindowPlacement demands the exact size, and
  // WPF_SETMINPOSITION makes the stored position of the minimized window count.
  if (created && ChildPlacement.length != 0) {
    ChildPlacement.length = sizeof(WINDOWPLACEMENT);
    ChildPlacement.flags = WPF_SETMINPOSITION;
    ::SetWindowPlacement(Handle, &ChildPlacement);
  }
  return created;
}

// NowDestroyingMdiChild answers true just while the base call runs, so code called from it can
// tell destruction from ordinary work.
void MDIChild::Destroy(int retVal) {
  struct TDestroying {
    bool& Flag;
    ~TDestroying() { Flag = false; }
  } destroying{Destroying};
  Destroying = true;
  TMDIChild::Destroy(retVal);
}

bool MDIChild::CanClose() {
  // The view is asked only when the window itself has agreed, so a refusal there spares the user
  // the view's questions.
  return TWindow::CanClose() && (View == nullptr || View->CanCloseView());
}

bool MDIChild::SetCaption(char const* title) {
  TWindow::SetCaption(title);
  // Before the window exists the frame is not told; NotifyTabControl passes the title on once
  // setup is done.
  if (Handle && Parent) {
    // The parent is the MDI desktop and its parent the frame. A frame of another kind is skipped.
    if (auto* const frame = dynamic_cast<TDecoratedFrame*>(Parent->GetParentO())) {
      TString<char> text;
      TString<char> files;
      // The text is read back from the window, so the tab shows what the caption really holds.
      GetTitleAndFileName(&text, &files);
      frame->OnNewMDIChildTitle(this, text.c_str(), files.c_str());
    }
  }
  return true;
}

void MDIChild::NotifyTabControl(bool added) {
  auto* const frame = Parent ? dynamic_cast<TDecoratedFrame*>(Parent->GetParentO()) : nullptr;
  if (frame == nullptr) {
    return;
  }
  if (added) {
    TString<char> title;
    TString<char> files;
    GetTitleAndFileName(&title, &files);
    frame->OnNewMDIChild(this, title.c_str(), files.c_str());
  } else {
    frame->OnRemovedMDIChild(this);
  }
}

void MDIChild::SetupWindow() {
  TMDIChild::SetupWindow();
  if (DragButton) {
    DragButton->Init();
  }
  if (TDocument* const document = GetDocument()) {
    document->UpdateViewTitles();
  }
  // A maximized placement is left to Create, which applies it once the base creation has finished.
  if (ChildPlacement.length != 0 && ChildPlacement.showCmd != SW_SHOWMAXIMIZED) {
    ChildPlacement.length = sizeof(WINDOWPLACEMENT);
    ChildPlacement.flags = WPF_SETMINPOSITION;
    ::SetWindowPlacement(Handle, &ChildPlacement);
  }
  // The tab is added last, after the document has updated its titles.
  NotifyTabControl(true);
}

void MDIChild::CleanupWindow() {
  if (View) {
    // The view is told that it has lost the focus even if this child was not the active one.
    View->OnFocus(0);
  }
  // When the whole program is quitting, removing tabs one by one is left out.
  if (Manager == nullptr || !Manager->NowQuitting()) {
    NotifyTabControl(false);
  }
  // The placement must be read while the handle is still valid. It then serves GetPlacement and a
  // later Create.
  ChildPlacement.length = sizeof(WINDOWPLACEMENT);
  ::GetWindowPlacement(Handle, &ChildPlacement);
  TMDIChild::CleanupWindow();
}

// The system's own answer comes first: the MDI child procedure fills the
// maximized size and position itself, and would overwrite limits set
// before it.
void MDIChild::EvGetMinMaxInfo(MINMAXINFO& info) {
  DefaultProcessing();
  // With this flag the system's answer stands and the child's own limits are ignored.
  if (IsFlagSet(FlagKeepMinMax)) {
    return;
  }
  // Each axis is tested by itself: a minimum of (300, -9999) sets the least width to 300 and
  // leaves the system's least height. Zero counts as a real limit.
  auto apply = [](POINT const& limit, POINT& target) {
    if (limit.x != kNoSizeLimit) {
      target.x = limit.x;
    }
    if (limit.y != kNoSizeLimit) {
      target.y = limit.y;
    }
  };
  apply(MinSize, info.ptMinTrackSize);
  apply(MaxSize, info.ptMaxTrackSize);
  apply(MaximizedPosition, info.ptMaxPosition);
  apply(MaximizedSize, info.ptMaxSize);
}

// Differs from CmReload only in the argument to RevertToSaved. The table has an enabler for
// CmReload alone, so CeReload's conditions do not hold this command back.
void MDIChild::CmReloadAlways() {
  if (TDocument* const document = GetDocument()) {
    document->RevertToSaved(true);
  }
}

void MDIChild::CmReload() {
  if (TDocument* const document = GetDocument()) {
    document->RevertToSaved(false);
  }
}

// Reloading needs a file to read from and changes to drop, so documents without a file, untitled,
// read-only or unchanged ones disable the command.
void MDIChild::CeReload(TCommandEnabler& enabler) {
  TDocument* const document = GetDocument();
  enabler.Enable(document && !document->IsFileLess() && !document->IsReadOnly() &&
                 document->GetUntitledIndex() <= 0 && document->IsChanged());
}

void MDIChild::CmClose() {
  if (CanClose()) {
    ShutDownWindow(this, 0);
  }
}

void MDIChild::CmSave() {
  // Pending painting of the main window is done at once, because the message loop cannot paint
  // while the save runs.
  if (Application && Application->GetMainWindow()) {
    ::UpdateWindow(Application->GetMainWindow()->GetHandle());
  }
  if (TDocument* const document = GetDocument()) {
    document->SaveDoc(false, false, false);
  }
}

void MDIChild::CmSaveAs() {
  if (TDocument* const document = GetDocument()) {
    document->SaveDocAs(0, TDocument::Save, nullptr);
  }
}

// Enabling runs again and again, so SaveEnabled remembers the last answer and the titles are
// rebuilt only when it flips. It starts false, so a new unchanged document causes no update.
void MDIChild::CeSave(TCommandEnabler& enabler) {
  TDocument* const document = GetDocument();
  bool const enable = document && document->OnEnableSaveCommand();
  enabler.Enable(enable);
  // The titles mark the changed state: they change only with it.
  if (document && enable != SaveEnabled) {
    SaveEnabled = enable;
    document->UpdateViewTitles();
  }
}

// Unlike reloading, this does not ask for changes: an unchanged document can be saved under
// another name.
void MDIChild::CeSaveAs(TCommandEnabler& enabler) {
  TDocument* const document = GetDocument();
  enabler.Enable(document && !document->IsFileLess() && !document->IsReadOnly());
}

void MDIChild::EvMDIActivate(HWND activated, HWND deactivated) {
  // The first activation has no predecessor, and the last known handle is then kept.
  if (deactivated) {
    lastMDIDeactivated = deactivated;
  }
  TMDIChild::EvMDIActivate(activated, deactivated);
  TDocument* const document = GetDocument();
  auto* const frame = Parent ? dynamic_cast<TDecoratedFrame*>(Parent->GetParentO()) : nullptr;
  // Windows sends this message to the child that loses activation and to the one that gains it, so
  // each child finds its own role by comparing handles.
  if (activated == Handle) {
    if (document) {
      document->OnFocus(1);
    }
    if (View) {
      View->OnFocus(1);
    }
    if (frame) {
      frame->OnNewActivatedMDIChild(this);
    }
  } else if (deactivated == Handle) {
    if (document) {
      // The document gets 0 when another child takes over and -1 when none does, while the view
      // gets 0 in both cases.
      document->OnFocus(activated ? 0 : -1);
    }
    if (View) {
      View->OnFocus(0);
    }
  }
  TView* const activatedView = activated ? ViewOfChild(activated, Application) : nullptr;
  TView* const deactivatedView = deactivated ? ViewOfChild(deactivated, Application) : nullptr;
  // Views of one class share the status bar's layout: only its contents
  // change.
  if (activatedView && deactivatedView && View &&
      std::strcmp(activatedView->GetClass(), View->GetClass()) == 0 &&
      std::strcmp(deactivatedView->GetClass(), View->GetClass()) == 0) {
    View->UpdateStatusBar();
  } else {
    // The old view's layout is taken down before the new one is set up. With no predecessor only
    // the second step runs, and with no successor only the first.
    if (deactivatedView) {
      deactivatedView->SetStatusBar(false);
    }
    if (activatedView) {
      activatedView->SetStatusBar(true);
    }
  }
}

LRESULT MDIChild::OnHelp(WPARAM, HELPINFO* info) {
  if (ShowGadgetHelp()) {
    return 0;
  }
  TDocManager* const manager = DocManager();
  // A menu item without a command id gets no help at all. A null record falls through to help on
  // the child as a whole.
  if (info && info->iContextType == HELPINFO_MENUITEM) {
    if (info->iCtrlId != 0 && manager) {
      manager->DoHelp(info);
    }
    return 0;
  }
  ShowWindowHelp(Handle);
  return 0;
}

// Windows brackets moving as well as sizing with this pair of messages, so IsSizing is also true
// during a plain move.
void MDIChild::EvEnterSizeMove() {
  OnStartStopSizing(true);
}

void MDIChild::EvExitSizeMove() {
  OnStartStopSizing(false);
}

void MDIChild::EvSize(unsigned sizeType, TSize& size) {
  // The type is valid only while the base handles the message. The resting value is -1 because 0
  // is a real size type, SIZE_RESTORED.
  CurrSizeType = static_cast<int>(sizeType);
  TFrameWindow::EvSize(sizeType, size);
  CurrSizeType = -1;
}

void MDIChild::EvNCLButtonDown(unsigned hitTest, TPoint& point) {
  if (HasDragButton() && hitTest == TDragButton::kHitCode) {
    // The base is not called for the button, or the system would start moving the window by its
    // caption.
    DragButton->DoButtonLoop();
    return;
  }
  TMDIChild::EvNCLButtonDown(hitTest, point);
}

// Windows hands the code returned here back in the button-down and cursor messages, so all three
// handlers agree on where the button is.
unsigned MDIChild::EvNCHitTest(TPoint& point) {
  if (HasDragButton() && DragButton->IsInButton(&point)) {
    return TDragButton::kHitCode;
  }
  return TMDIChild::EvNCHitTest(point);
}

void MDIChild::EvSetText(char const* text) {
  // Setting the text can redraw the caption over the button, so a further paint of the frame is
  // sent to put the button back.
  TMDIChild::EvSetText(text);
  if (HasDragButton()) {
    SendMessage(WM_NCPAINT, 0, 0);
  }
}

bool MDIChild::EvNCActivate(bool active) {
  // The base's answer is kept over the repaint and returned unchanged, since Windows uses it to
  // decide whether the caption may change.
  bool const result = TMDIChild::EvNCActivate(active);
  if (HasDragButton()) {
    SendMessage(WM_NCPAINT, 0, 0);
  }
  return result;
}

// The system paints the frame around the button, which then paints itself:
// the button does not flicker.
void MDIChild::EvNCPaint(HRGN region) {
  if (!HasDragButton() || Application == nullptr) {
    TMDIChild::EvNCPaint(region);
    return;
  }
  // The region can be null, as in the messages sent by EvSetText and EvNCActivate, and
  // RegionWithout has to accept that. The region it returns belongs to this method.
  HRGN const cut = DragButton->RegionWithout(region);
  TApplication::TCurrentEvent& event = Application->GetCurrentEvent();
  WPARAM const given = event.Param1;
  // The cut region goes into the current event as well as the argument, so default processing that
  // reads the event also leaves the button out. The old value is put back before the region is
  // deleted, so that no dead handle stays in the event.
  event.Param1 = reinterpret_cast<WPARAM>(cut);
  TMDIChild::EvNCPaint(cut);
  event.Param1 = given;
  ::DeleteObject(cut);
  DragButton->PaintButton(false);
}

bool MDIChild::EvSetCursor(HWND window, unsigned hitTest, unsigned mouseMsg) {
  // No test for the button is needed, because the code arises only from EvNCHitTest. Returning
  // true stops the system from setting its own cursor afterwards.
  if (hitTest == TDragButton::kHitCode) {
    Uvelle::SetFrameworkCursor(kMoveCursor, nullptr);
    return true;
  }
  return TMDIChild::EvSetCursor(window, hitTest, mouseMsg);
}
