// The decorated MDI frame of the screenshot: the MDI tab strip at the top
// with a tab for each of three children (the active one current), a tool bar
// with its grip in the top slip, another in the left slip, one floating in
// its slip with the tiny caption, and the status bar at the bottom. The
// pointer rests on the first tab, so that its tip shows.
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/THarbor.h"
#include "framework/frames/TMdiTabControl.h"
#include "framework/frames/tests/ShowcaseBars.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  auto* const app = new TDocManager("DecoratedFrameShowcase");
  auto* const client = new MDIClient;
  TDecoratedMDIFrame* const frame = NewShowcaseFrame("Carvossa: decorated frame", *client, true);

  THarbor& harbor = *frame->GetHarbor();
  TPoint const first(0, 0);
  harbor.InsertDockable(*NewBar("File", {"New", "Open", "Save", nullptr, "Print"}, 100), PosTop,
                        &first, true);
  harbor.InsertDockable(*NewBar("Objects", {"Text", "Line", "Circle", nullptr, "Image"}, 300),
                        PosLeft, &first, true);

  char const* const titles[] = {"Front cover.cda", "Back cover.cda", "Disc.cda"};
  char const* const files[] = {"C:\\Labels\\Front cover.cda", "C:\\Labels\\Back cover.cda",
                               "C:\\Labels\\Disc.cda"};
  for (int i = 0; i < 3; ++i) {
    auto* const child = new MDIChild(new TWindow(nullptr, titles[i]), false, false);
    child->SetCaption(titles[i]);
    child->Create();
    frame->OnNewMDIChildTitle(child, titles[i], files[i]);
  }
  client->CascadeChildren();
  // Under X without a window manager the children's activation raises the
  // frame's X window over owned windows mapped before it; Windows keeps
  // owned windows on top. The slip comes once that is done.
  GraphicsTest::PumpFor(500);
  TRect const frameRect = frame->GetWindowRect();
  TPoint const desk(frameRect.left + 470, frameRect.top + 230);
  harbor.InsertDockable(*NewBar("Zoom", {"In", "Out", "Fit", "100%"}, 400), PosNone, &desk);

  // The pointer rests on the first tab.
  if (TMdiTabControl* const strip = frame->GetTabControl()) {
    TRect const tab = strip->GetTabRect(0);
    POINT at{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
    ClientToScreen(strip->GetHandle(), &at);
    SetCursorPos(at.x, at.y);
    GraphicsTest::PumpFor(50);
    SetCursorPos(at.x + 1, at.y);
  }
  GraphicsTest::PumpFor(GetDoubleClickTime() + 300);

  GraphicsTest::PumpUntilQuit();
  delete frame;
  delete app;
  return 0;
}
