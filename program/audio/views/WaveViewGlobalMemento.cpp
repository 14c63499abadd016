/*
 * Captures a double view's window state in a memento and converts mementos to and from one flat
 * block of bytes. Packing and unpacking both walk the integers through ForEachValue, so their
 * stored order is written down once for both directions. Unpacking starts from a default memento
 * and overwrites only the parts that lie whole inside the block, so a short block gives a mixture
 * of stored and default values. SanitizeValues runs last, over whatever mixture came out.
 */
#include "program/audio/views/WaveViewGlobalMemento.h"

#include "foundation/memory/NH_Heap.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveScrollBar.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/ZoomStepper.h"

#include <algorithm>
#include <cstring>
#include <new>

WaveViewGlobalMemento::WaveViewGlobalMemento()
    : MDIChildMemento(static_cast<TWindow const*>(nullptr)) {
  BuildDefaultDisplayBlock(Display);
}

WaveViewGlobalMemento::WaveViewGlobalMemento(WaveViewGlobalMemento const* other)
    : WaveViewGlobalMemento() {
  if (other != nullptr)
    *this = *other;
}

WaveViewGlobalMemento::WaveViewGlobalMemento(DoubleView& view)
    : MDIChildMemento(view.GetParentO()) {
  // The display block and the height are copied before the early return, so a double view without
  // a main view still passes them on; its positions and zooms then keep the defaults.
  Display = view.GetMemento().Display;
  OverviewHeight = view.GetMemento().OverviewHeight;
  IsDefault = 0;
  WaveView* const main = view.GetMainView();
  WaveView* const overview = view.GetOverview() != nullptr ? view.GetOverview() : main;
  if (main == nullptr)
    return;
  WaveView* const views[2] = {main, overview};
  for (int i = 0; i < 2; ++i) {
    Left[i] = static_cast<std::int32_t>(views[i]->GetLeftSample());
    Zoom[i] = views[i]->TimeZoom.Code;
    LevelZoom[i] = views[i]->LevelZoom.Code;
    // Without an overview its ruler origin is the main view's, as are its
    // other values.
    RulerOrigin[i] = view.GetMemento().RulerOrigin[views[i] == main ? 0 : 1];
  }
  // Only the main view scrolls vertically, so the overview's slot gets a fixed 1 instead of a
  // position.
  Vertical[0] = static_cast<std::int32_t>(main->GetLevelScrollPosition());
  Vertical[1] = 1;
  // Where the main view begins is the overview's height: 0 when the window
  // has none, so that a restored layout opens it closed.
  if (main->GetHandle() && view.GetHandle()) {
    // The main view's client origin, expressed in the double view's coordinates, is its distance
    // from the top: a main view that starts 120 pixels down stores 120. Without both window
    // handles nothing can be measured, and the height copied above stands.
    POINT top{0, 0};
    ::MapWindowPoints(main->GetHandle(), view.GetHandle(), &top, 1);
    OverviewHeight = top.y;
  }
  Display.OverviewOpen = view.GetOverview() != nullptr ? 1 : 0;
}

WaveViewGlobalMemento::~WaveViewGlobalMemento() = default;

void WaveViewGlobalMemento::SetNormalRect(RECT const& rect) {
  WINDOWPLACEMENT placement{};
  // A zero length marks a placement that carries the rectangle alone; GetPlacement below leaves
  // the show command of such a placement as it is.
  placement.length = 0;
  placement.rcNormalPosition = rect;
  // Assigning through the base reference replaces the placement only; the zooms, positions and
  // display block stay.
  static_cast<MDIChildMemento&>(*this) = MDIChildMemento(placement);
}

TPackedMemento* DoubleView::CreatePackedMemento() {
  return PackWaveViewMemento(WaveViewGlobalMemento(*this));
}

