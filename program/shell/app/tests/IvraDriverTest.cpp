// The audio driver binding over a test library that records its entries:
// nothing is loaded until asked, every entry passes its arguments on
// unchanged, a failed init falls back to the wave devices, and the end
// frees the library.
#include "program/shell/app/IvraDriver.h"

#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/SamplePlayer.h"
#include "program/audio/document/SampleRecorder.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Calls the driver binding and compares what reaches the test library, as entry numbers and
// argument words in the order of the calls. The log lives inside the library, so it has to be read
// before EndIvraDriver frees it. The wish to use the driver, its name and the loaded library are
// shared by the whole process, so the tests set what they need and unload at their end.
struct TCall {
  int Entry;
  // Eight words hold the widest call, IvraPrepareRecordPlayback.
  TIvraWord Args[8];
};

// Fetches the library's record of calls, or null when the library isn't loaded. The second
// argument sets what the library's init answers; 0 makes it fail.
TCall const* Log(int* count, TIvraWord initAnswer = 1) {
  // GetModuleHandle neither loads the library nor adds a reference, so looking at the log can't
  // keep it in memory after the end.
  HMODULE const library = ::GetModuleHandleA("Ivra.dll");
  if (library == nullptr) {
    *count = 0;
    return nullptr;
  }
  using TLog = TCall const* (*)(int*, TIvraWord);
  auto const log =
      reinterpret_cast<TLog>(reinterpret_cast<void*>(::GetProcAddress(library, "IvraTestLog")));
  return log ? log(count, initAnswer) : nullptr;
}

} // namespace

TEST(IvraBinding, LoadsOnlyWhenAskedForwardsEveryEntryAndFreesAtTheEnd) {
  EndIvraDriver(true, 0);
  EXPECT_FALSE(IsIvraDriverLoaded());
  EndIvraDriver(true, 0);
  EXPECT_FALSE(IsIvraDriverLoaded()) << "nothing loaded: the end does nothing";
  UseIvraDriver() = true;
  IvraDriverName() = TString<char>("Studio");
  TIvraWord first = -1;
  TIvraWord second = -1;
  EXPECT_EQ(1, InitIvraDriver(42, &first, &second));
  ASSERT_TRUE(IsIvraDriverLoaded());
  EXPECT_EQ(7, first);
  EXPECT_EQ(8, second);
  EXPECT_FALSE(Player().HasVolumeControl);
  EXPECT_TRUE(IvraMessageOneSeen);
  char buffer[4];
  // The plain numbers run from 1 to 19 without a repeat, so a word in the log points to the call
  // it came from.
  IvraPrepareRecordPlayback(1, 2, 3, 4, 5, 6, 7, 8);
  IvraStartRecordPlayback(9, 10);
  IvraStopRecordPlayback(11, 12);
  IvraGetSamplePosition();
  IvraClearBuffers(13);
  IvraPostBuffer(buffer, 14);
  IvraWaitForFreeAudioBuffer();
  // The library answers with 100 plus the entry's number: entry 9 gives 109 here and entry 13
  // gives 113 below.
  EXPECT_EQ(109, IvraGetAudioPlaybackLatency(15));
  IvraAddRecordBuffer(buffer);
  IvraEnableRecord(16, 17);
  IvraEnableDirectMonitor(18);
  EXPECT_EQ(113, IvraGetDriverNames(19));
  int count = 0;
  TCall const* const calls = Log(&count);
  ASSERT_NE(nullptr, calls);
  // The init and the twelve calls above.
  ASSERT_EQ(13, count);
  EXPECT_STREQ("Studio", reinterpret_cast<char const*>(calls[0].Args[0]));
  EXPECT_EQ(42, calls[0].Args[1]);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(i + 1, calls[1].Args[i]);
  }
  // The init is calls[0], so entry 2 is at calls[1] and entry 7, the posted buffer, at calls[6].
  int const entries[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(entries[i], calls[i + 1].Entry);
  }
  EXPECT_EQ(reinterpret_cast<TIvraWord>(buffer), calls[6].Args[0]);
  EXPECT_EQ(14, calls[6].Args[1]);
  EXPECT_EQ(19, calls[12].Args[0]);
  EndIvraDriver(true, 0);
  EXPECT_FALSE(IsIvraDriverLoaded());
  EXPECT_EQ(nullptr, ::GetModuleHandleA("Ivra.dll"));
  EXPECT_EQ(0, IvraGetAudioPlaybackLatency(1)) << "without the entry";
}

