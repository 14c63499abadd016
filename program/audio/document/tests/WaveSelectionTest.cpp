/*
 * Drives a TWave directly and checks the selection, level mark, cursor and snapping through its
 * public fields and the messages its view records. The WaveSelection fixture opens a ramp wave and
 * attaches a recording view; a test clears the view's log before a step so that only that step's
 * messages are compared. Selections include both their first and last frame, so the last valid
 * index is one less than the length. The ZeroCrossings fixture does without a view and uses a
 * step-shaped signal whose single crossing is known.
 */
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/WaveSettings.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/views/TimeUnits.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace AudioTest;

class WaveSelection : public TWaveTest {
protected:
  // The default length of 10000 frames makes 9999 the last frame a selection can reach, a number
  // several tests rely on.
  TWave* Open(long frames = 10000, int channels = 2) {
    TWave* const wave = OpenWave("selection.wav", channels, frames, &Ramp);
    View.reset(new TRecordingView(*wave));
    return wave;
  }
  void TearDown() override {
    // The view is attached to the wave that the base TearDown deletes, so it has to go first.
    View.reset();
    TWaveTest::TearDown();
  }
  std::unique_ptr<TRecordingView> View;
};

using Log = std::vector<TViewMessage>;

TEST_F(WaveSelection, SetSelectionOrdersClipsAndRedrawsOnlyWhatChanged) {
  TWave* const wave = Open();
  wave->SetSelection(500, 100, 3, true);
  EXPECT_EQ(wave->SelectionStart, 100);
  EXPECT_EQ(wave->SelectionEnd, 500);
  // The swapped edges 500 and 100 are put in order, and the redraw reaches one frame beyond each:
  // 99 to 501.
  EXPECT_EQ(View->Log, (Log{{kWvRedrawBoth, 99, 501}}));
  // The same selection and mask again: no message and no engine call.
  long const engineCalls = TPlaybackEngine::Instance().SelectionChanges.load();
  View->Log.clear();
  wave->SetSelection(100, 500, 3, true);
  EXPECT_TRUE(View->Log.empty());
  EXPECT_EQ(TPlaybackEngine::Instance().SelectionChanges.load(), engineCalls);
  // Only the end moves: the stretch 501..600, widened by a frame.
  wave->SetSelection(100, 600, 3, true);
  EXPECT_EQ(View->Log, (Log{{kWvRedrawBoth, 500, 601}}));
  EXPECT_EQ(TPlaybackEngine::Instance().SelectionChanges.load(), engineCalls + 1);
  // A disjoint selection on the left channel: the old one, then the new.
  View->Log.clear();
  wave->SetSelection(2000, 2100, 1, true);
  // The two stretches are sent separately and not merged: 100..600 becomes 99 to 601 and
  // 2000..2100 becomes 1999 to 2101, so the untouched frames between them are not redrawn.
  EXPECT_EQ(View->Log, (Log{{kWvRedrawLeft, 99, 601}, {kWvRedrawLeft, 1999, 2101}}));
  // An end beyond the document stops at the last frame.
  wave->SetSelection(9000, 50000, 3, false);
  EXPECT_EQ(wave->SelectionEnd, 9999);
  wave->SetSelection(-20, 5, 3, false);
  EXPECT_EQ(wave->SelectionStart, 0);
}

TEST_F(WaveSelection, ClearingKeepsThePreviousSelectionAndResetsTheLevelMark) {
  TWave* const wave = Open();
  wave->SetSelection(10, 20, 3, false);
  wave->SetLevelMark(1000, false);
  View->Log.clear();
  EXPECT_EQ(wave->ClearSelection(true), 0);
  // No selection is stored as -1 and -2, which keeps the inclusive length at zero: -2 - -1 + 1 =
  // 0.
  EXPECT_EQ(wave->SelectionStart, -1);
  EXPECT_EQ(wave->SelectionEnd, -2);
  EXPECT_EQ(wave->LevelMark, 32767);
  EXPECT_EQ(wave->PreviousSelectionStart, 10);
  EXPECT_EQ(wave->PreviousSelectionEnd, 20);
  EXPECT_EQ(View->Log, (Log{{kWvRedrawBoth, 9, 21}}));
  View->Log.clear();
  wave->ClearSelection(true); // nothing to clear
  EXPECT_TRUE(View->Log.empty());
}

