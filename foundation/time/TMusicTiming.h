// Musical time (tempo, ticks per quarter note, metre) and the display
// parameters of time texts (sample rate, frame rate, drop-frame option and a
// musical timing), plus the conversions between notes and frequencies.
// Measures, beats and ticks count from 0; a timing must be filled before use.
#ifndef FOUNDATION_TIME_TMUSICTIMING_H
#define FOUNDATION_TIME_TMUSICTIMING_H

#include "foundation/BascorApi.h"

class TTaggedOutputStream;
class TTaggedInputStream;

class BASCOR_API TMusicTiming {
public:
  TMusicTiming() : m_tempo(0.0), m_ticksPerQuarter(0), m_beatsPerMeasure(0), m_beatUnit(0) {}
  TMusicTiming(double tempo, int ticksPerQuarter, int beatsPerMeasure, int beatUnit)
      : m_tempo(tempo), m_ticksPerQuarter(ticksPerQuarter), m_beatsPerMeasure(beatsPerMeasure),
        m_beatUnit(beatUnit) {}

  double GetTempo() const { return m_tempo; }
  void SetTempo(double tempo) { m_tempo = tempo; }
  int GetTicksPerQuarter() const { return m_ticksPerQuarter; }
  void SetTicksPerQuarter(int ticks) { m_ticksPerQuarter = ticks; }
  int GetBeatsPerMeasure() const { return m_beatsPerMeasure; }
  void SetBeatsPerMeasure(int beats) { m_beatsPerMeasure = beats; }
  // The note value of one beat: 4 a quarter, 8 an eighth.
  int GetBeatUnit() const { return m_beatUnit; }
  void SetBeatUnit(int unit) { m_beatUnit = unit; }

  double TicksPerSecond() const;
  // 0 while the beat unit is not set.
  int TicksPerBeat() const;
  int TicksPerMeasure() const;
  // Stores zeros when the metre is not set rather than dividing by zero.
  void TimeToMeasure(double seconds, long* measure, long* beat, long* tick) const;
  // 0.0 when the tempo or the ticks per quarter are not set.
  double MeasureToTime(long measure, long beat, long tick) const;

  // A group of tag and index holding "tp", "ti", "bm" and "bw".
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  // False, with nothing changed, when the group is missing.
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

private:
  double m_tempo;
  int m_ticksPerQuarter;
  int m_beatsPerMeasure;
  int m_beatUnit;
};

class BASCOR_API TTimeMetrics {
public:
  enum : long { kDropFrame = 0x1 };

  TTimeMetrics() : m_sampleRate(0.0), m_frameRate(0.0), m_options(0) {}
  explicit TTimeMetrics(long sampleRate)
      : m_sampleRate(static_cast<double>(sampleRate)), m_frameRate(0.0), m_options(0) {}

  double GetSampleRate() const { return m_sampleRate; }
  void SetSampleRate(double rate) { m_sampleRate = rate; }
  double GetFrameRate() const { return m_frameRate; }
  void SetFrameRate(double rate) { m_frameRate = rate; }
  long GetOptions() const { return m_options; }
  void SetOptions(long options) { m_options = options; }
  // Drop-frame counting applies to 29.97 frames per second only.
  bool IsDropMode() const { return (m_options & kDropFrame) != 0; }
  void SetDropMode(bool drop) {
    m_options = drop ? m_options | kDropFrame : m_options & ~kDropFrame;
  }
  TMusicTiming const& GetMusicTiming() const { return m_musicTiming; }
  TMusicTiming& GetMusicTiming() { return m_musicTiming; }
  void SetMusicTiming(TMusicTiming const& timing) { m_musicTiming = timing; }

  // A group of tag and index holding "sr", "fs", "opt" and the timing as "tm".
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  // False when the group is missing; missing values take 44100, 30 and the
  // current options.
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);

private:
  double m_sampleRate;
  double m_frameRate;
  long m_options;
  TMusicTiming m_musicTiming;
};

// note 0 is A, 1 A sharp ... 11 G sharp; an octave begins at C, and A of
// octave 3 is 440 Hz.
BASCOR_API double NoteToFrequency(int note, int octave, int cents);
// Exactly half-way between two notes reads as the lower note with +50 cents.
// The frequency must be above 0.
BASCOR_API void FrequencyToNote(double frequency, int* note, int* octave, int* cents);

#endif
