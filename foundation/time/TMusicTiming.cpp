/*
 * Converts seconds to measure, beat and tick and back, and frequencies to notes and back. The time
 * conversions meet in a count of ticks, built from tempo and ticks per quarter and divided up by
 * the metre.
 */
#include "foundation/time/TMusicTiming.h"

#include "foundation/core/NumericUtilities.h"

#include <cmath>

double TMusicTiming::TicksPerSecond() const {
  return m_ticksPerQuarter * m_tempo / 60.0;
}

int TMusicTiming::TicksPerBeat() const {
  // With 480 ticks per quarter, an eighth-note beat has 480 * 4 / 8 = 240 ticks.
  return m_beatUnit == 0 ? 0 : (m_ticksPerQuarter * 4) / m_beatUnit;
}

int TMusicTiming::TicksPerMeasure() const {
  return TicksPerBeat() * m_beatsPerMeasure;
}

void TMusicTiming::TimeToMeasure(double seconds, long* measure, long* beat, long* tick) const {
  // At tempo 120, 480 ticks per quarter and 4/4, 2.75 seconds are 2640 ticks: measure 1 leaves
  // 720, beat 1 leaves 240.
  double const total = RoundToClosestInteger(m_ticksPerQuarter * m_tempo * seconds / 60.0);
  int const beatLength = TicksPerBeat();
  double const measureLength = static_cast<double>(beatLength) * m_beatsPerMeasure;
  double measures = 0.0;
  double beats = 0.0;
  double ticks = 0.0;
  if (measureLength > 0.0 && std::isfinite(total)) {
    // Rounding down keeps beat and tick from going negative: -480 ticks in that metre are measure
    // -1, beat 3, tick 0.
    measures = std::floor(total / measureLength);
    double const rest = total - measures * measureLength;
    beats = std::floor(rest / beatLength);
    ticks = RoundToClosestInteger(rest - beats * beatLength);
  }
  // Beyond the range of a long the position is meaningless; clamp rather
  // than let the conversion overflow.
  double const limit = 2147483647.0;
  if (measure) {
    *measure = static_cast<long>(std::fmax(-limit, std::fmin(limit, measures)));
  }
  if (beat) {
    *beat = static_cast<long>(beats);
  }
  if (tick) {
    *tick = static_cast<long>(ticks);
  }
}

double TMusicTiming::MeasureToTime(long measure, long beat, long tick) const {
  if (m_ticksPerQuarter == 0 || m_tempo == 0.0) {
    return 0.0;
  }
  double const beatLength = TicksPerBeat();
  double const ticks =
      static_cast<double>(m_beatsPerMeasure) * beatLength * measure + beat * beatLength + tick;
  return ticks / m_ticksPerQuarter / m_tempo * 60.0;
}

double NoteToFrequency(int note, int octave, int cents) {
  int const k = ((note % 12) + 12) % 12;
  // Notes from C (3) upwards lie below the A of their octave: C of octave 3 gives 3 + 36 - 48 = -9
  // semitones.
  int const offset = k > 2 ? 12 * octave - 48 : 12 * octave - 36;
  return 440.0 * std::pow(2.0, (note + offset + cents / 100.0) / 12.0);
}

void FrequencyToNote(double frequency, int* note, int* octave, int* cents) {
  double const totalCents = RoundToClosestInteger(1200.0 * std::log2(frequency / 440.0));
  double n = RoundToClosestInteger(totalCents / 100.0);
  double c = totalCents - 100.0 * n;
  if (c == -50.0) {
    n -= 1.0;
    c = 50.0;
  }
  int const steps = static_cast<int>(n);
  if (note) {
    *note = ((steps % 12) + 12) % 12;
  }
  // The 9 moves the octave's start from A to C: -9 gives octave 3, and 3 gives octave 4.
  if (octave) {
    *octave = static_cast<int>(std::floor((n + 9.0) / 12.0)) + 3;
  }
  if (cents) {
    *cents = static_cast<int>(c);
  }
}
