/*
 * Checks a single envelope: how its points are made, moved and edited, how they and the curve laws
 * become the segment table, and how the points survive being written and read. A test typically
 * builds a fade or a level, applies one operation and compares the positions or levels of the
 * points. Positions count samples from 0, so an envelope over 1000 samples ends at 999. The law
 * cache outlives a single call, so the test that counts its entries clears it first. The last
 * tests feed damaged bytes to the reader.
 */
#include "program/audio/processing/Envelope.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/tests/FuzzMutation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<double> Positions(TEnvelope const& e) {
  std::vector<double> v;
  for (int i = 0; i < e.Points.Count(); ++i) {
    v.push_back(e.Points[i].Position);
  }
  return v;
}

std::vector<float> Levels(TEnvelope const& e) {
  std::vector<float> v;
  for (int i = 0; i < e.Points.Count(); ++i) {
    v.push_back(e.Points[i].Level);
  }
  return v;
}

TEnvelope Fade(double last, int length, bool force = false) {
  TEnvelope e;
  e.Kind = 0x20002;
  e.MakeFade(last, length, force);
  return e;
}

// A fade with its junctions at 100 and 900 over 1000 samples.
TEnvelope Fade100() {
  // MakeFade puts the closing junction at 999 - 100 = 899, so the points are 0, 100, 899 and 999.
  return Fade(999, 100);
}

TEST(Envelope, MakeFadeKeepsItsPointsSorted) {
  struct Case {
    double last;
    int length;
    bool force;
    std::vector<double> points;
  };
  // Too long a fade is cut to fit: 600 in a 1000-sample envelope becomes 499, with the junctions
  // at 499 and 500. The envelope ending at 30 gets a neutral fade with its junctions on the ends,
  // unless force is set. Length 20 fits when the last sample is 40, where both junctions land on
  // 20; when it is 39 they would sit at 20 and 19, so the fade becomes 19.
  Case const cases[] = {
      {999, 600, false, {0, 499, 500, 999}},
      {999, 100, false, {0, 100, 899, 999}},
      {30, 10, false, {0, 0, 30, 30}},
      {30, 10, true, {0, 10, 20, 30}},
      // Exactly half of an even length would cross the junctions.
      {39, 20, false, {0, 19, 20, 39}},
      {40, 20, false, {0, 20, 20, 40}},
  };
  for (Case const& c : cases) {
    TEnvelope const e = Fade(c.last, c.length, c.force);
    EXPECT_EQ(c.points, Positions(e)) << c.last << " " << c.length;
  }
  TEnvelope const neutral = Fade(30, 10);
  EXPECT_TRUE(IsNeutralFadeEnvelope(neutral));
  // The doubled points at 0 and 30 leave no zero-length entries in the table, and the level is 1
  // from end to end.
  ASSERT_EQ(2, neutral.Segments.Count());
  EXPECT_EQ(0, neutral.Segments[0].Position);
  EXPECT_EQ(1.0f, neutral.Segments[0].Value);
  EXPECT_EQ(30, neutral.Segments[1].Position);
  EXPECT_EQ(1.0f, neutral.Segments[1].Value);
}

TEST(Envelope, LawShapesTheFadeInEveryTenSamples) {
  TEnvelope e = Fade(1999, 600);
  e.SetFadeInLaw(kLawQuarterSine, true);
  EXPECT_TRUE(e.DisplayFlags & kEnvFadeInShaped);
  EXPECT_TRUE(e.DisplayFlags & kEnvCurvedSegments);
  ASSERT_GE(e.Segments.Count(), 61);
  EXPECT_EQ(0, e.Segments[0].Position);
  EXPECT_EQ(0.0f, e.Segments[0].Value);
  for (int k = 1; k < 60; ++k) {
    // The law is sampled in 60 steps over the fade, here 600 / 60 = 10 samples each; k = 30 falls
    // on 300 with the sine of 45 degrees, about 0.707.
    EXPECT_EQ(10 * k, e.Segments[k].Position) << k;
    EXPECT_NEAR(std::sin(k / 60.0 * 3.14159265358979 / 2), e.Segments[k].Value, 1e-6) << k;
  }
  EXPECT_EQ(600, e.Segments[60].Position);
  EXPECT_EQ(1.0f, e.Segments[60].Value);
  EXPECT_EQ(kLawQuarterSine, e.GetFadeInLaw());
}

