// The reader of CD descriptions that other programs send: lines of
// "key=value" after the receiver's line, which the application has already
// taken off.
#include "program/label/TUserVariableSet.h"

#include <cctype>
#include <string>

namespace {

std::string Trimmed(std::string const& text) {
  std::size_t const first = text.find_first_not_of(" \t");
  if (first == std::string::npos) {
    return std::string();
  }
  std::size_t const last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The key without its track and index numbers, in lower case.
std::string BareKey(std::string const& key) {
  std::string bare = key.substr(0, key.find('('));
  for (char& c : bare) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return Trimmed(bare);
}

} // namespace

TString<char> TUserVariableSet::ParseCdDescription(char const* text, int* cdType) {
  RemoveIndexedVariables();
  std::string templateName;
  int type = kAudioCd;
  std::string const all = text != nullptr ? text : "";
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      end = all.size();
    }
    std::string const line = Trimmed(all.substr(start, end - start));
    start = end + 1;
    std::size_t const equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      continue;
    }
    std::string const value = Trimmed(line.substr(equals + 1));
    if (value.empty()) {
      continue;
    }
    std::string const key = BareKey(line.substr(0, equals));
    if (key == "template") {
      templateName = value;
    } else if (key == "type") {
      type = value == "Audio" ? kAudioCd : value == "Data" ? kDataCd : kMixedCd;
    }
  }
  if (cdType != nullptr) {
    *cdType = type;
  }
  return TString<char>(templateName.c_str());
}
