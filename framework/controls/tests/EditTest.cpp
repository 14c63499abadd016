/*
 * Exercises edit and static controls as real children of a host window, mostly by typing or
 * calling a method and then reading the text back from the system. The fixture makes the edits and
 * puts the question whether a command is enabled through the host's routing. Buffers are filled
 * with a marker character beforehand, so that a byte written too far, or a transfer that should
 * not happen, shows up.
 */
#include "framework/controls/TEdit.h"
#include "framework/controls/TStatic.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/Dialog.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TCommandEnabler.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace UvelleTest;

// Stands in for a menu item or button and keeps the last answer in Enabled. Text and check marks
// are dropped because there is nothing to show them on.
class TStateEnabler : public TCommandEnabler {
public:
  TStateEnabler(unsigned id, HWND receiver) : TCommandEnabler(id, receiver) {}
  void Enable(bool enable) override {
    TCommandEnabler::Enable(enable);
    Enabled = enable;
  }
  void SetText(char const*) override {}
  void SetCheck(bool) override {}
  bool Enabled = false;
};

class EditTest : public THostTest {
protected:
  TEdit* MakeEdit(unsigned limit, bool multiline, char const* text = "") {
    auto* const edit =
        new TEdit(&Host, 401, text, 10, 10, 200, multiline ? 100 : 24, limit, multiline);
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns a pointer.
    EXPECT_TRUE(edit->Create());
    return edit;
  }
  bool IsEnabled(TEdit& edit, unsigned id) {
    TStateEnabler enabler(id, Host.GetHandle());
    Host.RouteCommandEnable(edit.GetHandle(), enabler);
    // Enabled starts as false, so without this check a command nobody answered would look the same
    // as a disabled one.
    EXPECT_TRUE(enabler.GetHandled()) << id;
    return enabler.Enabled;
  }
};

TEST_F(EditTest, ALimitOfTenTakesNineCharactersAndTransfersTenBytes) {
  TEdit* const edit = MakeEdit(10, false);
  edit->SetFocus();
  PumpFor(30);
  Type("abcdefghijkl");
  EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), "abcdefghi");
  char buffer[16];
  std::memset(buffer, 'x', sizeof buffer);
  // The limit counts the terminator: nine characters and a zero fill bytes 0 to 9, and byte 10
  // must keep its 'x'.
  EXPECT_EQ(edit->Transfer(buffer, tdGetData), 10u);
  EXPECT_STREQ(buffer, "abcdefghi");
  EXPECT_EQ(buffer[10], 'x');
  std::strcpy(buffer, "new");
  // The result is the size of the field, not the length of the text: "new" still counts as 10
  // bytes.
  EXPECT_EQ(edit->Transfer(buffer, tdSetData), 10u);
  EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), "new");
}

TEST_F(EditTest, AParentThatAnswersTheCharacterMessageKeepsCharactersOut) {
  TEdit* const edit = MakeEdit(0, false);
  int asked = 0;
  Host.Answer = [&](UINT msg, WPARAM key, LPARAM) -> LRESULT {
    if (msg != kEditCharMessage) {
      return 0;
    }
    ++asked;
    // A non-zero answer keeps the character out, so the digits of "a1b2" are refused and "ab"
    // remains. The host is asked once for each of the four keys.
    return key >= '0' && key <= '9' ? 1 : 0;
  };
  edit->SetFocus();
  PumpFor(30);
  Type("a1b2");
  EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), "ab");
  EXPECT_EQ(asked, 4);
  // Only typed characters pass the hook.
  edit->Insert("42");
  EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), "ab42");
}

TEST_F(EditTest, SubTextJoinsLinesWithoutATrailingBreakAndKeepsToItsBuffer) {
  TEdit* const edit = MakeEdit(0, true, "one\r\ntwo\r\nthree");
  struct TCase {
    unsigned Start, End, Size;
    char const* Expected;
  };
  // End is exclusive and each line break counts as two characters: 1 to 13 takes the indices 1 to
  // 12. Size includes the terminator, so a size of 6 leaves room for five characters, "ne\r\nt".
  TCase const cases[] = {
      {1, 13, 64, "ne\r\ntwo\r\nthr"},
      {0, 15, 64, "one\r\ntwo\r\nthree"},
      {5, 8, 64, "two"},
      {1, 13, 6, "ne\r\nt"}, // cut at the buffer's size
      {8, 5, 64, ""},        // end before start
  };
  for (TCase const& c : cases) {
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    edit->GetSubText(buffer, c.Size, c.Start, c.End);
    EXPECT_STREQ(buffer, c.Expected) << c.Start << ".." << c.End;
    EXPECT_EQ(buffer[c.Size], '#') << "written past the buffer";
  }
}

