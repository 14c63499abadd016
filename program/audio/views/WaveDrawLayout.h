// The layout the curve control gives the waveform-with-envelopes drawing: the
// outer rectangle, the inner drawing rectangle, the four bands around it and
// per channel the rows of its axis, its half-level lines and its extent; and
// the hit test that tells which part of it a point lies in.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEDRAWLAYOUT_H
#define PROGRAM_AUDIO_VIEWS_WAVEDRAWLAYOUT_H

#include "foundation/core/Geometry.h"

enum : unsigned {
  kWaveHitTopBand = 2,
  kWaveHitBottomBand = 4,
  kWaveHitLeftAbove = 8,
  kWaveHitLeftBelow = 16,
  kWaveHitRightAbove = 32,
  kWaveHitRightBelow = 64,
  kWaveHitInner = 128,
  kWaveHitAboveAxis = 256,
  kWaveHitBelowAxis = 512,
  kWaveHitAboveSecond = 1024,
  kWaveHitBelowSecond = 2048,
};

struct WaveDrawChannelRows {
  int Axis = -1; // -1: the channel is not drawn
  int HalfUp = 0;
  int HalfDown = 0;
  int Top = 0;
  int Bottom = 0;
};

struct WaveDrawLayout {
  TRect Outer;
  TRect Inner;
  int TopHeight = 0;
  int BottomHeight = 0;
  int LeftWidth = 0;
  int RightWidth = 0;
  WaveDrawChannelRows Channels[2];

  // One of the flags above.
  unsigned HitTest(TPoint const& point, bool testInner) const;
};

#endif
