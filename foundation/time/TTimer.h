// Interval timers over the performance counter, the multimedia timer or the
// tick count, a predictor of the time a long operation still needs, and the
// conversion of processor time-stamp ticks measured once at library load.
// A timer or predictor belongs to one thread at a time.
#ifndef FOUNDATION_TIME_TTIMER_H
#define FOUNDATION_TIME_TTIMER_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

class BASCOR_API TTimer {
public:
  enum ETimer { kPerformanceCounter = 0, kMultimediaTimer = 1, kTickCount = 2 };
  enum EUnits { kSeconds = 0, kMilliseconds = 1, kMicroseconds = 2 };

  // Without a performance counter a timer of that kind uses the multimedia timer.
  explicit TTimer(EUnits units = kSeconds, bool start = false, ETimer kind = kPerformanceCounter);

  // From zero.
  void Start();
  void Resume();
  void Pause();

  // In the timer's units, the running interval included.
  double GetElapsedTime() const;
  operator unsigned long() const { return static_cast<unsigned long>(GetElapsedTime()); }
  operator float() const { return static_cast<float>(GetElapsedTime()); }
  operator double() const { return GetElapsedTime(); }

  double GetCurrentAbsTime() const;
  void GetCurrentAbsTimeAsTicks(long long* ticks) const;
  // A clock text, to the millisecond (microsecond for such timers).
  TString<char> GetElapsedTimeAsString() const;

  ETimer GetKind() const { return m_kind; }
  EUnits GetUnits() const { return m_units; }
  bool IsRunning() const { return m_running; }

protected:
  void Reset();
  // Raw counts since the last start or resume.
  long long GetAccumulatedTime() const;

private:
  long long ReadCount() const;

  double m_scale;
  long long m_startCount;
  long long m_accumulatedCount;
  ETimer m_kind;
  EUnits m_units;
  bool m_running;
};

class BASCOR_API TDurationPredictor {
public:
  TDurationPredictor();

  void Start();
  // Seconds still to go at the given progress (0 to 1); -1 without an estimate.
  double Compute(double progress);
  double GetLastPrediction() const { return m_lastPrediction; }
  double GetElapsedTime() const { return m_timer.GetElapsedTime(); }

private:
  double m_lastUpdate;
  double m_remainingAtUpdate;
  double m_progressAtUpdate;
  double m_lastPrediction;
  double m_speed;
  double m_oldWeight;
  double m_newWeight;
  double m_inertia;
  double m_constantD;
  double m_constantE;
  TTimer m_timer;
};

// Processor time-stamp ticks by the rate measured at library load.
BASCOR_API double TicksToSeconds(long long ticks);
BASCOR_API double TicksToMilliseconds(long long ticks);
BASCOR_API double TicksToMicroseconds(long long ticks);
// -1.0 for 0 ticks.
BASCOR_API double TicksToFrequency(long long ticks);

#endif
