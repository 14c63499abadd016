// Compiled regular-expression patterns that search, test, split and rewrite
// texts. Equal definitions share one compiled data through a process-wide cache
// of the 16 most recently used ones; a change goes to a private copy first.
#ifndef FOUNDATION_TEXT_TSTRINGPATTERN_H
#define FOUNDATION_TEXT_TSTRINGPATTERN_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "foundation/text/TStringPatternData.h"
#include "foundation/text/TextPositions.h"

#include <cstdint>

// Search modes of TStringPattern::Find.
enum EMatchMode { kMatchForward = 0, kMatchBackward = 1, kMatchAtPosition = 2, kMatchAll = 3 };

// What a cache slot is compared with: the metacharacter table, the text and the
// case flag of a pattern about to be compiled.
template <class T> struct TStringPatternDefinitionEx {
  T const* metaChars;
  T const* text;
  bool caseSensitive;
};

// A match found by CB_OnMatchStoreInMatchLocationArray.
struct TMatchLocation {
  std::int32_t tag;
  std::int32_t first;
  std::int32_t length;
};
inline bool operator==(TMatchLocation const& a, TMatchLocation const& b) {
  return a.tag == b.tag && a.first == b.first && a.length == b.length;
}

template <class T> class TStringPatternCache;

template <class T> class BASCOR_API TStringPattern {
public:
  typedef TString<T> (*TProduceReplacement)(T const* matchText, long length, void* user,
                                            long first);

  TStringPattern() : m_data(nullptr) {}
  TStringPattern(T const* text, bool caseSensitive);
  TStringPattern(TStringPattern const& other);
  TStringPattern& operator=(TStringPattern const& other);
  ~TStringPattern();

  // False when the text does not compile: the pattern then finds nothing.
  bool Set(T const* text, bool caseSensitive);
  // A file-name wildcard: "*" any run of characters, "?" at most one, "." any
  // one character, everything else literal. The search is not anchored.
  void SetAsDos(T const* text, bool caseSensitive);
  // Both take effect at the next Set.
  void SetNoMetaChar();
  void SetMetaChar(EIndexSpecialChar index, T character);

  // The length of the match found (0 or -1 when none; kPatternMatchAborted
  // when the backtracking matcher gave up, which ends the search); matchStart
  // gets its first position, or start when nothing is found.
  long Find(long* matchStart, T const* text, long start, EMatchMode mode, bool wholeWord,
            TPatternMatchCallback<T> callback, void* user) const;
  TString<T> FindFirst(T const* text) const;
  bool MatchExactly(T const* text) const;
  // The number of replacements; kPatternMatchAborted, with the text unchanged,
  // when the search gave up.
  int ReplaceAll(TString<T>& text, T const* replacement, bool wholeWord, TReplaceConfirm confirm,
                 TProduceReplacement produce, void* user) const;
  // The number of elements out holds afterwards; kPatternMatchAborted, with out
  // as it was, when the search gave up.
  int Tokenize(T const* text, TArray<TString<T>>& out) const;

  bool IsValid() const { return m_data && m_data->m_valid && m_data->m_states; }
  // Whether both patterns use one compiled data.
  bool SharesDataWith(TStringPattern const& other) const {
    return m_data && m_data == other.m_data;
  }

private:
  friend class TStringPatternCache<T>;

  bool Parse(T const* text);
  long FindAt(T const* text, long position, TPatternMatchCallback<T> callback, void* user) const;
  bool Match(TStringPatternDefinitionEx<T> const& definition) const;
  TStringPatternData<T>* SD();
  TStringPatternData<T> const* GetSD() const { return m_data; }
  bool IsInitialized() const { return m_data != nullptr; }
  static TStringPatternCache<T>& GetCache();
  void Release();
  void Share(TStringPatternData<T>* data);

  TStringPatternData<T>* m_data;
};

