// Offline rendering: the blocks a callback sees (margins, passes, the end of
// input), what its answers do to the document, and the result's way back
// through the main thread as one undo step or a new document.
#include "program/audio/document/WaveRender.h"
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace AudioTest {
namespace {

// Scripted callbacks stand in for real effects and decoders, and the tests compare the blocks they
// were handed with the document that comes out. ScriptedBlock logs each block into the TScript
// passed as user pointer and picks its answer from there. A finished result goes through
// CountingHandler, which counts it in g_results and passes it on, and a new document reaches
// RecordShown through the view hook. SetUp clears both globals and installs the hooks, TearDown
// puts the earlier ones back. WaveDecode reuses this fixture for DecodeToAudioFile, with
// TDecodeSource as the reader.
struct TBlockSeen {
  int Mode;
  long Used;
  std::vector<float> First; // channel 0
};

// Records every call; answers from a script (the last answer repeats),
// copying its input when the answer writes.
struct TScript {
  // When empty, each block before the end of input is answered with kBlockWrite.
  std::vector<int> Answers;
  // Must hold at least one entry: the index is clamped to size() - 1, which wraps round for an
  // empty vector.
  std::vector<int> EndAnswers{kBlockWriteFinish};
  // Holds end blocks too, so back() is the last call made, whatever its mode.
  std::vector<TBlockSeen> Seen;
  int Calls = 0;
  int EndCalls = 0;
};

// Mode 2 marks the end of input and has its own answers and counter; other modes draw from
// Answers. The input is logged before any answer is chosen, so a call that ends in an abort is on
// record as well.
int ScriptedBlock(void* user, TBlockSet& in, TBlockSet& out, int mode) {
  auto* script = static_cast<TScript*>(user);
  script->Seen.push_back(
      {mode, in.Used, std::vector<float>(in.Channels[0], in.Channels[0] + in.Used)});
  // Samples are copied out, so the record does not depend on the block's buffers after the call
  // returns.
  int answer;
  if (mode == 2) {
    // A render that keeps calling at the end of its input is stopped here,
    // so that the fault fails a test instead of hanging it.
    if (script->EndCalls >= 8)
      return kBlockAbort;
    // With {kBlockRunAgain, kBlockWriteFinish} the first end call takes entry 0, the second entry
    // 1, and a third would take min(2, 1) = 1 again.
    answer = script->EndAnswers[std::min<std::size_t>(std::size_t(script->EndCalls),
                                                      script->EndAnswers.size() - 1)];
    ++script->EndCalls;
    // An end answer returns before the copy below, so even kBlockWrite given here adds no samples
    // to the output.
    return answer;
  }
  // Calls runs on across passes, so a second pass continues in the script where the first one
  // stopped.
  answer = script->Answers.empty() ? kBlockWrite
                                   : script->Answers[std::min<std::size_t>(
                                         std::size_t(script->Calls), script->Answers.size() - 1)];
  ++script->Calls;
  // The output is filled just for the two writing answers; after consumed or abort it stays as it
  // was handed in.
  if (answer == kBlockWrite || answer == kBlockWriteFinish)
    CopyBlockCallback(nullptr, in, out, 0);
  return answer;
}

// Counts results handed over for the document. A render that fails, or a decode that opens
// nothing, must leave it at 0.
int g_results = 0;
std::int32_t CountingHandler(MessTerminateWaveProcess& message) {
  ++g_results;
  // Passing the message on is what changes the document; counting alone would leave the undo and
  // length checks with nothing to see.
  return HandleProcessedWaveMessage(message);
}

std::vector<TWave*> g_shown;
// Returns no view; the test takes the new document from g_shown instead.
TView* RecordShown(TWave& wave, ViewMemento const*, bool) {
  g_shown.push_back(&wave);
  return nullptr;
}

class WaveRender : public TWaveTest {
protected:
  void SetUp() override {
    TWaveTest::SetUp();
    g_results = 0;
    g_shown.clear();
    // The setter hands back the handler it replaces, which TearDown needs to undo the change.
    PreviousHandler = SetWriterResultHandler(&CountingHandler);
    // Read before the next line overwrites it, or the earlier hook would be lost.
    PreviousCreator = WaveViewHooks().CreateView;
    WaveViewHooks().CreateView = &RecordShown;
  }
  void TearDown() override {
    SetWriterResultHandler(PreviousHandler);
    WaveViewHooks().CreateView = PreviousCreator;
    // Documents made during the test join the fixture's own list, and this must come before the
    // base TearDown, which runs last.
    for (TWave* wave : g_shown)
      Waves.push_back(wave);
    g_shown.clear();
    TWaveTest::TearDown();
  }
  // A wave whose left channel counts frames: frame f is f x 256.
  TWave* Counting(char const* name, long frames) {
    // The right channel is the left one negated, so a swap of channels shows up. Counting starts
    // again at frame 30000, whose predecessor 29999 x 256 = 7679744 is still below full scale at
    // 8388608.
    return OpenWave(name, 2, frames,
                    [](long f, int c) { return (c == 0 ? 1 : -1) * (f % 30000) * 256; });
  }
  // The float expected for a left frame: At(1000) = 256000 / 8388608 = 1000 / 32768, which a float
  // holds exactly, so tests may compare with EXPECT_EQ. It does not wrap as Counting does and
  // holds below frame 30000.
  static float At(long frame) { return float(frame * 256) / 8388608.0f; }
  // Start and end are both inclusive: 0 to 4999 asks for 5000 frames. The script must outlive the
  // call, as the request carries just a pointer to it.
  bool Render(TWave& wave, std::int64_t start, std::int64_t end, int margin, TScript& script,
              bool keepEmpty = false, TRenderProgress progress = nullptr,
              void* progressUser = nullptr) {
    std::int64_t const range[2] = {start, end};
    RenderRequest request;
    // A mask with one bit per channel: 1 is left, 2 is right, 3 both.
    request.Channels = 3;
    request.Range = range;
    request.Margin = margin;
    request.Callback = &ScriptedBlock;
    request.User = &script;
    request.Caption = "Render";
    request.KeepEmpty = keepEmpty;
    request.Progress = progress;
    request.ProgressUser = progressUser;
    return wave.RenderWaveRange(request);
  }
  TWriterResultHandler PreviousHandler = nullptr;
  decltype(TWaveViewHooks::CreateView) PreviousCreator = nullptr;
};

TEST_F(WaveRender, AMarginBeforeTheStartIsSilenceThenTheFramesFromZero) {
  TWave* const wave = Counting("lead.wav", 5000);
  TScript script;
  EXPECT_TRUE(Render(*wave, 10, 999, 128, script));
  ASSERT_FALSE(script.Seen.empty());
  TBlockSeen const& first = script.Seen.front();
  EXPECT_EQ(first.Mode, 0);
  // The margin reaches 128 frames back from frame 10, so 128 - 10 = 118 of them lie before the
  // wave.
  for (long i = 0; i < 118; ++i)
    ASSERT_EQ(first.First[std::size_t(i)], 0.0f) << i;
  // Entry 118 is frame 0. Frames 0 to 9 still belong to the margin, and the range itself begins at
  // entry 128.
  for (long i = 0; i < 100; ++i)
    ASSERT_EQ(first.First[std::size_t(118 + i)], At(i)) << i;
  // 118 frames of silence and frames 0 to 999 + 128 in one block, then the end.
  EXPECT_EQ(first.Used, 118 + 1128);
  EXPECT_EQ(script.Seen.back().Mode, 2);
  EXPECT_EQ(script.Seen.back().Used, 0);
}

// The wave ends at frame 2999, the same frame as the range, so the whole trailing margin lies past
// its end while the leading one is real material from frame 1872 on.
TEST_F(WaveRender, AMarginAfterTheLastFrameIsSilenceThenAnEmptyEndBlock) {
  TWave* const wave = Counting("tail.wav", 3000);
  TScript script;
  EXPECT_TRUE(Render(*wave, 2000, 2999, 128, script));
  long total = 0;
  // The sum includes the end block, which adds nothing because its Used is 0.
  for (TBlockSeen const& seen : script.Seen)
    total += seen.Used;
  EXPECT_EQ(total, 128 + 1000 + 128);
  ASSERT_GE(script.Seen.size(), 2u);
  // The last entry is the end block, so the one before it carries the final samples.
  TBlockSeen const& data = script.Seen[script.Seen.size() - 2];
  EXPECT_EQ(data.Mode, 0);
  // The last 128 entries are margin, which puts frame 2999 at Used - 129. If all 1256 frames came
  // in one block, that is entry 1127, and 1872 + 1127 = 2999.
  EXPECT_EQ(data.First[std::size_t(data.Used - 129)], At(2999));
  for (long i = data.Used - 128; i < data.Used; ++i)
    ASSERT_EQ(data.First[std::size_t(i)], 0.0f);
  EXPECT_EQ(script.Seen.back().Mode, 2);
  EXPECT_EQ(script.Seen.back().Used, 0);
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
}

TEST_F(WaveRender, RunAgainReadsTheRangeTwice) {
  TWave* const wave = Counting("twice.wav", 5000);
  TScript script;
  script.Answers = {kBlockConsumed, kBlockConsumed, kBlockWrite};
  // The first end of input asks for another pass over the range, the second one finishes.
  script.EndAnswers = {kBlockRunAgain, kBlockWriteFinish};
  EXPECT_TRUE(Render(*wave, 0, 4999, 0, script));
  long input = 0;
  for (TBlockSeen const& seen : script.Seen)
    input += seen.Used;
  // 5000 frames read twice.
  EXPECT_EQ(input, 10000);
  // However many passes it took, one result is handed over.
  EXPECT_EQ(script.EndCalls, 2);
  // Only the second pass wrote: the third block onwards of the two passes.
  EXPECT_EQ(g_results, 1);
}

TEST_F(WaveRender, AnEndOfInputAnsweredWithConsumedOrWriteEndsTheRender) {
  for (int const end : {kBlockConsumed, kBlockWrite}) {
    SCOPED_TRACE(end);
    TWave* const wave = Counting(end == kBlockConsumed ? "end0.wav" : "end1.wav", 3000);
    // SetUp runs once per test, not per turn of this loop, so the count is reset by hand.
    g_results = 0;
    TScript script;
    script.EndAnswers = {end};
    EXPECT_TRUE(Render(*wave, 0, 2999, 0, script));
    // A render that took either answer as a wish to go on would call again and push this above 1.
    EXPECT_EQ(script.EndCalls, 1);
    EXPECT_EQ(script.Seen.back().Mode, 2);
    EXPECT_EQ(g_results, 1);
    EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  }
}

// Each data block is consumed and the end answer copies nothing, so no frame reaches the output.
// The call must then return false without a message to the main thread, a warning or an undo step,
// and must leave the busy flag clear.
TEST_F(WaveRender, NothingWrittenWithoutKeepEmptyFailsQuietlyAndChangesNothing) {
  TWave* const wave = Counting("empty.wav", 3000);
  std::int64_t const length = wave->GetLength();
  TScript script;
  script.Answers = {kBlockConsumed};
  // Cleared after the wave is opened, so what is found below comes from the render.
  Warnings.clear();
  EXPECT_FALSE(Render(*wave, 0, 2999, 0, script));
  EXPECT_EQ(g_results, 0);
  EXPECT_TRUE(Warnings.empty());
  EXPECT_EQ(wave->GetLength(), length);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
  EXPECT_EQ(wave->BusyFlag.load(), 0);
}

TEST_F(WaveRender, AnAbortFailsAndLeavesTheDocument) {
  TWave* const wave = Counting("abort.wav", 5000);
  TScript script;
  // The first block has already been written when the second aborts, so this checks that partial
  // output is thrown away and does not reach the document.
  script.Answers = {kBlockWrite, kBlockAbort};
  EXPECT_FALSE(Render(*wave, 0, 4999, 0, script));
  EXPECT_EQ(g_results, 0);
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
}

struct TProgressLog {
  std::vector<double> Done;
};
// Returning true lets the work go on; CountProgress below returns false to stop it.
bool LogProgress(void* user, double done, std::int64_t, std::int64_t) {
  static_cast<TProgressLog*>(user)->Done.push_back(done);
  return true;
}

TEST_F(WaveRender, AProgressCallbackTakesThePlaceOfTheGauge) {
  TWave* const wave = Counting("progress.wav", 5000);
  TScript script;
  TProgressLog log;
  {
    // Each run has its own collector in its own scope, so titles from the second run cannot mix
    // with the first.
    TProgressTitles titles;
    EXPECT_TRUE(Render(*wave, 0, 4999, 0, script, false, &LogProgress, &log));
    EXPECT_TRUE(titles.Titles.empty());
  }
  ASSERT_GE(log.Done.size(), 3u);
  EXPECT_EQ(log.Done.front(), 0.0);
  // The share is measured against end - start = 4999, not the 5000 frames read. 2048 / 5000 would
  // be about 0.00008 lower and fail the 1e-9 tolerance.
  EXPECT_NEAR(log.Done[1], 2048.0 / 4999.0, 1e-9);
  {
    TProgressTitles titles;
    TScript again;
    EXPECT_TRUE(Render(*wave, 0, 4999, 0, again));
    ASSERT_FALSE(titles.Titles.empty());
    // A result of 0 from rfind with position 0 means that the title starts with the caption.
    EXPECT_EQ(titles.Titles.front().rfind("Render", 0), 0u) << titles.Titles.front();
  }
}

TEST_F(WaveRender, TheResultReplacesTheRangeAsOneStepOrOpensAsANewDocument) {
  TWave* const wave = Counting("replace.wav", 3000);
  std::int64_t const range[2] = {1000, 1999};
  RenderRequest request;
  request.Channels = 1;
  request.Range = range;
  // Captures nothing, so it converts to a plain function pointer. The casts to int give both
  // returns the type that a block callback has.
  request.Callback = [](void*, TBlockSet& in, TBlockSet& out, int mode) {
    if (mode == 2)
      return int(kBlockWriteFinish);
    for (long i = 0; i < in.Used; ++i)
      out.Channels[0][i] = in.Channels[0][i] * 0.5f;
    // Tells the render how many frames of the output count.
    out.Used = in.Used;
    return int(kBlockWrite);
  };
  EXPECT_TRUE(wave->RenderWaveRange(request));
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  EXPECT_EQ(wave->SelectionStart, 1000);
  EXPECT_EQ(wave->SelectionEnd, 1999);
  std::vector<float> left(3000), right(3000);
  float* blocks[2] = {left.data(), right.data()};
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
  ASSERT_EQ(wave->ReadSamples(blocks, 0, 3000, 3, spec), 3000);
  // Frames 999 and 2000 lie just outside the range 1000 to 1999, so with frame 1500 they show that
  // its edges are kept exactly.
  EXPECT_EQ(left[999], At(999));
  EXPECT_EQ(left[1500], At(1500) * 0.5f);
  EXPECT_EQ(right[1500], -At(1500)); // the right channel untouched
  EXPECT_EQ(left[2000], At(2000));
  // One undo must bring back the whole range, since the render was a single step.
  wave->UndoCurrentState();
  ASSERT_EQ(wave->ReadSamples(blocks, 0, 3000, 3, spec), 3000);
  EXPECT_EQ(left[1500], At(1500));

  // The same request runs again on the restored wave, and now the source must stay as it is.
  request.NewDocument = true;
  EXPECT_TRUE(wave->RenderWaveRange(request));
  ASSERT_EQ(g_shown.size(), 1u);
  TWave* const made = g_shown.front();
  EXPECT_NE(made, wave);
  EXPECT_EQ(made->GetLength(), 1000);
  EXPECT_EQ(made->GetChannelCount(), 1);
  EXPECT_TRUE(made->IsChanged());
  ASSERT_EQ(made->ReadSamples(blocks, 0, 1000, 1, spec), 1000);
  // The new document starts at the range's first frame, so its frame 500 is source frame 1000 +
  // 500.
  EXPECT_EQ(left[500], At(1500) * 0.5f);
  // The earlier step was undone and this render added none to the source.
  EXPECT_EQ(wave->GetNumUndoMementos(), 0);
}

// Hands a record straight to ApplyProcessedWave, without a render before it. With both open flags
// false the result must go into the source wave, and that wave is returned.
TEST_F(WaveRender, AResultWithoutAskingToOpenItStillReplacesTheRange) {
  TWave* const wave = Counting("direct.wav", 2000);
  TWave* const source = Counting("material.wav", 500);
  TAudioFile* const file = source->GetAudioFile(0);
  TProcessedWaveRecord record;
  record.Source = wave;
  record.Start = 100;
  record.End = 199;
  record.Channels = 3;
  record.Result = file;
  record.NewDocument = false;
  record.OpenResultFile = false;
  record.Description = TString<char>("Process");
  EXPECT_EQ(ApplyProcessedWave(record), wave);
  // Frames 100 to 199 are replaced by 500 others, so the wave grows from 2000 to 2400.
  EXPECT_EQ(wave->GetLength(), 2000 - 100 + 500);
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  EXPECT_EQ(wave->SelectionStart, 100);
  // The selection covers the inserted frames: 100 + 500 - 1 = 599.
  EXPECT_EQ(wave->SelectionEnd, 599);
}

// Left alternates 1024 and 3072, a mean of 2048; right is that times -2, a mean of -4096. The
// range has an even number of frames, so both values weigh the same.
TEST_F(WaveRender, TheDcMeanOfTheRightChannelAloneComesOutFirst) {
  TWave* const wave = OpenWave("dc.wav", 2, 4000, [](long f, int c) {
    return (f % 2 == 0 ? 1024 : 3072) * (c == 0 ? 1 : -2);
  });
  float first = 0.0f;
  // Starts at a value no mean here can have, so the 0 checked below must have been written by the
  // call.
  float second = 5.0f;
  wave->MeasureDcOffset(2, 0, 3999, &first, &second);
  EXPECT_NEAR(first, -4096.0 / 8388608.0, 1e-9);
  EXPECT_EQ(second, 0.0f);
  wave->MeasureDcOffset(3, 0, 3999, &first, &second);
  EXPECT_NEAR(first, 2048.0 / 8388608.0, 1e-9);
  EXPECT_NEAR(second, -4096.0 / 8388608.0, 1e-9);
}

// Frames of two channels whose 16-bit values are known: left f x 3 - 9000,
// right the negation, up to Frames; a failure at FailAt when set.
struct TDecodeSource {
  long Frames = 0;
  // The read position, kept between calls.
  long At = 0;
  bool Floats = true;
  long FailAt = -1;
  // Runs from -9000 to 8997 and starts again at frame 6000. Frame 5000 gives 15000 - 9000 = 6000
  // on the left and -6000 on the right.
  static std::int16_t Value(long f, int c) {
    return static_cast<std::int16_t>((c == 0 ? 1 : -1) * ((f * 3) % 18000 - 9000));
  }
};

// Returns the frames delivered, fewer than asked near the end and 0 after it, or -1 on failure.
// The share done is worked out after the position has moved, and an empty source reports 1.0 so
// that nothing is divided by zero.
std::int32_t ReadDecodeSource(void* user, void* buffer, std::int32_t frames, double* done) {
  auto* source = static_cast<TDecodeSource*>(user);
  // Looked at once per call, so blocks before FailAt are delivered in full and the failure comes
  // at the start of a later one.
  if (source->FailAt >= 0 && source->At >= source->FailAt)
    return -1;
  long const n = std::min<long>(frames, source->Frames - source->At);
  for (long i = 0; i < n; ++i)
    for (int c = 0; c < 2; ++c) {
      std::int16_t const v = TDecodeSource::Value(source->At + i, c);
      // The buffer has two layouts: an array of one float pointer per channel, or a single run of
      // 16-bit samples with left and right in turn.
      if (source->Floats)
        static_cast<float**>(buffer)[c][i] = float(v) / 32768.0f;
      else
        static_cast<std::int16_t*>(buffer)[2 * i + c] = v;
    }
  source->At += n;
  *done = source->Frames > 0 ? double(source->At) / double(source->Frames) : 1.0;
  return n;
}

int g_progressCalls = 0;
// Its user pointer is the share at which to stop, a double that must outlive the decode.
bool CountProgress(void* stopAt, double done, std::int64_t, std::int64_t) {
  ++g_progressCalls;
  return done < *static_cast<double*>(stopAt);
}

class WaveDecode : public WaveRender {
protected:
  bool Decode(TDecodeSource& source, std::string const& path, bool openResult = false,
              std::int32_t* result = nullptr, bool keepEmpty = false,
              TRenderProgress progress = nullptr, void* progressUser = nullptr) {
    // Floats decides the target format here and the layout ReadDecodeSource fills, so the two
    // cannot drift apart.
    TSamplePattern const target(source.Floats ? kSfFloat32LE : kSfInt16LE, 2, true, 44100);
    TSamplePattern const from(kSfFloat32LE, 2, false, 44100);
    return DecodeToAudioFile("Decode", target, from, &ReadDecodeSource, &source, Name(path),
                             kTypeWave, openResult, result, progress, progressUser,
                             TDecodeWriterValues(), keepEmpty);
  }
  // The file's frames as 16-bit values, both channels.
  std::vector<std::int16_t> Content(std::string const& path, std::int64_t& length) {
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    EXPECT_NE(file, nullptr);
    // ASSERT_NE cannot be used in a function that returns a value, so the check above is followed
    // by a return by hand. The length then keeps the caller's value.
    if (file == nullptr)
      return {};
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    Waves.push_back(wave);
    length = wave->GetLength();
    std::vector<float> left(static_cast<std::size_t>(length)), right(left.size());
    float* blocks[2] = {left.data(), right.data()};
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
    EXPECT_EQ(wave->ReadSamples(blocks, 0, static_cast<long>(length), 3, spec), length);
    std::vector<std::int16_t> values;
    // Left and right alternate, so frame f of channel c ends up at 2 x f + c.
    for (std::int64_t i = 0; i < length; ++i)
      for (float const* side : {left.data(), right.data()})
        values.push_back(static_cast<std::int16_t>(std::lround(side[i] * 32768.0f)));
    return values;
  }
};

TEST_F(WaveDecode, FloatBlocksAndInterleavedBytesBothWriteTheReadersFrames) {
  for (bool floats : {true, false}) {
    SCOPED_TRACE(floats);
    TDecodeSource source;
    source.Frames = 5000; // two full blocks and a short one
    source.Floats = floats;
    std::string const path = Path(floats ? "decoded-float.wav" : "decoded-16.wav");
    // A value that is neither success (1) nor failure (0), so the check shows that the decode
    // wrote it.
    std::int32_t result = -5;
    ASSERT_TRUE(Decode(source, path, false, &result));
    EXPECT_EQ(result, 1);
    std::int64_t length = 0;
    std::vector<std::int16_t> const values = Content(path, length);
    ASSERT_EQ(length, 5000);
    for (long f = 0; f < 5000; ++f)
      for (int c = 0; c < 2; ++c)
        ASSERT_EQ(values[std::size_t(2 * f + c)], TDecodeSource::Value(f, c)) << f << " " << c;
    TSamplePattern pattern;
    ASSERT_TRUE(
        GetAudioFileInfo(Name(path), &pattern, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(pattern.Format.Code, floats ? kSfFloat32LE : kSfInt16LE);
  }
  EXPECT_EQ(g_results, 0); // nothing handed to the main thread
}

TEST_F(WaveDecode, AFailingReaderOrAStopLeavesNoFile) {
  TDecodeSource failing;
  failing.Frames = 9000;
  // With blocks of 2048 frames two are read in full and the third call fails, so there is output
  // to remove by then.
  failing.FailAt = 4096;
  std::string const path = Path("failed.wav");
  std::int32_t result = -5;
  EXPECT_FALSE(Decode(failing, path, false, &result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);

  // The progress callback sees every block and stops the decode past half.
  TDecodeSource stopped;
  stopped.Frames = 9000;
  double stopAt = 0.5;
  g_progressCalls = 0;
  EXPECT_FALSE(Decode(stopped, path, false, nullptr, false, &CountProgress, &stopAt));
  // The shares seen are 2048 / 9000 = 0.23, 0.46 and 0.68; the third is the first at or above 0.5
  // and stops the decode.
  EXPECT_EQ(g_progressCalls, 3);
  EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);

  // An empty source: no file unless asked to keep it.
  TDecodeSource empty;
  EXPECT_FALSE(Decode(empty, path));
  EXPECT_EQ(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  empty.At = 0;
  EXPECT_TRUE(Decode(empty, path, false, nullptr, true));
  EXPECT_NE(::GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The counterpart of a decode that just leaves a file: the result goes through the handler once
// and the document reaches the view hook.
TEST_F(WaveDecode, AnOpenedResultBecomesANewShownDocument) {
  TDecodeSource source;
  source.Frames = 3000;
  std::int32_t result = 0;
  ASSERT_TRUE(Decode(source, Path("opened.wav"), true, &result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(g_results, 1);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown.front()->GetLength(), 3000);
  EXPECT_EQ(g_shown.front()->GetChannelCount(), 2);
}

TEST_F(WaveDecode, ScaledLevelsFollowTheNormalizeFlagAndThePeak) {
  std::vector<std::int16_t> const left = {0, 100, -200, 32767, -32768, 5000, -5000};
  std::vector<std::int16_t> right(left.size());
  // Division drops the fraction towards zero, so 32767 gives 16383 and -32768 gives -16384.
  for (std::size_t i = 0; i < left.size(); ++i)
    right[i] = static_cast<std::int16_t>(left[i] / 2);
  // Normalising scales by min(Level, 0x7FFF) / Peak, or by 0 when there is no peak. Otherwise
  // Level is not used and the factor differs from 1 just where the peak is above 0x7FFF.
  struct {
    bool Normalize;
    std::int32_t Level;
    std::int32_t Peak;
    double Factor;
  } const cases[] = {
      {true, 16384, 32768, 0.5},             // normalised to half scale
      {true, 40000, 16384, 32767.0 / 16384}, // the level held at 0x7FFF, overflow held
      {true, 16384, 0, 0.0},                 // no peak: silence
      {false, 0, 0x8000, 32767.0 / 32768},   // a full-scale peak brought to 0x7FFF
      {false, 0, 0x7FFF, 1.0},               // below: unchanged
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.Factor);
    // Each side is a start pointer and a step between samples; a step of 1 reads a plain array.
    TWave* const wave =
        WriteScaledLevels({left.data(), 1}, {right.data(), 1}, std::int64_t(left.size()), 22050,
                          c.Normalize, c.Level, c.Peak);
    ASSERT_NE(wave, nullptr);
    Waves.push_back(wave);
    ASSERT_EQ(wave->GetLength(), std::int64_t(left.size()));
    EXPECT_EQ(wave->SampleRate, 22050);
    std::vector<float> a(left.size()), b(left.size());
    float* blocks[2] = {a.data(), b.data()};
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
    ASSERT_EQ(wave->ReadSamples(blocks, 0, long(left.size()), 3, spec), long(left.size()));
    for (std::size_t i = 0; i < left.size(); ++i) {
      // Rounding comes before the limit. At factor 0.5, 32767 becomes 16383.5 and rounds to the
      // even 16384; at about 2.0 it becomes 65532 and is held at 32767.
      auto expect = [&](std::int16_t v) {
        return std::clamp(std::nearbyint(v * c.Factor), -32768.0, 32767.0);
      };
      EXPECT_EQ(std::lround(a[i] * 32768.0f), expect(left[i])) << i;
      EXPECT_EQ(std::lround(b[i] * 32768.0f), expect(right[i])) << i;
    }
  }
  // Every other sample of interleaved material.
  std::vector<std::int16_t> const both = {1, -1, 2, -2, 3, -3};
  // Step 2 from entry 0 picks 1, 2, 3 and from entry 1 picks -1, -2, -3. The length counts frames
  // per channel, hence 3 for six values.
  TWave* const split =
      WriteScaledLevels({both.data(), 2}, {both.data() + 1, 2}, 3, 44100, false, 0, 3);
  ASSERT_NE(split, nullptr);
  Waves.push_back(split);
  std::vector<float> a(3), b(3);
  float* blocks[2] = {a.data(), b.data()};
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
  ASSERT_EQ(split->ReadSamples(blocks, 0, 3, 3, spec), 3);
  EXPECT_EQ(std::lround(a[2] * 32768.0f), 3);
  EXPECT_EQ(std::lround(b[2] * 32768.0f), -3);
}

} // namespace
} // namespace AudioTest
