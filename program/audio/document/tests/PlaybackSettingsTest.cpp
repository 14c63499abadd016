// Play modes, requests and their agents, and the "Player" and "Sync"
// sections, whose values come from a file anyone can edit.
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/MidiTimeCode.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

using namespace AudioTest;

namespace {

// Live TCountingAgent objects: up by one in the constructor, down by one in the destructor. An
// agent that nobody deletes keeps it above zero at the end of the test that made it.
long g_agents = 0;

// An agent whose lifetime can be counted. CreateClone goes through the default constructor, which
// raises g_agents; the implicit copy constructor would not, and the count would then fall too low
// when the clone is destroyed.
class TCountingAgent : public TPlaybackAgent {
public:
  TCountingAgent() { ++g_agents; }
  ~TCountingAgent() override { --g_agents; }
  TObject* CreateClone(void*) const override { return new TCountingAgent; }
};

TEST(PlaybackSettings, ResetGivesFromTheCursorToTheEndWithoutSkipping) {
  TPlaybackSettings s;
  // The fields are first moved off the values expected below, so that Reset has to write them
  // itself for the test to pass.
  s.Mode = 4;
  s.SubMode = 5;
  s.Switch = 1;
  s.Reference = s.Start = s.End = 77;
  s.Reset();
  EXPECT_EQ(s.Mode, 1);
  EXPECT_EQ(s.SubMode, 1);
  EXPECT_EQ(s.Switch, 0);
  EXPECT_EQ(s.Reference, 0);
  EXPECT_EQ(s.Start, 0);
  EXPECT_EQ(s.End, 0);
  TPlaybackSettings modes;
  modes.Mode = 3;
  modes.SubMode = 5;
  modes.Switch = 1;
  // The modes come from the first argument and the positions follow in the order start, end,
  // reference: 10, 20 and 30 land in Start, End and Reference.
  s.InitWithPositions(modes, 10, 20, 30);
  EXPECT_EQ(s.Mode, 3);
  EXPECT_EQ(s.SubMode, 5);
  EXPECT_EQ(s.Switch, 1);
  EXPECT_EQ(s.Start, 10);
  EXPECT_EQ(s.End, 20);
  EXPECT_EQ(s.Reference, 30);
  EXPECT_TRUE(s.IsLooping());
  // Assigning the modes from the object itself must leave them unchanged.
  s.AssignModes(s);
  EXPECT_EQ(s.Mode, 3);
}

// Follows the agent count through the scopes: 1 with the request, 2 with its copy, 1 after the
// copy has gone and 0 after the request. A shared pointer would show as a count of 1 at the second
// step and would be deleted twice.
TEST(PlaybackSettings, ACopiedRequestOwnsAClonedAgent) {
  {
    TPlaybackRequest request;
    // The request takes ownership; nothing in the test deletes this agent, and the count of 0 at
    // the end relies on the request's destructor.
    request.Agent = new TCountingAgent;
    request.Start = 123;
    EXPECT_EQ(g_agents, 1);
    {
      TPlaybackRequest const copy(request);
      EXPECT_EQ(g_agents, 2);
      EXPECT_NE(copy.Agent, request.Agent);
      EXPECT_EQ(copy.Start, 123);
    }
    EXPECT_EQ(g_agents, 1) << "the copy destroyed only its clone";
    ASSERT_NE(request.Agent, nullptr);
  }
  EXPECT_EQ(g_agents, 0);
}

// Works on settings that belong to the whole process, so TearDown puts default-constructed values
// back before the next test. The test of damaged sections depends on this, because it takes the
// state found at SetUp as the defaults.
class PlayerSettings : public TAudioFilesTest {
protected:
  void SetUp() override {
    TAudioFilesTest::SetUp();
    Saved = SnapshotText();
  }
  void TearDown() override {
    Restore(TPlayerState());
    SyncSettings() = TSyncSettings();
    TAudioObject::GlobalTimeCodeOffset = 0;
    TAudioObject::GlobalTimeCodeCorrection = 0;
    TAudioFilesTest::TearDown();
  }
  // Copies field by field, so a field added to TPlayerState must be added here too, or its value
  // leaks from one test into the next.
  static void Restore(TPlayerState const& from) {
    TPlayerState& p = Player();
    p.ChannelMask = from.ChannelMask;
    p.StopIfBack = from.StopIfBack;
    p.OutDev = from.OutDev;
    p.InDev = from.InDev;
    p.SizeOutBuf = from.SizeOutBuf;
    p.NumOutBuf = from.NumOutBuf;
    p.SizeInBuf = from.SizeInBuf;
    p.NumInBuf = from.NumInBuf;
    p.PlayBackRes = from.PlayBackRes;
    p.MaxDropOut = from.MaxDropOut;
    p.StopOnDrop = from.StopOnDrop;
    p.PlayPos = from.PlayPos;
    p.MonoToStereo = from.MonoToStereo;
    p.CursCorr = from.CursCorr;
    p.IvraPlaybackMask = from.IvraPlaybackMask;
    p.IvraRecordMask = from.IvraRecordMask;
    p.IvraDriver = from.IvraDriver;
    p.UseIvra = from.UseIvra;
  }
  // Every value the loaders keep, as one text to compare.
  static std::string SnapshotText() {
    // MaxDropOut, StopOnDrop and the Ivra fields are not part of the text. A test that cares about
    // them has to compare them by itself, as the round trip does for IvraDriver and UseIvra.
    TPlayerState const& p = Player();
    TSyncSettings const& s = SyncSettings();
    return std::to_string(p.ChannelMask) + " " + std::to_string(p.StopIfBack) + " " +
           std::to_string(p.OutDev) + " " + std::to_string(p.InDev) + " " +
           std::to_string(p.SizeOutBuf) + " " + std::to_string(p.NumOutBuf) + " " +
           std::to_string(p.SizeInBuf) + " " + std::to_string(p.NumInBuf) + " " +
           std::to_string(p.PlayBackRes) + " " + std::to_string(p.PlayPos) + " " +
           std::to_string(p.MonoToStereo) + " " + std::to_string(p.CursCorr) + " | " +
           std::to_string(s.InputDeviceNt) + " " + std::to_string(s.InputDevice95) + " " +
           std::to_string(TAudioObject::GlobalTimeCodeOffset) + " " +
           std::to_string(TAudioObject::GlobalTimeCodeCorrection);
  }
  // The invariants the player, recorder and time-code code divide and
  // allocate by.
  static void ExpectUsable(std::string const& what) {
    // The caller's text is put in front of a failure message, so that the random test can name the
    // round that broke a limit.
    TPlayerState const& p = Player();
    EXPECT_TRUE(p.SizeOutBuf >= 8 && p.SizeOutBuf <= 0x400000) << what << p.SizeOutBuf;
    EXPECT_TRUE(p.SizeInBuf >= 8 && p.SizeInBuf <= 0x400000) << what << p.SizeInBuf;
    EXPECT_TRUE(p.NumOutBuf >= 1 && p.NumOutBuf <= 128) << what << p.NumOutBuf;
    EXPECT_TRUE(p.NumInBuf >= 1 && p.NumInBuf <= 128) << what << p.NumInBuf;
    EXPECT_TRUE(p.PlayBackRes == 8 || p.PlayBackRes == 16 || p.PlayBackRes == 24 ||
                p.PlayBackRes == 32)
        << what << p.PlayBackRes;
    EXPECT_TRUE(p.ChannelMask >= 1 && p.ChannelMask <= 3) << what;
    // Together the two conditions mean -1 or more: -1 is the mapper, other values are device
    // numbers. No upper limit is checked.
    EXPECT_TRUE(p.OutDev == -1 || p.OutDev >= 0) << what;
    EXPECT_TRUE(p.CursCorr >= -10000 && p.CursCorr <= 10000) << what;
    TSyncSettings const& s = SyncSettings();
    EXPECT_TRUE(s.InputDeviceNt >= -1 && s.InputDeviceNt <= 255) << what;
    EXPECT_TRUE(s.InputDevice95 >= -1 && s.InputDevice95 <= 255) << what;
    // Widened to 64 bits before abs, because the smallest 32-bit number has no positive
    // counterpart. The limit is 2,592,000, the seconds of a day times 30.
    EXPECT_LE(std::abs(std::int64_t(TAudioObject::GlobalTimeCodeOffset)), 24 * 3600 * 30) << what;
  }
  // The snapshot from SetUp, taken before the test body changes anything.
  std::string Saved;
};

TEST_F(PlayerSettings, TheSectionsRoundTripAndAMissingDeviceLoadsAsTheMapper) {
  TPlayerState& p = Player();
  p.SizeOutBuf = 8192;
  p.NumOutBuf = 4;
  p.SizeInBuf = 4096;
  p.NumInBuf = 10;
  p.PlayBackRes = 24;
  p.PlayPos = false;
  p.MonoToStereo = true;
  p.CursCorr = -40;
  p.StopIfBack = true;
  p.IvraDriver = "ASIO Test";
  p.UseIvra = true;
  SyncSettings().InputDeviceNt = 2;
  TAudioObject::GlobalTimeCodeOffset = 900;
  TAudioObject::GlobalTimeCodeCorrection = -12;
  TConfig config("Carvossa", TConfig::M_None);
  SavePlayerSettings(config);
  SaveSyncSettings(config);
  // Taken while the live values are still the ones just saved; the steps below overwrite them.
  std::string const written = SnapshotText();
  // The player state goes back to its defaults, so that equal text after loading cannot come from
  // values left in memory.
  Restore(TPlayerState());
  SyncSettings() = TSyncSettings();
  TAudioObject::GlobalTimeCodeOffset = 0;
  LoadPlayerSettings(config);
  LoadSyncSettings(config);
  EXPECT_EQ(SnapshotText(), written);
  // Compared apart from the text, which does not contain the Ivra fields.
  EXPECT_STREQ(Player().IvraDriver.c_str(), "ASIO Test");
  EXPECT_TRUE(Player().UseIvra);

  // MoveDown works from the current section, so the config goes to its root first and returns
  // there before the loader looks for its own section.
  config.MoveToRoot();
  config.MoveDown("Player");
  // Relies on the machine that runs the test having no output device 37; the loader must then
  // answer -1, the mapper.
  config.SetValue(37, "OutDev");
  config.MoveToRoot();
  LoadPlayerSettings(config);
  EXPECT_EQ(Player().OutDev, -1);
}

TEST_F(PlayerSettings, DamagedSectionsLoadAsTheDefaults) {
  std::string const folder = SourceData("../../../document/tests/data/playback-settings/damaged");
  // Nothing resets the settings between files. A bad value that one file lets through therefore
  // fails that file and can fail the ones after it, so the first name reported is the one to look
  // at.
  std::string const defaults = Saved;
  WIN32_FIND_DATAA found;
  HANDLE const search = ::FindFirstFileA((folder + "\\*.txt").c_str(), &found);
  // Stops here on a missing folder, because the loop below reads the found entry before it asks
  // for a next one.
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << folder;
  int files = 0;
  do {
    TConfig config("Carvossa", TConfig::M_None);
    // The search gives bare file names, so the folder has to be put in front again.
    config.Load(TFileName((folder + "\\" + found.cFileName).c_str()));
    config.MoveToRoot();
    LoadPlayerSettings(config);
    LoadSyncSettings(config);
    EXPECT_EQ(SnapshotText(), defaults) << found.cFileName;
    ++files;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  // Keeps the test from passing on a folder that has lost its samples.
  EXPECT_GE(files, 7);
}

TEST_F(PlayerSettings, RandomSectionsAlwaysLoadAsUsableValues) {
  // The fixed seed gives the same sequence in every run, so a round number from a failure message
  // can be reproduced.
  std::mt19937 random(69);
  char const* const playerKeys[] = {"OutDev",    "InDev",     "PlayBackRes", "SizeOutBuf",
                                    "NumOutBuf", "SizeInBuf", "NumInBuf",    "CursCorr",
                                    "Channels",  "PlayPos",   "MonoToStereo"};
  char const* const syncKeys[] = {"mtcInNt", "mtcIn95", "offset", "corr"};
  // Values at and beside the limits of ExpectUsable: 7 and 8 for the smallest buffer, 0x400000 and
  // 0x400001 for the largest, 255 and 256 for the sync devices. The last, 2 to the power of 32,
  // has 32 zero low bits and would turn into 0 if it were cut to an int.
  std::int64_t const edges[] = {0,
                                1,
                                -1,
                                7,
                                8,
                                9,
                                255,
                                256,
                                0x4000,
                                0x400000,
                                0x400001,
                                2147483647LL,
                                -2147483647LL - 1,
                                4294967296LL};
  for (int round = 0; round < 300; ++round) {
    TConfig config("Carvossa", TConfig::M_None);
    config.MoveDown("Player");
    for (char const* key : playerKeys) {
      // About one value in three comes from the edges; the others are arbitrary 32-bit patterns,
      // negative about half the time.
      std::int64_t value = random() % 3 == 0 ? edges[random() % std::size(edges)]
                                             : static_cast<std::int32_t>(random());
      // Stored as text, so that a number wider than 32 bits reaches the loader whole.
      config.SetValue(std::to_string(value).c_str(), key);
    }
    config.MoveToRoot();
    config.MoveDown("Sync");
    for (char const* key : syncKeys) {
      std::int64_t value = random() % 3 == 0 ? edges[random() % std::size(edges)]
                                             : static_cast<std::int32_t>(random());
      config.SetValue(std::to_string(value).c_str(), key);
    }
    config.MoveToRoot();
    LoadPlayerSettings(config);
    LoadSyncSettings(config);
    ExpectUsable("round " + std::to_string(round) + ": ");
    // Ends at the first failing round, so that later rounds do not bury its messages.
    if (HasFailure())
      break;
  }
}

} // namespace