TEST(Envelope, SegmentsStepAtOnePositionAndSplinesStayInRange) {
  TEnvelope step;
  step.MakeLevel(100);
  // Both positions drop to sample 50, so the table holds two entries there and the level jumps
  // from 0.5 to 1.5 without a ramp.
  step.Points.Insert(1, {50.2, 0.5f, 0x10001, 0, 0});
  step.Points.Insert(2, {50.7, 1.5f, 0x10001, 0, 0});
  step.BuildSegments();
  ASSERT_EQ(4, step.Segments.Count());
  EXPECT_EQ(50, step.Segments[1].Position);
  EXPECT_EQ(50, step.Segments[2].Position);
  EXPECT_EQ(1.5f, step.Segments[2].Value);

  // The phantom beyond the last point would pass 2^31 - 1 uncapped.
  TEnvelope distant;
  // Continuing the last span of 483600 samples past 2147483600 gives 2147967200, above the 32-bit
  // limit of 2147483647. A wrapped position would show up as a step backwards in the loop below.
  distant.Points.Append({0, 1.0f, 0x10043 | kEnvSpline, 0, 0});
  distant.Points.Append({2147000000.0, 0.5f, 0x10001 | kEnvSpline, 0, 0});
  distant.Points.Append({2147483600.0, 1.0f, 0x10045, 0, 0});
  distant.BuildSegments();
  ASSERT_GT(distant.Segments.Count(), 3);
  for (int i = 1; i < distant.Segments.Count(); ++i) {
    EXPECT_GE(distant.Segments[i].Position, distant.Segments[i - 1].Position) << i;
  }
  TEnvelopeSegment const last = distant.Segments[distant.Segments.Count() - 1];
  EXPECT_EQ(2147483600, last.Position);
  EXPECT_EQ(1.0f, last.Value);
}

TEST(Envelope, SplineRunsSmoothTheirPoints) {
  TEnvelope e;
  e.Points.Append({0, 0.0f, 0x10043 | kEnvSpline, 0, 0});
  e.Points.Append({100, 1.0f, 0x10000 | kEnvSpline, 0, 0});
  e.Points.Append({200, 0.0f, 0x10045, 0, 0});
  e.BuildSegments();
  EXPECT_TRUE(e.DisplayFlags & kEnvCurvedSegments);
  // At the middle point the curve passes (0 + 4 x 1 + 0) / 6, not the point.
  bool middle = false;
  for (int i = 0; i < e.Segments.Count(); ++i) {
    if (e.Segments[i].Position == 100) {
      EXPECT_NEAR(4.0 / 6, e.Segments[i].Value, 1e-5);
      middle = true;
    }
    if (i > 0) {
      EXPECT_GE(e.Segments[i].Position, e.Segments[i - 1].Position) << i;
    }
  }
  EXPECT_TRUE(middle);
  EXPECT_GT(e.Segments.Count(), 30) << "twenty rows a point";
  // Unlike the middle point, the end of the run is met exactly.
  TEnvelopeSegment const last = e.Segments[e.Segments.Count() - 1];
  EXPECT_EQ(200, last.Position);
  EXPECT_EQ(0.0f, last.Value);
}

TEST(Envelope, LawTableCacheKeepsThirtyMostRecentFirst) {
  ClearCurveLawCache();
  std::array<float, 61> const sine = GetCurveLawTable(kLawQuarterSine);
  EXPECT_EQ(0.0f, sine[0]);
  EXPECT_EQ(1.0f, sine[60]);
  EXPECT_NEAR(std::sqrt(0.5), sine[30], 1e-6);
  // With the quarter sine these make 31 different codes, one more than the cache holds, so the
  // sine, asked for first, is the one to go.
  for (std::uint32_t i = 1; i <= 30; ++i) {
    GetCurveLawTable(0x700000 + (i << 20));
  }
  std::vector<std::uint32_t> codes = GetCurveLawCacheCodes();
  ASSERT_EQ(30u, codes.size());
  EXPECT_EQ(0x700000u + (30u << 20), codes.front());
  EXPECT_EQ(0x700000u + (1u << 20), codes.back()) << "the least recent was dropped";
  GetCurveLawTable(0x700000 + (5u << 20));
  codes = GetCurveLawCacheCodes();
  EXPECT_EQ(0x700000u + (5u << 20), codes.front());
  EXPECT_EQ(30u, codes.size());
  ClearCurveLawCache();
}

