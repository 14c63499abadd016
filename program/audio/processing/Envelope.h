// A breakpoint curve over the sample positions of an audio document: sorted
// points (position, level, flags) and the table of integer-position segments
// built from them for sample-by-sample reading. Fade envelopes hold three
// groups of points (fade-in, level stretch, fade-out) joined at junctions; the
// stretch after a point may follow a curve law or a cubic B-spline. Every
// editing operation rebuilds the segment table unless it says otherwise.
#ifndef PROGRAM_AUDIO_PROCESSING_ENVELOPE_H
#define PROGRAM_AUDIO_PROCESSING_ENVELOPE_H

#include "foundation/core/TSlotSequence.h"

#include <array>
#include <cstdint>
#include <vector>

class TTaggedInputStream;
class TTaggedOutputStream;

// Point flags.
enum : std::uint32_t {
  kEnvHandle = 0x1,
  kEnvSectionStart = 0x2,
  kEnvSectionEnd = 0x4,
  kEnvJunction = 0x6,
  kEnvSelected = 0x8,
  kEnvPositionFixed = 0x50,
  kEnvLevelFixed = 0xA0,
  kEnvSpline = 0x4000,
  kEnvFadeInGroup = 0x8000,
  kEnvLevelGroup = 0x10000,
  kEnvFadeOutGroup = 0x20000,
  kEnvLawMix = 0xC0000,
  kEnvLawKind = 0x1F00000,
  kEnvLawBits = 0x1FC0000,
  kEnvRampPoint = 0x80000000u,
  // Selection and ramp marks are transient: equality ignores them.
  kEnvCompareMask = 0x7FFFFFF7u,
};

// Display flags of an envelope.
enum : std::int32_t {
  kEnvShowHitTest = 1,
  kEnvCurvedSegments = 2,
  kEnvFadeInShaped = 4,
  kEnvFadeOutShaped = 8,
  kEnvLevelHidden = 16,
};

// Curve law codes (bits 18 to 24 of a point's flags).
enum : std::uint32_t {
  kLawLinear = 0,
  kLawQuarterSine = 0x100000,
  kLawSquareRoot = 0x200000,
  kLawSCurve = 0x300000,
  kLawSquare = 0x400000,
  kLawExponential = 0x500000,
  kLawLogarithmic = 0x600000,
  kMixConstantGain = 0x40000,
  kMixConstantPower = 0x80000,
  kMixMean = 0xC0000,
};

struct TEnvelopePoint {
  double Position;
  float Level;
  std::uint32_t Flags;
  std::int32_t Tag;
  float Spare;
};

struct TEnvelopeSegment {
  std::int32_t Position;
  float Value;
};

// A TSlotSequence of plain records, typed.
template <class T> class TSlotArray {
public:
  TSlotArray() : m_slots(sizeof(T), 20, 20, false, nullptr, nullptr) {}
  int Count() const { return m_slots.GetNumBusySlots(); }
  T& operator[](int i) { return *static_cast<T*>(m_slots.SlotPtr(i)); }
  T const& operator[](int i) const { return *static_cast<T const*>(m_slots.SlotPtr(i)); }
  void Insert(int at, T const& value) { m_slots.InsertSlot(&value, at); }
  void Append(T const& value) { m_slots.InsertSlot(&value, Count()); }
  void Remove(int at, int count = 1) { m_slots.CutSlots(at, count); }
  void Clear() { m_slots.CutSlots(0, Count()); }
  void Release() { m_slots.FreeMemory(); }
  void Reserve(int count) { m_slots.ResizeSlotBuffer(count, false); }
  bool HasMemory() const { return m_slots.HasAllocatedMemory(); }

private:
  TSlotSequence m_slots;
};

class TEnvelope {
public:
  TEnvelope() = default;
  TEnvelope(TEnvelope const& other) = default;
  TEnvelope& operator=(TEnvelope const& other);

  // --- Persistence: "pts" (16 bytes a point), "fn" and "fla" in a child group.
  void WriteState(TTaggedOutputStream& out, char const* name, int level) const;
  // False when the group is missing. A damaged "pts" item raises
  // kMsgDamagedFile and leaves the envelope as it was.
  bool RestoreState(TTaggedInputStream& in, char const* name, int level, bool noBuild);

  // --- Default shapes.
  void MakeLevel(double last);
  void MakeFade(double last, int fadeLength, bool force);

  // --- Queries.
  TEnvelopePoint* FindJunction(bool fromEnd);
  int FindJunctionIndex(bool fromEnd) const;
  bool GetSectionBounds(int index, int* first, int* last) const;
  std::uint32_t GetFadeInLaw() const;
  std::uint32_t GetFadeOutLaw() const;
  bool StartsFadeIn() const;
  bool StartsLevel() const;
  bool StartsFadeOut() const;
  bool HasBareFadeIn() const;
  bool HasBareFadeOut() const;
  bool IsFlatUnity() const;
  bool IsSingleChannel(bool* firstChannel) const;
  int CountSelected(bool excludeJunctions) const;
  bool IsEqual(TEnvelope const& other) const;
  bool IsFadeKind() const;
  float ValueAt(double position) const;

