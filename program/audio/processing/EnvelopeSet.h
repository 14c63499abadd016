// The envelopes of one owner, looked up by kind code and channel; the reader
// that walks one envelope's segment table sample by sample through a pan law;
// the drawing cache of one envelope; and the undo memento holding a copy of a
// set. A reader holds references into the segment table it reads: the
// envelope must not be rebuilt while it is read.
#ifndef PROGRAM_AUDIO_PROCESSING_ENVELOPESET_H
#define PROGRAM_AUDIO_PROCESSING_ENVELOPESET_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TStraightLine.h"
#include "foundation/undo/TUndoMemento.h"
#include "program/audio/processing/Envelope.h"

#include <cstdint>
#include <vector>

class TEnvelopeSet {
public:
  int Count() const { return static_cast<int>(m_envelopes.size()); }
  TEnvelope& operator[](int i) { return m_envelopes[static_cast<std::size_t>(i)]; }
  TEnvelope const& operator[](int i) const { return m_envelopes[static_cast<std::size_t>(i)]; }
  void Add(TEnvelope const& envelope) { m_envelopes.push_back(envelope); }
  void Remove(int index) {
    m_envelopes.erase(m_envelopes.begin() + static_cast<std::ptrdiff_t>(index));
  }

private:
  std::vector<TEnvelope> m_envelopes;
};

TEnvelope* FindEnvelopeByKind(TEnvelopeSet& set, std::int32_t kind);
int IndexOfEnvelopeKind(TEnvelopeSet const& set, std::int32_t kind);
int IndexOfEnvelope(TEnvelopeSet const& set, TEnvelope const* envelope);
int FindEnvelopesForKind(TEnvelopeSet& set, std::int32_t kind, TEnvelope** forFirst,
                         TEnvelope** forSecond);
void RemoveEnvelopeKind(TEnvelopeSet& set, std::int32_t kind);
TEnvelope* FindFadeEnvelopeForChannel(TEnvelopeSet& set, bool firstChannel);
TEnvelope* FindEnvelopeKind65537(TEnvelopeSet& set);
int GetAuxIndex(TEnvelope const& envelope);
void RemoveEnvelopesFromIndex(TEnvelopeSet& set, int first);
void MergeEnvelopeChannels(TEnvelopeSet& set, bool keepFirst);
void RemoveFlatUnityPair(TEnvelopeSet& set, TEnvelope* a, TEnvelope* b);
void RebuildEnvelopeSet(TEnvelopeSet& set);
void ClearEnvelopeSetSegments(TEnvelopeSet& set);
bool EnvelopeSetsEqual(TEnvelopeSet const& set, TEnvelopeSet const& other);

// Maps an envelope value (0..2, 1.0 the centre) to the gain of one channel.
void ApplyPanLaw(float& value, int law, bool firstChannel);

class EnvelopeReader {
public:
  // False without an envelope, before its first segment or at its last.
  bool Seek(double position, TEnvelope const* envelope, float scale, int law);
  void ComputeLine();
  void UpdateValue();
  void NextSegment(double position);
  // The gain at a position within the current segment pair.
  float GainAt(double position) const {
    return flat ? value : static_cast<float>(line.X_to_Y(position));
  }

  TStraightLine line;
  float value = 0;
  float scale = 1;
  TEnvelopeSegment const* current = nullptr;
  TEnvelopeSegment const* next = nullptr;
  int index = -1;
  int law = -1;
  int lastIndex = -1;
  bool flat = false;
  bool valid = false;
  bool firstChannel = true;

private:
  float ThroughLaw(float v) const;
  TSlotArray<TEnvelopeSegment> const* m_segments = nullptr;
};

struct TEnvelopeDrawCache {
  TEnvelopeDrawCache() {
    Curve.reserve(20);
    Handles.reserve(20);
  }
  std::vector<TPoint> Curve;
  std::vector<TPoint> Handles;
  std::int32_t FirstHandlePoint = 0;
};

class TEnvelopeMemento : public TUndoMemento {
public:
  explicit TEnvelopeMemento(TEnvelopeSet const& set);
  ~TEnvelopeMemento() override;

  bool IsSameState(TUndoMemento const& other) const override;
  bool IsComparable() const override { return true; }
  TEnvelopeSet const& GetSet() const { return m_set; }

private:
  TEnvelopeSet m_set;
};

#endif
