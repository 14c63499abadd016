/*
 * Converts a raw amplitude into the unit a spin box shows and back again. The box keeps no raw
 * level of its own: GetLevel works it out from the shown value, so a level passes through the
 * rounding of its unit. The decibel conversions and the dial unit come from one shared set of
 * function pointers, which may be null.
 */
#include "program/shell/LevelSpinBox.h"

#include <algorithm>

namespace {

TLevelServices g_services = {nullptr, nullptr, nullptr};

int DialUnit() {
  return g_services.DialUnit != nullptr ? g_services.DialUnit() : kLevelUnitDecibels;
}

bool HasDecibels() {
  return g_services.AmplitudeToDecibels != nullptr && g_services.DecibelsToAmplitude != nullptr;
}

LevelSpinBox* BoxOf(TWindow* window, int id) {
  return window != nullptr ? dynamic_cast<LevelSpinBox*>(window->ChildWithId(id)) : nullptr;
}

} // namespace

void InstallLevelServices(TLevelServices const& services) {
  g_services = services;
}

TLevelServices const& GetLevelServices() {
  return g_services;
}

LevelSpinBox::LevelSpinBox(TWindow* parent, int resourceId, int rawMinimum, int rawMaximum)
    : TRangeSpinEdit(parent, resourceId), Unit(kLevelUnitDecibels), RawMinimum(rawMinimum),
      RawMaximum(rawMaximum) {
  // The box shows its own value: the dialog's item for the id holds none.
  DisableTransfer();
}

void LevelSpinBox::SetLevelUnit(int unit, int raw) {
  Unit = unit;
  double value = 0;
  switch (unit) {
  case kLevelUnitPercent:
    SpinAttr.SetFormat(" %%");
    SpinAttr.SetRange(RawMinimum * 100 / 32767, RawMaximum * 100 / 32767);
    // Integer division drops the fraction: raw 16384 shows as 50 percent, and GetLevel turns 50
    // back into 16383. Full scale survives, as 32767 gives 100 and 100 gives 32767.
    value = raw * 100 / 32767;
    break;
  case kLevelUnitSample16:
    SpinAttr.SetFormat("");
    SpinAttr.SetRange(RawMinimum, RawMaximum);
    SpinAttr.SetIncrement(100);
    SpinAttr.SetLargeIncrement(1000);
    value = raw;
    break;
  case kLevelUnitDecibels:
    // Without both conversions the new unit is already stored, but format, range and value stay as
    // they were.
    if (!HasDecibels()) {
      return;
    }
    SpinAttr.SetFormat(".1 dB");
    SpinAttr.SetRange(g_services.AmplitudeToDecibels(RawMinimum),
                      g_services.AmplitudeToDecibels(RawMaximum));
    SpinAttr.SetIncrement(1.0);
    value = g_services.AmplitudeToDecibels(raw);
    break;
  default:
    return;
  }
  // A box whose window does not exist yet gets the initial value only.
  SpinAttr.SetInitial(value);
  if (GetHandle() != nullptr) {
    SetValue(value);
  }
}

void LevelSpinBox::SetLevel(int raw) {
  if (GetHandle() != nullptr) {
    SetLevelUnit(Unit, raw);
  }
}

int LevelSpinBox::GetLevel() {
  double const value = GetCurrentValue();
  int raw = 0;
  switch (Unit) {
  case kLevelUnitPercent:
    raw = static_cast<int>(value) * 32767 / 100;
    break;
  case kLevelUnitSample16:
    raw = static_cast<int>(value);
    break;
  case kLevelUnitDecibels:
    raw = HasDecibels() ? g_services.DecibelsToAmplitude(value) : 0;
    break;
  default:
    break;
  }
  // A typed or rounded value can fall outside the raw limits. The minimum must not exceed the
  // maximum, which std::clamp requires.
  return std::clamp(raw, RawMinimum, RawMaximum);
}

void LevelSpinBox::UpdateLevelUnit() {
  if (GetHandle() == nullptr) {
    return;
  }
  int const unit = DialUnit();
  if (unit != Unit) {
    // GetLevel is evaluated as an argument, before SetLevelUnit replaces Unit, so the shown value
    // is still read in the old unit.
    SetLevelUnit(unit, GetLevel());
  }
}

LevelSpinBox* CreateLevelSpinBox(TWindow* parent, int id, int unit, int raw, int rawMinimum,
                                 int rawMaximum) {
  auto* const box = new LevelSpinBox(parent, id, rawMinimum, rawMaximum);
  box->SetLevelUnit(unit == kLevelUnitFollow ? DialUnit() : unit, raw);
  return box;
}

int GetLevelSpinBoxValue(TWindow* window, int id) {
  LevelSpinBox* const box = BoxOf(window, id);
  return box != nullptr ? box->GetLevel() : 0;
}

void UpdateLevelSpinBoxUnit(TWindow* window, int id) {
  if (LevelSpinBox* const box = BoxOf(window, id)) {
    box->UpdateLevelUnit();
  }
}
