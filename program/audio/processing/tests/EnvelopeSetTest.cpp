/*
 * Checks the operations on a set of envelopes: pan laws, lookup and merging by kind, the reader
 * that walks a segment table, and the snapshot that compares states. A kind code carries the first
 * channel's kind in its low 16 bits and the second channel's in its high 16 bits, so 0x20002
 * serves both channels. Small helpers build a set from a list of kinds and read the kinds back, so
 * that merging and removal can be judged by what remains.
 */
#include "program/audio/processing/EnvelopeSet.h"

#include "foundation/undo/TUndoable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEnvelope OfKind(std::int32_t kind) {
  TEnvelope e;
  e.Kind = kind;
  if (e.IsFadeKind()) {
    e.MakeFade(999, 100, false);
  } else {
    e.MakeLevel(999);
  }
  return e;
}

std::vector<std::int32_t> Kinds(TEnvelopeSet const& set) {
  std::vector<std::int32_t> kinds;
  for (int i = 0; i < set.Count(); ++i) {
    kinds.push_back(set[i].Kind);
  }
  return kinds;
}

TEnvelopeSet SetOf(std::vector<std::int32_t> const& kinds) {
  TEnvelopeSet set;
  for (std::int32_t k : kinds) {
    set.Add(OfKind(k));
  }
  return set;
}

TEST(EnvelopeSet, PanLawsGiveEachChannelItsGain) {
  struct Case {
    int law;
    float value;
    double first;
    double second;
  };
  // The second channel works from 2 minus the value. Law 1 keeps the sum of the squared gains at
  // 2, law 0 caps the louder channel at 1, and law 2 shrinks the part above 1: 1.5 becomes 1 + 0.5
  // x 0.6666667, about 1.333.
  Case const cases[] = {
      {1, 0.0f, 0.0, 1.4142135623730951},
      {1, 2.0f, 1.4142135623730951, 0.0},
      {7, 0.5f, 1.4142135623730951 * std::sin(0.5 * 0.78539816339744830962),
       1.4142135623730951 * std::cos(0.5 * 0.78539816339744830962)},
      {0, 1.5f, 1.0, 0.5},
      {0, 0.5f, 0.5, 1.0},
      {2, 1.5f, 0.5 * 0.6666667 + 1, 0.5},
      {2, 0.25f, 0.25, 0.75 * 0.6666667 + 1},
      {3, 0.25f, 0.25, 1.75},
      {1, 1.0f, 1.0, 1.0},
  };
  for (Case const& c : cases) {
    // ApplyPanLaw overwrites its argument, so each channel gets its own copy.
    float first = c.value;
    float second = c.value;
    ApplyPanLaw(first, c.law, true);
    ApplyPanLaw(second, c.law, false);
    EXPECT_NEAR(c.first, first, 1e-6) << c.law << " " << c.value;
    EXPECT_NEAR(c.second, second, 1e-6) << c.law << " " << c.value;
  }
  float exact = 0.0f;
  ApplyPanLaw(exact, 1, false);
  EXPECT_EQ(static_cast<float>(1.4142135623730951), exact);
}

TEST(EnvelopeSet, LookupMergeAndRemoval) {
  TEnvelopeSet merged = SetOf({2, 0x20000, 0x20002});
  // With true the first channel's envelope is widened to both and the second's goes; with false it
  // is the other way round, so 0x30000 becomes 0x30003.
  MergeEnvelopeChannels(merged, true);
  EXPECT_EQ((std::vector<std::int32_t>{0x20002, 0x20002}), Kinds(merged));
  TEnvelopeSet second = SetOf({2, 0x30000});
  MergeEnvelopeChannels(second, false);
  EXPECT_EQ((std::vector<std::int32_t>{0x30003}), Kinds(second));

  TEnvelopeSet set = SetOf({0x10001, 0x20000, 2, 0x40000, 5});
  EXPECT_EQ(2, IndexOfEnvelopeKind(set, 2));
  EXPECT_EQ(&set[0], FindEnvelopeKind65537(set));
  EXPECT_EQ(&set[2], FindFadeEnvelopeForChannel(set, true));
  EXPECT_EQ(&set[1], FindFadeEnvelopeForChannel(set, false));
  // Kinds 4 and 5 map to the indexes 1 and 2, here once in the high half and once in the low; kind
  // 2 has no index.
  EXPECT_EQ(1, GetAuxIndex(set[3]));
  EXPECT_EQ(2, GetAuxIndex(set[4]));
  EXPECT_EQ(-1, GetAuxIndex(set[1]));
  TEnvelope* first = nullptr;
  TEnvelope* other = nullptr;
  EXPECT_EQ(2, FindEnvelopesForKind(set, 0x20002, &first, &other));
  EXPECT_EQ(&set[2], first);
  EXPECT_EQ(&set[1], other);
  RemoveEnvelopeKind(set, 0x20002);
  EXPECT_EQ((std::vector<std::int32_t>{0x10001, 0x40000, 5}), Kinds(set));
  RemoveEnvelopesFromIndex(set, 2);
  EXPECT_EQ((std::vector<std::int32_t>{0x10001, 0x40000}), Kinds(set));

  TEnvelopeSet flat = SetOf({3, 4});
  RemoveFlatUnityPair(flat, &flat[0], &flat[1]);
  EXPECT_EQ(0, flat.Count());
  TEnvelopeSet notFlat = SetOf({3, 4});
  // One level off 1 is enough to keep both envelopes.
  notFlat[1].Points[1].Level = 0.5f;
  RemoveFlatUnityPair(notFlat, &notFlat[0], &notFlat[1]);
  EXPECT_EQ(2, notFlat.Count());
}

