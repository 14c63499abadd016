/*
 * Holds the style slots in memory and translates each to and from groups of the settings tree.
 * Loading and saving mirror each other: the same group names, indexes and keys appear in both, so
 * a change to one side needs the same change on the other. Each routine starts at the level the
 * config stands in and returns there, which lets the view, ruler, scale and colour parts run one
 * after another. The Build functions turn slot 0, or the live state of a window, into a single
 * display style.
 */
#include "program/audio/views/WaveStyleSettings.h"

#include "foundation/persistence/TConfig.h"
#include "framework/dialogs/ChooserSettings.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"

namespace {

// A slot has one level-scale style but two of the others, so the level scale comes from the main
// view's defaults, index 0.
WaveStyleSlot MakeDefaultSlot() {
  WaveStyleSlot slot;
  for (int i = 0; i < 2; ++i) {
    WaveDisplayStyle const style = DefaultDisplayStyle(i);
    slot.View[i] = style.View;
    slot.TimeRuler[i] = style.TimeRuler;
    if (i == 0)
      slot.LevelScale = style.LevelScale;
    slot.Colors[2 * i] = style.Colors[0];
    slot.Colors[2 * i + 1] = style.Colors[1];
  }
  return slot;
}

// Filled during program start, so DefaultDisplayStyle has to work before main runs.
WaveStyleSlot g_slots[kWaveStyleSlots] = {MakeDefaultSlot(), MakeDefaultSlot(), MakeDefaultSlot(),
                                          MakeDefaultSlot(), MakeDefaultSlot(), MakeDefaultSlot()};

// Both ends are included, and a value outside is replaced, not clamped: a caret width of 9 in the
// range 1 to 3 gives the fallback, not 3.
int InRange(int value, int low, int high, int fallback) {
  return value >= low && value <= high ? value : fallback;
}

// Units the rulers can draw: the time units 0..5, the level units 0..2.
constexpr int kLastTimeUnit = 5;
constexpr int kLastLevelUnit = 2;

// The order has to match the fields in ColorField, since the same index picks the key and the
// colour.
char const* const kColorKeys[8] = {"Wave", "Back",   "SelWave", "SelBack",
                                   "Axis", "Axis50", "Caret",   "Marker"};

// Expects i from 0 to 7 and does not check it.
COLORREF* ColorField(WavePaneColors& colors, int i) {
  COLORREF* const fields[8] = {&colors.Wave, &colors.Back,   &colors.SelWave, &colors.SelBack,
                               &colors.Axis, &colors.Axis50, &colors.Caret,   &colors.Marker};
  return fields[i];
}

// The values the time ruler and the level scale both keep, in the group the
// config stands in. A look missing takes lookDefault, and a look or unit
// out of range its fallback.
template <class TRulerStyle>
void ReadRulerStyle(TConfig& config, TRulerStyle& style, int lookDefault, int lookFallback,
                    int lastUnit, int unitFallback) {
  ReadFont(config, "Font", 0, style.Font);
  // A missing colour reads as 0, which is black, and not as the view's default colour.
  style.FontColor = config.GetValue(0ul, "FontColor");
  style.TickColor = config.GetValue(0ul, "TickColor");
  style.Style = InRange(config.GetValue(lookDefault, "Style"), 0, 1, lookFallback);
  // A missing unit reads as 0, which is in range, so unitFallback serves only for a stored value
  // that is out of range, such as 6 for the time ruler.
  style.Unit = InRange(config.GetValue(0, "Unit"), 0, lastUnit, unitFallback);
}

// The keys and value types have to stay those that ReadRulerStyle asks for.
template <class TRulerStyle> void WriteRulerStyle(TConfig& config, TRulerStyle const& style) {
  WriteFont(config, "Font", 0, style.Font);
  config.SetValue(static_cast<unsigned long>(style.FontColor), "FontColor");
  config.SetValue(static_cast<unsigned long>(style.TickColor), "TickColor");
  config.SetValue(static_cast<int>(style.Style), "Style");
  config.SetValue(static_cast<int>(style.Unit), "Unit");
}

} // namespace

// Returns the live record, so writing through it changes what later windows and presets get. A
// caller that writes should check the slot first, as StoreDisplayBlockInSlot does, because a
// number out of range leads to slot 0.
WaveStyleSlot& WaveStyleSlotAt(int slot) {
  return g_slots[slot >= 0 && slot < kWaveStyleSlots ? slot : 0];
}

