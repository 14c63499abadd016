/*
 * Tests the state an audio object keeps for its selection, cursor, exclusive use and play modes,
 * and how that state reaches the playback engine. Most tests change a small test object directly
 * and read its fields back. The last two play it through a replaced output device, where the
 * engine is a single shared instance: they compare its counters with earlier values and stop it
 * before the objects go away.
 */
#include "program/audio/format/TAudioObject.h"

#include "foundation/persistence/TTaggedStream.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/window/TCommandEnabler.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace AudioTest;

// The least an audio object must define, with a fixed length of 1000. Delete does nothing, which
// suits objects that live on the stack.
class TTestAudio : public TAudioObject {
public:
  TTestAudio() : TAudioObject(TSamplePattern(kSfInt16LE, 2, true, 44100)) {}
  bool HasSelectionOnChannel(bool) const override { return true; }
  void Delete() override {}
  TFileName GetFileName() const override { return TFileName(); }
  std::int64_t GetLength() const override { return 1000; }
};

// The boxes shown, as text, caption and style.
std::vector<std::string> g_boxes;
// Stands in for the message box and answers OK at once, so no test waits for a person.
int RecordBox(HWND, char const* text, char const* caption, unsigned type) {
  g_boxes.push_back(std::string(text) + "|" + (caption != nullptr ? caption : "") + "|" +
                    std::to_string(type));
  return IDOK;
}

class AudioObject : public TAudioFilesTest {
protected:
  void SetUp() override {
    TAudioFilesTest::SetUp();
    g_boxes.clear();
    // The previous function is kept so that TearDown can put it back before the base class cleans
    // up.
    Previous = SetUvelleMessageBoxFunction(&RecordBox);
  }
  void TearDown() override {
    SetUvelleMessageBoxFunction(Previous);
    TAudioFilesTest::TearDown();
  }
  TUvelleMessageBoxFunction Previous = nullptr;
};

TEST_F(AudioObject, NewObjectHasNoSelection) {
  TTestAudio audio;
  // The selection's end is inclusive, so the length is end - start + 1: -2 - (-1) + 1 = 0 for
  // none, and 999 - 0 + 1 = 1000 for everything.
  EXPECT_EQ(audio.SelectionStart, -1);
  EXPECT_EQ(audio.SelectionEnd, -2);
  EXPECT_EQ(audio.GetSelectionLength(), 0);
  EXPECT_FALSE(audio.IsAllSelected());
  EXPECT_EQ(audio.PlayMode, 1);
  EXPECT_EQ(audio.PlayOrigin, -1);
  audio.SelectionStart = 0;
  audio.SelectionEnd = 999;
  EXPECT_TRUE(audio.IsAllSelected());
  EXPECT_EQ(audio.GetSelectionLength(), 1000);
}

TEST_F(AudioObject, ExclusiveUseIsTakenOnce) {
  TTestAudio audio;
  EXPECT_TRUE(audio.BeginExclusiveUse());
  EXPECT_FALSE(audio.BeginExclusiveUse());
  // The argument decides whether a refusal is shown: false only returns the answer, true also puts
  // up a box.
  EXPECT_FALSE(audio.CanModify(false));
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_FALSE(audio.CanModify(true));
  // The stop box with the text and the module's name.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], Text(561) + "|" + (gModule != nullptr ? gModule->GetName() : "") + "|" +
                            std::to_string(MB_ICONSTOP));
  audio.EndExclusiveUse();
  EXPECT_TRUE(audio.CanModify(true));
  EXPECT_TRUE(audio.BeginExclusiveUse());
}

