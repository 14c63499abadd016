/*
 * Writes small 16-bit stereo files whose samples follow a formula of frame and channel, opens them
 * as registered audio files, wraps each in a wave document and reads the samples back for
 * comparison. File use counts, owners and the number of open files show how a document holds on to
 * its file and lets it go. Further tests make new, untitled waves without a source file and check
 * the list of file names. The tests delete their documents themselves, because the checks after
 * Delete are part of what is tested. The last test needs no document and looks at the dual write
 * buffer alone.
 */
#include "program/audio/document/TWave.h"

#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace AudioTest;

class Waves : public TAudioFilesTest {
protected:
  // Samples are at 24-bit scale with the low 8 bits zero, so storing them as 16-bit loses nothing.
  // Frame 1990 of channel 0 gives 990 * 7 = 6930, times 256; divided by 8388608 it reads back as
  // 6930 / 32768. The two channels differ in sign and slope, so swapped channels would show.
  static std::int32_t Sample(long frame, int channel) {
    return static_cast<std::int32_t>((frame % 1000) * (channel == 0 ? 7 : -5)) * 256;
  }
  // The result can be null, so callers assert on it before they build a document.
  TAudioFile* OpenStereo(char const* name, long frames) {
    std::string const path = Path(name);
    EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, 2, true, 44100), frames,
                              &Sample));
    return FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
  }
  // Reads frames from..to of a channel through a read buffer and iterator.
  static std::vector<float> Read(TWave& wave, int channel, std::int64_t from, long count,
                                 long* got) {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 6, 0, 3, 2);
    TFileReadBuffer buffer(wave, spec, 0, 1);
    // The iterator takes the last frame inclusively, hence from + count - 1.
    TWaveInIterator iterator(spec, &buffer, channel, &wave.GetChannel(channel), from,
                             from + count - 1, 0);
    // 9.0 lies far outside the range of the test's samples, so an element the reader did not write
    // can be recognised.
    std::vector<float> out(static_cast<std::size_t>(count), 9.0f);
    float* blocks[] = {out.data()};
    *got = iterator.ReadFloat(blocks, 0, count, false);
    return out;
  }
};

TEST_F(Waves, AWaveOverAFileReadsBothChannelsOfIt) {
  TAudioFile* const file = OpenStereo("two.wav", 5000);
  ASSERT_NE(file, nullptr);
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  EXPECT_EQ(wave->GetLength(), 5000);
  EXPECT_EQ(wave->GetFileName().Compare(file->GetFileName(), 0), 0);
  EXPECT_FALSE(wave->IsUntitled());
  EXPECT_FALSE(wave->IsChanged());
  EXPECT_EQ(file->GetOwner(), static_cast<void*>(wave));
  // A segment per channel, and the same again in the saved state.
  EXPECT_EQ(file->GetUseCount(), 4);
  // The end lies before the start, which is how a document without a selection is marked.
  EXPECT_EQ(wave->SelectionStart, -1);
  EXPECT_EQ(wave->SelectionEnd, -2);
  // Frames 1990 to 2019 cross frame 2000, where the pattern falls back to zero, so a read shifted
  // by even one frame would differ.
  for (int channel : {0, 1}) {
    long got = 0;
    std::vector<float> const samples = Read(*wave, channel, 1990, 30, &got);
    ASSERT_EQ(got, 30);
    for (long i = 0; i < 30; ++i)
      EXPECT_FLOAT_EQ(samples[static_cast<std::size_t>(i)],
                      static_cast<float>(Sample(1990 + i, channel)) / 8388608.0f)
          << channel << " " << i;
  }
  // Reading across the end stops there.
  long got = 0;
  // Frames 4960 to 4999 are left, which makes 40 of the 100 asked for. Element 40 is the first one
  // past them and must still hold the filler.
  std::vector<float> const tail = Read(*wave, 1, 4960, 100, &got);
  EXPECT_EQ(got, 40);
  EXPECT_EQ(tail[40], 9.0f);
  // Counted while the document still holds the file, so that the drop by one below can be put down
  // to this document.
  long const before = CountOpenAudioFiles();
  wave->Delete();
  // The document let go of its file: it closes with the released files.
  CloseReleasedAudioFiles();
  EXPECT_EQ(CountOpenAudioFiles(), before - 1);
}

TEST_F(Waves, AnAudioObjectListensToTheGlobalNotifierWhileItLives) {
  TAudioFile* const file = OpenStereo("notify.wav", 100);
  ASSERT_NE(file, nullptr);
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  EXPECT_NE(GlobalNotifier().Find(0, *wave), nullptr);
  TEventSubscriber* const subscriber = wave;
  wave->Delete();
  EXPECT_EQ(GlobalNotifier().Find(0, *subscriber), nullptr);
}

TEST_F(Waves, TheFileNameListTakesTheNameOnlyWithoutACount) {
  TAudioFile* const file = OpenStereo("list.wav", 100);
  ASSERT_NE(file, nullptr);
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  TFileName const other(Path("other.wav").c_str());
  // With a count of 1 the call refuses and the old name stays; the same call with a count of 0
  // replaces it.
  EXPECT_FALSE(wave->UpdateFileNameList(other, 1));
  EXPECT_EQ(wave->GetFileName().Compare(file->GetFileName(), 0), 0);
  EXPECT_TRUE(wave->UpdateFileNameList(other, 0));
  EXPECT_EQ(wave->GetNumFileNames(), 1);
  EXPECT_EQ(wave->GetFileName().Compare(other, 0), 0);
  wave->Delete();
}