void ResetWaveStyleSlots() {
  for (WaveStyleSlot& slot : g_slots)
    slot = MakeDefaultSlot();
}

void TimeScale::LoadStyle(TConfig& config, int slot) {
  RestoreConfigLevel const keep(config);
  for (int i = 0; i < 2; ++i) {
    TimeScaleStyle& style = WaveStyleSlotAt(slot).TimeRuler[i];
    TimeScaleStyle const fallback = DefaultDisplayStyle(i).TimeRuler;
    config.MoveDown("TimeScale", i);
    // A missing look becomes 0, while a stored look outside 0 and 1 takes the default of view i.
    ReadRulerStyle(config, style, 0, fallback.Style, kLastTimeUnit, fallback.Unit);
    style.Markers = config.GetValue(true, "Markers") ? 1 : 0;
    config.MoveUp();
  }
}

void TimeScale::SaveStyle(TConfig& config, int slot) {
  RestoreConfigLevel const keep(config);
  for (int i = 0; i < 2; ++i) {
    TimeScaleStyle const& style = WaveStyleSlotAt(slot).TimeRuler[i];
    config.MoveDown("TimeScale", i);
    WriteRulerStyle(config, style);
    config.SetValue(style.Markers != 0, "Markers");
    config.MoveUp();
  }
}

void LevelScale::LoadStyle(TConfig& config, int slot) {
  RestoreConfigLevel const keep(config);
  LevelScaleStyle& style = WaveStyleSlotAt(slot).LevelScale;
  // There is no MoveUp to match this: the guard above puts the config back at its level when the
  // method ends.
  config.MoveDown("LevelScale", 0);
  ReadRulerStyle(config, style, 1, 1, kLastLevelUnit, 0);
}

void LevelScale::SaveStyle(TConfig& config, int slot) {
  RestoreConfigLevel const keep(config);
  LevelScaleStyle const& style = WaveStyleSlotAt(slot).LevelScale;
  config.MoveDown("LevelScale", 0);
  WriteRulerStyle(config, style);
}

void LoadWaveViewStyle(TConfig& config, int slot) {
  {
    // The guard lives in its own block, so the config is back at the slot's level before the
    // ruler, scale and colour loaders look for their groups.
    RestoreConfigLevel const keep(config);
    for (int i = 0; i < 2; ++i) {
      WaveViewStyle& view = WaveStyleSlotAt(slot).View[i];
      WaveViewStyle const fallback = DefaultDisplayStyle(i).View;
      config.MoveDown("WaveView", i);
      view.ShowTimeScale = config.GetValue(1, "ShowTimeScale") != 0 ? 1 : 0;
      view.ShowLevelScale = config.GetValue(1, "ShowLevelScale") != 0 ? 1 : 0;
      // The range is checked on the int before narrowing: 65537 falls back to the default, where a
      // cast to 16 bits first would have turned it into 1.
      view.Axis = static_cast<std::int16_t>(
          InRange(config.GetValue(int(fallback.Axis), "Axis"), 0, 2, fallback.Axis));
      view.Axis50 = static_cast<std::int16_t>(
          InRange(config.GetValue(int(fallback.Axis50), "Axis50"), 0, 2, fallback.Axis50));
      // Taken without a range check; ComputeWaveViewGeometry puts the bar at the bottom for 1 and
      // at the top for other values.
      view.ShadowBar =
          static_cast<std::int16_t>(config.GetValue(int(fallback.ShadowBar), "ShadowBar"));
      view.WCaret = static_cast<std::int16_t>(
          InRange(config.GetValue(int(fallback.WCaret), "WCaret"), 1, 3, fallback.WCaret));
      view.Markers = static_cast<std::uint16_t>(config.GetValue(int(fallback.Markers), "Markers"));
      // EOF is a macro of the standard library, so the field needs another spelling than the key
      // in the file.
      view.EOF_ = static_cast<std::int16_t>(config.GetValue(int(fallback.EOF_), "EOF"));
      config.MoveUp();
    }
  }
  TimeScale::LoadStyle(config, slot);
  LevelScale::LoadStyle(config, slot);
  LoadWavePaneColors(config, slot);
}

