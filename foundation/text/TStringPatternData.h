// The regular-expression engine behind TStringPattern: a pattern text compiles
// into an array of numbered states, which a state-list matcher (longest match)
// or, for patterns with tag groups, a backtracking matcher runs over a text.
#ifndef FOUNDATION_TEXT_TSTRINGPATTERNDATA_H
#define FOUNDATION_TEXT_TSTRINGPATTERNDATA_H

#include "foundation/BascorApi.h"
#include "foundation/text/TString.h"

#include <cstdint>

// Kinds of states; the numbers are stored in compiled patterns.
enum cmd_t : std::int32_t {
  kCmdSplit = 1,      // split or empty step; the final state has next1 0
  kCmdAnyChar = 2,    // any character but a line feed
  kCmdChar = 3,       // one character
  kCmdClass = 4,      // predefined class, the argument indexes the class table
  kCmdSet = 5,        // bracket set head: next1 ends the set, next2 1 when negated
  kCmdLineStart = 6,  // zero width
  kCmdLineEnd = 7,    // zero width
  kCmdSetRange = 50,  // set member: argument lowest, next1 highest character
  kCmdSetChar = 51,   // set member: the argument
  kCmdTagOpen = 71,   // tag group opens, argument the group number
  kCmdTagClose = 72,  // tag group closes
  kCmdTildeOpen = 81, // next1 the factor, next2 its closing state
  kCmdTildeClose = 82
};

// Roles of the metacharacter table.
enum EIndexSpecialChar {
  kSpecialAlternation = 0,
  kSpecialZeroOrMore = 1,
  kSpecialOneOrMore = 2,
  kSpecialGroupOpen = 3,
  kSpecialGroupClose = 4,
  kSpecialSetOpen = 5,
  kSpecialSetClose = 6,
  kSpecialRange = 7,
  kSpecialNegation = 8,
  kSpecialEscape = 9,
  kSpecialAnyChar = 10,
  kSpecialZeroOrOne = 11,
  kSpecialLineStart = 12,
  kSpecialLineEnd = 13,
  kSpecialTagOpen = 14,
  kSpecialTagClose = 15,
  kSpecialTilde = 16,
  kSpecialCharCount = 17
};

// The value of state 0's argument that selects the matcher.
constexpr std::int32_t kMatcherBacktracking = 100;
constexpr std::int32_t kMatcherStateList = 101;

// A match callback: tag (group number, 0 for whole matches of plain patterns),
// first and last position of the match, the text and the caller's value.
template <class T>
using TPatternMatchCallback = int (*)(int tag, long first, long last, T const* text, void* user);

// Returned by the matchers (and by searches) instead of a length when the
// backtracking matcher gave up: its backtracking storage or its step budget for
// one position ran out, so whether a match exists there is unknown.
constexpr long kPatternMatchAborted = -2;

struct TPatternState {
  std::int32_t argument;
  std::int32_t kind;
  std::int32_t next1;
  std::int32_t next2;
};
static_assert(sizeof(TPatternState) == 16, "states are stored 16 bytes each");

template <class T> class BASCOR_API TStringPatternData {
public:
  explicit TStringPatternData(bool caseSensitive = true);
  TStringPatternData(TStringPatternData const& other);
  TStringPatternData& operator=(TStringPatternData const& other);
  ~TStringPatternData();

  static T const* DefaultMetaChars();
  bool UsesBacktracking() const { return m_states && m_states[0].argument == kMatcherBacktracking; }
  // Frees the states; the pattern matches nothing until compiled again.
  void FreeStates();

  TPatternState* m_states;
  int m_stateCount;
  TString<T> m_text;
  T m_metaChars[kSpecialCharCount];
  bool m_caseSensitive;
  bool m_valid;
  // Changed atomically: patterns on several threads share data through the cache.
  std::int32_t m_refCount;
};

// The compiler's working state over one pattern text. Syntax errors throw
// TPatternSyntaxError, which the compiling caller catches.
struct TPatternSyntaxError {
  long position;
};

