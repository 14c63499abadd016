// The page-layout dialog and its sheet preview, run as a person uses them.
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelPageLayoutDialog.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;

std::string TextOf(HWND window) {
  char text[128] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// The caption is copied into a string that the returned function holds by value, so the predicate
// can be kept and called later. Passing 0 to rfind allows a match only at the very start: "Page
// layout: Disc" accepts that caption with anything after it.
std::function<bool(HWND)> Starting(char const* caption) {
  std::string const wanted = caption;
  return [wanted](HWND window) { return TextOf(window).rfind(wanted, 0) == 0; };
}

// Gives null when the handle belongs to a window object of another type, so callers dereference it
// only for a window already picked by its caption.
TLabelPageLayoutDialog* DialogOf(HWND window) {
  return dynamic_cast<TLabelPageLayoutDialog*>(GetWindowPtr(window));
}

// The command is posted, not sent: the callback that presses the button can return before the
// dialog handles it and closes. The button's own handle goes along in lParam, as in a real click
// notification.
void Press(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Sent, so the preview has handled the click when this returns and its Current and Mask can be
// read on the next line. The point is in client pixels, and no button-up follows.
void Click(TLabelPageLayoutPreview& preview, TPoint const& point) {
  ::SendMessageA(preview.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
}

TPoint Centre(TRect const& r) {
  return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// RDW_UPDATENOW makes the painting happen before the call returns. Tests call this before they
// read Paper, PositionRects or screen pixels, so that what they read belongs to the layout as it
// now stands.
void Repaint(TWindow& window) {
  ::RedrawWindow(window.GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

// Reads the first entry of the preset box's list, not its current selection. With no entry the
// buffer stays zeroed and the result is an empty string.
std::string PresetTitle(HWND dialog) {
  char text[128] = {};
  ::SendDlgItemMessageA(dialog, kLayoutPresetBox, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

// Each dialog test has the same order: AnswerWhenShown registers a callback, EditUnitPageLayout
// opens the dialog and returns once the callback has closed it, and Answered confirms that the
// callback ran. The callback must be registered first, because nothing after the opening call runs
// while the dialog is up.
class PageLayoutDialog : public ProgramTest::TLanguageFilesTest {
protected:
  // The layouts folder is cleared here as well as in TearDown, so a last-used file left by an
  // interrupted run can't be mistaken for one this test wrote.
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    ProgramTest::RemoveFolderTree(Layouts);
    Document = CreateLabelDocument(TUserVariableSet());
  }
  void TearDown() override {
    Document->Delete();
    ProgramTest::RemoveFolderTree(Layouts);
    TLanguageFilesTest::TearDown();
  }
  // The kind is a folder name: "CaseBack" gives the layouts folder followed by
  // \CaseBack\__last__.lpl.
  std::string LastFile(char const* kind) const { return Layouts + "\\" + kind + "\\__last__.lpl"; }
  std::string const Layouts = ProgramTest::ProgramRelative("Presets\\Label\\LabelPageLayout");
  // Made in SetUp and given up through Delete in TearDown. Tests reach its Front, Back and Disc
  // units directly.
  TLabelDocument* Document = nullptr;
};

TEST_F(PageLayoutDialog, EachKindHasItsOwnControls) {
  struct TCase {
    TLabelUnit* Unit;
    char const* Caption;
    bool Spine;
    bool TwoPage;
  } const cases[] = {
      {&Document->Front, "Page layout: Case front", false, true},
      {&Document->Back, "Page layout: Case back", true, false},
      {&Document->Disc, "Page layout: Disc", false, false},
  };
  for (TCase const& c : cases) {
    bool spine = false;
    bool twoPage = false;
    // Results leave the callback through locals captured by reference, which works because the
    // dialog opens and closes before the loop body ends. They are checked after it has closed.
    AnswerWhenShown(Starting(c.Caption), [&](HWND dialog) {
      // A null handle means the control was not created at all; one that is merely hidden or
      // greyed would still be found.
      spine = ::GetDlgItem(dialog, kLayoutSpineWidth) != nullptr;
      twoPage = ::GetDlgItem(dialog, kLayoutTwoPage) != nullptr;
      Press(dialog, IDCANCEL);
    });
    EditUnitPageLayout(nullptr, *c.Unit);
    ASSERT_TRUE(Answered()) << c.Caption;
    EXPECT_EQ(c.Spine, spine) << c.Caption;
    EXPECT_EQ(c.TwoPage, twoPage) << c.Caption;
  }
}

TEST_F(PageLayoutDialog, CountsClicksAndLandscapeEditTheCopyOnly) {
  TLabelPageLayout const before = Document->Back.PageLayout;
  // The later counts depend on starting with one position: going to 4 must add three.
  ASSERT_EQ(1u, before.Positions.size());
  std::size_t grown = 0;
  bool addedAtCorner = false;
  // These two start at the failing value, so a callback that stops early can't pass the
  // EXPECT_FALSE checks below.
  bool offsetsAfterCut = true;
  bool offsetsBeside = true;
  int currentBeside = 0;
  bool landscapeWider = false;
  bool portraitTaller = false;
  AnswerWhenShown(Starting("Page layout: Case back"), [&](HWND window) {
    TLabelPageLayoutDialog& dialog = *DialogOf(window);
    TLabelPageLayout& layout = dialog.GetLayout();
    // Anything but the corner will do here: it tells the position that must survive the growth
    // from the new ones, which start at (0, 0).
    layout.Positions[0] = TSize(200, 300);
    auto* const count =
        dynamic_cast<TRealNumberEditControl*>(dialog.ChildWithId(kLayoutPositionCount));
    // Growing in two steps, 1 to 2 to 4, shows that an increase appends to what is there and does
    // not rebuild the list.
    count->SetValue(2, true, false, false);
    count->SetValue(4, true, false, false);
    grown = layout.Positions.size();
    addedAtCorner = layout.Positions[3] == TSize(0, 0) && layout.Positions[0] == TSize(200, 300);
    Repaint(*dialog.GetPreview());
    portraitTaller = dialog.GetPreview()->Paper.Height() > dialog.GetPreview()->Paper.Width();

    // The last position current (the new ones overlap on the corner), then
    // the count below it.
    dialog.GetPreview()->Current = 3;
    // Cutting from 4 to 1 leaves index 0 only, so the current index 3 no longer names a position
    // and the offset controls must be greyed.
    count->SetValue(1, true, false, false);
    dialog.ShowCurrentOffset();
    offsetsAfterCut = ::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetX)) ||
                      ::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetXCaption));

    // A click beside every position.
    Repaint(*dialog.GetPreview());
    // Selecting position 0 first makes the next check meaningful: the -1 must then come from the
    // click beside the positions and not from the earlier cut.
    Click(*dialog.GetPreview(), Centre(dialog.GetPreview()->PositionRects[0]));
    Click(*dialog.GetPreview(), TPoint(1, 1));
    currentBeside = dialog.GetPreview()->Current;
    offsetsBeside = ::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetY)) ||
                    ::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetYCaption));

    ::SendDlgItemMessageA(window, kLayoutLandscape, BM_CLICK, 0, 0);
    // Paper is compared after a fresh paint, so that it reflects the new orientation and not the
    // portrait sheet measured before.
    Repaint(*dialog.GetPreview());
    landscapeWider = layout.Landscape &&
                     dialog.GetPreview()->Paper.Width() > dialog.GetPreview()->Paper.Height();
    Press(window, IDCANCEL);
  });
  EditUnitPageLayout(nullptr, Document->Back);
  ASSERT_TRUE(Answered());
  EXPECT_EQ(4u, grown);
  EXPECT_TRUE(addedAtCorner);
  EXPECT_TRUE(portraitTaller);
  EXPECT_FALSE(offsetsAfterCut);
  EXPECT_EQ(-1, currentBeside);
  EXPECT_FALSE(offsetsBeside);
  EXPECT_TRUE(landscapeWider);
  // Cancel: the unit's layout as it was, no step, no last-used file.
  EXPECT_TRUE(Document->Back.PageLayout.IsEqual(before));
  EXPECT_EQ(0, Document->Back.GetNumUndoableOperations());
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(LastFile("CaseBack").c_str()));
}

