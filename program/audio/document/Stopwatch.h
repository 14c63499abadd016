// Elapsed time from the high-resolution performance counter, or from the
// multimedia timer (milliseconds) on machines without one, reported in
// microseconds, milliseconds or seconds.
#ifndef PROGRAM_AUDIO_DOCUMENT_STOPWATCH_H
#define PROGRAM_AUDIO_DOCUMENT_STOPWATCH_H

#include <cstdint>

// The process-wide timing constants, computed once at start.
struct TStopwatchClock {
  bool HasCounter;
  double MicrosecondsPerCount;
  double MillisecondsPerCount;
  double SecondsPerCount;
  // Where counts come from; tests put their own clock here.
  std::int64_t (*ReadCounter)();
  std::uint32_t (*ReadTimer)();
};
TStopwatchClock& StopwatchClock();
// The constants for a counter of the given frequency (0: no counter).
void SetStopwatchFrequency(std::int64_t frequency);

class TStopwatch {
public:
  enum EUnit { kSeconds = 0, kMilliseconds = 1, kMicroseconds = 2 };
  explicit TStopwatch(int unit = kSeconds, bool start = false);

  void Start();
  void Stop();
  // Adds now - start to the count.
  void AddElapsed(std::int64_t* count) const;
  double Elapsed(std::int64_t from, std::int64_t to) const;
  double GetTotal() const;
  bool IsRunning() const { return Running; }

private:
  std::int64_t Now() const;

  double Scale;
  std::int64_t StartCount = 0;
  std::int64_t Accumulated = 0;
  bool HasCounter;
  bool Running = false;
};

#endif
