// Find-and-replace rules applied in order to a text or to a whole text file,
// and the other whole-file rewritings: removing the lines that match a
// pattern and keeping lines by their conditional tag markers "$(a|b)". Each
// file form works in memory and may write its result over its input.
#ifndef FOUNDATION_FILES_TFINDREPHELPER_H
#define FOUNDATION_FILES_TFINDREPHELPER_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"

#include <cstdint>

class TFileName;

template <class T> class BASCOR_API TFindRepHelper {
public:
  // Rule flags.
  enum : std::uint32_t { FR_Pattern = 1, FR_CaseSensitive = 2, FR_WholeWord = 4 };

  struct TRule {
    TString<T> find;
    std::uint32_t flags;
  };

  TFindRepHelper();
  TFindRepHelper(TFindRepHelper const& other);
  TFindRepHelper& operator=(TFindRepHelper const& other);
  ~TFindRepHelper();

  void Add(T const* find, T const* replacement, std::uint32_t flags);
  int GetNumRules() const { return m_rules.GetNumBusySlots(); }
  // Asked before each replacement; null replaces without asking.
  void SetConfirm(TReplaceConfirm confirm, void* user) {
    m_confirm = confirm;
    m_user = user;
  }
  // Applies every rule in order; the number of replacements.
  long Apply(TString<T>& text) const;

private:
  TArray<TRule> m_rules;
  TArray<TString<T>> m_replacements;
  TReplaceConfirm m_confirm;
  void* m_user;
  unsigned char m_flags;
};

extern template class TFindRepHelper<char>;
extern template class TFindRepHelper<unsigned short>;

// result becomes the first length characters of text with every rule applied;
// the number of replacements.
BASCOR_API long FindReplace(char const* text, long length, TString<char>& result,
                            TFindRepHelper<char> const& rules);
BASCOR_API long FindReplace(unsigned short const* text, long length,
                            TString<unsigned short>& result,
                            TFindRepHelper<unsigned short> const& rules);

// Nothing is written when nothing was replaced and output is input; written
// over its input, the old file is kept with backupExtension (when not null).
BASCOR_API long FindReplaceInFile(TFileName const& input, TFileName const& output,
                                  unsigned short const* backupExtension,
                                  TFindRepHelper<char> const& rules, bool keepDates);
BASCOR_API long FindReplaceInFile(TFileName const& input, TFileName const& output,
                                  unsigned short const* backupExtension,
                                  TFindRepHelper<unsigned short> const& rules, bool keepDates);

// Removes the lines in which pattern finds a match; the number removed. A
// pattern that does not compile removes nothing.
BASCOR_API long RemoveLinesInFile(TFileName const& input, TFileName const& output,
                                  char const* pattern, bool caseSensitive, bool keepDates);
BASCOR_API long RemoveLinesInFile(TFileName const& input, TFileName const& output,
                                  unsigned short const* pattern, bool caseSensitive,
                                  bool keepDates);
// Keeps unmarked lines, and marked lines whose marker "$(a|b)" names tag
// ("*" keeps them all), with the marker cut out (and trimmed when trim).
BASCOR_API void FilterByTags(TFileName const& input, TFileName const& output,
                             unsigned short const* tag, bool trim);

#endif
