/*
 * Tests the stopwatch's arithmetic against a counter and a timer that are set by hand, and once
 * against the real clock. A test sets the frequency first, which decides the source read, then
 * moves the fake time between calls.
 */
#include "program/audio/document/Stopwatch.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

std::int64_t counterNow = 0;
std::uint32_t timerNow = 0;

std::int64_t FakeCounter() {
  return counterNow;
}
std::uint32_t FakeTimer() {
  return timerNow;
}

// Puts a hand-driven clock in place of the machine's for one test.
class StopwatchSeam : public ::testing::Test {
protected:
  void SetUp() override {
    // The clock's functions are shared state, so they are saved here and put back after each test.
    saved = StopwatchClock();
    StopwatchClock().ReadCounter = FakeCounter;
    StopwatchClock().ReadTimer = FakeTimer;
  }
  void TearDown() override { StopwatchClock() = saved; }
  TStopwatchClock saved{};
};

TEST_F(StopwatchSeam, WithoutCounterMillisecondsAreTimerDifferences) {
  // Frequency 0 means there is no counter, so the millisecond timer is used.
  SetStopwatchFrequency(0);
  timerNow = 5000;
  TStopwatch ms(TStopwatch::kMilliseconds, true);
  TStopwatch s(TStopwatch::kSeconds, true);
  TStopwatch us(TStopwatch::kMicroseconds, true);
  timerNow = 5250;
  EXPECT_DOUBLE_EQ(ms.GetTotal(), 250.0);
  EXPECT_DOUBLE_EQ(s.GetTotal(), 0.25);
  EXPECT_DOUBLE_EQ(us.GetTotal(), 250000.0);
}

TEST_F(StopwatchSeam, TimerWrapStillGivesTheDifference) {
  SetStopwatchFrequency(0);
  timerNow = 0xFFFFFF00u;
  TStopwatch ms(TStopwatch::kMilliseconds, true);
  // The unsigned 32-bit difference survives the wrap: 0x100 - 0xFFFFFF00 = 0x200, or 512.
  timerNow = 0x100;
  EXPECT_DOUBLE_EQ(ms.GetTotal(), 512.0);
}

TEST_F(StopwatchSeam, CounterScalesByFrequencyAndAccumulatesOverStops) {
  SetStopwatchFrequency(1000000);
  counterNow = 10;
  TStopwatch ms(TStopwatch::kMilliseconds);
  EXPECT_FALSE(ms.IsRunning());
  EXPECT_DOUBLE_EQ(ms.GetTotal(), 0.0);
  ms.Start();
  counterNow = 2010;
  ms.Start(); // running: the start count stays
  counterNow = 3010;
  ms.Stop();
  counterNow = 9000;
  ms.Stop(); // stopped: nothing changes
  // 3010 - 10 = 3000 counts at a million per second are 3 ms; the second run adds 1000 counts, 1
  // ms.
  EXPECT_DOUBLE_EQ(ms.GetTotal(), 3.0);
  ms.Start();
  counterNow = 10000;
  EXPECT_DOUBLE_EQ(ms.GetTotal(), 4.0);
}

TEST_F(StopwatchSeam, ElapsedConvertsHighWordOfLongDifferences) {
  SetStopwatchFrequency(1);
  TStopwatch s(TStopwatch::kSeconds);
  EXPECT_DOUBLE_EQ(s.Elapsed(5, 5 + (std::int64_t(3) << 32) + 7), 3.0 * 4294967296.0 + 7.0);
  std::int64_t count = 100;
  counterNow = 0;
  s.Start();
  counterNow = 40;
  // Adds raw counts, not seconds: 100 + 40.
  s.AddElapsed(&count);
  EXPECT_EQ(count, 140);
}

TEST(Stopwatch, RealClockMovesForward) {
  TStopwatch us(TStopwatch::kMicroseconds, true);
  Sleep(20);
  // Half the sleep is enough, which leaves room for coarse timing.
  EXPECT_GE(us.GetTotal(), 10000.0);
  EXPECT_LT(us.GetTotal(), 5e6);
}

} // namespace
