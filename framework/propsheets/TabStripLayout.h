// The arithmetic of the property tab strip, apart from its window: filling
// stacked rows, handing out a row's spare width, and the key a tab text
// answers to.
#ifndef FRAMEWORK_PROPSHEETS_TABSTRIPLAYOUT_H
#define FRAMEWORK_PROPSHEETS_TABSTRIPLAYOUT_H

#include "framework/UvelleApi.h"

constexpr int kMaxTabRows = 20;

struct TTabRow {
  int First = 0;
  int Last = -1;
};

// Fills rows greedily in entry order: a visible tab joins the row while the
// row's width stays below the area; the tab that reaches it starts the next
// row, and a tab wider than the area alone gets a row of its own. Hidden tabs
// take no room. The last of the kMaxTabRows rows takes all remaining tabs.
// Answers the number of rows (at least 1).
UVELLE_API int FillTabRows(int const* widths, bool const* visible, int count, int areaWidth,
                           TTabRow* rows);

// Hands a row's spare width out over its visible tabs in order, each getting
// the spare left divided by the tabs left, so the last tabs get the larger
// shares. A row already too wide is left as it is.
UVELLE_API void JustifyTabRow(int* widths, bool const* visible, TTabRow row, int areaWidth);

// The upper-case letter after a single "&" of the text; 0 when there is none
// ("&&" is a plain ampersand).
UVELLE_API int TabMnemonic(char const* text);

#endif
