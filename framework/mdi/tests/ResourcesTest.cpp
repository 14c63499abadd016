/*
 * Checks the readers of dialog and toolbar resources and the builder of toolbar gadgets. A
 * ready-made resource module supplies the well-formed cases, mostly with the expected answers in a
 * table. For damaged data, bytes read from hex listings are put into the slots of a guarded
 * module, and a fresh reader is made after each change so that it sees the new bytes. A dialog
 * reader reports a missing resource through IsOK but a damaged one by throwing. The toolbar test
 * goes on to build a gadget window and examine the gadgets and cells it received.
 */
#include "foundation/tests/TestData.h"
#include "framework/base/TXUvelle.h"
#include "framework/base/UvelleStrings.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/graphics/TCelArray.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/graphics/tests/GuardedModule.h"
#include "framework/mdi/TDialogRes.h"
#include "framework/mdi/TToolbarRes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

HINSTANCE Module() {
  return GraphicsTest::TestResources();
}

std::vector<unsigned char> Listing(std::string const& name) {
  return GraphicsTest::ReadHexListing(SourceTreePath("framework/mdi/tests/data/" + name));
}

// A module image whose classic template 1 and extended template 2 end right
// before a page that may not be touched.
constexpr int kClassicId = 1;
constexpr int kExtendedId = 2;
constexpr std::size_t kClassicSlot = 0;
constexpr std::size_t kExtendedSlot = 1;

// The order of this list fixes the slot numbers: kClassicSlot is its first entry and kExtendedSlot
// its second. Set refers to a slot, whereas a reader looks a template up by type and id.
GraphicsTest::TGuardedModule MakeTemplateModule() {
  return GraphicsTest::TGuardedModule(
      {{5, kClassicId}, {kDialogExResourceType, kExtendedId}, {kToolbarResourceType, 3}});
}

// Whether the reader refused the template as damaged.
bool RefusedAsDamaged(HINSTANCE module, int id) {
  // Only a TXUvelle counts as a refusal; another kind of exception escapes and fails the test. The
  // message must also name the resource, as in "#1" for the classic template.
  try {
    TDialogRes res(module, TResId(id));
    return false;
  } catch (TXUvelle const& e) {
    EXPECT_EQ(e.GetErrorCode(), static_cast<unsigned>(kDamagedDialogText));
    EXPECT_NE(std::string(e.why().c_str()).find("#" + std::to_string(id)), std::string::npos)
        << e.why().c_str();
    return true;
  }
}

} // namespace

