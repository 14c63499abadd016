#include "framework/dialogs/MessageBoxes.h"

#include "framework/window/UvelleMessageBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TShownBox {
  std::string Text;
  std::string Caption;
  unsigned Type = 0;
};
TShownBox gShown;

int Record(HWND owner, char const* text, char const* caption, unsigned type) {
  EXPECT_EQ(owner, nullptr);
  gShown = {text, caption ? caption : "(null)", type};
  return IDNO;
}

// Before an application object exists every box is the system's, on top of
// everything and without owner.
TEST(MessageBoxesTest, SystemBoxGetsTheTypeAndTheIcon) {
  TUvelleMessageBoxFunction const previous = SetUvelleMessageBoxFunction(Record);
  unsigned const added = MB_TASKMODAL | MB_SETFOREGROUND | MB_TOPMOST;
  struct {
    int (*show)();
    unsigned type;
    char const* caption;
  } const cases[] = {
      {[] { return MessageBoxA("t", nullptr, MB_YESNOCANCEL | MB_DEFBUTTON2); },
       MB_YESNOCANCEL | MB_DEFBUTTON2, ""},
      {[] { return MessageBoxA("t", "c", MB_OK, 7, 0); }, MB_OK, "c"},
      {[] { return ChoiceMessage("t", MB_YESNO); }, MB_YESNO | MB_ICONQUESTION, ""},
      {[] { return ChoiceMessage("t", MB_YESNO | MB_ICONEXCLAMATION); },
       MB_YESNO | MB_ICONEXCLAMATION, ""},
      {[] { return ChoiceMessage("t", MB_OKCANCEL | MB_ICONSTOP); }, MB_OKCANCEL | MB_ICONSTOP, ""},
      {[] { return InfoMessage("t"); }, MB_ICONINFORMATION, ""},
      {[] { return ExclamMessage("t"); }, MB_ICONEXCLAMATION, ""},
      {[] { return StopMessage("t"); }, MB_ICONSTOP, ""},
  };
  for (auto const& c : cases) {
    gShown = {};
    EXPECT_EQ(c.show(), IDNO);
    EXPECT_EQ(gShown.Text, "t");
    EXPECT_EQ(gShown.Caption, c.caption);
    EXPECT_EQ(gShown.Type, c.type | added);
  }
  SetUvelleMessageBoxFunction(previous);
}

} // namespace
