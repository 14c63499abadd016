/*
 * Holds an envelope as points with a position, a level and flag bits, and turns them into the
 * Segments table of whole positions and levels. The flags divide the points into sections and
 * choose straight lines, a curve law or a spline. MakeLevel, MakeFade and, unless told not to,
 * RestoreState replace Points and then call BuildSegments; code that edits Points directly has to
 * call it too, or Segments goes stale. Curve laws come from a process-wide cache of tables that
 * all envelopes share. The queries work from Points, Kind and the flags, not from Segments.
 */
#include "program/audio/processing/Envelope.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/text/MessageIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

double const kPi = 3.14159265358979323846;
int const kLawCacheSize = 30;
// Bytes of one stored point: f64 position, f32 level, u32 flags.
long const kStoredPointBytes = 16;

// kEnvJunction covers more than one bit. A point that ends one section and starts the next has
// them all, so a plain nonzero test would also accept the outer ends of the envelope.
bool IsJunction(TEnvelopePoint const& p) {
  return (p.Flags & kEnvJunction) == kEnvJunction;
}

// Drops the fraction, so 7.9 becomes 7.
std::int32_t Whole(double position) {
  return static_cast<std::int32_t>(position);
}

// The curve laws stay out of the segment builder's loops: a process-wide cache
// of tables, most recently used first.
struct TLawEntry {
  std::uint32_t Code;
  std::array<float, 61> Table;
};

std::vector<TLawEntry>& LawCache() {
  static std::vector<TLawEntry> cache;
  return cache;
}

double LawValue(std::uint32_t law, double x) {
  switch (law) {
  case kLawQuarterSine:
    return std::sin(x * kPi / 2);
  case kLawSquareRoot:
    return std::sqrt(x);
  case kLawSCurve:
    return (std::sin(x * kPi - kPi / 2) + 1) / 2;
  case kLawSquare:
    return x * x;
  case kLawExponential:
    // The factors scale the curve to end at 1: exp(4.6051702) is about 100, and 99 times 1 / 99 is
    // 1. Likewise log(1001) is about 6.9088, which the factor of the logarithmic law brings to 1.
    return (std::exp(4.6051702 * x) - 1) * 0.010101010101010102;
  case kLawLogarithmic:
    return std::log(1000 * x + 1) * 0.14474388351429118;
  default:
    return x;
  }
}

// The falling partner of a law, equal to LawValue at 1 - x. The sines are written as cosines:
// sin((1 - x) * pi / 2) is cos(x * pi / 2).
double LawComplement(std::uint32_t law, double x) {
  switch (law) {
  case kLawQuarterSine:
    return std::cos(x * kPi / 2);
  case kLawSquareRoot:
    return std::sqrt(1 - x);
  case kLawSCurve:
    return (std::cos(x * kPi) + 1) / 2;
  case kLawSquare:
    return (1 - x) * (1 - x);
  case kLawExponential:
  case kLawLogarithmic:
    return LawValue(law, 1 - x);
  default:
    return 1 - x;
  }
}

// Uniform cubic B-spline weights for t = 0.05 .. 1.00, computed once.
struct TSplineBasis {
  float W[20][4];
  TSplineBasis() {
    // t = 0 is left out because it gives the same point as t = 1 of the span before. The four
    // weights of a row add up to 1; at t = 1 they are 0, 1/6, 4/6 and 1/6.
    float t = 0.0f;
    for (auto& row : W) {
      t += 0.05f;
      float const u = 1.0f - t;
      row[0] = u * u * u / 6.0f;
      row[1] = (3.0f * t * t * t - 6.0f * t * t + 4.0f) / 6.0f;
      row[2] = (-3.0f * t * t * t + 3.0f * t * t + 3.0f * t + 1.0f) / 6.0f;
      row[3] = t * t * t / 6.0f;
    }
  }
};

TSplineBasis const& SplineBasis() {
  static TSplineBasis const basis;
  return basis;
}

