// The dialog window base and the items: binding, set-up, OK and Cancel, the
// transfer of values between items and controls.
#include "framework/controls/TButton.h"
#include "framework/controls/TComboBox.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace UvelleTest;

class DialogItemsTest : public THostTest {};

// Reads the window directly and goes past the items, so a test can tell the control's text from
// the item's.
std::string TextOf(HWND dialog, int id) {
  return TWindow::GetWindowText(GetDlgItem(dialog, id)).c_str();
}

// The items' values appear in the controls at set-up; OK pulls the controls
// back, Cancel and the close box do not.
TEST_F(DialogItemsTest, ValuesGoInAtSetUpAndOnlyOkPullsThemBack) {
  // Kept says whether the values changed in the controls must be found in the items afterwards.
  struct TCase {
    char const* How;
    int Result;
    bool Kept;
  };
  TCase const cases[] = {
      {"ok", IDOK, true}, {"cancel", IDCANCEL, false}, {"close", IDCANCEL, false}};
  for (TCase const& c : cases) {
    TTestDialog dialog(&Host);
    dialog.CreateEditControl(100, "before", 0);
    dialog.CreateCheckBox(102, true);
    std::string seen;
    bool seenCheck = false;
    dialog.OnInit = [&](TTestDialog& d) {
      // Later puts the step off until the dialog's loop runs. Directly in OnInit the values might
      // not have reached the controls yet.
      d.Later([&, how = std::string(c.How)] {
        seen = TextOf(d.GetHandle(), 100);
        seenCheck = IsDlgButtonChecked(d.GetHandle(), 102) == BST_CHECKED;
        // Changes the controls behind the items' back, as a user would; the items learn of it only
        // through a transfer.
        SetDlgItemTextA(d.GetHandle(), 100, "after");
        CheckDlgButton(d.GetHandle(), 102, BST_UNCHECKED);
        if (how == "ok") {
          d.Press(IDOK);
        } else if (how == "cancel") {
          d.Press(IDCANCEL);
        } else {
          d.SendMessage(WM_CLOSE);
        }
      });
    };
    EXPECT_EQ(dialog.Execute(), c.Result) << c.How;
    EXPECT_EQ(seen, "before") << c.How;
    EXPECT_TRUE(seenCheck) << c.How;
    EXPECT_STREQ(dialog.GetText(100).c_str(), c.Kept ? "after" : "before") << c.How;
    // The box starts checked and is unchecked by the step above. With OK the item follows and is
    // false; otherwise it keeps its true, hence the negation.
    EXPECT_EQ(dialog.IsChecked(102), !c.Kept) << c.How;
  }
}

