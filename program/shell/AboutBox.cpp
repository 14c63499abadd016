/*
 * Puts the version and the credits into five lines, two of them empty, and runs a bitmap dialog
 * that shows them.
 */
#include "program/shell/AboutBox.h"

#include "framework/dialogs/TBitmapDialog.h"
#include "framework/graphics/TColor.h"
#include "framework/window/TWindow.h"
#include "program/shell/ProgramIdentity.h"

TArray<TString<char>> AboutLines() {
  TArray<TString<char>> lines;
  lines.Add(TString<char>("Version ") + kProgramVersion);
  for (char const* line : {"", "Design and code: the Carvossa team",
                           "Label printing, audio editing and the shell", ""}) {
    lines.Add(TString<char>(line));
  }
  return lines;
}

int RunAboutBox(TWindow* parent) {
  // Declared before the box, so the lines outlive it whether or not the dialog copies them.
  TArray<TString<char>> const lines = AboutLines();
  TBitmapDialog box(parent, kAboutBitmap, lines, TRect(15, 302, 501, 352),
                    TColor(static_cast<COLORREF>(RGB(192, 192, 192))));
  return box.Execute();
}
