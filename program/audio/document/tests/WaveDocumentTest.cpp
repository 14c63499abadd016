/*
 * Checks wave documents as a whole: selection, cursor and channel state, copies of a range, the
 * clipboard, playback, undo and the layout memento. Most tests open a wave over a generated ramp,
 * change it through the document or its channels, and compare frames whose values follow from
 * their position. Edits for undo run inside a transaction that compares the state before and after
 * and records a step on Commit. Tests that replace a global, such as the command window or the
 * channel allocator, put the former value back. The memento tests work on raw blocks of bytes,
 * with lengths chosen around the field borders.
 */
#include "foundation/sync/MessageAddresses.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace {

using namespace AudioTest;

class WaveDocument : public TWaveTest {
protected:
  // Frames first..first + count - 1 of the channels of the mask.
  static std::vector<std::vector<float>> ReadFrames(TWave& wave, long first, long count,
                                                    std::uint32_t mask) {
    // Both blocks exist even when the mask names one channel. A block that was not asked for keeps
    // the filler 9.0, which no sample reaches.
    std::vector<std::vector<float>> blocks(2, std::vector<float>(std::size_t(count), 9.0f));
    float* pointers[2] = {blocks[0].data(), blocks[1].data()};
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 6, 0, 3, 2);
    EXPECT_EQ(wave.GetSampleSource().ReadSamples(pointers, first, count, mask, spec), count);
    return blocks;
  }
  // Ramp values are at 24-bit scale, and dividing by 2 to the power 23 gives the float the reader
  // returns.
  static float At(long frame, int channel) { return float(Ramp(frame, channel)) / 8388608.0f; }
};

TEST_F(WaveDocument, ANewWaveStartsWithoutSelectionAndIsChangedUnlikeAnOpenedOne) {
  TWave* const fresh = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, true, 44100));
  // The wave was not made by OpenWave, so it has to be put on the fixture's list by hand.
  Waves.push_back(fresh);
  EXPECT_EQ(fresh->SelectionStart, -1);
  EXPECT_EQ(fresh->SelectionEnd, -2);
  EXPECT_EQ(fresh->Cursor, 0);
  // The channel mask has bit 0 for the left and bit 1 for the right channel, so 3 means both.
  EXPECT_EQ(fresh->GetActiveChannels(), 3u);
  EXPECT_EQ(fresh->LevelMark, 32767);
  EXPECT_TRUE(fresh->IsChanged());
  EXPECT_EQ(fresh->DocumentState, 1);
  TWave* const opened = OpenWave("opened.wav", 2, 100, &Ramp);
  EXPECT_FALSE(opened->IsChanged());
  EXPECT_EQ(opened->DocumentState, 1);
}

TEST_F(WaveDocument, TheSourceChannelOfAnEmptyChannelIsTheOtherOneWithContent) {
  TWave* const wave = OpenWave("source.wav", 2, 1000, &Ramp);
  EXPECT_EQ(wave->GetSourceChannelMask(0), 1u);
  EXPECT_EQ(wave->GetSourceChannelMask(1), 2u);
  // Clearing and then appending silence keeps the length at 1000 frames. The channel is empty in
  // content although not in length, and this is what the choice of source has to see through.
  wave->GetChannel(0).Clear();
  wave->GetChannel(0).AppendSilence(1000);
  EXPECT_EQ(wave->GetSourceChannelMask(0), 2u); // one silent segment
  EXPECT_EQ(wave->GetSourceChannelMask(1), 2u);
  // With the right channel cleared too there is nothing to switch to, and channel 0 is its own
  // source again.
  wave->GetChannel(1).Clear();
  EXPECT_EQ(wave->GetSourceChannelMask(0), 1u); // neither has content
  TWave* const mono = OpenWave("mono.wav", 1, 100, &Ramp);
  EXPECT_EQ(mono->GetSourceChannelMask(0), 1u);
}

TEST_F(WaveDocument, ResettingToShorterFilesMovesTheCursorAndDropsTheSelection) {
  TWave* const wave = OpenWave("reset.wav", 1, 1000, &Ramp);
  // The cursor lies far past the 1000 frames and the mask names a channel that a mono wave lacks;
  // the reset has to mend both.
  wave->Cursor = 5000;
  wave->ActiveChannels = 3;
  wave->ResetToFiles(false, -1);
  EXPECT_EQ(wave->Cursor, 0);
  EXPECT_EQ(wave->ActiveChannels, 1u); // a mono wave has no right channel
  wave->SelectionStart = 10;
  // Selection ends are inclusive, so the last valid frame is 999 and an end of 1000 is one too
  // far. The whole selection is dropped rather than trimmed.
  wave->SelectionEnd = 1000; // at the end
  // Frame 20 would still be inside the wave, yet the reset takes the cursor to 0 all the same, and
  // the level mark returns to its default.
  wave->Cursor = 20;
  wave->LevelMark = 100;
  wave->ResetToFiles(false, -1);
  EXPECT_EQ(wave->SelectionStart, -1);
  EXPECT_EQ(wave->SelectionEnd, -2);
  EXPECT_EQ(wave->Cursor, 0);
  EXPECT_EQ(wave->LevelMark, 32767);
}