TEST(Envelope, LawsMixesAndKindCodes) {
  EXPECT_NEAR(0.25, EvaluateCurveLaw(kLawSquare, 0.5), 1e-12);
  EXPECT_NEAR(std::sqrt(0.5), EvaluateCurveLaw(kLawSquareRoot, 0.5), 1e-12);
  EXPECT_NEAR(1.0, EvaluateCurveLaw(kLawExponential, 1.0), 1e-6);
  EXPECT_NEAR(1.0, EvaluateCurveLaw(kLawLogarithmic, 1.0), 1e-6);
  EXPECT_NEAR(0.5, EvaluateCurveLaw(kLawSCurve, 0.5), 1e-12);
  // Constant power over the quarter sine's complement is the quarter sine.
  EXPECT_NEAR(EvaluateCurveLaw(kLawQuarterSine, 0.3),
              EvaluateCurveLaw(kLawQuarterSine | kMixConstantPower, 0.3), 1e-12);
  // Constant gain takes 1 minus the law at the mirrored point: 1 - (1 - 0.3)^2 = 0.51.
  EXPECT_NEAR(1 - 0.7 * 0.7, EvaluateCurveLaw(kLawSquare | kMixConstantGain, 0.3), 1e-12);
  // The quarter sine's constant-power partner is the quarter sine itself, so the mix bits are
  // dropped; the square law keeps them because there they change the curve.
  EXPECT_EQ(kLawQuarterSine, NormalizeCurveLaw(kLawQuarterSine | kMixConstantPower));
  EXPECT_EQ(kLawSquare | kMixConstantPower, NormalizeCurveLaw(kLawSquare | kMixConstantPower));
  // The second argument picks the mix for the partner fade: 1 for constant gain, 2 for constant
  // power, 0 for the mean. A square law that already carries a mix gives the plain law back, so
  // the two fades of a pair lead to each other.
  EXPECT_EQ(kLawSquare | kMixConstantGain, DeriveCrossfadeLaw(kLawSquare, 1));
  EXPECT_EQ(kLawSquare | kMixConstantPower, DeriveCrossfadeLaw(kLawSquare, 2));
  EXPECT_EQ(kLawSquare | kMixMean, DeriveCrossfadeLaw(kLawSquare, 0));
  EXPECT_EQ(kLawSquare, DeriveCrossfadeLaw(kLawSquare | kMixMean, 1));
  EXPECT_EQ(kLawQuarterSine, DeriveCrossfadeLaw(kLawQuarterSine, 1));

  std::int32_t lower = 0;
  std::int32_t upper = 0;
  SplitKind(0x30002, &lower, &upper);
  EXPECT_EQ(2, lower);
  EXPECT_EQ(0x30000, upper);
  EXPECT_EQ(0x20002, BothChannelsKind(2));
  EXPECT_EQ(0x50005, BothChannelsKind(0x50000));
  EXPECT_EQ(0x20000, OtherChannelKind(2));
  EXPECT_EQ(5, OtherChannelKind(0x50000));
  TEnvelope e;
  e.Kind = 0x20000;
  bool first = true;
  EXPECT_TRUE(e.IsSingleChannel(&first));
  EXPECT_FALSE(first);
  EXPECT_TRUE(e.IsFadeKind());
}

