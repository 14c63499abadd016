// The user speed bars' layout: loading it with its defaults and presets,
// building bars from the public commands, remembering a closed bar, and the
// same through a real decorated frame's harbour, round to a new frame.
#include "framework/frames/FramesThreadState.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/frames/TDockingSetupManager.h"
#include "framework/frames/TEdgeSlip.h"
#include "framework/frames/TFloatingSlip.h"
#include "framework/frames/tests/DockingPlace.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/mdi/TMDIClient.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the harbour: records what goes in and out and gives the
// places a harbour would.
class TRecordingPort : public TDockingPort {
public:
  void Insert(TDockable& dockable, EAbsolutePosition where, TPoint const& point, bool pointInSlip,
              TSize const&) override {
    dockable.NotifyLocation(where);
    Inserted.push_back({where, point, pointInSlip});
  }
  // Deleting the window takes the bar with it, so the manager must have read the bar's place
  // before it calls this.
  void Remove(TDockable& dockable) override {
    ++Removed;
    delete dockable.GetWindow();
  }
  // Fixed places, so that a test can recognise them: (12, 2) comes back later as the remembered
  // edge point of a closed bar.
  TRect GetDeskRect(TDockable&) override { return TRect(300, 200, 420, 240); }
  TPoint GetEdgePoint(TDockable&) override { return TPoint(12, 2); }

  struct TInsert {
    EAbsolutePosition Where;
    TPoint Point;
    bool InSlip;
  };
  // Kept in the order of arrival, which the sorting test relies on.
  std::vector<TInsert> Inserted;
  int Removed = 0;
};

// Builds an entry of the public command table. The pair of id and subKey identifies it, so two
// buttons may share an id; alt is the alternative command that the built gadget carries.
TPublicCommandId Button(int id, int subKey, int alt = 0) {
  TPublicCommandId command{};
  command.Type = TPublicCommandId::Button;
  command.Param1 = TButtonGadget::Command;
  command.Id = id;
  command.SubKey = subKey;
  command.AltCommand = alt;
  command.Bitmap.ResId = 1;
  return command;
}

// Writes one stored bar below "Layout", as name and value pairs plus the raw bytes of its
// commands. extraBytes lengthens the binary value so that it is no whole number of pairs.
void WriteItem(TConfig& config, char const* group,
               std::vector<std::pair<char const*, char const*>> const& values,
               std::vector<TCommandPair> const& commands, int extraBytes = 0) {
  config.MoveToRoot();
  // Without this, moving down into a group that does not exist yet would not create it.
  config.SetAutoCreate(true);
  config.MoveDown("Layout");
  config.MoveDown(group);
  for (auto const& value : values) {
    // The pairs are written name first, but SetValue takes the value first.
    config.SetValue(value.second, value.first);
  }
  std::string bytes(reinterpret_cast<char const*>(commands.data()),
                    commands.size() * sizeof(TCommandPair));
  bytes.append(static_cast<std::size_t>(extraBytes), '\x7f');
  config.SetBinary(bytes.data(), static_cast<int>(bytes.size()), "Commands");
  // Leaves the position at the root, so a test has to move to "Layout" itself before it loads from
  // there.
  config.MoveToRoot();
}

// Deletes the manager when the test ends, also when an ASSERT leaves it early. A test that deletes
// the manager itself must set the pointer to null, or it would be deleted twice.
struct TManagerScope {
  explicit TManagerScope(TDockingSetupManager* manager) : Manager(manager) {}
  ~TManagerScope() { delete Manager; }
  TDockingSetupManager* Manager;
};