void ThrowDamaged() {
  TExceptionThrower(false).SetAndThrow(TResMess(kMsgDamagedFile));
}

} // namespace

TEnvelope& TEnvelope::operator=(TEnvelope const& other) {
  if (this != &other) {
    Points = other.Points;
    Segments = other.Segments;
    DisplayFlags = other.DisplayFlags;
    Kind = other.Kind;
  }
  return *this;
}

// --- Persistence -----------------------------------------------------------------

void TEnvelope::WriteState(TTaggedOutputStream& out, char const* name, int level) const {
  TGroupVisit const visit(out);
  out.MoveDown(name, level);
  {
    TTaggedOutputStream::TAutoTag const pts(out, "pts");
    out.Stream.Write(static_cast<std::uint32_t>(Points.Count()));
    for (int i = 0; i < Points.Count(); ++i) {
      TEnvelopePoint const& p = Points[i];
      std::uint32_t bits = 0;
      std::memcpy(&bits, &p.Level, sizeof bits);
      out.Stream.Write(p.Position);
      out.Stream.Write(bits);
      out.Stream.Write(p.Flags);
    }
  }
  out.SetValue(static_cast<std::int32_t>(Kind), "fn");
  out.SetValue(static_cast<std::int32_t>(DisplayFlags), "fla");
}

// Returns false and changes nothing if the group is absent. A tagged stream without point data
// keeps the present points but still sets Kind and the display flags.
bool TEnvelope::RestoreState(TTaggedInputStream& in, char const* name, int level, bool noBuild) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(name, level)) {
    return false;
  }
  bool havePoints = false;
  unsigned long room = 0;
  if (in.UseTags()) {
    long const size = in.GetBinarySize("pts");
    if (size > 0) {
      if (size < 4 || in.MoveToDataStart("pts") == nullptr) {
        ThrowDamaged();
      }
      // The four bytes of the count are not available for points: an item of 100 bytes has room
      // for 96 / 16 = 6.
      room = static_cast<unsigned long>(size) - 4;
      havePoints = true;
    }
  } else {
    room = in.CountEntries();
    if (room < 4) {
      ThrowDamaged();
    }
    room -= 4;
    havePoints = true;
  }
  if (havePoints) {
    std::uint32_t count = 0;
    in.Stream.Read(&count);
    // A count read from outside sizes nothing until the item is known to
    // hold that many points.
    if (static_cast<unsigned long long>(count) * kStoredPointBytes > room) {
      ThrowDamaged();
    }
    // Points are collected apart and assigned after the loop, so an exception while reading leaves
    // the old ones in place.
    TSlotArray<TEnvelopePoint> points;
    points.Reserve(static_cast<int>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
      TEnvelopePoint p{};
      std::uint32_t bits = 0;
      in.Stream.Read(&p.Position);
      in.Stream.Read(&bits);
      in.Stream.Read(&p.Flags);
      std::memcpy(&p.Level, &bits, sizeof bits);
      points.Append(p);
    }
    Points = points;
  }
  Kind = in.GetValue(static_cast<std::int32_t>(0), "fn");
  // The flags are stored whole, so a selection saved with them is dropped here.
  SelectAll(false);
  if (!noBuild) {
    BuildSegments();
  }
  // This comes after BuildSegments, so the stored value also replaces the kEnvCurvedSegments bit
  // just computed.
  DisplayFlags = in.GetValue(static_cast<std::int32_t>(1), "fla");
  return true;
}

// --- Default shapes ------------------------------------------------------------

void TEnvelope::MakeLevel(double last) {
  Points.Clear();
  Points.Append({0.0, 1.0f, 0x10043, 0, 0.0f});
  Points.Append({last, 1.0f, 0x10045, 0, 0.0f});
  BuildSegments();
}