TEST(Envelope, ValueAtFollowsThePoints) {
  TEnvelope e = Fade100();
  e.Points.Insert(2, {500, 0.5f, 0x10001, 0, 0});
  // Between 100 and 500 the level falls from 1 to 0.5, so 300 gives 0.75. Positions before the
  // start or past the end are not extrapolated; they give 0 here.
  EXPECT_EQ(0.0f, e.ValueAt(-1));
  EXPECT_FLOAT_EQ(0.5f, e.ValueAt(50));
  EXPECT_FLOAT_EQ(0.75f, e.ValueAt(300));
  EXPECT_EQ(0.0f, e.ValueAt(999));
  EXPECT_EQ(0.0f, e.ValueAt(5000));
  TEnvelope s = Fade(30, 10);
  EXPECT_EQ(1.0f, s.ValueAt(0)) << "two points at 0: the second's level";
}

TEST(Envelope, SetLengthFitsTheFadesOrTheLevelStretch) {
  struct Case {
    double length;
    bool atStart;
    bool resizeFade;
    std::vector<double> points;
  };
  // Shortening 1000 samples to 950 at the start with resizeFade set takes the 50 from the fade-in,
  // 100 to 50, and shifts the rest down. A cut of 100 there uses up the whole fade-in, leaving two
  // points at 0. At the end the fade-out absorbs the change, running from 900 to 949 or to 1099.
  // Without resizeFade both fades keep their lengths and the level stretch between them gives way.
  Case const cases[] = {
      {950, true, true, {0, 50, 850, 949}},     {950, true, false, {0, 100, 850, 949}},
      {900, true, true, {0, 0, 800, 899}},      {950, false, true, {0, 100, 900, 949}},
      {1100, false, true, {0, 100, 900, 1099}}, {950, false, false, {0, 100, 850, 949}},
  };
  for (Case const& c : cases) {
    TEnvelope e;
    e.Kind = 0x20002;
    e.Points.Append({0, 0.0f, 0x80C2, 0, 0});
    e.Points.Append({100, 1.0f, 0x10027, 0, 0});
    e.Points.Append({900, 1.0f, 0x20027, 0, 0});
    e.Points.Append({999, 0.0f, 0x200C4, 0, 0});
    e.BuildSegments();
    e.SetLength(c.length, c.atStart, c.resizeFade);
    EXPECT_EQ(c.points, Positions(e)) << c.length << c.atStart << c.resizeFade;
  }
  TEnvelope same = Fade100();
  same.Segments.Clear();
  same.SetLength(1000, true, true);
  EXPECT_EQ((std::vector<double>{0, 100, 899, 999}), Positions(same));
  EXPECT_EQ(4, same.Segments.Count()) << "the empty table is built";
}

TEST(Envelope, MovingJunctionsOpensClosesAndScalesFades) {
  TEnvelope neutral = Fade(999, 0);
  ASSERT_TRUE(IsNeutralFadeEnvelope(neutral));
  // In a neutral fade the junction sits on the start point. Pulling it to 100 opens the fade-in,
  // so the start level has to become 0.
  ASSERT_TRUE(neutral.MovePoint(999, 1, 100, 0, false, nullptr, 1));
  EXPECT_EQ((std::vector<double>{0, 100, 999, 999}), Positions(neutral));
  EXPECT_EQ((std::vector<float>{0.0f, 1.0f, 1.0f, 0.0f}), Levels(neutral));
  EXPECT_EQ(100, neutral.Segments[1].Position);

  TEnvelope inner = Fade100();
  inner.Points.Insert(1, {50, 0.3f, 0x8001, 0, 0});
  ASSERT_TRUE(inner.MovePoint(999, 2, -500, 0, false, nullptr, 1));
  EXPECT_EQ((std::vector<double>{0, 0, 899, 999}), Positions(inner))
      << "stops at 0 and the inner fade-in point goes";

  TEnvelope raised = Fade100();
  raised.Points[1].Level = 0.5f;
  raised.Points[0].Level = 0.2f;
  raised.Points.Insert(1, {50, 0.25f, 0x8001, 0, 0});
  // The junction goes from 0.5 to 1.0, a factor of 2, and the levels before it follow in
  // proportion: 0.2 to 0.4 and 0.25 to 0.5.
  ASSERT_TRUE(raised.MovePoint(999, 2, 0, 0.5f, true, nullptr, 1));
  EXPECT_EQ((std::vector<float>{0.4f, 0.5f, 1.0f, 1.0f, 0.0f}), Levels(raised));

  TEnvelope dropped = Fade100();
  dropped.Points.Insert(1, {50, 0.5f, 0x8001, 0, 0});
  ASSERT_TRUE(dropped.MovePoint(999, 2, 0, -1.0f, true, nullptr, 1));
  EXPECT_EQ(4, dropped.Points.Count()) << "a junction at 0 loses its fade's inner points";

  TEnvelope fixed;
  fixed.MakeLevel(999);
  // The 0x10 bit pins the point's position: the 50 samples asked for below are ignored, while the
  // level still drops by 0.5.
  fixed.Points.Insert(1, {500, 1.0f, 0x10001 | 0x10, 0, 0});
  ASSERT_TRUE(fixed.MovePoint(999, 1, 50, -0.5f, false, nullptr, 0));
  EXPECT_EQ(500, fixed.Points[1].Position);
  EXPECT_EQ(0.5f, fixed.Points[1].Level);
}