TEST_F(Waves, AnUntitledOpeningCopiesTheContentAndIsChanged) {
  TAudioFile* const file = OpenStereo("untitled.wav", 3000);
  ASSERT_NE(file, nullptr);
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr, true);
  EXPECT_TRUE(wave->IsUntitled());
  EXPECT_TRUE(wave->IsChanged());
  EXPECT_EQ(wave->GetLength(), 3000);
  EXPECT_NE(wave->GetAudioFile(0), file);
  // The copy's segments hold the opened file; its own file has no data yet.
  EXPECT_EQ(file->GetUseCount(), 2);
  long got = 0;
  std::vector<float> const samples = Read(*wave, 1, 2500, 10, &got);
  EXPECT_EQ(got, 10);
  // Element 3 is frame 2503 of the right channel: 503 * -5 = -2515, read back as -2515 / 32768.
  EXPECT_FLOAT_EQ(samples[3], static_cast<float>(Sample(2503, 1)) / 8388608.0f);
  wave->Delete();
  // The document's own file is a different one, yet deleting the document must also give up the
  // uses its segments had of the opened file.
  EXPECT_EQ(file->GetUseCount(), 0);
}

TEST_F(Waves, NewWavesSplitOnlyNonInterleavedStereoIntoTwoFiles) {
  TWave* const together = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, true, 44100));
  EXPECT_EQ(together->GetAudioFileCount(), 1);
  EXPECT_TRUE(together->IsUntitled());
  EXPECT_TRUE(together->IsChanged());
  EXPECT_EQ(together->GetLength(), 0);
  together->Delete();
  // The third argument is the interleaved flag. With it off, two channels get two mono files, and
  // both belong to the one document.
  TWave* const split = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, false, 44100));
  ASSERT_EQ(split->GetAudioFileCount(), 2);
  EXPECT_NE(split->GetAudioFile(0), split->GetAudioFile(1));
  EXPECT_EQ(split->GetAudioFile(1)->GetChannelCount(), 1);
  EXPECT_EQ(split->GetAudioFile(1)->GetOwner(), static_cast<void*>(split));
  split->Delete();
}

TEST_F(Waves, TheFileNameListOfTwoChannelFilesNamesEachFileWithData) {
  TWave* const wave = NewEmptyWave(TSamplePattern(kSfInt16LE, 2, false, 44100));
  ASSERT_EQ(wave->GetAudioFileCount(), 2);
  std::string const left = Path("left.raw"), right = Path("right.raw");
  // Eight zero bytes are enough here: the files have to exist so that they can be opened as data
  // files, and no samples are read from them.
  WriteBytes(left, Bytes(8, 0));
  WriteBytes(right, Bytes(8, 0));
  // Whatever the name and count given, the list is the channel files':
  // none while neither has its data file.
  wave->AddFileName(Name(Path("stale.wav")));
  EXPECT_TRUE(wave->UpdateFileNameList(Name(Path("other.wav")), 0));
  EXPECT_EQ(wave->GetNumFileNames(), 0);
  wave->GetAudioFile(0)->OpenDataFile(kAccessBuffered, Name(left), TFile::OF_Read, false);
  // A nonzero count is no reason to refuse here, unlike for the wave over a single file above. The
  // passed name is ignored and the list is built from the left file, the one with data so far.
  EXPECT_TRUE(wave->UpdateFileNameList(Name(Path("other.wav")), 3));
  ASSERT_EQ(wave->GetNumFileNames(), 1);
  EXPECT_EQ(wave->GetFileName(0).Compare(Name(left), 0), 0);
  wave->GetAudioFile(1)->OpenDataFile(kAccessBuffered, Name(right), TFile::OF_Read, false);
  EXPECT_TRUE(wave->UpdateFileNameList(Name(Path("other.wav")), 0));
  ASSERT_EQ(wave->GetNumFileNames(), 2);
  EXPECT_EQ(wave->GetFileName(0).Compare(Name(left), 0), 0);
  EXPECT_EQ(wave->GetFileName(1).Compare(Name(right), 0), 0);
  wave->Delete();
}

TEST(FileBuffers, TheDualWriteBufferWritesEveryChannelAndNeverHasNone) {
  TDualFileWriteBuffer const two(2);
  EXPECT_TRUE(two.WriteMode());
  EXPECT_EQ(two.GetNumChannel(), 2);
  EXPECT_EQ(two.GetNumBuffers(), 2);
  EXPECT_EQ(two.GetCacheRemanence(), 2000);
  EXPECT_EQ(two.GetLowLevelCacheMode(), static_cast<TFile::ECacheMode>(2));
  // A request for no channels is raised to one, so both counts are 1 rather than 0.
  TDualFileWriteBuffer const none(0);
  EXPECT_EQ(none.GetNumChannel(), 1);
  EXPECT_EQ(none.GetNumBuffers(), 1);
}

} // namespace