// Builds four points: start, end of the fade-in, start of the fade-out and end. last is the
// position of the last sample, so the length is last + 1. Below 40 samples the fades shrink to
// nothing unless force is set; Kind is left to the caller.
void TEnvelope::MakeFade(double last, int fadeLength, bool force) {
  long long const n = static_cast<long long>(last) + 1;
  if (fadeLength != 0 && (n >= 40 || force)) {
    // A fade of exactly half an even length would put the fade-in junction
    // after the fade-out junction: it takes one sample less, as a longer one does.
    if (fadeLength > n / 2 || (n % 2 == 0 && fadeLength == n / 2)) {
      // With last = 99 the length is 100, and a fade of 50 would put the junctions at 50 and 49.
      // It becomes 49, which puts them at 49 and 50. The lower bound of 0 matters for a length of
      // 1, where n / 2 - 1 is negative.
      fadeLength = static_cast<int>(std::max<long long>(0, n / 2 - 1));
    }
  } else if (n < 40 && !force) {
    fadeLength = 0;
  }
  Points.Clear();
  Points.Append({0.0, 0.0f, 0x80C2, 0, 0.0f});
  Points.Append({static_cast<double>(fadeLength), 1.0f, 0x10027, 0, 0.0f});
  Points.Append({last - fadeLength, 1.0f, 0x20027, 0, 0.0f});
  Points.Append({last, 0.0f, 0x200C4, 0, 0.0f});
  BuildSegments();
}

// --- Queries ---------------------------------------------------------------------

int TEnvelope::FindJunctionIndex(bool fromEnd) const {
  int const n = Points.Count();
  if (fromEnd) {
    for (int i = n - 2; i >= 1; --i) {
      if (IsJunction(Points[i])) {
        return i;
      }
    }
  } else {
    for (int i = 1; i < n; ++i) {
      if (IsJunction(Points[i])) {
        return i;
      }
    }
  }
  return -1;
}

TEnvelopePoint* TEnvelope::FindJunction(bool fromEnd) {
  int const i = FindJunctionIndex(fromEnd);
  return i < 0 ? nullptr : &Points[i];
}

// Finds the section that holds the point at index. An envelope that is not a fade counts as one
// section. For a fade the result tells whether the section's last point ends it without starting
// another, which is false at a junction.
bool TEnvelope::GetSectionBounds(int index, int* first, int* last) const {
  int const n = Points.Count();
  if (!IsFadeKind()) {
    *first = 0;
    *last = n - 1;
    return true;
  }
  int f = index;
  while (f > 0 && !(Points[f].Flags & kEnvSectionStart)) {
    --f;
  }
  // The search for the end starts one point further on, so that a junction selects the section it
  // starts. In a four-point fade index 1 gives 1 to 2.
  int l = index < n - 1 ? index + 1 : index;
  while (l < n - 1 && !(Points[l].Flags & kEnvSectionEnd)) {
    ++l;
  }
  *first = f;
  *last = l;
  return l >= 0 && l < n && (Points[l].Flags & kEnvJunction) == kEnvSectionEnd;
}

std::uint32_t TEnvelope::GetFadeInLaw() const {
  return Points.Count() > 0 ? Points[0].Flags & kEnvLawBits : 0;
}

// The law of a section is kept at its first point, so the fade-out law is that of the last
// junction.
std::uint32_t TEnvelope::GetFadeOutLaw() const {
  int const j = FindJunctionIndex(true);
  return j < 0 ? 0 : Points[j].Flags & kEnvLawBits;
}

bool TEnvelope::StartsFadeIn() const {
  return Points.Count() > 0 && (Points[0].Flags & kEnvFadeInGroup);
}
bool TEnvelope::StartsLevel() const {
  return Points.Count() > 0 && (Points[0].Flags & kEnvLevelGroup);
}
bool TEnvelope::StartsFadeOut() const {
  return Points.Count() > 0 && (Points[0].Flags & kEnvFadeOutGroup);
}

