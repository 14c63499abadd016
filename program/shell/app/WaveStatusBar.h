// The main frame's status bar: the framework's bar with hint texts,
// tooltips and a progress display, and the fields through which the wave
// views show the active audio document's position, selection length and
// level. Long operations find it through the program-wide pointer. It has
// two layouts, which the bars' preference page switches between while the
// bar is shown: the compact one, and one that adds the keyboard modes
// (Caps Lock, Num Lock, Scroll Lock, Insert) and a size grip at its end.
#ifndef PROGRAM_SHELL_APP_WAVESTATUSBAR_H
#define PROGRAM_SHELL_APP_WAVESTATUSBAR_H

#include "framework/gadgets/StatusBar.h"

#include <cstdint>

class TTextGadget;

class WaveStatusBar : public StatusBar {
public:
  enum EKind : std::int32_t { kCompact = 0, kWithModes = 1, kUnchosen = 2 };
  // The keyboard-mode panes of the second layout.
  static constexpr unsigned kModePanes = CapsLock | NumLock | ScrollLock | Overtype | SizeGrip;

  WaveStatusBar(TWindow* parent, TGadget::TBorderStyle style, unsigned mode, TFont* font,
                TModule* module, bool mostDerived);
  ~WaveStatusBar() override;

  // Lays the bar out again in the kind's layout (kUnchosen lays it out as
  // the compact one); the document's fields stay where they are.
  void SetKind(std::int32_t kind);

  std::int32_t Reserved[3] = {0, 0, 0};
  std::int32_t Kind = kUnchosen;
  int LastPosition = -1;
  int LastSelectionLength = -1;
  bool LastWasSelection = false;
  // The audio document window's text gadgets while one is active.
  TGadget* AudioGadgets[14] = {};

private:
  void RemoveModePanes();
  void InsertModePanes();
};

// The status bar, null before the frame builds it and after it is gone.
extern WaveStatusBar* TheStatusBar;

#endif