TEST(EnvelopeSet, ReaderSeeksAndWalksTheSegments) {
  TEnvelope e;
  e.Segments.Append({10, 0.0f});
  e.Segments.Append({20, 1.0f});
  e.Segments.Append({20, 0.5f});
  e.Segments.Append({40, 0.5f});
  e.Segments.Append({50, 1.0f});
  EnvelopeReader reader;
  EXPECT_FALSE(reader.Seek(5, &e, 1.0f, -1)) << "before the first segment";
  EXPECT_FALSE(reader.Seek(50, &e, 1.0f, -1)) << "at the last segment";
  EXPECT_FALSE(reader.Seek(5, nullptr, 1.0f, -1));

  // Halfway from 10 to 20 the segments give 0.5, and the factor 2.0 makes it 1.0.
  ASSERT_TRUE(reader.Seek(15, &e, 2.0f, -1));
  reader.UpdateValue();
  EXPECT_FALSE(reader.flat);
  EXPECT_FLOAT_EQ(1.0f, reader.GainAt(15));
  ASSERT_TRUE(reader.Seek(20, &e, 1.0f, -1));
  EXPECT_EQ(2, reader.index) << "the zero-length pair is stepped over";
  reader.UpdateValue();
  EXPECT_TRUE(reader.flat);
  EXPECT_EQ(0.5f, reader.value);
  reader.NextSegment(45);
  EXPECT_EQ(3, reader.index);
  EXPECT_FALSE(reader.flat);
  EXPECT_FLOAT_EQ(0.75f, reader.GainAt(45));
  reader.NextSegment(60);
  EXPECT_TRUE(reader.flat);
  EXPECT_FALSE(reader.valid);

  // Law 1 turns the end values 0 and 1 into 1.414 and 1 for the second channel, and the reader
  // interpolates between those, giving 1.207 at 15. Applying the law to the halfway value 0.5
  // would give 1.307 instead.
  ASSERT_TRUE(reader.Seek(15, &e, 1.0f, 1));
  reader.firstChannel = false;
  reader.UpdateValue();
  EXPECT_NEAR((1.4142135623730951 + 1.0) / 2, reader.GainAt(15), 1e-6)
      << "both ends through the law of the second channel";
}

TEST(EnvelopeSet, MementoCopiesWithoutSegmentsAndComparesSets) {
  TEnvelopeSet set = SetOf({2, 0x10001});
  TEnvelopeMemento const a(set);
  // The segment table can be rebuilt from the points, so the snapshot leaves it out.
  EXPECT_EQ(0, a.GetSet()[0].Segments.Count());
  EXPECT_GT(set[0].Segments.Count(), 0) << "the set itself keeps its table";
  EXPECT_TRUE(a.IsComparable());
  EXPECT_TRUE(a.GetActionName().IsEmpty());
  TEnvelopeMemento const same(set);
  EXPECT_TRUE(a.IsSameState(same));
  set[0].Points[0].Flags |= kEnvSelected;
  EXPECT_TRUE(a.IsSameState(TEnvelopeMemento(set))) << "selection is not state";
  set.Add(OfKind(3));
  EXPECT_FALSE(a.IsSameState(TEnvelopeMemento(set)));
  set.Remove(2);
  set[1].Points[1].Level = 0.5f;
  EXPECT_FALSE(a.IsSameState(TEnvelopeMemento(set)));

  TEnvelopeDrawCache cache;
  cache.Curve.push_back(TPoint(1, 2));
  cache.FirstHandlePoint = 3;
  TEnvelopeDrawCache const copy = cache;
  EXPECT_EQ(cache.Curve, copy.Curve);
  EXPECT_EQ(3, copy.FirstHandlePoint);
}

} // namespace