TEST(Envelope, MovingTheSelectionStopsAtNeighboursAndEnds) {
  TEnvelope e;
  e.MakeLevel(999);
  e.Points.Insert(1, {300, 1.0f, 0x10001, 0, 0});
  e.Points.Insert(2, {600, 1.0f, 0x10001, 0, 0});
  e.Points[1].Flags |= kEnvSelected;
  ASSERT_TRUE(e.MoveSelected(999, 1000, 0));
  EXPECT_EQ(599, e.Points[1].Position) << "lands one sample before the unselected neighbour";
  // The way back is clamped too: the point stops at 1, right after the start.
  ASSERT_TRUE(e.MoveSelected(999, -2000, 0));
  EXPECT_EQ(1, e.Points[1].Position);

  TEnvelope last;
  last.MakeLevel(999);
  last.Points[1].Flags |= kEnvSelected;
  // The end point may change its level but not its position.
  ASSERT_TRUE(last.MoveSelected(999, 50, -0.25f));
  EXPECT_EQ(999, last.Points[1].Position);
  EXPECT_EQ(0.75f, last.Points[1].Level);
}

TEST(Envelope, ChangeLevelsLeavesFadeEndsAtZero) {
  TEnvelope e = Fade100();
  e.Points[1].Level = 0.5f;
  e.Points[2].Level = 0.5f;
  e.Points.Insert(1, {50, 0.25f, 0x8001, 0, 0});
  // The junctions rise from 0.5 to 1. The inner fade point is scaled with its junction, 0.25 x 2 =
  // 0.5, instead of gaining 0.5 and ending at 0.75, so the fade keeps its shape.
  e.ChangeLevels(0.5f, false);
  EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f, 0.0f}), Levels(e));
}

TEST(Envelope, SilenceRangeCutsRampsToAThirdOfShortRanges) {
  TEnvelope e = Fade100();
  // The range spans 9 samples, so the ramps of 8 are cut to 3 each: down from 400 to 403, silent
  // to 406, up again to 409.
  e.SilenceRange(999, 400, 409, 8);
  EXPECT_EQ((std::vector<double>{0, 100, 400, 403, 406, 409, 899, 999}), Positions(e));
  EXPECT_EQ((std::vector<float>{0, 1, 1, 0, 0, 1, 1, 0}), Levels(e));
  TEnvelope tiny = Fade100();
  // A third of a one-sample range is 0, which leaves no room for a ramp, so no points are added.
  tiny.SilenceRange(999, 400, 401, 8);
  EXPECT_EQ(4, tiny.Points.Count());
}