namespace {

// The length word and the version fill the first 8 bytes. The 44-byte placement then puts the
// values at 52, and eleven words of 4 bytes put the display block at 96.
constexpr std::size_t kPlacementAt = 8;
constexpr std::size_t kValuesAt = kPlacementAt + sizeof(WINDOWPLACEMENT);
constexpr int kValueCount = 11;
constexpr std::size_t kDisplayAt = kValuesAt + 4 * kValueCount;
static_assert(kDisplayAt == 96 &&
                  kDisplayAt + sizeof(WaveDisplayBlock) == kPackedWaveViewMementoSize,
              "the packed memento keeps its parts at the offsets of the saved layout");

// The eleven values in their stored order.
void ForEachValue(WaveViewGlobalMemento& m, void (*action)(std::int32_t&, void*), void* data) {
  // This array is the stored format: reordering or inserting an entry changes the meaning of
  // blocks already saved under the same version number.
  std::int32_t* const values[kValueCount] = {&m.RulerOrigin[0], &m.RulerOrigin[1], &m.Left[0],
                                             &m.Left[1],        &m.Vertical[0],    &m.Vertical[1],
                                             &m.Zoom[0],        &m.Zoom[1],        &m.LevelZoom[0],
                                             &m.LevelZoom[1],   &m.OverviewHeight};
  for (std::int32_t* value : values)
    action(*value, data);
}

// Writes the lowest byte first, whatever the alignment of the target: 580, which is 0x244, becomes
// the bytes 44 02 00 00 in hexadecimal.
void PutWord(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t GetWord(unsigned char const* at) {
  // Each byte is widened to unsigned before its shift, as a top byte of 0x80 or more would not fit
  // a signed int after 24 places.
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
         std::uint32_t(at[3]) << 24;
}

// The placement field by field, so that the block is the same whatever the
// structure's padding.
void PutPlacement(unsigned char* at, WINDOWPLACEMENT const& p) {
  // Negative coordinates, as on a monitor left of the primary one, pass through unsigned words and
  // regain their sign in GetPlacement's LONG conversions. Both functions must keep the same word
  // order.
  std::uint32_t const words[11] = {p.length,
                                   p.flags,
                                   p.showCmd,
                                   std::uint32_t(p.ptMinPosition.x),
                                   std::uint32_t(p.ptMinPosition.y),
                                   std::uint32_t(p.ptMaxPosition.x),
                                   std::uint32_t(p.ptMaxPosition.y),
                                   std::uint32_t(p.rcNormalPosition.left),
                                   std::uint32_t(p.rcNormalPosition.top),
                                   std::uint32_t(p.rcNormalPosition.right),
                                   std::uint32_t(p.rcNormalPosition.bottom)};
  for (std::uint32_t word : words) {
    PutWord(at, word);
    at += 4;
  }
}

WINDOWPLACEMENT GetPlacement(unsigned char const* at) {
  std::uint32_t w[11];
  for (std::uint32_t& word : w) {
    word = GetWord(at);
    at += 4;
  }
  WINDOWPLACEMENT p{};
  p.length = w[0];
  p.flags = w[1];
  p.showCmd = w[2];
  p.ptMinPosition = POINT{LONG(w[3]), LONG(w[4])};
  p.ptMaxPosition = POINT{LONG(w[5]), LONG(w[6])};
  p.rcNormalPosition = RECT{LONG(w[7]), LONG(w[8]), LONG(w[9]), LONG(w[10])};
  // A stored window comes back shown: a show command outside the system's
  // would hide it or leave it to chance.
  if (p.length != 0 && (p.showCmd < UINT(SW_SHOWNORMAL) || p.showCmd > UINT(SW_MAX)))
    p.showCmd = SW_SHOWNORMAL;
  return p;
}

// Values a view cannot start from take the defaults: a zoom outside the
// zoom table, a level zoom outside the level table, a position before the
// start (positions past the end are reset by the double view, which knows
// the length).
void SanitizeValues(WaveViewGlobalMemento& m) {
  // Both step tables end with a zero entry, so the last value before it is the upper bound. This
  // is a range test only: a code between two steps passes.
  std::int32_t const finest = kTimeZoomSteps[0];
  std::int32_t coarsest = finest;
  for (int i = 0; kTimeZoomSteps[i] != 0; ++i)
    coarsest = kTimeZoomSteps[i];
  std::int32_t highestLevel = kLevelZoomSteps[0];
  for (int i = 0; kLevelZoomSteps[i] != 0; ++i)
    highestLevel = kLevelZoomSteps[i];
  for (int i = 0; i < 2; ++i) {
    if (m.Zoom[i] < finest || m.Zoom[i] > coarsest)
      m.Zoom[i] = 0;
    if (m.LevelZoom[i] < kLevelZoomSteps[0] || m.LevelZoom[i] > highestLevel)
      m.LevelZoom[i] = 1;
    m.Left[i] = std::max<std::int32_t>(m.Left[i], 0);
    SanitizeDisplayStyle(m.Display.Styles[i], i);
  }
  m.Display.OverviewOpen = m.Display.OverviewOpen != 0 ? 1 : 0;
}

} // namespace

TPackedMemento* PackWaveViewMemento(WaveViewGlobalMemento const& memento) {
  auto* const block =
      static_cast<unsigned char*>(GetDefaultHeap().AllocMem(kPackedWaveViewMementoSize));
  // Turns a failed allocation into an exception, so that a caller gets either a whole block or
  // none.
  if (block == nullptr)
    throw std::bad_alloc();
  PutWord(block, kPackedWaveViewMementoSize);
  PutWord(block + 4, kWaveViewMementoVersion);
  PutPlacement(block + kPlacementAt, memento.GetPlacement());
  struct TCursor {
    unsigned char* At;
  } cursor{block + kValuesAt};
  // The action is a plain function pointer, so the lambda can capture nothing and its write
  // position travels through the data pointer. The const_cast is there because unpacking needs
  // writable references; this action only reads.
  ForEachValue(
      const_cast<WaveViewGlobalMemento&>(memento),
      [](std::int32_t& value, void* data) {
        auto* const c = static_cast<TCursor*>(data);
        PutWord(c->At, static_cast<std::uint32_t>(value));
        c->At += 4;
      },
      &cursor);
  // Both targets are little-endian and the block's layout is fixed by its
  // static_asserts: it is stored as it stands.
  std::memcpy(block + kDisplayAt, &memento.Display, sizeof memento.Display);
  return reinterpret_cast<TPackedMemento*>(block);
}

WaveViewGlobalMemento* UnpackWaveViewMemento(void const* data, std::size_t size) {
  if (data == nullptr)
    return nullptr;
  auto const* const block = static_cast<unsigned char const*>(data);
  auto* const memento = new WaveViewGlobalMemento;
  // A buffer of 100 bytes that claims 580 gives an end of 100: the placement, the eleven values
  // and the overview flag are read, and both styles keep their defaults. Under 4 bytes there is no
  // length word to read, and the end is 0.
  std::size_t const end = size >= 4 ? std::min<std::size_t>(size, GetWord(block)) : 0;
  // The length is tested first, so the version is read only when it lies inside the block. The
  // memento returned here still has IsDefault set.
  if (end < 8 || GetWord(block + 4) != kWaveViewMementoVersion)
    return memento;
  memento->IsDefault = 0;
  // Each part is read only when the whole of it lies inside the block.
  if (kPlacementAt + sizeof(WINDOWPLACEMENT) <= end)
    static_cast<MDIChildMemento&>(*memento) = MDIChildMemento(GetPlacement(block + kPlacementAt));
  struct TCursor {
    unsigned char const* Block;
    std::size_t At;
    std::size_t End;
  } cursor{block, kValuesAt, end};
  ForEachValue(
      *memento,
      [](std::int32_t& value, void* data) {
        auto* const c = static_cast<TCursor*>(data);
        // The cursor moves on even when a value is left out, so each value keeps its own offset.
        // With an end of 60, only the two ruler origins at 52 and 56 are read.
        if (c->At + 4 <= c->End)
          value = static_cast<std::int32_t>(GetWord(c->Block + c->At));
        c->At += 4;
      },
      &cursor);
  if (kDisplayAt + 4 <= end)
    memento->Display.OverviewOpen = static_cast<std::int32_t>(GetWord(block + kDisplayAt));
  for (int i = 0; i < 2; ++i) {
    // Packing copies the display block in one piece, so this offset relies on the 4-byte flag
    // being followed directly by the two styles. Reading them one by one keeps the first when the
    // block ends inside the second.
    std::size_t const at = kDisplayAt + 4 + i * sizeof(WaveDisplayStyle);
    if (at + sizeof(WaveDisplayStyle) <= end)
      std::memcpy(&memento->Display.Styles[i], block + at, sizeof(WaveDisplayStyle));
  }
  SanitizeValues(*memento);
  return memento;
}

WaveViewGlobalMemento* UnpackWaveViewMemento(TPackedMemento const* packed) {
  return packed != nullptr ? UnpackWaveViewMemento(packed, packed->Size) : nullptr;
}