TEST_F(PageLayoutDialog, OkSubmitsOneChangeAndKeepsTheLastUsedLayout) {
  // One changed option followed by OK must arrive as a single undo step, and OK also writes the
  // last-used file that Cancel leaves out.
  AnswerWhenShown(Starting("Page layout: Case front"), [](HWND window) {
    ::SendDlgItemMessageA(window, kLayoutTwoPage, BM_CLICK, 0, 0);
    Press(window, IDOK);
  });
  EditUnitPageLayout(nullptr, Document->Front);
  ASSERT_TRUE(Answered());
  EXPECT_TRUE(Document->Front.PageLayout.TwoPageFront);
  EXPECT_EQ(1, Document->Front.GetNumUndoableOperations());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(LastFile("CaseFront").c_str()));
}

TEST_F(PageLayoutDialog, ADefaultDiscKeepsItsHoleInsetThroughOk) {
  TLabelPageLayout const before = Document->Disc.PageLayout;
  double shownInset = 0;
  AnswerWhenShown(Starting("Page layout: Disc"), [&](HWND window) {
    auto* const inset =
        dynamic_cast<TRealNumberEditControl*>(DialogOf(window)->ChildWithId(kLayoutLabelHeight));
    inset->GetValue(&shownInset, true);
    Press(window, IDOK);
  });
  EditUnitPageLayout(nullptr, Document->Disc);
  ASSERT_TRUE(Answered());
  // Layout sizes are hundredths of the number shown: a stored 500 reads as 5.0. Dividing by 100.0
  // keeps the fraction that an integer division would drop.
  EXPECT_DOUBLE_EQ(before.Label.cy / 100.0, shownInset);
  EXPECT_TRUE(Document->Disc.PageLayout.IsEqual(before));
  // OK with nothing changed must not add an undo step, so reading the inset into the field and
  // back may not alter it by rounding.
  EXPECT_EQ(0, Document->Disc.GetNumUndoableOperations());
}