TEST(Envelope, EditingOperationsOnPoints) {
  TEnvelope e;
  e.MakeLevel(999);
  // A negative level asks for the curve's own level at that position, here 1.
  EXPECT_TRUE(e.InsertPointOnCurve(500, -1));
  EXPECT_EQ(3, e.Points.Count());
  EXPECT_EQ(1.0f, e.Points[1].Level);
  EXPECT_FALSE(e.InsertPointOnCurve(500, 0.5f)) << "not on an existing point";
  EXPECT_TRUE(e.SelectAll(true));
  EXPECT_FALSE(e.SelectAll(true));
  EXPECT_EQ(3, e.CountSelected(false));
  EXPECT_TRUE(e.DeleteSelected());
  EXPECT_EQ(2, e.Points.Count()) << "start and end stay";
  e.Points[1].Level = 0.5f;
  // Levels are mirrored around 1: 0.5 becomes 2 - 0.5 = 1.5.
  e.InvertLevels();
  EXPECT_EQ(1.5f, e.Points[1].Level);
  // The argument is a length, so 2000 samples end at 1999.
  e.Stretch(2000);
  EXPECT_EQ(1999, e.Points[1].Position);
  e.Reverse();
  EXPECT_EQ(1.5f, e.Points[0].Level);
  EXPECT_EQ(1999, e.Points[1].Position);

  TEnvelope sustain = Fade100();
  sustain.Points[1].Level = 0.5f;
  sustain.Points[2].Level = 0.5f;
  EXPECT_TRUE(sustain.NormalizeSustain());
  EXPECT_EQ((std::vector<float>{0, 1, 1, 0}), Levels(sustain));
  EXPECT_FALSE(sustain.NormalizeSustain());

  TEnvelope spline = Fade100();
  int count = 0;
  EXPECT_TRUE(spline.ToggleSpline(1, &count, true));
  EXPECT_EQ(2, count);
  EXPECT_TRUE(spline.Points[1].Flags & kEnvSpline);
  EXPECT_FALSE(spline.Points[2].Flags & kEnvSpline) << "the closing junction stays";
}

// --- Persistence ---------------------------------------------------------------------

TEnvelope Sample() {
  TEnvelope e = Fade100();
  // This point carries what the format treats specially: a fractional position that must survive,
  // a selection that must not come back and a tag that is not stored.
  e.Points.Insert(2, {512.5, 0.75f, 0x10001 | kEnvSelected, 7, 0});
  e.DisplayFlags = 5;
  e.BuildSegments();
  return e;
}

std::vector<char> Written(TEnvelope const& e, bool tags = true) {
  TTaggedOutputStream out(tags, "Env");
  e.WriteState(out, "env", 0);
  out.CloseWriting();
  return std::vector<char>(out.GetStart(), out.GetStart() + out.GetSize());
}

TEST(EnvelopeState, RoundTripsSixteenBytesAPoint) {
  TEnvelope const e = Sample();
  for (bool tags : {true, false}) {
    std::vector<char> block = Written(e, tags);
    TTaggedInputStream in(tags, block.data(), static_cast<long>(block.size()), false);
    if (tags) {
      ASSERT_TRUE(in.MoveDown("env"));
      EXPECT_EQ(4 + 16 * 5, in.GetBinarySize("pts"));
      // RestoreState looks for the env level itself, so the descent must be undone first.
      in.MoveUp();
    }
    TEnvelope back;
    // Gives the target a two-entry table, which shows below whether noBuild left it alone.
    back.MakeLevel(10);
    ASSERT_TRUE(back.RestoreState(in, "env", 0, true)) << tags;
    // Equality ignores selection and tag, as both differ between these two envelopes.
    EXPECT_TRUE(back.IsEqual(e));
    EXPECT_EQ(0, back.CountSelected(false));
    EXPECT_EQ(0, back.Points[2].Tag) << "the tag is not stored";
    EXPECT_EQ(5, back.DisplayFlags);
    EXPECT_EQ(0x20002, back.Kind);
    EXPECT_EQ(2, back.Segments.Count()) << "noBuild keeps the old table";
  }
  std::vector<char> block = Written(e);
  TTaggedInputStream in(true, block.data(), static_cast<long>(block.size()), false);
  TEnvelope missing;
  EXPECT_FALSE(missing.RestoreState(in, "other", 0, false));
}

