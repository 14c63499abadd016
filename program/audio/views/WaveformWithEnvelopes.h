// The picture of the envelope curve control in one call: a time-ruler band,
// per channel a background with its axis and half-level lines, the waveform
// from the pixel peak cache scaled by the channel's fade and pan envelopes,
// the part past the document's end marked, the envelope curves with their
// point handles, the title and the notice of pending or failed peak data.
// It draws into any device context; the draw caches it fills are what the
// control's hit test reads.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEFORMWITHENVELOPES_H
#define PROGRAM_AUDIO_VIEWS_WAVEFORMWITHENVELOPES_H

#include "foundation/core/Geometry.h"
#include "program/audio/processing/EnvelopeSet.h"
#include "program/audio/views/TimeUnits.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class TWave;
class TTimeRulerFormat;
struct PixelPeakCache;
struct WaveDrawColors;
struct WaveDrawLayout;

// The memory contexts of the handle glyphs, one per state.
enum EHandleGlyph : int {
  kGlyphNormal = 0,
  kGlyphSelected = 1,
  kGlyphHighlighted = 2,
  kGlyphActiveNormal = 3,
  kGlyphActiveSelected = 4,
  kHandleGlyphCount = 5,
};
constexpr int kHandleGlyphSize = 7;

struct TWaveDrawDCs {
  HDC Glyph[kHandleGlyphCount] = {};
  HGDIOBJ Old[kHandleGlyphCount] = {};
};
// Selects the process-wide glyph bitmaps (made on first use) into five memory
// contexts compatible with the reference (null: the screen).
void InitWaveDrawDCs(TWaveDrawDCs& dcs, HDC reference);
void FreeWaveDrawDCs(TWaveDrawDCs& dcs);

// One cache per envelope, in the set's order; stale until the next drawing
// has rebuilt them.
struct TEnvelopeDrawCaches {
  std::vector<TEnvelopeDrawCache> Caches;
  bool Stale = true;
};
void FreeEnvelopeDrawCache(TEnvelopeDrawCache& cache);

enum : std::uint32_t {
  // Only the channels' backgrounds: no clip region, no ruler.
  kWaveDrawBackgroundOnly = 0x1,
  // The envelopes' levels scale the waveform.
  kWaveDrawApplyEnvelopes = 0x2,
};

struct TWaveformDrawRequest {
  HDC Dc = nullptr;
  TWaveDrawDCs const* Glyphs = nullptr;
  WaveDrawLayout const* Layout = nullptr;
  WaveDrawColors const* Colors = nullptr;
  TWave* Document = nullptr;
  PixelPeakCache* Peaks = nullptr;
  TWaveZoom Zoom;
  // The samples of the inner rectangle's first and last column.
  std::int64_t First = 0;
  std::int64_t Last = 0;
  std::int64_t SelectionStart = -1;
  std::int64_t SelectionEnd = -2;
  bool ReversedChannels = false;
  TEnvelopeSet* Envelopes = nullptr;
  TEnvelopeDrawCaches* Caches = nullptr;
  // The document sample that envelope position 0 stands for.
  std::int64_t EnvelopeOrigin = 0;
  TTimeRulerFormat* Ruler = nullptr;
  // 0 or 1: its handles take the active glyphs; -1 none.
  int ActiveChannel = -1;
  std::uint32_t Flags = kWaveDrawApplyEnvelopes;
  float LevelFactors[2] = {1.0f, 1.0f};
  COLORREF PastEndColor = RGB(0xC0, 0xC0, 0xC0);
  // Repainted once a pending peak file is ready.
  HWND Window = nullptr;
};

struct TWaveformDrawResult {
  bool RulerDrawn = false;
  // Empty when the range lies within the document.
  TRect PastEnd;
  int PeakStatus = 0;
  // The last sample drawn from the document.
  std::int64_t LastDrawn = -1;
};

TWaveformDrawResult DrawWaveformWithEnvelopes(TWaveformDrawRequest const& request);

// The row of a level in an envelope's band (1.0 the band's unity row).
struct TEnvelopeBand {
  int UnityRow = 0;
  double Scale = 1.0;
};
// The band of an envelope: its channel's lane, or both lanes for an envelope
// of both channels drawn over two channels.
TEnvelopeBand EnvelopeBandOf(WaveDrawLayout const& layout, TEnvelope const& envelope);

#endif
