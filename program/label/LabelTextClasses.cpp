#include "program/label/LabelObjectFactory.h"

// The text box and the track list register their makers here.
void RegisterLabelTextClasses() {}
