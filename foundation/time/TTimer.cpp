/*
 * Measures elapsed time as raw counts of one of three system counters and scales them to the
 * timer's units only when they are read. A running timer's total is the counts folded in by
 * earlier pauses plus the distance from the last start or resume. The duration predictor runs on
 * such a timer and turns reported progress into remaining seconds through a smoothed speed. The
 * tick conversions divide by a processor rate that a static object measures, with a timer of its
 * own, during static initialisation.
 */
#include "foundation/time/TTimer.h"

#include "foundation/time/TMusicTiming.h"
#include "foundation/time/TimeToString.h"

#include <windows.h>

#include <mmsystem.h>

#include <x86intrin.h>

namespace {

// Set on the first construction of a timer; a race only repeats the same query.
bool g_countersChecked = false;
bool g_hasPerformanceCounter = false;
// Units per count, indexed by EUnits: at 10,000,000 counts a second the factors are 1e-7, 1e-4 and
// 0.1.
double g_performanceScales[3] = {0.0, 0.0, 0.0};

void CheckCounters() {
  if (g_countersChecked) {
    return;
  }
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    double const f = static_cast<double>(frequency.QuadPart);
    g_performanceScales[0] = 1.0 / f;
    g_performanceScales[1] = 1000.0 / f;
    g_performanceScales[2] = 1e6 / f;
    g_hasPerformanceCounter = true;
  }
  g_countersChecked = true;
}

double const kMillisecondScales[3] = {0.001, 1.0, 1000.0};

// Measured once when the library is loaded: about 50 ms of every start.
class TProcessorTickRate {
public:
  // The rate stays 1.0 when no time or tick difference could be measured, which keeps the divisor
  // of the conversions nonzero. 150,000,000 ticks in 0.05 s give 3e9 ticks a second.
  TProcessorTickRate() : m_rate(1.0) {
    TTimer timer(TTimer::kSeconds, true, TTimer::kPerformanceCounter);
    unsigned long long const first = __rdtsc();
    Sleep(50);
    unsigned long long const second = __rdtsc();
    double const seconds = timer.GetElapsedTime();
    if (seconds > 0.0 && second > first) {
      m_rate = static_cast<double>(second - first) / seconds;
    }
  }
  double Rate() const { return m_rate; }

private:
  double m_rate;
};

// The tables and flags its constructor relies on are constant-initialised, so they hold their
// values before it runs.
TProcessorTickRate const g_tickRate;

} // namespace

TTimer::TTimer(EUnits units, bool start, ETimer kind)
    : m_scale(0.0), m_startCount(0), m_accumulatedCount(0), m_kind(kind), m_units(units),
      m_running(false) {
  CheckCounters();
  if (m_kind == kPerformanceCounter && !g_hasPerformanceCounter) {
    m_kind = kMultimediaTimer;
  }
  // An unknown unit is scaled as seconds, though GetUnits still returns the value passed in.
  int const unit = m_units >= kSeconds && m_units <= kMicroseconds ? m_units : kSeconds;
  m_scale = m_kind == kPerformanceCounter ? g_performanceScales[unit] : kMillisecondScales[unit];
  if (start) {
    Start();
  }
}

long long TTimer::ReadCount() const {
  switch (m_kind) {
  case kPerformanceCounter: {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
  }
  case kMultimediaTimer:
    return static_cast<long long>(static_cast<unsigned long long>(timeGetTime()));
  default:
    return static_cast<long long>(static_cast<unsigned long long>(::GetTickCount()));
  }
}

void TTimer::Start() {
  m_accumulatedCount = 0;
  // Must be cleared before Resume, which keeps the old start count of a timer that is still
  // running.
  m_running = false;
  Resume();
}

void TTimer::Resume() {
  if (!m_running) {
    m_startCount = ReadCount();
    m_running = true;
  }
}

void TTimer::Pause() {
  if (m_running) {
    m_accumulatedCount += GetAccumulatedTime();
    m_running = false;
  }
}

void TTimer::Reset() {
  m_accumulatedCount = 0;
  m_running = false;
}

long long TTimer::GetAccumulatedTime() const {
  long long const now = ReadCount();
  // The 32-bit millisecond counters wrap after 49 days.
  if (m_kind != kPerformanceCounter) {
    // The 32-bit unsigned difference stays right across one wrap: from 0xFFFFFFF0 to 0x10 it gives
    // 32 ms.
    return static_cast<long long>(static_cast<unsigned long>(now - m_startCount));
  }
  return now - m_startCount;
}

