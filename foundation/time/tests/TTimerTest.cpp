/*
 * Checks timers and the duration predictor against real sleeps. Sleep may end slightly early and
 * can run much longer on a busy machine, so the lower limits sit just under the slept time and the
 * upper ones leave room. Timers are paused before exact comparisons, since a running one changes
 * between two reads.
 */
#include "foundation/time/TTimer.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(TTimer, PausedIntervalsDoNotCount) {
  TTimer timer(TTimer::kMilliseconds, true);
  EXPECT_TRUE(timer.IsRunning());
  Sleep(30);
  timer.Pause();
  double const first = timer.GetElapsedTime();
  EXPECT_GE(first, 25.0);
  Sleep(60);
  // Exact equality holds because a paused timer stands still.
  EXPECT_DOUBLE_EQ(timer.GetElapsedTime(), first);
  timer.Resume();
  Sleep(30);
  timer.Pause();
  double const both = timer.GetElapsedTime();
  EXPECT_GE(both, first + 25.0);
  // Had the pause of 60 ms counted, the sum would exceed the first value by about 90 ms.
  EXPECT_LT(both, first + 55.0);
  // Start begins again from zero, unlike Resume, which keeps what was measured.
  timer.Start();
  EXPECT_LT(timer.GetElapsedTime(), 20.0);
}

TEST(TTimer, KindsAndUnitsAgree) {
  TTimer seconds(TTimer::kSeconds, true);
  TTimer micro(TTimer::kMicroseconds, true);
  TTimer multimedia(TTimer::kMilliseconds, true, TTimer::kMultimediaTimer);
  TTimer ticks(TTimer::kMilliseconds, true, TTimer::kTickCount);
  Sleep(100);
  // A timer converts to double as its elapsed time in its own unit.
  double const s = seconds;
  double const us = micro;
  EXPECT_NEAR(s, 0.1, 0.05);
  EXPECT_NEAR(us / 1e6, s, 0.01);
  EXPECT_NEAR(static_cast<double>(multimedia), 100.0, 50.0);
  EXPECT_NEAR(static_cast<double>(ticks), 100.0, 50.0);
  // A timer that never started reads exactly 0, yet it can still give absolute ticks below.
  TTimer idle(TTimer::kSeconds, false);
  EXPECT_EQ(idle.GetElapsedTime(), 0.0);
  long long a = 0;
  long long b = 0;
  idle.GetCurrentAbsTimeAsTicks(&a);
  idle.GetCurrentAbsTimeAsTicks(&b);
  EXPECT_LE(a, b);
}

TEST(TTimer, ElapsedTimeAsClockText) {
  TTimer idle(TTimer::kMilliseconds, false);
  // Zero is written in seconds although the timer counts milliseconds.
  EXPECT_STREQ(idle.GetElapsedTimeAsString(), "0 s");
  TTimer running(TTimer::kMilliseconds, true);
  Sleep(20);
  running.Pause();
  TString<char> const text = running.GetElapsedTimeAsString();
  EXPECT_TRUE(text.EndsWith(" ms")) << text.c_str();
}

TEST(TTimer, ProcessorTicks) {
  // No ticks means no period, so -1 stands for a missing frequency.
  EXPECT_EQ(TicksToFrequency(0), -1.0);
  double const perSecond = 1.0 / TicksToSeconds(1);
  EXPECT_GT(perSecond, 1e6);
  EXPECT_NEAR(TicksToMilliseconds(1000), TicksToSeconds(1000) * 1000.0, 1e-9);
  EXPECT_NEAR(TicksToMicroseconds(1000), TicksToSeconds(1000) * 1e6, 1e-6);
  // A period of 1000 ticks repeats at a thousandth of the tick rate; the tolerance is relative
  // because that rate differs between machines.
  EXPECT_NEAR(TicksToFrequency(1000), perSecond / 1000.0, perSecond * 1e-9);
}

TEST(TDurationPredictor, EstimatesFromProgress) {
  TDurationPredictor predictor;
  predictor.Start();
  // -1 means that there is no estimate yet.
  EXPECT_EQ(predictor.Compute(0.0), -1.0);
  Sleep(550);
  // The first update only records the progress.
  EXPECT_EQ(predictor.Compute(0.25), -1.0);
  Sleep(550);
  double const estimate = predictor.Compute(0.5);
  // A quarter in about 0.55 s leaves about 1.1 s for the other half.
  EXPECT_GT(estimate, 0.5);
  EXPECT_LT(estimate, 3.0);
  EXPECT_EQ(predictor.GetLastPrediction(), estimate);
  Sleep(50);
  // So soon after an estimate the remaining time should have shrunk a little, not jumped.
  double const soon = predictor.Compute(0.55);
  EXPECT_LT(soon, estimate);
  EXPECT_GT(soon, estimate - 0.5);
  EXPECT_GT(predictor.GetElapsedTime(), 1.0);
}

TEST(TDurationPredictor, NoProgressGivesNoEstimate) {
  TDurationPredictor predictor;
  predictor.Start();
  // The second pass has an earlier update to compare with but no progress since, so no speed can
  // be derived.
  for (int i = 0; i < 2; ++i) {
    Sleep(520);
    EXPECT_EQ(predictor.Compute(0.0), -1.0);
  }
}
