// Cursor moves, selection commands and snapping of a wave: the keyboard and
// mouse commands of the wave views end here.
#include "foundation/errors/TException.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/TAudioFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Frames of a pixel distance; a negative distance gives negative frames.
std::int64_t FramesOf(TWaveNavigationView const& view, int pixels) {
  return pixels < 0 ? -view.FramesForPixels(-pixels) : view.FramesForPixels(pixels);
}

// Floors rather than truncates, so a tiny negative sample keeps its sign: -0.00001 scales to about
// -0.33 and gives -1, while 0.00001 gives 0. The clamp is needed for full scale, since 1.0 scales
// to 32768 and must become 32767.
std::int16_t ToInt16(float sample) {
  double const scaled = std::floor(double(sample) * 32768.0);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

} // namespace

// Returns false when neither the channels nor the position change. Only the lower bound is
// enforced here; keeping the cursor within the length is left to the callers. With hideFirst the
// views are told to hide the cursor instead of being told that it moved, and OnCursorChanged is
// skipped.
bool TWave::SetCursor(std::uint32_t mask, std::int64_t position, bool hideFirst, bool user) {
  // Set before the early return, so a user command to the same place still counts as one. Play and
  // GetStatusPosition read this flag, and Play clears it.
  if (user)
    Flags |= kUserCursor;
  if (position < 0)
    position = 0;
  if (mask == ActiveChannels && position == Cursor)
    return false;
  if (hideFirst)
    NotifyWaveViews(kWvHideCursor, 0, 0);
  bool const maskChanged = mask != ActiveChannels;
  Cursor = position;
  PlayPosition = position;
  if (!hideFirst) {
    NotifyWaveViews(kWvCursorMoved, position, 0);
    OnCursorChanged();
  }
  if (maskChanged)
    SetActiveChannels(mask, true);
  FlagWaveChange();
  // Runs after Cursor is stored, because ReportCursor sends the member and not the argument.
  if (!Link.IsEmpty())
    ReportCursor();
  return true;
}

// Unlike SetCursor, this notifies even when the position is unchanged, leaves the active channels
// alone and sends no report to a linked program.
void TWave::SetCursorPosition(std::int64_t position) {
  if (position < 0)
    position = 0;
  Cursor = position;
  PlayPosition = position;
  Flags |= kUserCursor;
  NotifyWaveViews(kWvCursorMoved, position, 0);
  OnCursorChanged();
  FlagWaveChange();
}

void TWave::MoveCursorTo(TWaveNavigationView& view, std::int64_t position, int scrollMode) {
  SetCursor(GetActiveChannels(), position, false, true);
  // Scrolls to the member, not the argument, because SetCursor may have raised a negative position
  // to 0.
  view.ScrollToShow(Cursor, scrollMode);
}

// A step past the start stops at 0: cursor 100 less 256 frames gives 0. From 0 the target equals
// the cursor and nothing is sent.
void TWave::MoveCursorLeft(TWaveNavigationView& view, int pixels) {
  std::int64_t const target = std::max<std::int64_t>(Cursor - view.FramesForPixels(pixels), 0);
  if (target != Cursor)
    MoveCursorTo(view, target, 0);
}

// The limit is the length, not the last frame, so the cursor can stand just behind the last
// sample.
void TWave::MoveCursorRight(TWaveNavigationView& view, int pixels) {
  MoveCursorTo(view, std::min(Cursor + view.FramesForPixels(pixels), GetLength()), 1);
}

void TWave::PageCursorLeft(TWaveNavigationView& view) {
  MoveCursorTo(view, std::max<std::int64_t>(Cursor - view.GetVisibleFrames(), 0), -1);
}

void TWave::PageCursorRight(TWaveNavigationView& view) {
  if (GetLength() == 0)
    return;
  MoveCursorTo(view, std::min(Cursor + view.GetVisibleFrames(), GetLength()), -1);
}

