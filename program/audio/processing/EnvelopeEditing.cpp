/*
 * Edits the breakpoint curve of an envelope and refits it when the audio length changes. Points
 * stay sorted by position, which the binary searches rely on, and in a fade envelope two junctions
 * split them into fade-in, level stretch and fade-out. Reshaping takes two steps: SectionTemplate
 * copies a section into a 0..1 form, and ReplaceSection maps such a form onto the current ends of
 * a section; OpenFadeIn, OpenFadeOut and SetLength build on that pair. Inserting or removing
 * points makes indices stale, so junctions are looked up again afterwards. Segments is derived
 * from Points and lags behind an edit until BuildSegments runs.
 */
#include "program/audio/processing/Envelope.h"

#include <algorithm>
#include <cmath>

namespace {

// Both bits must be set: a junction closes one section and opens the next. A point with just one
// of them is an outer end of a section.
bool IsJunction(TEnvelopePoint const& p) {
  return (p.Flags & kEnvJunction) == kEnvJunction;
}

// Here either bit disqualifies the point, so junctions and section ends are not level points. That
// lets bulk removals of level points leave the skeleton of the envelope standing.
bool IsLevelPoint(TEnvelopePoint const& p) {
  return (p.Flags & kEnvLevelGroup) && !(p.Flags & kEnvJunction);
}

// Truncates toward zero, so 41.9 gives sample 41.
std::int32_t Whole(double position) {
  return static_cast<std::int32_t>(position);
}

float ClampLevel(float level) {
  return std::clamp(level, 0.0f, 2.0f);
}

// The last point at or before the position, or -1.
int PointAtOrBefore(TSlotArray<TEnvelopePoint> const& points, double position) {
  // Upper-bound search: lo ends on the first point past the position, and the one before it is the
  // answer. With points at 0, 10 and 20, position 10 gives index 1, and a position below 0 gives
  // -1.
  int lo = 0;
  int hi = points.Count();
  while (lo < hi) {
    int const mid = (lo + hi) / 2;
    if (points[mid].Position <= position) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo - 1;
}

// A linear fade with one-sample fades, whose sections serve as templates.
TEnvelope ScratchFade() {
  TEnvelope scratch;
  scratch.Kind = 0x20002;
  scratch.MakeFade(3, 1, true);
  return scratch;
}

} // namespace

// Lower-bound search for the first segment at or after the position, -1 when there is none. With
// segments at 0, 10 and 20, position 10 gives 1, 11 gives 2 and 21 gives -1. Callers that
// interpolate need a result above 0, since they also read the entry before it.
int FindSegmentIndex(TSlotArray<TEnvelopeSegment> const& segments, double position) {
  int lo = 0;
  int hi = segments.Count();
  while (lo < hi) {
    int const mid = (lo + hi) / 2;
    if (segments[mid].Position < position) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < segments.Count() ? lo : -1;
}

// Same search as FindSegmentIndex, over the points. The result doubles as the insertion index that
// keeps the points sorted; 0 means nothing lies before the position.
int FindPointIndex(TSlotArray<TEnvelopePoint> const& points, double position) {
  int lo = 0;
  int hi = points.Count();
  while (lo < hi) {
    int const mid = (lo + hi) / 2;
    if (points[mid].Position < position) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < points.Count() ? lo : -1;
}

// True when the points on both sides of the position carry the ramp mark, that is on the lowered
// floor between two ramps. With marked points at 200 and 500, positions 200 to 499 qualify; 500
// does so only if the point after it is marked too.
bool IsInsideRamp(TEnvelope const& envelope, double position) {
  int const i = PointAtOrBefore(envelope.Points, position);
  return i >= 0 && i < envelope.Points.Count() - 1 && (envelope.Points[i].Flags & kEnvRampPoint) &&
         (envelope.Points[i + 1].Flags & kEnvRampPoint);
}

// --- Sections ----------------------------------------------------------------------

TEnvelope TEnvelope::SectionTemplate(TEnvelope const& source, int index) {
  TEnvelope templ;
  templ.Kind = source.Kind;
  templ.DisplayFlags = source.DisplayFlags;
  // An invalid index, a section of zero length or a fade whose full level is zero yields a
  // template without points. ReplaceSection ignores such a template and MapOrNeutral takes it as
  // the sign to fall back.
  if (index < 0 || index >= source.Points.Count()) {
    return templ;
  }
  int first = 0;
  int last = 0;
  source.GetSectionBounds(index, &first, &last);
  TEnvelopePoint const& a = source.Points[first];
  TEnvelopePoint const& b = source.Points[last];
  double const span = b.Position - a.Position;
  if (span == 0) {
    return templ;
  }
  float reference = 1.0f;
  bool fade = false;
  // Fade levels are stored relative to the loud end, which is the last point of a fade-in and the
  // first of a fade-out. A fade-in rising to 0.8 with a point at 0.4 stores 1.0 and 0.5. Level
  // sections keep their absolute levels.
  if (a.Flags & kEnvFadeInGroup) {
    reference = b.Level;
    fade = true;
  } else if (a.Flags & kEnvFadeOutGroup) {
    reference = a.Level;
    fade = true;
  }
  if (fade && reference == 0) {
    return templ;
  }
  for (int k = first; k <= last; ++k) {
    TEnvelopePoint p = source.Points[k];
    // Positions become fractions of the section: in a section from 100 to 500, a point at 200 is
    // stored as 0.25.
    p.Position = (p.Position - a.Position) / span;
    if (fade) {
      p.Level /= reference;
    }
    templ.Points.Append(p);
  }
  return templ;
}

// Puts the template in place of the section around index, keeping the section's end positions. A
// fade template is also fitted to both end levels, while a level template is shifted to start at
// the old first level and may end elsewhere. The index of later points changes with the template's
// point count.
void TEnvelope::ReplaceSection(int index, TEnvelope const& templ, bool rebuild,
                               bool keepDisplayFlags) {
  if (templ.Points.Count() < 2 || index < 0 || index >= Points.Count()) {
    return;
  }
  int first = 0;
  int last = 0;
  GetSectionBounds(index, &first, &last);
  std::uint32_t const templFlags = templ.Points[0].Flags;
  bool const fadeTemplate = (templFlags & (kEnvFadeInGroup | kEnvFadeOutGroup)) != 0;
  // The group of the template's first point decides which display flag is affected: the shaped
  // mark of its fade, or the hidden mark of the level stretch.
  std::int32_t const bit = (templFlags & kEnvFadeInGroup)    ? kEnvFadeInShaped
                           : (templFlags & kEnvFadeOutGroup) ? kEnvFadeOutShaped
                                                             : kEnvLevelHidden;
  DisplayFlags &= ~bit;
  if (!keepDisplayFlags) {
    DisplayFlags |= templ.DisplayFlags & bit;
  }
  // The ends are read before the old points are removed, because the new ones are scaled back onto
  // these values below.
  double const firstPosition = Points[first].Position;
  double const lastPosition = Points[last].Position;
  float const firstLevel = Points[first].Level;
  float const lastLevel = Points[last].Level;
  std::uint32_t const lastFlags = Points[last].Flags;
  double const span = lastPosition - firstPosition;
  // Both ends share one position, so no shape can be mapped. The inner points go and the two ends
  // stay, which keeps a collapsed section down to its skeleton.
  if (span == 0) {
    if (last - first > 1) {
      Points.Remove(first + 1, last - first - 1);
    }
    return;
  }
  Points.Remove(first, last - first + 1);
  int const count = templ.Points.Count();
  for (int k = 0; k < count; ++k) {
    Points.Insert(first + k, templ.Points[k]);
  }
  int const newLast = first + count - 1;
  if (!fadeTemplate) {
    // The first point of a level section gets its fixed role again. In a fade envelope 0x10027
    // makes it a junction with its level pinned (0x20) but free to move; otherwise 0x10043 makes
    // it a section start pinned in position (0x40) with a free level.
    std::uint32_t& f = Points[first].Flags;
    f = (f & ~std::uint32_t(0x1 | 0x2 | 0x4 | 0x20 | 0x40 | 0x10000)) |
        (IsFadeKind() ? 0x10027u : 0x10043u);
  }
  // The last point also opens the following section, so its old flags, including the law or spline
  // of the next stretch, must outlive the template's.
  Points[newLast].Flags = lastFlags;
  for (int k = first; k <= newLast; ++k) {
    Points[k].Position = span * Points[k].Position + firstPosition;
  }
  // The ends are written back exactly, so that rounding in the scaling above cannot open a gap to
  // the neighbouring sections.
  Points[first].Position = firstPosition;
  Points[newLast].Position = lastPosition;
  if (fadeTemplate) {
    // Relative fade levels are scaled by the height between the two ends: for a fade from 0 to
    // 0.8, a template level of 0.5 becomes 0.4. The end levels are then restored exactly.
    float const height = std::fabs(lastLevel - firstLevel);
    for (int k = first; k <= newLast; ++k) {
      Points[k].Level = ClampLevel(height * Points[k].Level);
    }
    Points[first].Level = firstLevel;
    Points[newLast].Level = lastLevel;
  } else {
    float const offset = firstLevel - templ.Points[0].Level;
    for (int k = first; k <= newLast; ++k) {
      Points[k].Level = ClampLevel(Points[k].Level + offset);
    }
    float const templLast = templ.Points[count - 1].Level;
    if (IsFadeKind() && templLast != 0) {
      float const ratio = Points[newLast].Level / templLast;
      for (int k = newLast + 1; k < Points.Count(); ++k) {
        Points[k].Level *= ratio;
      }
    }
  }
  if (rebuild) {
    BuildSegments();
  }
}

// --- Points ----------------------------------------------------------------------

bool TEnvelope::InsertPointOnCurve(double position, float level) {
  int const s = FindSegmentIndex(Segments, position);
  if (s <= 0) {
    return false;
  }
  int const i = FindPointIndex(Points, position);
  if (i <= 0 || static_cast<double>(Whole(Points[i].Position)) == position) {
    return false;
  }
  // Linear interpolation between the two neighbouring segments: with (100, 0.5) and (200, 1.0),
  // position 150 gives 0.75. Two segments at one position would divide by zero, so the later value
  // is taken.
  if (level < 0) {
    TEnvelopeSegment const& a = Segments[s - 1];
    TEnvelopeSegment const& b = Segments[s];
    level = a.Position == b.Position
                ? b.Value
                : static_cast<float>(a.Value + (b.Value - a.Value) * (position - a.Position) /
                                                   (b.Position - a.Position));
    level = ClampLevel(level);
  }
  TEnvelopePoint& previous = Points[i - 1];
  // A law shapes only the stretch from its point to the next one.
  if (previous.Flags & kEnvLawBits) {
    previous.Flags &= ~(kEnvLawBits | kEnvSpline);
  }
  // The mask 0x3C000 passes on the group and spline bits, so the new point belongs to the section
  // it splits. The record is built before Insert runs, so previous is read before the slots shift.
  Points.Insert(i, {position, level, (previous.Flags & 0x3C000) | kEnvHandle, 0, 0.0f});
  BuildSegments();
  return true;
}

// Low-level insert for the range operations: the point joins the level group as a handle, whatever
// section it falls in. Positions at or before the first point, past the last or already taken are
// silently skipped, and the segment table is left to the caller.
void TEnvelope::InsertPoint(double position, float level, std::uint32_t extraFlags,
                            std::int32_t tag) {
  int const i = FindPointIndex(Points, position);
  if (i <= 0 || static_cast<double>(Whole(Points[i].Position)) == position) {
    return;
  }
  if (level < 0) {
    level = ValueAt(position);
  }
  Points.Insert(i, {position, level, extraFlags | 0x10001, tag, 0.0f});
}

// An index out of range is ignored. Unlike DeleteSelected, this does not spare section ends.
void TEnvelope::DeletePoint(int index) {
  if (index >= 0 && index < Points.Count()) {
    Points.Remove(index);
    BuildSegments();
  }
}

bool TEnvelope::DeleteSelected() {
  bool any = false;
  // Runs backwards so that a removal does not shift the indices still to be visited. Points with
  // either junction bit stay even when selected, since the sections hang on them.
  for (int k = Points.Count() - 1; k >= 0; --k) {
    if ((Points[k].Flags & kEnvSelected) && !(Points[k].Flags & kEnvJunction)) {
      Points.Remove(k);
      any = true;
    }
  }
  BuildSegments();
  return any;
}

// Returns whether a selection mark changed, so a repeated call gives false. The segment table is
// not touched.
bool TEnvelope::SelectAll(bool select) {
  bool changed = false;
  for (int k = 0; k < Points.Count(); ++k) {
    std::uint32_t const flags =
        select ? Points[k].Flags | kEnvSelected : Points[k].Flags & ~kEnvSelected;
    changed = changed || flags != Points[k].Flags;
    Points[k].Flags = flags;
  }
  return changed;
}

// Both bounds are inclusive. An empty range is normal: for a fade without inner points the callers
// pass 1 and 0.
void TEnvelope::RemoveInnerPoints(int from, int to) {
  if (to >= from) {
    Points.Remove(from, to - from + 1);
  }
}

// --- Opening a fade from a partner's opposite fade ---------------------------------

void TEnvelope::OpenFadeIn(TEnvelope const* partner, int crossType) {
  std::uint32_t const law =
      partner != nullptr ? DeriveCrossfadeLaw(partner->GetFadeOutLaw(), crossType) : 0;
  if (law != 0) {
    // SectionTemplate reduces the section to 0..1, so the tiny length of the scratch fade does not
    // matter; it just carries the law into the new section.
    TEnvelope scratch = ScratchFade();
    scratch.SetFadeInLaw(law, true);
    ReplaceSection(0, SectionTemplate(scratch, 0), false, false);
    return;
  }
  int const j2 = partner != nullptr ? partner->FindJunctionIndex(true) : -1;
  int const n = partner != nullptr ? partner->Points.Count() : 0;
  // The minimum length keeps the division by span below meaningful.
  if (partner != nullptr && crossType != 0 && j2 >= 0 &&
      partner->Points[n - 1].Position - partner->Points[j2].Position > 0.0001) {
    double const from = partner->Points[j2].Position;
    double const span = partner->Points[n - 1].Position - from;
    TEnvelope templ;
    templ.Kind = Kind;
    templ.DisplayFlags = 0;
    for (int k = j2; k < n; ++k) {
      TEnvelopePoint const& p = partner->Points[k];
      std::uint32_t const flags = k == j2 ? 0x80C2u : k == n - 1 ? 0x10027u : 0x8001u;
      // Each level is complemented so the two curves add up to 1. With the partner's fade-out from
      // 800 to 1000, a point at 850 with level 0.75 becomes 0.25 at position 0.25. The spline bit
      // is carried over but law bits are not; the last point's flags are replaced in
      // ReplaceSection.
      templ.Points.Append(
          {(p.Position - from) / span, 1.0f - p.Level, flags | (p.Flags & kEnvSpline), 0, 0.0f});
    }
    ReplaceSection(0, templ, false, false);
  } else if (crossType == 1) {
    ReplaceSection(0, SectionTemplate(ScratchFade(), 0), false, false);
  }
}

// Counterpart of OpenFadeIn: the partner's fade-in supplies the law or the complemented points,
// and the section starts at this envelope's second junction. Without that junction nothing
// happens.
void TEnvelope::OpenFadeOut(TEnvelope const* partner, int crossType) {
  int const mine = FindJunctionIndex(true);
  if (mine < 0) {
    return;
  }
  std::uint32_t const law =
      partner != nullptr ? DeriveCrossfadeLaw(partner->GetFadeInLaw(), crossType) : 0;
  if (law != 0) {
    TEnvelope scratch = ScratchFade();
    scratch.SetFadeOutLaw(law, true);
    ReplaceSection(mine, SectionTemplate(scratch, scratch.FindJunctionIndex(true)), false, false);
    return;
  }
  int const j1 = partner != nullptr ? partner->FindJunctionIndex(false) : -1;
  if (partner != nullptr && crossType != 0 && j1 >= 0 &&
      partner->Points[j1].Position - partner->Points[0].Position > 0.0001) {
    double const from = partner->Points[0].Position;
    double const span = partner->Points[j1].Position - from;
    TEnvelope templ;
    templ.Kind = Kind;
    templ.DisplayFlags = 0;
    for (int k = 0; k <= j1; ++k) {
      TEnvelopePoint const& p = partner->Points[k];
      // The first record becomes the junction that opens the fade-out, so it carries both section
      // bits; the last one's flags give way to those of the existing end point.
      std::uint32_t const flags = k == 0 ? 0x20027u : k == j1 ? 0x200C4u : 0x20001u;
      templ.Points.Append(
          {(p.Position - from) / span, 1.0f - p.Level, flags | (p.Flags & kEnvSpline), 0, 0.0f});
    }
    ReplaceSection(mine, templ, false, false);
  } else if (crossType == 1) {
    TEnvelope const scratch = ScratchFade();
    ReplaceSection(mine, SectionTemplate(scratch, scratch.FindJunctionIndex(true)), false, false);
  }
}

// --- Moving --------------------------------------------------------------------------

void TEnvelope::RescaleFadeGroup(int junction, float ratio, bool remove) {
  bool const fadeIn = junction == FindJunctionIndex(false);
  std::uint32_t const group = fadeIn ? kEnvFadeInGroup : kEnvFadeOutGroup;
  if (remove) {
    if (fadeIn) {
      RemoveInnerPoints(1, junction - 1);
    } else {
      RemoveInnerPoints(junction + 1, Points.Count() - 2);
    }
    return;
  }
  for (int k = 0; k < Points.Count(); ++k) {
    if ((Points[k].Flags & group) && !IsJunction(Points[k])) {
      Points[k].Level *= ratio;
    }
  }
}

// Moves one point by dx and dy. A plain point stays between its neighbours, while a junction drags
// its fade along and pushes level points out of its way. True means the request was carried out,
// even if limits or pinned flags left the point where it was.
bool TEnvelope::MovePoint(double limit, int index, double dx, float dy, bool forceLevel,
                          TEnvelope const* partner, int crossType) {
  if ((dx == 0 && dy == 0) || index < 0 || index >= Points.Count()) {
    return false;
  }
  int const n = Points.Count();
  int moved = index;
  bool const junction = IsJunction(Points[index]);
  if (!junction) {
    // Neighbours keep a distance of at least one sample. With neighbours at 10 and 20 the point
    // can go from 11 to 19; at 10 and 11 there is no room and the move is refused.
    double const lower = index == 0 ? 0.0 : Points[index - 1].Position + 1;
    double const upper = index == n - 1 ? limit : Points[index + 1].Position - 1;
    if (upper < lower) {
      return false;
    }
    if (!(Points[index].Flags & kEnvPositionFixed)) {
      Points[index].Position = std::clamp(Points[index].Position + dx, lower, upper);
    }
  } else if (Points[index].Flags & kEnvLevelGroup) {
    // A junction in the level group is the end of the fade-in. It may go down to 0, which means no
    // fade-in, and up to one sample before the second junction.
    int const j2 = FindJunctionIndex(true);
    double const maximum = Points[j2].Position - 1;
    if (maximum <= 0) {
      return false;
    }
    double const old = Points[index].Position;
    double const now = std::clamp(old + dx, 0.0, maximum);
    Points[index].Position = now;
    if (now > 0) {
      // Level points the junction has overtaken are removed, or the points would no longer be
      // sorted.
      for (int k = FindJunctionIndex(true) - 1; k > index; --k) {
        if (Points[k].Position <= now) {
          Points.Remove(k);
        }
      }
      // The fade had no length before, so there is nothing to stretch and its shape must come from
      // the partner. Otherwise the inner points scale with the junction: moving it from 100 to 150
      // takes a point at 40 to 60.
      if (old == 0) {
        OpenFadeIn(partner, crossType);
      } else if (old > 0.000001) {
        int const j1 = FindJunctionIndex(false);
        for (int k = 1; k < j1; ++k) {
          Points[k].Position = std::min(Points[k].Position * now / old, maximum);
        }
      }
    } else {
      RemoveInnerPoints(1, index - 1);
    }
    // Removals and templates may have shifted the junction, so its index is looked up again before
    // the level is changed.
    moved = FindJunctionIndex(false);
  } else {
    // The other junction starts the fade-out, whose length is measured back from limit. It must
    // stay at least one sample after the first junction and may reach limit, which means no
    // fade-out.
    int const j1 = FindJunctionIndex(false);
    double const minimum = Points[j1].Position + 1;
    if (minimum >= limit) {
      return false;
    }
    double const oldLength = limit - Points[index].Position;
    double const now = std::clamp(Points[index].Position + dx, minimum, limit);
    double const newLength = limit - now;
    Points[index].Position = now;
    if (newLength > 0) {
      int j2 = index;
      for (int k = j2 - 1; k > FindJunctionIndex(false); --k) {
        if (Points[k].Position >= now) {
          Points.Remove(k);
          --j2;
        }
      }
      if (oldLength == 0) {
        OpenFadeOut(partner, crossType);
      } else if (oldLength > 0.000001) {
        j2 = FindJunctionIndex(true);
        for (int k = j2 + 1; k < Points.Count() - 1; ++k) {
          // Scales the distance to the end instead of the position. With limit 1000 and the
          // junction going from 800 to 900, the length halves and a point at 900 lands on 950. The
          // clamp against the previous point keeps the order despite rounding.
          double const p = limit - (limit - Points[k].Position) * newLength / oldLength;
          Points[k].Position = std::min(std::max(p, Points[k - 1].Position), limit);
        }
      }
    } else {
      RemoveInnerPoints(index + 1, Points.Count() - 2);
    }
    moved = FindJunctionIndex(true);
  }
  if (moved >= 0 && (!(Points[moved].Flags & kEnvLevelFixed) || forceLevel)) {
    float const old = Points[moved].Level;
    float const now = ClampLevel(old + dy);
    Points[moved].Level = now;
    if (junction) {
      // A ratio exists only if the old level is not close to zero and the new one is not zero:
      // from 0.5 to 1.0 the fade's inner levels double. Otherwise the inner points are dropped and
      // the fade runs straight between its ends.
      if (now != 0 && old > 0.0001f) {
        RescaleFadeGroup(moved, now / old, false);
      } else {
        RescaleFadeGroup(moved, 0, true);
      }
    }
  }
  BuildSegments();
  return true;
}

// Moves the selected points as one rigid block: the loop first cuts dx down to what every selected
// point allows, then one common step is applied. In a fade envelope the first and last point stay
// put.
bool TEnvelope::MoveSelected(double limit, double dx, float dy) {
  int const n = Points.Count();
  if ((dx == 0 && dy == 0) || n == 0) {
    return false;
  }
  if ((Points[0].Flags & kEnvSelected) && dx < 0) {
    dx = 0;
  }
  if ((Points[n - 1].Flags & kEnvSelected) && dx > 0) {
    dx = 0;
  }
  bool const fade = IsFadeKind();
  if (fade && n < 3) {
    return false;
  }
  int const from = fade ? 1 : 0;
  int const to = fade ? n - 2 : n - 1;
  auto selected = [this](int k) { return (Points[k].Flags & kEnvSelected) != 0; };
  for (int k = from; k <= to && dx != 0; ++k) {
    if (!selected(k)) {
      continue;
    }
    double const position = Points[k].Position;
    std::int32_t const target = Whole(position + dx);
    if (dx < 0) {
      // Unselected neighbours alone are obstacles, since selected ones move along. With a selected
      // point at 50, an unselected one at 40 and dx = -20, the target 30 is blocked and dx becomes
      // -9, landing on 41.
      if (k > 0 && !selected(k - 1) && Whole(Points[k - 1].Position) >= target) {
        dx = Whole(Points[k - 1].Position) + 1 - position;
      }
      if (k == from && Whole(position + dx) < 0) {
        dx = position == 0 ? 0 : 1 - position;
      }
    } else {
      if (k < n - 1 && !selected(k + 1) && target >= Whole(Points[k + 1].Position)) {
        dx = Whole(Points[k + 1].Position) - 1 - position;
      }
      if (k == to && position + dx > limit) {
        dx = position == limit ? 0 : limit - 1 - position;
      }
    }
  }
  // The obstacles may have used up the whole shift; without a level change nothing is left to do.
  if (dx == 0 && dy == 0) {
    return false;
  }
  for (int k = from; k <= to; ++k) {
    if (selected(k)) {
      Points[k].Position += dx;
      Points[k].Level = ClampLevel(Points[k].Level + dy);
    }
  }
  BuildSegments();
  return true;
}

void TEnvelope::ChangeLevels(float value, bool multiply) {
  bool const fade = IsFadeKind();
  int const j1 = FindJunctionIndex(false);
  int const j2 = FindJunctionIndex(true);
  // The old junction levels are needed after the pass, to work out by how much the fades must
  // follow.
  float const old1 = j1 >= 0 ? Points[j1].Level : 0;
  float const old2 = j2 >= 0 ? Points[j2].Level : 0;
  // Changes the level group and both junctions; the inner fade points follow later by ratio.
  // Returns whether a level really changed after clamping.
  auto pass = [&](bool skipZero) {
    bool changed = false;
    for (int k = 0; k < Points.Count(); ++k) {
      TEnvelopePoint& p = Points[k];
      if (!(p.Flags & kEnvLevelGroup) && !IsJunction(p)) {
        continue;
      }
      if (skipZero && p.Level == 0) {
        continue;
      }
      float const now = ClampLevel(multiply ? p.Level * value : p.Level + value);
      changed = changed || now != p.Level;
      p.Level = now;
    }
    return changed;
  };
  // In a fade envelope silent points stay silent at first: adding 0.25 to levels 0.5 and 0 gives
  // 0.75 and 0. Only when that pass changes nothing, for instance when the levels are zero
  // throughout, does a second one include them.
  if (!fade || !pass(true)) {
    pass(false);
  }
  // The fade-out must come first: dropping inner points of the fade-in would shift the second
  // junction and make j2 stale, while dropping points after j2 leaves j1 valid.
  if (fade && j1 >= 0 && j2 >= 0) {
    float const new2 = Points[j2].Level;
    if (old2 > 0.0001f && new2 != 0) {
      RescaleFadeGroup(j2, new2 / old2, false);
    } else {
      RescaleFadeGroup(j2, 0, true);
    }
    float const new1 = Points[j1].Level;
    if (old1 > 0.0001f && new1 != 0) {
      RescaleFadeGroup(j1, new1 / old1, false);
    } else {
      RescaleFadeGroup(j1, 0, true);
    }
  }
  for (int k = 0; k < Points.Count(); ++k) {
    Points[k].Level = ClampLevel(Points[k].Level);
  }
  BuildSegments();
}

// Expresses an absolute end position as a move of the first junction, so the limits, the removal
// of overtaken points and the opening of a new fade are those of MovePoint.
void TEnvelope::SetFadeInEnd(double limit, double position, TEnvelope const* partner,
                             int crossType) {
  int const j1 = FindJunctionIndex(false);
  if (j1 >= 0 && Points[j1].Position != position) {
    MovePoint(limit, j1, position - Points[j1].Position, 0, false, partner, crossType);
  }
}

// Takes the fade-out's length and turns it into a start position: with limit 1000 and length 200
// the second junction moves to 800.
void TEnvelope::SetFadeOutStart(double limit, double length, TEnvelope const* partner,
                                int crossType) {
  int const j2 = FindJunctionIndex(true);
  if (j2 >= 0 && limit - Points[j2].Position != length) {
    MovePoint(limit, j2, (limit - length) - Points[j2].Position, 0, false, partner, crossType);
  }
}

// --- Shapes of sections ---------------------------------------------------------------

bool TEnvelope::ToggleSpline(int index, int* count, bool rebuild) {
  if (index < 0 || index >= Points.Count()) {
    return false;
  }
  int first = 0;
  int last = 0;
  bool const endsEnvelope = GetSectionBounds(index, &first, &last);
  if (count != nullptr) {
    *count = last - first + 1;
  }
  bool switchedOn = false;
  // The spline bit describes the stretch after a point, so the last point belongs to the next
  // section and is left out, unless the envelope ends there.
  int const stop = endsEnvelope ? last : last - 1;
  for (int k = first; k <= stop; ++k) {
    // Points are flipped one by one, so mixed sections swap their bits. The result is true as soon
    // as one point was switched on.
    Points[k].Flags ^= kEnvSpline;
    switchedOn = switchedOn || (Points[k].Flags & kEnvSpline);
  }
  if (rebuild) {
    BuildSegments();
  }
  return switchedOn;
}

// A law covers the stretch from its point to the next, so the inner points must go for it to span
// the whole fade-in. It is stored on the first point, replacing a previous law or spline; law 0
// gives a straight fade and clears the shaped mark.
void TEnvelope::SetFadeInLaw(std::uint32_t law, bool rebuild) {
  law = NormalizeCurveLaw(law);
  int const j1 = FindJunctionIndex(false);
  if (j1 < 0) {
    return;
  }
  RemoveInnerPoints(1, j1 - 1);
  Points[0].Flags = (Points[0].Flags & ~(kEnvLawBits | kEnvSpline)) | (law & kEnvLawBits);
  DisplayFlags = law != 0 ? DisplayFlags | kEnvFadeInShaped : DisplayFlags & ~kEnvFadeInShaped;
  if (rebuild) {
    BuildSegments();
  }
}

// As SetFadeInLaw, except that the law sits on the second junction and the envelope's last point
// is kept as the end of the stretch.
void TEnvelope::SetFadeOutLaw(std::uint32_t law, bool rebuild) {
  law = NormalizeCurveLaw(law);
  int const j2 = FindJunctionIndex(true);
  if (j2 < 0) {
    return;
  }
  RemoveInnerPoints(j2 + 1, Points.Count() - 2);
  Points[j2].Flags = (Points[j2].Flags & ~(kEnvLawBits | kEnvSpline)) | (law & kEnvLawBits);
  DisplayFlags = law != 0 ? DisplayFlags | kEnvFadeOutShaped : DisplayFlags & ~kEnvFadeOutShaped;
  if (rebuild) {
    BuildSegments();
  }
}

bool TEnvelope::ResetSelectedLevels() {
  bool any = false;
  for (int k = 0; k < Points.Count(); ++k) {
    if ((Points[k].Flags & kEnvSelected) && Points[k].Level != 1.0f) {
      Points[k].Level = 1.0f;
      any = true;
    }
  }
  if (any) {
    BuildSegments();
  }
  return any;
}

// Flattens the level stretch to 1.0 and scales the fades up or down to match, so they keep their
// proportions. A junction at 0.5 gives factor 2, which takes a fade point at 0.25 to 0.5. Returns
// false for envelopes without both junctions or when nothing needs changing.
bool TEnvelope::NormalizeSustain() {
  if (!IsFadeKind()) {
    return false;
  }
  int j1 = FindJunctionIndex(false);
  int j2 = FindJunctionIndex(true);
  if (j1 < 0 || j2 < 0) {
    return false;
  }
  // A zero level has no reciprocal, so the factor is 1 and that fade's inner points keep their
  // levels.
  float const a = Points[j1].Level == 0 ? 1.0f : 1.0f / Points[j1].Level;
  float const b = Points[j2].Level == 0 ? 1.0f : 1.0f / Points[j2].Level;
  if (a == 1.0f && b == 1.0f && j2 == j1 + 1) {
    return false;
  }
  for (int k = Points.Count() - 1; k >= 0; --k) {
    if (IsLevelPoint(Points[k])) {
      Points.Remove(k);
    }
  }
  // Removing the level points has moved the second junction, so both indices are fetched again.
  j1 = FindJunctionIndex(false);
  j2 = FindJunctionIndex(true);
  Points[j1].Level = 1.0f;
  Points[j2].Level = 1.0f;
  for (int k = 0; k < Points.Count(); ++k) {
    if (IsJunction(Points[k])) {
      continue;
    }
    if (Points[k].Flags & kEnvFadeInGroup) {
      Points[k].Level *= a;
    } else if (Points[k].Flags & kEnvFadeOutGroup) {
      Points[k].Level *= b;
    }
  }
  BuildSegments();
  return true;
}

// Drops a point whose level equals that of both neighbours; a run of four equal levels keeps its
// two ends. After a removal k stays, because the next point has moved into that slot and must be
// tested against the same left neighbour.
void TEnvelope::RemoveRedundantPoints() {
  int k = 1;
  while (k < Points.Count() - 1) {
    if (Points[k].Level == Points[k - 1].Level && Points[k].Level == Points[k + 1].Level) {
      Points.Remove(k);
    } else {
      ++k;
    }
  }
}

// With the marks gone IsInsideRamp is false everywhere, and LowerRange may again remove these
// points.
void TEnvelope::ClearRampMarks() {
  for (int k = 0; k < Points.Count(); ++k) {
    Points[k].Flags &= ~kEnvRampPoint;
  }
}

// Mirrors levels around 1.0: 0.5 becomes 1.5 and 0 becomes 2, so the 0..2 range is kept.
void TEnvelope::InvertLevels() {
  bool any = false;
  for (int k = 0; k < Points.Count(); ++k) {
    if (Points[k].Level != 1.0f) {
      Points[k].Level = 2.0f - Points[k].Level;
      any = true;
    }
  }
  if (any) {
    BuildSegments();
  }
}

// Mirrors positions and levels in time while flags stay with their index, so the first point
// remains the section start. Points at 0, 30 and 100 end up at 0, 70 and 100.
void TEnvelope::Reverse() {
  int const n = Points.Count();
  if (n == 0) {
    return;
  }
  double const end = Points[n - 1].Position;
  bool any = false;
  // The mirrored values are collected first, since writing them in place would overwrite points
  // that are still to be read.
  std::vector<double> positions(static_cast<std::size_t>(n));
  std::vector<float> levels(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    positions[static_cast<std::size_t>(k)] = end - Points[n - 1 - k].Position;
    levels[static_cast<std::size_t>(k)] = Points[n - 1 - k].Level;
  }
  for (int k = 0; k < n; ++k) {
    any = any || Points[k].Position != positions[static_cast<std::size_t>(k)] ||
          Points[k].Level != levels[static_cast<std::size_t>(k)];
    Points[k].Position = positions[static_cast<std::size_t>(k)];
    Points[k].Level = levels[static_cast<std::size_t>(k)];
  }
  if (any) {
    BuildSegments();
  }
}

// Scales the curve to a length in samples, whose last position is length - 1. With the last point
// at 99, length 199 gives factor 2 and a point at 30 moves to 60. The first point stays where it
// is.
void TEnvelope::Stretch(double length) {
  int const n = Points.Count();
  if (n == 0) {
    return;
  }
  // A curve whose last point is at 0 would divide by zero below, so it counts as one sample long.
  if (Points[n - 1].Position == 0) {
    Points[n - 1].Position = 1.0;
  }
  double const factor = (length - 1) / Points[n - 1].Position;
  if (factor == 1) {
    return;
  }
  for (int k = 1; k < n - 1; ++k) {
    Points[k].Position *= factor;
  }
  Points[n - 1].Position = length - 1;
  BuildSegments();
}

void TEnvelope::Clear() {
  Points.Clear();
  Segments.Clear();
  Kind = 0;
}

// --- Fitting to a length ----------------------------------------------------------------

void TEnvelope::MapOrNeutral(int index, TEnvelope const& templ, double neutralLast) {
  if (templ.Points.Count() < 2) {
    MakeFade(neutralLast, 0, false);
  } else {
    ReplaceSection(index, templ, false, false);
  }
}

// What SetLength knows of the envelope before it changes it.
struct TEnvelope::TLengthChange {
  // Negative when the audio gets shorter.
  double Delta;
  double NewLast;
  // N, J1 and J2 hold until the first insert or removal; after that the junctions must be searched
  // again.
  int N;
  int J1;
  int J2;
  // Junction positions and levels as they were before the change, still needed once the points
  // have moved.
  double X1;
  double X2;
  float Y1;
  float Y2;
  // Both fades are copied up front, because a section squeezed to zero length has no shape left to
  // read.
  TEnvelope FadeIn;
  TEnvelope FadeOut;
};

// Fits the envelope to a new length in samples, with the change taking place at the start or at
// the end. Either the fade at that side absorbs it, or the level stretch between the fades does.
// With the last point at 1199 and length 1000, newLast is 999 and delta is -200.
void TEnvelope::SetLength(double length, bool atStart, bool resizeFade) {
  int const n = Points.Count();
  if (n == 0) {
    return;
  }
  double const newLast = length - 1;
  double const delta = newLast - Whole(Points[n - 1].Position);
  if (delta == 0) {
    if (Segments.Count() == 0) {
      BuildSegments();
    }
    return;
  }
  int const j1 = FindJunctionIndex(false);
  int const j2 = FindJunctionIndex(true);
  if (!IsFadeKind() || j1 < 0 || j2 < 0) {
    ShiftToLength(delta, newLast, atStart);
    BuildSegments();
    return;
  }
  TLengthChange const c{delta,
                        newLast,
                        n,
                        j1,
                        j2,
                        Points[j1].Position,
                        Points[j2].Position,
                        Points[j1].Level,
                        Points[j2].Level,
                        SectionTemplate(*this, 0),
                        SectionTemplate(*this, j2)};
  if (resizeFade && atStart) {
    ResizeFadeInToLength(c);
  } else if (resizeFade) {
    ResizeFadeOutToLength(c);
  } else {
    KeepFadesAtLength(c, atStart);
  }
  BuildSegments();
}

void TEnvelope::MapFadeIn(TLengthChange const& c) {
  MapOrNeutral(0, c.FadeIn, c.NewLast);
}

// Looks the junction up itself, since callers have usually removed points by now.
void TEnvelope::MapFadeOut(TLengthChange const& c) {
  int const j = FindJunctionIndex(true);
  if (j >= 0) {
    MapOrNeutral(j, c.FadeOut, c.NewLast);
  }
}

template <class Test> void TEnvelope::RemoveLevelPointsIf(Test test) {
  for (int k = Points.Count() - 1; k >= 0; --k) {
    if (IsLevelPoint(Points[k]) && test(Points[k])) {
      Points.Remove(k);
    }
  }
}

// Moves inner points along with the audio and drops those that fall off the changed side. With 200
// samples cut at the start, a point at 300 moves to 100, while one at 150 would land on -50 and
// goes.
void TEnvelope::ShiftToLength(double delta, double newLast, bool atStart) {
  int const n = Points.Count();
  if (atStart) {
    if (delta < 0) {
      // The end point takes the level the old curve had at the cut. It must be read before the
      // points move.
      Points[0].Level = ValueAt(-delta);
    }
    for (int k = 1; k < n; ++k) {
      Points[k].Position += delta;
    }
    for (int k = Points.Count() - 2; k >= 1; --k) {
      if (Points[k].Position <= Points[0].Position) {
        Points.Remove(k);
      }
    }
  } else {
    if (delta < 0) {
      Points[n - 1].Level = ValueAt(newLast);
    }
    Points[n - 1].Position = newLast;
    for (int k = n - 2; k >= 1; --k) {
      if (Points[k].Position >= newLast) {
        Points.Remove(k);
      }
    }
  }
}

void TEnvelope::ResizeFadeInToLength(TLengthChange const& c) {
  double const delta = c.Delta;
  double const x1 = c.X1;
  double const x2 = c.X2;
  float const y2 = c.Y2;
  int j1 = c.J1;
  int j2 = c.J2;
  // The cut reaches past the fade-in, so no fade-in is left: its junction drops to 0 with the
  // level the curve had at the cut. With the junction at 300, cutting 400 samples ends here, while
  // cutting 100 leaves a fade of 200 samples.
  if (-delta >= x1) {
    float const y = -delta >= x2 ? y2 : ValueAt(-delta);
    RemoveInnerPoints(1, j1 - 1);
    j1 = 1;
    Points[j1].Position = 0;
    Points[j1].Level = y;
    j2 = FindJunctionIndex(true);
    for (int k = j1 + 1; k < j2; ++k) {
      Points[k].Position += delta;
    }
    RemoveLevelPointsIf([](TEnvelopePoint const& p) { return p.Position <= 0; });
    j2 = FindJunctionIndex(true);
    bool clipped = false;
    // The fade-out moves too, and what falls before the start is held at 0. If that happened the
    // fade-out is shorter than before, and its saved shape is mapped onto what remains.
    for (int k = j2; k < Points.Count(); ++k) {
      Points[k].Position += delta;
      if (Points[k].Position < 0) {
        Points[k].Position = 0;
        clipped = true;
      }
    }
    if (clipped) {
      MapFadeOut(c);
    }
  } else {
    for (int k = j1; k < Points.Count(); ++k) {
      Points[k].Position += delta;
    }
    // Shifting from the junction onwards has resized the fade-in, so its saved shape is stretched
    // or squeezed over the new length.
    MapFadeIn(c);
  }
}

void TEnvelope::ResizeFadeOutToLength(TLengthChange const& c) {
  double const delta = c.Delta;
  double const newLast = c.NewLast;
  double const x1 = c.X1;
  double const x2 = c.X2;
  float const y1 = c.Y1;
  float const y2 = c.Y2;
  int const n = c.N;
  int j2 = c.J2;
  // The new end still lies after the second junction: moving the last point resizes the fade-out,
  // and its saved shape is mapped onto it.
  if (newLast > x2) {
    Points[n - 1].Position = newLast;
    MapFadeOut(c);
  } else {
    // The cut removes the whole fade-out, so the junction and the last point meet at the new end.
    // The level comes from the curve there, or from the first junction if the cut reaches into the
    // fade-in.
    float y = y2;
    if (delta < 0) {
      y = newLast > x1 ? ValueAt(newLast) : y1;
    }
    RemoveInnerPoints(j2 + 1, n - 2);
    j2 = FindJunctionIndex(true);
    Points[j2].Position = newLast;
    Points[j2].Level = y;
    Points[Points.Count() - 1].Position = newLast;
    RemoveLevelPointsIf([&](TEnvelopePoint const& p) { return p.Position > newLast; });
    // The cut goes into the fade-in as well; its junction is pulled back to the end and the saved
    // shape is fitted to the shorter fade.
    if (newLast < x1) {
      Points[FindJunctionIndex(false)].Position = newLast;
      MapFadeIn(c);
    }
  }
}

// Keeps both fades at their lengths and lets the level stretch grow or shrink. When the cut is
// longer than that stretch, the two junctions are joined and the fade at the changed side is
// shortened; a still longer cut removes that fade and shortens the other one.
void TEnvelope::KeepFadesAtLength(TLengthChange const& c, bool atStart) {
  double const delta = c.Delta;
  double const newLast = c.NewLast;
  double const x1 = c.X1;
  double const x2 = c.X2;
  float const y1 = c.Y1;
  float const y2 = c.Y2;
  int const n = c.N;
  int j1 = c.J1;
  int j2 = c.J2;
  // With junctions at 100 and 300 the level stretch can give up 200 samples: a cut of 150 fits, a
  // cut of 250 collapses it.
  bool const collapse = std::ceil(x2 - x1) < -delta;
  if (atStart) {
    float y = y1;
    if (delta < 0) {
      // The fade-in stays in place while the audio behind it moves up, so its junction now meets
      // the old curve at x1 - delta: with x1 = 100 and 50 samples cut, that is position 150.
      double const p = Whole(x1 - delta);
      y = p >= x2 ? y2 : ValueAt(p);
    }
    for (int k = j1 + 1; k < n; ++k) {
      Points[k].Position += delta;
    }
    if (collapse) {
      RemoveLevelPointsIf([](TEnvelopePoint const&) { return true; });
      RemoveInnerPoints(1, j1 - 1);
      j1 = FindJunctionIndex(false);
      j2 = FindJunctionIndex(true);
      // With junctions at 100 and 300, a cut of 250 puts the second one at 50 and the fade-in
      // shrinks to 0..50. A cut of 350 would put it at -50; then the fade-in is gone, both
      // junctions go to 0 and the fade-out covers the whole length.
      if (Points[j2].Position > 0) {
        Points[j1].Position = Points[j2].Position;
        Points[j1].Level = y;
        MapFadeIn(c);
      } else {
        Points[j1].Position = 0;
        Points[j1].Level = Points[j2].Level;
        RemoveInnerPoints(j2 + 1, Points.Count() - 2);
        Points[j2].Position = 0;
        Points[Points.Count() - 1].Position = newLast;
        MapFadeOut(c);
      }
    } else {
      // Level points that have slid under the fixed fade-in are dropped. If the junction's level
      // changes, the fade-in is mapped again to meet it.
      RemoveLevelPointsIf([&](TEnvelopePoint const& p) { return p.Position <= x1; });
      j1 = FindJunctionIndex(false);
      if (y != Points[j1].Level) {
        Points[j1].Level = y;
        MapFadeIn(c);
      }
    }
  } else {
    float y = y2;
    if (delta < 0) {
      // Mirror case: the fade-out moves towards the start, and its junction takes the level the
      // old curve has at its new place.
      double const p = Whole(x2 + delta);
      y = p > x1 ? ValueAt(p) : y1;
    }
    for (int k = j2; k < n; ++k) {
      Points[k].Position += delta;
    }
    if (collapse) {
      RemoveLevelPointsIf([](TEnvelopePoint const&) { return true; });
      j2 = FindJunctionIndex(true);
      RemoveInnerPoints(j2 + 1, Points.Count() - 2);
      j1 = FindJunctionIndex(false);
      j2 = FindJunctionIndex(true);
      // The new end lies inside the fade-in, so the fade-out is gone and the shortened fade-in
      // fills the length. Otherwise the fade-out starts right at the first junction and is
      // squeezed into the rest.
      if (x1 >= newLast) {
        Points[j2].Position = newLast;
        Points[j2].Level = Points[j1].Level;
        RemoveInnerPoints(1, j1 - 1);
        j1 = FindJunctionIndex(false);
        Points[0].Position = 0;
        Points[j1].Position = newLast;
        MapFadeIn(c);
      } else {
        Points[j2].Position = Points[j1].Position;
        Points[j2].Level = y;
        MapFadeOut(c);
      }
    } else {
      double const at = Points[j2].Position;
      RemoveLevelPointsIf([&](TEnvelopePoint const& p) { return p.Position >= at; });
      j2 = FindJunctionIndex(true);
      if (y != Points[j2].Level) {
        Points[j2].Level = y;
        MapFadeOut(c);
      }
    }
  }
}

// --- Range operations ---------------------------------------------------------------------

void TEnvelope::SilenceRange(double limit, double start, double end, double rampLength) {
  double const samples = end - start + 1;
  if (samples < 3) {
    return;
  }
  int const j1 = FindJunctionIndex(false);
  // Fades reaching into the range are pulled back first, so that the range lies in the level
  // stretch, the group InsertPoint creates points for. The spline is cleared on the first junction
  // because the stretch after it has to follow the new points.
  if (j1 >= 0) {
    Points[j1].Flags &= ~kEnvSpline;
    if (start < Points[j1].Position) {
      SetFadeInEnd(limit, start, nullptr, 0);
    }
  }
  int const j2 = FindJunctionIndex(true);
  if (j2 >= 0 && end > Points[j2].Position) {
    SetFadeOutStart(limit, limit - end, nullptr, 0);
  }
  auto inside = [&](TEnvelopePoint const& p) {
    return IsLevelPoint(p) && Whole(p.Position) >= start && Whole(p.Position) <= end;
  };
  // Level points are sorted, so the ones inside form a single run: find its start, then remove
  // until it ends.
  int k = 0;
  while (k < Points.Count() && !inside(Points[k])) {
    ++k;
  }
  while (k < Points.Count() && inside(Points[k])) {
    Points.Remove(k);
  }
  double ramp = rampLength;
  // Two ramps that do not fit are cut to a third of the range: 30 samples from 100 to 129 with
  // ramps of 20 get ramps of 10, silent from 110 to 119. For 10 to 12 the ramp is 1, both zero
  // points fall on 11, and InsertPoint skips the second.
  if (samples < 2 * ramp) {
    ramp = std::floor(samples / 3);
  }
  ramp = std::max(ramp, 1.0);
  InsertPoint(start, -1, 0, 0);
  InsertPoint(end, -1, 0, 0);
  InsertPoint(start + ramp, 0, 0, 0);
  InsertPoint(end - ramp, 0, 0, 0);
  BuildSegments();
}

// Lowers a range to the target level, with ramps around it. First the outer ramp ends o and q are
// found, then fades are pulled out of the way, old points are cleared, and new ramps are inserted
// where no earlier ramp covers the end. Without insertRamps it stops after clearing. It does not
// rebuild the segment table after changing the level points.
void TEnvelope::LowerRange(double limit, bool insertRamps, double start, double end,
                           TRangeParameters const& parameters, std::int32_t tag, int rampDown,
                           int rampUp, int sampleRate) {
  if (end - start + 1 < 3) {
    return;
  }
  long long c = 0;
  long long m = 0;
  long long d = 0;
  long long f = 0;
  if (!parameters.Explicit) {
    // Samples per millisecond as a whole number: 44100 gives 44, so a ramp time of 10 becomes 440
    // samples.
    long long const r = sampleRate / 1000;
    c = std::max(1LL, r * parameters.RampDownTime);
    m = r * parameters.LeadTime;
    d = std::max(1LL, r * parameters.RampUpTime);
    f = r * parameters.LagTime;
  } else {
    c = std::max(1, rampDown);
    d = std::max(1, rampUp);
    // The negative lead and lag cancel the ramp lengths below, so o equals start and q equals end:
    // explicit ramps lie inside the range, timed ones outside it.
    m = -c;
    f = -d;
  }
  double o = start - static_cast<double>(m) - static_cast<double>(c);
  // Not enough room before the range: the ramp gets its share of what there is. With start 300,
  // lead 200 and ramp 400 it shrinks to 300 * 400 / 600 = 200. It begins at 1, because InsertPoint
  // refuses the position of the first point.
  if (o < 0) {
    if (m + c != 0) {
      c = std::max(1LL, static_cast<long long>(start) * c / (m + c));
    }
    o = 1;
  }
  double q = end + static_cast<double>(f) + static_cast<double>(d);
  // The same sharing at the far end, with q kept one sample short of limit.
  if (q > limit) {
    if (f + d != 0) {
      d = std::max(1LL, d * static_cast<long long>(limit - end) / (f + d));
    }
    q = limit - 1;
  }
  int j1 = FindJunctionIndex(false);
  if (j1 >= 0) {
    Points[j1].Flags &= ~kEnvSpline;
    if (o < Points[j1].Position) {
      SetFadeInEnd(limit, o, nullptr, 0);
    }
  }
  int j2 = FindJunctionIndex(true);
  if (j2 >= 0 && q > Points[j2].Position) {
    SetFadeOutStart(limit, limit - q, nullptr, 0);
  }
  // Read after the fades have moved but before points are removed, so the ramps start and end on
  // the level the curve had there.
  float const levelO = ValueAt(o);
  float const levelQ = ValueAt(q);
  j1 = FindJunctionIndex(false);
  j2 = FindJunctionIndex(true);
  // Junctions, or the first and last point when there are none, stay outside the loop.
  int const from = j1 >= 0 ? j1 + 1 : 1;
  int const to = j2 >= 0 ? j2 - 1 : Points.Count() - 2;
  for (int k = to; k >= from; --k) {
    TEnvelopePoint const& p = Points[k];
    // Points with the same tag go even outside the range, so a repeated call replaces the earlier
    // result. Ramp points stay, since neighbouring lowered ranges rely on them.
    bool const hit = p.Tag == tag || (Whole(p.Position) >= o && Whole(p.Position) <= q);
    if (hit && !(p.Flags & kEnvRampPoint)) {
      Points.Remove(k);
    }
  }
  if (!insertRamps) {
    return;
  }
  // If o already lies between two ramp points, the level is down there and another ramp would
  // raise it again; overlapping ranges join up this way. Otherwise the curve falls from its own
  // level at o to the target at o + c, and just the lower point is marked.
  if (!IsInsideRamp(*this, o)) {
    InsertPoint(o, levelO, 0, tag);
    InsertPoint(o + static_cast<double>(c), parameters.Target, kEnvRampPoint, tag);
  }
  if (!IsInsideRamp(*this, q)) {
    InsertPoint(q, levelQ, 0, tag);
    InsertPoint(q - static_cast<double>(d), parameters.Target, kEnvRampPoint, tag);
  }
}