TEST_F(AudioObject, SelectionAndCursorPersistUnderTheirTags) {
  TTestAudio audio;
  // Larger than 32 bits can hold, so a truncated value would not read back equal.
  audio.SelectionStart = 5000000000LL;
  audio.SelectionEnd = 5000000999LL;
  audio.Cursor = 77;
  TTaggedOutputStream out(true, "Test");
  audio.WriteSelection(out, "sel");
  // This group exists but holds no selection. Reading it, or a group that does not exist, must
  // leave the object's values as they were.
  out.MoveDown("none");
  out.SetValue(1, "other");
  out.MoveUp();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TTestAudio read;
  read.ReadSelection(in, "sel");
  EXPECT_EQ(read.SelectionStart, 5000000000LL);
  EXPECT_EQ(read.SelectionEnd, 5000000999LL);
  EXPECT_EQ(read.Cursor, 77);
  TTestAudio kept;
  kept.Cursor = 3;
  kept.ReadSelection(in, "none");
  kept.ReadSelection(in, "missing");
  EXPECT_EQ(kept.SelectionStart, -1);
  EXPECT_EQ(kept.SelectionEnd, -2);
  EXPECT_EQ(kept.Cursor, 3);
}

TEST_F(AudioObject, PlayRangeRules) {
  TTestAudio audio;
  audio.PlayPosition = 500;
  // With the third argument true the call leaves both the play position and the origin alone.
  audio.SetPlayRange(10, 20, true, 0, false);
  EXPECT_EQ(audio.PlayPosition, 500);
  EXPECT_EQ(audio.PlayOrigin, -1);
  // A range of -1, -1 starts at the beginning.
  audio.SetPlayRange(-1, -1, false, 0, false);
  EXPECT_EQ(audio.PlayPosition, 0);
  audio.SetPlayRange(5, 2000, false, 0, true);
  EXPECT_EQ(audio.PlayPosition, 5);
  audio.SetCursorPosition(77);
  audio.SetPlayRange(3, 400, false, 0, false);
  // The cursor at 77 lies within 3..400, so playing starts there, while PlayOrigin remembers the
  // range's start.
  EXPECT_EQ(audio.PlayPosition, 77);
  EXPECT_EQ(audio.PlayOrigin, 3);
}

TEST_F(AudioObject, PlayModeCommands) {
  TTestAudio audio;
  audio.OnPlayModeCommand(897);
  EXPECT_EQ(audio.PlayMode, 3);
  audio.OnPlayModeCommand(911);
  EXPECT_EQ(audio.PlaySwitch, 1);
  audio.Flags |= TAudioObject::kLoop;
  audio.OnPlayModeCommand(925);
  // The command numbers do not map to sub modes by a plain offset: 925 gives 5, but 921 gives 2.
  // Sub mode 5 leaves the loop flag set and sub mode 2 clears it.
  EXPECT_EQ(audio.PlaySubMode, 5);
  EXPECT_TRUE(audio.Flags & TAudioObject::kLoop);
  audio.OnPlayModeCommand(921);
  EXPECT_EQ(audio.PlaySubMode, 2);
  EXPECT_FALSE(audio.Flags & TAudioObject::kLoop);
  for (int command : {930, 931, 932}) {
    audio.OnPlayModeCommand(command);
    EXPECT_EQ(audio.PlayMode, 3);
    EXPECT_EQ(audio.PlaySubMode, 2);
    EXPECT_EQ(audio.PlaySwitch, 1);
  }
}

// Takes one posted command off the queue without waiting or dispatching it, and gives 0 if there
// is none.
int NextCommand(HWND window) {
  MSG msg;
  if (!PeekMessageA(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE))
    return 0;
  return static_cast<int>(msg.wParam);
}

TEST_F(AudioObject, ToggleLoopPostsTheSubModeCommand) {
  HWND const window =
      CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HWND const previous = TAudioObject::GetCommandWindow();
  TAudioObject::SetCommandWindow(window);
  TTestAudio audio;
  audio.SelectionStart = 10;
  audio.SelectionEnd = 20;
  // With a selection the loop is switched on by 925 and off by 920; without one it is switched on
  // by 924. The commands are only taken off the queue and never carried out, so ToggleLoop itself
  // has to keep the state between calls.
  audio.ToggleLoop();
  EXPECT_EQ(NextCommand(window), 925);
  audio.ToggleLoop();
  EXPECT_EQ(NextCommand(window), 920);
  audio.SelectionStart = -1;
  audio.SelectionEnd = -2;
  audio.ToggleLoop();
  EXPECT_EQ(NextCommand(window), 924);
  // Put back before the window is destroyed, so the object class is not left with a dead handle.
  TAudioObject::SetCommandWindow(previous);
  DestroyWindow(window);
}

