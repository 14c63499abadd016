// The offline-processing preferences and the gain and normalize keys read
// from the settings file: a round trip in group "QelOffline", defaults for
// missing keys, and values no user can handle (a "RestoreWin" outside 0..2,
// a gain or target that is not finite and positive) coming back as the
// defaults, from a folder of damaged texts and from seeded noise.
#include "program/audio/processing/OfflinePreferences.h"
#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/NormalizeProcessor.h"
#include "program/audio/processing/tests/ProcessorTestSupport.h"

#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace AudioTest {
namespace {

// The fixture has the same name as the global function that returns the shared record, so inside
// it the function must be written with a leading "::".
class OfflinePreferences : public TProcessorTest {
protected:
  void SetUp() override {
    TProcessorTest::SetUp();
    // The record is shared by the whole program. It is saved here and put back in TearDown, so
    // that a test's changes don't reach the next one.
    Saved = ::OfflinePreferences();
    ::OfflinePreferences() = TOfflinePreferences();
  }
  void TearDown() override {
    ::OfflinePreferences() = Saved;
    TProcessorTest::TearDown();
  }
  // "OfflinePref" and the two processors' sections of a settings tree.
  static void LoadAll(TConfig& config, GainOpcodes& gain, NormalizerOpcodes& normalize) {
    // Every section is entered from the root, because the position otherwise stays in the section
    // read before and the next MoveDown would start there.
    config.MoveToRoot();
    config.MoveDown("OfflinePref");
    LoadOfflinePreferences(config);
    config.MoveToRoot();
    config.MoveDown("Gain");
    // The parameters go into the caller's block, not the processor's stored settings, so those
    // need no saving.
    FindProcessorClass(kGainProcessor)->LoadParameters(config, &gain);
    config.MoveToRoot();
    config.MoveDown("Normalize");
    FindProcessorClass(kNormalizeProcessor)->LoadParameters(config, &normalize);
  }
  TOfflinePreferences Saved;
};

TEST_F(OfflinePreferences, TheRecordSavesAndLoadsInItsGroupAndMissingKeysKeepTheDefaults) {
  TOfflinePreferences& record = ::OfflinePreferences();
  // The flags are summed to check them together: four flags that are each 0 or 1 add up to 4 only
  // when all are on.
  EXPECT_EQ(record.StopPlayback + record.OpenTaskWindow + record.MinimizeWindows +
                record.GlobalBypass,
            4);
  EXPECT_EQ(record.StopPlay + record.StartPlay + record.Beep + record.MessageAtEnd, 0);
  EXPECT_EQ(record.RestoreWindows, 2);

  // Flags are changed in both directions, and the window mode from 2 to 1, so a load that merely
  // left the defaults in place would be noticed.
  record.StopPlay = 1;
  record.StopPlayback = 0;
  record.Beep = 1;
  record.GlobalBypass = 0;
  record.RestoreWindows = 1;
  TOfflinePreferences const changed = record;
  TConfig config("Carvossa", TConfig::M_None);
  config.MoveDown("OfflinePref");
  TConfigKey* const group = config.GetCurrentKey();
  SaveOfflinePreferences(config);
  EXPECT_EQ(config.GetCurrentKey(), group) << "the position is restored";
  config.MoveDown("QelOffline");
  // The nine values are the eight flags and "RestoreWin".
  EXPECT_EQ(config.GetNumValues(), 9);
  // The first argument is the answer for a missing key. Asking with 0 and getting 1, or with true
  // and getting false, proves that the key was written.
  EXPECT_EQ(config.GetValue(0, "RestoreWin"), 1);
  EXPECT_EQ(config.GetValue(true, "StopPlayback"), false);
  // Loading expects the position at the parent of "QelOffline" and enters that group itself.
  config.MoveTo(group);

  // The record goes back to its defaults first, so the comparison below can only succeed through
  // the load.
  record = TOfflinePreferences();
  LoadOfflinePreferences(config);
  EXPECT_EQ(config.GetCurrentKey(), group);
  EXPECT_TRUE(record == changed);

  // The application's save of its settings reaches the record.
  TConfig all("Carvossa", TConfig::M_None);
  // The record still holds the changed values here, which is why "RestoreWin" is expected to be 1
  // in the application's tree.
  SaveAllRegisteredConfig(all, 0, 0);
  all.MoveToRoot();
  ASSERT_TRUE(all.ExistGroup("OfflinePref"));
  all.MoveDown("OfflinePref");
  all.MoveDown("QelOffline");
  EXPECT_EQ(all.GetValue(0, "RestoreWin"), 1);

  TConfig empty("Carvossa", TConfig::M_None);
  record = TOfflinePreferences();
  LoadOfflinePreferences(empty);
  EXPECT_TRUE(record == TOfflinePreferences());

  // Reset is not a return to the defaults: it clears these six flags, four of which are on or off
  // differently in a new record only by its initial values.
  record.Reset();
  EXPECT_EQ(record.StopPlayback + record.OpenTaskWindow + record.Beep + record.MessageAtEnd +
                record.MinimizeWindows + record.GlobalBypass,
            0);
  TOfflinePreferences copy;
  CopyOfflinePreferences(record, copy);
  EXPECT_TRUE(copy == record);
  // Of the three values tried only 2 gives no offset; its neighbours on both sides give -15.
  EXPECT_EQ(ThreadPriorityOffset(2), 0);
  EXPECT_EQ(ThreadPriorityOffset(1), -15);
  EXPECT_EQ(ThreadPriorityOffset(3), -15);
}

TEST_F(OfflinePreferences, DamagedSettingsLoadAsTheDefaults) {
  std::string const folder = SourceData("../../../processing/tests/data/settings-must-fail");
  WIN32_FIND_DATAA found;
  HANDLE const search = ::FindFirstFileA((folder + "\\*.txt").c_str(), &found);
  // The search also fails when no file matches, so a missing or empty folder stops the test here.
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << folder;
  int files = 0;
  // The first match is already in the find data, so the body runs before the next one is fetched.
  do {
    SCOPED_TRACE(found.cFileName);
    ::OfflinePreferences() = TOfflinePreferences();
    TConfig config("Carvossa", TConfig::M_None);
    config.Load(TFileName((folder + "\\" + found.cFileName).c_str()));
    GainOpcodes gain;
    // Gain and level start away from 1.0, so the 1.0 expected below must have been set by the
    // loading.
    gain.Gain = 0.25f;
    NormalizerOpcodes normalize;
    normalize.Level = 0.5f;
    LoadAll(config, gain, normalize);
    std::string const name = found.cFileName;
    TOfflinePreferences expected;
    // This tests for a name starting with "restore-". Those files hold a bad window mode, which
    // loads as 0, while a missing key leaves the record's 2.
    if (name.rfind("restore-", 0) == 0)
      expected.RestoreWindows = 0;
    EXPECT_TRUE(::OfflinePreferences() == expected);
    EXPECT_EQ(gain.Gain, 1.0f);
    EXPECT_EQ(normalize.Level, 1.0f);
    ++files;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  // The lower limit catches a folder that has lost some of its files.
  EXPECT_GE(files, 14);
}

// Good sections with their bytes changed at random: whatever loads is a
// usable value, never a crash.
TEST_F(OfflinePreferences, SeededNoiseInGoodSectionsAlwaysLoadsUsableValues) {
  char const good[] = "Carvossa\r\n{\r\n\tOfflinePref\r\n\t{\r\n\t\tQelOffline\r\n\t\t{\r\n"
                      "\t\t\tStopPlay=1\r\n\t\t\tStartPlay=0\r\n\t\t\tStopPlayback=1\r\n"
                      "\t\t\tOpenTaskWin=0\r\n\t\t\tBeep=1\r\n\t\t\tMessAtEnd=0\r\n"
                      "\t\t\tMinimizeWin=1\r\n\t\t\tGlobBypass=0\r\n\t\t\tRestoreWin=1\r\n"
                      "\t\t}\r\n\t}\r\n\tGain\r\n\t{\r\n\t\tGain=1.995262\r\n\t}\r\n"
                      "\tNormalize\r\n\t{\r\n\t\tLevel=0.891251\r\n\t\tAsSel=1\r\n"
                      "\t\tStereoLink=0\r\n\t\tOnClip=0\r\n\t\tMixToMono=1\r\n\t}\r\n}\r\n";
  std::string const text = good;
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(72);
  // Besides digits there are signs, exponent letters, the letters of "inf", braces, tabs and line
  // ends, so the noise hits both the numbers and the nesting.
  char const alphabet[] = "0123456789.-+eEinfa=\t{}\r\nxX ";
  for (int round = 0; round < 2000; ++round) {
    std::string noisy = text;
    int const changes = 1 + int(random() % 6);
    for (int i = 0; i < changes; ++i) {
      // The position is drawn again for each change because the length varies. At most six
      // characters are removed from a text of several hundred, so the modulus is never zero.
      std::size_t const at = random() % noisy.size();
      switch (random() % 3) {
      case 0:
        // The size less one leaves out the array's terminating zero.
        noisy[at] = alphabet[random() % (sizeof alphabet - 1)];
        break;
      case 1:
        noisy.erase(at, 1);
        break;
      default:
        noisy.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
      }
    }
    TConfig config("Carvossa", TConfig::M_None);
    config.BuildFromTextBlock(noisy.data(), static_cast<unsigned>(noisy.size()));
    ::OfflinePreferences() = TOfflinePreferences();
    GainOpcodes gain;
    NormalizerOpcodes normalize;
    LoadAll(config, gain, normalize);
    TOfflinePreferences const& record = ::OfflinePreferences();
    // The whole noisy text is printed on failure, so the case can be studied without repeating the
    // rounds before it.
    ASSERT_TRUE(record.RestoreWindows >= 0 && record.RestoreWindows <= 2) << noisy;
    ASSERT_TRUE(std::isfinite(gain.Gain) && gain.Gain > 0) << noisy;
    ASSERT_TRUE(std::isfinite(normalize.Level) && normalize.Level > 0 && normalize.Level <= 1)
        << noisy;
    // An inserted digit can turn "StopPlay=1" into "StopPlay=19", yet the flag must still load as
    // 0 or 1.
    for (std::uint8_t flag : {record.StopPlay, record.Beep, record.GlobalBypass,
                              normalize.AsSelection, normalize.StereoLink, normalize.MixToMono})
      ASSERT_LE(flag, 1);
  }
}

} // namespace
} // namespace AudioTest
