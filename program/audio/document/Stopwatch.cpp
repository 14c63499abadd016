/*
 * Measures spans of time as raw counts and turns them into the unit chosen at construction.
 * StopwatchClock holds the shared constants and the two read functions; a TStopwatch copies its
 * scale and HasCounter from there, so a later SetStopwatchFrequency changes only watches made
 * after it. Start notes a count, Stop adds the span since then to Accumulated, and GetTotal
 * converts the sum.
 */
#include "program/audio/document/Stopwatch.h"

#include <windows.h>

namespace {

std::int64_t ReadPerformanceCounter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::uint32_t ReadMultimediaTimer() {
  return timeGetTime();
}

TStopwatchClock MakeClock() {
  TStopwatchClock clock{};
  clock.ReadCounter = ReadPerformanceCounter;
  clock.ReadTimer = ReadMultimediaTimer;
  return clock;
}

} // namespace

TStopwatchClock& StopwatchClock() {
  static TStopwatchClock clock = [] {
    TStopwatchClock made = MakeClock();
    LARGE_INTEGER frequency;
    // A failed query gives frequency 0, which selects the timer with its 1 ms counts: hence the
    // factors 1000, 1 and 0.001. At 10,000,000 counts a second one count is 0.1 microseconds.
    std::int64_t const f = QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
    made.HasCounter = f > 0;
    made.MicrosecondsPerCount = f > 0 ? 1e6 / double(f) : 1000.0;
    made.MillisecondsPerCount = f > 0 ? 1000.0 / double(f) : 1.0;
    made.SecondsPerCount = f > 0 ? 1.0 / double(f) : 0.001;
    return made;
  }();
  return clock;
}

void SetStopwatchFrequency(std::int64_t frequency) {
  TStopwatchClock& clock = StopwatchClock();
  clock.HasCounter = frequency > 0;
  clock.MicrosecondsPerCount = frequency > 0 ? 1e6 / double(frequency) : 1000.0;
  clock.MillisecondsPerCount = frequency > 0 ? 1000.0 / double(frequency) : 1.0;
  clock.SecondsPerCount = frequency > 0 ? 1.0 / double(frequency) : 0.001;
}

TStopwatch::TStopwatch(int unit, bool start) {
  TStopwatchClock const& clock = StopwatchClock();
  Scale = unit == kMicroseconds   ? clock.MicrosecondsPerCount
          : unit == kMilliseconds ? clock.MillisecondsPerCount
                                  : clock.SecondsPerCount;
  HasCounter = clock.HasCounter;
  if (start)
    Start();
}

std::int64_t TStopwatch::Now() const {
  TStopwatchClock const& clock = StopwatchClock();
  // The multimedia timer fills only the low word.
  return HasCounter ? clock.ReadCounter() : std::int64_t(clock.ReadTimer());
}

void TStopwatch::Start() {
  if (Running)
    return;
  StartCount = Now();
  Running = true;
}

void TStopwatch::Stop() {
  if (!Running)
    return;
  AddElapsed(&Accumulated);
  Running = false;
}

void TStopwatch::AddElapsed(std::int64_t* count) const {
  if (HasCounter) {
    *count += Now() - StartCount;
    return;
  }
  // The millisecond timer wraps after 49 days: its 32-bit difference holds.
  std::uint32_t const difference = std::uint32_t(Now()) - std::uint32_t(StartCount);
  // Only the low word is summed and a carry is dropped, to match the 32-bit subtraction in
  // Elapsed. A start at 0xFFFFFFF0 and a reading of 0x10 add 32 ms.
  std::uint32_t const low = std::uint32_t(std::uint64_t(*count)) + difference;
  *count = std::int64_t((std::uint64_t(*count) & 0xFFFFFFFF00000000ULL) | low);
}

double TStopwatch::Elapsed(std::int64_t from, std::int64_t to) const {
  if (HasCounter) {
    std::uint64_t const d = std::uint64_t(to - from);
    // Low word unsigned, high word signed: a difference of -1 becomes 4294967295 - 4294967296.
    double const value = double(std::uint32_t(d)) + double(std::int32_t(d >> 32)) * 4294967296.0;
    return value * Scale;
  }
  return double(std::uint32_t(to) - std::uint32_t(from)) * Scale;
}

double TStopwatch::GetTotal() const {
  // Works on a copy, so asking a running watch neither stops it nor changes its sum.
  std::int64_t total = Accumulated;
  if (Running)
    AddElapsed(&total);
  return Elapsed(0, total);
}
