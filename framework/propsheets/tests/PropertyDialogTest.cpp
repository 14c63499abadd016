/*
 * Runs real property sheets and wizards and checks their layout, page changes, keyboard handling
 * and closing. A test builds the dialog, registers a callback with AnswerWhenShown and then calls
 * Execute, which blocks in the dialog's loop; the callback does the checks from inside that loop
 * and must end the dialog, or Execute would not return. The pages and dialogs defined here write
 * their calls to gEvents, so a test can compare which hooks ran and in what order. What needs the
 * closed dialog is checked after Execute.
 */
#include "framework/propsheets/PropertyDialog.h"
#include "framework/propsheets/Wizard.h"

#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessages.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/LoopTestSupport.h"
#include "framework/window/tests/TestInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Ids of dialog resources, which the classes below load from the module that GetDefModule answers.
enum : int {
  kSheet = 520,
  kLargePage = 521,
  kSmallPage = 522,
  kWizardNoOk = 524,
  kWizardOk = 525,
  kPicturePage = 526,
};

// The call log shared by pages, sheets and wizards. SetUp empties it for each test, and tests
// clear it again just before the action whose calls they compare.
std::vector<std::string> gEvents;

// A page that logs its hooks under its own name and can be told to refuse closing, to refuse being
// left, or to throw when left. The switches are public so that a test can change them while the
// sheet is open.
class TPage : public PropertyPage {
public:
  TPage(char const* name, int resourceId, bool canClose = true)
      : PropertyPage(resourceId, GetDefModule()), Name(name), CanClose(canClose) {}
  bool CanPageClose() override {
    gEvents.push_back(Name + ".CanPageClose");
    return CanClose;
  }
  void AfterCantClose() override { gEvents.push_back(Name + ".AfterCantClose"); }
  bool SaveData() override {
    gEvents.push_back(Name + ".SaveData");
    return PropertyPage::SaveData();
  }
  bool BeforeLeaving() override {
    gEvents.push_back(Name + ".BeforeLeaving");
    // The call is logged before the throw, so a test can see that the hook was reached even though
    // it failed.
    if (FailsToLeave) {
      throw std::runtime_error("leaving failed");
    }
    return Leave;
  }
  void CmHelpHere() { gEvents.push_back(Name + ".Help"); }

  std::string Name;
  bool CanClose;
  bool Leave = true;
  bool FailsToLeave = false;

  DECLARE_RESPONSE_TABLE(TPage);
};

DEFINE_RESPONSE_TABLE1(TPage, PropertyPage)
EV_COMMAND(20014, CmHelpHere), END_RESPONSE_TABLE;

// Logs the index it is asked about and always agrees, so any refused change in these tests comes
// from elsewhere, such as the page's Leave switch.
class TSheet : public PropertyDialog {
public:
  explicit TSheet(Tab::Style style = Tab::SingleHeight)
      : PropertyDialog(nullptr, kSheet, style, GetDefModule()) {}
  bool BeforeLeaving(int index) override {
    gEvents.push_back("sheet.BeforeLeaving " + std::to_string(index));
    return true;
  }
};

// Picks out the window that AnswerWhenShown waits for. A window that belongs to another class
// gives a null cast and is passed over; a wizard would match too, since it derives from
// PropertyDialog.
bool IsSheet(HWND window) {
  return dynamic_cast<PropertyDialog*>(GetWindowPtr(window)) != nullptr;
}

