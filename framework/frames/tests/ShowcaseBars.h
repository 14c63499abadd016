// What the frame showcases share: tool bars of text buttons for the harbour.
#ifndef FRAMEWORK_FRAMES_TESTS_SHOWCASEBARS_H
#define FRAMEWORK_FRAMES_TESTS_SHOWCASEBARS_H

#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/gadgets/TButtonGadget.h"

#include <initializer_list>

// A null name makes a separator; the buttons take consecutive ids from id.
inline TDockableControlBar* NewBar(char const* title, std::initializer_list<char const*> names,
                                   int id) {
  auto* const bar = new TDockableControlBar;
  bar->SetCaption(title);
  int i = 0;
  for (char const* name : names) {
    if (name == nullptr) {
      bar->InsertGadget(*new TSeparatorGadget(false, -6));
      continue;
    }
    auto* const button = new TButtonGadget(0, id + i++, TButtonGadget::Command, true);
    button->SetText(name);
    bar->InsertGadget(*button);
  }
  return bar;
}

#endif
