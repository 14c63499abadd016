// The arithmetic of MIDI time code and of the recorder's buffers, and the
// quarter-frame assembly fed through a stand-in MIDI input.
#include "program/audio/document/MidiTimeCode.h"
#include "program/audio/document/PlaybackTexts.h"
#include "program/audio/document/SampleRecorder.h"
#include "program/audio/document/tests/PlaybackTestSupport.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/format/tests/AudioTestSupport.h"
#include "program/shell/LocalizedTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Stands in for the MIDI input device: Open keeps the callback and its instance value, and Send
// calls that callback directly on the test's own thread. A test can therefore ask for the last
// code right after sending, without waiting.
class TFakeMidiIn : public TMidiInDevice {
public:
  MMRESULT Open(HMIDIIN* handle, UINT, DWORD_PTR callback, DWORD_PTR instance, DWORD) override {
    *handle = reinterpret_cast<HMIDIIN>(static_cast<std::uintptr_t>(0x77));
    Callback = callback;
    Instance = instance;
    return MMSYSERR_NOERROR;
  }
  MMRESULT Start(HMIDIIN) override { return MMSYSERR_NOERROR; }
  MMRESULT Stop(HMIDIIN) override { return MMSYSERR_NOERROR; }
  MMRESULT Reset(HMIDIIN) override { return MMSYSERR_NOERROR; }
  MMRESULT Close(HMIDIIN) override { return MMSYSERR_NOERROR; }
  // What the device would hand the callback for one data byte.
  void Send(int data, DWORD time = 0) const {
    // The callback arrives as a plain integer, as in the Windows multimedia API, and has to be
    // cast back to the exact signature and calling convention before it is called.
    auto const procedure =
        reinterpret_cast<void(CALLBACK*)(HMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)>(Callback);
    // A short MIDI message is packed with the status in the low byte and the data in the next one.
    // 0xF1 is the quarter-frame status, so data 0x23 travels as 0x23F1.
    procedure(nullptr, MIM_DATA, Instance, static_cast<DWORD_PTR>(0xF1 | (data << 8)), time);
  }
  // The eight quarter frames of a code at a rate type.
  void SendCode(TTimeCode const& code, int rateType) const {
    // The order is that of the quarter frames: pieces 0 and 1 carry the frames, 2 and 3 the
    // seconds, and so on. Even pieces hold the low nibble and odd ones the high. Second 59 is
    // 0x3B, so piece 2 sends 0x2B and piece 3 sends 0x33.
    int const fields[] = {code.Frames, code.Seconds, code.Minutes, code.Hours};
    for (int piece = 0; piece < 8; ++piece) {
      int nibble = piece % 2 == 0 ? fields[piece / 2] & 0x0F : fields[piece / 2] >> 4;
      // Hours need five bits, so the last piece has room for the rate type in bits 1 and 2 beside
      // the top bit of the hours.
      if (piece == 7)
        nibble = (nibble & 1) | (rateType << 1);
      Send((piece << 4) | nibble);
    }
  }
  DWORD_PTR Callback = 0;
  DWORD_PTR Instance = 0;
};

// Puts the fake device in place for its lifetime. The tests declare it before the time code input,
// so the input is destroyed first, while the device still exists. Copying is ruled out because the
// end of a copy would remove the device under the original.
struct TMidiSeam {
  TMidiSeam() { SetMidiInDevice(&Device); }
  ~TMidiSeam() { SetMidiInDevice(nullptr); }
  TMidiSeam(TMidiSeam const&) = delete;
  TMidiSeam& operator=(TMidiSeam const&) = delete;
  TFakeMidiIn Device;
};

// Values are not checked, so that tests can also build codes that do not exist, such as second 61.
TTimeCode Code(int h, int m, int s, int f) {
  TTimeCode code;
  code.Hours = static_cast<std::uint8_t>(h);
  code.Minutes = static_cast<std::uint8_t>(m);
  code.Seconds = static_cast<std::uint8_t>(s);
  code.Frames = static_cast<std::uint8_t>(f);
  return code;
}

