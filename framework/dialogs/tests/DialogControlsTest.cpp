// Control factories, control rules, fonts and colours, and the settings file
// of dialogs.
#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/persistence/TConfig.h"
#include "framework/controls/TButton.h"
#include "framework/controls/TEdit.h"
#include "framework/controls/TGlyphButton.h"
#include "framework/controls/TGroupBoxEx.h"
#include "framework/controls/TStatic.h"
#include "framework/controls/tests/ControlTestSupport.h"
#include "framework/dialogs/SmallDialogControls.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/valueedit/TSpinEdit.h"
#include "framework/valueedit/TSpinner.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace UvelleTest;

class DialogControlsTest : public THostTest {};

// An edit that counts the texts set on it.
class TCountingEdit : public TEdit {
public:
  // Constructed without a text, so the texts counted below come from later WM_SETTEXT messages.
  TCountingEdit(TWindow* parent, int id) : TEdit(parent, id, 0u) {}
  int SetTexts = 0;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_SETTEXT) {
      ++SetTexts;
    }
    return TEdit::WindowProc(msg, wParam, lParam);
  }
};

// A dialog whose rules note which controls they were asked about. Edit 100, radio buttons 110 to
// 112, buttons 130 and 131 and the counting edit 140 give ids inside, at the end of and outside
// the entries of the response table.
class TRuleDialog : public TTestDialog {
public:
  explicit TRuleDialog(TWindow* parent) : TTestDialog(parent) {
    CreateEditControl(100, "", 0);
    // Three buttons from id 110 on with the values 0, 1 and 2; the group starts at value 0, so 110
    // is the checked one.
    CreateRadioGroup(110, 3, 0, 0, 1, 2);
    CreateButton(130);
    CreateButton(131);
    Counted = new TCountingEdit(this, 140);
  }
  // Ids in the order the rules were asked; they grow with each pass, so a test clears them before
  // the pass it wants to look at.
  std::vector<unsigned> InRange;
  std::vector<unsigned> Alone;
  // Read at each pass of AloneRule, so a change takes effect at the next ExecuteRules and not
  // before.
  bool Disable130 = false;
  TCountingEdit* Counted;

  void RangeRule(TCommandEnabler& enabler) { InRange.push_back(enabler.GetId()); }
  void AloneRule(TCommandEnabler& enabler) {
    Alone.push_back(enabler.GetId());
    enabler.Enable(!Disable130);
  }
  // Sets the same text at every pass on purpose; the counting edit shows whether the repeated
  // calls reach the control.
  void TextRule(TCommandEnabler& enabler) { enabler.SetText("steady"); }

  DECLARE_RESPONSE_TABLE(TRuleDialog);
};
// The range entry includes both ends: 100 and 110 get RangeRule, while 111 and 112 do not. The
// entry for 130 covers that id alone, so 131 has no rule although it is a button of the same kind.
DEFINE_RESPONSE_TABLE1(TRuleDialog, TTestDialog)
EV_CONTROL_RULE_RANGE(100, 110, RangeRule), EV_CONTROL_RULE(130, AloneRule),
    EV_CONTROL_RULE(140, TextRule), END_RESPONSE_TABLE;

bool Contains(std::vector<unsigned> const& ids, unsigned id) {
  for (unsigned each : ids) {
    if (each == id) {
      return true;
    }
  }
  return false;
}

