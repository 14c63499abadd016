// The mouse actions of the label pane, chosen by the view's tool and by what
// lies under the mouse. UI thread only.
#ifndef PROGRAM_LABEL_LABELMOUSEACTIONS_H
#define PROGRAM_LABEL_LABELMOUSEACTIONS_H

#include "foundation/core/Geometry.h"
#include "framework/window/TMouseAction.h"

class TLabelPane;

// The action of a press in the pane, or null when the press did its work.
TMouseAction* StartLabelMouseAction(TLabelPane& pane, EMouseButton button, unsigned modKeys,
                                    TPoint const& point);

#endif
