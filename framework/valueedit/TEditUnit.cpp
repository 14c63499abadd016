#include "framework/valueedit/TEditUnit.h"

void TEditUnit::NotifySliderWithFocus(int token) {
  if (FocusedToken != token) {
    FocusedToken = token;
  }
}
