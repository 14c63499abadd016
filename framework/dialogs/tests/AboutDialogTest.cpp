#include "framework/dialogs/AboutDialog.h"

#include "framework/dialogs/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AboutDialogTest : public UvelleTest::TLanguageFilesTest {};

std::string TextOf(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The test program's version resource has a product name, an empty product
// version and a legal notice: the line shows the name alone.
TEST_F(AboutDialogTest, ShowsTheProgramFilesVersionTexts) {
  AboutDialog dialog(nullptr, 7);
  UvelleTest::AnswerWhenShown(
      [](HWND window) { return dynamic_cast<AboutDialog*>(GetWindowPtr(window)) != nullptr; },
      [](HWND box) {
        EXPECT_EQ(TextOf(box, kAboutProductLine), "Carvossa framework tests");
        EXPECT_EQ(TextOf(box, kAboutLegalNotice), "No rights reserved");
        EXPECT_EQ(TextOf(box, kAboutCredits), "Designed and written by the Carvossa team.");
        PostMessageA(box, WM_COMMAND, IDOK, 0);
      });
  EXPECT_EQ(dialog.Execute(), IDOK);
  EXPECT_TRUE(UvelleTest::Answered());
  EXPECT_EQ(dialog.GetValue(), 7);
}

} // namespace