// While this wave plays, the playback is moved and the cursor is not set here. The :: picks the
// free function; the bare name would find the member of TWave.
void TWave::MoveCursorToStart(TWaveNavigationView& view) {
  if (Cursor == 0)
    return;
  if (IsPlayingObject(this)) {
    ::RepositionPlayback(0);
    return;
  }
  MoveCursorTo(view, 0, -1);
}

void TWave::MoveCursorToEnd(TWaveNavigationView& view) {
  if (GetLength() == 0 || Cursor == GetLength())
    return;
  MoveCursorTo(view, GetLength(), -1);
}

// Both ends of a selection are inclusive, hence the - 1. An empty wave gives the range 0 to -1,
// whose end lies before its start.
void TWave::SelectAll(std::uint32_t mask, bool notify) {
  SetSelection(0, GetLength() - 1, mask, notify);
}

// The frame under the cursor stays out: cursor 500 selects 0 to 499. SelectToEnd takes that frame
// in, so the two commands split the wave without overlap.
void TWave::SelectToStart(TWaveNavigationView& view) {
  if (GetLength() == 0 || Cursor == 0)
    return;
  SetSelection(0, Cursor - 1, GetActiveChannels(), true);
  view.ScrollToShow(Cursor, -1);
}

void TWave::SelectToEnd(TWaveNavigationView& view) {
  if (GetLength() == 0 || Cursor >= GetLength())
    return;
  SetSelection(Cursor, GetLength() - 1, GetActiveChannels(), true);
  view.ScrollToShow(Cursor, -1);
}

// Moves one edge of the selection while the other, the anchor, stays. The cursor tells which edge
// moves: directly behind the selection it is the right one, and the work goes to
// ExtendSelectionRight with the sign turned. The two cannot call each other endlessly, since the
// cursor cannot be both at SelectionStart and at SelectionEnd + 1.
void TWave::ExtendSelectionLeft(TWaveNavigationView& view, int pixels) {
  std::int64_t const length = GetLength();
  if (length == 0)
    return;
  std::int64_t anchor = 0;
  std::int64_t cursor = Cursor;
  if (SelectionStart < 0 || SelectionEnd < SelectionStart) {
    if (cursor == 0)
      return;
    // Without a selection the frame before the cursor becomes the anchor: cursor 1000 and a step
    // of 100 frames select 900 to 999.
    anchor = cursor >= length ? length - 1 : cursor - 1;
  } else {
    if (cursor == SelectionEnd + 1) {
      ExtendSelectionRight(view, -pixels);
      return;
    }
    cursor = SelectionStart;
    anchor = SelectionEnd;
  }
  // A negative step can carry the edge across the anchor. With 100 to 199 selected and a step of
  // -150 frames, the edge is 250, the selection becomes 199 to 250 and the cursor goes to 251.
  std::int64_t const edge = cursor - FramesOf(view, pixels);
  bool const swapped = edge > anchor;
  std::int64_t const first = std::max<std::int64_t>(std::min(edge, anchor), 0);
  std::int64_t const last = std::min(std::max(edge, anchor), length - 1);
  SetSelection(first, last, GetActiveChannels(), true);
  // The cursor must end at the moved edge, because the next call reads from it which edge to move.
  MoveCursorTo(view, swapped ? last + 1 : first, std::abs(pixels) > 20 ? -1 : 0);
  NotifyWaveViews(kWvShowCursor, 0, 0);
}

// Mirror of ExtendSelectionLeft, with the anchor at the left. The cursor stands one past the last
// selected frame, so the edge needs a - 1: 100 to 199 extended by 50 frames gives 200 + 50 - 1 =
// 249, and the cursor goes to 250.
void TWave::ExtendSelectionRight(TWaveNavigationView& view, int pixels) {
  std::int64_t const length = GetLength();
  if (length == 0)
    return;
  std::int64_t anchor = 0;
  std::int64_t cursor = Cursor;
  if (SelectionStart < 0 || SelectionEnd < SelectionStart) {
    if (cursor >= length)
      return;
    anchor = cursor;
  } else {
    if (cursor == SelectionStart) {
      ExtendSelectionLeft(view, -pixels);
      return;
    }
    cursor = SelectionEnd + 1;
    anchor = SelectionStart;
  }
  std::int64_t const edge = cursor + FramesOf(view, pixels) - 1;
  std::int64_t const first = std::max<std::int64_t>(std::min(edge, anchor), 0);
  std::int64_t const last = std::min(std::max(edge, anchor), length - 1);
  SetSelection(first, last, GetActiveChannels(), true);
  MoveCursorTo(view, edge < anchor ? first : last + 1, std::abs(pixels) <= 20 ? 1 : -1);
}

