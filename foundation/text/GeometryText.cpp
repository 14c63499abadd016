/*
 * Writes points, sizes and rectangles as comma-separated integers and reads them back. ParseValues
 * does the reading for all three StringToValue overloads, which differ only in how many values
 * they ask for and how they store them.
 */
#include "foundation/text/GeometryText.h"

#include <cstdlib>
#include <mbstring.h>

namespace {

// Fills values from "a,b,c,...": the first as atoi reads the start, each
// further one after the next comma.
void ParseValues(TString<char> const& text, int* values, int count) {
  unsigned char const* p = reinterpret_cast<unsigned char const*>(text.c_str());
  for (int i = 0; i < count; ++i) {
    // Once no comma is left, p stays null and the remaining values become 0: "10,,30" read as a
    // rectangle gives 10, 0, 30, 0, the empty place counting as 0 as well.
    if (i > 0 && p) {
      p = _mbschr(p, ',');
      if (p) {
        ++p;
      }
    }
    values[i] = p ? std::atoi(reinterpret_cast<char const*>(p)) : 0;
  }
}

} // namespace

TString<char> ValueToString(TPoint const& p) {
  TString<char> text;
  text.Format("%d,%d", static_cast<int>(p.x), static_cast<int>(p.y));
  return text;
}

TString<char> ValueToString(TSize const& s) {
  TString<char> text;
  text.Format("%d,%d", static_cast<int>(s.cx), static_cast<int>(s.cy));
  return text;
}

TString<char> ValueToString(TRect const& r) {
  TString<char> text;
  text.Format("%d,%d,%d,%d", static_cast<int>(r.left), static_cast<int>(r.top),
              static_cast<int>(r.right), static_cast<int>(r.bottom));
  return text;
}

void StringToValue(TString<char> const& text, TPoint* p) {
  int values[2];
  ParseValues(text, values, 2);
  *p = TPoint(values[0], values[1]);
}

void StringToValue(TString<char> const& text, TSize* s) {
  int values[2];
  ParseValues(text, values, 2);
  *s = TSize(values[0], values[1]);
}

void StringToValue(TString<char> const& text, TRect* r) {
  int values[4];
  ParseValues(text, values, 4);
  r->Set(values[0], values[1], values[2], values[3]);
}
