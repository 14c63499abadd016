/*
 * Drives the WMA options dialog with mouse and keyboard input and checks what it shows and what it
 * hands back. Each test calls Run, which arranges for a callback to act on the dialog once it is
 * shown, opens the dialog, and returns its answer after the callback has clicked OK or Cancel. The
 * program-wide defaults and their changed flag are shared state, so the fixture resets them before
 * each test and puts the defaults back afterwards.
 */
#include "program/audio/saving/WmaOptionsDialog.h"

#include "framework/controls/TSftKits.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/TestInput.h"
#include "kits/combrix/SftBox.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace AudioTest;

// Null for a window that belongs to another class, which lets the same function serve as the test
// for whether the dialog has appeared.
TWmfExportOptionsMain* OptionsDialogOf(HWND window) {
  return dynamic_cast<TWmfExportOptionsMain*>(GetWindowPtr(window));
}

// What a person sees in the type grid: per row the data and the colours of
// the rate and channel cells.
struct TRowSeen {
  // The row's item data, used below as an index into kWmaEncodingTypes, so the checks do not
  // depend on the order of the grid.
  DWORD Row;
  INT32 RateText, RateBack, ChannelText, ChannelBack;
};

class WmaOptionsDialog : public TAudioFilesTest {
protected:
  void SetUp() override {
    TAudioFilesTest::SetUp();
    // The defaults are returned by reference and outlive a test; the copy taken here is what
    // TearDown puts back.
    SavedDefaults = WmaDefaults();
    WmaDefaults() = TWmaEncodingOptions();
    WmaDefaultsChanged() = false;
  }
  void TearDown() override {
    WmaDefaults() = SavedDefaults;
    WmaDefaultsChanged() = false;
    // Keys or buttons still held after a failed test would disturb the next one; the short pump
    // lets the remaining messages through.
    UvelleTest::ReleaseInput();
    UvelleTest::PumpFor(30);
    TAudioFilesTest::TearDown();
  }
  // Runs the dialog for the document, doing what the person does once it is
  // shown; the dialog's answer.
  bool Run(TSamplePattern const& document, std::function<void(TWmfExportOptionsMain&)> act,
           TWmaEncodingOptions& out) {
    // The callback has to be in place before the dialog opens, because the call below returns only
    // with the dialog's answer. The callback must therefore end by closing the dialog.
    ProgramTest::AnswerWhenShown([](HWND window) { return OptionsDialogOf(window) != nullptr; },
                                 [act](HWND window) { act(*OptionsDialogOf(window)); });
    bool const ok = RunWmaExportOptionsDialog(nullptr, document, nullptr, out);
    // Without this check, a dialog that ended before the callback ran could look like a plain
    // Cancel.
    EXPECT_TRUE(ProgramTest::Answered());
    return ok;
  }
  // The grid sits on page 0; the result is null if that page is of another class.
  static HWND TypeBox(TWmfExportOptionsMain& dialog) {
    auto* const page = dynamic_cast<TWmfEncodingType*>(dialog.GetPageRef(0));
    return page != nullptr ? page->GetBox()->GetHandle() : nullptr;
  }
  static void Click(HWND window) {
    UvelleTest::MoveMouseTo(UvelleTest::CentreOf(window));
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
    UvelleTest::MouseButton(MOUSEEVENTF_LEFTUP);
  }
  // The key goes to whatever has the focus, so callers set it first; the pump lets the control
  // handle the key before the next step.
  static void Press(WORD key) {
    UvelleTest::Key(key, true);
    UvelleTest::Key(key, false);
    UvelleTest::PumpFor(30);
  }
  TWmaEncodingOptions SavedDefaults;
};

