/*
 * Checks how button gadgets on a control bar answer presses, enablers, callbacks and requests for
 * a tip, judged by their state and by the commands the host window received. The fixture makes the
 * host and an uncreated bar; a test adds its buttons, calls Create to have them laid out, and then
 * acts on them. Click and the drags call the bar's mouse handlers directly, while the first test
 * drives the mouse itself. TEnablingHost answers the enablers for a few fixed ids, so a test picks
 * a behaviour by the id it gives its button.
 */
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TControlBar.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/menus/TTooltip.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace UvelleTest;

// A host whose enable handlers disable command 7 and put it down.
class TEnablingHost : public THost {
public:
  void EvCommandEnable(TCommandEnabler& enabler) override {
    if (enabler.GetId() == 7) {
      enabler.Enable(false);
      enabler.SetCheck(true);
      return;
    }
    if (enabler.GetId() == 14) {
      enabler.SetText("fourteen's tip");
      return;
    }
    if (enabler.GetId() == 8) {
      // The indeterminate state can be set only through the enabler made for button gadgets.
      // Another kind of enabler for command 8 is left as it is.
      if (auto* const button = dynamic_cast<TButtonGadgetEnabler*>(&enabler)) {
        button->SetCheck(TButtonGadget::Indeterminate);
      }
      return;
    }
    THost::EvCommandEnable(enabler);
  }
};

class ButtonGadgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The host must exist before the bar, which takes it as its parent. The bar itself is not
    // created here, so that each test can insert its gadgets first.
    ASSERT_TRUE(Host.Create());
    SetForegroundWindow(Host.GetHandle());
    Bar = new TControlBar(&Host);
    Bar->GetAttr().W = 380;
  }
  void TearDown() override {
    ReleaseInput();
    RestoreApp();
  }
  TButtonGadget* Add(int id, TButtonGadget::TType type,
                     TButtonGadget::TState state = TButtonGadget::Up) {
    auto* const button = new TButtonGadget(0, id, type, true, state);
    button->SetText("Go");
    Bar->InsertGadget(*button);
    return button;
  }
  void Create() {
    // Click aims at the middle of a gadget's bounds, so a gadget that is to be clicked has to be
    // in the bar before this lays it out.
    ASSERT_TRUE(Bar->Create());
    PumpFor(20);
  }
  // A press and release through the bar at points of the button.
  void Click(TGadget& gadget, bool right = false, TPoint const* releaseAt = nullptr) {
    TPoint down = gadget.GetBounds().CenterPoint();
    // Without releaseAt the button is released where it was pressed.
    TPoint up = releaseAt ? *releaseAt : down;
    if (right) {
      Bar->EvRButtonDown(0, down);
      Bar->EvRButtonUp(0, up);
    } else {
      Bar->EvLButtonDown(0, down);
      Bar->EvLButtonUp(0, up);
    }
    // Gives the command time to reach the host before the caller counts it.
    PumpFor(20);
  }
  TEnablingHost Host;
  TControlBar* Bar = nullptr;
};

TEST_F(ButtonGadgetTest, AClickWithTheMouseSendsTheCommandToTheWindowsOwner) {
  TButtonGadget* const button = Add(101, TButtonGadget::Command);
  Create();
  TPoint centre = button->GetBounds().CenterPoint();
  // The bounds are in the bar's client coordinates, but the mouse is moved in screen coordinates.
  Bar->ClientToScreen(centre);
  MoveMouseTo(centre);
  LeftButton(true);
  EXPECT_TRUE(button->IsPressed());
  LeftButton(false);
  // The wait ends as soon as the command has come and gives up after a second; the count is
  // checked again below so that giving up fails the test.
  PumpUntil([&] { return Host.CountCommands(101) == 1; }, 1000);
  EXPECT_EQ(1, Host.CountCommands(101));
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonGadgetTest, AnExclusiveButtonAlreadyDownStaysDownAndStillSends) {
  TButtonGadget* const a = Add(1, TButtonGadget::Exclusive, TButtonGadget::Down);
  TButtonGadget* const b = Add(2, TButtonGadget::Exclusive);
  TButtonGadget* const c = Add(3, TButtonGadget::Exclusive);
  // Splits the buttons into two groups, a to c and d alone, so b has to stay down when d is
  // pressed later.
  Bar->InsertGadget(*new TSeparatorGadget);
  TButtonGadget* const d = Add(4, TButtonGadget::Exclusive);
  Create();
  Click(*b);
  EXPECT_EQ(TButtonGadget::Up, a->GetButtonState());
  EXPECT_EQ(TButtonGadget::Down, b->GetButtonState());
  Click(*b);
  EXPECT_EQ(TButtonGadget::Down, b->GetButtonState());
  EXPECT_EQ(2, Host.CountCommands(2));
  Click(*d);
  EXPECT_EQ(TButtonGadget::Down, b->GetButtonState()) << "the separator ends the group";
  EXPECT_EQ(TButtonGadget::Down, d->GetButtonState());
  EXPECT_EQ(TButtonGadget::Up, c->GetButtonState());
}

