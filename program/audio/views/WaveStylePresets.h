// The six named display-style presets of the wave windows: read once per run
// from the style file, applied to a window by its commands 278-283 and
// written back, all six, by the save-style dialog. The store is process-wide
// (the styles in WaveStyleSettings' slots, the names here).
#ifndef PROGRAM_AUDIO_VIEWS_WAVESTYLEPRESETS_H
#define PROGRAM_AUDIO_VIEWS_WAVESTYLEPRESETS_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"
#include "program/audio/views/WaveDisplayStyle.h"

class DoubleView;
class TConfig;

// The name of the style file's root and of slot 0.
constexpr char kPresetStylesRoot[] = "Preset Styles";
constexpr char kDefaultPresetName[] = "Default";
// Longest preset name the dialog takes.
constexpr int kPresetNameLength = 40;
// The string-file position of command 278's menu text.
constexpr int kTextFirstStylePreset = 403;

// "system\style.set" for displays of at most 256 colours, else
// "system\style24.set", beside the program.
TFileName GetWaveStyleFileName(unsigned long colors);

TString<char> const& GetWaveStylePresetName(int slot);
// Slot 0 keeps its name. Characters the settings tree would read as a path
// or as its own braces are replaced, and an empty name becomes "Default", so
// that a name always comes back from the file as it was written.
void SetWaveStylePresetName(int slot, TString<char> const& name);
// The menu text of a preset command: the string file's for slot 0.
TString<char> GetWaveStylePresetMenuText(int slot);

// Fills the presets from the style file for this display, the first time it
// is called in a run.
void LoadWaveStylePresets();
// Slot n from the n-th section of a "Preset Styles" tree (the top level when
// it has fewer), named by it.
void ReadWaveStylePresets(TConfig& config);
// The six slots in slot order, one section each: a name that an earlier slot
// took gets the next index of that name, so no two slots share a section.
void WriteWaveStylePresets(TConfig& config);
// All six into the file through the foundation's safe save: a failure
// throws and leaves the previous file as it was.
void SaveWaveStylePresets(TFileName const& file);
// The defaults, the names "Default" and the next load reading the file again.
void ResetWaveStylePresets();

// The window's display block takes the slot's styles; its views show or
// hide their rulers and scales accordingly and the window is repainted.
void ApplyWaveStylePreset(DoubleView& view, int slot);
// The slot takes a window's display block (the overview's level-scale style
// is not kept).
void StoreDisplayBlockInSlot(WaveDisplayBlock const& block, int slot);

#endif