TEST_F(WaveSelection, TheLevelMarkIsClampedAndRedrawsTheSelection) {
  TWave* const wave = Open();
  // The mark is kept within 1..32767: 0 and -5 are raised to 1, 40000 is lowered to 32767, and
  // 16384 passes unchanged.
  struct {
    std::int32_t level;
    std::int32_t stored;
  } const cases[] = {{0, 1}, {-5, 1}, {40000, 32767}, {16384, 16384}};
  for (auto const& c : cases) {
    wave->SetLevelMark(c.level, false);
    EXPECT_EQ(wave->LevelMark, c.stored) << c.level;
  }
  wave->SetSelection(0, 99, 3, false);
  View->Log.clear();
  wave->SetLevelMark(100, true);
  // For the selection 0..99 the widened start would be -1, so it stops at 0, while the end becomes
  // 100.
  EXPECT_EQ(View->Log, (Log{{kWvRedrawBoth, 0, 100}}));
}

TEST_F(WaveSelection, OneEdgeWithoutASelectionSelectsToTheDocumentsEnd) {
  TWave* const wave = Open();
  wave->SetSelectionStart(4000);
  EXPECT_EQ(wave->SelectionStart, 4000);
  EXPECT_EQ(wave->SelectionEnd, 9999);
  // Without this the next call would move the end of 4000..9999; it has to start from no selection
  // so that the missing start is filled in as 0.
  wave->ClearSelection(false);
  wave->SetSelectionEnd(300);
  EXPECT_EQ(wave->SelectionStart, 0);
  EXPECT_EQ(wave->SelectionEnd, 300);
}

TEST_F(WaveSelection, ChannelQueriesFollowTheActiveMask) {
  TWave* const wave = Open();
  EXPECT_FALSE(wave->HasSelectionOnChannels(3));
  // Bit 1 of the mask is the left channel and bit 2 the right, so passing true to
  // HasSelectionOnChannel asks about the right one.
  wave->SetSelection(10, 20, 2, false);
  EXPECT_TRUE(wave->HasSelectionOnChannel(true));
  EXPECT_FALSE(wave->HasSelectionOnChannel(false));
  EXPECT_TRUE(wave->HasSingleChannelSelection());
  EXPECT_FALSE(wave->IsStereoSelection());
  EXPECT_EQ(wave->GetSelectedChannels(), 2u);
  View->Log.clear();
  wave->SetActiveChannels(3, true);
  EXPECT_TRUE(wave->IsStereoSelection());
  EXPECT_EQ(View->Log, (Log{{kWvHideCursor, 0, 0}, {kWvRedrawBoth, 9, 21}}));
}

TEST_F(WaveSelection, CyclingChannelsStepsOnStereoAndDoesNothingOnMono) {
  TWave* const wave = Open();
  wave->SetSelection(10, 20, 3, false);
  View->Log.clear();
  // From stereo the mask runs 3, 1, 2 and back to 3. The cursor is hidden and shown again before
  // the redraw, which here covers exactly 10 to 20, without the extra frame on each side.
  wave->CycleActiveChannels();
  EXPECT_EQ(wave->GetActiveChannels(), 1u);
  EXPECT_EQ(View->Log,
            (Log{{kWvHideCursor, 0, 0}, {kWvShowCursor, 0, 0}, {kWvRedrawBoth, 10, 20}}));
  wave->CycleActiveChannels();
  EXPECT_EQ(wave->GetActiveChannels(), 2u);
  wave->CycleActiveChannels();
  EXPECT_EQ(wave->GetActiveChannels(), 3u);
  View.reset();
  TWave* const mono = OpenWave("cycle-mono.wav", 1, 100, &Ramp);
  // This view is a local, so it is gone before TearDown deletes the mono wave.
  TRecordingView monoView(*mono);
  mono->CycleActiveChannels();
  EXPECT_EQ(mono->GetActiveChannels(), 1u);
  EXPECT_TRUE(monoView.Log.empty());
}