TEST_F(WaveDocument, ACopyOfASelectionTakesTheSelectedChannelsInOrder) {
  TWave* const source = OpenWave("copy.wav", 2, 2000, &Ramp);
  // Both ends count, so 100 to 199 is 100 frames. Mask 2 selects the right channel alone.
  source->SetSelection(100, 199, 2, false);
  // The right channel alone: a mono wave whose channel 0 is the right range.
  TWave* const right = CreateWaveDocument(*source, TFileName(), false, 0, 0, false);
  Waves.push_back(right);
  EXPECT_EQ(right->GetChannelCount(), 1);
  EXPECT_EQ(right->GetLength(), 100);
  EXPECT_TRUE(right->IsChanged());
  // Frame 7 of the copy is frame 107 of the source, and it sits in channel 0 although it came from
  // the right channel.
  EXPECT_EQ(ReadFrames(*right, 0, 100, 1)[0][7], At(107, 1));
  // Stereo from one: both channels hold the selected channel.
  TWave* const doubled = CreateWaveDocument(*source, TFileName(), true, 0, 0, false);
  Waves.push_back(doubled);
  ASSERT_EQ(doubled->GetChannelCount(), 2);
  auto const both = ReadFrames(*doubled, 0, 100, 3);
  EXPECT_EQ(both[0][3], At(103, 1));
  EXPECT_EQ(both[1][3], At(103, 1));
  // An explicit range from -1 is the whole source, both channels.
  TWave* const whole = CreateWaveDocument(*source, TFileName(), false, -1, 0, true);
  Waves.push_back(whole);
  ASSERT_EQ(whole->GetChannelCount(), 2);
  EXPECT_EQ(whole->GetLength(), 2000);
  auto const all = ReadFrames(*whole, 1990, 10, 3);
  EXPECT_EQ(all[0][5], At(1995, 0));
  EXPECT_EQ(all[1][5], At(1995, 1));
}

TEST_F(WaveDocument, ATemporaryWaveIsNamedTempAndHasNoSavedState) {
  TWave* const temp = CreateTempWave(-1, 500, 2, 48000, 24);
  Waves.push_back(temp);
  EXPECT_EQ(temp->GetLength(), 500);
  EXPECT_EQ(temp->Format.Code, kSfInt24LE);
  EXPECT_EQ(temp->SampleRate, 48000);
  EXPECT_EQ(temp->GetChannelCount(), 2);
  EXPECT_NE(std::strstr(temp->GetTitle().c_str(), "$temp"), nullptr);
  // The current channels have 500 frames while the saved state has none, so there is no saved
  // content to return to.
  EXPECT_EQ(temp->GetSavedChannel(0).GetLength(), 0);
  // Without this flag in its template, the temporary wave does not ask for a place among the
  // recent files.
  EXPECT_FALSE(temp->GetTemplate().HasFlag(TDocTemplateData::RecentList));
}

TEST_F(WaveDocument, TheClipboardHasAudioOnlyWhenItsWaveIsNotEmpty) {
  EXPECT_FALSE(ClipboardHasAudio());
  TWave* const empty = NewEmptyWave(TSamplePattern(kSfInt16LE, 1, true, 44100));
  SetClipboardWaveDocument(empty);
  // Being the clipboard's wave and having audio are separate matters: this one is the clipboard,
  // must survive the closing of its last view, and still offers nothing to paste.
  EXPECT_TRUE(empty->IsClipboard());
  EXPECT_FALSE(empty->CanBeDeletedOnLastClosedView());
  EXPECT_FALSE(ClipboardHasAudio());
  DeleteClipboardWave();
  EXPECT_EQ(GetClipboardWave(), nullptr);
  TWave* const full = OpenWave("clip.wav", 1, 10, &Ramp);
  SetClipboardWaveDocument(full);
  EXPECT_TRUE(ClipboardHasAudio());
  // This wave came from OpenWave and is cleaned up by the fixture, so the clipboard merely lets go
  // of it. The empty wave above was removed through DeleteClipboardWave instead.
  SetClipboardWaveDocument(nullptr);
  EXPECT_FALSE(full->IsClipboard());
}

