// How a play command of the user becomes a play request of the wave, and the
// small view operations through which playback shows its position.
#include "program/audio/document/DocumentHooks.h"
#include "program/audio/document/PlaybackControl.h"
#include "program/audio/document/PlaybackEngine.h"
#include "program/audio/document/TWave.h"

namespace {

// Any value from 0 up overrides the status position of every wave; a negative one lifts the
// override.
std::int64_t g_forcedStatusPosition = -1;

// Without a wave window the reference is the start.
std::int64_t LeftSampleOf(TView* view) {
  TWaveViewHooks const& hooks = WaveViewHooks();
  return view != nullptr && hooks.LeftSample != nullptr ? hooks.LeftSample(view) : 0;
}

} // namespace

// Builds a request from the wave's own play modes, lets the type override them, and starts
// playback. An empty wave returns true although nothing starts; kPlayNothing and a temporary wave
// return false.
bool TWave::Play(int, int type, std::int64_t start, std::int64_t length, TView* requester,
                 int readerFlags) {
  if (!(Flags & kPlayPositionSet)) {
    PlayPosition = Cursor;
    Flags |= kPlayPositionSet;
  }
  // Taken before the switch below, which may change PlayPosition. A negative start means "from
  // PlayPosition".
  std::int64_t const effective = start >= 0 ? start : PlayPosition >= 0 ? PlayPosition : 0;
  if (type == kPlayNothing)
    return false;
  std::int64_t const total = GetLength();
  if (total == 0)
    return true;
  if (IsTemporary())
    return false;

  TPlaybackRequest request;
  request.Agent = new TWavePlaybackAgent;
  request.Settings.Reset();
  request.Start = -1;
  request.FadeIn = false;
  request.Object = this;
  request.ChannelMask = GetChannelMask();
  // The player's channel choice applies to stereo only; a mono wave plays whatever that choice is.
  if (GetChannelCount() == 2)
    request.ChannelMask &= static_cast<std::uint32_t>(Player().ChannelMask);
  request.ReaderFormat = kSfFloat32LE;
  request.Resolution = Player().PlayBackRes;
  request.ReaderFlags = readerFlags;
  request.EngineMode = kEngineReadOrRecord;
  request.Requester = requester;
  TPlaybackSettings& s = request.Settings;
  s.Reference = LeftSampleOf(requester);
  // The wave's modes go in first, so each case below changes only what differs for its type.
  TPlaybackSettings modes;
  modes.Mode = PlayMode;
  modes.SubMode = PlaySubMode;
  modes.Switch = PlaySwitch;
  s.AssignModes(modes);

  bool const selected = SelectionStart >= 0 && SelectionStart <= SelectionEnd;
  bool const loop = (Flags & kLoop) != 0;
  switch (type) {
  case kPlayFromCursor:
    // A cursor within about the last quarter second starts from 0 instead. With 441000 frames at
    // 44100 Hz the limit is 441000 - 1 - 11025 = 429974.
    s.Start = Cursor >= total - 1 - SampleRate / 4 ? 0 : Cursor;
    s.Mode = 0;
    s.SubMode = loop ? (selected ? 5 : 4) : 1;
    break;
  case kPlayOutputOnly:
    request.EngineMode = kEngineOutputOnly;
    request.Object = nullptr;
    request.ReaderPattern = *this;
    request.FadeIn = true;
    break;
  case kPlayFromPosition:
    // A start at or past the end changes nothing here, so the wave's own modes remain in force.
    if (start < total) {
      PlayPosition = start;
      s.Start = start;
      s.Mode = 0;
      s.SubMode = 1;
    }
    break;
  case kPlaySelection:
    if (selected) {
      PlayPosition = SelectionStart;
      s.Mode = 3;
      s.SubMode = 3;
    }
    break;
  case kPlayRange:
    PlayPosition = start;
    s.Start = start;
    s.End = start + length;
    s.Mode = 0;
    s.SubMode = 0;
    break;
  case kPlayLoop:
    s.Start = selected ? SelectionStart : Cursor;
    s.Mode = 0;
    s.SubMode = selected ? 5 : 4;
    break;
  default:
    if (start >= 0) {
      // In PlayMode 1, playing again while this wave runs returns to PlayOrigin, unless the user
      // has moved the cursor since. Otherwise the cursor becomes the new origin.
      s.Mode = 0;
      s.Start = start;
    } else if (PlayMode == 1 && IsPlayingObject(this) && !(Flags & kUserCursor)) {
      s.Mode = 0;
      s.Start = PlayOrigin;
    } else if (PlayMode == 1) {
      PlayOrigin = Cursor;
    }
    break;
  }
  request.Start = effective;
  StartPlayback(request);
  // Cleared only after the switch has read it. From here on the status position follows the shown
  // position until the user sets the cursor again.
  Flags &= ~std::uint32_t(kUserCursor);
  return true;
}

void TWave::FillPlayRequest(TPlaybackSettings& settings) {
  TPlaybackSettings modes;
  modes.Mode = PlayMode;
  modes.SubMode = PlaySubMode;
  modes.Switch = PlaySwitch;
  settings.InitWithPositions(modes, 0, GetLength(), LeftSampleOf(GetFirstView()));
}

void TWave::ScrollView(int pixels) {
  if (WaveViewHooks().ScrollByPixels != nullptr)
    WaveViewHooks().ScrollByPixels(*this, pixels);
}

void TWave::ScrollToShow(std::int64_t position, int alignment) {
  if (WaveViewHooks().ScrollToShow != nullptr)
    WaveViewHooks().ScrollToShow(*this, position, alignment);
}

void TWave::ShowPlayPosition(std::int64_t position, int rangeEnd) {
  if (position < 0)
    NotifyWaveViews(kWvHidePlayPosition, 0, 0);
  else
    NotifyWaveViews(kWvShowPlayPosition, position, rangeEnd);
}

bool TWave::RepositionPlayback(std::int64_t position) {
  // Without the :: the member would call itself without end.
  return ::RepositionPlayback(position);
}

void SetForcedStatusPosition(std::int64_t position) {
  g_forcedStatusPosition = position;
}

std::int64_t GetForcedStatusPosition() {
  return g_forcedStatusPosition;
}

// The forced position wins, then a cursor set by the user, then the shown position.
std::int64_t TWave::GetStatusPosition() const {
  if (g_forcedStatusPosition >= 0)
    return g_forcedStatusPosition;
  if (Flags & kUserCursor)
    return Cursor;
  return GetShownPosition();
}

// Takes back the wave's undoable steps once its last view is gone, except for a temporary wave or
// while the program quits. Playback of this wave is stopped first, before its content changes.
void TWave::OnLastClosedView() {
  if (IsPlayingObject(this))
    StopPlayback();
  TDocManager const* const manager = GetDocManager();
  if (IsTemporary() || (manager != nullptr && manager->NowQuitting()))
    return;
  for (int steps = GetNumUndoMementos(); steps > 0; steps = GetNumUndoMementos()) {
    UndoCurrentState();
    // A step that could not be undone stays: the loop must not spin on it.
    if (GetNumUndoMementos() >= steps)
      break;
  }
  ClearUndoMementos(false);
}
