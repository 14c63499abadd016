// The entry field for a time position of the move-caret dialog: a range
// spin edit whose text is a position in one of the time units. The value is
// a sample position (CD frames in the CD-frame unit); a right click opens
// one slider per digit group of the unit.
#ifndef PROGRAM_AUDIO_VIEWS_TIMESPINEDIT_H
#define PROGRAM_AUDIO_VIEWS_TIMESPINEDIT_H

#include "framework/valueedit/TSpinEdit.h"

class TimeSpinEdit : public TRangeSpinEdit {
public:
  TimeSpinEdit(TWindow* parent, int resourceId, int unit, int sampleRate, unsigned textLimit = 0,
               TModule* module = nullptr);
  TimeSpinEdit(TWindow* parent, int unit, int sampleRate, int x, int y, int w, int h,
               TModule* module = nullptr);

  // Builds the digit sliders and the steps of the unit.
  void SetUnit(int unit);
  bool OnOpen() override;
  int GetUnit() const { return Unit; }
  double Parse(char const* text) override;
  TString<char> GetValueText(double value) override;

  // The position a text gives in a unit, at a rate and a tempo.
  static double ParseText(char const* text, int unit, int sampleRate, double tempo);

private:
  int Unit;
  int SampleRate;
  double Tempo;
};

#endif