TEST_F(WaveDocument, TheRequesterWindowIsLostWithTheRequestingProgram) {
  WNDCLASSA type{};
  type.lpfnWndProc = DefWindowProcA;
  type.hInstance = GetModuleHandleA(nullptr);
  type.lpszClassName = "CarvossaRequesterTest";
  RegisterClassA(&type);
  HWND const window = CreateWindowA("CarvossaRequesterTest", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                    type.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  TWave* const wave = OpenWave("link.wav", 1, 10, &Ramp);
  EXPECT_EQ(wave->GetRequesterWindow(), nullptr);
  // The link is the name of a window class, and the document looks for a window of that class.
  wave->SetLink("CarvossaRequesterTest");
  EXPECT_EQ(wave->GetRequesterWindow(), window);
  DestroyWindow(window);
  // This call does more than return null: finding the window gone, it also drops the link. The
  // second window below would be found otherwise.
  EXPECT_EQ(wave->GetRequesterWindow(), nullptr);
  // The link went: a new window of the class is not found any more.
  HWND const again = CreateWindowA("CarvossaRequesterTest", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   type.hInstance, nullptr);
  EXPECT_EQ(wave->GetRequesterWindow(), nullptr);
  DestroyWindow(again);
  // Windows refuses to unregister a class that still has windows, so both are destroyed before
  // this.
  UnregisterClassA("CarvossaRequesterTest", type.hInstance);
}

TEST_F(WaveDocument, RenderedChannelsOverwriteOrReplaceTheRangeAndLeaveTheRenderEmpty) {
  TWave* const target = OpenWave("target.wav", 2, 1000, &Ramp);
  // The same value in every frame, opposite in sign per channel, tells where a rendered sample
  // came from, whatever its position.
  auto constant = [](long, int channel) { return (channel == 0 ? 1000 : -1000) * 256; };
  TWave* const rendered = OpenWave("rendered.wav", 2, 50, constant);
  // Mask 2 writes to the right channel alone. The render has 50 frames, so 100 to 149 are
  // overwritten and the length stays 1000. Frame 99 is read below to show that nothing before the
  // range changed.
  target->OverwriteFromWave(100, 2, *rendered, 0);
  EXPECT_EQ(target->GetLength(), 1000);
  auto const read = ReadFrames(*target, 99, 3, 3);
  EXPECT_EQ(read[0][1], At(100, 0)); // the left channel was not chosen
  EXPECT_EQ(read[1][0], At(99, 1));
  EXPECT_EQ(read[1][1], 1000.0f / 32768.0f); // bit 2 alone takes rendered channel 0
  // The render's content is taken over rather than shared, which leaves the rendered wave with no
  // frames.
  EXPECT_EQ(rendered->GetLength(), 0);
  TWave* const other = OpenWave("other.wav", 2, 50, constant);
  // Frames 0 to 199 go out and 20 of the 50 rendered frames come in: 1000 - 200 + 20 = 820.
  target->ReplaceRangeFromWave(0, 199, 3, *other, 20);
  EXPECT_EQ(target->GetLength(), 820);
  // Frames 19 and 20 lie on either side of the seam: the last rendered frame, then what used to be
  // frame 200.
  auto const replaced = ReadFrames(*target, 19, 2, 3);
  EXPECT_EQ(replaced[1][0], -1000.0f / 32768.0f);
  EXPECT_EQ(replaced[0][1], At(200, 0));
  EXPECT_EQ(other->GetLength(), 0);
}

TEST_F(WaveDocument, TheEndOfPlaybackPutsTheCursorHomeUnlessTheDisplayIsKept) {
  TWave* const wave = OpenWave("home.wav", 2, 1000, &Ramp);
  TRecordingView view(*wave);
  // Placing the cursor sends messages of its own. Clearing the log afterwards leaves just those of
  // the play range.
  wave->SetCursorPosition(300);
  view.Log.clear();
  // The third argument keeps the display, so the views hear nothing at all.
  wave->SetPlayRange(0, 700, true, 0, false);
  EXPECT_TRUE(view.Log.empty());
  // Played from the cursor the user placed: home is that cursor, unmoved.
  wave->SetPlayRange(0, 700, false, 0, false);
  EXPECT_EQ(view.Log, (std::vector<TViewMessage>{{kWvHidePlayPosition, 0, 0}}));
  // Another play mode leaves the cursor where playback stopped.
  view.Log.clear();
  // In this mode 700, the position playback reached, becomes the new cursor, and the views are
  // told after the play position is hidden.
  wave->PlayMode = 2;
  wave->SetPlayRange(0, 700, false, 0, false);
  EXPECT_EQ(view.Log,
            (std::vector<TViewMessage>{{kWvHidePlayPosition, 0, 0}, {kWvCursorMoved, 700, 0}}));
  EXPECT_EQ(wave->Cursor, 700);
}

TEST_F(WaveDocument, APreviewWithLimitedLifeAsksTheFrameToCloseItWhenItsPlaybackEnds) {
  TWave* const wave = OpenWave("preview.wav", 1, 100, &Ramp);
  HWND const frame = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
  HWND const previous = TAudioObject::GetCommandWindow();
  // The test's own window takes the place of the frame, so that the posted message can be picked
  // up here.
  TAudioObject::SetCommandWindow(frame);
  wave->SetPlaying(false); // not limited: nothing
  MSG message;
  // The filter takes messages for this window and of this one kind, so other traffic in the queue
  // cannot upset the check.
  EXPECT_FALSE(
      PeekMessageA(&message, frame, kMsgDeleteWaveDocument, kMsgDeleteWaveDocument, PM_REMOVE));
  wave->SetHasLimitedLife(true);
  EXPECT_TRUE(wave->HasLimitedLife());
  wave->SetPlaying(false);
  // Asking to be closed does not end the limited life, and the document still exists, since nobody
  // here acts on the message.
  EXPECT_TRUE(wave->IsTemporary());
  ASSERT_TRUE(
      PeekMessageA(&message, frame, kMsgDeleteWaveDocument, kMsgDeleteWaveDocument, PM_REMOVE));
  // The message carries the address as a TDocument pointer. A receiver has to cast back to that
  // type first, because the address of a base class part may differ from that of the TWave.
  EXPECT_EQ(message.wParam, reinterpret_cast<WPARAM>(static_cast<TDocument*>(wave)));
  TAudioObject::SetCommandWindow(previous);
  DestroyWindow(frame);
}

// ---------------------------------------------------------------------------
// Undo.

class WaveUndo : public WaveDocument {
protected:
  static TString<char> Name() { return TString<char>("Cut"); }
};

TEST_F(WaveUndo, CuttingAndPastingBackInOneTransactionRecordsNoStep) {
  TWave* const wave = OpenWave("same.wav", 2, 1000, &Ramp);
  {
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, Name(), 0, true, true);
    for (int channel : {0, 1}) {
      // CutRange hands the removed segments over to the caller, and release passes them on to
      // InsertSegments, so they must not be freed here as well. Put back at frame 100, they
      // restore the old sequence.
      std::unique_ptr<TVirtualFile> cut(wave->GetChannel(channel).CutRange(100, 199));
      wave->GetChannel(channel).InsertSegments(cut.release(), 100);
    }
    wave->EqualizeChannelLengths(true);
    // Commit compares the channels with the copies taken at the start, finds the same state and
    // returns false. No empty step appears in the undo list.
    EXPECT_FALSE(edit.Commit());
  }
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
}