template <class T> class BASCOR_API TVars {
public:
  TVars(T const* text, bool caseSensitive, T const* metaChars);
  TVars(TVars const&) = default;
  TVars& operator=(TVars const& other);
  ~TVars();

  // Compiles the whole text; the states then belong to the caller, who frees
  // them with free(). Throws TPatternSyntaxError.
  TPatternState* Compile(int* stateCount);

  int ParseRegularExpression();
  int ParseTerm();
  int ParseFactor();
  int ParseSpecialChar(T const*& position);
  void DefineState(int state, int argument, cmd_t kind, int next1, int next2);
  void AdvanceToNewState();

  T const* m_position;
  int m_nextState;
  int m_capacity;
  TPatternState* m_states;
  unsigned char m_tagStack[32];
  int m_tagDepth;
  signed char m_nextGroup;
  bool m_caseSensitive;
  T const* m_metaChars;

private:
  bool Is(T c, EIndexSpecialChar role) const { return c == m_metaChars[role]; }
  bool CanStartFactor(T c) const;
  [[noreturn]] void Fail() const;
  int NewState(int argument, cmd_t kind, int next1, int next2);
  void Patch(int exit, int target);
  int ParseAlternatives(int* exit);
  int ParseSequence(int* exit);
  int ParseFactor(int* exit);
  int ParseAtom(int* exit);
  int ParseSet(int* exit);
  int ParseSetMember();
  int Fold(int c) const;

  T const* m_text;
  int m_lastExit;
};

// Runs the compiled pattern at position start of text (length characters, the
// terminator after them): the length of the match there, -1 without one, or
// kPatternMatchAborted. Tagged patterns report their groups to the callback.
template <class T>
long RunPattern(TStringPatternData<T> const& data, T const* text, long length, long start,
                TPatternMatchCallback<T> callback, void* user);

// A searcher keeps the matchers' work storage across many start positions of
// one search, and knows which characters can start a match.
template <class T> class TPatternRunner {
public:
  TPatternRunner(TStringPatternData<T> const& data, T const* text, long length);
  ~TPatternRunner();
  TPatternRunner(TPatternRunner const&) = delete;
  TPatternRunner& operator=(TPatternRunner const&) = delete;

  long RunAt(long start, TPatternMatchCallback<T> callback, void* user);
  // The first position from start on (before length) where a match may start;
  // length when there is none.
  long SkipToCandidate(long start);

private:
  long RunStateList(long start);
  long RunBacktracking(long start, TPatternMatchCallback<T> callback, void* user);
  void BuildFirstCharFilter();
  std::uint32_t NextStamp();
  bool Grow(void** block, long* capacity, long elementSize, long limit);
  void ClearVisited(long touched);

  TStringPatternData<T> const& m_data;
  T const* m_text;
  long m_length;
  int m_stateCount;
  // State-list matcher: two lists and a stamp per state that keeps each list free
  // of duplicates, so neither list can hold more than one entry per state.
  std::int32_t* m_lists;
  std::uint32_t* m_stamps;
  std::uint32_t m_stamp;
  std::int32_t m_inlineLists[2 * 64];
  std::uint32_t m_inlineStamps[2 * 64];
  // Backtracking matcher.
  void* m_stack;
  long m_stackCapacity;
  void* m_tags;
  long m_tagCapacity;
  // One bit per state and position near the start: a state already tried at a
  // position cannot succeed there later, which keeps nested repetitions from
  // taking exponential time and empty loops from running forever.
  unsigned char* m_visited;
  long m_visitedWindow;
  // Filters of the first two characters of a match (for codes below 256; the
  // others always pass): built on the first call of SkipToCandidate.
  int m_filterState; // 0 not built, 1 usable, 2 every position is a candidate
  bool m_secondFilter;
  unsigned char m_onlyFirstChar; // the one possible first character, or 0
  unsigned char m_firstChars[256];
  unsigned char m_secondChars[256];
};

extern template class TStringPatternData<char>;
extern template class TStringPatternData<unsigned short>;
extern template class TVars<char>;
extern template class TVars<unsigned short>;
extern template class TPatternRunner<char>;
extern template class TPatternRunner<unsigned short>;

#endif
