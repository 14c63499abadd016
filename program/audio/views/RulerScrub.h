// The state of a scrub in a time ruler, shared with the pane's drag
// handling, and the thread timer that keeps a running playback from being
// repositioned more than once per "Scrub"/"Delay": positions arriving
// faster wait as one pending position for the next tick.
#ifndef PROGRAM_AUDIO_VIEWS_RULERSCRUB_H
#define PROGRAM_AUDIO_VIEWS_RULERSCRUB_H

#include <windows.h>

#include <cstdint>

struct ScrubState {
  bool Scrubbing = false;
  bool DragFlag = false;
  unsigned char ScrubMarker = 0;
  int LastDragPosition = -1;
  DWORD PressTime = 0;
  RECT RulerRect{0, 0, 0, 0};
  std::int32_t ZoomAtPress = 0;
  POINT AltReference{0, 0};
  RECT SavedClip{0, 0, 0, 0};
  int SavedScrollMode = 0;
};
ScrubState& Scrub();
// Restores the cursor clip at the capture's loss; replaceable by the tests,
// as the display under test does not always keep a clip.
extern BOOL(WINAPI* ScrubClipCursor)(RECT const* rect);

class ScrubTimer {
public:
  enum : UINT_PTR { kTimerId = 113 };
  static ScrubTimer& Instance();

  void Start();
  // Whether it was running.
  bool Stop();
  void Reposition(std::int64_t position);
  void SetPending(std::int64_t position) { Pending = position; }
  void ApplyPending();

  bool IsRunning() const { return Running; }
  UINT_PTR GetTimerId() const { return TimerId; }
  std::int64_t GetPending() const { return Pending; }
  DWORD GetLastReposition() const { return LastReposition; }

  // The repositioning and the clock, replaceable by the tests.
  static bool (*RepositionFunction)(std::int64_t position);
  static DWORD (*Clock)();

private:
  bool Running = false;
  UINT_PTR TimerId = 0;
  DWORD LastReposition = 0;
  std::int64_t Pending = -1;
};

void CALLBACK ScrubTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

#endif
