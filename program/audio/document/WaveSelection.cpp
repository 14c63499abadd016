// The selection, active channels, level mark and view bookmarks of a wave,
// and what every change of them tells the views and a running playback.
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/TWave.h"

#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/WaveUndo.h"

#include <algorithm>

void TWave::NotifyWaveViews(int message, std::int64_t a, std::int64_t b) {
  // Positions travel as their low 32 bits: a document stays below 2^31 frames.
  TDocument::NotifyViews(message, static_cast<long>(a), static_cast<long>(b), nullptr);
}

void TWave::NotifyRangeRedraw(std::int64_t from, std::int64_t to) {
  // GetActiveChannels trims the mask to the layout first, so a mono wave gives 1 or 0 here. Both 3
  // and 0 fall through to the message for both channels.
  std::uint32_t const active = GetActiveChannels();
  int const message = active == 1 ? kWvRedrawLeft : active == 2 ? kWvRedrawRight : kWvRedrawBoth;
  NotifyWaveViews(message, from, to);
}

void TWave::NotifyAllViews() {
  NotifyWaveViews(kWvRedrawAll, 0, 0);
}

// Reading has a side effect: bits that the layout has no channel for are dropped from the stored
// mask for good. A mask of 3 on a mono wave becomes 1, which lets callers store 3 without asking
// about the layout.
std::uint32_t TWave::GetActiveChannels() {
  ActiveChannels &= Channels.Layout == 1 ? 1u : 3u;
  return ActiveChannels;
}

bool TWave::HasSelectionOnChannels(std::uint32_t mask) {
  return (mask & GetActiveChannels()) != 0 && SelectionStart >= 0;
}

// The cleared selection is stored as -1 and -2, so its end lies below its start and fails this
// test without a separate check for a negative start.
bool TWave::IsStereoSelection() {
  return SelectionEnd >= SelectionStart && GetActiveChannels() == 3;
}

bool TWave::HasSingleChannelSelection() {
  return SelectionEnd >= SelectionStart && GetActiveChannels() != 0 && !IsStereoSelection();
}

// Being const, this reads the stored mask without the layout trim of GetActiveChannels. On a mono
// wave it may still report bit 2 until that method has run.
std::uint32_t TWave::GetSelectedChannels() const {
  return SelectionStart < 0 ? 0u : (ActiveChannels & 3u);
}

// The mask is stored as given and trimmed by the next GetActiveChannels. The redraw names both
// channels whatever the new mask is, because a channel that has just become inactive must be
// repainted too.
void TWave::SetActiveChannels(std::uint32_t mask, bool redraw) {
  ActiveChannels = mask;
  if (!redraw)
    return;
  NotifyWaveViews(kWvHideCursor, 0, 0);
  std::int64_t const last = GetLength() - 1;
  std::int64_t const from = std::max<std::int64_t>(SelectionStart - 1, 0);
  std::int64_t const to = std::min<std::int64_t>(SelectionEnd + 1, last);
  NotifyWaveViews(kWvRedrawBoth, from, to);
}

namespace {
// A stretch widened by a frame on each side and clipped to the document;
// empty stretches are skipped.
void RedrawStretch(TWave& wave, std::int64_t from, std::int64_t to) {
  // The test has to come before the widening: an empty stretch such as 10 to 9 would otherwise
  // turn into 9 to 10 and be redrawn.
  if (to < from)
    return;
  std::int64_t const last = wave.GetLength() - 1;
  wave.NotifyRangeRedraw(std::max<std::int64_t>(from - 1, 0), std::min<std::int64_t>(to + 1, last));
}
} // namespace

void TWave::SetSelection(std::int64_t start, std::int64_t end, std::uint32_t mask, bool notify) {
  std::int64_t const length = GetLength();
  if (length == 0)
    return;
  // A drag to the left arrives with its ends reversed, so the ends are ordered before start is
  // raised to 0 and end is lowered to the last frame.
  if (start > end)
    std::swap(start, end);
  // Positions here are 32-bit values, as the chains' are.
  auto start32 = static_cast<std::int32_t>(start);
  auto end32 = static_cast<std::int32_t>(end);
  if (start32 < 0)
    start32 = 0;
  end32 = std::min<std::int32_t>(end32, static_cast<std::int32_t>(length - 1));
  start = start32;
  end = end32;
  if (mask == GetActiveChannels() && start == SelectionStart && end == SelectionEnd)
    return;
  std::int64_t const oldStart = SelectionStart;
  std::int64_t const oldEnd = SelectionEnd;
  // The engine is told while the fields still hold the old range, and only if the range itself
  // differs. A change of mask alone does not reach it.
  if (start != oldStart || end != oldEnd)
    TPlaybackEngine::Instance().OnSelectionChanged(this, 0, true, false);
  SelectionStart = start;
  SelectionEnd = end;
  ActiveChannels = mask;
  FlagWaveChange();
  if (!notify)
    return;
  bool const hadSelection = oldStart >= 0 && oldEnd >= oldStart;
  // When the old and new ranges share a frame, only the parts that differ at either end are
  // redrawn. Going from 100..200 to 150..250 gives the stretches 100..149 and 201..250. An end
  // that did not move gives an empty stretch, which RedrawStretch skips.
  if (hadSelection && oldEnd >= start && end >= oldStart) {
    RedrawStretch(*this, std::min(oldStart, start), std::max(oldStart, start) - 1);
    RedrawStretch(*this, std::min(oldEnd, end) + 1, std::max(oldEnd, end));
  } else {
    if (hadSelection)
      RedrawStretch(*this, oldStart, oldEnd);
    RedrawStretch(*this, start, end);
  }
}