TEST_F(ButtonGadgetTest, TogglesAndSemiExclusiveButtonsFlip) {
  TButtonGadget* const toggle = Add(5, TButtonGadget::NonExclusive);
  TButtonGadget* const semi = Add(6, TButtonGadget::SemiExclusive);
  Create();
  Click(*toggle);
  EXPECT_EQ(TButtonGadget::Down, toggle->GetButtonState());
  Click(*toggle);
  EXPECT_EQ(TButtonGadget::Up, toggle->GetButtonState());
  // Set by hand, since clicking takes this button only between up and down.
  toggle->SetButtonState(TButtonGadget::Indeterminate);
  Click(*toggle);
  EXPECT_EQ(TButtonGadget::Up, toggle->GetButtonState()) << "indeterminate goes up";
  // Each of the three clicks sent, whether it put the button down or raised it.
  EXPECT_EQ(3, Host.CountCommands(5));
  Click(*semi);
  EXPECT_EQ(TButtonGadget::Down, semi->GetButtonState());
  Click(*semi);
  EXPECT_EQ(TButtonGadget::Up, semi->GetButtonState());
  EXPECT_EQ(1, Host.CountCommands(6)) << "a semi-exclusive button sends only going down";
}

TEST_F(ButtonGadgetTest, DraggingOutCancelsAndDraggingBackInSends) {
  TButtonGadget* const button = Add(9, TButtonGadget::Command);
  Create();
  TPoint centre = button->GetBounds().CenterPoint();
  TPoint outside(button->GetBounds().right + 40, centre.y);
  Bar->EvLButtonDown(0, centre);
  // The pressed look follows the moves and does not wait for the release: it goes with the move
  // out and returns with the move back in.
  Bar->EvMouseMove(MK_LBUTTON, outside);
  EXPECT_FALSE(button->IsPressed());
  Bar->EvLButtonUp(0, outside);
  PumpFor(20);
  EXPECT_EQ(0, Host.CountCommands(9));
  Bar->EvLButtonDown(0, centre);
  Bar->EvMouseMove(MK_LBUTTON, outside);
  Bar->EvMouseMove(MK_LBUTTON, centre);
  EXPECT_TRUE(button->IsPressed());
  Bar->EvLButtonUp(0, centre);
  PumpFor(20);
  EXPECT_EQ(1, Host.CountCommands(9));
}

TEST_F(ButtonGadgetTest, TheRightButtonSendsTheAltCommand) {
  TButtonGadget* const button = Add(10, TButtonGadget::Command);
  Create();
  Click(*button, true);
  EXPECT_EQ(1, Host.CountCommands(10)) << "AltCommand is the id until set";
  button->SetAltCommand(11);
  Click(*button, true);
  Click(*button);
  // Command 10 ends at two: the right click before the change and the left click after it. The
  // right click in between sent 11.
  EXPECT_EQ(1, Host.CountCommands(11));
  EXPECT_EQ(2, Host.CountCommands(10));
}

TEST_F(ButtonGadgetTest, EnablersAtIdleDisableCheckAndMarkIndeterminate) {
  TButtonGadget* const seven = Add(7, TButtonGadget::NonExclusive);
  TButtonGadget* const eight = Add(8, TButtonGadget::NonExclusive);
  Create();
  // One idle call brings the host's answers into both buttons, so their states can be read without
  // pumping messages.
  Bar->OnIdle();
  EXPECT_FALSE(seven->GetEnabled());
  EXPECT_EQ(TButtonGadget::Down, seven->GetButtonState());
  EXPECT_EQ(TButtonGadget::Indeterminate, eight->GetButtonState());
  Click(*seven);
  EXPECT_EQ(0, Host.CountCommands(7)) << "a disabled button takes no press";
}

// What the callback returns when told to execute: true means that it did the work and no command
// goes to the host, false lets the command go there as well.
bool gDeclines = true;
// The id plus the cookie of the last execution, so that one number shows both arrived: 12 + 1000 =
// 1012.
int gExecuted = 0;
bool Callback(LONG_PTR cookie, int id, EMenuOpcode opcode, void*, TSpeedMenuEnabler* enabler,
              TSpeedMenu*) {
  if (opcode == MenuExecute) {
    gExecuted = id + static_cast<int>(cookie);
    return gDeclines;
  }
  // The text is handed back through the enabler, so a call without one has nowhere to put it.
  if (opcode == 6 && enabler) {
    enabler->SetText("tip of 12");
  }
  return false;
}
TSpeedMenuGerm const kGerms[] = {{12, nullptr, "twelve", 0, 0, nullptr, nullptr},
                                 {0, nullptr, nullptr, 0, 0, nullptr, nullptr}};