// A rectangle is two points laid out one after the other, so MapWindowPoints can turn both corners
// from screen to parent coordinates in one call.
TRect RectIn(HWND parent, HWND child) {
  TRect rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void Tap(WORD key) {
  UvelleTest::SendKey(key, true);
  UvelleTest::SendKey(key, false);
}

// A button's click notification, as the button sends it.
void Click(HWND window, int id) {
  // Sent, not posted: the command has been handled when this returns, so the caller can check its
  // effect on the next line.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

void Command(HWND window, int id) {
  // Posted, unlike Click: the callback can return before the loop handles the command. The tests
  // use it for the command that closes the dialog, so that the window is not destroyed beneath the
  // running callback.
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

class PropertyDialogTest : public ::testing::Test {
protected:
  void SetUp() override { gEvents.clear(); }
  // Runs after a failed assertion as well, so a key that a test left pressed does not carry over
  // into the next one.
  void TearDown() override { UvelleTest::ReleaseInput(); }
};

// No window is made here: entries, page links and the open page must already be right on the
// objects alone.
TEST_F(PropertyDialogTest, AddAppendsWithTheImageIndexAndTheOpenPageIsCurrentBeforeCreation) {
  TSheet sheet;
  EXPECT_TRUE(sheet.Add("&First", new TPage("a", kLargePage), 5));
  EXPECT_TRUE(sheet.Add("&Second", new TPage("b", kSmallPage), 0));
  ASSERT_EQ(sheet.GetEntryCount(), 2);
  EXPECT_EQ(sheet.GetTabControl()->GetEntry(0).ImageIndex, 5);
  EXPECT_EQ(sheet.GetTabControl()->GetEntry(1).ImageIndex, 0);
  EXPECT_EQ(sheet.GetPageRef(1)->ThisTab(), 1);
  EXPECT_EQ(sheet.GetPageRef(1)->GetPropertyDialog(), &sheet);
  sheet.SetOpenPage(1);
  EXPECT_EQ(sheet.GetCurrPage(), 1);
  // Starting from 0 proves that FindPage itself writes -1 when no page has the id.
  int index = 0;
  EXPECT_EQ(sheet.FindPage(4711, &index), nullptr);
  EXPECT_EQ(index, -1);
}

// The page area fits the larger page; the control row stands below the
// strip, centred in the dialog; the open page is shown, the others hidden.
TEST_F(PropertyDialogTest, LayoutFitsTheLargestPageAndCentresTheControlRow) {
  TSheet sheet;
  auto* const large = new TPage("a", kLargePage);
  auto* const small = new TPage("b", kSmallPage);
  // Centring is switched off so that the small page's place in the larger area can be checked by
  // its distance from the top left corner.
  small->CenterInPropertyPage(false, false);
  sheet.Add("&Large", large);
  sheet.Add("&Small", small);
  sheet.SetOpenPage(1);
  // Capturing by reference is sound because Execute, further down, blocks until the dialog ends,
  // and the locals outlive that call.
  UvelleTest::AnswerWhenShown(IsSheet, [&](HWND box) {
    EXPECT_EQ(sheet.GetCurrPage(), 1);
    EXPECT_FALSE(IsWindowVisible(large->GetHandle()));
    EXPECT_TRUE(IsWindowVisible(small->GetHandle()));
    EXPECT_EQ(PropertyDialog::GetLiveTabCount(), 1);
    EXPECT_TRUE(PropertyDialog::IsKeyboardHookInstalled());
    PropertyTab* const strip = sheet.GetTabControl();
    TRect const stripRect = RectIn(box, strip->GetHandle());
    TRect const pageRect = strip->GetPageRect();
    TRect largeContent;
    GetWindowRect(GetDlgItem(large->GetHandle(), 102), &largeContent);
    EXPECT_GE(pageRect.Width(), largeContent.Width());
    TRect const ok = RectIn(box, GetDlgItem(box, IDOK));
    TRect const help = RectIn(box, GetDlgItem(box, 20014));
    EXPECT_GT(ok.top, stripRect.bottom);
    TRect client;
    GetClientRect(box, &client);
    // The margin left of OK is compared with the margin right of Help. The client area starts at
    // 0, so client.right is its width; 2 pixels are allowed for rounding.
    EXPECT_LE(std::abs(ok.left - (client.right - help.right)), 2) << "the row is centred";
    // The smaller page keeps to the top left.
    TRect const edit = RectIn(small->GetHandle(), GetDlgItem(small->GetHandle(), 110));
    EXPECT_LT(edit.left, 20);
    EXPECT_LT(edit.top, 20);
    Command(box, IDCANCEL);
  });
  EXPECT_EQ(sheet.Execute(), IDCANCEL);
  EXPECT_TRUE(UvelleTest::Answered());
  // Both the count and the keyboard hook must go with the sheet, as the hook is expected only
  // while a tab strip lives.
  EXPECT_EQ(PropertyDialog::GetLiveTabCount(), 0);
  EXPECT_FALSE(PropertyDialog::IsKeyboardHookInstalled());
}

// Closing takes two passes: all pages are asked first, and saving starts only when none refused.
// With b refusing, a must not have saved although it agreed.
TEST_F(PropertyDialogTest, OkClosesOnlyWhenEveryPageCanCloseAndHasSaved) {
  TSheet sheet;
  auto* const first = new TPage("a", kLargePage);
  auto* const second = new TPage("b", kSmallPage, false);
  sheet.Add("&A", first);
  sheet.Add("&B", second);
  UvelleTest::AnswerWhenShown(IsSheet, [&](HWND box) {
    // Sent so that the refusal is complete, and its calls logged, before the next line looks at
    // the window.
    SendMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindow(box)) << "a page refused";
    EXPECT_EQ(gEvents,
              (std::vector<std::string>{"a.CanPageClose", "b.CanPageClose", "b.AfterCantClose"}));
    gEvents.clear();
    second->CanClose = true;
    Command(box, IDOK);
  });
  EXPECT_EQ(sheet.Execute(), IDOK);
  // Only the first four calls are fixed here, as closing may log more after them; the assertion
  // also keeps the range below within the vector.
  ASSERT_GE(gEvents.size(), 4u);
  EXPECT_EQ(
      std::vector<std::string>(gEvents.begin(), gEvents.begin() + 4),
      (std::vector<std::string>{"a.CanPageClose", "b.CanPageClose", "a.SaveData", "b.SaveData"}));
}

// The dialog's refresh reaches every page through the strip, the hidden
// ones too, as a caller holding only a window pointer asks for it.
TEST_F(PropertyDialogTest, UpdateControlsRefreshesEveryPageShownOrNot) {
  // Logs transfers towards the controls only, so that data read back from them does not disturb
  // the comparison.
  class TCountingPage : public TPage {
  public:
    using TPage::TPage;
    void TransferData(TTransferDirection direction) override {
      if (direction == tdSetData)
        gEvents.push_back(Name + ".SetData");
      TPage::TransferData(direction);
    }
  };
  TSheet sheet;
  sheet.Add("&A", new TCountingPage("a", kLargePage));
  sheet.Add("&B", new TCountingPage("b", kSmallPage));
  UvelleTest::AnswerWhenShown(IsSheet, [&](HWND box) {
    gEvents.clear();
    // The call goes through the base class on purpose: it has to reach the dialog's behaviour by
    // virtual dispatch, not by the static type.
    static_cast<TWindow&>(sheet).UpdateControls();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"a.SetData", "b.SetData"}));
    Command(box, IDCANCEL);
  });
  EXPECT_EQ(sheet.Execute(), IDCANCEL);
  EXPECT_TRUE(UvelleTest::Answered());
}

