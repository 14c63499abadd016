// The system's "STATIC" class: a text whose transfer moves a fixed number of
// bytes, and the static text that repaints its parent's background behind a
// new text.
#ifndef FRAMEWORK_CONTROLS_TSTATIC_H
#define FRAMEWORK_CONTROLS_TSTATIC_H

#include "framework/controls/TControl.h"

class UVELLE_API TStatic : public TControl {
public:
  // textLimit: bytes of the text in a transfer buffer, terminator included;
  // 0 transfers nothing.
  TStatic(TWindow* parent, int id, char const* title, int x, int y, int w, int h,
          unsigned textLimit = 0, TModule* module = nullptr);
  TStatic(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);

  char const* GetClassName() override { return "STATIC"; }
  virtual void Clear();
  int GetText(char* buffer, int max) { return GetWindowTextA(buffer, max); }
  int GetTextLen() { return GetWindowTextLengthA(); }
  unsigned GetTextLimit() const { return TextLimit; }
  void SetTextLimit(unsigned limit) { TextLimit = limit; }
  // Answers TextLimit in every direction.
  unsigned Transfer(void* buffer, TTransferDirection direction) override;

  void EvSize(unsigned sizeType, TSize& size);
  void EvEnable(bool enable);

protected:
  unsigned TextLimit;

  DECLARE_RESPONSE_TABLE(TStatic);
};

// A static over a dialog's background: a new text first lets the parent
// repaint behind it, so no part of a longer old text stays visible.
class UVELLE_API TStaticText : public TStatic {
public:
  using TStatic::TStatic;
  void SetWindowText(char const* text) override;
};

#endif
