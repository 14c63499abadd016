// A gadget window of fixed size that places each gadget where its derived
// class says, at the gadget's desired size. It is abstract: the derived class
// answers the position of each gadget id.
#ifndef PROGRAM_AUDIO_VIEWS_TOOLBOX_H
#define PROGRAM_AUDIO_VIEWS_TOOLBOX_H

#include "framework/gadgets/TGadgetWindow.h"

class ToolBox : public TGadgetWindow {
public:
  ToolBox(TWindow* parent, int width, int height, TModule* module = nullptr);

  void GetDesiredSize(TSize& size) override;
  TRect TileGadgets() override;
  virtual void GetGadgetPosition(int id, int& x, int& y) = 0;

private:
  int Width;
  int Height;
};

#endif
