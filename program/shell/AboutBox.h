// The program's about box: the splash picture with the version and credit
// lines printed on it, owned by the main frame when there is one.
#ifndef PROGRAM_SHELL_ABOUTBOX_H
#define PROGRAM_SHELL_ABOUTBOX_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"

class TWindow;

constexpr int kAboutBitmap = 255;

TArray<TString<char>> AboutLines();
// Runs the box modally; parent null gives an owner-less window.
int RunAboutBox(TWindow* parent);

#endif