// Every change asks both the dialog and the page that is left, the first
// change as much as the later ones; a refusal keeps the page.
TEST_F(PropertyDialogTest, EveryPageChangeAsksBeforeLeaving) {
  TSheet sheet;
  auto* const first = new TPage("a", kLargePage);
  sheet.Add("&A", first);
  sheet.Add("&B", new TPage("b", kSmallPage));
  sheet.Add("&C", new TPage("c", kSmallPage));
  UvelleTest::AnswerWhenShown(IsSheet, [&](HWND box) {
    gEvents.clear();
    EXPECT_TRUE(sheet.SelectTab(1));
    // The dialog is asked before the page, and the index it gets is the page to be shown, not the
    // one being left.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"sheet.BeforeLeaving 1", "a.BeforeLeaving"}));
    gEvents.clear();
    EXPECT_TRUE(sheet.SelectTab(0));
    first->Leave = false;
    gEvents.clear();
    // Page a refuses, so the current page stays 0, yet the dialog was still asked first.
    EXPECT_FALSE(sheet.SelectTab(2));
    EXPECT_EQ(sheet.GetCurrPage(), 0);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"sheet.BeforeLeaving 2", "a.BeforeLeaving"}));
    EXPECT_FALSE(sheet.SelectTab(-1));
    first->Leave = true;
    Command(box, IDCANCEL);
  });
  EXPECT_EQ(sheet.Execute(), IDCANCEL);
  EXPECT_TRUE(UvelleTest::Answered());
}

