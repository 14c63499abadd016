// The base of the edit units of the typed value editors: an edit unit turns
// a control's value into a row of tokens and back. So far it keeps only the
// focused token, which the popup sliders move.
#ifndef FRAMEWORK_VALUEEDIT_TEDITUNIT_H
#define FRAMEWORK_VALUEEDIT_TEDITUNIT_H

#include "framework/UvelleApi.h"

class UVELLE_API TEditUnit {
public:
  TEditUnit() = default;
  virtual ~TEditUnit() = default;
  TEditUnit(TEditUnit const&) = delete;
  TEditUnit& operator=(TEditUnit const&) = delete;

  int GetFocusedToken() const { return FocusedToken; }
  // Makes the token with that identifier the focused one.
  void NotifySliderWithFocus(int token);

protected:
  int FocusedToken = 0;
};

#endif