double TTimer::GetElapsedTime() const {
  long long counts = m_accumulatedCount;
  if (m_running) {
    counts += GetAccumulatedTime();
  }
  return static_cast<double>(counts) * m_scale;
}

double TTimer::GetCurrentAbsTime() const {
  return static_cast<double>(ReadCount()) * m_scale;
}

// Gives raw counts of this timer's own counter, not processor time-stamp ticks, so TicksToSeconds
// does not apply to them.
void TTimer::GetCurrentAbsTimeAsTicks(long long* ticks) const {
  if (ticks) {
    *ticks = ReadCount();
  }
}

TString<char> TTimer::GetElapsedTimeAsString() const {
  // The elapsed time is passed as samples with the units per second as sample rate: 1500 on a
  // millisecond timer is 1500 / 1000 = 1.5 s.
  long const perSecond = m_units == kMicroseconds ? 1000000 : m_units == kMilliseconds ? 1000 : 1;
  long const format = m_units == kMicroseconds ? 0x7C1 : 0x3C1;
  return TimeToString(GetElapsedTime(), format, TTimeMetrics(perSecond), 0);
}

TDurationPredictor::TDurationPredictor()
    : m_lastUpdate(0.0), m_remainingAtUpdate(-1.0), m_progressAtUpdate(-1.0),
      m_lastPrediction(-1.0), m_speed(0.0), m_oldWeight(0.1), m_newWeight(0.9), m_inertia(0.1),
      m_constantD(0.5), m_constantE(0.5), m_timer(TTimer::kSeconds, false) {}

void TDurationPredictor::Start() {
  m_timer.Start();
}

double TDurationPredictor::Compute(double progress) {
  double const now = m_timer.GetElapsedTime();
  double const dt = now - m_lastUpdate;
  double result = -1.0;
  // Calls within half a second of the last update only count its estimate down, not below 0, and
  // leave the speed untouched.
  if (dt <= 0.5) {
    if (m_remainingAtUpdate >= 0.0) {
      result = m_remainingAtUpdate - dt > 0.0 ? m_remainingAtUpdate - dt : 0.0;
    }
  } else {
    // The first update has no earlier progress to compare with, so it only records progress and
    // time and returns -1.
    if (m_progressAtUpdate >= 0.0) {
      double v = (progress - m_progressAtUpdate) / dt;
      double const steps = dt / 0.5;
      // After a gap of more than 5 s the smoothed speed is stale and the newly measured one
      // replaces it outright.
      if (steps > 10.0) {
        m_speed = v;
      } else {
        for (int i = static_cast<int>(steps); i > 0; --i) {
          v = m_oldWeight * m_speed + m_newWeight * v;
          m_speed = v;
        }
      }
      // Stalled or falling progress gives no usable speed, so the average since the start is used:
      // 0.25 done after 10 s leaves 10 / 0.25 - 10 = 30 s.
      if (v < 1e-12) {
        result = progress <= 1e-8 ? -1.0 : now / progress - now;
      } else {
        result = (1.0 - progress) / v;
      }
      m_remainingAtUpdate = result;
      if (result > 1e-6) {
        // The old speed weighs more and more as the estimate settles.
        m_inertia = 0.9 * m_constantE + m_constantD * m_inertia;
        // With both constants at 0.5 the inertia goes 0.1, 0.5, 0.7, 0.8 and on towards 0.9.
        m_oldWeight = m_inertia < 0.1 ? 0.1 : m_inertia > 0.99 ? 0.99 : m_inertia;
        m_newWeight = 1.0 - m_oldWeight;
      }
    }
    m_progressAtUpdate = progress;
    m_lastUpdate = now;
  }
  // More than a day counts as no estimate. The stored remainder keeps the large value, so later
  // calls still count down from it.
  if (result > 86400.0) {
    result = -1.0;
  }
  m_lastPrediction = result;
  return result;
}

double TicksToSeconds(long long ticks) {
  return static_cast<double>(ticks) / g_tickRate.Rate();
}

double TicksToMilliseconds(long long ticks) {
  return static_cast<double>(ticks) / g_tickRate.Rate() * 1000.0;
}

double TicksToMicroseconds(long long ticks) {
  return static_cast<double>(ticks) / g_tickRate.Rate() * 1e6;
}

double TicksToFrequency(long long ticks) {
  return ticks == 0 ? -1.0 : g_tickRate.Rate() / static_cast<double>(ticks);
}
