// The scenes of CommandsShowcase: each scene lives in a file of its own and
// registers itself by name with a static TCommandsScene.
#ifndef PROGRAM_AUDIO_VIEWS_TESTS_COMMANDSSHOWCASE_H
#define PROGRAM_AUDIO_VIEWS_TESTS_COMMANDSSHOWCASE_H

class DoubleView;

// Run gets the showcase's wave window (a 10-second stereo document, zoomed
// to the whole, on a 1000 x 700 desktop) before the message loop starts;
// what must happen inside the loop (a dialog, a menu, a drag) it starts
// from a timer.
struct TCommandsScene {
  TCommandsScene(char const* name, void (*run)(DoubleView& view));

  char const* Name;
  void (*Run)(DoubleView& view);
  TCommandsScene* Next;
};

#endif
