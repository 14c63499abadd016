/*
 * Integer arithmetic over arrays the caller owns: FillTabRows cuts the entries into consecutive
 * index ranges, JustifyTabRow widens the tabs of one such range in place, and TabMnemonic scans a
 * text by itself.
 */
#include "framework/propsheets/TabStripLayout.h"

#include <cctype>

int FillTabRows(int const* widths, bool const* visible, int count, int areaWidth, TTabRow* rows) {
  int rowCount = 1;
  rows[0] = TTabRow{0, -1};
  int sum = 0;
  bool rowHasTab = false;
  for (int i = 0; i < count; ++i) {
    if (visible[i]) {
      bool const fits = sum + widths[i] < areaWidth;
      // rowHasTab needs no reset with sum, because a new row is always opened by a visible tab.
      if (!fits && rowHasTab && rowCount < kMaxTabRows) {
        rows[rowCount - 1].Last = i - 1;
        rows[rowCount] = TTabRow{i, -1};
        ++rowCount;
        sum = 0;
      }
      sum += widths[i];
      rowHasTab = true;
    }
    rows[rowCount - 1].Last = i;
  }
  return rowCount;
}

void JustifyTabRow(int* widths, bool const* visible, TTabRow row, int areaWidth) {
  int used = 0;
  int shown = 0;
  for (int i = row.First; i <= row.Last; ++i) {
    if (visible[i]) {
      used += widths[i];
      ++shown;
    }
  }
  int spare = areaWidth - used;
  if (spare <= 0 || shown == 0) {
    return;
  }
  for (int i = row.First; i <= row.Last; ++i) {
    if (visible[i]) {
      // Dividing by the tabs still left carries the remainder on, so no pixel is lost: a spare of
      // 20 over 3 tabs gives 6, 7, 7.
      int const share = spare / shown;
      widths[i] += share;
      spare -= share;
      --shown;
    }
  }
}

int TabMnemonic(char const* text) {
  for (char const* p = text; p && *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') {
        ++p;
        continue;
      }
      return p[1] ? std::toupper(static_cast<unsigned char>(p[1])) : 0;
    }
  }
  return 0;
}