// The stored item mixes good values with bad ones: a location out of range, a text that is no
// number, and three numbers where a rectangle needs four. A bad value must not spoil its
// neighbours.
TEST(DockingSetupTest, LoadingStopsAtTheFirstMissingItemAndTakesDefaultsForBadValues) {
  TConfig config("ToolBars", TConfig::M_None);
  WriteItem(config, "Item",
            {{"IntName", "Main"},
             {"Type", "1"},
             {"LocCurr", "8"},
             {"LocLast", "x4"},
             {"PosDesk", "1,2,3"},
             {"PosEdge", "5,6"},
             {"SizeButt", "2"}},
            {{10, 0}, {-1, 4}}, 4);
  WriteItem(config, "Item2", {{"IntName", "Lost"}, {"Type", "1"}}, {{10, 0}});
  TManagerScope scope(TDockingSetupManager::Create(nullptr, 0, nullptr, 0, nullptr));
  TDockingSetupManager& manager = *scope.Manager;
  // Creating a manager also enters it in the thread's state, where the frames code can find it.
  EXPECT_EQ(GetFramesThreadState()->DockingSetupManager, &manager);
  config.MoveToRoot();
  config.MoveDown("Layout");
  // Remembered because loading walks down into the items and has to come back to the key it
  // started from.
  TConfigKey* const group = config.GetCurrentKey();
  manager.LoadDockableLayout(config, nullptr, -1);
  EXPECT_EQ(config.GetCurrentKey(), group);
  ASSERT_EQ(manager.GetCount(), 1) << "Item2 without Item1 is not read";
  auto* const bar = static_cast<TSpeedBarMemento*>(manager.FindItem("Main"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->LocCurr, PosNone) << "8 is no location";
  EXPECT_EQ(bar->LocLast, PosTop) << "an unreadable value takes its default";
  EXPECT_EQ(bar->PosDesk, TRect(-1, -1, -1, -1));
  EXPECT_EQ(bar->PosEdge, TPoint(5, 6));
  // "Visible" was not written at all, and a missing value counts as true.
  EXPECT_TRUE(bar->Visible);
  EXPECT_EQ(bar->SizeButt, 2);
  ASSERT_EQ(bar->Commands.size(), 2u) << "20 bytes hold two pairs";
  EXPECT_EQ(bar->Commands[1].Id, -1);
  EXPECT_EQ(bar->Commands[1].SubKey, 4);

  // The last argument overrides the button size of the stored bars: with -1 the stored 2 stayed,
  // with 4 it gives way.
  manager.LoadDockableLayout(config, nullptr, 4);
  EXPECT_EQ(static_cast<TSpeedBarMemento*>(manager.FindItem("Main"))->SizeButt, 4);
  EXPECT_EQ(manager.FindItem("main"), nullptr) << "names compare exactly";
}

// "Edit" exists in both places and "View" just among the presets, which separates the two rules: a
// stored bar takes nothing but the title from its preset, a missing one is made from it entirely.
TEST(DockingSetupTest, PresetsFillInMissingBarsAndOnlyRetitleKnownOnes) {
  TConfig config("ToolBars", TConfig::M_None);
  WriteItem(config, "Item",
            {{"IntName", "Edit"}, {"Type", "1"}, {"LocCurr", "1"}, {"Title", "Old"}}, {{20, 0}});
  // A preset holds the address of the title pointer, so these variables must live as long as the
  // presets are used.
  char const* editTitle = "Editing";
  char const* viewTitle = "Viewing";
  // The pair {0, 0} ends a list and is not counted: viewCommands has four entries and gives three
  // commands.
  TCommandPair const editCommands[] = {{30, 0}, {31, 0}, {0, 0}};
  TCommandPair const viewCommands[] = {{40, 0}, {-1, -6}, {41, 0}, {0, 0}};
  TSpeedBarPresetMemento const presets[] = {
      {"Edit", &editTitle, PosTop, 3, editCommands},
      {"View", &viewTitle, PosNone, 3, viewCommands},
  };
  TManagerScope scope(TDockingSetupManager::Create(nullptr, 0, presets, 2, nullptr));
  config.MoveToRoot();
  config.MoveDown("Layout");
  scope.Manager->LoadDockableLayout(config, presets, -1);
  auto* const edit = static_cast<TSpeedBarMemento*>(scope.Manager->FindItem("Edit"));
  auto* const view = static_cast<TSpeedBarMemento*>(scope.Manager->FindItem("View"));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_STREQ(edit->Title.c_str(), "Editing");
  // The stored value 1 is the left edge; the preset's PosTop is not applied.
  EXPECT_EQ(edit->LocCurr, PosLeft) << "the file's place stays";
  ASSERT_EQ(edit->Commands.size(), 1u) << "the file's commands stay";
  EXPECT_EQ(edit->Commands[0].Id, 20);
  EXPECT_STREQ(view->Title.c_str(), "Viewing");
  EXPECT_EQ(view->LocCurr, PosNone);
  EXPECT_EQ(view->PosDesk, TRect(-1, -1, -1, -1)) << "floating presets cascade";
  EXPECT_TRUE(view->Visible);
  EXPECT_EQ(view->SizeButt, 3);
  EXPECT_EQ(view->Commands.size(), 3u);
}

TEST(DockingSetupTest, BarsAreBuiltFromTheSortedCommandTableAndAClosedBarIsSavedHidden) {
  // Deliberately out of order. Sorted by id and then by sub key, the entries become 10/0, 10/1 and
  // 12/0.
  TPublicCommandId commands[] = {Button(12, 0), Button(10, 1, 99), Button(10, 0)};
  // The id -1 stands for a separator, and 77 is not in the command table. Five pairs before the
  // end mark therefore give four gadgets.
  TCommandPair const pairs[] = {{-1, 5}, {10, 1}, {77, 0}, {10, 0}, {12, 0}, {0, 0}};
  char const* title = "Tools";
  TSpeedBarPresetMemento const preset{"Tools", &title, PosTop, 4, pairs};
  TManagerScope scope(TDockingSetupManager::Create(commands, 3, &preset, 1, nullptr));
  TDockingSetupManager& manager = *scope.Manager;
  EXPECT_EQ(commands[0].Id, 10) << "the table is sorted in place";
  EXPECT_EQ(commands[1].SubKey, 1);
  TConfig config("ToolBars", TConfig::M_None);
  manager.LoadDockableLayout(config, &preset, -1);
  // A preset has no field for a place at the edge, so the test sets one after loading and expects
  // it to reach the port.
  manager.FindItem("Tools")->PosEdge = TPoint(3, 0);

  TRecordingPort port;
  manager.RestoreDockableLayout(port);
  ASSERT_EQ(port.Inserted.size(), 1u);
  EXPECT_EQ(port.Inserted[0].Where, PosTop);
  EXPECT_EQ(port.Inserted[0].Point, TPoint(3, 0));
  EXPECT_TRUE(port.Inserted[0].InSlip);
  EXPECT_TRUE(manager.IsVisible("Tools"));
  auto* const bar = dynamic_cast<TDockableControlBar*>(manager.FindDockable("Tools"));
  ASSERT_NE(bar, nullptr);
  std::vector<int> ids;
  // A separator reports id 0. The bar keeps the order of the pairs, not that of the sorted table.
  for (TGadget* g = bar->FirstGadget(); g; g = bar->NextGadget(*g)) {
    ids.push_back(g->GetId());
  }
  EXPECT_EQ(ids, (std::vector<int>{0, 10, 10, 12})) << "a separator, no gadget for 77";
  TGadget* const second = bar->NextGadget(*bar->FirstGadget());
  // This gadget came from the pair {10, 1}. The alternative command 99 shows that the sub key was
  // used in the lookup, as entry 10/0 has none.
  EXPECT_EQ(second->GetAltCommand(), 99);
  // The borders come from the preset's button size of 4.
  EXPECT_EQ(second->GetBorders().Left, 4);
  EXPECT_EQ(second->GetBorders().Bottom, 4);

  // Closing deletes the bar's window through the port, so bar and second must not be used from
  // here on.
  manager.Close(port, "Tools");
  EXPECT_EQ(port.Removed, 1);
  EXPECT_FALSE(manager.IsVisible("Tools"));
  manager.SaveDockableLayout(config);
  config.MoveToRoot();
  // The item lies directly below the root because the configuration stood there when the layout
  // was saved.
  ASSERT_NE(config.MoveDownIfExist("Item"), nullptr);
  // The default is the opposite of the expected value, so a value that was not written would fail
  // the test.
  EXPECT_FALSE(config.GetValue(true, "Visible"));
  EXPECT_EQ(config.GetValue(0L, "LocCurr"), static_cast<long>(PosTop));
  EXPECT_STREQ(config.GetValue("", "PosEdge").c_str(), "12,2") << "its last place";
  // Five pairs of 8 bytes. The pair for 77 is kept although it gave no gadget, so saving does not
  // lose commands that the table does not know.
  EXPECT_EQ(config.GetBinarySize("Commands"), 40);
  config.MoveToRoot();

  manager.Show(port, "Tools");
  ASSERT_EQ(port.Inserted.size(), 2u);
  EXPECT_EQ(port.Inserted[1].Point, TPoint(12, 2)) << "shown again where it was";
  manager.ToggleDisplay(port, "Tools");
  EXPECT_FALSE(manager.IsVisible("Tools"));
  EXPECT_EQ(port.Removed, 2);
}

// Restoring must hand bars over in a fixed order, since where a bar ends up can depend on those
// already there. The places are chosen so that list order and expected order differ.
TEST(DockingSetupTest, BarsGoInByLocationAndAtTheRightAndBottomEdgesByTheirPlaces) {
  struct TCase {
    char const* Name;
    EAbsolutePosition Where;
    TPoint Edge;
  };
  // In list order; the harbour must receive them sorted.
  TCase const cases[] = {
      {"r1", PosRight, {10, 5}},  {"t1", PosTop, {40, 0}},     {"r2", PosRight, {2, 9}},
      {"b1", PosBottom, {0, 30}}, {"b2", PosBottom, {50, 10}}, {"f", PosNone, {-1, -1}},
      {"r3", PosRight, {2, 3}},   {"t2", PosTop, {0, 0}},      {"l", PosLeft, {0, 0}}};
  std::vector<TSpeedBarPresetMemento> presets;
  TCommandPair const none[] = {{0, 0}};
  for (TCase const& c : cases) {
    presets.push_back({c.Name, nullptr, c.Where, 0, none});
  }
  TManagerScope scope(TDockingSetupManager::Create(nullptr, 0, presets.data(),
                                                   static_cast<int>(presets.size()), nullptr));
  TConfig config("ToolBars", TConfig::M_None);
  scope.Manager->LoadDockableLayout(config, presets.data(), -1);
  for (TCase const& c : cases) {
    // Set after loading, because a preset gives just the edge and not the place along it.
    scope.Manager->FindItem(c.Name)->PosEdge = c.Edge;
  }
  TRecordingPort port;
  scope.Manager->RestoreDockableLayout(port);
  std::vector<std::string> order;
  for (auto const& insert : port.Inserted) {
    for (TCase const& c : cases) {
      // Finds the name that belongs to a recorded call by edge and place. The floating bar is
      // matched by its location alone, as its point is not an edge place.
      if (c.Where == insert.Where && (c.Where == PosNone || c.Edge == insert.Point)) {
        order.push_back(c.Name);
      }
    }
  }
  // Right bars go by x and then y: (2, 3), (2, 9), (10, 5). Bottom bars go by y, so 10 comes
  // before 30. The top bars are not sorted by place: t1 at x 40 stays ahead of t2 at 0.
  EXPECT_EQ(order, (std::vector<std::string>{"f", "l", "r3", "r2", "r1", "t1", "t2", "b2", "b1"}))
      << "equal places keep the list's order";
  // The recording port owns no windows, so the test has to delete the bars it was given.
  for (TCase const& c : cases) {
    delete scope.Manager->FindDockable(c.Name)->GetWindow();
  }
}

TEST(DockingSetupTest, GadgetActionsGoToTheCallbackAndTheManagerLeavesTheThread) {
  // Static so that the callback can reach it without a capture. It is emptied first because it
  // would keep its contents if the test ran again in the same process.
  static std::vector<int> actions;
  actions.clear();
  auto* manager = TDockingSetupManager::Create(nullptr, 0, nullptr, 0,
                                               [](EGadgetAction action, TGadget*, int id) {
                                                 // Packs both arguments into one number: action 1
                                                 // with id 5 gives 1005.
                                                 actions.push_back(action * 1000 + id);
                                                 return 7;
                                               });
  // The callback's result is passed back to the caller unchanged; without a callback the answer is
  // 0, as checked below.
  EXPECT_EQ(manager->OnGadgetAction(GadgetRemoved, nullptr, 5), 7);
  EXPECT_EQ(actions, (std::vector<int>{1005}));
  delete manager;
  // The destructor clears the thread's entry, so a new manager can be created afterwards.
  EXPECT_EQ(GetFramesThreadState()->DockingSetupManager, nullptr);
  TManagerScope none(TDockingSetupManager::Create(nullptr, 0, nullptr, 0, nullptr));
  EXPECT_EQ(none.Manager->OnGadgetAction(GadgetCreated, nullptr, 5), 0);
}

// A decorated MDI frame with its harbour, shown.
TDecoratedMDIFrame* NewFrame() {
  auto* const client = new TMDIClient;
  auto* const frame = new TDecoratedMDIFrame("Speed bars", TResId(0), *client);
  frame->GetAttr().X = 40;
  frame->GetAttr().Y = 30;
  frame->GetAttr().W = 700;
  frame->GetAttr().H = 500;
  // EXPECT and not ASSERT, because ASSERT may not be used in a function that returns a value.
  EXPECT_TRUE(frame->Create());
  ::ShowWindow(frame->GetHandle(), SW_SHOWNORMAL);
  UvelleTest::Pump();
  return frame;
}

// The same entry with bitmap resource 0 in place of 1, for the bars that are shown in a real
// frame.
TPublicCommandId Glyphless(int id) {
  TPublicCommandId command = Button(id, 0);
  command.Bitmap.ResId = 0;
  return command;
}

// Goes through a whole session: load, restore, move, close and show bars, save, lose the frame,
// and start again from what was saved. The second frame must show the bars exactly where the first
// one had them.
TEST(DockingSetupHarbourTest, BarsFollowTheUsersMovesAndCloseAndComeBackWhereTheyWere) {
  // The cascade's position outlasts a frame, so without the reset the place of the first floating
  // bar would depend on earlier tests.
  THarbor::ResetFloatingCascade();
  TPublicCommandId commands[] = {Glyphless(10), Glyphless(11), Glyphless(12)};
  TCommandPair const topPairs[] = {{10, 0}, {11, 0}, {0, 0}};
  TCommandPair const leftPairs[] = {{11, 0}, {-1, 6}, {12, 0}, {0, 0}};
  TCommandPair const floatPairs[] = {{10, 0}, {12, 0}, {0, 0}};
  char const* topTitle = "Top";
  char const* leftTitle = "Left";
  char const* floatTitle = "Float";
  TSpeedBarPresetMemento const presets[] = {{"Top", &topTitle, PosTop, 2, topPairs},
                                            {"Left", &leftTitle, PosLeft, 2, leftPairs},
                                            {"Float", &floatTitle, PosNone, 2, floatPairs}};
  TManagerScope scope(TDockingSetupManager::Create(commands, 3, presets, 3, nullptr));
  TDockingSetupManager& manager = *scope.Manager;
  TConfig config("ToolBars", TConfig::M_None);
  manager.LoadDockableLayout(config, presets, -1);
  TDecoratedMDIFrame* frame = NewFrame();
  THarbor* harbor = frame->GetHarbor();
  ASSERT_NE(harbor, nullptr);
  // Restoring through the frame also ties the manager to the frame's harbour, which is what lets
  // it follow moves and closes made there.
  manager.RestoreDockableLayout(frame);
  UvelleTest::Pump();
  EXPECT_EQ(harbor->GetDockingSetupManager(), &manager);
  EXPECT_EQ(harbor->GetControlBars().GetCount(), 3);
  TDockable* const top = manager.FindDockable("Top");
  TDockable* const left = manager.FindDockable("Left");
  TDockable* const floating = manager.FindDockable("Float");
  ASSERT_TRUE(top && left && floating);
  EXPECT_EQ(top->GetWindow()->GetParentO(), harbor->GetEdgeSlip(PosTop));
  EXPECT_EQ(left->GetWindow()->GetParentO(), harbor->GetEdgeSlip(PosLeft));
  auto* slip = dynamic_cast<TFloatingSlip*>(floating->GetWindow()->GetParentO());
  ASSERT_NE(slip, nullptr);
  EXPECT_EQ(slip->GetWindowRect().TopLeft(), TPoint(50, 100)) << "an unset place cascades";

  // The user takes the left bar to the bottom and the floating one aside.
  TPoint const leftOrigin = PlaceOf(*harbor, left).Edge;
  TPoint const origin(0, 0);
  // Leaving an edge records the old edge and the place there in the bar's item, so LocLast and
  // PosEdge speak of the left edge while the bar itself lies at the bottom.
  harbor->MoveDockable(*left, PosBottom, &origin, true);
  slip->MoveWindow(300, 240, slip->GetWindowRect().Width(), slip->GetWindowRect().Height(), true);
  UvelleTest::Pump();
  auto* const leftItem = manager.FindItem("Left");
  EXPECT_EQ(leftItem->LocLast, PosLeft);
  EXPECT_EQ(leftItem->PosEdge, leftOrigin) << "its place at the edge it left";
  EXPECT_EQ(left->GetLocation(), PosBottom);

  // Its close box closes the floating bar, which remembers where it was.
  TRect const floatRect = slip->GetWindowRect();
  ::SendMessageA(slip->GetHandle(), WM_CLOSE, 0, 0);
  UvelleTest::Pump();
  EXPECT_FALSE(manager.IsVisible("Float"));
  EXPECT_EQ(manager.FindItem("Float")->PosDesk, floatRect);
  EXPECT_EQ(harbor->GetControlBars().GetCount(), 2);
  // Showing builds a new bar, since the old one went when it was closed. The pointer in floating
  // is stale by now, so the bar is looked up by name again.
  manager.Show(*harbor, "Float");
  UvelleTest::Pump();
  ASSERT_TRUE(manager.IsVisible("Float"));
  EXPECT_EQ(PlaceOf(*harbor, manager.FindDockable("Float")).Desk, floatRect)
      << "shown again where it was closed";

  manager.ToggleDisplay(*harbor, "Top");
  UvelleTest::Pump();
  EXPECT_FALSE(manager.IsVisible("Top"));
  EXPECT_EQ(harbor->GetControlBars().GetCount(), 2);
  manager.ToggleDisplay(*harbor, "Top");
  UvelleTest::Pump();
  EXPECT_TRUE(manager.IsVisible("Top"));
  EXPECT_EQ(manager.FindDockable("Top")->GetLocation(), PosTop);

  // Along its row, away from the start.
  TPoint const along(120, 0);
  harbor->MoveDockable(*manager.FindDockable("Top"), PosTop, &along, true);
  UvelleTest::Pump();
  // The exact place is left to the layout of the row. It is enough that the bar lies clearly away
  // from the start, so that coming back to 0 would be noticed after the restart.
  ASSERT_GT(PlaceOf(*harbor, manager.FindDockable("Top")).Edge.x, 60);
  std::vector<TPlace> before;
  for (char const* name : {"Top", "Left", "Float"}) {
    before.push_back(PlaceOf(*harbor, manager.FindDockable(name)));
  }
  manager.SaveDockableLayout(config);
  // The application quits: closing the frame closes no bar in the layout.
  manager.FreezePlaces(true);
  // Takes the bars down with it. As the places are frozen, the manager must not treat this as the
  // user closing them.
  delete frame;
  UvelleTest::Pump();
  EXPECT_EQ(manager.FindDockable("Top"), nullptr) << "no bar is reached once it is gone";
  // Saves a second time with no bars left, which must still write them as visible; otherwise the
  // next start would come up without them.
  manager.SaveDockableLayout(config);
  config.MoveToRoot();
  for (char const* item : {"Item", "Item1", "Item2"}) {
    ASSERT_NE(config.MoveDownIfExist(item), nullptr);
    EXPECT_TRUE(config.GetValue(false, "Visible")) << item;
    config.MoveToRoot();
  }

  // The next start.
  manager.FreezePlaces(false);
  THarbor::ResetFloatingCascade();
  // Reads back what was just saved; the presets are passed again, but the stored places win over
  // them.
  manager.LoadDockableLayout(config, presets, -1);
  frame = NewFrame();
  harbor = frame->GetHarbor();
  manager.RestoreDockableLayout(frame);
  UvelleTest::Pump();
  std::vector<TPlace> after;
  for (char const* name : {"Top", "Left", "Float"}) {
    after.push_back(PlaceOf(*harbor, manager.FindDockable(name)));
  }
  // Compares location, edge point and floating rectangle of the three bars, which were collected
  // in the same order both times.
  EXPECT_EQ(after, before);

  // A manager that goes before its frame leaves the harbour; the bars it
  // made stay and may still be closed.
  TWindow* const toolSlip = manager.FindDockable("Float")->GetWindow()->GetParentO();
  delete scope.Manager;
  // Keeps the scope from deleting the manager again. The reference named manager is dead from here
  // on, which is why the slip was looked up beforehand.
  scope.Manager = nullptr;
  EXPECT_EQ(harbor->GetDockingSetupManager(), nullptr);
  ::SendMessageA(toolSlip->GetHandle(), WM_CLOSE, 0, 0);
  UvelleTest::Pump();
  // The floating bar could be closed without a manager, which leaves the two bars at the edges.
  EXPECT_EQ(harbor->GetControlBars().GetCount(), 2);
  delete frame;
  UvelleTest::Pump();
}

} // namespace