// The disc in the preview is drawn as the disc frame draws it: the hole's
// edge lies the inset in from the disc's edge on all four sides (not a hole
// as wide as the inset).
TEST_F(PageLayoutDialog, TheDiscPreviewInsetsTheHoleOnEverySide) {
  int const inset = 500;
  std::vector<std::string> faults;
  AnswerWhenShown(Starting("Page layout: Disc"), [&](HWND window) {
    TLabelPageLayoutDialog& dialog = *DialogOf(window);
    // Written straight into the dialog's layout, past the edit field, hence the explicit repaint
    // before the preview is measured.
    dialog.GetLayout().Label.cy = inset;
    TLabelPageLayoutPreview& preview = *dialog.GetPreview();
    Repaint(preview);
    ASSERT_EQ(1u, preview.PositionRects.size());
    TRect const r = preview.PositionRects[0];
    int const diameter = dialog.GetLayout().Label.cx;
    // Scales the inset from layout units to pixels. With a disc 240 pixels wide and a diameter of
    // 1200, 240 * 500 / 1200 gives 100. The division cuts off the fraction, one reason for the
    // one-pixel tolerance below.
    int const in = r.Width() * inset / diameter;
    // In that example 240 - 200 leaves a hole of 40 pixels. In a very small one the opposite
    // outlines would run together and the centre could not be told from them.
    ASSERT_GT(r.Width() - 2 * in, 8) << "the hole is wide enough to look at";
    TPoint const c = Centre(r);
    HWND const h = preview.GetHandle();
    // The hole's outline within a pixel of where the inset puts it.
    struct TSide {
      char const* Name;
      // The pixel where the outline is expected. A rectangle's right and bottom lie just outside
      // it, so those two sides step back one pixel more: with left 0, width 240 and inset 100 the
      // probes are at x 100 and x 139.
      TPoint Edge;
      // Points across the outline, not along it, so the probes cover one pixel on either side of
      // the expected edge.
      TPoint Step;
    } const sides[] = {
        {"left", TPoint(r.left + in, c.y), TPoint(1, 0)},
        {"right", TPoint(r.right - 1 - in, c.y), TPoint(1, 0)},
        {"top", TPoint(c.x, r.top + in), TPoint(0, 1)},
        {"bottom", TPoint(c.x, r.bottom - 1 - in), TPoint(0, 1)},
    };
    for (TSide const& side : sides) {
      bool outline = false;
      // One black pixel among the three is enough for the side to pass.
      for (int k = -1; k <= 1; ++k) {
        TPoint const p(side.Edge.x + k * side.Step.x, side.Edge.y + k * side.Step.y);
        outline = outline || UvelleTest::ScreenPixel(h, p.x, p.y) == RGB(0, 0, 0);
      }
      if (!outline) {
        // Faults are gathered and not asserted on the spot, so the remaining sides are still
        // looked at and the dialog is still cancelled.
        faults.push_back(std::string(side.Name) + ": no outline where the inset puts the hole");
      }
    }
    if (UvelleTest::ScreenPixel(h, c.x, c.y) != RGB(255, 255, 255)) {
      faults.push_back("the hole is not white");
    }
    Press(window, IDCANCEL);
  });
  EditUnitPageLayout(nullptr, Document->Disc);
  ASSERT_TRUE(Answered());
  // The message is evaluated only when the expectation fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

// The texts say what prints: the offsets belong to the label clicked on the
// sheet (greyed until one is, then its place, where it prints), the back's
// width leaves its spines out (the sheet shows them) and the disc's second
// size is the distance from its edge to the hole.
TEST_F(PageLayoutDialog, TheTextsSayWhatPrints) {
  struct TCase {
    TLabelUnit* Unit;
    char const* Caption;
    char const* SizeText;
  } const cases[] = {
      {&Document->Front, "Page layout: Case front", "Label width:"},
      {&Document->Back, "Page layout: Case back", "Width without spines:"},
      {&Document->Disc, "Page layout: Disc", "Edge to hole:"},
  };
  for (TCase const& c : cases) {
    // Set on the unit before the dialog opens, so the dialog starts from it. At a hundred units to
    // one shown, (100, 200) must read as 1.0 and 2.0 once the label is clicked.
    c.Unit->PageLayout.Positions = {TSize(100, 200)};
    std::vector<std::string> texts;
    bool greyedBefore = false;
    bool enabledAfter = false;
    double left = 0;
    double top = 0;
    AnswerWhenShown(Starting(c.Caption), [&](HWND window) {
      // Walks the dialog's direct children and keeps every text, captions and fields alike, for
      // the comparisons after it has closed.
      for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
           child = ::GetWindow(child, GW_HWNDNEXT)) {
        texts.push_back(TextOf(child));
      }
      // Has to be read before the click below, which selects the label and enables the controls.
      greyedBefore = !::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetX)) &&
                     !::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetXCaption));
      TLabelPageLayoutDialog& dialog = *DialogOf(window);
      TLabelPageLayoutPreview& preview = *dialog.GetPreview();
      Repaint(preview);
      ASSERT_EQ(1u, preview.PositionRects.size());
      // Three pixels in from the label's corner, which is inside it but clear of its edge. The
      // mouse helper is given a screen position, so the client point is converted first.
      POINT at{preview.PositionRects[0].left + 3, preview.PositionRects[0].top + 3};
      ::ClientToScreen(preview.GetHandle(), &at);
      UvelleTest::MoveMouseTo(at);
      UvelleTest::LeftButton(true);
      UvelleTest::LeftButton(false);
      enabledAfter = ::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetX)) &&
                     ::IsWindowEnabled(::GetDlgItem(window, kLayoutOffsetYCaption));
      dynamic_cast<TRealNumberEditControl*>(dialog.ChildWithId(kLayoutOffsetX))
          ->GetValue(&left, true);
      dynamic_cast<TRealNumberEditControl*>(dialog.ChildWithId(kLayoutOffsetY))
          ->GetValue(&top, true);
      Press(window, IDCANCEL);
    });
    EditUnitPageLayout(nullptr, *c.Unit);
    ASSERT_TRUE(Answered()) << c.Caption;
    // Compares whole texts, so a longer caption that merely contains the wanted words does not
    // count.
    auto shows = [&](char const* text) {
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(shows("Left of clicked label:")) << c.Caption;
    EXPECT_TRUE(shows("Top of clicked label:")) << c.Caption;
    EXPECT_TRUE(shows("Click a label on the sheet to place it.")) << c.Caption;
    EXPECT_TRUE(shows(c.SizeText)) << c.Caption;
    EXPECT_TRUE(greyedBefore) << c.Caption;
    EXPECT_TRUE(enabledAfter) << c.Caption;
    EXPECT_DOUBLE_EQ(1.0, left) << c.Caption;
    EXPECT_DOUBLE_EQ(2.0, top) << c.Caption;
  }
}

