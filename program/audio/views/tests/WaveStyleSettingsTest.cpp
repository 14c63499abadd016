/*
 * Checks that wave style slots survive a save to a settings tree and a load back, and that missing
 * or out-of-range values load as defaults. The slots and WaveViewSettings() are shared state
 * reached by reference, so the fixture resets them around the tests. A test walks the TConfig tree
 * with MoveDown, sets values, returns with MoveUp and then loads, because the loaders look up
 * their keys from the current position.
 */
#include "program/audio/views/WaveStyleSettings.h"

#include "foundation/persistence/TConfig.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

class WaveStyleSettings : public ::testing::Test {
protected:
  void SetUp() override { ResetWaveStyleSlots(); }
  // The slots and settings outlive the fixture object, so what a test changed is put back before
  // the next one runs.
  void TearDown() override {
    ResetWaveStyleSlots();
    WaveViewSettings() = TWaveViewSettings();
  }
  TConfig config{"Carvossa", TConfig::M_None};
};

TEST_F(WaveStyleSettings, ASlotRoundTripsThroughTheSettingsTree) {
  // The values differ from the defaults: Axis becomes 1 where the default is 2, and
  // LevelScale.Style 0 where it is 1. A load that brought nothing back would therefore fail below.
  WaveStyleSlot& slot = WaveStyleSlotAt(3);
  slot.View[0].Axis = 1;
  slot.View[1].WCaret = 3;
  slot.View[0].ShowLevelScale = 0;
  slot.TimeRuler[1].Unit = kTimeUnitSamples;
  slot.TimeRuler[1].Style = 1;
  slot.TimeRuler[0].TickColor = RGB(1, 2, 3);
  std::strcpy(slot.TimeRuler[0].Font.lfFaceName, "Courier New");
  slot.TimeRuler[0].Font.lfHeight = -13;
  slot.LevelScale.Unit = kLevelUnitDecibels;
  slot.LevelScale.Style = 0;
  slot.Colors[3].Back = RGB(10, 20, 30);
  // This has to be a copy, since slot refers to the very storage that the reset below wipes.
  WaveStyleSlot const saved = slot;
  auto* const top = config.GetCurrentKey();
  SaveWaveViewStyle(config, 3);
  // Saving must end at the key where it began, or the relative moves that follow would start from
  // the wrong place.
  EXPECT_EQ(config.GetCurrentKey(), top);
  config.MoveDown("WavePane", 3);
  config.MoveDown("Colors");
  EXPECT_EQ(config.GetValue(0ul, "Back"), RGB(10, 20, 30));
  config.MoveUp();
  config.MoveUp();

  ResetWaveStyleSlots();
  LoadWaveViewStyle(config, 3);
  EXPECT_EQ(config.GetCurrentKey(), top);
  WaveStyleSlot const& loaded = WaveStyleSlotAt(3);
  // Comparing the whole array as bytes also covers the fields this test never set.
  EXPECT_EQ(0, std::memcmp(&loaded.View, &saved.View, sizeof saved.View));
  EXPECT_EQ(loaded.TimeRuler[1].Unit, kTimeUnitSamples);
  EXPECT_EQ(loaded.TimeRuler[1].Style, 1);
  EXPECT_EQ(loaded.TimeRuler[0].TickColor, RGB(1, 2, 3));
  EXPECT_STREQ(loaded.TimeRuler[0].Font.lfFaceName, "Courier New");
  EXPECT_EQ(loaded.TimeRuler[0].Font.lfHeight, -13);
  EXPECT_EQ(loaded.LevelScale.Unit, kLevelUnitDecibels);
  EXPECT_EQ(loaded.LevelScale.Style, 0);
  EXPECT_EQ(0, std::memcmp(&loaded.Colors, &saved.Colors, sizeof saved.Colors));
  // Another slot kept its defaults.
  EXPECT_EQ(WaveStyleSlotAt(0).View[0].Axis, 2);
}

TEST_F(WaveStyleSettings, MissingKeysGiveTheDefaultsAndValuesOutOfRangeTakeThem) {
  LoadWaveViewStyle(config, 1);
  WaveStyleSlot const& empty = WaveStyleSlotAt(1);
  EXPECT_EQ(empty.View[0].ShowTimeScale, 1);
  EXPECT_EQ(empty.View[1].ShowLevelScale, 1);
  EXPECT_EQ(empty.View[0].Axis, 2);
  EXPECT_EQ(empty.View[1].Axis, 0);
  EXPECT_EQ(empty.View[1].ShadowBar, 1);
  EXPECT_EQ(empty.View[0].EOF_, 2);
  EXPECT_EQ(empty.LevelScale.Style, 1);
  EXPECT_EQ(empty.Colors[1].Wave, RGB(0, 0, 255));
  EXPECT_EQ(empty.Colors[0].Wave, RGB(255, 0, 0));
  EXPECT_EQ(empty.Colors[0].Back, empty.Colors[1].Back);

  // The number in the key picks the view, not the slot: WaveView 0 ends up in View[0] of slot 1.
  config.MoveDown("WaveView", 0);
  config.SetValue(7, "WCaret");
  config.SetValue(-1, "Axis");
  config.SetValue(3, "Axis50");
  config.MoveUp();
  config.MoveDown("TimeScale", 1);
  config.SetValue(9, "Unit");
  config.SetValue(5, "Style");
  config.MoveUp();
  config.MoveDown("LevelScale", 0);
  config.SetValue(3, "Unit");
  config.SetValue(-2, "Style");
  config.MoveUp();
  // This load overwrites the slot that empty refers to, so the checks on the defaults have to come
  // before it.
  LoadWaveViewStyle(config, 1);
  // A bad value gives the default, not the nearest bound: WCaret 7 becomes 2 rather than 3, and
  // Axis -1 becomes 2 rather than 0.
  WaveStyleSlot const& clamped = WaveStyleSlotAt(1);
  EXPECT_EQ(clamped.View[0].WCaret, 2);
  EXPECT_EQ(clamped.View[0].Axis, 2);
  EXPECT_EQ(clamped.View[0].Axis50, 0);
  EXPECT_EQ(clamped.TimeRuler[1].Unit, 0);
  EXPECT_EQ(clamped.TimeRuler[1].Style, 0);
  EXPECT_EQ(clamped.LevelScale.Unit, 0);
  EXPECT_EQ(clamped.LevelScale.Style, 1);
}

