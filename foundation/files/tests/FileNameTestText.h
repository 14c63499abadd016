// Text helpers of the file tests: names are 16-bit texts, expectations are
// written as 8-bit literals.
#ifndef FOUNDATION_FILES_TESTS_FILENAMETESTTEXT_H
#define FOUNDATION_FILES_TESTS_FILENAMETESTTEXT_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

#include <string>

typedef TString<unsigned short> WString;

inline WString W(char const* text) {
  return WString(text);
}

inline WString W(std::string const& text) {
  return WString(text.c_str());
}

inline std::string A(WString const& text) {
  return std::string(text.to_astr().c_str());
}

inline std::string A(TFileName const& name) {
  return A(name.GetName());
}

#endif
