// What a wave window remembers when it is closed, duplicated or stored in
// the layout: the MDI child's placement, both views' positions, zooms and
// ruler origins, the overview height and the display states of both views.
// A view's style points into this memento's display block.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEVIEWGLOBALMEMENTO_H
#define PROGRAM_AUDIO_VIEWS_WAVEVIEWGLOBALMEMENTO_H

#include "framework/docview/TMemento.h"
#include "program/audio/views/WaveDisplayStyle.h"

#include <cstdint>

class DoubleView;

class WaveViewGlobalMemento : public MDIChildMemento {
public:
  WaveViewGlobalMemento();
  // Everything from a living double view.
  explicit WaveViewGlobalMemento(DoubleView& view);
  // A null memento copies the defaults.
  explicit WaveViewGlobalMemento(WaveViewGlobalMemento const* other);
  WaveViewGlobalMemento(WaveViewGlobalMemento const& other) = default;
  WaveViewGlobalMemento& operator=(WaveViewGlobalMemento const& other) = default;
  ~WaveViewGlobalMemento() override;

  // A placement of the normal rectangle alone (no window placement).
  void SetNormalRect(RECT const& rect);
  RECT const& GetNormalRect() const { return GetPlacement().rcNormalPosition; }

  std::int32_t IsDefault = 1;
  // Per view index (main 0, overview 1).
  std::int32_t RulerOrigin[2] = {0, 0};
  std::int32_t Left[2] = {0, 0};
  std::int32_t Vertical[2] = {0, 0};
  std::int32_t Zoom[2] = {0, 0};
  std::int32_t LevelZoom[2] = {1, 1};
  std::int32_t OverviewHeight = 80;
  WaveDisplayBlock Display;
};

#endif