void TWave::SetSelectionStart(std::int64_t position) {
  std::int64_t end = SelectionEnd;
  if (SelectionStart < 0 || SelectionEnd < SelectionStart || position > SelectionEnd)
    end = GetLength() - 1;
  SetSelection(position, end, GetActiveChannels(), true);
}

// This mirrors SetSelectionStart: from 100..200, position 300 gives 100..300, while position 50
// lies before the start and gives 0..50.
void TWave::SetSelectionEnd(std::int64_t position) {
  std::int64_t start = SelectionStart;
  if (SelectionStart < 0 || SelectionEnd < SelectionStart || position < SelectionStart)
    start = 0;
  SetSelection(start, position, GetActiveChannels(), true);
}

// Stores the range with no clipping, ordering, redraw or word to the engine, so the caller answers
// for all of these. The result is the end as stored, after the cut to 32 bits.
std::int64_t TWave::SetSelectionRange(std::int64_t start, std::int64_t end) {
  SelectionStart = static_cast<std::int32_t>(start);
  SelectionEnd = static_cast<std::int32_t>(end);
  return SelectionEnd;
}

int TWave::ClearSelection(bool notify) {
  if (SelectionStart < 0)
    return 0;
  PreviousSelectionStart = SelectionStart;
  PreviousSelectionEnd = SelectionEnd;
  // With -1 and -2 the usual length, end - start + 1, comes out as 0, and both tests for a
  // selection, start >= 0 and end >= start, fail.
  SelectionStart = -1;
  SelectionEnd = -2;
  LevelMark = 32767;
  if (notify)
    RedrawStretch(*this, PreviousSelectionStart, PreviousSelectionEnd);
  TPlaybackEngine::Instance().OnSelectionChanged(this, 0, true, false);
  FlagWaveChange();
  return 0;
}

void TWave::SetLevelMark(std::int32_t level, bool redraw) {
  if (level == LevelMark)
    return;
  // Zero and negative levels become 1 and larger ones 32767, the value that ClearSelection also
  // sets.
  LevelMark = std::clamp<std::int32_t>(level, 1, 32767);
  if (redraw && SelectionStart >= 0 && SelectionEnd >= SelectionStart)
    RedrawStretch(*this, SelectionStart, SelectionEnd);
}

void TWave::SetDocumentState(std::int32_t state) {
  if (state == DocumentState)
    return;
  DocumentState = state;
  UpdateViewTitles();
}

TWaveBookmarks& TWave::GetBookmarks() {
  if (Bookmarks == nullptr)
    Bookmarks.reset(new TWaveBookmarks{});
  return *Bookmarks;
}

// The fields are written directly rather than through the setters, so neither the views nor the
// engine hear of it. In Flags only the loop bit is replaced.
void TWave::ApplyViewMemento(TWaveMemento const& memento) {
  LevelMark = memento.LevelMark;
  SelectionStart = memento.SelectionStart;
  SelectionEnd = memento.SelectionEnd;
  ActiveChannels = memento.Mask;
  Cursor = memento.Cursor;
  Flags = (Flags & ~std::uint32_t(kLoop)) | (memento.Flag & 1 ? std::uint32_t(kLoop) : 0u);
  PlayMode = memento.PlayModes[0];
  PlaySubMode = memento.PlayModes[1];
  PlaySwitch = memento.PlayModes[2];
  Bookmarks.reset();
  // Bookmarks are allocated only if at least one is in use, so a null pointer keeps meaning that
  // there are none.
  if (std::any_of(memento.Bookmarks.begin(), memento.Bookmarks.end(),
                  [](TWaveBookmark const& mark) { return mark.IsUsed(); }))
    Bookmarks.reset(new TWaveBookmarks(memento.Bookmarks));
}

void TWave::ShowRange(std::int64_t start, std::int64_t end) {
  // An empty document has a last frame of -1, so the check below turns away a range starting at 0
  // or later.
  end = std::min(end, GetLength() - 1);
  // Without a view nothing is shown: the wave window makes one when it
  // exists, and zooms its main wave view to the range.
  if (GetNumView() == 0 || end < start)
    return;
  ActivateAnyView(nullptr);
  SetCursorPosition(start);
  // The mask 3 suits mono waves as well, since GetActiveChannels trims it. No redraw is sent from
  // here; the hook below does the showing.
  SetSelection(start, end, 3, false);
  if (WaveViewHooks().ShowRange != nullptr)
    WaveViewHooks().ShowRange(*this, start, end);
}
