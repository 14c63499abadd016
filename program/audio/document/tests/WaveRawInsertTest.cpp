/*
 * Checks how headerless sample data becomes part of a wave, either as a temporary wave over an
 * open file or as an insertion into a wave that already has samples. Each test lets RawFile write
 * a small file, hands it over through OpenData, and compares what Read returns with the value Raw
 * gives for the same frame and channel. RawFile and Raw hold the same formula, so a change to one
 * needs the same change in the other.
 */
#include "foundation/files/TFile.h"
#include "program/audio/document/WaveUndo.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

using namespace AudioTest;

class WaveRawInsert : public TWaveTest {
protected:
  // 16-bit little-endian frames whose left sample is 1000 + frame and
  // right sample -(1000 + frame), and extra stray bytes after them.
  std::string RawFile(char const* name, int channels, int frames, int stray = 0) {
    Bytes bytes;
    for (int frame = 0; frame < frames; ++frame)
      for (int channel = 0; channel < channels; ++channel) {
        // The cast wraps negative values to two's complement: -1000 becomes 64536, written as the
        // bytes 18 FC, low byte first. 1000 + frame has to stay within 32767 to fit the sample.
        auto const value =
            static_cast<std::uint16_t>(channel == 0 ? 1000 + frame : -(1000 + frame));
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
      }
    bytes.insert(bytes.end(), std::size_t(stray), 0x7F);
    std::string const path = Path(name);
    WriteBytes(path, bytes);
    return path;
  }
  // The tests never delete the object themselves; the last one shows that the insertion releases
  // it even when nothing is inserted.
  static TFile* OpenData(std::string const& path) { return new TFile(Name(path), TFile::OF_Read); }
  static float Raw(int frame, int channel) {
    return float(channel == 0 ? 1000 + frame : -(1000 + frame)) / 32768.0f;
  }
  static std::vector<float> Read(TWave& wave, int channel, long first, long count) {
    // Filled with 9.0, far outside the sample range, so a sample the read left unwritten shows up
    // in the comparison.
    std::vector<std::vector<float>> blocks(2, std::vector<float>(std::size_t(count), 9.0f));
    float* pointers[2] = {blocks[0].data(), blocks[1].data()};
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 6, 0, 3, 2);
    wave.GetSampleSource().ReadSamples(pointers, first, count, 3, spec);
    return blocks[std::size_t(channel)];
  }
};

TEST_F(WaveRawInsert, ATempWaveOverAnOpenFileReadsItsWholeFramesAsThePatternSays) {
  std::string const path = RawFile("take.raw", 2, 300, 3);
  TWave* const temp =
      CreateTempWaveFromFile(OpenData(path), kTypeRaw, TSamplePattern(kSfInt16LE, 2, true, 22050));
  Waves.push_back(temp);
  EXPECT_NE(std::strstr(temp->GetTitle().c_str(), "$temp"), nullptr);
  EXPECT_EQ(temp->GetLength(), 300); // the three stray bytes make no frame
  EXPECT_EQ(temp->SampleRate, 22050);
  EXPECT_EQ(temp->GetSavedChannel(0).GetLength(), 0);
  std::vector<float> const right = Read(*temp, 1, 290, 10);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(right[std::size_t(i)], Raw(290 + i, 1)) << i;
}

TEST_F(WaveRawInsert, TheFileGoesIntoTheWaveAsOneEditThatUndoes) {
  TWave* const wave = OpenWave("target.wav", 2, 1000, &Ramp);
  std::string const path = RawFile("stereo.raw", 2, 200);
  TRecordingView view(*wave);
  InsertRawFileAsWave(*wave, 3, OpenData(path), kTypeRaw,
                      TSamplePattern(kSfInt16LE, 2, true, 44100), 100, true, true, true);
  EXPECT_EQ(wave->GetLength(), 1200);
  EXPECT_EQ(wave->SelectionStart, 100);
  EXPECT_EQ(wave->SelectionEnd, 299);
  ASSERT_EQ(wave->GetNumUndoMementos(), 1);
  EXPECT_EQ(std::string(wave->GetFirstUndoMemento()->GetActionName().c_str()),
            Text(kTextInsertAudioFile));
  for (int channel : {0, 1}) {
    // Frames 99 to 301: index 0 is the last old frame before the insertion, 1 to 200 are the
    // inserted ones, and 201 is the old frame 100, now at 300. Old samples are 24-bit values and
    // raw ones 16-bit, hence the two divisors.
    std::vector<float> const around = Read(*wave, channel, 99, 203);
    EXPECT_EQ(around[0], float(Ramp(99, channel)) / 8388608.0f);
    EXPECT_EQ(around[1], Raw(0, channel));
    EXPECT_EQ(around[200], Raw(199, channel));
    EXPECT_EQ(around[201], float(Ramp(100, channel)) / 8388608.0f);
  }
  wave->UndoCurrentState();
  EXPECT_EQ(wave->GetLength(), 1000);
  wave->RedoLastUndoneState();
  EXPECT_EQ(Read(*wave, 1, 100, 1)[0], Raw(0, 1)); // the redo step keeps the file's samples
}

TEST_F(WaveRawInsert, AMonoFileFillsBothChannelsAndAnEmptyFileChangesNothing) {
  TWave* const wave = OpenWave("both.wav", 2, 500, &Ramp);
  std::string const mono = RawFile("mono.raw", 1, 50);
  // Position 500 is the end of the wave, so the file is appended and frame 510 holds its frame 10.
  // The one channel goes into both, so the right side must equal the left formula, not its
  // negative.
  InsertRawFileAsWave(*wave, 3, OpenData(mono), kTypeRaw,
                      TSamplePattern(kSfInt16LE, 1, true, 44100), 500, false, false, true);
  EXPECT_EQ(wave->GetLength(), 550);
  EXPECT_EQ(Read(*wave, 0, 510, 1)[0], Raw(10, 0));
  EXPECT_EQ(Read(*wave, 1, 510, 1)[0], Raw(10, 0));
  std::string const empty = RawFile("empty.raw", 2, 0, 3); // no whole frame
  InsertRawFileAsWave(*wave, 3, OpenData(empty), kTypeRaw,
                      TSamplePattern(kSfInt16LE, 2, true, 44100), 0, true, true, true);
  EXPECT_EQ(wave->GetLength(), 550);
  EXPECT_EQ(wave->GetNumUndoMementos(), 1);
  EXPECT_EQ(std::remove(empty.c_str()), 0); // its file object is gone
}

} // namespace