TEST_F(DialogItemsTest, NowMovesOneValueAtOnceAndWithoutItWaitsForTheNextTransfer) {
  auto* const dialog = new TTestDialog(&Host);
  dialog->CreateEditControl(100, "", 0);
  ASSERT_TRUE(dialog->Create());
  HWND const handle = dialog->GetHandle();
  // With false only the item changes and the control stays empty; with true the value also goes to
  // the control at once.
  dialog->SetText(100, "x", false);
  EXPECT_EQ(TextOf(handle, 100), "");
  dialog->SetText(100, "y", true);
  EXPECT_EQ(TextOf(handle, 100), "y");
  SetDlgItemTextA(handle, 100, "typed");
  // With false the answer is the item's old y; with true the control is pulled first, and from
  // then on the item holds the typed text too.
  EXPECT_STREQ(dialog->GetText(100, false).c_str(), "y");
  EXPECT_STREQ(dialog->GetText(100, true).c_str(), "typed");
  dialog->SetText(100, "z", false);
  dialog->TransferData(tdSetData);
  EXPECT_EQ(TextOf(handle, 100), "z");
  // Any other direction moves nothing.
  dialog->SetText(100, "w", false);
  // The value 2 is neither of the two transfer directions. The item already holds w, so a transfer
  // taken by mistake would show it in the control.
  dialog->TransferData(static_cast<TTransferDirection>(2));
  EXPECT_EQ(TextOf(handle, 100), "z");
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogItemsTest, AControlWithAnIdOfTheNineHundredsNeverTransfers) {
  auto* const dialog = new TTestDialog(&Host);
  // The initial text stays in the item: neither set-up nor an explicit true moves it to the
  // control, and a pull does not overwrite it either.
  dialog->CreateEditControl(950, "kept out", 0);
  ASSERT_TRUE(dialog->Create());
  EXPECT_EQ(TextOf(dialog->GetHandle(), 950), "");
  SetDlgItemTextA(dialog->GetHandle(), 950, "typed");
  EXPECT_STREQ(dialog->GetText(950, true).c_str(), "kept out");
  dialog->SetText(950, "again", true);
  // The item took the new text, but the control still shows what was typed, so the push is blocked
  // as well as the pull.
  EXPECT_EQ(TextOf(dialog->GetHandle(), 950), "typed");
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogItemsTest, LongValuesReadTheNumberThatBeginsTheText) {
  // No window is created here; with false, SetText and GetLong work on the items alone.
  TTestDialog dialog(&Host);
  struct TCase {
    char const* Text;
    // Leading blanks, tabs and a sign are accepted, and reading stops at the first character that
    // is no digit: 12abc gives 12. A text that does not begin with a number gives 0, so 0 cannot
    // be told from an invalid text.
    long Value;
  } const cases[] = {{"12abc", 12}, {" -7", -7}, {"", 0}, {"abc", 0}, {"+3", 3}, {"\t42 ", 42}};
  for (TCase const& c : cases) {
    dialog.SetText(100, c.Text, false);
    EXPECT_EQ(dialog.FindItem(100).GetLong(false), c.Value) << '"' << c.Text << '"';
  }
  dialog.FindItem(100).SetLong(-123, false);
  EXPECT_STREQ(dialog.GetText(100).c_str(), "-123");
}

TEST_F(DialogItemsTest, FlaglessSetTextChangesTheControlOnlyWhenTheTextDiffers) {
  auto* const dialog = new TTestDialog(&Host);
  ASSERT_TRUE(dialog->Create());
  dialog->ShowWindow(SW_SHOW);
  HWND const edit = dialog->GetDlgItem(100);
  // Without the flag the text goes straight to the control and not to the item, which is why
  // GetText still answers an empty text at the end.
  dialog->SetText(100, "same");
  EXPECT_EQ(TextOf(dialog->GetHandle(), 100), "same");
  EXPECT_TRUE(IsWindowVisible(edit));
  // The same text again: the control is not touched (it keeps its undo).
  SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
  dialog->SetText(100, "same");
  // Setting a text anew would clear the edit's modified flag, so its survival shows that the
  // second call sent nothing.
  EXPECT_TRUE(SendMessageA(edit, EM_GETMODIFY, 0, 0));
  EXPECT_STREQ(dialog->GetText(100).c_str(), "") << "the item is not touched";
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogItemsTest, RadioGroupsAnswerValuesNotIndices) {
  auto* const dialog = new TTestDialog(&Host);
  // Three buttons from 110 with the values 10, 20 and 30, starting at 20. That checks the second
  // one, 111, and the call answers the last id used, 112.
  EXPECT_EQ(dialog->CreateRadioGroup(110, 3, 20, 10, 20, 30), 112);
  ASSERT_TRUE(dialog->Create());
  HWND const handle = dialog->GetHandle();
  EXPECT_EQ(IsDlgButtonChecked(handle, 111), BST_CHECKED);
  EXPECT_EQ(dialog->QueryRadioGroup(110), 20);
  // Checks the button whose value is 30 and clears the others; a value that none of them has, such
  // as 99 below, leaves the whole group unchecked.
  dialog->ResetRadioGroup(110, 30);
  EXPECT_EQ(IsDlgButtonChecked(handle, 112), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(handle, 111), BST_UNCHECKED);
  // Answers the id of the checked button and not its value, unlike QueryRadioGroup.
  EXPECT_EQ(dialog->GetRadioChecked(110, 112), 112u);
  // Nothing checked: the first button's value, or the default when asked.
  dialog->ResetRadioGroup(110, 99);
  EXPECT_EQ(dialog->QueryRadioGroup(110), 10);
  EXPECT_EQ(dialog->QueryRadioGroup(110, true, -5), -5);
  dialog->Destroy(IDCANCEL);
}

