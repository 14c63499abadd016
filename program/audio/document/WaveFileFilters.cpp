/*
 * Builds the file-name filter lists that the audio document offers for saving and for opening.
 * Both functions draw on one table of built-in filters, and the plain save and open lists end with
 * the plug-ins' filters, which are cut out of one joined string. Saving through an encoder returns
 * early with a short list chosen by the format tag.
 */
#include "program/audio/document/WaveFileFilters.h"

#include "program/audio/document/WaveSaveOptions.h"
#include "program/audio/format/FormatPlugins.h"

#include <string>

namespace {

char const* const kBuiltinFilters[] = {
    "{wav}Wave (*.wav)|*.wav", "{aiff}AIFF (*.aif)|*.aif;*.aiff;*.aifc", "{au}AU (*.au)|*.au;*.snd",
    "{raw}Raw (*.raw;*.pcm)|*.raw;*.pcm"};

// Adds the plug-ins' "|{name}text|patterns|{name}text|patterns..." filters.
void AddPluginFilters(TFileNameFilterSet& set, bool save) {
  std::string const text = PluginFilters(save).c_str();
  std::size_t at = 0;
  while (at < text.size()) {
    // A pass ends on the bar between two filters, so the next must step over it: from
    // "|{a}A|*.a|{b}B|*.b" the first adds "{a}A|*.a" and the second starts at the bar before
    // "{b}".
    if (text[at] == '|')
      ++at;
    std::size_t const bar = text.find('|', at);
    if (bar == std::string::npos)
      break;
    std::size_t end = text.find('|', bar + 1);
    if (end == std::string::npos)
      end = text.size();
    set.AddSmart(text.substr(at, end - at).c_str());
    at = end;
  }
}

} // namespace

TFileNameFilterSet BuildWaveFilterSet(int saveMode, TFileWritingOptions const* options) {
  TFileNameFilterSet set;
  if (saveMode == kSaveEncoded) {
    auto const* encoding = dynamic_cast<TWaveFileEncodingOptions const*>(options);
    // Options of another type, or without a format, give tag 0 and so end with the Wave filter
    // alone.
    int const tag =
        encoding != nullptr && encoding->Format != nullptr ? encoding->Format->wFormatTag : 0;
    if (tag == 0x50 || tag == 0x55) {
      set.AddSmart(tag == 0x50 ? "{mp2}MPEG Layer 2 (*.mp2)|*.mp2"
                               : "{mp3}MPEG Layer 3 (*.mp3)|*.mp3");
      set.AddSmart(kBuiltinFilters[0]);
      return set;
    }
    if (tag == 0x24) {
      set.AddSmart("{wma}Windows Media Audio (*.wma)|*.wma");
      return set;
    }
    set.AddSmart(kBuiltinFilters[0]);
    return set;
  }
  // Stops before the table's last entry, raw, which only the open list takes.
  for (int i = 0; i < 3; ++i)
    set.AddSmart(kBuiltinFilters[i]);
  AddPluginFilters(set, true);
  return set;
}

TFileNameFilterSet BuildWaveOpenFilterSet() {
  TFileNameFilterSet set;
  for (char const* filter : kBuiltinFilters)
    set.AddSmart(filter);
  AddPluginFilters(set, false);
  return set;
}