void SaveWaveViewStyle(TConfig& config, int slot) {
  TimeScale::SaveStyle(config, slot);
  LevelScale::SaveStyle(config, slot);
  SaveWavePaneColors(config, slot);
  RestoreConfigLevel const keep(config);
  for (int i = 0; i < 2; ++i) {
    WaveViewStyle const& view = WaveStyleSlotAt(slot).View[i];
    config.MoveDown("WaveView", i);
    config.SetValue(int(view.ShowTimeScale), "ShowTimeScale");
    config.SetValue(int(view.ShowLevelScale), "ShowLevelScale");
    config.SetValue(int(view.Axis), "Axis");
    config.SetValue(int(view.Axis50), "Axis50");
    config.SetValue(int(view.ShadowBar), "ShadowBar");
    config.SetValue(int(view.WCaret), "WCaret");
    config.SetValue(int(view.Markers), "Markers");
    config.SetValue(int(view.EOF_), "EOF");
    config.MoveUp();
  }
}

void LoadWavePaneColors(TConfig& config, int slot) {
  RestoreConfigLevel const keep(config);
  // k counts the four panes across both views: k / 2 is the view and k % 2 the channel, so 3 is
  // the overview's second channel.
  for (int k = 0; k < 4; ++k) {
    WavePaneColors& colors = WaveStyleSlotAt(slot).Colors[k];
    // The defaults are looked up per pane, and a missing key takes the default of that one colour,
    // so a partly filled group still gives a complete set.
    WavePaneColors fallback = DefaultDisplayStyle(k / 2).Colors[k % 2];
    config.MoveDown("WavePane", k);
    config.MoveDown("Colors");
    for (int i = 0; i < 8; ++i)
      *ColorField(colors, i) = static_cast<COLORREF>(
          config.GetValue(static_cast<unsigned long>(*ColorField(fallback, i)), kColorKeys[i]));
    // Two steps up, out of "Colors" and out of the pane's group, so that the next pane is found
    // beside this one.
    config.MoveUp();
    config.MoveUp();
  }
}

void SaveWavePaneColors(TConfig& config, int slot) {
  RestoreConfigLevel const keep(config);
  for (int k = 0; k < 4; ++k) {
    // Only read here; the reference is not const because ColorField hands out pointers that can be
    // written through.
    WavePaneColors& colors = WaveStyleSlotAt(slot).Colors[k];
    config.MoveDown("WavePane", k);
    config.MoveDown("Colors");
    for (int i = 0; i < 8; ++i)
      config.SetValue(static_cast<unsigned long>(*ColorField(colors, i)), kColorKeys[i]);
    config.MoveUp();
    config.MoveUp();
  }
}

void BuildDisplayStyleFromDefaults(WaveDisplayStyle& style, int viewIndex) {
  // A view index other than 0 counts as the overview.
  int const i = viewIndex != 0 ? 1 : 0;
  WaveStyleSlot const& slot = WaveStyleSlotAt(0);
  style.View = slot.View[i];
  style.TimeRuler = slot.TimeRuler[i];
  style.LevelScale = slot.LevelScale;
  style.Colors[0] = slot.Colors[2 * i];
  style.Colors[1] = slot.Colors[2 * i + 1];
}

// Leaves the style untouched when the view has no window. Parts the view does not show at the
// moment, such as a hidden ruler or the second pane of a mono document, are filled from slot 0, so
// the result is complete either way.
void BuildDisplayStyleFromView(WaveDisplayStyle& style, WaveView const& view) {
  if (!view.GetHandle())
    return;
  WaveDisplayStyle defaults;
  BuildDisplayStyleFromDefaults(defaults, view.GetViewIndex());
  style.View = view.GetStyle();
  style.TimeRuler =
      view.GetTimeRuler() != nullptr ? view.GetTimeRuler()->GetStyle() : defaults.TimeRuler;
  // One scale is enough, since a view gives both of its scales the same style record.
  LevelScale const* scale =
      view.GetLevelScale(0) != nullptr ? view.GetLevelScale(0) : view.GetLevelScale(1);
  style.LevelScale = scale != nullptr ? scale->GetStyle() : defaults.LevelScale;
  for (int channel = 0; channel < 2; ++channel)
    style.Colors[channel] = view.GetPane(channel) != nullptr ? view.GetPane(channel)->GetColors()
                                                             : defaults.Colors[channel];
}
