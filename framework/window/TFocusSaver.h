// Gives the focus back, at the end of a scope, to the window that had it when
// the scope began, unless that window is gone.
#ifndef FRAMEWORK_WINDOW_TFOCUSSAVER_H
#define FRAMEWORK_WINDOW_TFOCUSSAVER_H

#include <windows.h>

#include "framework/UvelleApi.h"

class UVELLE_API TFocusSaver {
public:
  TFocusSaver();
  TFocusSaver(TFocusSaver const&) = delete;
  TFocusSaver& operator=(TFocusSaver const&) = delete;
  ~TFocusSaver();

private:
  HWND Focus;
};

#endif
