// What the wave window's cursor, selection and zoom commands keep beyond a
// window: the one global view snapshot (commands 628 and 629), the time
// grid a view's ruler gives the snapping, and the pane's context menu.
#ifndef PROGRAM_AUDIO_VIEWS_WAVENAVIGATIONCOMMANDS_H
#define PROGRAM_AUDIO_VIEWS_WAVENAVIGATIONCOMMANDS_H

#include "foundation/core/Geometry.h"
#include "program/audio/document/TWave.h"

#include <cstdint>

class WavePane;
class WaveView;

// A zoom memory's four values, then the position and the selection (start
// below 0: none). All 0 until the first store: nothing to recall.
struct TViewSnapshot {
  TWaveBookmark View;
  std::int32_t Position = 0;
  std::int32_t SelectionStart = 0;
  std::int32_t SelectionEnd = 0;
};
TViewSnapshot& GlobalViewSnapshot();

// The grid of the view's time ruler: clock, timecode and bars from 1 snap,
// the other units leave positions alone.
TTimeGrid TimeGridOfView(WaveView const& view);
// Whether the view's ruler shows one of the units that snap.
bool RulerUnitSnaps(WaveView const& view);

// The pane's context menu at its client point, while its window is the
// active wave window: its commands go to the pane first, then to the view
// and the window (menu resource 102).
void TrackWavePaneMenu(WavePane& pane, TPoint const& point);

#endif
