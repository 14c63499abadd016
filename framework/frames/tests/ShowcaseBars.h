// What the frame showcases share: their frame, and tool bars of text buttons
// for the harbour.
#ifndef FRAMEWORK_FRAMES_TESTS_SHOWCASEBARS_H
#define FRAMEWORK_FRAMES_TESTS_SHOWCASEBARS_H

#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/gadgets/StatusBar.h"
#include "framework/gadgets/TButtonGadget.h"

#include <windows.h>

#include <initializer_list>

// The decorated MDI frame of a screenshot: 760 by 540 at (30, 20), shown,
// with a status bar saying "Ready" at the bottom; with `tabs` the MDI tab
// strip runs along the top.
inline TDecoratedMDIFrame* NewShowcaseFrame(char const* title, TMDIClient& client, bool tabs) {
  auto* const frame = new TDecoratedMDIFrame(title, TResId(0), client, true);
  auto* const status = new StatusBar(frame, TGadget::Recessed, 0);
  frame->Insert(*status, PosBottom);
  if (tabs) {
    // Only stored now; the strip comes with the frame's window.
    frame->SetTabMode(PosTop);
  }
  frame->GetAttr().X = 30;
  frame->GetAttr().Y = 20;
  frame->GetAttr().W = 760;
  frame->GetAttr().H = 540;
  frame->Create();
  ShowWindow(frame->GetHandle(), SW_SHOWNORMAL);
  status->SetText("Ready");
  return frame;
}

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