TEST_F(WaveUndo, AnEditIsOneStepThatUndoRestoresAndRedoRepeats) {
  TWave* const wave = OpenWave("edit.wav", 2, 1000, &Ramp);
  // Counts the segments of the left channel. The cut splits its one segment, and undo must bring
  // back the single one, not just the right length.
  auto const segments = [&] { return wave->GetChannel(0).GetCount(); };
  TRecordingView view(*wave);
  {
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, Name(), 0, true, true);
    wave->GetChannel(0).DeleteRange(100, 199);
    wave->GetChannel(1).DeleteRange(100, 199);
    // The selection is set before Commit and so belongs to the state after the edit: undo takes it
    // back to none, and redo brings 10 back.
    wave->SetSelection(10, 20, 3, false);
    EXPECT_TRUE(edit.Commit());
  }
  EXPECT_EQ(wave->GetLength(), 900);
  ASSERT_EQ(wave->GetNumUndoMementos(), 1);
  EXPECT_TRUE(wave->IsChanged());
  auto const* step = dynamic_cast<WaveUndoMemento const*>(wave->GetFirstUndoMemento());
  ASSERT_NE(step, nullptr);
  // The step holds the channels as they were before the edit, each one segment long: 92 + 44 * 2 =
  // 180 bytes. After the cut there would be two segments in each channel.
  EXPECT_EQ(step->GetInvolvedMemory(), 92u + 44u * 2u); // a segment per channel
  wave->UndoCurrentState();
  EXPECT_EQ(wave->GetLength(), 1000);
  EXPECT_EQ(segments(), 1);
  EXPECT_EQ(wave->SelectionStart, -1);
  ASSERT_FALSE(view.Log.empty());
  // Only the last message is checked, as undo may send others first; the full redraw has to close
  // the series.
  EXPECT_EQ(view.Log.back().Id, kWvRedrawAll);
  wave->RedoLastUndoneState();
  EXPECT_EQ(wave->GetLength(), 900);
  EXPECT_EQ(wave->SelectionStart, 10);
}

