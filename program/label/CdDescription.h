// CD descriptions that other programs send: "key=value" lines (after the
// identifying first line, which the application checks) that become the
// text variables of a new label, made from the template the description
// names or from one the user chooses. The text comes from another process:
// every number and every line is checked before it is used.
#ifndef PROGRAM_LABEL_CDDESCRIPTION_H
#define PROGRAM_LABEL_CDDESCRIPTION_H

#include "foundation/text/TString.h"

class TLabelDocument;
class TUserVariableSet;

// The working ranges: tracks 0 to 99 and indexes 0 to 97; lines outside
// them are ignored.
constexpr int kCdDescriptionTracks = 100;
constexpr int kCdDescriptionIndexes = 98;
constexpr int kMaxRootContents = 50;

// The label editor's entry for the application: the description (system
// code page) filled into a copy of the global variable set.
void OpenLabelFromParameterString(TString<unsigned short> const& text);
// Parses the text into a copy of the set; opens the named template as a new
// untitled label with those variables, or else runs the templates dialog.
// Answers the label opened from a template, or null.
TLabelDocument* OpenLabelFromParameters(TUserVariableSet const& set, char const* text);

// The writing side: one line appended (a line feed before it when the text
// is not empty); n and m below 0 are left out.
void AppendCdDescriptionNumber(TString<char>& text, char const* key, int n, int m, long number);
void AppendCdDescriptionText(TString<char>& text, int n, int m, char const* value, char const* key);

#endif