bool TEnvelope::HasBareFadeIn() const {
  return IsFadeKind() && FindJunctionIndex(false) == 1;
}

// The count has to be checked: with a single point FindJunctionIndex gives -1, which would equal
// Count() - 2.
bool TEnvelope::HasBareFadeOut() const {
  return IsFadeKind() && Points.Count() >= 2 && FindJunctionIndex(true) == Points.Count() - 2;
}

// The code holds one kind in each 16-bit half, and a fade in either half is enough.
bool TEnvelope::IsFadeKind() const {
  return (Kind & 0xFFFF) == 2 || ((Kind >> 16) & 0xFFFF) == 2;
}

bool TEnvelope::IsFlatUnity() const {
  return !IsFadeKind() && Points.Count() == 2 && Points[0].Level == 1.0f && Points[1].Level == 1.0f;
}

// True if exactly one half of Kind is set. firstChannel is filled in even when the result is
// false.
bool TEnvelope::IsSingleChannel(bool* firstChannel) const {
  std::int32_t lower = 0;
  std::int32_t upper = 0;
  SplitKind(Kind, &lower, &upper);
  if (firstChannel) {
    *firstChannel = lower != 0;
  }
  return (lower == 0) != (upper == 0);
}

int TEnvelope::CountSelected(bool excludeJunctions) const {
  int count = 0;
  for (int i = 0; i < Points.Count(); ++i) {
    if ((Points[i].Flags & kEnvSelected) && !(excludeJunctions && IsJunction(Points[i]))) {
      ++count;
    }
  }
  return count;
}

// Flag bits outside kEnvCompareMask are ignored, as are DisplayFlags and Segments.
bool TEnvelope::IsEqual(TEnvelope const& other) const {
  if (Kind != other.Kind || Points.Count() != other.Points.Count()) {
    return false;
  }
  for (int i = 0; i < Points.Count(); ++i) {
    TEnvelopePoint const& a = Points[i];
    TEnvelopePoint const& b = other.Points[i];
    if (a.Position != b.Position || a.Level != b.Level ||
        (a.Flags & kEnvCompareMask) != (b.Flags & kEnvCompareMask)) {
      return false;
    }
  }
  return true;
}

