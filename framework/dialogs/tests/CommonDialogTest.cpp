/*
 * Checks the wrappers around the system's colour and font choosers, partly on their records alone
 * and partly by running the real dialogs. A shown chooser blocks its caller until it ends, so the
 * answer is queued first with AnswerNextDialog. It then runs while the dialog is up, looks at the
 * window and ends it with a button press or a close. After the blocking call returns, the tests
 * compare the caller's colour or font record with what it held before.
 */
#include "framework/dialogs/TCommonDialog.h"

#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/ChooserSettings.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using UvelleTest::Answered;

// Must be called before the blocking call, since nothing after that call runs until the dialog is
// gone. The filter accepts only a window whose framework object is a TCommonDialog, so the answer
// is not spent on another window.
void AnswerNextDialog(std::function<void(HWND)> answer) {
  UvelleTest::AnswerWhenShown(
      [](HWND window) { return dynamic_cast<TCommonDialog*>(GetWindowPtr(window)) != nullptr; },
      std::move(answer));
}

// Posts the click instead of sending it, so the answer function returns before the dialog starts
// to close. The lParam carries the button's handle, as in a real BN_CLICKED notification.
void Press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class CommonDialogTest : public UvelleTest::THostTest {};

TEST_F(CommonDialogTest, RecordsHaveTheSystemsSizes) {
  TChooseColorDialog::TData colorData(0, true);
  TChooseColorDialog color(&Host, colorData);
  TChooseFontDialog::TData fontData;
  TChooseFontDialog font(&Host, fontData);
  EXPECT_EQ(color.GetChooseColor().lStructSize, sizeof(CHOOSECOLORA));
  EXPECT_EQ(font.GetChooseFont().lStructSize, sizeof(CHOOSEFONTA));
  // The fixed sizes hold for 64-bit builds, where pointers and handles widen the records; other
  // builds check only the sizeof comparison above.
  if (sizeof(void*) == 8) {
    EXPECT_EQ(sizeof(CHOOSECOLORA), 72u);
    EXPECT_EQ(sizeof(CHOOSEFONTA), 104u);
  }
  EXPECT_EQ(color.GetChooseColor().Flags, static_cast<DWORD>(CC_ENABLEHOOK));
  EXPECT_EQ(color.GetChooseColor().hwndOwner, Host.GetHandle());
  EXPECT_EQ(font.GetChooseFont().Flags, static_cast<DWORD>(CF_ENABLEHOOK));
  // Passing true gives the data its own custom colours, all starting at 0; without it CustColors
  // stays null, as the last check shows.
  for (int i = 0; i < kCustomColorCount; ++i) {
    EXPECT_EQ(colorData.CustColors[i].GetValue(), 0u);
  }
  EXPECT_EQ(TChooseColorDialog::TData(0).CustColors, nullptr);
}

TEST_F(CommonDialogTest, ACommonDialogCannotBeModeless) {
  TCommonDialog dialog(&Host, "Title");
  EXPECT_STREQ(dialog.GetCDTitle(), "Title");
  EXPECT_ANY_THROW(dialog.Create());
  // The plain base has no system dialog to run, so Execute answers IDCANCEL at once and no answer
  // needs to be queued.
  EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

// The framework object binds to the system's dialog: it sits at the parent's
// corner while the other top windows wait.
TEST_F(CommonDialogTest, AskColorAnswersTheChosenColourAndCancelKeepsIt) {
  unsigned long color = 0x00336699;
  AnswerNextDialog([this](HWND dialog) {
    POINT corner{0, 0};
    ClientToScreen(Host.GetHandle(), &corner);
    RECT rect;
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.left, corner.x);
    EXPECT_EQ(rect.top, corner.y);
    EXPECT_FALSE(IsWindowEnabled(Host.GetHandle())) << "the other top windows wait";
    Press(dialog, IDCANCEL);
  });
  EXPECT_FALSE(AskColor(&Host, color));
  EXPECT_TRUE(Answered());
  EXPECT_EQ(color, 0x00336699u);
  EXPECT_TRUE(IsWindowEnabled(Host.GetHandle()));

  // OK without a change answers the colour the dialog opened with.
  color = 0x00102030;
  AnswerNextDialog([](HWND dialog) { Press(dialog, IDOK); });
  EXPECT_TRUE(AskColor(&Host, color));
  EXPECT_EQ(color, 0x00102030u);

  // The close message must count as a cancel: AskColor answers false and the variable keeps
  // 0x00102030.
  AnswerNextDialog([](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); });
  EXPECT_FALSE(AskColor(&Host, color));
  EXPECT_EQ(color, 0x00102030u);
}

TEST_F(CommonDialogTest, FontDialogFillsTheRecordOnOkAndLeavesItOnCancel) {
  TChooseFontDialog::TData data;
  data.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  InitLogicalFont(data.LogFont);
  lstrcpynA(data.LogFont.lfFaceName, "Courier New", LF_FACESIZE);
  // A negative height asks for a character height of 13 units; a positive one would mean the cell
  // height, which includes the internal leading.
  data.LogFont.lfHeight = -13;
  {
    FontDialog dialog(&Host, data, 0, "Pick a font");
    AnswerNextDialog([](HWND dialog) {
      char title[64] = {};
      GetWindowTextA(dialog, title, sizeof title);
      EXPECT_STREQ(title, "Pick a font");
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(data.Error, 0u) << "a cancel is no failure";
    EXPECT_EQ(data.PointSize, 0);
  }
  {
    FontDialog dialog(&Host, data, 0, nullptr);
    AnswerNextDialog([](HWND dialog) { Press(dialog, IDOK); });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_TRUE(Answered());
    // PointSize was still 0 after the cancel above, so a positive value can only come from this
    // OK.
    EXPECT_GT(data.PointSize, 0);
    EXPECT_NE(data.LogFont.lfFaceName[0], '\0');
    // The test set just the two other flags, so finding CF_ENABLEHOOK here shows that the dialog's
    // flags end up in the caller's record.
    EXPECT_EQ(data.Flags & CF_ENABLEHOOK, static_cast<DWORD>(CF_ENABLEHOOK));
  }
}

} // namespace