TEST_F(DialogControlsTest, RuleEntriesHandleTheirIdOrTheirRange) {
  auto* const dialog = new TRuleDialog(&Host);
  ASSERT_TRUE(dialog->Create());
  // Creation may already have run the rules; clearing both lists leaves exactly the one pass
  // started below.
  dialog->InRange.clear();
  dialog->Alone.clear();
  dialog->ExecuteRules();
  EXPECT_TRUE(Contains(dialog->InRange, 100));
  EXPECT_TRUE(Contains(dialog->InRange, 110));
  EXPECT_FALSE(Contains(dialog->InRange, 111));
  // Comparing the whole list proves two things at once: 130 was asked once in the pass, and 131
  // never came to this rule.
  EXPECT_EQ(dialog->Alone, std::vector<unsigned>{130});
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogControlsTest, ARuleThatSetsTheSameTextAtEveryIdleSetsItOnce) {
  auto* const dialog = new TRuleDialog(&Host);
  ASSERT_TRUE(dialog->Create());
  dialog->ShowWindow(SW_SHOW);
  EXPECT_STREQ(TWindow::GetWindowText(dialog->Counted->GetHandle()).c_str(), "steady");
  // The rule has already set the text by now, as the line above shows, so this count is the
  // baseline and any increase comes from the idle passes.
  int const after = dialog->Counted->SetTexts;
  for (int i = 0; i < 5; ++i) {
    dialog->OnIdle();
  }
  EXPECT_EQ(dialog->Counted->SetTexts, after);
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogControlsTest, ARuleThatDisablesTheFocusedControlLeavesTheFocusToTheDialog) {
  auto* const dialog = new TRuleDialog(&Host);
  ASSERT_TRUE(dialog->Create());
  dialog->ShowWindow(SW_SHOW);
  SetForegroundWindow(dialog->GetHandle());
  HWND const button = dialog->GetDlgItem(130);
  SetFocus(button);
  // Lets the activation and focus messages settle. The check after it is an ASSERT because the
  // rest means nothing unless the button really has the focus.
  PumpFor(20);
  ASSERT_EQ(GetFocus(), button);
  dialog->Disable130 = true;
  // Disabling a window does not by itself move the keyboard focus away from it in Windows, so the
  // focus would stay on a dead button if the framework did not move it.
  dialog->ExecuteRules();
  EXPECT_FALSE(IsWindowEnabled(button));
  // The dialog took the focus (and handed it on to a control of its own).
  HWND const focus = GetFocus();
  EXPECT_NE(focus, button);
  EXPECT_TRUE(focus == dialog->GetHandle() || IsChild(dialog->GetHandle(), focus));
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogControlsTest, FactoriesStoreTheInitialValuesInTheItems) {
  auto* const dialog = new TTestDialog(&Host);
  dialog->CreateEditControl(100, nullptr, 0);
  dialog->CreateStaticControl(101, "label");
  // A null text for a static makes the control object but no item, so ExistItem(151) is false
  // below. The edit with a null text does get an item.
  TStatic* const plain = dialog->CreateStaticControl(151, nullptr);
  PassiveCheckBox* const passive = dialog->CreatePassiveCheckBox(103, true);
  EXPECT_NE(dynamic_cast<TStaticText*>(plain), nullptr);
  EXPECT_FALSE(dialog->ExistItem(151));
  EXPECT_TRUE(dialog->ExistItem(100));
  ASSERT_TRUE(dialog->Create());
  HWND const handle = dialog->GetHandle();
  EXPECT_STREQ(TWindow::GetWindowText(GetDlgItem(handle, 101)).c_str(), "label");
  // The initial true was stored before any window existed; it reaches the control during Create.
  EXPECT_TRUE(passive->IsChecked());
  EXPECT_EQ(dialog->GetControl(103), passive);
  EXPECT_EQ(dialog->GetControl(999), nullptr);
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogControlsTest, AMenuButtonWithBothFlagsIsTheArrowBitmapButton) {
  // Must come before SetCommonRsc, which passes the resources of this scope to the dialog, and
  // must outlive the dialog's use of them.
  GraphicsTest::TCommonRscScope resources;
  auto* const dialog = new TTestDialog(&Host);
  dialog->SetCommonRsc(::GetCommonRsc());
  // With 0x3 the factory makes a glyph button that draws the arrow bitmap; with 0x2 alone it makes
  // an ordinary button with an icon. The cast tells the two apart.
  auto* const arrow = dynamic_cast<TGlyphButton*>(dialog->CreateMenuButton(131, 506, 0x3, 0));
  ASSERT_NE(arrow, nullptr);
  TButton* const icon = dialog->CreateMenuButton(132, 506, 0x2, 0);
  EXPECT_EQ(dynamic_cast<TGlyphButton*>(icon), nullptr);
  EXPECT_EQ(icon->GetIconId(), kMenuButtonIcon);
  ASSERT_TRUE(dialog->Create());
  // Loads the same bitmap directly, so that the glyph's size is compared with the resource and not
  // with numbers written here.
  TBitmap const expected(GraphicsTest::CommonResources(), kMenuArrowBitmap);
  TBitmap* const glyph = arrow->GetGlyph(TGlyphButton::GlyphNormal);
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->Width(), expected.Width());
  EXPECT_EQ(glyph->Height(), expected.Height());
  EXPECT_NE(GetWindowLongPtrA(icon->GetHandle(), GWL_STYLE) & BS_ICON, 0);
  // The style alone only says that the button can show an icon; BM_GETIMAGE proves that one was
  // actually set.
  EXPECT_NE(SendMessageA(icon->GetHandle(), BM_GETIMAGE, IMAGE_ICON, 0), 0);
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogControlsTest, FontsAreMadeFromTheDialogsFontAndStylesColourTheControl) {
  auto* const dialog = new TTestDialog(&Host);
  dialog->CreateStaticText(151);
  dialog->CreateStaticText(101);
  ASSERT_TRUE(dialog->Create());
  // The fonts are changed after Create because they derive from the font the dialog's controls
  // already have.
  dialog->SetBoldFontForControl(151);
  dialog->SetFixedWidthFontForControl(101);
  // Asks the control itself for its font, so the checks see what the window would draw with and
  // not what the dialog noted.
  auto fontOf = [&](int id) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog->GetDlgItem(id), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    return font;
  };
  EXPECT_EQ(fontOf(151).lfWeight, FW_BOLD);
  EXPECT_STREQ(fontOf(101).lfFaceName, "Courier New");
  // The style value 2 shows up as an italic font. The colours cannot be read from the control;
  // they take effect only when it asks its parent for them, which the message below imitates.
  dialog->SetStyle(101, 2, RGB(200, 0, 0), RGB(0, 0, 90));
  EXPECT_TRUE(fontOf(101).lfItalic);
  GraphicsTest::TCanvas canvas(4, 4);
  // The lParam names the control that asks. The dialog must find the style of 101 by that handle
  // and put both colours into the device context before it answers.
  dialog->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(HDC(canvas.DC())),
                      reinterpret_cast<LPARAM>(dialog->GetDlgItem(101)));
  EXPECT_EQ(GetTextColor(canvas.DC()), RGB(200, 0, 0));
  EXPECT_EQ(GetBkColor(canvas.DC()), RGB(0, 0, 90));
  dialog->Destroy(IDCANCEL);
}

