/*
 * Tells which part of the waveform drawing a point lies in by testing the parts in a fixed order
 * and returning the flag of the first that matches, so the order decides where parts overlap.
 */
#include "program/audio/views/WaveDrawLayout.h"

unsigned WaveDrawLayout::HitTest(TPoint const& p, bool testInner) const {
  if (testInner && p.x >= Inner.left && p.x < Inner.right && p.y >= Inner.top &&
      p.y < Inner.bottom) {
    return kWaveHitInner;
  }
  // Without a first channel the second one's axis divides above and below.
  int const axis = Channels[0].Axis >= 0 ? Channels[0].Axis : Channels[1].Axis;
  bool const above = p.y < axis;
  bool const withinWidth = p.x >= Outer.left && p.x < Outer.right;
  // The top and bottom bands span the full outer width and are tested before the side bands, so
  // the corners belong to them.
  if (withinWidth && p.y >= Outer.top && p.y < Outer.top + TopHeight) {
    return kWaveHitTopBand;
  }
  if (withinWidth && p.y >= Outer.bottom - BottomHeight && p.y < Outer.bottom) {
    return kWaveHitBottomBand;
  }
  if (p.x >= Outer.left && p.x < Outer.left + LeftWidth) {
    return above ? kWaveHitLeftAbove : kWaveHitLeftBelow;
  }
  if (p.x >= Outer.right - RightWidth && p.x < Outer.right) {
    return above ? kWaveHitRightAbove : kWaveHitRightBelow;
  }
  if (Channels[0].Axis >= 0) {
    return above ? kWaveHitAboveAxis : kWaveHitBelowAxis;
  }
  return above ? kWaveHitAboveSecond : kWaveHitBelowSecond;
}