TEST_F(WaveSelection, CursorMovesStayInsideTheDocumentAndScrollTheView) {
  TWave* const wave = Open(1000);
  TStubNavigationView view;
  // Five steps make 50 frames: the stub view works at ten frames a step, which the extension tests
  // rely on too.
  wave->MoveCursorRight(view, 5);
  EXPECT_EQ(wave->Cursor, 50);
  EXPECT_NE(wave->Flags & TAudioObject::kUserCursor, 0u);
  EXPECT_EQ(View->Log.back(), (TViewMessage{kWvCursorMoved, 50, 0}));
  wave->MoveCursorToEnd(view);
  // The cursor may stand at the length itself, one past the last frame 999, unlike a selection
  // edge.
  EXPECT_EQ(wave->Cursor, 1000);
  wave->MoveCursorRight(view, 5); // at the length it stays
  EXPECT_EQ(wave->Cursor, 1000);
  // A page of the stub view spans at least the whole 1000 frames, so one page left from the end
  // lands on 0.
  wave->PageCursorLeft(view);
  EXPECT_EQ(wave->Cursor, 0);
  wave->PageCursorLeft(view);
  EXPECT_EQ(wave->Cursor, 0);
  wave->MoveCursorLeft(view, 3);
  EXPECT_EQ(wave->Cursor, 0);
  ASSERT_FALSE(view.Scrolls.empty());
  EXPECT_EQ(view.Scrolls.back().Mode, -1); // the left move at 0 did not scroll
  wave->PageCursorRight(view);
  EXPECT_EQ(wave->Cursor, 1000);
  wave->MoveCursorToStart(view);
  EXPECT_EQ(wave->Cursor, 0);
}

TEST_F(WaveSelection, SelectingToTheEdgesTakesTheCursorAsTheBorder) {
  TWave* const wave = Open(1000);
  TStubNavigationView view;
  wave->SelectToStart(view); // the cursor is at 0: nothing
  EXPECT_EQ(wave->SelectionStart, -1);
  // The cursor marks a border between frames: with it at 300, selecting to the start takes 0..299
  // and selecting to the end takes 300..999, so frame 300 belongs to the right part only.
  wave->Cursor = 300;
  wave->SelectToStart(view);
  EXPECT_EQ(wave->SelectionStart, 0);
  EXPECT_EQ(wave->SelectionEnd, 299);
  wave->SelectToEnd(view);
  EXPECT_EQ(wave->SelectionStart, 300);
  EXPECT_EQ(wave->SelectionEnd, 999);
  wave->SelectAll(3, false);
  EXPECT_TRUE(wave->IsAllSelected());
}

TEST_F(WaveSelection, ExtendingRightFromTheSelectionStartIsALeftExtension) {
  TWave* const wave = Open(1000);
  TStubNavigationView view;
  // Without a selection the cursor anchors it.
  wave->Cursor = 100;
  wave->ExtendSelectionRight(view, 5);
  EXPECT_EQ(wave->SelectionStart, 100);
  EXPECT_EQ(wave->SelectionEnd, 149);
  EXPECT_EQ(wave->Cursor, 150);
  // From the selection start, extending right shrinks it from the left as
  // the left extension of the negated distance does.
  auto extend = [&](bool right) {
    // Both runs must begin with the same selection and cursor, or their results could not be
    // compared.
    wave->SetSelection(100, 199, 3, false);
    wave->Cursor = 100;
    if (right)
      wave->ExtendSelectionRight(view, 5);
    else
      wave->ExtendSelectionLeft(view, -5);
    return std::vector<std::int64_t>{wave->SelectionStart, wave->SelectionEnd, wave->Cursor};
  };
  std::vector<std::int64_t> const viaRight = extend(true);
  EXPECT_EQ(viaRight, (std::vector<std::int64_t>{150, 199, 150}));
  EXPECT_EQ(extend(false), viaRight);
  // Past the anchor the edges change places.
  wave->SetSelection(100, 199, 3, false);
  wave->Cursor = 100;
  // Minus fifteen steps left are 150 frames right, taking the moving edge from 100 to 250. That
  // passes the fixed edge 199, which becomes the start, and the cursor ends one frame after the
  // new end.
  wave->ExtendSelectionLeft(view, -15);
  EXPECT_EQ(wave->SelectionStart, 199);
  EXPECT_EQ(wave->SelectionEnd, 250);
  EXPECT_EQ(wave->Cursor, 251);
}

