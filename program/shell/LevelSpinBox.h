// A spin edit of a signal level kept as a raw amplitude on the 16-bit scale
// (32767 full scale) and shown in percent, raw amplitude or decibels relative
// to full scale. The decibel arithmetic and the level unit of the level
// dials belong to the audio layers above this folder, which install them
// here (InstallLevelServices); until then the decibel unit shows nothing and
// the dial unit is decibels.
#ifndef PROGRAM_SHELL_LEVELSPINBOX_H
#define PROGRAM_SHELL_LEVELSPINBOX_H

#include "framework/valueedit/TSpinEdit.h"
#include "program/shell/LevelUnit.h"

struct TLevelServices {
  double (*AmplitudeToDecibels)(int amplitude);
  int (*DecibelsToAmplitude)(double decibels);
  int (*DialUnit)();
};
void InstallLevelServices(TLevelServices const& services);
TLevelServices const& GetLevelServices();

class LevelSpinBox : public TRangeSpinEdit {
public:
  LevelSpinBox(TWindow* parent, int resourceId, int rawMinimum, int rawMaximum);

  // Units other than 0 to 2 change nothing but the stored unit.
  void SetLevelUnit(int unit, int raw);
  void SetLevel(int raw);
  int GetLevel();
  void UpdateLevelUnit();
  int GetLevelUnit() const { return Unit; }

private:
  int Unit;
  int RawMinimum;
  int RawMaximum;
};

// Unit 3 takes the dial unit.
LevelSpinBox* CreateLevelSpinBox(TWindow* parent, int id, int unit, int raw, int rawMinimum,
                                 int rawMaximum);
int GetLevelSpinBoxValue(TWindow* window, int id);
void UpdateLevelSpinBoxUnit(TWindow* window, int id);

#endif