// The compiled patterns of one character type, most recently used first.
template <class T> class TStringPatternCache {
public:
  typedef bool (*TEquals)(TStringPatternDefinitionEx<T> const& definition,
                          TStringPattern<T> const& cached);
  TStringPatternCache();
  ~TStringPatternCache();
  TStringPatternCache(TStringPatternCache const&) = delete;
  TStringPatternCache& operator=(TStringPatternCache const&) = delete;

  // Shares the cached data of an equal definition into pattern.
  bool Lookup(TStringPatternDefinitionEx<T> const& definition, TStringPattern<T>& pattern);
  void Add(TStringPattern<T> const& pattern);

private:
  static bool Equals(TStringPatternDefinitionEx<T> const& definition,
                     TStringPattern<T> const& cached);
  void MoveToFront(int slot);

  TEquals m_equals;
  TStringPattern<T>* m_slots;
  int m_count;
  int m_capacity;
};

BASCOR_API long FindPattern(char const* text, char const* pattern, bool caseSensitive,
                            long* matchStart);
BASCOR_API long FindPattern(unsigned short const* text, unsigned short const* pattern,
                            bool caseSensitive, long* matchStart);
BASCOR_API TString<char> FindFirstPattern(char const* text, char const* pattern,
                                          bool caseSensitive);
BASCOR_API TString<unsigned short>
FindFirstPattern(unsigned short const* text, unsigned short const* pattern, bool caseSensitive);
BASCOR_API bool MatchExactly(char const* text, char const* pattern, bool caseSensitive);
BASCOR_API bool MatchExactly(unsigned short const* text, unsigned short const* pattern,
                             bool caseSensitive);
BASCOR_API int TokenizePatterns(char const* text, TArray<TString<char>>& out, char const* pattern,
                                bool caseSensitive);
BASCOR_API int TokenizePatterns(unsigned short const* text, TArray<TString<unsigned short>>& out,
                                unsigned short const* pattern, bool caseSensitive);
BASCOR_API int ReplaceAllPatterns(TString<char>& text, char const* pattern, char const* replacement,
                                  bool caseSensitive, bool wholeWord, TReplaceConfirm confirm,
                                  void* user);
BASCOR_API int ReplaceAllPatterns(TString<unsigned short>& text, unsigned short const* pattern,
                                  unsigned short const* replacement, bool caseSensitive,
                                  bool wholeWord, TReplaceConfirm confirm, void* user);

// File-name wildcards. FindWithDosWildcards searches anywhere in the text with
// a wildcard pattern; the IsStringMatchedBy... tests need the whole text to
// match ("*" any run, "?" exactly one character), "*" and "*.*" match all.
BASCOR_API long FindWithDosWildcards(char const* text, char const* wildcards, long* matchStart,
                                     bool caseSensitive);
BASCOR_API long FindWithDosWildcards(unsigned short const* text, unsigned short const* wildcards,
                                     long* matchStart, bool caseSensitive);
BASCOR_API bool IsStringMatchedByDosPattern(char const* text, char const* wildcards);
BASCOR_API bool IsStringMatchedByDosPattern(unsigned short const* text,
                                            unsigned short const* wildcards);
BASCOR_API bool IsStringMatchedByDosPatternNCS(char const* text, char const* wildcards);
BASCOR_API bool IsStringMatchedByDosPatternNCS(unsigned short const* text,
                                               unsigned short const* wildcards);

// Match callbacks: append the match as a string to a TArray<TString<T>>, or as
// a TMatchLocation to a TArray<TMatchLocation>.
BASCOR_API int CB_OnMatchStoreInStringArray(int tag, long first, long last, char const* text,
                                            void* array);
BASCOR_API int CB_OnMatchStoreInStringArray(int tag, long first, long last,
                                            unsigned short const* text, void* array);
BASCOR_API int CB_OnMatchStoreInMatchLocationArray(int tag, long first, long last, char const* text,
                                                   void* array);
BASCOR_API int CB_OnMatchStoreInMatchLocationArray(int tag, long first, long last,
                                                   unsigned short const* text, void* array);

// Kept for callers; the caches live until the library is unloaded.
BASCOR_API void ClearPatternMatchingCaches();

extern template class TStringPattern<char>;
extern template class TStringPattern<unsigned short>;

#endif
