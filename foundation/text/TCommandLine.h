// A command line split into items, switches ("-name") and options
// ("-name=value"), by the argument rules of the Microsoft C runtime applied to
// every argument, the first included.
#ifndef FOUNDATION_TEXT_TCOMMANDLINE_H
#define FOUNDATION_TEXT_TCOMMANDLINE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"

class BASCOR_API TCommandLine {
public:
  TCommandLine(int count, char** const arguments);
  explicit TCommandLine(char const* commandLine);
  ~TCommandLine();

  bool ExistSwitch(char const* name) const;
  // Empty when there is no such item.
  TString<char> GetItem(int index) const;
  // The text after "name=" of the first such option; empty when none.
  TString<char> GetOption(char const* name) const;

  int GetNumItems() const { return m_items.GetNumBusySlots(); }
  int GetNumSwitches() const { return m_switches.GetNumBusySlots(); }
  int GetNumOptions() const { return m_options.GetNumBusySlots(); }

  // Splits a command line into its arguments.
  static void SplitArguments(char const* commandLine, TArray<TString<char>>& arguments);

protected:
  void Init(int count, char** const arguments);

private:
  TArray<TString<char>> m_options;
  TArray<TString<char>> m_items;
  TArray<TString<char>> m_switches;
};

#endif