TEST_F(WaveStyleSettings, RandomValuesNeverLeaveTheRanges) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(71);
  std::uniform_int_distribution<int> value(-100000, 100000);
  for (int round = 0; round < 200; ++round) {
    for (int i = 0; i < 2; ++i) {
      config.MoveDown("WaveView", i);
      // About half the draws are 0 to 4, close to the limits, because a draw from the wide range
      // would hardly ever hit a valid value.
      for (char const* key : {"WCaret", "Axis", "Axis50"})
        config.SetValue(random() % 2 ? value(random) : int(random() % 5), key);
      config.MoveUp();
      config.MoveDown("TimeScale", i);
      // The remainder keeps the sign of the draw, so Unit runs from -11 to 11 and falls on both
      // sides of the valid 0 to 5.
      config.SetValue(value(random) % 12, "Unit");
      config.SetValue(value(random) % 4, "Style");
      config.MoveUp();
    }
    config.MoveDown("LevelScale", 0);
    config.SetValue(value(random) % 6, "Unit");
    config.SetValue(value(random) % 4, "Style");
    config.MoveUp();
    LoadWaveViewStyle(config, 2);
    WaveStyleSlot const& slot = WaveStyleSlotAt(2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_GE(slot.View[i].WCaret, 1);
      EXPECT_LE(slot.View[i].WCaret, 3);
      EXPECT_GE(slot.View[i].Axis, 0);
      EXPECT_LE(slot.View[i].Axis, 2);
      EXPECT_GE(slot.View[i].Axis50, 0);
      EXPECT_LE(slot.View[i].Axis50, 2);
      EXPECT_GE(slot.TimeRuler[i].Unit, 0);
      EXPECT_LE(slot.TimeRuler[i].Unit, 5);
      EXPECT_GE(slot.TimeRuler[i].Style, 0);
      EXPECT_LE(slot.TimeRuler[i].Style, 1);
    }
    EXPECT_GE(slot.LevelScale.Unit, 0);
    EXPECT_LE(slot.LevelScale.Unit, 2);
  }
}

TEST_F(WaveStyleSettings, ScrollModeAndZoomSensitivityLoadSafely) {
  // The first row never writes its wpsm, so its 1 is the default for a missing key, while a stored
  // 0 stays 0. The last row follows that 0 and so shows the setting changing back to 1.
  struct {
    bool present;
    int wpsm;
    int expected;
  } const modes[] = {{false, 0, 1}, {true, 3, 1}, {true, 0, 0}, {true, 1, 1}};
  for (auto const& c : modes) {
    TConfig fresh("Carvossa", TConfig::M_None);
    if (c.present) {
      fresh.MoveDown("WaveView");
      fresh.SetValue(c.wpsm, "wpsm");
      fresh.MoveUp();
    }
    LoadWaveViewSettings(fresh);
    EXPECT_EQ(WaveViewSettings().Wpsm, c.expected) << c.wpsm;
  }
  // Zero and -3 both load as 2, while the positive 4 is kept.
  for (int sensitivity : {0, -3, 4}) {
    TConfig fresh("Carvossa", TConfig::M_None);
    fresh.MoveDown("WaveView");
    fresh.SetValue(sensitivity, "MouseZoomSens");
    fresh.MoveUp();
    LoadWaveViewSettings(fresh);
    EXPECT_EQ(WaveViewSettings().MouseZoomSens, sensitivity > 0 ? sensitivity : 2);
  }
}

TEST_F(WaveStyleSettings, ADefaultDisplayStyleComesFromTheFirstSlot) {
  WaveStyleSlotAt(0).View[1].WCaret = 1;
  WaveStyleSlotAt(0).TimeRuler[1].Unit = kTimeUnitTimecode;
  WaveStyleSlotAt(0).Colors[3].Wave = RGB(0, 99, 0);
  WaveDisplayStyle style;
  // Index 1 takes View[1] and TimeRuler[1] of slot 0. Colors holds two entries per view, so
  // Colors[3] arrives as the style's Colors[1]: 2 * 1 + 1 = 3.
  BuildDisplayStyleFromDefaults(style, 1);
  EXPECT_EQ(style.View.WCaret, 1);
  EXPECT_EQ(style.TimeRuler.Unit, kTimeUnitTimecode);
  EXPECT_EQ(style.Colors[1].Wave, RGB(0, 99, 0));
  EXPECT_EQ(style.Colors[0].Wave, RGB(255, 0, 0));
}

} // namespace