TEST_F(EditTest, EditCommandsAreEnabledByContentSelectionAndModification) {
  TEdit* const edit = MakeEdit(0, true);
  EXPECT_FALSE(IsEnabled(*edit, kCmEditClear));
  EXPECT_FALSE(IsEnabled(*edit, kCmEditUndo));
  // Both lines are empty here, so it is the line count and not any visible text that makes Clear
  // available.
  edit->SetWindowText("\r\n");
  EXPECT_TRUE(IsEnabled(*edit, kCmEditClear)) << "a second line";
  edit->SetWindowText("x");
  EXPECT_TRUE(IsEnabled(*edit, kCmEditClear));
  EXPECT_FALSE(IsEnabled(*edit, kCmEditCut));
  edit->SetSelection(0, 1);
  EXPECT_TRUE(IsEnabled(*edit, kCmEditCut));
  EXPECT_TRUE(IsEnabled(*edit, kCmEditCopy));
  EXPECT_TRUE(IsEnabled(*edit, kCmEditDelete));
  // Nothing has been typed, so the modified flag is set by hand to have Undo offered.
  edit->SendMessage(EM_SETMODIFY, 1);
  EXPECT_TRUE(IsEnabled(*edit, kCmEditUndo));
  // The commands themselves.
  edit->SetFocus();
  edit->SetWindowText("abc");
  edit->SetSelection(1, 2);
  edit->SendMessage(WM_COMMAND, kCmEditDelete, 0);
  EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), "ac");
  edit->SendMessage(WM_COMMAND, kCmEditClear, 0);
  EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), "");
}

TEST_F(EditTest, LinesAreReadAndDeletedAtTheirEdges) {
  TEdit* const edit = MakeEdit(0, true, "ab\r\n\r\ncd");
  char one[1];
  EXPECT_FALSE(edit->GetLine(one, 1, 0));
  // The size must cover the terminator: "cd" needs three bytes and fails with two, while an empty
  // line needs just one.
  EXPECT_TRUE(edit->GetLine(one, 1, 1)) << "an empty line fits in one byte";
  char line[8];
  EXPECT_TRUE(edit->GetLine(line, 8, 2));
  EXPECT_STREQ(line, "cd");
  EXPECT_FALSE(edit->GetLine(line, 2, 2));
  EXPECT_TRUE(edit->DeleteLine(0));
  // The line's own break goes with it; the break that is left belongs to the empty second line.
  EXPECT_STREQ(TWindow::GetWindowText(edit->GetHandle()).c_str(), "\r\ncd");
  edit->SetWindowText("");
  EXPECT_TRUE(edit->DeleteLine(0)) << "the only line, empty";
  char* const copy = edit->LockBuffer();
  EXPECT_STREQ(copy, "");
  edit->UnlockBuffer(copy, false);
}

TEST_F(EditTest, OnlyOutsideADialogTheEditTakesItsKeysBeforeThePreProcessing) {
  GraphicsTest::TCommonRscScope resources;
  // The common library's cell-editor template: one edit, id 100.
  auto* const dialog = new Dialog(&Host, 32600);
  // Made before the dialog is created, so that it can attach to the template's control with the
  // same id instead of creating one.
  auto* const inDialog = new TEdit(dialog, 100, 0u);
  ASSERT_TRUE(dialog->Create());
  ASSERT_NE(inDialog->GetHandle(), nullptr);
  TEdit* const outside = MakeEdit(0, false);
  MSG key{};
  key.message = WM_KEYUP;
  key.wParam = VK_SHIFT;
  key.hwnd = inDialog->GetHandle();
  EXPECT_FALSE(inDialog->PreProcessMsg(key));
  key.hwnd = outside->GetHandle();
  EXPECT_TRUE(outside->PreProcessMsg(key));
  // The resources end with the test body while Host lives on in the fixture, so the dialog is
  // closed while they are still there.
  dialog->Destroy();
}

TEST_F(EditTest, AStaticWithoutLimitTransfersNothingAndATemplateStaticOnlyWhenAsked) {
  auto* const none = new TStatic(&Host, 410, "keep", 10, 40, 100, 20, 0);
  auto* const some = new TStatic(&Host, 411, "text", 10, 70, 100, 20, 8);
  ASSERT_TRUE(none->Create());
  ASSERT_TRUE(some->Create());
  char buffer[8] = "zzzzzzz";
  EXPECT_EQ(none->Transfer(buffer, tdGetData), 0u);
  EXPECT_STREQ(buffer, "zzzzzzz");
  EXPECT_EQ(none->Transfer(buffer, tdSetData), 0u);
  EXPECT_STREQ(TWindow::GetWindowText(none->GetHandle()).c_str(), "keep");
  // A field without its terminator is read no further than the limit.
  char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  EXPECT_EQ(some->Transfer(unterminated, tdSetData), 8u);
  // Seven characters and the terminator make up the limit of 8, so the 'h' is dropped.
  EXPECT_STREQ(TWindow::GetWindowText(some->GetHandle()).c_str(), "abcdefg");

  // The system control comes first; the TStatic with the same id then attaches to it, as it would
  // to one from a dialog template.
  Host.AddTemplateControl("STATIC", "bound", WS_CHILD | WS_VISIBLE, 412, TRect(10, 100, 90, 120));
  auto* const bound = new TStatic(&Host, 412, 16);
  EXPECT_FALSE(bound->IsFlagSet(TWindow::FlagTransfer));
  ASSERT_TRUE(bound->Create());
}

TEST_F(EditTest, AStaticTextRepaintsTheParentBehindANewText) {
  auto* const text = new TStaticText(&Host, 420, "a long old text", 30, 30, 150, 20);
  ASSERT_TRUE(text->Create());
  // Host and text are both painted up to date first, so the update rectangle found later can only
  // come from the new text. It is the control's own area: 30 + 150 = 180 and 30 + 20 = 50.
  Host.UpdateWindow();
  text->UpdateWindow();
  text->SetWindowText("new");
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(Host.GetHandle(), &update, FALSE));
  EXPECT_EQ(TRect(update), TRect(30, 30, 180, 50));
  EXPECT_STREQ(TWindow::GetWindowText(text->GetHandle()).c_str(), "new");
}

} // namespace
