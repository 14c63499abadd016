/*
 * Keeps the names of the display-style presets and carries whole presets between three places: the
 * settings tree, the process-wide slots and a window's display block. Names live here and styles
 * in the slots, joined by the slot number. Loading and saving walk the tree one section per slot
 * and return to the starting level after each. Applying a preset copies the slot into the window's
 * block first, then has each view create or remove its rulers, measure fonts and lay itself out.
 */
#include "program/audio/views/WaveStylePresets.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/system/TSystem.h"
#include "program/audio/views/DoubleView.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveStyleSettings.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/WaveViewGlobalMemento.h"
#include "program/shell/LocalizedTexts.h"

#include <set>
#include <string>

namespace {

TString<char> g_names[kWaveStyleSlots] = {kDefaultPresetName, kDefaultPresetName,
                                          kDefaultPresetName, kDefaultPresetName,
                                          kDefaultPresetName, kDefaultPresetName};
// Set by the first load and cleared by ResetWaveStylePresets, which makes the next load read the
// file again.
bool g_presetsLoaded = false;

bool IsSlot(int slot) {
  return slot >= 0 && slot < kWaveStyleSlots;
}

// The name as the settings tree gives it back: at most 40 characters, no
// line breaks, no "/" (read as a path), no braces (read as the tree's own),
// no blanks at either end (lines are trimmed), never empty.
TString<char> SectionSafeName(char const* text) {
  std::string name(text != nullptr ? text : "");
  if (name.size() > static_cast<std::size_t>(kPresetNameLength))
    name.resize(kPresetNameLength);
  // Runs before the trimming, so a tab or line break at either end is first made a blank and then
  // removed. " a/b{1} " becomes "a:b(1)".
  for (char& c : name) {
    // The cast keeps characters above 0x7F, negative where char is signed, from counting as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20)
      c = ' ';
    else if (c == '/' || c == '\\')
      c = ':';
    else if (c == '{')
      c = '(';
    else if (c == '}')
      c = ')';
  }
  std::size_t const first = name.find_first_not_of(' ');
  if (first == std::string::npos)
    return TString<char>(kDefaultPresetName);
  std::size_t const last = name.find_last_not_of(' ');
  return TString<char>(name.substr(first, last - first + 1).c_str());
}

// The n-th section (group) of the current level; value lines do not count,
// as a slot cannot be read from one.
TConfigKey* NthSection(TConfig const& config, int n) {
  TConfigKey* const level = config.GetCurrentKey();
  if (level == nullptr || !level->IsGroup())
    return nullptr;
  int found = 0;
  // The count goes up only for groups, because the right side of the && is not evaluated for a
  // value line.
  for (TConfigKey* child : *level->ChildKeys())
    if (child->IsGroup() && found++ == n)
      return child;
  return nullptr;
}

} // namespace

TFileName GetWaveStyleFileName(unsigned long colors) {
  return TFileName::CreateApplicationRelative(colors <= 256 ? "system\\style.set"
                                                            : "system\\style24.set");
}

TString<char> const& GetWaveStylePresetName(int slot) {
  return g_names[IsSlot(slot) ? slot : 0];
}

void SetWaveStylePresetName(int slot, TString<char> const& name) {
  if (IsSlot(slot) && slot != 0)
    g_names[slot] = SectionSafeName(name.c_str());
}

TString<char> GetWaveStylePresetMenuText(int slot) {
  if (IsSlot(slot) && slot != 0)
    return g_names[slot];
  char const* const text = ProgramText(kTextFirstStylePreset);
  return TString<char>(text != nullptr && *text != '\0' ? text : kDefaultPresetName);
}

void ReadWaveStylePresets(TConfig& config) {
  TConfigKey* const top = config.GetCurrentKey();
  // The sections are found before any is read: reading a slot from the top
  // level makes the groups it looks for there, which must not count.
  TConfigKey* sections[kWaveStyleSlots];
  for (int slot = 0; slot < kWaveStyleSlots; ++slot)
    sections[slot] = NthSection(config, slot);
  for (int slot = 0; slot < kWaveStyleSlots; ++slot) {
    TConfigKey* const section = sections[slot];
    // Slot 0 is called "Default" whatever its section is named, though its styles are still read
    // from that section.
    g_names[slot] = slot == 0 || section == nullptr ? TString<char>(kDefaultPresetName)
                                                    : SectionSafeName(section->GetName().c_str());
    if (section != nullptr)
      config.MoveTo(section);
    LoadWaveViewStyle(config, slot);
    // The next slot may have no section and is then read from the current level, which therefore
    // has to be the top again.
    config.MoveTo(top);
  }
}