TEST_F(WaveUndo, AFailingEditRestoresChainsSelectionAndCursor) {
  TWave* const wave = OpenWave("fail.wav", 2, 1000, &Ramp);
  wave->SetSelection(50, 60, 3, false);
  wave->Cursor = 55;
  try {
    // The exception leaves this block without a Commit, so the destructor of the transaction puts
    // everything back while the stack unwinds.
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, Name(), 0, true, true);
    wave->GetChannel(0).DeleteRange(0, 499);
    // The fields are written directly, without SetSelection, so the rollback cannot count on
    // having been told about the changes.
    wave->SelectionStart = 1;
    wave->SelectionEnd = 2;
    wave->Cursor = 3;
    throw TException("edit failed");
  } catch (TException const&) {
  }
  EXPECT_EQ(wave->GetChannel(0).GetLength(), 1000);
  EXPECT_EQ(wave->SelectionStart, 50);
  EXPECT_EQ(wave->SelectionEnd, 60);
  EXPECT_EQ(wave->Cursor, 55);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
}

TEST_F(WaveUndo, ATransactionThatCannotCopyTheChannelsThrowsBeforeTheEdit) {
  TWave* const wave = OpenWave("nomemory.wav", 2, 1000, &Ramp);
  // An allocator that returns null plays the part of exhausted memory. It is restored right after
  // the try block, before any check, so that later work gets channel lists again.
  TChannelListAllocator const previous =
      SetChannelListAllocator([]() -> TVirtualWaveList* { return nullptr; });
  bool edited = false;
  bool threw = false;
  try {
    // The copies of the channels are made in this constructor. It throws std::bad_alloc, so the
    // deletion below is not reached and there is nothing to roll back.
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, Name(), 0, true, true);
    wave->GetChannel(0).DeleteRange(0, 99);
    edited = true;
  } catch (std::bad_alloc const&) {
    threw = true;
  }
  SetChannelListAllocator(previous);
  EXPECT_TRUE(threw);
  EXPECT_FALSE(edited);
  EXPECT_EQ(wave->GetLength(), 1000);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
}

TEST_F(WaveUndo, UndoFlushesPlaybackThroughTheFrameWindow) {
  TWave* const wave = OpenWave("flush.wav", 1, 1000, &Ramp);
  HWND const frame = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(frame, nullptr);
  HWND const previous = TAudioObject::GetCommandWindow();
  TAudioObject::SetCommandWindow(frame);
  {
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, Name(), 0, true, true);
    wave->GetChannel(0).DeleteRange(0, 99);
    EXPECT_TRUE(edit.Commit());
  }
  // The flush is posted, not sent, so it waits in this thread's queue until the test fetches it.
  wave->UndoCurrentState();
  MSG message;
  ASSERT_TRUE(
      PeekMessageA(&message, frame, kMsgFrameVitalMessage, kMsgFrameVitalMessage, PM_REMOVE));
  // The parameter is a bare address. It is claimed here first, and only an address accepted by
  // this call may be treated as an object.
  ASSERT_TRUE(TakeMessageAddress(message.wParam));
  auto* const flush = reinterpret_cast<MessFlushPlayback*>(message.wParam);
  EXPECT_EQ(flush->GetMessageCode(), kMessFlushPlayback);
  EXPECT_EQ(flush->Document, static_cast<void const*>(wave));
  EXPECT_TRUE(flush->IsAutoDelete());
  // Whoever receives the message owns it. The test stands in for the frame window and so has to
  // delete it.
  delete flush;
  TAudioObject::SetCommandWindow(nullptr);
  DestroyWindow(frame);
  // Without a frame window nothing is posted.
  wave->RedoLastUndoneState();
  // A null window makes the search cover all windows of this thread, so a flush posted to any of
  // them would be noticed.
  EXPECT_FALSE(
      PeekMessageA(&message, nullptr, kMsgFrameVitalMessage, kMsgFrameVitalMessage, PM_REMOVE));
  TAudioObject::SetCommandWindow(previous);
}