void TWave::CycleActiveChannels() {
  if (GetChannelCount() != 2)
    return;
  std::uint32_t const active = GetActiveChannels();
  // Steps through the masks 1, 2, 3 and back to 1.
  std::uint32_t const next = active == 1 ? 2u : active == 2 ? 3u : 1u;
  bool const selected = SelectionStart >= 0 && SelectionEnd >= SelectionStart;
  if (selected)
    SetSelection(SelectionStart, SelectionEnd, next, false);
  else
    ActiveChannels = next;
  if (!IsPlayingObject(this)) {
    NotifyWaveViews(kWvHideCursor, 0, 0);
    NotifyWaveViews(kWvShowCursor, 0, 0);
  }
  // SetSelection ran without notification above, so the redraw of the range is requested here,
  // after the cursor was hidden and shown again.
  if (selected)
    NotifyWaveViews(kWvRedrawBoth, SelectionStart, SelectionEnd);
}

void TWave::SetLevelMarkToSelectionPeak() {
  if (SelectionStart < 0 || SelectionEnd < SelectionStart)
    return;
  try {
    // If the peak search throws, SetLevelMark is not reached and the old mark stays.
    SetLevelMark(FindPeakLevel(SelectionStart, SelectionEnd, GetActiveChannels()), true);
  } catch (AException const& error) {
    WarnAudioUser(error.why().c_str());
  }
}

// Rounds to the nearest grid line, counted from grid.Offset. An unknown unit, a negative Validity
// or a rate that is not positive leaves the position as it is.
std::int64_t TWave::SnapToTimeGrid(std::int64_t position, TTimeGrid const& grid,
                                   bool oneEarlier) const {
  if (grid.Validity < 0)
    return position;
  double step = 0.0;
  // The step is the number of samples between grid lines. At 44100 Hz, unit 0 gives 44100, unit 2
  // at 25 frames per second gives 1764, and unit 3 at tempo 120 gives 22050.
  switch (grid.Unit) {
  case 0:
    step = SampleRate;
    break;
  case 2:
    step = grid.FrameRate > 0.0 ? SampleRate / grid.FrameRate : 0.0;
    break;
  case 3:
    step = grid.Tempo > 0.0 ? SampleRate * 60.0 / grid.Tempo : 0.0;
    break;
  default:
    return position;
  }
  if (step <= 0.0)
    return position;
  // Halves go down: the nearest multiple, the lower one on a tie.
  double const steps = std::ceil(double(position - grid.Offset) / step - 0.5);
  // With step 1764 and offset 0, position 5000 is 2.83 steps and goes to 5292; position 2646 is
  // exactly 1.5 steps and goes down to 1764. Rounding comes after the multiplication, so a
  // fractional step does not add up errors.
  std::int64_t result = grid.Offset + static_cast<std::int64_t>(std::llround(steps * step));
  // Serves inclusive ends: a selection snapped to the line at 5292 ends at 5291, and the next one
  // can start on the line.
  if (oneEarlier)
    --result;
  return std::max<std::int64_t>(result, 0);
}

void TWave::SnapSelectionToGrid(bool snapStart, bool snapEnd, TTimeGrid const& grid) {
  if (!WaveToggles().SnapTime || SelectionStart < 0 || SelectionEnd < SelectionStart)
    return;
  std::int64_t const start =
      snapStart ? SnapToTimeGrid(SelectionStart, grid, false) : SelectionStart;
  std::int64_t const end = snapEnd ? SnapToTimeGrid(SelectionEnd, grid, true) : SelectionEnd;
  // Both ends can snap to the same line: with step 1764, 5000 to 5400 gives start 5292 and end
  // 5291. Nothing is left to select then, so the selection is cleared.
  if (end >= start)
    SetSelection(start, end, GetActiveChannels(), true);
  else
    ClearSelection(true);
}