TEST(IvraBinding, AFailedInitFallsBackToTheWaveDevices) {
  UseIvraDriver() = true;
  // The library must be loaded before the init, because Log can set the failing answer only in a
  // loaded one.
  LoadIvraDriver();
  int count = 0;
  Log(&count, 0);
  TIvraWord first = 0;
  TIvraWord second = 0;
  EXPECT_EQ(0, InitIvraDriver(1, &first, &second));
  // The failed init itself withdraws the wish for the driver and gives the player its volume
  // control back.
  EXPECT_FALSE(UseIvraDriver());
  EXPECT_TRUE(Player().HasVolumeControl);
  UseIvraDriver() = false;
  EXPECT_EQ(0, InitIvraDriver(1, &first, &second)) << "not wanted";
  EndIvraDriver(true, 0);
}

TEST(IvraBinding, ThePlayersAndRecordersDeviceCallsReachTheDriverOnceItIsInitialised) {
  EndIvraDriver(true, 0);
  UseIvraDriver() = true;
  EXPECT_FALSE(IsOutputDriverInUse()) << "chosen but not loaded";
  TIvraWord first = 0;
  TIvraWord second = 0;
  ASSERT_EQ(1, InitIvraDriver(1, &first, &second));
  ASSERT_TRUE(IsOutputDriverInUse());
  WAVEFORMATEX format{};
  HWAVEOUT out = nullptr;
  // The test library answers every entry with a non-zero word: a refused
  // start.
  EXPECT_NE(MMRESULT(MMSYSERR_NOERROR), OpenWaveOutDevice(&out, 0, &format, nullptr, 0, 0));
  WAVEHDR header{};
  char data[8] = {};
  header.lpData = data;
  EXPECT_EQ(MMRESULT(MMSYSERR_NOERROR), WriteWaveOutBuffer(out, &header));
  std::int64_t samples = 0;
  EXPECT_EQ(MMRESULT(MMSYSERR_NOERROR), GetWaveOutPosition(out, samples));
  // The position is the library's answer for entry 5, 100 + 5, passed on as samples.
  EXPECT_EQ(105, samples);
  EXPECT_EQ(MMRESULT(MMSYSERR_NOERROR), ResetWaveOutDevice(out, 21));
  EXPECT_EQ(MMRESULT(MMSYSERR_NOERROR), CloseWaveOutDevice(out));
  HWAVEIN in = nullptr;
  EXPECT_NE(MMRESULT(MMSYSERR_NOERROR), OpenWaveInDevice(&in, 0, &format, nullptr));
  EXPECT_EQ(MMRESULT(MMSYSERR_NOERROR), AddWaveInBuffer(in, &header));
  int count = 0;
  TCall const* const calls = Log(&count);
  ASSERT_NE(nullptr, calls);
  ASSERT_EQ(8, count);
  // In order: init 0, output open 3, write 7, position 5, reset 6, close 4, input open 3, add
  // buffer 10. The refused starts are logged too.
  int const entries[] = {0, 3, 7, 5, 6, 4, 3, 10};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(entries[i], calls[i].Entry) << i;
  }
  // Playing and recording share the start entry: the words 0 and 1 start playback, 1 and 0 start
  // recording.
  EXPECT_EQ(0, calls[1].Args[0]);
  EXPECT_EQ(1, calls[1].Args[1]);
  EXPECT_EQ(reinterpret_cast<TIvraWord>(data), calls[2].Args[0]);
  // The driver gets the address of the header's dwUser field, not its value, so the header must
  // outlive the posted buffer.
  EXPECT_EQ(reinterpret_cast<TIvraWord>(&header.dwUser), calls[2].Args[1]);
  EXPECT_EQ(21, calls[4].Args[0]);
  EXPECT_EQ(1, calls[6].Args[0]) << "the recorder starts recording";
  EXPECT_EQ(0, calls[6].Args[1]);
  EndIvraDriver(true, 0);
  EXPECT_FALSE(IsOutputDriverInUse()) << "freed: back to the wave devices";
  // The setting outlives the library, so it is cleared for whatever test runs next.
  UseIvraDriver() = false;
}
