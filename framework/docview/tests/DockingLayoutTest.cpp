// The docking layout at the start of a document program: the user speed bars
// of the decorated main frame, left at the edges and floating and saved at
// the end, come back at the next start as they were.
#include "framework/docview/tests/DocViewTestSupport.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/TDockingSetupManager.h"
#include "framework/frames/TFloatingSlip.h"
#include "framework/frames/THarbor.h"
#include "framework/frames/tests/DockingPlace.h"
#include "framework/gadgets/TButtonGadget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace DocViewTest;

TPublicCommandId Command(int id) {
  TPublicCommandId command{};
  command.Type = TPublicCommandId::Button;
  command.Param1 = TButtonGadget::Command;
  command.Id = id;
  return command;
}

// The program's public commands and its predefined bars.
TPublicCommandId gCommands[] = {Command(30), Command(31), Command(32)};
TCommandPair const gEditPairs[] = {{30, 0}, {31, 0}, {0, 0}};
TCommandPair const gViewPairs[] = {{31, 0}, {-1, 6}, {32, 0}, {0, 0}};
TCommandPair const gToolPairs[] = {{30, 0}, {32, 0}, {0, 0}};
char const* gEditTitle = "Edit";
char const* gViewTitle = "View";
char const* gToolTitle = "Tools";
TSpeedBarPresetMemento const gPresets[] = {{"Edit", &gEditTitle, PosTop, 2, gEditPairs},
                                           {"View", &gViewTitle, PosLeft, 2, gViewPairs},
                                           {"Tools", &gToolTitle, PosNone, 2, gToolPairs}};
char const* const gNames[] = {"Edit", "View", "Tools"};

std::vector<TPlace> Places(THarbor& harbor, TDockingSetupManager& manager) {
  std::vector<TPlace> places;
  for (char const* name : gNames) {
    places.push_back(PlaceOf(harbor, manager.FindDockable(name)));
  }
  return places;
}

// As the program's frame does: the manager made and loaded before the start.
TDockingSetupManager* StartWithBars(TDocApp& app, TConfig& config) {
  THarbor::ResetFloatingCascade();
  TDockingSetupManager* const manager =
      TDockingSetupManager::Create(gCommands, 3, gPresets, 3, nullptr);
  config.MoveToRoot();
  manager->LoadDockableLayout(config, gPresets, -1);
  app.DockingSetup = manager;
  app.InitInstance();
  UvelleTest::Pump();
  return manager;
}

// The manager goes before the frame, which the run then closes.
void EndWithBars(TDocApp& app, TDockingSetupManager* manager) {
  app.DockingSetup = nullptr;
  delete manager;
  EXPECT_EQ(app.TheFrame->GetHarbor()->GetDockingSetupManager(), nullptr);
}

TConfig* gSaved = nullptr;
std::vector<TPlace> gLeft;

TEST(DockingLayoutStartTest, BarsLeftAtTheEdgesAndFloatingComeBackAtTheNextStart) {
  TConfig config("ToolBars", TConfig::M_None);
  gSaved = &config;
  gLeft.clear();
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TDockingSetupManager* const manager = StartWithBars(app, *gSaved);
    THarbor* const harbor = app.TheFrame->GetHarbor();
    ASSERT_NE(harbor, nullptr);
    EXPECT_EQ(harbor->GetDockingSetupManager(), manager) << "restored at the start";
    std::vector<TPlace> const first = Places(*harbor, *manager);
    EXPECT_EQ(first[0].Where, PosTop);
    EXPECT_EQ(first[1].Where, PosLeft);
    EXPECT_EQ(first[2].Where, PosNone);
    EXPECT_EQ(first[2].Desk.TopLeft(), TPoint(50, 100));

    // The user's moves: the edit bar to the right edge, the view bar to the
    // bottom, the tools aside.
    TPoint const origin(0, 0);
    harbor->MoveDockable(*manager->FindDockable("Edit"), PosRight, &origin, true);
    harbor->MoveDockable(*manager->FindDockable("View"), PosBottom, &origin, true);
    TWindow* const slip = manager->FindDockable("Tools")->GetWindow()->GetParentO();
    slip->MoveWindow(320, 260, slip->GetWindowRect().Width(), slip->GetWindowRect().Height(), true);
    UvelleTest::Pump();
    gLeft = Places(*harbor, *manager);
    EXPECT_EQ(gLeft[0].Where, PosRight);
    EXPECT_EQ(gLeft[1].Where, PosBottom);
    EXPECT_EQ(gLeft[2].Desk.TopLeft(), TPoint(320, 260));

    EXPECT_TRUE(app.CanClose());
    gSaved->MoveToRoot();
    manager->SaveDockableLayout(*gSaved);
    EndWithBars(app, manager);
  });
  ASSERT_EQ(gLeft.size(), 3u);
  OnDocAppThread<TDocApp>([](TDocApp& app) {
    TDockingSetupManager* const manager = StartWithBars(app, *gSaved);
    EXPECT_EQ(Places(*app.TheFrame->GetHarbor(), *manager), gLeft);
    EXPECT_TRUE(app.CanClose());
    EndWithBars(app, manager);
  });
  gSaved = nullptr;
}

} // namespace