// A group whose items were made one by one has no item flagged last: the
// walks end at the first id without an item and never make items.
TEST_F(DialogItemsTest, RadioWalksStopWhereTheItemsEndWithoutALastFlag) {
  TTestDialog dialog(&Host);
  // FindItem makes the item if there is none. The walks must not use it to look for the next
  // button, or they would add an item at each step and find no end.
  dialog.FindItem(110).AttachValue(4);
  dialog.FindItem(111).AttachValue(5);
  // Nothing is checked yet, so the value of the first button is answered, as if it were; passing
  // true with a default makes the two cases distinguishable.
  EXPECT_EQ(dialog.QueryRadioGroup(110), 4);
  EXPECT_EQ(dialog.QueryRadioGroup(110, true, 9), 9);
  dialog.ResetRadioGroup(110, 5);
  EXPECT_TRUE(dialog.IsChecked(111));
  EXPECT_FALSE(dialog.IsChecked(110));
  EXPECT_FALSE(dialog.ExistItem(112));
  EXPECT_EQ(dialog.QueryRadioGroup(110), 5);
}

TEST_F(DialogItemsTest, ComboListsKeepValuesPerEntryAndAnswerMinusOneWithoutSelection) {
  auto* const dialog = new TTestDialog(&Host);
  // Three pairs of text and value after the starting value 7, which belongs to the second entry;
  // hence the selected index 1.
  TComboBox* const box = dialog->CreateCombo(120, 3, 7L, "a", 5L, "b", 7L, "c", 9L);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(dialog->Create());
  EXPECT_EQ(box->GetSelIndex(), 1);
  EXPECT_EQ(dialog->GetComboValue(120, true), 7);
  box->SetSelIndex(2);
  EXPECT_EQ(dialog->GetComboValue(120, false), 7) << "not pulled";
  // The control stands on index 2, and pulling translates that index into the value kept for the
  // entry, 9.
  EXPECT_EQ(dialog->GetComboValue(120, true), 9);
  // A second time: the list is emptied and refilled, no new object.
  EXPECT_EQ(dialog->CreateCombo(120, 2, 0L, "x", 1L, "y", 2L), nullptr);
  // The new list is only in the item until this transfer empties the control and fills it again
  // with x and y.
  dialog->TransferChildData(120, tdSetData);
  EXPECT_EQ(SendMessageA(box->GetHandle(), CB_GETCOUNT, 0, 0), 2);
  // The starting value 0 matches neither 1 nor 2, so nothing is selected and the answer is -1. A
  // list that uses -1 as a value could not tell the two apart.
  EXPECT_EQ(dialog->GetComboValue(120, true), -1);
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogItemsTest, SmartReplaceInsertsAtTheCaretAndSelectsTheInsertedText) {
  auto* const dialog = new TTestDialog(&Host);
  dialog->CreateEditControl(100, "abcdef", 0);
  ASSERT_TRUE(dialog->Create());
  HWND const edit = dialog->GetDlgItem(100);
  // An empty selection is a caret: behind the third character, so abc and def end up on either
  // side of the inserted text.
  SendMessageA(edit, EM_SETSEL, 3, 3);
  dialog->SmartReplaceTextInEditControl(100, "XY", false);
  EXPECT_EQ(TextOf(dialog->GetHandle(), 100), "abcXYdef");
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The selection runs from 3 to 5, just around the two inserted characters.
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 5u);
  // Characters 1 to 3 of abcXYdef are b, c and X, as the end of a selection is exclusive.
  // Replacing them by a dash leaves a-Ydef.
  SendMessageA(edit, EM_SETSEL, 1, 4);
  dialog->SmartReplaceTextInEditControl(100, "-", false);
  EXPECT_EQ(TextOf(dialog->GetHandle(), 100), "a-Ydef");
  // With true the whole text is replaced, whatever is selected.
  dialog->SmartReplaceTextInEditControl(100, "all", true);
  EXPECT_EQ(TextOf(dialog->GetHandle(), 100), "all");
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogItemsTest, ControlTextsAreReadAndComplementedWithoutTouchingItems) {
  auto* const dialog = new TTestDialog(&Host);
  ASSERT_TRUE(dialog->Create());
  dialog->SetControlText(101, "%s of %s");
  // The one text fills both places of the pattern that the control holds at that moment.
  dialog->ComplementControlText(101, "one");
  EXPECT_STREQ(dialog->GetControlText(101).c_str(), "one of one");
  EXPECT_FALSE(dialog->ExistItem(101));
  dialog->Destroy(IDCANCEL);
}