TEST_F(AudioObject, CopyKeepsMetaDataAndClearsLoop) {
  TTestAudio audio;
  audio.MetaData = new TMetaAudioDataSequence;
  audio.MetaData->Add(TMetaAudioDataEntry(1, 2, 3, 6, "title"));
  audio.Flags |= TAudioObject::kLoop | TAudioObject::kUserCursor;
  TTestAudio copy(audio);
  ASSERT_NE(copy.MetaData, nullptr);
  // The copy has its own sequence and its own entry data, so neither object depends on the other's
  // lifetime.
  EXPECT_NE(copy.MetaData, audio.MetaData);
  ASSERT_EQ(copy.MetaData->GetCount(), 1);
  EXPECT_NE(copy.MetaData->At(0).Data, audio.MetaData->At(0).Data);
  EXPECT_EQ(copy.Flags & (TAudioObject::kLoop | TAudioObject::kUserCursor), 0u);
}

TEST_F(AudioObject, PlayModeChangesRestartOnlyTheObjectBeingPlayed) {
  TWaveOutSeam seam;
  seam.Device.AutoComplete = false;
  TTestAudio audio;
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  long const before = engine.Restarts.load();
  audio.OnPlayModeCommand(kCmPlayMode2);
  // Nothing is playing yet, so the mode changes without a restart.
  EXPECT_EQ(engine.Restarts.load(), before);
  ASSERT_TRUE(StartTestPlayback(audio));
  audio.OnPlayModeCommand(kCmPlayMode3);
  EXPECT_EQ(engine.Restarts.load(), before + 1);
  // The restart is finished by the engine later, so its object and settings are read only once it
  // plays again.
  ASSERT_TRUE(WaitUntilPlaying(audio));
  EXPECT_EQ(engine.GetAudioObject(), &audio);
  EXPECT_EQ(engine.GetSettings().Mode, 3);
  // The same mode again, and the commands that change nothing.
  audio.OnPlayModeCommand(kCmPlayMode3);
  for (int command : {930, 931, 932})
    audio.OnPlayModeCommand(command);
  EXPECT_EQ(engine.Restarts.load(), before + 1);
  audio.OnPlayModeCommand(kCmSubMode5);
  EXPECT_EQ(engine.Restarts.load(), before + 2);
  EXPECT_EQ(engine.GetSettings().SubMode, 5);
  // The engine must let go of the audio object and the replaced device before both are destroyed
  // at the end of the test.
  engine.StopAndWait();
}

TEST_F(AudioObject, PositionsFollowThePlaybackOfThisObjectOnly) {
  TWaveOutSeam seam;
  seam.Device.AutoComplete = false;
  seam.Device.Position = 300;
  Player().PlayPos = false;
  TTestAudio audio, other;
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  audio.SetCursorPosition(77);
  EXPECT_EQ(audio.GetCurrentPosition(), 77);
  EXPECT_EQ(audio.GetShownPosition(), 77);
  ASSERT_TRUE(StartTestPlayback(other));
  // Another object is playing, so this one still reports its own cursor.
  EXPECT_EQ(audio.GetCurrentPosition(), 77);
  ASSERT_TRUE(StartTestPlayback(audio, 2));
  // The short sound reaches the device at its drain; then the device counts.
  for (int i = 0; i < 300 && engine.GetPlayer().GetFramesWritten() == 0; ++i)
    ::Sleep(10);
  // The wait above is limited to 300 * 10 ms, or 3 seconds. The device reports 300, which tells
  // its position apart from the cursor at 77.
  EXPECT_GE(audio.GetCurrentPosition(), 300);
  // Until the views polled a position they show the cursor.
  EXPECT_EQ(audio.GetShownPosition(), 77);
  engine.SetPolledPosition(4000);
  // The polled position is shown as it is, even beyond the object's length of 1000.
  EXPECT_EQ(audio.GetShownPosition(), 4000);
  engine.StopAndWait();
  // -1 stands for no polled position. It and PlayPos are shared, so both are set back for later
  // tests.
  engine.SetPolledPosition(-1);
  Player().PlayPos = true;
  EXPECT_EQ(audio.GetCurrentPosition(), 77);
}

} // namespace
