// The colours of the waveform-with-envelopes drawing: per channel the axis,
// half-level lines, background, wave and handle colours, and a title with its
// size and colours. The records read from tagged streams as outside bytes: a
// missing tag keeps the current value and a value no writer could have made
// takes the default.
#ifndef PROGRAM_AUDIO_VIEWS_WAVEDRAWCOLORS_H
#define PROGRAM_AUDIO_VIEWS_WAVEDRAWCOLORS_H

#include "foundation/text/TString.h"
#include "framework/graphics/TColor.h"

#include <cstdint>

class TTaggedInputStream;
class TTaggedOutputStream;

struct ColorTriple {
  TColor Normal;
  TColor Selected;
  TColor Highlighted;

  void WriteState(TTaggedOutputStream& out, long version, char const* name, int index) const;
  bool RestoreState(TTaggedInputStream& in, long version, char const* name, int index);
};

struct WaveDrawChannelColors {
  TColor Axis;
  std::int16_t AxisStyle;
  TColor HalfLevel;
  std::int16_t HalfLevelStyle;
  ColorTriple Background;
  ColorTriple Wave;
  ColorTriple Edges;

  void WriteState(TTaggedOutputStream& out, long version, char const* name, int index) const;
  bool RestoreState(TTaggedInputStream& in, long version, char const* name, int index);
};
void InitWaveDrawChannelColors(WaveDrawChannelColors& colors);

struct WaveDrawColors {
  WaveDrawChannelColors Channels[2];
  TColor Common;
  TString<char> Title;
  std::int16_t TitleSize;
  TColor TitleBackground;
  TColor TitleText;
  // Not stored.
  TColor Extra1;
  TColor Extra2;

  void WriteState(TTaggedOutputStream& out, long version, char const* name, int index) const;
  bool RestoreState(TTaggedInputStream& in, long version, char const* name, int index);
};
void InitWaveDrawColors(WaveDrawColors& colors);

// The colour words a title may hold, in the order they are localized.
extern char const* const kTitleColorWords[9];
// The user's language's word for an English colour word; null keeps it.
using TColorWordLocalizer = char const* (*)(char const* englishWord);
// Null puts back the program's own, which keeps every word until the string
// file holds their translations.
void SetColorWordLocalizer(TColorWordLocalizer localizer);
// The first occurrence of each colour word replaced by its localized form.
TString<char> LocalizeTitleColorWords(TString<char> const& title);

#endif
