// Stream and tagged-tree forms of the time types: a time or a span is one
// 32-bit value; timings and metrics are groups of named values.
#include "foundation/persistence/TStream.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/time/TMusicTiming.h"
#include "foundation/time/TTime.h"

#include <cstdint>

namespace {

// The cast fixes the stream form at four bytes even where long has eight. A value beyond the
// 32-bit range loses its upper bits here.
void WriteSeconds(TOutputStream& out, long value) {
  out.Write(static_cast<std::int32_t>(value));
}

// The signed 32-bit value widens with its sign, so -90 comes back as -90.
long ReadSeconds(TInputStream& in) {
  std::int32_t value = 0;
  in.Read(&value);
  return static_cast<long>(value);
}

// Reading leaves the stream in the group it was in, found or not.

} // namespace

void TTimeSpan::Write(TOutputStream& out) const {
  WriteSeconds(out, m_seconds);
}

void TTimeSpan::Read(TInputStream& in) {
  m_seconds = ReadSeconds(in);
}

void TTimeSpan::WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const {
  out.SetValue(m_seconds, tag, index);
}

// The fallback is 0, not the span's present value, and the result is true either way, so a caller
// can't tell a missing value from a stored 0.
bool TTimeSpan::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  m_seconds = in.GetValue(0L, tag, index);
  return true;
}

void TTime::Write(TOutputStream& out) const {
  WriteSeconds(out, m_time);
}

void TTime::Read(TInputStream& in) {
  m_time = ReadSeconds(in);
}

void TTime::WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const {
  out.SetValue(m_time, tag, index);
}

bool TTime::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  m_time = in.GetValue(0L, tag, index);
  return true;
}

// The visit has to be constructed before MoveDown, because it saves the group that is current at
// that moment and puts it back at scope end.
void TMusicTiming::WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(m_tempo, "tp");
  out.SetValue(m_ticksPerQuarter, "ti");
  out.SetValue(m_beatsPerMeasure, "bm");
  out.SetValue(m_beatUnit, "bw");
}

// Without the group the result is false and no field changes. Inside the group each missing value
// keeps what the object already held.
bool TMusicTiming::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  m_tempo = in.GetValue(m_tempo, "tp");
  m_ticksPerQuarter = in.GetValue(m_ticksPerQuarter, "ti");
  m_beatsPerMeasure = in.GetValue(m_beatsPerMeasure, "bm");
  m_beatUnit = in.GetValue(m_beatUnit, "bw");
  return true;
}

void TTimeMetrics::WriteState(TTaggedOutputStream& out, long data, char const* tag,
                              int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(m_sampleRate, "sr");
  out.SetValue(m_frameRate, "fs");
  out.SetValue(m_options, "opt");
  // Written while this object's group is still current, so "tm" nests inside it; the inner visit
  // then returns here.
  m_musicTiming.WriteState(out, data, "tm", 0);
}

// Missing rates fall back to 44100 and 30, whatever the object held, while missing options keep
// their present value. These fallbacks apply only once the group is found.
bool TTimeMetrics::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  m_sampleRate = in.GetValue(44100.0, "sr");
  m_frameRate = in.GetValue(30.0, "fs");
  m_options = in.GetValue(m_options, "opt");
  // The result is ignored on purpose of the outer one: without "tm" the old timing stays and the
  // metrics still count as restored.
  m_musicTiming.RestoreState(in, data, "tm", 0);
  return true;
}
