// Remote control of a wave: the option texts another program sends to open
// and steer a wave ("SL=0|SR=999|SYNC=TheirClass"), and the replies that go
// back to that program's window by WM_COPYDATA.
#ifndef PROGRAM_AUDIO_DOCUMENT_WAVEOPTIONS_H
#define PROGRAM_AUDIO_DOCUMENT_WAVEOPTIONS_H

#include "foundation/text/TString.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>

// An option text comes from another process: keys and values longer than
// these are not options of ours and are skipped whole.
constexpr std::size_t kWaveOptionKeyLimit = 16;
constexpr std::size_t kWaveOptionValueLimit = 256;

struct WaveOptions {
  WaveOptions() = default;
  std::int64_t SelectionStart = 0;
  std::int64_t SelectionEnd = -1;
  std::int64_t ZoomStart = 0;
  std::int64_t ZoomEnd = -1;
  std::uint32_t ChannelMask = 3;
  std::int64_t Cursor = -1;
  double Tempo = 0.0;
  std::int32_t Ticks = 0;
  std::int32_t BeatsPerMeasure = 0;
  std::int32_t BeatUnit = 0;
  std::int64_t RulerOffset = -1;
  double FrameRate = 0.0;
  // Read: "CH=2" is taken only for a stereo wave.
  bool Stereo = false;
  // The requester's window class ("SYNC"), when given.
  bool HasLink = false;
  TString<char> Link;
};

// Calls option with each key and value of the text's length bytes (no
// terminating zero needed): options split at "|", trimmed of blanks and
// tabs, key and value split at the first "="; options without "=" or with a
// key or value over the limits are skipped.
void ForEachWaveOption(char const* text, std::size_t length,
                       void (*option)(char const* key, char const* value, void* data), void* data);
// Fills the record from the text; a selection that does not stand (start
// below 0, or end before start unless 0 and -1) becomes -1, -1.
void ParseWaveOptions(char const* text, std::size_t length, WaveOptions& record);

// WM_COPYDATA of the text with its zero (data value 0) to the window, while
// the process-wide sending flag keeps incoming option texts out; the
// window's answer.
LRESULT SendTextToRequester(HWND window, char const* text);
bool IsSendingToRequester();

#endif