// --- The window base ---------------------------------------------------------------

// A person pressing OK in the box that the system's dialog loop runs.
void CALLBACK PressOkOfSmall(HWND, UINT, UINT_PTR timer, DWORD) {
  // A timer fires again until it is killed, and a second tick could press OK in the dialog of the
  // next run.
  KillTimer(nullptr, timer);
  if (HWND const box = FindWindowA(nullptr, "Small")) {
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }
}

TEST_F(DialogItemsTest, EveryTemplateControlHasAnObjectAndTheCaptionStaysTheTemplates) {
  auto* const dialog = new TTestDialog(&Host, kSmallTemplate);
  ASSERT_TRUE(dialog->Create());
  EXPECT_NE(dialog->ChildWithId(100), nullptr);
  EXPECT_NE(dialog->ChildWithId(IDCANCEL), nullptr);
  // Numbers that fit in 16 bits are not addresses of a text. SetCaption must recognise them by
  // value, because reading through such a pointer would crash.
  EXPECT_FALSE(dialog->SetCaption(reinterpret_cast<char const*>(0xFFFF)));
  EXPECT_FALSE(dialog->SetCaption(reinterpret_cast<char const*>(42)));
  EXPECT_STREQ(TWindow::GetWindowText(dialog->GetHandle()).c_str(), "Small");
  EXPECT_TRUE(dialog->SetCaption("New"));
  EXPECT_STREQ(TWindow::GetWindowText(dialog->GetHandle()).c_str(), "New");
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogItemsTest, TheSystemsModalRunEndsWithTheResultAndCreatesControlsAgain) {
  TDialog dialog(&Host, kSmallTemplate, GetDefModule());
  // Made once, outside the loop: the same object is bound to a new control in each run, so its
  // handle must be cleared and its auto-create flag must be set again after each.
  auto* const edit = new TEdit(&dialog, 100, 0u);
  for (int run = 0; run < 2; ++run) {
    // Execute does not return before the dialog ends, so the press has to come from a timer that
    // the system's own loop dispatches. The wait of 50 ms gives the box time to appear.
    SetTimer(nullptr, 0, 50, &PressOkOfSmall);
    EXPECT_EQ(dialog.Execute(), IDOK) << run;
    EXPECT_EQ(edit->GetHandle(), nullptr);
    EXPECT_TRUE(edit->IsFlagSet(TWindow::FlagAutoCreate)) << "made again next time";
  }
}

TEST_F(DialogItemsTest, ATriggerThatAnswersNegativeEndsAtOnceWithNothingShown) {
  TTestDialog dialog(&Host, kSmallTemplate);
  int calls = 0;
  DWORD const start = GetTickCount();
  // The trigger gets the pointer to calls as its data. Its first negative answer becomes the
  // result, and the limit of 5000 ms is not waited for, as the elapsed time shows.
  int const result = dialog.ExecuteOnTrigger(
      5000,
      [](void* data) {
        ++*static_cast<int*>(data);
        return -1;
      },
      &calls);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(calls, 1);
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_EQ(dialog.GetHandle(), nullptr);
}