// Interpolates straight between points whatever their law or spline flag, so it can differ from
// Segments on curves. It gives 0 before the first point or without points, and the last level from
// the last point on.
float TEnvelope::ValueAt(double position) const {
  int const n = Points.Count();
  // The last point at or before the position.
  int lo = 0;
  int hi = n;
  while (lo < hi) {
    // The search ends behind the last point that is not after the position. With points at 0, 10,
    // 10 and 20 the position 10 finds the second 10, so a vertical step yields its later level.
    int const mid = (lo + hi) / 2;
    if (Points[mid].Position <= position) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  int const i = lo - 1;
  if (i < 0) {
    return 0.0f;
  }
  if (i == n - 1) {
    return Points[i].Level;
  }
  TEnvelopePoint const& a = Points[i];
  TEnvelopePoint const& b = Points[i + 1];
  if (a.Position == b.Position) {
    return b.Level;
  }
  return static_cast<float>(a.Level + (b.Level - a.Level) * (position - a.Position) /
                                          (b.Position - a.Position));
}

// Both fades have no length and the middle is at unity, so the outer points have no effect on the
// sound; BuildSegments leaves them out. Their levels are not looked at.
bool IsNeutralFadeEnvelope(TEnvelope const& e) {
  return e.IsFadeKind() && e.Points.Count() == 4 && e.Points[1].Position == e.Points[0].Position &&
         e.Points[2].Position == e.Points[3].Position && e.Points[1].Level == 1.0f &&
         e.Points[2].Level == 1.0f;
}

bool IsEnvelopeGroupShown(TEnvelope const& envelope, TEnvelopePoint const& point) {
  if (point.Flags & kEnvFadeInGroup) {
    return !(envelope.DisplayFlags & kEnvFadeInShaped);
  }
  if (point.Flags & kEnvFadeOutGroup) {
    return !(envelope.DisplayFlags & kEnvFadeOutShaped);
  }
  return !(envelope.DisplayFlags & kEnvLevelHidden);
}

// Points with neither handle nor junction bits follow different rules: without kEnvHandle a point
// is never shown, and one without junction bits follows its group. A full junction stays visible
// when the level group is hidden.
bool IsEnvelopePointShown(TEnvelope const& envelope, TEnvelopePoint const& point) {
  if (!(point.Flags & kEnvHandle)) {
    return false;
  }
  if (!(point.Flags & kEnvJunction)) {
    return IsEnvelopeGroupShown(envelope, point);
  }
  bool const hidden = (envelope.DisplayFlags & kEnvLevelHidden) && !IsJunction(point) &&
                      (point.Flags & kEnvLevelGroup);
  return !hidden;
}

int ComparePointPosition(TEnvelopePoint const& a, TEnvelopePoint const& b) {
  if (a.Position == b.Position) {
    return 0;
  }
  return a.Position < b.Position ? -1 : 1;
}

// --- Kind and law codes ------------------------------------------------------------

void SplitKind(std::int32_t code, std::int32_t* lower, std::int32_t* upper) {
  *lower = code & 0xFFFF;
  *upper = static_cast<std::int32_t>(static_cast<std::uint32_t>(code) & 0xFFFF0000u);
}

// The lower half wins if both are set: 0x00000002 and 0x00020000 both become 0x00020002.
std::int32_t BothChannelsKind(std::int32_t code) {
  std::uint32_t const lower = static_cast<std::uint32_t>(code) & 0xFFFF;
  std::uint32_t const upper = static_cast<std::uint32_t>(code) & 0xFFFF0000u;
  return static_cast<std::int32_t>(lower != 0 ? lower * 0x10001u : upper | (upper >> 16));
}

// Moves the kind to the other half, so 0x00000002 becomes 0x00020000 and back. If both halves are
// set, the upper one is dropped.
std::int32_t OtherChannelKind(std::int32_t code) {
  std::uint32_t const lower = static_cast<std::uint32_t>(code) & 0xFFFF;
  std::uint32_t const upper = static_cast<std::uint32_t>(code) & 0xFFFF0000u;
  return static_cast<std::int32_t>(lower != 0 ? lower << 16 : upper >> 16);
}

// These three mixes compute the plain law again: 1 - (1 - x) is x, the root of 1 - cos² is the
// sine, and the root of 1 - (1 - x) is the square root of x. Reducing them gives equal curves one
// code.
std::uint32_t NormalizeCurveLaw(std::uint32_t law) {
  if (law == (kLawLinear | kMixConstantGain) || law == (kLawQuarterSine | kMixConstantPower) ||
      law == (kLawSquareRoot | kMixConstantPower)) {
    return law & kEnvLawKind;
  }
  return law;
}

// Switches between a law and its crossfade partner: a code with mix bits loses them, and a plain
// one gains those of the type. Linear, quarter sine and square root stay as they are, since they
// already are their own partners.
std::uint32_t DeriveCrossfadeLaw(std::uint32_t law, int type) {
  if (law == 0) {
    return 0;
  }
  if (law & kEnvLawMix) {
    return law & ~kEnvLawMix;
  }
  if (law == kLawLinear || law == kLawQuarterSine || law == kLawSquareRoot) {
    return law;
  }
  return law | (type == 1 ? kMixConstantGain : type == 2 ? kMixConstantPower : kMixMean);
}

double EvaluateCurveLaw(std::uint32_t code, double x) {
  std::uint32_t const law = code & kEnvLawKind;
  std::uint32_t const mix = code & kEnvLawMix;
  double value = 0;
  if (mix == 0) {
    value = LawValue(law, x);
  } else {
    // g is the falling side of the crossfade. Constant gain makes the sum with it 1, constant
    // power the sum of squares. For the square law at x = 0.5, g is 0.25, so gain gives 0.75,
    // power about 0.968 and the mean about 0.859.
    double const g = LawComplement(law, x);
    double const power = std::sqrt(std::max(0.0, 1 - g * g));
    value = mix == kMixConstantPower  ? power
            : mix == kMixConstantGain ? 1 - g
                                      : (1 - g + power) / 2;
  }
  return std::clamp(value, 0.0, 1.0);
}

std::array<float, 61> GetCurveLawTable(std::uint32_t code) {
  std::vector<TLawEntry>& cache = LawCache();
  for (std::size_t i = 0; i < cache.size(); ++i) {
    if (cache[i].Code == code) {
      // Moves the entry found to the front and the ones before it back by one: a hit on C in A B C
      // D gives C A B D.
      std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(i),
                  cache.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return cache.front().Table;
    }
  }
  TLawEntry entry{code, {}};
  entry.Table[0] = 0.0f;
  double x = 0;
  for (int k = 1; k < 60; ++k) {
    x += 1.0 / 60;
    entry.Table[static_cast<std::size_t>(k)] = static_cast<float>(EvaluateCurveLaw(code, x));
  }
  // Both ends are set outright, so rounding in the sum of steps cannot keep a curve from reaching
  // 1.
  entry.Table[60] = 1.0f;
  if (static_cast<int>(cache.size()) < kLawCacheSize) {
    cache.push_back(entry);
  } else {
    // The last entry is the one unused for longest. It is overwritten, and the rotation below
    // brings the new one to the front.
    cache.back() = entry;
  }
  std::rotate(cache.begin(), cache.end() - 1, cache.end());
  return cache.front().Table;
}

std::vector<std::uint32_t> GetCurveLawCacheCodes() {
  std::vector<std::uint32_t> codes;
  for (TLawEntry const& e : LawCache()) {
    codes.push_back(e.Code);
  }
  return codes;
}

void ClearCurveLawCache() {
  LawCache().clear();
}

// --- Segment table ---------------------------------------------------------------

void TEnvelope::BuildSegments() {
  Segments.Clear();
  DisplayFlags &= ~kEnvCurvedSegments;
  bool const neutral = IsNeutralFadeEnvelope(*this);
  int const n = Points.Count();
  std::int32_t last = -1;
  auto emit = [this](std::int32_t position, float value) { Segments.Append({position, value}); };
  auto emitPoint = [&](int k) { emit(Whole(Points[k].Position), Points[k].Level); };
  int i = 0;
  while (i < n) {
    if (i == n - 1) {
      emitPoint(i);
      break;
    }
    int e = i + 1;
    while (e < n - 1 && !(Points[e].Flags & kEnvSectionEnd)) {
      ++e;
    }
    // An open section ends at a junction. That point is left for the next section, which starts
    // with it; otherwise it would appear twice.
    bool const open = IsJunction(Points[e]);
    TEnvelopePoint const& p = Points[i];
    TEnvelopePoint const& q = Points[i + 1];
    if ((p.Flags & kEnvSpline) && e - i + 1 >= 3) {
      std::int32_t const endX = Whole(Points[e].Position);
      DisplayFlags |= kEnvCurvedSegments;
      // The neighbours are mirrored beyond both ends, which makes the spline pass through the end
      // points: (2p - q) / 6 + 4p / 6 + q / 6 is p. Points in between only attract the curve. The
      // cap keeps the mirrored position within what Whole can convert.
      double const afterX = std::min(
          Points[e].Position + (Points[e].Position - Points[e - 1].Position), 2147483647.0);
      float const afterY = Points[e].Level + (Points[e].Level - Points[e - 1].Level);
      double const beforeX = p.Position - (q.Position - p.Position);
      float const beforeY = p.Level - (q.Level - p.Level);
      if (Whole(p.Position) > last || (p.Flags & kEnvHandle)) {
        emitPoint(i);
      }
      TSplineBasis const& basis = SplineBasis();
      for (int s = i; s <= e; ++s) {
        double cx[4];
        float cy[4];
        for (int c = 0; c < 4; ++c) {
          int const k = std::clamp(s - 2 + c, i, e);
          cx[c] = Points[k].Position;
          cy[c] = Points[k].Level;
        }
        if (s == i) {
          cx[0] = cx[1] = beforeX;
          cy[0] = cy[1] = beforeY;
        } else if (s == i + 1) {
          cx[0] = beforeX;
          cy[0] = beforeY;
        }
        if (s == e) {
          cx[3] = afterX;
          cy[3] = afterY;
        }
        for (int r = 0; r < 20; ++r) {
          float const* w = basis.W[r];
          double x = 0;
          float y = 0;
          for (int c = 0; c < 4; ++c) {
            x += w[c] * cx[c];
            y += w[c] * cy[c];
          }
          std::int32_t const ix = Whole(x);
          if (ix > endX) {
            continue;
          }
          if (r < 19) {
            if (ix > last) {
              emit(ix, y);
            }
          } else if (!(s == e && open)) {
            bool const exceeded = ix > last;
            last = ix;
            if (exceeded || (Points[s].Flags & kEnvHandle)) {
              emit(ix, y);
            }
          }
        }
      }
      if (!open) {
        TEnvelopePoint const& final = Points[n - 1];
        if (Whole(final.Position) > last || (final.Flags & kEnvHandle)) {
          emitPoint(n - 1);
        }
        // The sampled end carries rounding from the weights, so the last entry is set to the exact
        // final point.
        if (Segments.Count() > 0) {
          Segments[Segments.Count() - 1] = {Whole(final.Position), final.Level};
        }
      }
      i = open ? e : e + 1;
      continue;
    }
    // Without a law, a length or a difference in level there is nothing to bend, and the section's
    // points are copied as they are.
    if (!(p.Flags & kEnvLawBits) || Whole(q.Position) - Whole(p.Position) == 0 ||
        q.Level - p.Level == 0) {
      int from = i;
      int to = open ? e - 1 : e;
      // In a neutral fade with junctions at 1 and 2, the first pass writes nothing, the second
      // writes point 1 and the third point 2. Setting i to 4 then skips point 3, which leaves a
      // flat line.
      if (neutral && from == 0) {
        from = 1;
      }
      if (neutral && i == 2) {
        --to;
      }
      for (int k = from; k <= to; ++k) {
        emitPoint(k);
        last = Whole(Points[k].Position);
      }
      i = to + 1;
      if (neutral && i == 3) {
        i = 4;
      }
      continue;
    }
    DisplayFlags |= kEnvCurvedSegments;
    emitPoint(i);
    last = Whole(p.Position);
    std::array<float, 61> const table = GetCurveLawTable(p.Flags & kEnvLawBits);
    float const dy = std::fabs(q.Level - p.Level);
    // A falling stretch reads the table from its end: k = 1 takes entry 59.
    bool const rising = q.Level > p.Level;
    double const step = static_cast<double>(Whole(q.Position - p.Position)) / 60;
    double x = p.Position;
    for (int k = 1; k < 60; ++k) {
      x += step;
      std::int32_t const ix = Whole(x);
      // Short stretches have fewer positions than steps. A length of 30 gives a step of 0.5, so
      // every second k repeats a position and is skipped, leaving 1 to 29.
      if (ix != last) {
        emit(ix, dy * table[static_cast<std::size_t>(rising ? k : 60 - k)]);
        last = ix;
      }
    }
    // At a closed end the curve's end point is written here and passed over; at an open one the
    // next round starts with it.
    if (!open) {
      emitPoint(i + 1);
      last = Whole(q.Position);
      i += 2;
    } else {
      i += 1;
    }
  }
}
