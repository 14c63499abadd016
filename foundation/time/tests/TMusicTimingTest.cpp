/*
 * Checks the conversion between seconds and measure, beat and tick, the options word of the
 * metrics, and the conversion between frequencies and notes in both directions. Most expected
 * values can be worked out by hand from the tempo or from A at 440 Hz. Outputs start at -1, so a
 * result of 0 shows that the function wrote it.
 */
#include "foundation/time/TMusicTiming.h"

#include <gtest/gtest.h>

TEST(TMusicTiming, MeasuresAndTimes) {
  // 120 beats a minute are 2 a second, times 480 ticks is 960. Four beats make 1920 ticks, so a
  // measure lasts 2 seconds.
  TMusicTiming const timing(120.0, 480, 4, 4);
  EXPECT_DOUBLE_EQ(timing.TicksPerSecond(), 960.0);
  EXPECT_EQ(timing.TicksPerBeat(), 480);
  EXPECT_EQ(timing.TicksPerMeasure(), 1920);
  long measure = -1, beat = -1, tick = -1;
  timing.TimeToMeasure(2.0, &measure, &beat, &tick);
  EXPECT_EQ(measure, 1);
  EXPECT_EQ(beat, 0);
  EXPECT_EQ(tick, 0);
  // 2.75 s are 2640 ticks: 1920 for the measure, 480 for one beat and 240 left. An output that is
  // not wanted may be null.
  timing.TimeToMeasure(2.75, &measure, nullptr, &tick);
  EXPECT_EQ(measure, 1);
  EXPECT_EQ(tick, 240);
  EXPECT_DOUBLE_EQ(timing.MeasureToTime(1, 0, 0), 2.0);
  EXPECT_DOUBLE_EQ(timing.MeasureToTime(1, 1, 240), 2.75);
  // Negative times fall in the measures before 0.
  timing.TimeToMeasure(-0.5, &measure, &beat, &tick);
  // -480 ticks lie in measure -1, 1440 ticks after its start, which is beat 3.
  EXPECT_EQ(measure, -1);
  EXPECT_EQ(beat, 3);
  EXPECT_EQ(tick, 0);

  // An eighth is half of the 96 ticks of a quarter, and six of them make the measure.
  TMusicTiming const eighths(60.0, 96, 6, 8);
  EXPECT_EQ(eighths.TicksPerBeat(), 48);
  EXPECT_EQ(eighths.TicksPerMeasure(), 288);
}

TEST(TMusicTiming, UnsetTimingDoesNotDivideByZero) {
  TMusicTiming const empty;
  EXPECT_EQ(empty.TicksPerBeat(), 0);
  long measure = -1, beat = -1, tick = -1;
  empty.TimeToMeasure(3.0, &measure, &beat, &tick);
  EXPECT_EQ(measure, 0);
  EXPECT_EQ(beat, 0);
  EXPECT_EQ(tick, 0);
  EXPECT_EQ(empty.MeasureToTime(1, 1, 1), 0.0);
}

TEST(TTimeMetrics, ConstructionAndDropMode) {
  TTimeMetrics m(44100);
  EXPECT_EQ(m.GetSampleRate(), 44100.0);
  EXPECT_EQ(m.GetFrameRate(), 0.0);
  EXPECT_FALSE(m.IsDropMode());
  m.SetOptions(0x10);
  // Drop mode is bit 0x1 of the options; the other bits must survive both changes.
  m.SetDropMode(true);
  EXPECT_EQ(m.GetOptions(), 0x11);
  m.SetDropMode(false);
  EXPECT_EQ(m.GetOptions(), 0x10);
  EXPECT_EQ(TTimeMetrics().GetMusicTiming().GetBeatUnit(), 0);
}

TEST(Notes, FrequenciesOfNotes) {
  EXPECT_DOUBLE_EQ(NoteToFrequency(0, 3, 0), 440.0);
  // Notes count from A but the octave number changes at C, so this C lies below the A of the same
  // octave.
  EXPECT_NEAR(NoteToFrequency(3, 3, 0), 261.6256, 1e-3);
  EXPECT_NEAR(NoteToFrequency(0, 4, 0), 880.0, 1e-9);
  EXPECT_NEAR(NoteToFrequency(2, 3, 0), 493.8833, 1e-3);
  EXPECT_NEAR(NoteToFrequency(0, 3, 100), NoteToFrequency(1, 3, 0), 1e-9);

  struct Case {
    double frequency;
    int note, octave, cents;
  } const cases[] = {
      {440.0, 0, 3, 0},
      {446.0, 0, 3, 23},
      {261.6256, 3, 3, 0},
      {880.0, 0, 4, 0},
      {27.5, 0, -1, 0},
      // Exactly half-way between A and A sharp reads as A +50.
      {440.0 * 1.0293022366434921, 0, 3, 50},
      // Half-way between G sharp and A reads as G sharp +50.
      {440.0 / 1.0293022366434921, 11, 3, 50},
  };
  // The cents are rounded: 446 Hz is about 23.4 cents above A and reads as 23.
  for (Case const& c : cases) {
    int note = -1, octave = -1, cents = -1;
    FrequencyToNote(c.frequency, &note, &octave, &cents);
    EXPECT_EQ(note, c.note) << c.frequency;
    EXPECT_EQ(octave, c.octave) << c.frequency;
    EXPECT_EQ(cents, c.cents) << c.frequency;
  }
  int note = -1;
  FrequencyToNote(523.2511, &note, nullptr, nullptr);
  EXPECT_EQ(note, 3);
}
