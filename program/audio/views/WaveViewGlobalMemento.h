// What a wave window remembers when it is closed, duplicated or stored in
// the layout: the MDI child's placement, both views' positions, zooms and
// ruler origins, the overview height and the display states of both views.
// A view's style points into this memento's display block.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEVIEWGLOBALMEMENTO_H
#define PROGRAM_AUDIO_VIEWS_WAVEVIEWGLOBALMEMENTO_H

#include "framework/docview/TMemento.h"
#include "program/audio/views/WaveDisplayStyle.h"

#include <cstddef>
#include <cstdint>

class DoubleView;
struct TPackedMemento;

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

// The packed form kept in the saved layout: its length word (580), the
// format version (1), the placement, the eleven values and the display
// block, little-endian on both targets.
constexpr std::uint32_t kPackedWaveViewMementoSize = 580;
constexpr std::uint32_t kWaveViewMementoVersion = 1;
static_assert(sizeof(WINDOWPLACEMENT) == 44, "a placement is stored as 44 bytes");

// From the default heap, as the layout frees it.
TPackedMemento* PackWaveViewMemento(WaveViewGlobalMemento const& memento);
// The block's bytes are outside input: only what lies within both the size
// and the block's own length word is read, a block of another version gives
// the defaults, and values a view cannot use take theirs. Null for null.
WaveViewGlobalMemento* UnpackWaveViewMemento(void const* block, std::size_t size);
// For the layout, which hands over blocks whose length word is their size.
WaveViewGlobalMemento* UnpackWaveViewMemento(TPackedMemento const* packed);

#endif