TEST_F(PageLayoutDialog, ALoadedPresetShowsItsTitleUntilAnEdit) {
  std::string loaded;
  std::string edited;
  AnswerWhenShown(Starting("Page layout: Case front"), [&](HWND window) {
    TLabelPageLayoutDialog& dialog = *DialogOf(window);
    TLabelPageLayout& layout = dialog.GetLayout();
    TFileName preset(layout.PresetFolder);
    preset.Append(reinterpret_cast<unsigned short const*>(u"Sheet.lpl"));
    // The layout is saved and loaded again so that it has a preset file behind it; the title
    // expected later is that file's name without its extension.
    layout.Save(preset, false, true);
    ASSERT_TRUE(layout.Load(preset, true));
    // Load was called on the layout itself, not through the dialog, so the controls and the title
    // have to be brought up to date by hand.
    dialog.UpdateControls();
    dialog.RefreshPresetTitle();
    loaded = PresetTitle(window);
    auto* const width =
        dynamic_cast<TRealNumberEditControl*>(dialog.ChildWithId(kLayoutPaperWidth));
    // Editing through the field, unlike the direct load above, counts as a change by the user: the
    // title keeps its name and gains " *".
    width->SetValue(30.0, true, false, false);
    dialog.RefreshPresetTitle();
    edited = PresetTitle(window);
    Press(window, IDCANCEL);
  });
  EditUnitPageLayout(nullptr, Document->Front);
  ASSERT_TRUE(Answered());
  EXPECT_EQ("Sheet", loaded);
  EXPECT_EQ("Sheet *", edited);
}