// The start searches back towards 0 and the end forward towards the last frame. An end without a
// crossing in reach stays where it was, as FindZeroCrossing then returns its starting point.
void TWave::SnapSelectionToZeroCrossings(bool snapStart, bool snapEnd) {
  if (SelectionStart < 0 || SelectionEnd < SelectionStart || !WaveToggles().Snap)
    return;
  if (!snapStart && !snapEnd)
    return;
  std::uint32_t const active = GetActiveChannels();
  std::int64_t const start =
      snapStart ? FindZeroCrossing(WaveToggles().LeftSlope, active, SelectionStart, 0)
                : SelectionStart;
  std::int64_t const end =
      snapEnd ? FindZeroCrossing(WaveToggles().RightSlope, active, SelectionEnd, GetLength() - 1)
              : SelectionEnd;
  SetSelection(start, end, active, true);
}

std::int64_t TWave::FindZeroCrossing(int slope, std::uint32_t channels, std::int64_t from,
                                     std::int64_t towards) {
  if (from == towards)
    return from;
  std::int64_t const last = GetLength() - 1;
  bool const forward = from < towards;
  // ScanRange counts milliseconds: 20 at 44100 Hz gives 882 frames. The 64-bit cast keeps the
  // product from overflowing.
  std::int64_t const limit =
      std::max<std::int64_t>(1, std::int64_t(SampleRate) * WaveToggles().ScanRange / 1000);
  std::int64_t first = 0, final = 0;
  // The range begins one frame on the far side of from, so that a crossing right at from is also
  // seen.
  if (forward) {
    first = std::max<std::int64_t>(from - 1, 0);
    final = std::min({towards, last, first + limit - 1});
  } else {
    final = std::min(from + 1, last);
    first = std::max(towards, final - limit + 1);
    // Backward, the slopes keep their meaning in forward time.
    if (slope == 0 || slope == 1)
      slope = 1 - slope;
  }
  if (final < first)
    return from;
  long const count = static_cast<long>(final - first + 1);
  std::vector<float> data[2] = {std::vector<float>(std::size_t(count)),
                                std::vector<float>(std::size_t(count))};
  float* blocks[2] = {data[0].data(), data[1].data()};
  std::uint32_t const mask = channels & GetChannelMask();
  TFileBufferSpec spec;
  InitFileBufferSpec(spec, 133, 0, 0xC0000000u, 2);
  ReadSamples(blocks, static_cast<long>(first), count, mask, spec);
  // Only masked channels have a column: with mask 2 alone, channel 1 is read into block 0.
  int column[2] = {0, 0};
  int columns = 0;
  for (int channel = 0; channel < 2; ++channel)
    if (mask & (1u << channel))
      column[channel] = columns++;
  // Walks neighbouring pairs away from the starting point; previous is the frame nearer to it. The
  // first hit in either channel ends the search.
  for (long step = 1; step < count; ++step) {
    long const i = forward ? step : count - 1 - step;
    long const previous = forward ? i - 1 : i + 1;
    for (int channel = 0; channel < 2; ++channel) {
      if (!(mask & (1u << channel)))
        continue;
      int const p = ToInt16(data[column[channel]][std::size_t(previous)]);
      int const v = ToInt16(data[column[channel]][std::size_t(i)]);
      bool found = false;
      if (slope == 1)
        found = p <= 0 && v >= 0 && v >= p;
      else if (slope == 0)
        found = p >= 0 && v <= 0 && p >= v;
      else
        found = v == 0 || ((v <= 0) != (p <= 0));
      // Slopes 0 and 1 return the nearer frame of the pair, slope 2 the farther. With -3 at frame
      // 1000 and 5 at 1001, a forward search for a rising slope gives 1000, a backward one 1001.
      if (found)
        return first + (slope == 2 ? i : previous);
    }
  }
  return from;
}