TEST_F(WaveUndo, TheCommandThreadIsWhereAFlushGoesAndItReReadsTheDocument) {
  // Before: nobody set the command window, and the flush went nowhere.
  TMainCommandThread* const thread = GetCommandThread();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(TAudioObject::GetCommandWindow(), thread->GetWindowHandle());
  TWaveOutSeam seam;
  // Buffers do not finish by themselves, so the short wave is still playing when the undo comes.
  seam.Device.AutoComplete = false;
  TWave* const wave = OpenWave("reread.wav", 1, 1000, &Ramp);
  ASSERT_TRUE(StartTestPlayback(*wave));
  // The number of resets so far is the baseline, as starting playback may already have caused
  // some.
  std::size_t const resets = [&] {
    auto const calls = seam.Device.CallNames();
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "reset"));
  }();
  {
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, Name(), 0, true, true);
    wave->GetChannel(0).DeleteRange(0, 99);
    EXPECT_TRUE(edit.Commit());
  }
  wave->UndoCurrentState();
  // The command thread flushes the player and reads on from where it was.
  std::size_t now = resets;
  // The flush runs on another thread, so the test polls for it, up to 300 times 10 ms or about
  // three seconds, and goes on as soon as one more reset is seen.
  for (int i = 0; i < 300 && now == resets; ++i) {
    ::Sleep(10);
    auto const calls = seam.Device.CallNames();
    now = static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "reset"));
  }
  EXPECT_GT(now, resets);
  EXPECT_TRUE(TPlaybackEngine::Instance().IsPlayingObject(wave));
  // Playback has to end before the fake output device, a local of this test, goes out of scope.
  TPlaybackEngine::Instance().StopAndWait();
}

TEST_F(WaveUndo, UndoingARateChangeWhilePlayingRestartsPlayback) {
  TWave* const wave = OpenWave("rate.wav", 1, 1000, &Ramp);
  {
    TWaveEditTransaction edit(*wave, kWaveUndoChannels, Name(), 0, true, true);
    // No segment is touched. The rate alone makes the two states differ, and so the step is
    // recorded.
    wave->SampleRate = 22050;
    EXPECT_TRUE(edit.Commit()); // the pattern takes part in the comparison
  }
  TPlaybackEngine& engine = TPlaybackEngine::Instance();
  // The engine is one object for the whole program and its counter includes earlier tests, so the
  // checks are relative to this value.
  long const restarts = engine.Restarts.load();
  TWaveOutSeam seam;
  seam.Device.AutoComplete = false;
  ASSERT_TRUE(StartTestPlayback(*wave));
  wave->UndoCurrentState();
  EXPECT_EQ(wave->SampleRate, 44100);
  // The count is read at once, without waiting, so the restart has to be registered before the
  // undo call returns.
  EXPECT_EQ(engine.Restarts.load(), restarts + 1);
  EXPECT_TRUE(WaitUntilPlaying(*wave));
  // Redo changes the rate back: again a restart; without playback none.
  wave->RedoLastUndoneState();
  EXPECT_EQ(engine.Restarts.load(), restarts + 2);
  engine.StopAndWait();
  // The same change of rate without playback must leave the counter alone.
  wave->UndoCurrentState();
  EXPECT_EQ(engine.Restarts.load(), restarts + 2);
}

TEST_F(WaveUndo, MementosWithoutTheChannelBitAreTheSameWhateverTheChannels) {
  TWave* const wave = OpenWave("kinds.wav", 1, 1000, &Ramp);
  // Kind 2 lacks the channel bit, so no segments are copied and the size is the bare 92 bytes.
  WaveUndoMemento const before(*wave, 2, Name(), 0, true);
  EXPECT_EQ(before.GetChannelCopies(), nullptr);
  EXPECT_EQ(before.GetInvolvedMemory(), 92u);
  wave->GetChannel(0).DeleteRange(0, 99);
  WaveUndoMemento const after(*wave, 2, Name(), 0, true);
  // The wave has lost 100 frames in between. Neither memento knows about the channels, so they
  // still count as equal.
  EXPECT_TRUE(before.IsSameState(after));
  WaveUndoMemento const channels(*wave, 3, Name(), 0, true);
  EXPECT_FALSE(before.IsSameState(channels)); // kinds differ
  // Without the channel bit, applying changes nothing.
  before.ApplyTo(*wave);
  // The memento was taken at 1000 frames, but it has no channels to put back, so the shortened
  // length stays.
  EXPECT_EQ(wave->GetLength(), 900);
}

