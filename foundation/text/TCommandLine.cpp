/*
 * Sorts program arguments into items, switches and options by their first character and by whether
 * they contain an equals sign. A count and array go straight to Init; a single command line is
 * first cut into strings by SplitArguments and then takes the same path. Init copies every
 * argument it keeps, so the lookups do not depend on the caller's memory. The lookups scan the
 * lists in the order of the arguments and return an empty string or false when nothing matches.
 */
#include "foundation/text/TCommandLine.h"

#include <cstring>
#include <mbctype.h>
#include <mbstring.h>
#include <vector>

TCommandLine::TCommandLine(int count, char** const arguments) {
  Init(count, arguments);
}

TCommandLine::TCommandLine(char const* commandLine) {
  TArray<TString<char>> arguments;
  SplitArguments(commandLine, arguments);
  // The pointers borrow the buffers of the strings in arguments, so that array must stay alive and
  // unchanged until Init has copied them.
  std::vector<char*> pointers;
  for (TString<char>& argument : arguments) {
    pointers.push_back(argument.Buffer());
  }
  Init(static_cast<int>(pointers.size()), pointers.data());
}

TCommandLine::~TCommandLine() {}

void TCommandLine::SplitArguments(char const* commandLine, TArray<TString<char>>& arguments) {
  if (!commandLine) {
    return;
  }
  unsigned char const* p = reinterpret_cast<unsigned char const*>(commandLine);
  for (;;) {
    while (*p == ' ' || *p == '\t') {
      ++p;
    }
    if (!*p) {
      return;
    }
    TString<char> argument;
    bool inQuotes = false;
    while (*p && (inQuotes || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        unsigned long slashes = 0;
        while (*p == '\\') {
          ++slashes;
          ++p;
        }
        if (*p == '"') {
          // Backslashes count in pairs only before a quote. Three and a quote give one backslash
          // and a literal quote; two and a quote give one backslash, and the quote then opens or
          // closes quoting.
          argument.Append('\\', slashes / 2);
          if (slashes % 2) {
            argument += '"';
            ++p;
          }
          // An even run leaves the quote to the quoting rule below.
        } else {
          argument.Append('\\', slashes);
        }
        continue;
      }
      if (*p == '"') {
        // A doubled quote inside quotes adds one quote and also ends the quoting: "a""b c" yields
        // a"b and then c as a separate argument.
        if (inQuotes && p[1] == '"') {
          argument += '"';
          ++p;
        }
        inQuotes = !inQuotes;
        ++p;
        continue;
      }
      // Both bytes of a double-byte character are copied together, because the second may have the
      // value of a backslash. The test of p[1] keeps the terminator from being taken as a second
      // byte.
      if (_ismbblead(*p) && p[1]) {
        argument += static_cast<char>(*p++);
      }
      argument += static_cast<char>(*p++);
    }
    arguments.Append(argument);
  }
}

void TCommandLine::Init(int count, char** const arguments) {
  for (int i = 0; i < count; ++i) {
    char const* argument = arguments[i];
    if (!argument) {
      continue;
    }
    if (argument[0] == '-') {
      if (std::strchr(argument + 1, '=')) {
        m_options.Append(TString<char>(argument + 1));
      } else {
        m_switches.Append(TString<char>(argument + 1));
      }
    } else {
      m_items.Append(TString<char>(argument));
    }
  }
}

bool TCommandLine::ExistSwitch(char const* name) const {
  if (!name) {
    return false;
  }
  for (TString<char> const& s : m_switches) {
    if (_mbscmp(reinterpret_cast<unsigned char const*>(s.c_str()),
                reinterpret_cast<unsigned char const*>(name)) == 0) {
      return true;
    }
  }
  return false;
}

TString<char> TCommandLine::GetItem(int index) const {
  if (index < 0 || index >= m_items.GetNumBusySlots()) {
    return TString<char>();
  }
  return m_items[index];
}

TString<char> TCommandLine::GetOption(char const* name) const {
  if (!name) {
    return TString<char>();
  }
  TString<char> prefix(name);
  // The equals sign belongs to the prefix, so a search for out does not match an option output=x.
  prefix += '=';
  for (TString<char> const& option : m_options) {
    if (option.StartsWith(prefix.c_str())) {
      return option.GetFrom(prefix.GetLength());
    }
  }
  return TString<char>();
}
