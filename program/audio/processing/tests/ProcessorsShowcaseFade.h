// The fade scenes of the processors' screenshot program: a wave window with
// a selection and the fade or crossfade dialog open beside it, its curves
// drawn over the selection.
#ifndef PROGRAM_AUDIO_PROCESSING_TESTS_PROCESSORSSHOWCASEFADE_H
#define PROGRAM_AUDIO_PROCESSING_TESTS_PROCESSORSSHOWCASEFADE_H

#include <string>

// A stereo document in a wave window, its selection from 2 to 7 seconds;
// false (after saying why) when none could be made. The file goes to the
// temporary folder under the name.
class TWave;
TWave* OpenShowcaseWaveWindow(std::string const& name);
// "-12 dB" at "30 %", fading in.
bool ShowFadeScene();
// The clipboard holds 6 seconds of audio; side 0 "-3 dB" at "20 %", side 1
// "-12 dB" at "70 %".
bool ShowCrossfadeScene();

#endif