// The points item by the format's rules, written by hand: the count, then per
// point the f64 position, the f32 level and the u32 flags, little-endian.
TEST(EnvelopeState, PointsItemIsLaidOutByTheFormatsRules) {
  unsigned char const golden[] = {
      0x02, 0x00, 0x00, 0x00,                         // two points
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 0.0
      0x00, 0x00, 0x80, 0x3F,                         // 1.0f
      0x43, 0x00, 0x01, 0x00,                         // 0x10043
      0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x8F, 0x40, // 999.0
      0x00, 0x00, 0x00, 0x3F,                         // 0.5f
      0x45, 0x00, 0x01, 0x00,                         // 0x10045
  };
  TEnvelope e;
  e.MakeLevel(999);
  e.Points[1].Level = 0.5f;
  e.Points[1].Tag = 9;
  std::vector<char> block = Written(e);
  TTaggedInputStream in(true, block.data(), static_cast<long>(block.size()), false);
  ASSERT_TRUE(in.MoveDown("env"));
  ASSERT_EQ(static_cast<long>(sizeof golden), in.GetBinarySize("pts"));
  std::vector<unsigned char> bytes(sizeof golden);
  in.GetBinary(bytes.data(), nullptr, 0, "pts");
  EXPECT_EQ(std::vector<unsigned char>(golden, golden + sizeof golden), bytes);
  // The default of -1 would give away a value that was not written.
  EXPECT_EQ(0, in.GetValue(-1, "fn"));
  EXPECT_EQ(1, in.GetValue(-1, "fla"));
}

TEST(EnvelopeState, DamagedPointItemsAreRefusedBeforeAnythingIsReserved) {
  struct Case {
    char const* name;
    std::vector<unsigned char> pts;
  };
  // Each point takes 16 bytes after the 4-byte count. The second case claims two points but has
  // room for one. The last two claim counts whose size in bytes no 32-bit number holds, so a check
  // that multiplied in 32 bits could wrap and pass.
  Case const cases[] = {
      {"short", {1, 0}},
      {"count beyond the item", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"huge count", {0xFF, 0xFF, 0xFF, 0x7F}},
      {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
  };
  for (Case const& c : cases) {
    TTaggedOutputStream out(true, "Env");
    out.MoveDown("env");
    out.SetBinary(c.pts.data(), static_cast<int>(c.pts.size()), "pts");
    out.SetValue(2, "fn");
    out.MoveUp();
    out.CloseWriting();
    TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
    // Starting from a filled envelope shows that the refusal comes before the first change.
    TEnvelope e = Sample();
    EXPECT_THROW(e.RestoreState(in, "env", 0, false), TException) << c.name;
    EXPECT_TRUE(e.IsEqual(Sample())) << c.name << ": nothing changed";
  }
  // Untagged, the count is held against the bytes that are left.
  TTaggedOutputStream out(false, "Env");
  out.Stream.Write(static_cast<std::uint32_t>(1000));
  out.Stream.Write(1.0);
  out.CloseWriting();
  TTaggedInputStream in(false, out.GetStart(), static_cast<long>(out.GetSize()), false);
  TEnvelope e;
  EXPECT_THROW(e.RestoreState(in, "env", 0, false), TException);
}

TEST(EnvelopeState, MutatedEnvelopesNeverReadOutsideTheirData) {
  std::vector<char> const written = Written(Sample());
  FuzzBytes const source(written.begin(), written.end());
  // The fixed seed makes a failing mutation come back on the next run.
  TRandom random(74);
  TFuzzPlan plan;
  int read = 0;
  int refused = 0;
  for (int i = 0; i < 1500; ++i) {
    FuzzBytes bytes = source;
    MutateBytes(bytes, random, plan, PutAnyWord);
    try {
      TTaggedInputStream in(true, bytes.data(), static_cast<long>(bytes.size()), false);
      TEnvelope e;
      if (e.RestoreState(in, "env", 0, false)) {
        // A stored point costs 16 bytes, so the data limits how many can be read, whatever count
        // it claims.
        EXPECT_LE(e.Points.Count(), 5 + static_cast<int>(bytes.size()) / 16);
      }
      ++read;
    } catch (AException const&) {
      ++refused;
    }
  }
  // Both counters above 0 show that the mutations reach both outcomes; a run that refused
  // everything would prove little.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

} // namespace