TEST_F(WaveSelection, TimeGridSnappingRoundsHalvesDown) {
  TWave* const wave = Open(200000);
  TTimeGrid grid; // seconds, offset 0
  // At 44100 frames a second, 66150 is exactly 1.5 seconds and goes down to 44100, while 66151
  // goes up to 88200. With earlier set the result is one frame less, as suits an inclusive end:
  // 88000 gives 88199, but 10 stays at 0 and does not become -1. A validity of -1 or unit 1 leaves
  // the position alone, and unit 2 takes 1000 to 1764, a twenty-fifth of a second.
  struct {
    std::int64_t position;
    bool earlier;
    std::int32_t unit;
    std::int32_t validity;
    std::int64_t expected;
  } const cases[] = {{66150, false, 0, 0, 44100},  {66151, false, 0, 0, 88200},
                     {88000, true, 0, 0, 88199},   {10, true, 0, 0, 0},
                     {66151, false, 0, -1, 66151}, {66151, false, 1, 0, 66151},
                     {1000, false, 2, 0, 1764},    {30000, false, 3, 0, 22050}};
  for (auto const& c : cases) {
    grid.Unit = c.unit;
    grid.Validity = c.validity;
    EXPECT_EQ(wave->SnapToTimeGrid(c.position, grid, c.earlier), c.expected) << c.position;
  }
  grid.Unit = 0;
  grid.Validity = 0;
  // The toggle outlives the test, so it is switched off again at the end; a failed EXPECT does not
  // skip that line.
  WaveToggles().SnapTime = true;
  wave->SetSelection(66151, 88000, 3, false);
  wave->SnapSelectionToGrid(true, true, grid);
  EXPECT_EQ(wave->SelectionStart, -1); // 88200..88199 is empty: the selection goes
  WaveToggles().SnapTime = false;
}

TEST_F(WaveSelection, TheLevelMarkTakesThePeakOfTheSelectionOnTheActiveChannels) {
  TWave* const wave = Open(1000);
  wave->SetLevelMarkToSelectionPeak(); // no selection: unchanged
  EXPECT_EQ(wave->LevelMark, 32767);
  wave->SetSelection(100, 199, 1, false);
  wave->SetLevelMarkToSelectionPeak();
  EXPECT_EQ(wave->LevelMark, 199); // the ramp's largest frame, at 16-bit scale
  wave->SetSelection(100, 299, 2, false);
  wave->SetLevelMarkToSelectionPeak();
  EXPECT_EQ(wave->LevelMark, 299);
}

TEST_F(WaveSelection, LengthTextsShowOnlyTimeAndSampleUnits) {
  TWave* const wave = Open(1000);
  struct TUnitView : TStubNavigationView {
    int GetTimeUnit() const override { return 5; }
  } bytes;
  // With unit 5 the text is a bare 0 although the wave has 1000 frames; asking for the selection
  // puts the same 0 in brackets.
  EXPECT_STREQ(WaveLengthText(*wave, 0, bytes).c_str(), "0");
  wave->SetSelection(0, 9, 3, false);
  EXPECT_STREQ(WaveLengthText(*wave, 1, bytes).c_str(), "[0]");
  TStubNavigationView time;
  EXPECT_STRNE(WaveLengthText(*wave, 0, time).c_str(), "0");
}

class ZeroCrossings : public TWaveTest {
protected:
  // Frame 9 is 0, frame 10 is 100, everything before -500, after 100.
  static std::int32_t Step(long frame, int) {
    // The factor 256 lifts 16-bit values to the 24-bit scale the sample functions use.
    return (frame < 9 ? -500 : frame == 9 ? 0 : 100) * 256;
  }
};

TEST_F(ZeroCrossings, EachSlopeFindsItsCrossingInBothDirections) {
  TWave* const wave = OpenWave("zero.wav", 1, 100, &Step);
  // The slope decides which side of the crossing is returned, and the direction swaps the sides:
  // slope 2 gives 10 going right but 9 coming back, slope 1 the reverse. The result may lie just
  // before the starting frame, as 9 does for a search from 10. An empty stretch (5 to 5) or one
  // without a crossing (40 to 60, where all samples are 100) returns the starting frame.
  struct {
    int slope;
    std::int64_t from;
    std::int64_t towards;
    std::int64_t expected;
  } const cases[] = {{2, 10, 50, 10}, {1, 10, 50, 9}, {0, 10, 50, 10}, {2, 30, 0, 9},
                     {1, 30, 0, 10},  {2, 5, 5, 5},   {2, 40, 60, 40}};
  for (auto const& c : cases)
    EXPECT_EQ(wave->FindZeroCrossing(c.slope, 1, c.from, c.towards), c.expected)
        << c.slope << " " << c.from << " " << c.towards;
  // The selection's edges snap to them when snapping is on.
  WaveToggles().Snap = true;
  // The start at 12 moves back to the crossing at 10, while the end lies among equal samples and
  // stays at 50.
  wave->SetSelection(12, 50, 1, false);
  wave->SnapSelectionToZeroCrossings(true, false);
  EXPECT_EQ(wave->SelectionStart, 10);
  EXPECT_EQ(wave->SelectionEnd, 50);
}

} // namespace
