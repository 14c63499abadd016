// The docking of the screenshot: a decorated MDI frame with two tool bars in
// the top slip, one in the left slip, one floating in its slip with the tiny
// caption, a status bar at the bottom and two MDI children.
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/THarbor.h"
#include "framework/frames/tests/ShowcaseBars.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  auto* const app = new TDocManager("DockingShowcase");
  auto* const client = new MDIClient;
  TDecoratedMDIFrame* const frame = NewShowcaseFrame("Carvossa: docking", *client, false);

  THarbor& harbor = *frame->GetHarbor();
  TPoint const first(0, 0);
  harbor.InsertDockable(*NewBar("File", {"New", "Open", "Save", nullptr, "Print"}, 100), PosTop,
                        &first, true);
  TPoint const second(300, 0);
  harbor.InsertDockable(*NewBar("Edit", {"Cut", "Copy", "Paste", nullptr, "Undo"}, 200), PosTop,
                        &second, true);
  harbor.InsertDockable(*NewBar("Objects", {"Text", "Line", "Circle", nullptr, "Image"}, 300),
                        PosLeft, &first, true);

  for (char const* title : {"Front cover.cda", "Disc.cda"}) {
    auto* const child = new MDIChild(new TWindow(nullptr, title), false, false);
    child->SetCaption(title);
    child->Create();
  }
  client->CascadeChildren();
  // Under X without a window manager the children's activation raises the
  // frame's X window over owned windows mapped before it; Windows keeps
  // owned windows on top. The slip comes once that is done.
  GraphicsTest::PumpFor(500);
  // Floating over the children, as a person leaves a palette.
  TRect const frameRect = frame->GetWindowRect();
  TPoint const desk(frameRect.left + 420, frameRect.top + 200);
  auto* const slip = dynamic_cast<TWindow*>(
      harbor.InsertDockable(*NewBar("Zoom", {"In", "Out", "Fit", "100%"}, 400), PosNone, &desk));
  (void)slip;
  GraphicsTest::PumpUntilQuit();
  delete frame;
  delete app;
  return 0;
}