TEST_F(ButtonGadgetTest, ACallbackThatExecutesTheCommandPostsNothing) {
  auto* const button = TButtonGadget::NewCommandButton(0, 12, &Callback, kGerms, 1000);
  button->SetText("Cb");
  Bar->InsertGadget(*button);
  Create();
  Click(*button);
  EXPECT_EQ(1012, gExecuted);
  EXPECT_EQ(0, Host.CountCommands(12));
  gDeclines = false;
  Click(*button);
  EXPECT_EQ(1, Host.CountCommands(12));
  // The flag is global and outlives this test, so it goes back to its starting value.
  gDeclines = true;
  TString<char> tip;
  EXPECT_TRUE(button->GetToolTipText(&tip));
  EXPECT_STREQ("tip of 12", tip.c_str());
  // A button without a callback has no text of its own to give.
  EXPECT_FALSE(Add(13, TButtonGadget::Command)->GetToolTipText(&tip));
}

// What a tooltip asks the bar for a tool, as its notification asks.
std::string TipOf(TControlBar& bar, int id) {
  TTooltipText record;
  record.hdr.hwndFrom = nullptr;
  record.hdr.idFrom = static_cast<UINT_PTR>(id);
  record.hdr.code = TTN_NEEDTEXTA;
  // SendMessage returns only after the bar has handled the notification, so the answer is already
  // in the record.
  SendMessageA(bar.GetHandle(), WM_NOTIFY, static_cast<WPARAM>(id),
               reinterpret_cast<LPARAM>(&record));
  return record.szText;
}

TEST_F(ButtonGadgetTest, TipsComeFromTheButtonsCallbackOrElseFromTheCommandsEnabler) {
  auto* const bound = TButtonGadget::NewCommandButton(0, 12, &Callback, kGerms, 0);
  bound->SetText("Cb");
  Bar->InsertGadget(*bound);
  // TEnablingHost has a text for 14; 15 falls through to THost, which gives none.
  Add(14, TButtonGadget::Command);
  Add(15, TButtonGadget::Command);
  Create();
  EXPECT_EQ("tip of 12", TipOf(*Bar, 12));
  EXPECT_EQ("fourteen's tip", TipOf(*Bar, 14)) << "the owner's enable handler supplies it";
  EXPECT_EQ("", TipOf(*Bar, 15)) << "nobody has a tip for it";
}

TEST_F(ButtonGadgetTest, APatternButtonShowsTheCellOfItsStateAndNoHotCellRightAfterAClick) {
  ASSERT_NE(GraphicsTest::TestResources(), nullptr);
  GraphicsTest::TCommonRscScope scope(GraphicsTest::TestResources());
  // Cells: normal 0, down 1, hot 2, disabled 3; no pressed cell.
  auto* const button =
      new TButtonGadgetEx(TBitmapPattern{TResId(300), 0x0F}, 20, TButtonGadget::NonExclusive);
  Bar->InsertGadget(*button);
  // The pointer away from the bar: only the moves below reach the button.
  TPoint below(200, 250);
  Host.ClientToScreen(below);
  MoveMouseTo(below);
  Create();
  TPoint centre = button->GetBounds().CenterPoint();
  // Still over the bar, two pixels from its right edge, but off the button, so a move there ends
  // the hot state.
  TPoint away(Bar->GetClientRect().right - 2, centre.y);
  EXPECT_EQ(0, button->CurrentCell());
  Bar->EvMouseMove(0, centre);
  EXPECT_EQ(2, button->CurrentCell()) << "hot under the mouse";
  Bar->EvLButtonDown(0, centre);
  EXPECT_EQ(1, button->CurrentCell()) << "pressed while up: the down cell";
  Bar->EvLButtonUp(0, centre);
  EXPECT_EQ(TButtonGadget::Down, button->GetButtonState());
  EXPECT_EQ(1, button->CurrentCell()) << "down, and not hot right after the click";
  // The pointer has not left since the first click, so hot stays off here too. A held button shows
  // the look of the state it is about to take: cell 1 when it was up, cell 0 when it was down.
  Bar->EvLButtonDown(0, centre);
  EXPECT_EQ(0, button->CurrentCell()) << "pressed while down: the normal cell";
  Bar->EvLButtonUp(0, centre);
  EXPECT_EQ(0, button->CurrentCell());
  Bar->EvMouseMove(0, away);
  Bar->EvMouseMove(0, centre);
  EXPECT_EQ(2, button->CurrentCell()) << "hot again once the mouse came back";
  button->SetEnabled(false);
  EXPECT_EQ(3, button->CurrentCell());
  PumpFor(20);
}

} // namespace