// Runs the steps one after the other, each from a timer once the loop that
// runs the sheet has handled what the step before typed.
void RunSteps(std::vector<std::function<void(HWND)>> steps, std::size_t next = 0) {
  if (next >= steps.size()) {
    return;
  }
  UvelleTest::AnswerWhenShown(IsSheet, [steps, next](HWND box) {
    steps[next](box);
    RunSteps(steps, next + 1);
  });
}

// As a person uses the keyboard: Ctrl+PageDown and Ctrl+PageUp switch pages,
// Alt with a tab's letter selects it, Tab goes from the strip into the page,
// and F1 on the strip is help for the page it shows.
TEST_F(PropertyDialogTest, KeysSwitchPagesAndMoveTheFocusAcrossTheStrip) {
  TSheet sheet;
  auto* const second = new TPage("b", kSmallPage);
  sheet.Add("&Alpha", new TPage("a", kLargePage));
  sheet.Add("&Beta", second);
  sheet.Add("&Gamma", new TPage("c", kSmallPage));
  // Declared outside the steps because the first one fills it and later ones use it.
  HWND strip = nullptr;
  RunSteps({
      [&](HWND box) {
        strip = sheet.GetTabControl()->GetHandle();
        SetForegroundWindow(box);
        SendMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(strip), 1);
        // Simulated keys are only queued at this point. Their effect can be seen once the loop has
        // taken them, so it is checked at the start of the following step.
        UvelleTest::SendKey(VK_CONTROL, true);
        Tap(VK_NEXT);
        UvelleTest::SendKey(VK_CONTROL, false);
      },
      [&](HWND) {
        EXPECT_EQ(sheet.GetCurrPage(), 1);
        // Two presses from page 1 go to page 0 and then past the start to page 2, the last one.
        UvelleTest::SendKey(VK_CONTROL, true);
        Tap(VK_PRIOR);
        Tap(VK_PRIOR);
        UvelleTest::SendKey(VK_CONTROL, false);
      },
      [&](HWND) {
        EXPECT_EQ(sheet.GetCurrPage(), 2) << "wraps round";
        UvelleTest::SendKey(VK_MENU, true);
        Tap('B');
        UvelleTest::SendKey(VK_MENU, false);
      },
      [&](HWND box) {
        EXPECT_EQ(sheet.GetCurrPage(), 1);
        // The focus is put back on the strip first, so that the Tab key has a known starting
        // point.
        SendMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(strip), 1);
        Tap(VK_TAB);
      },
      [&](HWND box) {
        // Control 110 belongs to the page now shown, so the focus has crossed from the strip into
        // page b.
        EXPECT_EQ(GetFocus(), GetDlgItem(second->GetHandle(), 110));
        gEvents.clear();
        // The help request is built by hand with the strip as its source. Help for the strip must
        // turn into the help command of the current page, which logs b.Help.
        HELPINFO help{};
        help.cbSize = sizeof help;
        help.iContextType = HELPINFO_WINDOW;
        help.iCtrlId = kPropertyTabId;
        help.hItemHandle = strip;
        SendMessageA(box, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
      },
      [&](HWND box) {
        EXPECT_EQ(gEvents, std::vector<std::string>{"b.Help"});
        Command(box, IDCANCEL);
      },
  });
  EXPECT_EQ(sheet.Execute(), IDCANCEL);
  EXPECT_TRUE(UvelleTest::Answered());
}

// A timer procedure gets no pointer to the test's data, so the window to cancel is handed over
// here.
HWND gSheetToCancel = nullptr;

void CALLBACK CancelSheet(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer repeats until it is killed; the id passed in is the one the system chose, as the timer
  // has no window.
  KillTimer(nullptr, timer);
  PostMessageA(gSheetToCancel, WM_COMMAND, IDCANCEL, 0);
}