TEST_F(DialogControlsTest, APaintedGroupBoxTakesThePlaceAndTextOfTheTemplatesGroupBox) {
  auto* const dialog = new TTestDialog(&Host);
  // The box is made before Create with the id of a group box in the template, and takes over that
  // control's place and text when the dialog is created.
  TGroupBoxEx* const box = dialog->CreateGroupBoxEx(160, TGroupBoxEx::StyleCheckBox, true);
  ASSERT_TRUE(dialog->Create());
  ASSERT_NE(box->GetHandle(), nullptr);
  // Looking the id up again must give the painted box: with the template's box still there, the
  // lookup could find that one instead.
  EXPECT_EQ(dialog->GetDlgItem(160), box->GetHandle()) << "the template's box is gone";
  char name[32] = {};
  GetClassNameA(box->GetHandle(), name, sizeof name);
  EXPECT_STREQ(name, "QzGroupBox");
  // The template's place in dialog units as left, top, right, bottom: 100 units wide and 40 high.
  // MapDialogRect turns it into pixels for the dialog's font, so the test does not depend on the
  // font or screen scaling.
  RECT units{6, 96, 106, 136};
  MapDialogRect(dialog->GetHandle(), &units);
  TRect placed;
  dialog->GetPositionInDialog(160, placed);
  EXPECT_EQ(placed, TRect(units));
  EXPECT_STREQ(TWindow::GetWindowText(box->GetHandle()).c_str(), "Group");
  EXPECT_TRUE(box->IsChecked());
  dialog->Destroy(IDCANCEL);
}