TEST_F(WmaOptionsDialog, AtFortyEightKilohertzEveryRateCellIsGreyAndTheDefaultTypeIsChosen) {
  std::vector<TRowSeen> rows;
  // Not a row number, so the check at the end cannot pass unless the callback has run.
  int selected = -2;
  TWmaEncodingOptions out;
  EXPECT_FALSE(Run(
      TSamplePattern(kSfInt16LE, 2, true, 48000),
      [&](TWmfExportOptionsMain& dialog) {
        HWND const box = TypeBox(dialog);
        for (int i = 0; i < SftBox_GetCount(box); ++i) {
          TRowSeen row{SftBox_GetItemData(box, i), 0, 0, 0, 0};
          // Column 1 holds the sample rate and column 2 the channels.
          SftBox_GetCellColors(box, i, 1, &row.RateText, &row.RateBack);
          SftBox_GetCellColors(box, i, 2, &row.ChannelText, &row.ChannelBack);
          rows.push_back(row);
        }
        selected = SftBox_GetCurSel(box);
        Click(::GetDlgItem(dialog.GetHandle(), IDCANCEL));
      },
      out));
  ASSERT_EQ(rows.size(), 30u);
  for (TRowSeen const& row : rows) {
    // Grey marks a cell that differs from the document. No type offers 48000 Hz, so the rate is
    // grey in all 30 rows.
    EXPECT_EQ(row.RateText, INT32(0x808080)) << row.Row;
    EXPECT_EQ(row.RateBack, INT32(0xFFFFFF)) << row.Row;
    // Only the mono types differ from the stereo document in channels.
    INT32 const channel = kWmaEncodingTypes[row.Row].Channels == 2 ? -1 : INT32(0x808080);
    EXPECT_EQ(row.ChannelText, channel) << row.Row;
  }
  EXPECT_EQ(selected, 1) << "128 kbps, 44100 Hz, stereo";
}

TEST_F(WmaOptionsDialog, OkTakesTheChosenTypeAndTheTextsIntoTheDefaults) {
  TWmaEncodingOptions out;
  ASSERT_TRUE(Run(
      TSamplePattern(kSfInt16LE, 2, true, 44100),
      [&](TWmfExportOptionsMain& dialog) {
        // One row down the grid: 96 kbps.
        ::SetFocus(TypeBox(dialog));
        Press(VK_DOWN);
        EXPECT_EQ(SftBox_GetCurSel(TypeBox(dialog)), 2);
        // The texts on the second page.
        dialog.SelectTab(1);
        // The page has to be up before its edit fields can take the focus and the typed text.
        UvelleTest::PumpFor(50);
        PropertyPage* const texts = dialog.GetPageRef(1);
        ::SetFocus(::GetDlgItem(texts->GetHandle(), TWmfEncodingAttributes::kTitle));
        UvelleTest::Type("Song");
        ::SetFocus(::GetDlgItem(texts->GetHandle(), TWmfEncodingAttributes::kCopyright));
        UvelleTest::Type("Us");
        UvelleTest::PumpFor(50);
        Click(::GetDlgItem(dialog.GetHandle(), IDOK));
      },
      out));
  EXPECT_EQ(out.BitRate, 96000);
  EXPECT_EQ(out.SampleRate, 44100);
  EXPECT_EQ(out.Channels, 2);
  EXPECT_STREQ(TString<char>(out.Title.c_str()).c_str(), "Song");
  EXPECT_STREQ(TString<char>(out.Copyright.c_str()).c_str(), "Us");
  EXPECT_TRUE(out.Author.IsEmpty());
  // OK must reach both places: the caller's options and the defaults that the next dialog starts
  // from.
  EXPECT_EQ(WmaDefaults().BitRate, 96000);
  EXPECT_TRUE(WmaDefaultsChanged()) << "the exit writes them";
}

TEST_F(WmaOptionsDialog, CancelLeavesTheDefaultsAndNothingToWrite) {
  TWmaEncodingOptions out;
  // No type has a bit rate of 1, so any write to the caller's options on Cancel would show.
  out.BitRate = 1;
  EXPECT_FALSE(Run(
      TSamplePattern(kSfInt16LE, 1, true, 22050),
      [&](TWmfExportOptionsMain& dialog) {
        ::SetFocus(TypeBox(dialog));
        // Moves off the default row, so that there is a choice for Cancel to discard.
        Press(VK_DOWN);
        Click(::GetDlgItem(dialog.GetHandle(), IDCANCEL));
      },
      out));
  EXPECT_EQ(out.BitRate, 1);
  EXPECT_EQ(WmaDefaults().BitRate, 128000);
  EXPECT_FALSE(WmaDefaultsChanged());
}

} // namespace