// Ctrl+PageDown switches pages from inside the system's keyboard hook: page
// code that fails there must reach the sheet's loop, not unwind through the
// system's frames. The loop asks about it once and the sheet goes on.
TEST_F(PropertyDialogTest, APageThatFailsOnCtrlPageDownIsAskedAboutInTheSheetsLoop) {
  // The page throws when it is left. The expected course is one question, answered with Yes, after
  // which the sheet is still running and closes by the later cancel.
  TSheet sheet;
  auto* const first = new TPage("a", kLargePage);
  first->FailsToLeave = true;
  sheet.Add("&Alpha", first);
  sheet.Add("&Beta", new TPage("b", kSmallPage));
  UvelleTest::AnswerWhenShown(IsSheet, [&](HWND box) {
    SetForegroundWindow(box);
    SendMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(sheet.GetTabControl()->GetHandle()),
                 1);
    UvelleTest::SendKey(VK_CONTROL, true);
    Tap(VK_NEXT);
    UvelleTest::SendKey(VK_CONTROL, false);
    // The person closes the sheet once the question is answered.
    gSheetToCancel = box;
    // The delay leaves time for the keys to be handled and the question to be answered before the
    // cancel arrives.
    SetTimer(nullptr, 0, 600, CancelSheet);
  });
  // It has to exist before Execute starts, because the question comes up inside that loop.
  UvelleTest::TBoxAnswerer answerer(IDYES);
  EXPECT_EQ(sheet.Execute(), IDCANCEL);
  EXPECT_TRUE(UvelleTest::Answered());
  EXPECT_EQ(answerer.Count(), 1);
  // Each hook appears once: the failed change was not tried again after the question.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"sheet.BeforeLeaving 1", "a.BeforeLeaving"}));
  EXPECT_EQ(sheet.GetHandle(), nullptr);
}

// Nine tabs need at least two rows at this width. GetRowAt(0) names the row beside the page, which
// is row 0 at first and must become the row of whichever tab is selected.
TEST_F(PropertyDialogTest, StackedTabsPutTheSelectedRowNextToThePage) {
  TSheet sheet(Tab::Stacked);
  for (int i = 0; i < 9; ++i) {
    sheet.Add(("Page number " + std::to_string(i)).c_str(), new TPage("p", kSmallPage));
  }
  UvelleTest::AnswerWhenShown(IsSheet, [&](HWND box) {
    PropertyTab* const strip = sheet.GetTabControl();
    ASSERT_GE(strip->GetRowCount(), 2);
    EXPECT_EQ(strip->GetRowAt(0), 0);
    int const top = strip->GetRowCount() - 1;
    // The last entry of the final row is certain to lie outside row 0, so selecting it must
    // reorder the rows.
    int const last = strip->GetRow(top).Last;
    EXPECT_TRUE(sheet.SelectTab(last));
    EXPECT_EQ(strip->GetRowAt(0), top);
    TRect rect;
    ASSERT_TRUE(strip->GetTabRect(last, rect));
    // The row beside the page is the lowest one, and the tab ends one pixel above the strip's
    // total tab height: two rows of 20 would give 39.
    EXPECT_EQ(rect.bottom, strip->GetRowCount() * strip->GetTabHeight() - 1)
        << "the selected row is drawn next to the page";
    Command(box, IDCANCEL);
  });
  EXPECT_EQ(sheet.Execute(), IDCANCEL);
}

// A wizard whose finish can be refused: OnFinish logs the question and answers with Finish, which
// is false until a test sets it.
class TWizard : public TWizardDialog {
public:
  explicit TWizard(int resourceId, Tab::Style style = 0)
      : TWizardDialog(nullptr, resourceId, style, GetDefModule()) {}
  bool OnFinish() override {
    gEvents.push_back("finish");
    return Finish;
  }
  bool Finish = false;
};

bool IsWizard(HWND window) {
  return dynamic_cast<TWizardDialog*>(GetWindowPtr(window)) != nullptr;
}