// ---------------------------------------------------------------------------
// The layout memento.

TEST(WaveMemento, TheDefaultHoldsNoSelectionBothChannelsAndPlayFromTheCursor) {
  TWaveMemento const memento;
  // The order is that of the list below: level mark, selection start and end, mask, cursor, loop
  // flag and three play modes. The empty selection is -1, -1 here, while a document marks it with
  // -1, -2.
  std::int32_t const expected[] = {32767, -1, -1, 3, 0, 0, 1, 1, 0};
  std::int32_t const actual[] = {
      memento.LevelMark,          memento.SelectionStart, memento.SelectionEnd,
      std::int32_t(memento.Mask), memento.Cursor,         memento.Flag,
      memento.PlayModes[0],       memento.PlayModes[1],   memento.PlayModes[2]};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(actual)));
  for (TWaveBookmark const& mark : memento.Bookmarks)
    EXPECT_FALSE(mark.IsUsed());
}

TEST_F(WaveDocument, APackedMementoGivesBackEveryFieldAndOnlyTheCursorsLow32Bits) {
  TWave* const wave = OpenWave("memento.wav", 2, 1000, &Ramp);
  wave->SetSelection(100, 300, 2, false);
  wave->LevelMark = 1234;
  // The packed cursor has 32 bits. 0x100000005 is 2 to the power 32 plus 5, so 5 is what comes
  // back.
  wave->Cursor = 0x100000005LL; // beyond 2^31: its low 32 bits are kept
  wave->Flags |= TAudioObject::kLoop;
  wave->PlayMode = 3;
  wave->PlaySubMode = 5;
  wave->PlaySwitch = 1;
  wave->GetBookmarks()[6].Values[1] = 77;
  TPackedMemento* const packed = wave->CreatePackedMemento();
  ASSERT_NE(packed, nullptr);
  // Eleven 32-bit words make 44 bytes, and eight bookmarks of four values each add 128, together
  // 172.
  EXPECT_EQ(packed->Size, 172u);
  std::unique_ptr<DocMemento> memento(TWave::GetFactory().CreateUnpackedDocMemento(packed));
  // The packed block comes from the program's heap and is freed there. It goes before the fields
  // are read, so the unpacked memento must not point into it.
  NH_Heap::FreeMem(packed);
  auto const* unpacked = dynamic_cast<TWaveMemento const*>(memento.get());
  ASSERT_NE(unpacked, nullptr);
  EXPECT_EQ(unpacked->LevelMark, 1234);
  EXPECT_EQ(unpacked->SelectionStart, 100);
  EXPECT_EQ(unpacked->SelectionEnd, 300);
  EXPECT_EQ(unpacked->Mask, 2u);
  EXPECT_EQ(unpacked->Cursor, 5);
  EXPECT_EQ(unpacked->Flag, 1);
  EXPECT_EQ(unpacked->PlayModes[0], 3);
  EXPECT_EQ(unpacked->PlayModes[1], 5);
  EXPECT_EQ(unpacked->PlayModes[2], 1);
  EXPECT_EQ(unpacked->Bookmarks[6].Values[1], 77);
  // Applied to a fresh wave, the same state comes back.
  TWave* const other = OpenWave("memento2.wav", 2, 1000, &Ramp);
  other->ApplyMemento(memento.get());
  EXPECT_EQ(other->SelectionStart, 100);
  EXPECT_EQ(other->SelectionEnd, 300);
  EXPECT_EQ(other->ActiveChannels, 2u);
  EXPECT_EQ(other->Cursor, 5);
  EXPECT_EQ(other->PlaySubMode, 5);
  // The fresh wave was given no bookmarks by this test, so applying the memento has to supply
  // them.
  ASSERT_TRUE(other->HasBookmarks());
  EXPECT_EQ(other->GetBookmarks()[6].Values[1], 77);
  // A missing block gives no memento rather than one with defaults.
  EXPECT_EQ(TWave::GetFactory().CreateUnpackedDocMemento(nullptr), nullptr);
}