// An unnamed static has the id -1, and so would arrows that were given no id of their own. Binding
// by id alone could then turn the label into the arrows.
TEST_F(DialogControlsTest, AFieldsArrowsNeverTakeThePlaceOfTheTemplatesUnnamedLabel) {
  auto* const dialog = new TTestDialog(&Host, kSpinTemplate);
  auto* const field = new TRangeSpinEdit(dialog, 100);
  ASSERT_TRUE(dialog->Create());
  HWND const label = FindWindowExA(dialog->GetHandle(), nullptr, "Static", "Label");
  ASSERT_NE(label, nullptr) << "the label is still the template's static";
  // Only the low 16 bits are compared, because the id may come back as -1 or as 65535.
  EXPECT_EQ(GetDlgCtrlID(label) & 0xFFFF, 0xFFFF);
  TSpinner* const arrows = field->GetSpinner();
  ASSERT_NE(arrows, nullptr);
  if (arrows->GetHandle() == nullptr)
    arrows->Create(); // a field of the template gets its arrows when its page places them
  EXPECT_NE(arrows->GetHandle(), label);
  EXPECT_STRNE(TWindow::GetWindowText(arrows->GetHandle()).c_str(), "Label");
  dialog->Destroy(IDCANCEL);
}

// --- Settings --------------------------------------------------------------------------

// A dialog that keeps its settings in a file of the test's own and a value
// of its own beside the rectangle.
class TSettingsDialog : public TTestDialog {
public:
  // Uses the sizeable template, so the stored width and height matter as well as the position.
  TSettingsDialog(TWindow* parent, std::string file)
      : TTestDialog(parent, kSizeableTemplate), File(std::move(file)) {}
  // Answering true with a name sends the dialog's settings to this file, which keeps the tests
  // away from each other's values.
  bool GetConfigFileName(TFileName& name) override {
    name = TFileName(File.c_str());
    return true;
  }
  // Called while the dialog is destroyed; the value goes wherever the config stands at that
  // moment, and OnLoadConfig reads it back from the same place.
  void OnSaveConfig(TConfig& config, long) override {
    ++Saves;
    config.SetValue(Own, "Own");
  }
  void OnLoadConfig(TConfig& config, long) override {
    ++Loads;
    // The 0 is the default for a file without the value, so a first run leaves Own at 0.
    Own = config.GetValue(0, "Own");
  }
  std::string File;
  int Own = 0;
  // These counters separate a hook that was not called from one that was called but found or wrote
  // nothing.
  int Saves = 0;
  int Loads = 0;
};

// GetTempPathA ends its path with a backslash, so the name can be appended directly. A file left
// by an earlier broken run is deleted, since its values would be loaded at Create.
std::string SettingsFile(char const* name) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  std::string path = std::string(folder) + name;
  DeleteFileA(path.c_str());
  return path;
}

TEST_F(DialogControlsTest, TheRectangleGoesToMainSettingsAndComesBack) {
  std::string const file = SettingsFile("DialogSettings1.set");
  TRect placed;
  {
    TSettingsDialog dialog(&Host, file);
    ASSERT_TRUE(dialog.Create());
    dialog.Own = 17;
    dialog.SetWindowPos(nullptr, 150, 120, 420, 260, SWP_NOZORDER);
    // Read back from the window and not assumed, because Windows may adjust the size asked for.
    placed = dialog.GetWindowRect();
    // Destroy saves even with IDCANCEL: the settings are independent of whether the dialog's
    // values were accepted.
    dialog.Destroy(IDCANCEL);
    EXPECT_EQ(dialog.Saves, 1);
  }
  {
    // Opened only after the dialog has been destroyed, so the file already holds the saved
    // rectangle.
    TConfig config("Setup", TFileName(file.c_str()), false, TConfig::M_None, false);
    ASSERT_NE(config.MoveDownIfExist("MainSettings"), nullptr);
    // The default -1 differs from the position and size set above, so a missing entry fails the
    // comparison.
    EXPECT_EQ(config.GetValue(-1, "X"), placed.left);
    EXPECT_EQ(config.GetValue(-1, "Y"), placed.top);
    EXPECT_EQ(config.GetValue(-1, "W"), placed.Width());
    EXPECT_EQ(config.GetValue(-1, "H"), placed.Height());
  }
  // A new object with no memory of the first: rectangle and Own can reach it only through the
  // file.
  TSettingsDialog again(&Host, file);
  ASSERT_TRUE(again.Create());
  EXPECT_EQ(again.GetWindowRect(), placed);
  EXPECT_EQ(again.Own, 17);
  again.Destroy(IDCANCEL);
  DeleteFileA(file.c_str());
}

