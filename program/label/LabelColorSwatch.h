// The colour swatches of the label object dialogs. The program's colour pane
// lives above the label editor, so the dialogs make their swatches through a
// factory that the program installs at start-up; without one they get a
// plain swatch that shows its colour and takes no clicks. UI thread only.
#ifndef PROGRAM_LABEL_LABELCOLORSWATCH_H
#define PROGRAM_LABEL_LABELCOLORSWATCH_H

#include <windows.h>

class TWindow;

// What the dialogs read and set of a swatch.
class TLabelColorSwatch {
public:
  virtual ~TLabelColorSwatch() = default;
  virtual TWindow* GetSwatchWindow() = 0;
  virtual COLORREF GetSwatchColor() const = 0;
  virtual void SetSwatchColor(COLORREF color) = 0;
};

// Makes a swatch control over the dialog's template control id; clickable
// ones let the user choose another colour.
typedef TLabelColorSwatch* (*TLabelColorSwatchFactory)(TWindow* parent, int id, bool clickable);
// Null puts the plain swatch back.
void SetLabelColorSwatchFactory(TLabelColorSwatchFactory factory);
TLabelColorSwatch* CreateLabelColorSwatch(TWindow* parent, int id, bool clickable);

#endif