// The block as the layout database holds it, written by hand from the
// format: length 172, 0, level 16384, selection 10..20, mask 1, cursor 15,
// loop 1, modes 2 4 1, bookmark 0 = (1, 2, 3, 4), the rest zero.
TEST(WaveMemento, AHandWrittenBlockUnpacksFieldByField) {
  // Words are stored low byte first: 00400000 is 0x4000, which is 16384. The text gives 15 words
  // or 60 bytes, and the resize fills the remaining 112 with zeros.
  Bytes block = Hex("AC000000 00000000 00400000 0A000000 14000000 01000000 0F000000 01000000"
                    "02000000 04000000 01000000 01000000 02000000 03000000 04000000");
  block.resize(172, 0);
  TWaveMemento memento;
  memento.Unpack(*reinterpret_cast<TPackedMemento const*>(block.data()));
  EXPECT_EQ(memento.LevelMark, 16384);
  EXPECT_EQ(memento.SelectionStart, 10);
  EXPECT_EQ(memento.SelectionEnd, 20);
  EXPECT_EQ(memento.Mask, 1u);
  EXPECT_EQ(memento.Cursor, 15);
  EXPECT_EQ(memento.Flag, 1);
  EXPECT_EQ(memento.PlayModes[1], 4);
  EXPECT_EQ(memento.Bookmarks[0].Values[3], 4);
  EXPECT_FALSE(memento.Bookmarks[1].IsUsed());
  // Packing it again gives the same bytes.
  TPackedMemento* const packed = memento.Pack();
  // Comparing all 172 bytes also covers the length word, the zero after it and the empty
  // bookmarks, which the checks above leave out.
  EXPECT_EQ(
      Bytes(reinterpret_cast<std::uint8_t*>(packed), reinterpret_cast<std::uint8_t*>(packed) + 172),
      block);
  NH_Heap::FreeMem(packed);
}

// Short blocks (an older or damaged layout): fields past the length word
// keep their defaults, and nothing beyond it is read.
TEST(WaveMemento, FieldsBeyondTheLengthWordKeepTheirDefaults) {
  // A field counts only if it lies wholly inside the stated size. The level sits at bytes 8 to 11
  // and needs 12, the cursor at 24 to 27 needs 28, and the last mode at 40 to 43 needs 44. Sizes
  // 11, 27 and 43 each fall one byte short.
  struct {
    std::uint32_t size;
    std::int32_t level;
    std::int32_t cursor;
    std::int32_t lastMode;
  } const cases[] = {{0, 32767, 0, 0},  {4, 32767, 0, 0}, {8, 32767, 0, 0},
                     {11, 32767, 0, 0}, {12, 500, 0, 0},  {27, 500, 0, 0},
                     {28, 500, 9, 0},   {43, 500, 9, 0},  {44, 500, 9, 7}};
  for (auto const& c : cases) {
    // Exactly the stated size, so that a read past it would leave the block.
    std::vector<std::uint8_t> bytes(std::max<std::uint32_t>(c.size, 4), 0);
    // Writes a value low byte first and leaves out bytes past the end. At size 27 the cursor's
    // first three bytes are there, 9 among them, and it must still be ignored.
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4 && at + std::size_t(i) < bytes.size(); ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put(0, c.size);
    put(8, 500);
    put(24, 9);
    put(40, 7);
    TWaveMemento memento;
    memento.Unpack(*reinterpret_cast<TPackedMemento const*>(bytes.data()));
    EXPECT_EQ(memento.LevelMark, c.level) << c.size;
    EXPECT_EQ(memento.Cursor, c.cursor) << c.size;
    EXPECT_EQ(memento.PlayModes[2], c.lastMode) << c.size;
  }
}

TEST(WaveMemento, RandomBlocksUnpackWithoutReadingPastTheirSize) {
  std::mt19937 random(67);
  for (int round = 0; round < 2000; ++round) {
    // Sizes run from 4, just the length word, to 203, so blocks longer than the full 172 bytes
    // occur too.
    std::size_t const size = 4 + random() % 200;
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes)
      b = static_cast<std::uint8_t>(random());
    // The layout keeps only blocks whose length word is their size or less.
    std::uint32_t const stated = static_cast<std::uint32_t>(random() % (size + 1));
    for (int i = 0; i < 4; ++i)
      bytes[std::size_t(i)] = std::uint8_t(stated >> (8 * i));
    TWaveMemento memento;
    memento.Unpack(*reinterpret_cast<TPackedMemento const*>(bytes.data()));
    // Where the level lies inside the stated length, its value is random and there is nothing to
    // compare. Below 12 it has to be the default.
    if (stated < 12) {
      EXPECT_EQ(memento.LevelMark, 32767);
    }
    // The last value of the last bookmark fills bytes 168 to 171, so any length under 172 must
    // leave it at zero.
    if (stated < 172) {
      EXPECT_EQ(memento.Bookmarks[7].Values[3], 0);
    }
  }
}

} // namespace