void WriteWaveStylePresets(TConfig& config) {
  TConfigKey* const top = config.GetCurrentKey();
  std::set<std::string> taken;
  for (int slot = 0; slot < kWaveStyleSlots; ++slot) {
    TString<char> const name = SectionSafeName(g_names[slot].c_str());
    int index = 0;
    // SectionSafeName limits the name to 40 characters, which leaves 16 for the index and the
    // terminator.
    char full[kPresetNameLength + 16];
    for (;; ++index) {
      TConfig::FormatName(full, name.c_str(), index);
      // The formatted name is what must be unique, so a name that merely looks like another one's
      // numbered form moves on to the next index as well. Three slots named "Default" take indexes
      // 0, 1 and 2.
      if (taken.insert(full).second)
        break;
    }
    config.MoveDown(name.c_str(), index);
    SaveWaveViewStyle(config, slot);
    config.MoveTo(top);
  }
}

// Writes what is in memory, so the presets have to be loaded beforehand if those in the file are
// to survive.
void SaveWaveStylePresets(TFileName const& file) {
  TConfig config(kPresetStylesRoot, TConfig::M_None);
  WriteWaveStylePresets(config);
  config.Save(file, true);
}

void LoadWaveStylePresets() {
  if (g_presetsLoaded)
    return;
  // Set before reading, so the file is tried once; a later call cannot overwrite presets changed
  // since then.
  g_presetsLoaded = true;
  TConfig config(kPresetStylesRoot, GetWaveStyleFileName(TSystem::GetNumColors()), false,
                 TConfig::M_None, false);
  config.MoveToRoot();
  ReadWaveStylePresets(config);
}

void ResetWaveStylePresets() {
  ResetWaveStyleSlots();
  for (TString<char>& name : g_names)
    name = kDefaultPresetName;
  g_presetsLoaded = false;
}

void StoreDisplayBlockInSlot(WaveDisplayBlock const& block, int slot) {
  if (!IsSlot(slot))
    return;
  WaveStyleSlot& target = WaveStyleSlotAt(slot);
  for (int i = 0; i < 2; ++i) {
    WaveDisplayStyle const& style = block.Styles[i];
    target.View[i] = style.View;
    target.TimeRuler[i] = style.TimeRuler;
    // The slot keeps the colours in one row, view i and channel c at 2 * i + c, so the overview's
    // second channel is entry 3.
    target.Colors[2 * i] = style.Colors[0];
    target.Colors[2 * i + 1] = style.Colors[1];
  }
  target.LevelScale = block.Styles[0].LevelScale;
}

void ApplyWaveStylePreset(DoubleView& view, int slot) {
  if (!IsSlot(slot))
    return;
  WaveStyleSlot const& source = WaveStyleSlotAt(slot);
  WaveDisplayBlock& block = view.GetMemento().Display;
  for (int i = 0; i < 2; ++i) {
    WaveDisplayStyle& style = block.Styles[i];
    style.View = source.View[i];
    style.TimeRuler = source.TimeRuler[i];
    style.LevelScale = source.LevelScale;
    style.Colors[0] = source.Colors[2 * i];
    style.Colors[1] = source.Colors[2 * i + 1];
  }
  for (WaveView* const wave : {view.GetMainView(), view.GetOverview()}) {
    if (wave == nullptr)
      continue;
    WaveViewStyle const& style = wave->GetStyle();
    bool const scales = style.ShowLevelScale != 0;
    bool const ruler = style.ShowTimeScale != 0;
    wave->ShowLevelScales(scales);
    wave->ShowTimeRuler(ruler);
    // Rulers that stay read their new fonts' sizes before the layout.
    if (TimeScale* const timeRuler = wave->GetTimeRuler())
      timeRuler->MeasureFont();
    for (int channel = 0; channel < 2; ++channel)
      if (LevelScale* const scale = wave->GetLevelScale(channel))
        scale->MeasureFont();
    // The two Show calls above have already laid the view out, but with the sizes known before the
    // fonts were measured.
    wave->Relayout();
  }
  if (view.GetHandle())
    ::RedrawWindow(view.GetHandle(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
