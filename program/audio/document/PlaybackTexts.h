// The program's texts that the playback chain shows or posts, named once.
#ifndef PROGRAM_AUDIO_DOCUMENT_PLAYBACKTEXTS_H
#define PROGRAM_AUDIO_DOCUMENT_PLAYBACKTEXTS_H

enum EPlaybackText : int {
  kTextPlayerOpenError = 1626,
  kTextPlayerRateRefused = 1627, // %d: the sample rate
  kTextRecorderOpenError = 1628,
  kTextRecorderRateRefused = 1629, // %d: the sample rate
  kTextPlaybackRepositionLate = 1630,
  kTextPlaybackSettingsLate = 1631,
  kTextMidiInputCannotOpen = 1632,
};

// Every named position, for the test that each has its text.
extern EPlaybackText const kNamedPlaybackTexts[];
extern int const kNamedPlaybackTextCount;

#endif
