// The text forms of points, sizes and rectangles that settings store: "x,y",
// "cx,cy" and "left,top,right,bottom". Kept apart from the geometry types so
// that core/ needs no strings.
#ifndef FOUNDATION_TEXT_GEOMETRYTEXT_H
#define FOUNDATION_TEXT_GEOMETRYTEXT_H

#include "foundation/BascorApi.h"
#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"

BASCOR_API TString<char> ValueToString(TPoint const& p);
BASCOR_API TString<char> ValueToString(TSize const& s);
BASCOR_API TString<char> ValueToString(TRect const& r);
// The first value is read as atoi reads it, each further one after the next
// comma; values whose comma is missing become 0.
BASCOR_API void StringToValue(TString<char> const& text, TPoint* p);
BASCOR_API void StringToValue(TString<char> const& text, TSize* s);
BASCOR_API void StringToValue(TString<char> const& text, TRect* r);

#endif
