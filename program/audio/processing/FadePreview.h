// The fade curves a fade or crossfade dialog shows over the selection while
// it is open: the wave view that holds a pointer to it draws them (the
// dialog keeps the block alive while it is set).
#ifndef PROGRAM_AUDIO_PROCESSING_FADEPREVIEW_H
#define PROGRAM_AUDIO_PROCESSING_FADEPREVIEW_H

#include <cstdint>

struct FadePreview {
  // One curve for a fade, two for a crossfade; a negative curve index draws
  // nothing.
  std::int32_t CurveIndex[2] = {-1, -1};
  std::int32_t TimeParameter[2] = {0, 0};
  bool FadeIn[2] = {true, false};
  bool Inverted[2] = {false, false};
  bool Crossfade = false;
};

#endif