// The hide-help-buttons switch: the help button goes, and OK and Cancel are
// centred as a pair with their order and gap, whichever comes first.
TEST_F(DialogItemsTest, HiddenHelpButtonsCentreOkAndCancelInTheirOrder) {
  TEarlyInitInfo record;
  record.HideHelpButtons = true;
  TUIThreadData* const data = GetUIThreadData();
  // The thread's data is shared by the tests that follow. The old pointer must be put back at the
  // end, since it would otherwise point to a local record that is gone.
  TEarlyInitInfo* const saved = data->EarlyInitInfo;
  data->EarlyInitInfo = &record;
  for (int resource : {kOkFirstTemplate, kCancelFirstTemplate}) {
    auto* const dialog = new TTestDialog(&Host, resource);
    TRect before[2];
    dialog->OnInit = [&](TTestDialog&) {};
    ASSERT_TRUE(dialog->Create());
    HWND const handle = dialog->GetHandle();
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(handle, kHelpCommand))) << resource;
    // Stored by id, OK at 0 and Cancel at 1; the two references below sort them from left to right
    // for the template at hand.
    dialog->GetPositionInDialog(IDOK, before[0]);
    dialog->GetPositionInDialog(IDCANCEL, before[1]);
    bool const okFirst = resource == kOkFirstTemplate;
    TRect const& first = before[okFirst ? 0 : 1];
    TRect const& second = before[okFirst ? 1 : 0];
    EXPECT_LT(first.right, second.left) << "order kept, " << resource;
    int const gap = second.left - first.right;
    // The template's gap: 10 dialog units between the buttons.
    RECT units{0, 0, 10, 0};
    // Converts the 10 units into pixels for this dialog's font; one pixel of difference is allowed
    // for rounding.
    MapDialogRect(handle, &units);
    EXPECT_NEAR(gap, units.right, 1) << resource;
    int const width = dialog->GetWindowRect().Width();
    // The pair is centred when the left margin equals the right one: first.left = width -
    // second.right, so the two edges add up to the width.
    EXPECT_NEAR(first.left + second.right, width, 2) << "centred, " << resource;
    dialog->Destroy(IDCANCEL);
  }
  // Without Cancel the buttons stay where they are.
  auto* const dialog = new TTestDialog(&Host, kNoCancelTemplate);
  ASSERT_TRUE(dialog->Create());
  TRect ok;
  dialog->GetPositionInDialog(IDOK, ok);
  // The template places OK 10 units from the left edge, so finding it there shows that it was not
  // moved, although the help button was still hidden.
  RECT units{10, 0, 0, 0};
  MapDialogRect(dialog->GetHandle(), &units);
  EXPECT_EQ(ok.left, units.left);
  EXPECT_FALSE(IsWindowVisible(dialog->GetDlgItem(kHelpCommand)));
  dialog->Destroy(IDCANCEL);
  data->EarlyInitInfo = saved;
}

// WM_SETFONT comes before WM_INITDIALOG; a class with a handler gets it.
class TFontWatcher : public TTestDialog {
public:
  using TTestDialog::TTestDialog;
  int FontsSeen = 0;
  void EvSetFont(HFONT, bool) { ++FontsSeen; }
  DECLARE_RESPONSE_TABLE(TFontWatcher);
};
// The entry is what brings the message to the class.
DEFINE_RESPONSE_TABLE1(TFontWatcher, TTestDialog)
EV_MESSAGE(WM_SETFONT, EvSetFont, v_U_B), END_RESPONSE_TABLE;

TEST_F(DialogItemsTest, TheTemplatesFontReachesAHandlerDuringCreation) {
  auto* const dialog = new TFontWatcher(&Host, kSmallTemplate);
  ASSERT_TRUE(dialog->Create());
  // One call during Create means that the object was already bound to its window before
  // WM_INITDIALOG; a later binding would miss the message and leave the count at 0.
  EXPECT_EQ(dialog->FontsSeen, 1);
  dialog->Destroy(IDCANCEL);
}

} // namespace