// Saving changes only the dialog's own values: what other code keeps in the
// same file stays.
TEST_F(DialogControlsTest, SavingKeepsWhatOtherCodeWroteToTheFile) {
  std::string const file = SettingsFile("DialogSettings2.set");
  {
    // Plays the other code: it writes its own section before the dialog ever opens the file.
    TConfig other("Setup", TFileName(file.c_str()), false, TConfig::M_None, true);
    other.MoveDown("Other");
    other.SetValue(5, "Kept");
    other.Save(TFileName(file.c_str()), true);
  }
  {
    TSettingsDialog dialog(&Host, file);
    ASSERT_TRUE(dialog.Create());
    dialog.Destroy(IDCANCEL);
  }
  TConfig config("Setup", TFileName(file.c_str()), false, TConfig::M_None, false);
  ASSERT_NE(config.MoveDownIfExist("Other"), nullptr);
  EXPECT_EQ(config.GetValue(0, "Kept"), 5);
  // The config still stands inside Other, and MainSettings lies beside it, not below it; without
  // going back to the root the lookup would fail.
  config.MoveToRoot();
  EXPECT_NE(config.MoveDownIfExist("MainSettings"), nullptr);
  DeleteFileA(file.c_str());
}

TEST_F(DialogControlsTest, ARectangleOffEveryScreenIsIgnored) {
  std::string const file = SettingsFile("DialogSettings3.set");
  {
    TConfig config("Setup", TFileName(file.c_str()), false, TConfig::M_None, true);
    config.MoveDown("MainSettings");
    // The corner lies far to the right of and below any usual screen arrangement, while the size
    // of 300 by 200 would be valid by itself.
    config.SetValue(30000, "X");
    config.SetValue(30000, "Y");
    config.SetValue(300, "W");
    config.SetValue(200, "H");
    config.Save(TFileName(file.c_str()), true);
  }
  TSettingsDialog dialog(&Host, file);
  ASSERT_TRUE(dialog.Create());
  TRect const rect = dialog.GetWindowRect();
  EXPECT_LT(rect.left, 10000);
  // The stored size is dropped together with the position: the rectangle is taken whole or not at
  // all.
  EXPECT_NE(rect.Width(), 300);
  dialog.ClearFlag(TWindow::FlagSizingTagsOfOwner);
  dialog.Destroy(IDCANCEL);
  DeleteFileA(file.c_str());
}

TEST_F(DialogControlsTest, TheOwnerTagFlagKeepsTheRectangleButNotTheOwnValues) {
  std::string const file = SettingsFile("DialogSettings4.set");
  {
    TConfig config("Setup", TFileName(file.c_str()), false, TConfig::M_None, true);
    config.MoveDown("MainSettings");
    config.SetValue(40, "X");
    config.SetValue(40, "Y");
    config.SetValue(300, "W");
    config.SetValue(200, "H");
    // Own belongs at the root, where the dialog's load hook reads it. Left inside MainSettings it
    // would not be found, and the default 0 would come back instead of 8.
    config.MoveToRoot();
    config.SetValue(8, "Own");
    config.Save(TFileName(file.c_str()), true);
  }
  TSettingsDialog dialog(&Host, file);
  // Set before Create, because the stored rectangle would be applied during creation.
  dialog.SetFlag(TWindow::FlagSizingTagsOfOwner);
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.Loads, 1);
  EXPECT_EQ(dialog.Own, 8);
  // The file's width of 300 was not applied, yet the load hook ran once: the flag holds back the
  // rectangle only.
  EXPECT_NE(dialog.GetWindowRect().Width(), 300);
  // Moves the window to 60, 60 so that a wrongly saved X would differ from the 40 in the file.
  // SWP_NOSIZE makes the two zeros for the size meaningless.
  dialog.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dialog.Destroy(IDCANCEL);
  EXPECT_EQ(dialog.Saves, 1);
  TConfig config("Setup", TFileName(file.c_str()), false, TConfig::M_None, false);
  config.MoveDown("MainSettings");
  EXPECT_EQ(config.GetValue(0, "X"), 40) << "not saved";
  DeleteFileA(file.c_str());
}

} // namespace
