/*
 * Compiles a pattern text into states and runs them over texts of 8-bit or 16-bit characters. Set,
 * under the lock, asks the cache for an equal definition and otherwise compiles into data no other
 * pattern holds, then caches it. Cached data is not changed afterwards, because SD copies whatever
 * has more than one holder, so Find reads it without the lock. ReplaceAll and Tokenize collect
 * their results through callbacks given to Find, and the free search functions build a temporary
 * pattern for each call. DosMatch stands apart and compares wildcards directly, without compiling.
 */
#include "foundation/text/TStringPattern.h"

#include "foundation/text/StringChars.h"

#include <windows.h>

#include <cctype>
#include <cstring>
#include <cwctype>

namespace {

// One lock for both caches, never taken twice by one thread: compiling calls
// nothing that sets a pattern.
CRITICAL_SECTION& PatternLock() {
  static struct Holder {
    Holder() { InitializeCriticalSection(&section); }
    ~Holder() { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
  } holder;
  return holder.section;
}

class TPatternLockHold {
public:
  TPatternLockHold() { EnterCriticalSection(&PatternLock()); }
  ~TPatternLockHold() { LeaveCriticalSection(&PatternLock()); }
  TPatternLockHold(TPatternLockHold const&) = delete;
  TPatternLockHold& operator=(TPatternLockHold const&) = delete;
};

constexpr int kCacheCapacity = 16;

template <class T> bool TextsEqual(T const* a, T const* b) {
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

template <class T> T const* EmptyText() {
  static T const empty[1] = {0};
  return empty;
}

// What OnReplaceMatch carries from one match to the next. Source characters before copied are
// already dealt with, either appended to result or replaced in it; copied is an index into text,
// not into result.
template <class T> struct TReplaceContext {
  TString<T> result;
  T const* text;
  T const* replacement;
  TReplaceConfirm confirm;
  typename TStringPattern<T>::TProduceReplacement produce;
  void* user;
  long copied;
  int count;
};

template <class T> int OnReplaceMatch(int, long first, long last, T const* text, void* user) {
  TReplaceContext<T>& context = *static_cast<TReplaceContext<T>*>(user);
  // Nested tag groups report an inner group before the outer one; once the
  // inner text is replaced, the outer group overlaps what has been copied and
  // would splice the text out of order, so it stays as it is.
  if (first < context.copied || last < first) {
    return 0;
  }
  long const length = last - first + 1;
  if (context.confirm) {
    long const line = FindLineIndex(text, first, nullptr);
    long const column = FindOffsetFromStartOfLine(text, first);
    // A refusal leaves copied where it is, so the refused match goes out unchanged with the next
    // stretch of text or with the tail that ReplaceAll appends.
    if (!context.confirm(first, length, line, column, context.user)) {
      return 0;
    }
  }
  // Replacing each digit of a1b2 with x appends a and x, then b and x, and gives axbx. A producer
  // takes precedence over replacement, and with neither the match is deleted.
  context.result.Append(text + context.copied, static_cast<unsigned long>(first - context.copied));
  if (context.produce) {
    context.result.Append(context.produce(text + first, length, context.user, first));
  } else if (context.replacement) {
    context.result.Append(context.replacement);
  }
  ++context.count;
  // last is inclusive, so a match from 3 to 5 has length 3 and leaves copied at 6.
  context.copied = last + 1;
  return 0;
}

bool SameChar(char a, char b, bool noCase) {
  if (!noCase) {
    return a == b;
  }
  // toupper is defined only for EOF and the values of unsigned char, so a char with its high bit
  // set must not reach it as a negative number.
  return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}
bool SameChar(unsigned short a, unsigned short b, bool noCase) {
  return noCase ? std::towupper(a) == std::towupper(b) : a == b;
}

template <class T> bool DosMatch(T const* text, T const* wildcards, bool noCase) {
  if (!text || !wildcards) {
    return false;
  }
  // As a whole pattern, *.* also accepts texts without a dot. Inside a longer one the dot counts:
  // a*.* does not match abc.
  if ((wildcards[0] == '*' && wildcards[1] == 0) ||
      (wildcards[0] == '*' && wildcards[1] == '.' && wildcards[2] == '*' && wildcards[3] == 0)) {
    return true;
  }
  // On a mismatch the segment after the last star is tried one character later;
  // placing each segment as early as possible never loses a match.
  T const* starWildcards = nullptr;
  T const* starText = nullptr;
  while (*text) {
    if (*wildcards == '*') {
      while (*wildcards == '*') {
        ++wildcards;
      }
      if (!*wildcards) {
        return true;
      }
      // For *ab on aab, the segment ab is first tried at 0 and fails at the second a; the mismatch
      // step then resumes at 1, where it fits to the end of the text.
      starWildcards = wildcards;
      starText = text;
      continue;
    }
    if (*wildcards && (*wildcards == '?' || SameChar(*wildcards, *text, noCase))) {
      ++wildcards;
      ++text;
      continue;
    }
    if (!starWildcards) {
      return false;
    }
    wildcards = starWildcards;
    text = ++starText;
  }
  while (*wildcards == '*') {
    ++wildcards;
  }
  return !*wildcards;
}

template <class T>
long FindPatternT(T const* text, T const* pattern, bool caseSensitive, long* matchStart) {
  TStringPattern<T> p(pattern, caseSensitive);
  return p.Find(matchStart, text, 0, kMatchForward, false, nullptr, nullptr);
}

template <class T>
int ReplaceAllPatternsT(TString<T>& text, T const* pattern, T const* replacement,
                        bool caseSensitive, bool wholeWord, TReplaceConfirm confirm, void* user) {
  TStringPattern<T> p(pattern, caseSensitive);
  return p.ReplaceAll(text, replacement, wholeWord, confirm, nullptr, user);
}

template <class T>
long FindWithDosWildcardsT(T const* text, T const* wildcards, long* matchStart,
                           bool caseSensitive) {
  TStringPattern<T> p;
  p.SetAsDos(wildcards, caseSensitive);
  return p.Find(matchStart, text, 0, kMatchForward, false, nullptr, nullptr);
}

template <class T> int StoreInStringArray(long first, long last, T const* text, void* array) {
  static_cast<TArray<TString<T>>*>(array)->Append(
      TString<T>(text + first, TLength(static_cast<unsigned long>(last - first + 1))));
  return 0;
}

int StoreLocation(int tag, long first, long last, void* array) {
  static_cast<TArray<TMatchLocation>*>(array)->Append(TMatchLocation{
      tag, static_cast<std::int32_t>(first), static_cast<std::int32_t>(last - first + 1)});
  return 0;
}

} // namespace

// TStringPatternCache ---------------------------------------------------------

template <class T>
TStringPatternCache<T>::TStringPatternCache()
    : m_equals(&TStringPatternCache::Equals), m_slots(new TStringPattern<T>[kCacheCapacity]),
      m_count(0), m_capacity(kCacheCapacity) {}

template <class T> TStringPatternCache<T>::~TStringPatternCache() {
  delete[] m_slots;
}

// Rotates the raw data pointers and leaves the reference counts alone, since each slot still holds
// one counted reference afterwards: moving slot 2 of A, B, C gives C, A, B.
template <class T> void TStringPatternCache<T>::MoveToFront(int slot) {
  TStringPatternData<T>* const data = m_slots[slot].m_data;
  for (int i = slot; i > 0; --i) {
    m_slots[i].m_data = m_slots[i - 1].m_data;
  }
  m_slots[0].m_data = data;
}

template <class T>
bool TStringPatternCache<T>::Lookup(TStringPatternDefinitionEx<T> const& definition,
                                    TStringPattern<T>& pattern) {
  for (int i = 0; i < m_count; ++i) {
    if (m_equals(definition, m_slots[i])) {
      MoveToFront(i);
      pattern = m_slots[0];
      return true;
    }
  }
  return false;
}

template <class T> void TStringPatternCache<T>::Add(TStringPattern<T> const& pattern) {
  // While there is room, the next unused slot is taken. With all 16 in use it is slot 15, the
  // least recently used, and the assignment drops the cache's reference to its old data; patterns
  // still using that data keep it alive.
  int const slot = m_count < m_capacity ? m_count++ : m_capacity - 1;
  m_slots[slot] = pattern;
  MoveToFront(slot);
}

template <class T>
bool TStringPatternCache<T>::Equals(TStringPatternDefinitionEx<T> const& definition,
                                    TStringPattern<T> const& cached) {
  return cached.Match(definition);
}

// TStringPattern --------------------------------------------------------------

template <class T>
TStringPattern<T>::TStringPattern(T const* text, bool caseSensitive) : m_data(nullptr) {
  Set(text, caseSensitive);
}

template <class T>
TStringPattern<T>::TStringPattern(TStringPattern const& other) : m_data(nullptr) {
  Share(other.m_data);
}

template <class T> TStringPattern<T>& TStringPattern<T>::operator=(TStringPattern const& other) {
  // With the same data on both sides, releasing first could drop the last reference and free what
  // Share is about to take.
  if (m_data != other.m_data) {
    Release();
    Share(other.m_data);
  }
  return *this;
}

template <class T> TStringPattern<T>::~TStringPattern() {
  Release();
}

template <class T> void TStringPattern<T>::Share(TStringPatternData<T>* data) {
  m_data = data;
  if (data) {
    __atomic_add_fetch(&data->m_refCount, 1, __ATOMIC_RELAXED);
  }
}

template <class T> void TStringPattern<T>::Release() {
  // The acquire-release decrement ensures that the thread deleting the data sees the other
  // holders' use of it as finished.
  if (m_data && __atomic_sub_fetch(&m_data->m_refCount, 1, __ATOMIC_ACQ_REL) == 0) {
    delete m_data;
  }
  m_data = nullptr;
}

// Call this before writing to the data. It hands out data with a single holder, so changes do not
// reach the cache or other patterns. A pattern found in or added to the cache shares its data with
// it, so its next change works on a copy while the entry is there.
template <class T> TStringPatternData<T>* TStringPattern<T>::SD() {
  if (!m_data) {
    m_data = new TStringPatternData<T>(true);
    m_data->m_refCount = 1;
  } else if (__atomic_load_n(&m_data->m_refCount, __ATOMIC_ACQUIRE) > 1) {
    TStringPatternData<T>* const copy = new TStringPatternData<T>(*m_data);
    Release();
    m_data = copy;
  }
  return m_data;
}

template <class T> TStringPatternCache<T>& TStringPattern<T>::GetCache() {
  static TStringPatternCache<T> cache;
  return cache;
}

template <class T>
bool TStringPattern<T>::Match(TStringPatternDefinitionEx<T> const& definition) const {
  // The metacharacter table is part of the key, because the same text can mean something else
  // under another table, as after SetAsDos. A pattern without data equals no definition.
  return m_data && m_data->m_caseSensitive == definition.caseSensitive &&
         std::memcmp(m_data->m_metaChars, definition.metaChars, sizeof(m_data->m_metaChars)) == 0 &&
         TextsEqual(m_data->m_text.c_str(), definition.text);
}

template <class T> bool TStringPattern<T>::Set(T const* text, bool caseSensitive) {
  if (!text) {
    text = EmptyText<T>();
  }
  // Held to the end, since Lookup and Add reorder slots that all threads share. Compiling happens
  // inside it too, so two threads setting the same definition do not both compile it.
  TPatternLockHold const hold;
  // The text may live in this pattern's own data, which sharing can free.
  TString<T> const source(text);
  T metaChars[kSpecialCharCount];
  std::memcpy(metaChars, m_data ? m_data->m_metaChars : TStringPatternData<T>::DefaultMetaChars(),
              sizeof(metaChars));
  TStringPatternDefinitionEx<T> const definition{metaChars, source.c_str(), caseSensitive};
  TStringPatternCache<T>& cache = GetCache();
  if (cache.Lookup(definition, *this)) {
    return true;
  }
  // No cached data fits, so this pattern compiles into its own. On failure it stays invalid and is
  // not cached, and the next Set with the same text tries again.
  TStringPatternData<T>* const data = SD();
  data->m_text = source;
  data->m_caseSensitive = caseSensitive;
  data->FreeStates();
  if (!Parse(source.c_str())) {
    data->m_valid = false;
    return false;
  }
  data->m_valid = true;
  cache.Add(*this);
  return true;
}

template <class T> bool TStringPattern<T>::Parse(T const* text) {
  TStringPatternData<T>* const data = SD();
  // Anything thrown while compiling, running out of memory included, becomes a false result, and
  // the states are freed so that IsValid answers false.
  try {
    TVars<T> vars(text, data->m_caseSensitive, data->m_metaChars);
    int count = 0;
    data->m_states = vars.Compile(&count);
    data->m_stateCount = count;
    return true;
  } catch (...) {
    data->FreeStates();
    return false;
  }
}

// Rewrites the wildcards as a regular expression, so a*b? becomes a.*b.? before it is compiled.
// The metacharacter calls must come before the final Set, which reads the table both for the cache
// lookup and for compiling.
template <class T> void TStringPattern<T>::SetAsDos(T const* text, bool caseSensitive) {
  static T const star[] = {'/', '*', 0};
  static T const anyRun[] = {'.', '*', 0};
  static T const question[] = {'/', '?', 0};
  static T const oneOrNone[] = {'.', '?', 0};
  TString<T> copy(text ? text : EmptyText<T>());
  ReplaceAllPatterns(copy, star, anyRun, true, false, nullptr, nullptr);
  ReplaceAllPatterns(copy, question, oneOrNone, true, false, nullptr, nullptr);
  // Each entry of the table first gets the value 1, so characters that are special by default lose
  // that role and only the three set below act as operators.
  SetNoMetaChar();
  SetMetaChar(kSpecialAnyChar, '.');
  SetMetaChar(kSpecialZeroOrMore, '*');
  SetMetaChar(kSpecialZeroOrOne, '?');
  Set(copy, caseSensitive);
}

template <class T> void TStringPattern<T>::SetNoMetaChar() {
  TStringPatternData<T>* const data = SD();
  for (T& c : data->m_metaChars) {
    c = 1;
  }
}

template <class T> void TStringPattern<T>::SetMetaChar(EIndexSpecialChar index, T character) {
  if (index >= 0 && index < kSpecialCharCount) {
    SD()->m_metaChars[index] = character;
  }
}

template <class T>
long TStringPattern<T>::FindAt(T const* text, long position, TPatternMatchCallback<T> callback,
                               void* user) const {
  if (!IsValid() || !text) {
    return -1;
  }
  return RunPattern(*m_data, text, static_cast<long>(StringChars::Length(text)), position, callback,
                    user);
}

template <class T>
long TStringPattern<T>::Find(long* matchStart, T const* text, long start, EMatchMode mode,
                             bool wholeWord, TPatternMatchCallback<T> callback, void* user) const {
  if (matchStart) {
    *matchStart = start;
  }
  if (!IsValid() || !text || static_cast<unsigned>(mode) > kMatchAll) {
    return -1;
  }
  long const length = static_cast<long>(StringChars::Length(text));
  long const from = start < 0 ? 0 : (start > length ? length : start);
  bool const tagged = m_data->UsesBacktracking();
  TPatternRunner<T> runner(*m_data, text, length);
  // Tries one position. A tagged pattern reports through the callback from inside the runner;
  // otherwise the runner gets none and found makes the call with tag 0. A match that is not a
  // whole word counts as 0, so a scanning mode goes on to the next position.
  auto attempt = [&](long pos) {
    long result = runner.RunAt(pos, tagged ? callback : nullptr, user);
    if (result >= 1 && wholeWord && !IsWholeWord(text, pos, result)) {
      result = 0;
    }
    return result;
  };
  auto found = [&](long pos, long result) {
    if (!tagged && callback) {
      callback(0, pos, pos + result - 1, text, user);
    }
    if (matchStart) {
      *matchStart = pos;
    }
  };
  switch (mode) {
  case kMatchForward: {
    long last = -1;
    long pos = from;
    // The test comes last so that an empty text, or a start at the very end, still gets one pass.
    do {
      long const candidate = runner.SkipToCandidate(pos);
      if (candidate != pos) {
        // Positions were skipped, so the result of an earlier attempt no longer applies, and -1
        // stands unless a later attempt replaces it.
        last = -1;
        pos = candidate;
        if (pos >= length) {
          break;
        }
      }
      last = attempt(pos);
      if (last == kPatternMatchAborted) {
        return last;
      }
      if (last >= 1) {
        found(pos, last);
        return last;
      }
      ++pos;
    } while (pos < length);
    return last;
  }
  case kMatchBackward: {
    long last = -1;
    // start itself is excluded: from 5, the positions 4 down to 0 are tried, and a match may still
    // run past 5. With start 0 nothing is tried and the result is -1.
    for (long pos = from - 1; pos >= 0; --pos) {
      last = attempt(pos);
      if (last == kPatternMatchAborted) {
        return last;
      }
      if (last >= 1) {
        found(pos, last);
        return last;
      }
    }
    return last;
  }
  case kMatchAtPosition:
    return attempt(from);
  // The search resumes behind each match, so matches do not overlap: aa in aaaa is found at 0 and
  // 2. found overwrites matchStart each time, so the first start and length are kept aside and
  // handed out at the end.
  case kMatchAll: {
    long first = -1;
    long firstStart = start;
    long pos = from;
    while (pos < length) {
      pos = runner.SkipToCandidate(pos);
      if (pos >= length) {
        break;
      }
      long const result = attempt(pos);
      // Callbacks for earlier matches have already run by now, which is why ReplaceAll works on a
      // separate result and Tokenize cuts its array back.
      if (result == kPatternMatchAborted) {
        if (matchStart) {
          *matchStart = start;
        }
        return result;
      }
      if (result >= 1) {
        found(pos, result);
        if (first < 0) {
          first = result;
          firstStart = pos;
        }
        pos += result;
      } else {
        ++pos;
      }
    }
    if (matchStart) {
      *matchStart = firstStart;
    }
    return first;
  }
  }
  return -1;
}

template <class T> TString<T> TStringPattern<T>::FindFirst(T const* text) const {
  long start = 0;
  long const length = Find(&start, text, 0, kMatchForward, false, nullptr, nullptr);
  if (length < 1) {
    return TString<T>();
  }
  return TString<T>(text + start, TLength(static_cast<unsigned long>(length)));
}

template <class T> bool TStringPattern<T>::MatchExactly(T const* text) const {
  if (!text || !*text || !IsValid()) {
    return false;
  }
  long start = 0;
  long const length = Find(&start, text, 0, kMatchForward, false, nullptr, nullptr);
  // Only the first match found counts: it must begin at 0 and cover the whole text, and no other
  // match is tried if it falls short.
  return length >= 1 && start == 0 && static_cast<std::size_t>(length) == StringChars::Length(text);
}

template <class T>
int TStringPattern<T>::ReplaceAll(TString<T>& text, T const* replacement, bool wholeWord,
                                  TReplaceConfirm confirm, TProduceReplacement produce,
                                  void* user) const {
  // The search runs over a copy: the producer or confirm may look at text.
  TString<T> const source(text);
  TReplaceContext<T> context{TString<T>(), source.c_str(), replacement, confirm,
                             produce,      user,           0,           0};
  long const result =
      Find(nullptr, source.c_str(), 0, kMatchAll, wholeWord, &OnReplaceMatch<T>, &context);
  if (result == kPatternMatchAborted) {
    return static_cast<int>(kPatternMatchAborted);
  }
  // Also reached when confirm refused each match; text is then left untouched.
  if (context.count == 0) {
    return 0;
  }
  context.result.Append(source.c_str() + context.copied);
  text = context.result;
  return context.count;
}

template <class T> int TStringPattern<T>::Tokenize(T const* text, TArray<TString<T>>& out) const {
  // out may already hold elements: with 2 before and 3 matches the result is 5, and an abort cuts
  // it back to 2.
  int const before = out.GetNumBusySlots();
  TPatternMatchCallback<T> const store = &CB_OnMatchStoreInStringArray;
  if (Find(nullptr, text, 0, kMatchAll, false, store, &out) == kPatternMatchAborted) {
    out.Cut(before, out.GetNumBusySlots() - before);
    return static_cast<int>(kPatternMatchAborted);
  }
  return out.GetNumBusySlots();
}

// The member templates are defined in this source file, so other sources link against these
// instantiations; a further character type needs its own lines here.
template class TStringPattern<char>;
template class TStringPattern<unsigned short>;
template class TStringPatternCache<char>;
template class TStringPatternCache<unsigned short>;

// Free functions --------------------------------------------------------------

long FindPattern(char const* text, char const* pattern, bool caseSensitive, long* matchStart) {
  return FindPatternT(text, pattern, caseSensitive, matchStart);
}
long FindPattern(unsigned short const* text, unsigned short const* pattern, bool caseSensitive,
                 long* matchStart) {
  return FindPatternT(text, pattern, caseSensitive, matchStart);
}

TString<char> FindFirstPattern(char const* text, char const* pattern, bool caseSensitive) {
  return TStringPattern<char>(pattern, caseSensitive).FindFirst(text);
}
TString<unsigned short> FindFirstPattern(unsigned short const* text, unsigned short const* pattern,
                                         bool caseSensitive) {
  return TStringPattern<unsigned short>(pattern, caseSensitive).FindFirst(text);
}

bool MatchExactly(char const* text, char const* pattern, bool caseSensitive) {
  return TStringPattern<char>(pattern, caseSensitive).MatchExactly(text);
}
bool MatchExactly(unsigned short const* text, unsigned short const* pattern, bool caseSensitive) {
  return TStringPattern<unsigned short>(pattern, caseSensitive).MatchExactly(text);
}

int TokenizePatterns(char const* text, TArray<TString<char>>& out, char const* pattern,
                     bool caseSensitive) {
  return TStringPattern<char>(pattern, caseSensitive).Tokenize(text, out);
}
int TokenizePatterns(unsigned short const* text, TArray<TString<unsigned short>>& out,
                     unsigned short const* pattern, bool caseSensitive) {
  return TStringPattern<unsigned short>(pattern, caseSensitive).Tokenize(text, out);
}

int ReplaceAllPatterns(TString<char>& text, char const* pattern, char const* replacement,
                       bool caseSensitive, bool wholeWord, TReplaceConfirm confirm, void* user) {
  return ReplaceAllPatternsT(text, pattern, replacement, caseSensitive, wholeWord, confirm, user);
}
int ReplaceAllPatterns(TString<unsigned short>& text, unsigned short const* pattern,
                       unsigned short const* replacement, bool caseSensitive, bool wholeWord,
                       TReplaceConfirm confirm, void* user) {
  return ReplaceAllPatternsT(text, pattern, replacement, caseSensitive, wholeWord, confirm, user);
}

long FindWithDosWildcards(char const* text, char const* wildcards, long* matchStart,
                          bool caseSensitive) {
  return FindWithDosWildcardsT(text, wildcards, matchStart, caseSensitive);
}
long FindWithDosWildcards(unsigned short const* text, unsigned short const* wildcards,
                          long* matchStart, bool caseSensitive) {
  return FindWithDosWildcardsT(text, wildcards, matchStart, caseSensitive);
}

// The last argument of DosMatch means ignore case, the reverse of the caseSensitive flag that the
// pattern functions take.
bool IsStringMatchedByDosPattern(char const* text, char const* wildcards) {
  return DosMatch(text, wildcards, false);
}
bool IsStringMatchedByDosPattern(unsigned short const* text, unsigned short const* wildcards) {
  return DosMatch(text, wildcards, false);
}
bool IsStringMatchedByDosPatternNCS(char const* text, char const* wildcards) {
  return DosMatch(text, wildcards, true);
}
bool IsStringMatchedByDosPatternNCS(unsigned short const* text, unsigned short const* wildcards) {
  return DosMatch(text, wildcards, true);
}

int CB_OnMatchStoreInStringArray(int, long first, long last, char const* text, void* array) {
  return StoreInStringArray(first, last, text, array);
}
int CB_OnMatchStoreInStringArray(int, long first, long last, unsigned short const* text,
                                 void* array) {
  return StoreInStringArray(first, last, text, array);
}
int CB_OnMatchStoreInMatchLocationArray(int tag, long first, long last, char const*, void* array) {
  return StoreLocation(tag, first, last, array);
}
int CB_OnMatchStoreInMatchLocationArray(int tag, long first, long last, unsigned short const*,
                                        void* array) {
  return StoreLocation(tag, first, last, array);
}

void ClearPatternMatchingCaches() {}
