// Shows the label view for a person to look at, one scene per run (the first
// argument): "view" the sample front at 100 % with the grid, a selection and
// the rulers marking the current object; "menu" the view's objects menu open;
// "context" an object's context menu; "pane" the empty pane's; "size",
// "condition" and "preferences" their dialogs over the view; "textbox",
// "circle", "line" and "tracklist" the object dialogs on the sample's
// objects; "image" the picture chooser of the image object; "move" speed
// menu 152 over the outlines of a right-button drag.
#include "foundation/system/TModule.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelShapes.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TLabelView.h"
#include "program/label/TLabelViewParts.h"
#include "program/label/tests/LabelSample.h"
#include "program/shell/LocalizedTexts.h"
#include "program/shell/tests/ShowcaseLanguage.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Showcase::ProgramFolder;

class TShowcaseApp : public TDocManager {
public:
  TShowcaseApp() : TDocManager("LabelViewShowcase", nullptr, false, 0, 0, 0, false, true) {}
};

std::string g_scene;
TLabelView* g_view = nullptr;
TLabelObject* g_current = nullptr;
std::vector<TRect> g_outlines;

TLabelObject* FirstOfClass(TLabelUnit& unit, long classId) {
  for (int i = 0; i < unit.GetCount(); ++i) {
    if (unit[i]->GetClassIdValue() == classId) {
      return unit[i];
    }
  }
  return nullptr;
}

void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  TLabelView& view = *g_view;
  if (g_scene == "menu" || g_scene == "context" || g_scene == "pane") {
    RECT bar{};
    GetWindowRect(view.GetMenuBar()->GetHandle(), &bar);
    if (g_scene == "menu") {
      SetCursorPos(bar.left + 150, bar.bottom);
      TLabelMenuContext context{&view, nullptr};
      TSpeedMenu::Execute(&view, &LabelMenuCallback, kLabelMenuObjects,
                          reinterpret_cast<LONG_PTR>(&context));
    } else {
      RECT pane{};
      GetWindowRect(view.GetPane()->GetHandle(), &pane);
      SetCursorPos(pane.left + 260, pane.top + 140);
      view.RunContextMenu(g_scene == "context" ? g_current : nullptr);
    }
  } else if (g_scene == "size") {
    view.ExecuteCommand(kCmLabelObjectSize, g_current);
  } else if (g_scene == "condition") {
    view.ExecuteCommand(kCmLabelCondition, g_current);
  } else if (g_scene == "preferences") {
    view.ExecuteCommand(kCmLabelPreferences, nullptr);
  } else if (g_scene == "move") {
    // The selection dragged 12 mm right and 6 mm down with the right button.
    TLabelUnit& unit = view.CurrentUnit();
    for (int i = 0; i < unit.GetCount(); ++i) {
      if (unit[i]->Selected && !unit[i]->IsFrame) {
        TRect r = unit[i]->Rect;
        r.Shift(1200, -600);
        g_outlines.push_back(r);
      }
    }
    view.GetPane()->Outlines = &g_outlines;
    view.Redraw(true);
    RECT pane{};
    GetWindowRect(view.GetPane()->GetHandle(), &pane);
    SetCursorPos(pane.left + 420, pane.top + 330);
    view.RunMoveMenu();
  } else {
    long const classes[] = {kLabelBoxTextClass, kLabelCircleClass, kLabelLineClass, kLabelListClass,
                            kLabelImageClass};
    char const* const names[] = {"textbox", "circle", "line", "tracklist", "image"};
    for (int i = 0; i < 5; ++i) {
      if (g_scene == names[i]) {
        if (TLabelObject* const object = FirstOfClass(view.CurrentUnit(), classes[i])) {
          view.ExecuteCommand(kCmLabelEditObject, object);
        }
      }
    }
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TShowcaseApp app;
  Showcase::TLanguage language;
  g_scene = __argc > 1 ? __argv[1] : "view";

  MDIClient* const client = Showcase::ShowDesktop(1000, 740).Client;

  LabelSample::TSampleLabel sample(ProgramFolder() + "LabelViewShowcase.bmp");
  TLabelDocument* const document = CreateLabelDocument(sample.Variables);
  document->Options.GridShown = true;
  document->Options.GridSize = TSize(5, 5);
  for (TLabelObject const* object : sample.Front) {
    if (!object->IsFrame) {
      document->Front.Append(object->Clone(true));
    }
  }
  // The kinds the sample keeps on the other units join the front.
  struct TMove {
    TLabelUnit const* From;
    long ClassId;
    TRect To;
  };
  TMove const moves[] = {{&sample.Back, kLabelListClass, TRect(800, -800, 6800, -6400)},
                         {&sample.Disc, kLabelImageClass, TRect(7400, -800, 11400, -3800)},
                         {&sample.Back, kLabelLineClass, TRect(7400, -4800, 11400, -5000)}};
  for (TMove const& move : moves) {
    for (TLabelObject const* object : *move.From) {
      if (object->GetClassIdValue() == move.ClassId) {
        TLabelObject* const copy = object->Clone(true);
        copy->Rect = move.To;
        copy->Selected = false;
        document->Front.Append(copy);
        break;
      }
    }
  }
  g_view = static_cast<TLabelView*>(CreateLabelViewWindow(*document, nullptr, 0));
  HWND const child = g_view->GetChild()->GetHandle();
  SendMessageA(client->GetHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
  TLabelUnit& front = document->Front;
  if (front.GetCount() > 2) {
    g_current = front[1];
    front.SelectObject(front[2], false);
    front.SelectObject(front[1], true);
    front.SelectObject(front[1], true);
    front.NormalizeSelection();
  }
  g_view->MarkRulers(g_current, false);
  g_view->RefreshVariables();
  SetTimer(nullptr, 0, 600, Act);

  return Showcase::RunMessageLoop(app);
}