// With page 1 disabled, Next goes from 0 straight to 2 and Back returns to 0. Back is disabled on
// the first page, Next on the last, and OK is enabled on the last alone.
TEST_F(PropertyDialogTest, WizardSkipsDisabledPagesAndEndsOnTheLastWithOk) {
  TWizard wizard(kWizardOk);
  wizard.Add("One", new TWizardPage(kSmallPage, 0, 0, GetDefModule()));
  wizard.Add("Two", new TWizardPage(kSmallPage, 0, 0, GetDefModule()));
  wizard.Add("Three", new TWizardPage(kSmallPage, 0, 0, GetDefModule()));
  wizard.EnableTab(1, false);
  UvelleTest::AnswerWhenShown(IsWizard, [&](HWND box) {
    EXPECT_EQ(wizard.GetCurrPage(), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kWizardBack)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, IDOK)));
    Click(box, kWizardNext);
    EXPECT_EQ(wizard.GetCurrPage(), 2);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, IDOK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(box, kWizardNext)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(box, kWizardBack)));
    EXPECT_EQ(LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0)), IDOK);
    Click(box, kWizardBack);
    EXPECT_EQ(wizard.GetCurrPage(), 0);
    // Forward again, because OK is enabled only on the last page.
    Click(box, kWizardNext);
    Command(box, IDOK);
  });
  EXPECT_EQ(wizard.Execute(), IDOK);
  EXPECT_TRUE(UvelleTest::Answered());
}

// With CreateOnDemand a page's window may be made anew on a later visit. The hidden Next button
// then exists already and must not be taken for one of the page's own, or Enter would lose its
// default.
TEST_F(PropertyDialogTest, WizardPageMadeAgainOnRevisitStillPressesNextOnEnter) {
  TWizard wizard(kWizardOk, Tab::CreateOnDemand);
  wizard.Add("One", new TWizardPage(kSmallPage, 0, 0, GetDefModule()));
  wizard.Add("Two", new TWizardPage(kSmallPage, 0, 0, GetDefModule()));
  UvelleTest::AnswerWhenShown(IsWizard, [&](HWND box) {
    EXPECT_EQ(LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0)), kWizardNext);
    Click(box, kWizardNext);
    EXPECT_EQ(LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0)), IDOK);
    Click(box, kWizardBack);
    ASSERT_EQ(wizard.GetCurrPage(), 0);
    // This is where a wrongly recognised hidden button would show.
    EXPECT_FALSE(static_cast<TWizardPage*>(wizard.GetPageRef(0))->HasOwnNextButton());
    EXPECT_EQ(LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0)), kWizardNext);
    Command(box, IDOK);
  });
  EXPECT_EQ(wizard.Execute(), IDOK);
}

// Without an OK button, Next takes over the finish on the last page, and going Back must turn it
// into a Next button again.
TEST_F(PropertyDialogTest, WizardWithoutOkFinishesWithNextAndRelabelsItAfterBack) {
  TWizard wizard(kWizardNoOk);
  wizard.Add("One", new TWizardPage(kSmallPage, 0, 0, GetDefModule()));
  wizard.Add("Two", new TWizardPage(kSmallPage, 0, 0, GetDefModule()));
  UvelleTest::AnswerWhenShown(IsWizard, [&](HWND box) {
    HWND const next = GetDlgItem(box, kWizardNext);
    Click(box, kWizardNext);
    EXPECT_EQ(wizard.GetCurrPage(), 1);
    EXPECT_FALSE(wizard.IsNextMode());
    // SetFinishButton does nothing in this class, so the test sets a label itself; only then does
    // the later comparison prove that Back restored the text.
    SetWindowTextA(next, "Finish");
    // A refused finish keeps the wizard open on its last page.
    Click(box, kWizardNext);
    EXPECT_EQ(gEvents, std::vector<std::string>{"finish"});
    EXPECT_TRUE(IsWindow(box));
    EXPECT_EQ(wizard.GetCurrPage(), 1);
    Click(box, kWizardBack);
    EXPECT_TRUE(wizard.IsNextMode());
    char text[64] = {};
    GetWindowTextA(next, text, sizeof text);
    EXPECT_STREQ(text, GetStaticString(kWizardNextLabel));
    Click(box, kWizardNext);
    // Finish is set only after the step forward, so the posted command is the one that ends the
    // wizard. It is the second logged question, the first being the refused one.
    wizard.Finish = true;
    Command(box, kWizardNext);
  });
  EXPECT_EQ(wizard.Execute(), IDOK);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"finish", "finish"}));
}

} // namespace