TEST(TDialogResTest, FormsFoundAndRectangles) {
  ASSERT_NE(Module(), nullptr);
  struct {
    int Id;
    bool Ok;
    bool Ex;
    TRect Rect;
  } const cases[] = {
      {400, true, true, TRect(10, 20, 40, 60)}, // both forms: the extended one
      {401, true, false, TRect(5, 6, 105, 56)}, // classic only
      {402, true, false, TRect(0, 0, 10, 10)},
      {403, false, false, TRect(0, 0, 0, 0)}, // neither
  };
  for (auto const& c : cases) {
    TDialogRes res(Module(), TResId(c.Id));
    EXPECT_EQ(res.IsOK(), c.Ok) << c.Id;
    EXPECT_EQ(res.IsDialogEx(), c.Ex) << c.Id;
    // Starts from an empty rectangle, so the missing resource 403 passes whether GetRect leaves it
    // alone or clears it.
    TRect rect(0, 0, 0, 0);
    res.GetRect(rect);
    EXPECT_EQ(rect, c.Rect) << c.Id;
  }
  TDialogRes ex(Module(), TResId(400));
  ASSERT_NE(ex.GetTemplateEx(), nullptr);
  EXPECT_EQ(ex.GetTemplateEx()->signature, 0xFFFF);
  EXPECT_EQ(ex.GetTemplate(), nullptr) << "no classic form to answer";
  TDialogRes english(Module(), TResId(401), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  EXPECT_TRUE(english.IsOK());
  EXPECT_FALSE(english.IsDialogEx());
}

TEST(TDialogResTest, TextsOfTheEntries) {
  struct {
    int Id;
    TDialogRes::TDlgResText Which;
    int Size;
    int Answer;
    char const* Text;
  } const cases[] = {
      {401, TDialogRes::DlgCaption, 16, 2, "Hi"}, // two ordinals skipped
      {401, TDialogRes::DlgMenu, 16, 0, ""},      // an ordinal is no text
      {401, TDialogRes::DlgClass, 16, 0, ""},
      {402, TDialogRes::DlgMenu, 16, 1, "M"},
      {402, TDialogRes::DlgClass, 16, 0, ""},
      {402, TDialogRes::DlgCaption, 16, 12, "Caption text"},
      {402, TDialogRes::DlgCaption, 12, 12, nullptr}, // just fits: no room for the zero
      {402, TDialogRes::DlgCaption, 5, 0, nullptr},   // too small
      {400, TDialogRes::DlgCaption, 16, 0, ""},       // the extended form has no entries
  };
  for (auto const& c : cases) {
    TDialogRes res(Module(), TResId(c.Id));
    char buffer[32];
    // The filler makes a missing terminator visible; otherwise it could go unnoticed because the
    // stack happened to hold a zero there.
    std::memset(buffer, 'x', sizeof buffer);
    int const answer = res.GetText(buffer, c.Size, c.Which);
    EXPECT_EQ(answer, c.Answer) << c.Id << " " << c.Which << " " << c.Size;
    if (c.Text) {
      EXPECT_STREQ(buffer, c.Text) << c.Id << " " << c.Which;
    } else if (answer > 0) {
      // Twelve characters in a buffer of twelve leave no room for a zero, so the text is compared
      // by length and not as a string. The size 5 case answers 0 and skips this.
      EXPECT_EQ(std::string(buffer, answer), "Caption text");
    }
  }
  TDialogRes res(Module(), TResId(402));
  char untouched[4] = "abc";
  // A selector of 3 names no text: the answer is 0 and the buffer must not even receive a
  // terminator.
  EXPECT_EQ(res.GetText(untouched, 4, static_cast<TDialogRes::TDlgResText>(3)), 0);
  EXPECT_STREQ(untouched, "abc");
}

TEST(TDialogResTest, TemplatesAreReadInsideTheirResource) {
  GraphicsTest::TGuardedModule module = MakeTemplateModule();
  ASSERT_TRUE(module.IsValid());
  std::vector<unsigned char> const classic = Listing("classic.hex");
  std::vector<unsigned char> const extended = Listing("extended.hex");
  // Pins the listings' sizes, so that a listing that came back empty or short cannot make the
  // cutting loops below run over nothing.
  ASSERT_EQ(classic.size(), 50u);
  ASSERT_EQ(extended.size(), 36u);
  module.Set(kClassicSlot, classic);
  module.Set(kExtendedSlot, extended);
  {
    TDialogRes res(module.Handle(), TResId(kClassicId));
    ASSERT_TRUE(res.IsOK());
    EXPECT_FALSE(res.IsDialogEx());
    TRect rect;
    res.GetRect(rect);
    EXPECT_EQ(rect, TRect(1, 2, 31, 42));
    char buffer[32];
    EXPECT_EQ(res.GetText(buffer, sizeof buffer, TDialogRes::DlgCaption), 12);
    EXPECT_STREQ(buffer, "Caption text") << "the last entry ends at the resource's end";
    EXPECT_EQ(res.GetText(buffer, sizeof buffer, TDialogRes::DlgMenu), 1);
    EXPECT_STREQ(buffer, "M");
  }
  {
    TDialogRes res(module.Handle(), TResId(kExtendedId));
    ASSERT_TRUE(res.IsDialogEx());
    TRect rect;
    res.GetRect(rect);
    EXPECT_EQ(rect, TRect(10, 20, 40, 60));
  }
  // Cut anywhere, a template lacks its header or the zero of its caption.
  for (std::size_t size = 0; size < classic.size(); ++size) {
    // Each prefix from 0 to 49 bytes is tried; the full 50 bytes are left out, since they were
    // accepted above. The shortened copy again ends right before the guarded page, so a read past
    // the cut is caught.
    module.Set(kClassicSlot, std::vector<unsigned char>(classic.begin(), classic.begin() + size));
    EXPECT_TRUE(RefusedAsDamaged(module.Handle(), kClassicId)) << "classic cut at " << size;
  }
  for (std::size_t size = 0; size < extended.size(); ++size) {
    module.Set(kExtendedSlot,
               std::vector<unsigned char>(extended.begin(), extended.begin() + size));
    EXPECT_TRUE(RefusedAsDamaged(module.Handle(), kExtendedId)) << "extended cut at " << size;
  }
}

TEST(TDialogResTest, DamagedTemplatesAreRefused) {
  GraphicsTest::TGuardedModule module = MakeTemplateModule();
  ASSERT_TRUE(module.IsValid());
  struct {
    char const* File;
    bool Extended;
  } const cases[] = {
      {"classic-10-bytes.hex", false},
      {"classic-menu-unterminated.hex", false},
      {"classic-caption-unterminated.hex", false},
      {"classic-ordinal-cut.hex", false},
      {"extended-short.hex", true},
      {"extended-caption-unterminated.hex", true},
      {"extended-no-signature.hex", true},
  };
  for (auto const& c : cases) {
    std::vector<unsigned char> const bytes = Listing(std::string("damaged/") + c.File);
    // An empty template is refused too, as the cut at 0 shows, so a listing that failed to load
    // would pass for the wrong reason without this check.
    ASSERT_FALSE(bytes.empty()) << c.File;
    module.Set(c.Extended ? kExtendedSlot : kClassicSlot, bytes);
    EXPECT_TRUE(RefusedAsDamaged(module.Handle(), c.Extended ? kExtendedId : kClassicId)) << c.File;
    module.Set(c.Extended ? kExtendedSlot : kClassicSlot, {});
  }
}

TEST(TToolbarResTest, ReadsWhateverTheVersionAndBuildsButtonsAndSeparators) {
  for (int id : {100, 101}) {
    TToolbarRes res(Module(), TResId(id));
    ASSERT_TRUE(res.IsOK()) << id;
    EXPECT_EQ(res.GetWidth(), 16);
    EXPECT_EQ(res.GetHeight(), 15);
    ASSERT_EQ(res.GetCount(), 3);
    EXPECT_EQ(res.GetIds()[0], 100);
    EXPECT_EQ(res.GetIds()[1], 0);
    EXPECT_EQ(res.GetIds()[2], 101);
    // Two cells of 16 by 15, one above the other: the two buttons have images and the separator
    // has none.
    EXPECT_EQ(res.GetBitmap().Size(), TSize(16, 30));
  }
  TToolbarRes missing(Module(), TResId(999));
  EXPECT_FALSE(missing.IsOK());
  EXPECT_EQ(missing.GetCount(), 0);
  EXPECT_EQ(missing.GetIds(), nullptr);

  TGadgetWindow window;
  TToolbarBldr builder(window, TResId(100), Module());
  builder.Build();
  EXPECT_EQ(window.GetInserting(), 0);
  ASSERT_EQ(window.GadgetCount(), 3);
  auto* const first = dynamic_cast<TButtonGadget*>(window.FirstGadget());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetId(), 100);
  EXPECT_EQ(first->GetGlyphIndex(), 0);
  EXPECT_TRUE(first->IsSharedGlyph());
  EXPECT_FALSE(first->GetEnabled());
  auto* const separator = dynamic_cast<TSeparatorGadget*>(first->NextGadget());
  ASSERT_NE(separator, nullptr);
  EXPECT_EQ(separator->GetSize(), 6);
  auto* const second = dynamic_cast<TButtonGadget*>(separator->NextGadget());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetId(), 101);
  EXPECT_EQ(second->GetGlyphIndex(), 1) << "separators take no cell";
  EXPECT_EQ(second->GetGadgetWindow(), &window);

  TCelArray* const cells = window.GetSharedCelArray();
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(cells->GetCellSize(), TSize(16, 15));
  // The builder's reader only borrowed the bitmap, so the cel array must own it or nobody would
  // free it.
  EXPECT_TRUE(cells->OwnsTheBitmap());
  GraphicsTest::TCanvas canvas(16, 15);
  // Draws cell 1 alone on a canvas of one cell's size, so the blue pixel can only come from the
  // second cell.
  cells->BitBlt(1, canvas.DC(), 0, 0);
  EXPECT_EQ(canvas.Pixel(3, 3), RGB(0, 0, 255)) << "glyph 1 is the second cell";

  TGadgetWindow empty;
  TToolbarBldr none(empty, TResId(999), Module());
  // Id 999 has no resource, so Build frees what it made and throws before giving the window
  // anything.
  EXPECT_THROW(none.Build(), TXBase);
}