TEST(TimeCode, CodesAndFramesConvertBothWaysAtEveryRate) {
  // Drop-frame skips two frame numbers in each minute except every tenth. An hour has 54 such
  // minutes: 108000 - 2 * 54 = 107892. Ten minutes have nine: 18000 - 18 = 17982.
  EXPECT_EQ(TimeCodeToFrames(Code(1, 0, 0, 0), kTc30Drop), 107892);
  EXPECT_EQ(TimeCodeToFrames(Code(1, 0, 0, 0), kTc25), 90000);
  // 0:01:00 frame 2 is the first code of minute one: 1800 + 2 counted plainly, less the 2 skipped
  // numbers, gives 1800.
  EXPECT_EQ(TimeCodeToFrames(Code(0, 1, 0, 2), kTc30Drop), 1800);
  EXPECT_EQ(TimeCodeToFrames(Code(0, 10, 0, 0), kTc30Drop), 17982);
  for (int rate : {kTc24, kTc25, kTc30Drop, kTc30})
    for (std::int64_t frames : {0LL, 1LL, 1799LL, 1800LL, 17982LL, 107891LL, 107892LL, 2000000LL})
      EXPECT_EQ(TimeCodeToFrames(FramesToTimeCode(frames, rate), rate), frames)
          << "rate " << rate << ", frames " << frames;
  // Advancing past a minute at drop-frame skips frames 0 and 1.
  TTimeCode code = Code(0, 0, 59, 29);
  AdvanceTimeCode(code, kTc30Drop);
  EXPECT_EQ(code, Code(0, 1, 0, 2));
  // Minute ten is a tenth minute, so no number is skipped and the code goes on to frame 0.
  code = Code(0, 9, 59, 29);
  AdvanceTimeCode(code, kTc30Drop);
  EXPECT_EQ(code, Code(0, 10, 0, 0));
  // The last frame of the day wraps to zero instead of reaching hour 24.
  code = Code(23, 59, 59, 24);
  AdvanceTimeCode(code, kTc25);
  EXPECT_EQ(code, Code(0, 0, 0, 0));
}

TEST(TimeCode, QuarterFramesBecomeCodesOnlyFromPieceZeroAndInsideTheirRate) {
  TMidiSeam seam;
  TMidiTimeCodeInput input;
  EXPECT_EQ(input.GetFrameRate(), -1.0);
  EXPECT_FALSE(input.IsLocked()) << "no device";
  ASSERT_TRUE(input.Open(false));
  TTimeCode last;
  // Pieces 4 to 7 without a piece 0 first are ignored.
  for (int piece = 4; piece < 8; ++piece)
    seam.Device.Send(piece << 4);
  EXPECT_FALSE(input.GetLastCode(last));

  seam.Device.SendCode(Code(1, 2, 3, 4), kTc25);
  ASSERT_TRUE(input.GetLastCode(last));
  EXPECT_EQ(last, Code(1, 2, 3, 4));
  EXPECT_EQ(input.GetFrameRate(), 25.0);
  EXPECT_TRUE(input.IsLocked());

  // Frame 27 does not exist at 25 fps, nor second 61: such codes are dropped.
  seam.Device.SendCode(Code(1, 2, 3, 27), kTc25);
  seam.Device.SendCode(Code(1, 2, 61, 0), kTc30);
  // Dropped codes leave the last good one in place, so the query still succeeds with the old
  // value.
  ASSERT_TRUE(input.GetLastCode(last));
  EXPECT_EQ(last, Code(1, 2, 3, 4));
  ::Sleep(520);
  EXPECT_FALSE(input.IsLocked()) << "more than 500 ms after the last code";
  input.Close();
}