  void BuildSegments();

  // --- Editing.
  static TEnvelope SectionTemplate(TEnvelope const& source, int index);
  void ReplaceSection(int index, TEnvelope const& templ, bool rebuild, bool keepDisplayFlags);
  bool InsertPointOnCurve(double position, float level);
  void InsertPoint(double position, float level, std::uint32_t extraFlags, std::int32_t tag);
  void DeletePoint(int index);
  bool DeleteSelected();
  bool SelectAll(bool select);
  bool MovePoint(double limit, int index, double dx, float dy, bool forceLevel,
                 TEnvelope const* partner, int crossType);
  bool MoveSelected(double limit, double dx, float dy);
  void ChangeLevels(float value, bool multiply);
  void SetFadeInEnd(double limit, double position, TEnvelope const* partner, int crossType);
  void SetFadeOutStart(double limit, double length, TEnvelope const* partner, int crossType);
  bool ToggleSpline(int index, int* count, bool rebuild);
  void SetFadeInLaw(std::uint32_t law, bool rebuild);
  void SetFadeOutLaw(std::uint32_t law, bool rebuild);
  bool ResetSelectedLevels();
  bool NormalizeSustain();
  void RemoveRedundantPoints();
  void ClearRampMarks();
  void InvertLevels();
  void Reverse();
  void Stretch(double length);
  void Clear();
  void SetLength(double length, bool atStart, bool resizeFade);
  void SilenceRange(double limit, double start, double end, double rampLength);

  struct TRangeParameters {
    std::int32_t RampDownTime;
    std::int32_t RampUpTime;
    std::int32_t LeadTime;
    std::int32_t LagTime;
    float Target;
    bool Explicit;
  };
  void LowerRange(double limit, bool insertRamps, double start, double end,
                  TRangeParameters const& parameters, std::int32_t tag, int rampDown, int rampUp,
                  int sampleRate);

  TSlotArray<TEnvelopePoint> Points;
  TSlotArray<TEnvelopeSegment> Segments;
  std::int32_t DisplayFlags = kEnvShowHitTest;
  std::int32_t Kind = 0;

private:
  void RemoveInnerPoints(int from, int to);
  void RescaleFadeGroup(int junction, float ratio, bool remove);
  void OpenFadeIn(TEnvelope const* partner, int crossType);
  void OpenFadeOut(TEnvelope const* partner, int crossType);
  void MapOrNeutral(int index, TEnvelope const& templ, double neutralLast);
  // The parts of SetLength: an envelope without both fades shifts its
  // points; one with them resizes the fade at the changed end, or keeps both
  // fades and moves the level points between them.
  struct TLengthChange;
  void ShiftToLength(double delta, double newLast, bool atStart);
  void ResizeFadeInToLength(TLengthChange const& change);
  void ResizeFadeOutToLength(TLengthChange const& change);
  void KeepFadesAtLength(TLengthChange const& change, bool atStart);
  void MapFadeIn(TLengthChange const& change);
  void MapFadeOut(TLengthChange const& change);
  template <class Test> void RemoveLevelPointsIf(Test test);
};

bool IsNeutralFadeEnvelope(TEnvelope const& envelope);
bool IsEnvelopePointShown(TEnvelope const& envelope, TEnvelopePoint const& point);
bool IsEnvelopeGroupShown(TEnvelope const& envelope, TEnvelopePoint const& point);
int ComparePointPosition(TEnvelopePoint const& a, TEnvelopePoint const& b);
bool IsInsideRamp(TEnvelope const& envelope, double position);
int FindSegmentIndex(TSlotArray<TEnvelopeSegment> const& segments, double position);
int FindPointIndex(TSlotArray<TEnvelopePoint> const& points, double position);

// Kind codes: the lower half for the first channel, the upper for the second.
void SplitKind(std::int32_t code, std::int32_t* lower, std::int32_t* upper);
std::int32_t BothChannelsKind(std::int32_t code);
std::int32_t OtherChannelKind(std::int32_t code);

std::uint32_t NormalizeCurveLaw(std::uint32_t law);
std::uint32_t DeriveCrossfadeLaw(std::uint32_t law, int type);
// The law at x in 0..1 (mix included, clamped to 0..1).
double EvaluateCurveLaw(std::uint32_t code, double x);
// 61 values: 0.0, law(k / 60) for k = 1..59, 1.0, from the process-wide cache.
std::array<float, 61> GetCurveLawTable(std::uint32_t code);
// The cached codes, most recently used first (at most 30).
std::vector<std::uint32_t> GetCurveLawCacheCodes();
void ClearCurveLawCache();

#endif