// The print dialog's chooser: several positions at once, one always kept.
TEST_F(PageLayoutDialog, TheMultiSelectionPreviewKeepsOnePositionSelected) {
  TLabelPageLayout layout(kCaseFront);
  layout.Paper = TSize(2100, 2970);
  layout.Label = TSize(400, 400);
  // The labels are 400 square and these places lie further apart than that, so none overlap and
  // each centre belongs to one position only.
  layout.Positions = {TSize(100, 100), TSize(1000, 100), TSize(100, 1500)};
  TWindow host(nullptr, "host");
  // The host must be visible, since a hidden window is not painted and the position rectangles are
  // read after a paint.
  host.GetAttr().Style = WS_POPUP | WS_VISIBLE;
  host.GetAttr().W = 300;
  host.GetAttr().H = 400;
  ASSERT_TRUE(host.Create());
  auto* const preview = new TLabelPageLayoutPreview(&host, 101, false, &layout, nullptr, nullptr);
  preview->GetAttr().W = 280;
  preview->GetAttr().H = 380;
  ASSERT_TRUE(preview->Create());
  preview->Current = 0;
  // Mask holds one bit for each position, bit 0 for the first. The test starts with position 0
  // both selected and current.
  preview->Mask = 1;
  Repaint(*preview);
  ASSERT_EQ(3u, preview->PositionRects.size());
  Click(*preview, Centre(preview->PositionRects[0]));
  // Clicking a selected position normally clears its bit, but this is the last one set, so it
  // stays.
  EXPECT_EQ(1u, preview->Mask);
  Click(*preview, Centre(preview->PositionRects[2]));
  // Bit 2 joins bit 0: 1 + 4 = 5, and the clicked position becomes current.
  EXPECT_EQ(5u, preview->Mask);
  EXPECT_EQ(2, preview->Current);
  Click(*preview, Centre(preview->PositionRects[2]));
  // The second click takes bit 2 away again, 5 - 4 = 1. Position 0 remains selected, yet nothing
  // is current.
  EXPECT_EQ(1u, preview->Mask);
  EXPECT_EQ(-1, preview->Current);
  // Beside every position nothing changes.
  Click(*preview, TPoint(1, 1));
  EXPECT_EQ(1u, preview->Mask);
  // Switched off: clicks are ignored.
  preview->Enabled = false;
  // Position 1 is not selected, so an accepted click would show as a mask of 3.
  Click(*preview, Centre(preview->PositionRects[1]));
  EXPECT_EQ(1u, preview->Mask);
  host.Destroy();
}

} // namespace