TEST(TimeCode, DamagedQuarterFrameStreamsGiveNoCode) {
  std::string const folder = AudioTest::SourceData("../../../document/tests/data/timecode/damaged");
  WIN32_FIND_DATAA found;
  HANDLE const search = ::FindFirstFileA((folder + "\\*.hex").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << folder;
  int files = 0;
  do {
    // Device and input are made anew for each file, so pieces left over from one damaged stream
    // cannot complete a code in the next.
    TMidiSeam seam;
    TMidiTimeCodeInput input;
    ASSERT_TRUE(input.Open(false));
    std::ifstream in(folder + "\\" + found.cFileName);
    std::vector<int> bytes;
    for (std::string token; in >> token;)
      bytes.push_back(std::stoi(token, nullptr, 16));
    // The files list status and data bytes in pairs. An odd count would mean that the test data,
    // not the assembly, is broken.
    ASSERT_EQ(bytes.size() % 2, 0u) << found.cFileName;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      ASSERT_EQ(bytes[i], 0xF1) << found.cFileName;
      // Only the data byte is passed on, as Send adds the 0xF1 status itself.
      seam.Device.Send(bytes[i + 1]);
    }
    TTimeCode last;
    EXPECT_FALSE(input.GetLastCode(last)) << found.cFileName;
    // Each quarter frame counts as a message even when no code results. This shows that the stream
    // did reach the input and was turned down there.
    EXPECT_EQ(input.GetMessageCount(), static_cast<long>(bytes.size() / 2)) << found.cFileName;
    input.Close();
    ++files;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  // Guards against a folder that has lost its files, which would otherwise pass with hardly
  // anything tested.
  EXPECT_GE(files, 7);
}

TEST(TimeCode, RandomQuarterFrameStreamsLeaveOnlyCodesOfTheirRate) {
  TMidiSeam seam;
  TMidiTimeCodeInput input;
  ASSERT_TRUE(input.Open(false));
  // The fixed seed makes each run send the same stream, so a failing round can be repeated.
  std::mt19937 random(1478);
  for (int round = 0; round < 20000; ++round) {
    if (random() % 5 == 0) {
      // The ranges are those the quarter-frame bits can carry, not those of a real time: hours to
      // 31, minutes and seconds to 63, frames to 31. Many of these codes are therefore invalid and
      // have to be dropped.
      int const h = static_cast<int>(random() % 32), m = static_cast<int>(random() % 64),
                s = static_cast<int>(random() % 64), f = static_cast<int>(random() % 32);
      seam.Device.SendCode(Code(h, m, s, f), static_cast<int>(random() % 4));
    } else {
      seam.Device.Send(static_cast<int>(random() & 0x7F), static_cast<DWORD>(random()));
    }
    TTimeCode last;
    // Having no code yet is fine. Once there is one, it has to be valid at the rate type that came
    // with it, whatever was sent in between.
    if (input.GetLastCode(last)) {
      ASSERT_GE(input.GetLastRateType(), 0);
      ASSERT_TRUE(IsTimeCodeValid(last, input.GetLastRateType())) << "round " << round;
    }
  }
  input.Close();
}

TEST(TimeCode, TheChaseStartLiesTheOutputAndAFifthOfASecondAhead) {
  TMidiSeam seam;
  TMidiTimeCodeInput input;
  ASSERT_TRUE(input.Open(false));
  seam.Device.SendCode(Code(0, 0, 1, 5), kTc25);
  // Output 6 x 0x4000 bytes of 16-bit stereo: 24576 frames; with 200 more,
  // (24776 x 1000) / 44100 = 561 ms.
  TSamplePattern const pattern(kSfInt16LE, 2, true, 44100);
  // One second is 44100 frames, 5 frames at 25 fps are 8820, and 561 ms are 24740 after integer
  // division, together 77660.
  EXPECT_EQ(input.ComputeChaseStart(pattern, 0), 44100 + 44100 * 5 / 25 + 44100 * 561 / 1000);
  EXPECT_EQ(input.ComputeChaseStart(pattern, -1000000), 0) << "never before the start";
  EXPECT_GT(input.GetRemainingTime(), 400);
  input.Close();
}

TEST(TimeCode, AnOffsetIsTakenOffAndCodesBeforeItAreDropped) {
  TMidiSeam seam;
  TMidiTimeCodeInput input;
  ASSERT_TRUE(input.Open(false));
  // The offset counts frames at 30 fps although the codes below run at 25. It has to be taken off
  // as time: 0:02:00:05 less 60 seconds is 0:01:00:05. Taking 1800 frames at 25 fps would remove
  // 72 seconds.
  TAudioObject::GlobalTimeCodeOffset = 30 * 60; // one minute at 30 fps
  seam.Device.SendCode(Code(0, 0, 30, 0), kTc25);
  TTimeCode last;
  EXPECT_FALSE(input.GetLastCode(last)) << "before the offset";
  seam.Device.SendCode(Code(0, 2, 0, 5), kTc25);
  ASSERT_TRUE(input.GetLastCode(last));
  EXPECT_EQ(last, Code(0, 1, 0, 5));
  // The offset is shared by the whole program, so it goes back to zero before other tests run.
  TAudioObject::GlobalTimeCodeOffset = 0;
  input.Close();
}

TEST(SampleRecorder, BuffersHoldWholeFramesAndCoverTheOutput) {
  TSamplePattern const stereo(kSfInt16LE, 2, true, 44100);
  // A buffer is cut to whole 4-byte frames, so 1001 bytes become 1000. Extra is the larger of the
  // minimum and the number of buffers that cover the output, rounded up: 65536 / 16384 = 4, while
  // 65537 needs 5. Total is the minimum plus Extra, for example 2 + 5 = 7.
  struct {
    int Minimum, Size;
    long Output;
    int Bytes, Frames, Extra, Total;
  } const cases[] = {
      {6, 1000, 0, 1000, 250, 6, 12},        {6, 1001, 0, 1000, 250, 6, 12},
      {6, 16384, 65536, 16384, 4096, 6, 12}, {2, 16384, 65536, 16384, 4096, 4, 6},
      {2, 16384, 65537, 16384, 4096, 5, 7},
  };
  for (auto const& c : cases) {
    TRecorderLayout layout;
    ASSERT_TRUE(ComputeRecorderLayout(stereo, c.Minimum, c.Size, c.Output, layout));
    EXPECT_EQ(layout.BufferSize, c.Bytes) << c.Size;
    EXPECT_EQ(layout.FramesPerBuffer, c.Frames) << c.Size;
    EXPECT_EQ(layout.Extra, c.Extra) << c.Output;
    EXPECT_EQ(layout.Total, c.Total) << c.Output;
  }
  TRecorderLayout layout;
  // Three bytes round down to no frames at all, and a minimum of no buffers is refused as well.
  EXPECT_FALSE(ComputeRecorderLayout(stereo, 6, 3, 0, layout)) << "less than one frame";
  EXPECT_FALSE(ComputeRecorderLayout(stereo, 0, 1000, 0, layout));
}

// The recorder's text comes from the program's string file.
class SampleRecorderOpen : public AudioTest::TAudioFilesTest {};

TEST_F(SampleRecorderOpen, WithoutAnInputDeviceTheOpenFailsAndSaysSo) {
  TSampleRecorder recorder;
  EXPECT_FALSE(
      recorder.Open(TSamplePattern(kSfInt16LE, 2, true, 44100), 6, 0x4000, 0x18000, false, false));
  EXPECT_FALSE(recorder.IsOpen());
  // Open reports failure by its return value, and the text for the user comes separately as a
  // posted exception.
  EXPECT_EQ(AudioTest::TakePostedExceptionText(1000), ProgramText(kTextRecorderOpenError));
  EXPECT_FALSE(IsRecorderOpen());
}

} // namespace
