/*
 * Limits how often a scrub repositions playback: Reposition acts at once when the delay has passed
 * and otherwise keeps the position in Pending, which ScrubTimerProc retries on each tick through
 * ApplyPending.
 */
#include "program/audio/views/RulerScrub.h"

#include "program/audio/document/PlaybackControl.h"
#include "program/audio/views/TimeUnits.h"

namespace {

DWORD SystemClock() {
  return ::GetTickCount();
}

unsigned Delay() {
  int const delay = TimeDisplay().ScrubDelay;
  return delay > 0 ? unsigned(delay) : 300u;
}

} // namespace

BOOL(WINAPI* ScrubClipCursor)(RECT const*) = &::ClipCursor;

bool (*ScrubTimer::RepositionFunction)(std::int64_t) = &RepositionPlayback;
DWORD (*ScrubTimer::Clock)() = &SystemClock;

ScrubState& Scrub() {
  static ScrubState state;
  return state;
}

ScrubTimer& ScrubTimer::Instance() {
  static ScrubTimer timer;
  return timer;
}

void ScrubTimer::Start() {
  Running = true;
  // A timer without a window gets an id of the system's choosing; the
  // asked-for id only names it.
  if (TimerId == 0)
    TimerId = ::SetTimer(nullptr, kTimerId, Delay(), &ScrubTimerProc);
}

bool ScrubTimer::Stop() {
  bool const was = Running;
  Running = false;
  if (TimerId != 0)
    ::KillTimer(nullptr, TimerId);
  TimerId = 0;
  return was;
}

// With a delay of 300 and the last move at 1000, a call at 1200 only replaces the pending
// position, while one at 1300 moves playback and clears it. The unsigned difference stays right
// when the tick count wraps.
void ScrubTimer::Reposition(std::int64_t position) {
  DWORD const now = Clock();
  if (LastReposition != 0 && now - LastReposition < Delay()) {
    Pending = position;
    return;
  }
  RepositionFunction(position);
  Pending = -1;
  // 0 means no move yet, so a clock reading of 0 is kept as 1.
  LastReposition = now != 0 ? now : 1;
}

void ScrubTimer::ApplyPending() {
  if (Pending >= 0)
    Reposition(Pending);
}

void CALLBACK ScrubTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  ScrubTimer::Instance().ApplyPending();
}
