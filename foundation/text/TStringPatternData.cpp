#include "foundation/text/TStringPatternData.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace {

// 8-bit characters compare as signed values, 16-bit ones as unsigned.
int Code(char c) {
  return static_cast<signed char>(c);
}
int Code(unsigned short c) {
  return c;
}

int Lower(char c) {
  return Code(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
}
int Lower(unsigned short c) {
  return static_cast<unsigned short>(std::towlower(c));
}

bool IsAlnum(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool IsAlnum(unsigned short c) {
  return std::iswalnum(c) != 0;
}
bool IsAlpha(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsAlpha(unsigned short c) {
  return std::iswalpha(c) != 0;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsDigit(unsigned short c) {
  return c >= '0' && c <= '9';
}
unsigned Unsigned(char c) {
  return static_cast<unsigned char>(c);
}
unsigned Unsigned(unsigned short c) {
  return c;
}

template <class T> bool IsWord(T c) {
  return IsAlnum(c) || c == '_';
}

// The letters after the escape character that name a predefined class, in
// the order of their index.
char const kClassLetters[] = "wWdDsSblLvVX";
constexpr int kClassBoundary = 6;

template <class T> int ClassIndex(T c) {
  for (int i = 0; kClassLetters[i]; ++i) {
    if (c == static_cast<unsigned char>(kClassLetters[i])) {
      return i;
    }
  }
  return -1;
}

// The consuming classes, tested on the text's own character.
template <class T> bool ClassAccepts(int index, T c) {
  switch (index) {
  case 0:
    return IsWord(c);
  case 1:
    return !IsWord(c);
  case 2:
    return IsDigit(c);
  case 3:
    return !IsDigit(c);
  case 4:
  case 5: {
    bool const space =
        c == '\t' || c == '\n' || c == ' ' || Unsigned(c) == (sizeof(T) == 1 ? 0xFFu : 0xFFFFu);
    return (index == 4) == space;
  }
  case 7:
    return IsAlpha(c);
  case 8:
    return !IsAlpha(c);
  case 9:
    return IsAlpha(c) || c == '_';
  case 10:
    return !(IsAlpha(c) || c == '_');
  case 11:
    return Unsigned(c) >= 128;
  default:
    return false;
  }
}

template <class T> bool AtWordBoundary(T const* text, long length, long pos) {
  bool const before = pos > 0 && IsWord(text[pos - 1]);
  bool const after = pos < length && IsWord(text[pos]);
  return before != after;
}

bool InSet(TPatternState const* head, int c) {
  for (TPatternState const* m = head + 1; m->kind != kCmdSplit; ++m) {
    if (m->kind == kCmdSetRange ? (c >= m->argument && c <= m->next1) : c == m->argument) {
      return true;
    }
  }
  return false;
}

// Whether a consuming state takes the character (raw as in the text, folded as
// compiled).
template <class T> bool Consumes(TPatternState const* s, T raw, int folded) {
  switch (s->kind) {
  case kCmdAnyChar:
    return raw != '\n';
  case kCmdChar:
    return folded == s->argument;
  case kCmdClass:
    return ClassAccepts(s->argument, raw);
  case kCmdSet:
    return InSet(s, folded) != (s->next2 != 0);
  default:
    return false;
  }
}

bool IsConsuming(TPatternState const& s) {
  return s.kind == kCmdAnyChar || s.kind == kCmdChar || s.kind == kCmdSet ||
         (s.kind == kCmdClass && s.argument != kClassBoundary);
}

// Bounds of the backtracking matcher, per start position: beyond them it gives
// kPatternMatchAborted rather than exhausting the stack, the heap or the time.
constexpr long kMaxBacktrackFrames = 1L << 20;
constexpr long kMaxTagRecords = 1L << 20;
constexpr long kMaxBacktrackSteps = 1L << 25;
constexpr long kVisitedBits = 1L << 24;

struct TBacktrackFrame {
  std::int32_t state;
  std::int32_t tagCount;
  long pos;
};

struct TTagRecord {
  std::int32_t group;
  std::int32_t open;
  long pos;
};

} // namespace

// TStringPatternData ----------------------------------------------------------

template <class T> T const* TStringPatternData<T>::DefaultMetaChars() {
  static T const table[kSpecialCharCount] = {T('|'), T('*'), T('+'), T('('), T(')'), T('['),
                                             T(']'), T('-'), T('^'), T('/'), T('.'), T('?'),
                                             T('^'), T('$'), T('{'), T('}'), T('~')};
  return table;
}

template <class T>
TStringPatternData<T>::TStringPatternData(bool caseSensitive)
    : m_states(nullptr), m_stateCount(0), m_caseSensitive(caseSensitive), m_valid(true),
      m_refCount(0) {
  std::memcpy(m_metaChars, DefaultMetaChars(), sizeof(m_metaChars));
}

template <class T>
TStringPatternData<T>::TStringPatternData(TStringPatternData const& other)
    : m_states(nullptr), m_stateCount(0), m_text(other.m_text),
      m_caseSensitive(other.m_caseSensitive), m_valid(other.m_valid), m_refCount(1) {
  std::memcpy(m_metaChars, other.m_metaChars, sizeof(m_metaChars));
  if (other.m_states && other.m_stateCount > 0) {
    std::size_t const bytes = static_cast<std::size_t>(other.m_stateCount) * sizeof(TPatternState);
    m_states = static_cast<TPatternState*>(std::malloc(bytes));
    if (m_states) {
      std::memcpy(m_states, other.m_states, bytes);
      m_stateCount = other.m_stateCount;
    } else {
      m_valid = false;
    }
  }
}

template <class T>
TStringPatternData<T>& TStringPatternData<T>::operator=(TStringPatternData const& other) {
  if (&other == this) {
    return *this;
  }
  FreeStates();
  m_text = other.m_text;
  std::memcpy(m_metaChars, other.m_metaChars, sizeof(m_metaChars));
  m_caseSensitive = other.m_caseSensitive;
  m_valid = other.m_valid;
  if (other.m_states && other.m_stateCount > 0) {
    std::size_t const bytes = static_cast<std::size_t>(other.m_stateCount) * sizeof(TPatternState);
    m_states = static_cast<TPatternState*>(std::malloc(bytes));
    if (m_states) {
      std::memcpy(m_states, other.m_states, bytes);
      m_stateCount = other.m_stateCount;
    } else {
      m_valid = false;
    }
  }
  return *this;
}

template <class T> TStringPatternData<T>::~TStringPatternData() {
  FreeStates();
}

template <class T> void TStringPatternData<T>::FreeStates() {
  std::free(m_states);
  m_states = nullptr;
  m_stateCount = 0;
}

// TVars -----------------------------------------------------------------------

template <class T>
TVars<T>::TVars(T const* text, bool caseSensitive, T const* metaChars)
    : m_position(text), m_nextState(0), m_capacity(0), m_states(nullptr), m_tagStack{},
      m_tagDepth(0), m_nextGroup(0), m_caseSensitive(caseSensitive), m_metaChars(metaChars),
      m_text(text), m_lastExit(0) {}

template <class T> TVars<T>& TVars<T>::operator=(TVars const& other) {
  m_position = other.m_position;
  m_nextState = other.m_nextState;
  m_capacity = other.m_capacity;
  m_states = other.m_states;
  std::memcpy(m_tagStack, other.m_tagStack, sizeof(m_tagStack));
  m_tagDepth = other.m_tagDepth;
  m_nextGroup = other.m_nextGroup;
  m_caseSensitive = other.m_caseSensitive;
  m_metaChars = other.m_metaChars;
  m_text = other.m_text;
  m_lastExit = other.m_lastExit;
  return *this;
}

template <class T> TVars<T>::~TVars() {}

template <class T> void TVars<T>::Fail() const {
  throw TPatternSyntaxError{static_cast<long>(m_position - m_text)};
}

template <class T> int TVars<T>::Fold(int c) const {
  return m_caseSensitive ? c : Lower(static_cast<T>(c));
}

template <class T> TPatternState* TVars<T>::Compile(int* stateCount) {
  *stateCount = 0;
  m_capacity = 50;
  m_states = static_cast<TPatternState*>(std::malloc(m_capacity * sizeof(TPatternState)));
  if (!m_states) {
    Fail();
  }
  try {
    m_nextState = 0;
    AdvanceToNewState();
    int exit = 0;
    int const start = ParseAlternatives(&exit);
    int const final = NewState(0, kCmdSplit, 0, 0);
    Patch(exit, final);
    DefineState(0, m_nextGroup != 0 ? kMatcherBacktracking : kMatcherStateList, kCmdSplit, start,
                start);
  } catch (...) {
    std::free(m_states);
    m_states = nullptr;
    throw;
  }
  TPatternState* states = m_states;
  m_states = nullptr;
  *stateCount = m_nextState;
  return states;
}

template <class T>
void TVars<T>::DefineState(int state, int argument, cmd_t kind, int next1, int next2) {
  m_states[state] = TPatternState{argument, kind, next1, next2};
}

template <class T> void TVars<T>::AdvanceToNewState() {
  ++m_nextState;
  if (m_nextState >= m_capacity - 1) {
    int const capacity = m_capacity + 50;
    void* grown =
        std::realloc(m_states, static_cast<std::size_t>(capacity) * sizeof(TPatternState));
    if (!grown) {
      Fail();
    }
    m_states = static_cast<TPatternState*>(grown);
    m_capacity = capacity;
  }
}

template <class T> int TVars<T>::NewState(int argument, cmd_t kind, int next1, int next2) {
  int const state = m_nextState;
  DefineState(state, argument, kind, next1, next2);
  AdvanceToNewState();
  return state;
}

// A fragment's exit state still waits for its successor (-1): a plain step or
// a one-successor state gets it in both links, a loop split only in next1.
template <class T> void TVars<T>::Patch(int exit, int target) {
  TPatternState& s = m_states[exit];
  s.next1 = target;
  if (s.next2 == -1) {
    s.next2 = target;
  }
}

template <class T> bool TVars<T>::CanStartFactor(T c) const {
  return c != 0 && !Is(c, kSpecialAlternation) && !Is(c, kSpecialGroupClose) &&
         !Is(c, kSpecialZeroOrMore) && !Is(c, kSpecialSetClose) && !Is(c, kSpecialTagClose) &&
         !Is(c, kSpecialOneOrMore);
}

template <class T> int TVars<T>::ParseRegularExpression() {
  return ParseAlternatives(&m_lastExit);
}

template <class T> int TVars<T>::ParseTerm() {
  return ParseSequence(&m_lastExit);
}

template <class T> int TVars<T>::ParseFactor() {
  return ParseFactor(&m_lastExit);
}

template <class T> int TVars<T>::ParseAlternatives(int* exit) {
  int firstExit = 0;
  int const first = ParseSequence(&firstExit);
  if (!Is(*m_position, kSpecialAlternation)) {
    *exit = firstExit;
    return first;
  }
  ++m_position;
  int const split = NewState(0, kCmdSplit, first, 0);
  int restExit = 0;
  int const rest = ParseAlternatives(&restExit);
  m_states[split].next2 = rest;
  int const join = NewState(0, kCmdSplit, -1, -1);
  Patch(firstExit, join);
  Patch(restExit, join);
  *exit = join;
  return split;
}

template <class T> int TVars<T>::ParseSequence(int* exit) {
  if (!CanStartFactor(*m_position)) {
    Fail();
  }
  int last = 0;
  int const start = ParseFactor(&last);
  while (CanStartFactor(*m_position)) {
    int next = 0;
    int const entry = ParseFactor(&next);
    Patch(last, entry);
    last = next;
  }
  T const c = *m_position;
  if (c != 0 && !Is(c, kSpecialAlternation) && !Is(c, kSpecialGroupClose) &&
      !Is(c, kSpecialTagClose)) {
    Fail();
  }
  *exit = last;
  return start;
}

template <class T> int TVars<T>::ParseFactor(int* exit) {
  int atomExit = 0;
  int const start = ParseAtom(&atomExit);
  T const c = *m_position;
  if (Is(c, kSpecialZeroOrMore)) {
    ++m_position;
    int const split = NewState(0, kCmdSplit, -1, start);
    Patch(atomExit, split);
    *exit = split;
    return split;
  }
  if (Is(c, kSpecialOneOrMore)) {
    ++m_position;
    int const split = NewState(0, kCmdSplit, -1, start);
    Patch(atomExit, split);
    *exit = split;
    return start;
  }
  if (Is(c, kSpecialZeroOrOne)) {
    ++m_position;
    int const after = NewState(0, kCmdSplit, -1, -1);
    int const split = NewState(0, kCmdSplit, after, start);
    Patch(atomExit, after);
    *exit = after;
    return split;
  }
  *exit = atomExit;
  return start;
}

template <class T> int TVars<T>::ParseAtom(int* exit) {
  T const c = *m_position;
  if (Is(c, kSpecialGroupOpen)) {
    ++m_position;
    int const start = ParseAlternatives(exit);
    if (!Is(*m_position, kSpecialGroupClose)) {
      Fail();
    }
    ++m_position;
    return start;
  }
  if (Is(c, kSpecialTagOpen)) {
    // The stack's slot 0 is never used; group numbers are signed 8-bit.
    if (m_tagDepth >= 31 || m_nextGroup < 0) {
      Fail();
    }
    ++m_position;
    int const group = m_nextGroup;
    m_nextGroup = static_cast<signed char>(group == 127 ? -1 : group + 1);
    m_tagStack[++m_tagDepth] = static_cast<unsigned char>(group);
    int const open = NewState(group, kCmdTagOpen, -1, -1);
    int innerExit = 0;
    int const inner = ParseAlternatives(&innerExit);
    if (!Is(*m_position, kSpecialTagClose)) {
      Fail();
    }
    ++m_position;
    int const close = NewState(m_tagStack[m_tagDepth--], kCmdTagClose, -1, -1);
    Patch(open, inner);
    Patch(innerExit, close);
    *exit = close;
    return open;
  }
  if (Is(c, kSpecialSetOpen)) {
    return ParseSet(exit);
  }
  int state = 0;
  if (Is(c, kSpecialEscape)) {
    ++m_position;
    int const index = ClassIndex(*m_position);
    if (index >= 0) {
      state = NewState(index, kCmdClass, -1, -1);
    } else {
      state = NewState(ParseSpecialChar(m_position), kCmdChar, -1, -1);
    }
  } else if (Is(c, kSpecialAnyChar)) {
    state = NewState(1, kCmdAnyChar, -1, -1);
  } else if (Is(c, kSpecialLineStart)) {
    state = NewState(1, kCmdLineStart, -1, -1);
  } else if (Is(c, kSpecialLineEnd)) {
    state = NewState(1, kCmdLineEnd, -1, -1);
  } else if (Is(c, kSpecialTilde)) {
    ++m_position;
    if (!CanStartFactor(*m_position)) {
      Fail();
    }
    int const open = NewState(1, kCmdTildeOpen, -1, -1);
    int factorExit = 0;
    int const factor = ParseFactor(&factorExit);
    int const close = NewState(1, kCmdTildeClose, -1, -1);
    m_states[open].next1 = factor;
    m_states[open].next2 = close;
    Patch(factorExit, close);
    *exit = close;
    return open;
  } else {
    state = NewState(Fold(Code(c)), kCmdChar, -1, -1);
  }
  ++m_position;
  *exit = state;
  return state;
}

template <class T> int TVars<T>::ParseSetMember() {
  if (Is(*m_position, kSpecialEscape)) {
    ++m_position;
    int const c = ParseSpecialChar(m_position);
    ++m_position;
    return c;
  }
  return Fold(Code(*m_position++));
}

template <class T> int TVars<T>::ParseSet(int* exit) {
  ++m_position;
  int const head = NewState(0, kCmdSet, -1, 0);
  int negated = 0;
  if (Is(*m_position, kSpecialNegation)) {
    negated = 1;
    ++m_position;
  }
  bool first = true;
  for (;;) {
    T const c = *m_position;
    if (c == 0 || c == '\n') {
      Fail();
    }
    if (Is(c, kSpecialSetClose)) {
      break;
    }
    if (first && Is(c, kSpecialRange)) {
      Fail();
    }
    if (Is(c, kSpecialLineStart) || Is(c, kSpecialLineEnd)) {
      ++m_position;
      continue;
    }
    int const low = ParseSetMember();
    if (Is(*m_position, kSpecialRange)) {
      ++m_position;
      T const d = *m_position;
      if (d == 0 || d == '\n' || Is(d, kSpecialSetClose)) {
        Fail();
      }
      int const high = ParseSetMember();
      NewState(low, kCmdSetRange, high, 0);
    } else {
      NewState(low, kCmdSetChar, 0, 0);
    }
    first = false;
  }
  ++m_position;
  int const end = NewState(0, kCmdSplit, -1, -1);
  m_states[head].next1 = end;
  m_states[head].next2 = negated;
  *exit = end;
  return head;
}

template <class T> int TVars<T>::ParseSpecialChar(T const*& position) {
  T const c = *position;
  switch (c) {
  case 0:
    Fail();
  case 'e':
    return 27;
  case 'n':
    return 10;
  case 'r':
    return 13;
  case 't':
    return 9;
  default:
    break;
  }
  int value = 0;
  if (c == 'x') {
    int const digits = sizeof(T) == 1 ? 2 : 4;
    for (int i = 1; i <= digits; ++i) {
      T const d = position[i];
      int v = 0;
      if (d >= '0' && d <= '9') {
        v = d - '0';
      } else if (d >= 'a' && d <= 'f') {
        v = d - 'a' + 10;
      } else if (d >= 'A' && d <= 'F') {
        v = d - 'A' + 10;
      } else {
        // The digits stop early, at the latest at the terminator.
        position += i - 1;
        Fail();
      }
      value = value * 16 + v;
    }
    position += digits;
  } else if (c >= '0' && c <= '9') {
    int const digits = sizeof(T) == 1 ? 3 : 5;
    for (int i = 0; i < digits; ++i) {
      T const d = position[i];
      if (d < '0' || d > '9') {
        position += i;
        Fail();
      }
      value = value * 10 + (d - '0');
    }
    position += digits - 1;
  } else {
    value = c;
  }
  return Fold(Code(static_cast<T>(value)));
}

// TPatternRunner --------------------------------------------------------------

template <class T>
TPatternRunner<T>::TPatternRunner(TStringPatternData<T> const& data, T const* text, long length)
    : m_data(data), m_text(text), m_length(length), m_stateCount(data.m_stateCount),
      m_lists(m_inlineLists), m_stamps(m_inlineStamps), m_stamp(0), m_stack(nullptr),
      m_stackCapacity(0), m_tags(nullptr), m_tagCapacity(0), m_visited(nullptr), m_visitedWindow(0),
      m_filterState(0), m_firstChars{} {
  if (m_stateCount > 64) {
    std::size_t const n = static_cast<std::size_t>(m_stateCount);
    m_lists = static_cast<std::int32_t*>(std::malloc(2 * n * sizeof(std::int32_t)));
    m_stamps = static_cast<std::uint32_t*>(std::calloc(2 * n, sizeof(std::uint32_t)));
  } else {
    std::memset(m_inlineStamps, 0, sizeof(m_inlineStamps));
  }
}

template <class T> TPatternRunner<T>::~TPatternRunner() {
  if (m_lists != m_inlineLists) {
    std::free(m_lists);
    std::free(m_stamps);
  }
  std::free(m_stack);
  std::free(m_tags);
  std::free(m_visited);
}

template <class T> std::uint32_t TPatternRunner<T>::NextStamp() {
  if (++m_stamp == 0) {
    std::memset(m_stamps, 0, 2 * static_cast<std::size_t>(m_stateCount) * sizeof(std::uint32_t));
    m_stamp = 1;
  }
  return m_stamp;
}

template <class T>
long TPatternRunner<T>::RunAt(long start, TPatternMatchCallback<T> callback, void* user) {
  if (!m_data.m_states || m_stateCount < 2 || start < 0 || start > m_length) {
    return -1;
  }
  if (m_data.UsesBacktracking()) {
    return RunBacktracking(start, callback, user);
  }
  return RunStateList(start);
}

template <class T> long TPatternRunner<T>::RunStateList(long start) {
  if (!m_lists || !m_stamps) {
    return kPatternMatchAborted;
  }
  TPatternState const* const states = m_data.m_states;
  bool const fold = !m_data.m_caseSensitive;
  int const n = m_stateCount;
  std::int32_t* current = m_lists;
  std::int32_t* next = m_lists + n;
  std::uint32_t* currentStamps = m_stamps;
  std::uint32_t* nextStamps = m_stamps + n;
  std::uint32_t currentStamp = NextStamp();
  std::uint32_t nextStamp = NextStamp();
  int currentCount = 0;
  int nextCount = 0;
  current[currentCount++] = states[0].next1;
  currentStamps[states[0].next1] = currentStamp;
  long result = -1;
  for (long pos = start;; ++pos) {
    bool const atEnd = pos >= m_length;
    T const raw = atEnd ? T(0) : m_text[pos];
    int const c = fold ? Lower(raw) : Code(raw);
    for (int i = 0; i < currentCount; ++i) {
      int const index = current[i];
      if (index == 0) {
        result = pos - start;
        continue;
      }
      TPatternState const& s = states[index];
      int hereNext = -1;
      switch (s.kind) {
      case kCmdSplit:
        if (currentStamps[s.next2] != currentStamp) {
          currentStamps[s.next2] = currentStamp;
          current[currentCount++] = s.next2;
        }
        hereNext = s.next1;
        break;
      case kCmdLineStart:
        if (pos == 0 || m_text[pos - 1] == '\n') {
          hereNext = s.next1;
        }
        break;
      case kCmdLineEnd:
        if (atEnd || raw == '\n') {
          hereNext = s.next1;
        }
        break;
      case kCmdClass:
        if (s.argument == kClassBoundary) {
          if (AtWordBoundary(m_text, m_length, pos)) {
            hereNext = s.next1;
          }
          break;
        }
        [[fallthrough]];
      case kCmdAnyChar:
      case kCmdChar:
      case kCmdSet:
        if (!atEnd && Consumes(&s, raw, c) && nextStamps[s.next1] != nextStamp) {
          nextStamps[s.next1] = nextStamp;
          next[nextCount++] = s.next1;
        }
        break;
      default:
        break;
      }
      if (hereNext >= 0 && currentStamps[hereNext] != currentStamp) {
        currentStamps[hereNext] = currentStamp;
        current[currentCount++] = hereNext;
      }
    }
    if (nextCount == 0) {
      break;
    }
    std::int32_t* const lists = current;
    current = next;
    next = lists;
    std::uint32_t* const stamps = currentStamps;
    currentStamps = nextStamps;
    nextStamps = stamps;
    currentCount = nextCount;
    nextCount = 0;
    currentStamp = nextStamp;
    nextStamp = NextStamp();
  }
  return result;
}

template <class T>
bool TPatternRunner<T>::Grow(void** block, long* capacity, long elementSize, long limit) {
  if (*capacity >= limit) {
    return false;
  }
  long const wanted = *capacity ? (*capacity * 2 < limit ? *capacity * 2 : limit) : 256;
  void* grown = std::realloc(*block, static_cast<std::size_t>(wanted) * elementSize);
  if (!grown) {
    return false;
  }
  *block = grown;
  *capacity = wanted;
  return true;
}

template <class T> void TPatternRunner<T>::ClearVisited(long touched) {
  if (m_visited && touched > 0) {
    std::memset(m_visited, 0, static_cast<std::size_t>((touched * m_stateCount + 7) / 8));
  }
}

template <class T>
long TPatternRunner<T>::RunBacktracking(long start, TPatternMatchCallback<T> callback, void* user) {
  TPatternState const* const states = m_data.m_states;
  bool const fold = !m_data.m_caseSensitive;
  int const n = m_stateCount;
  if (!m_visited) {
    long window = kVisitedBits / n;
    if (window > m_length - start + 1) {
      window = m_length - start + 1;
    }
    m_visited =
        static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>((window * n + 7) / 8), 1));
    m_visitedWindow = m_visited ? window : 0;
  }
  long touched = 0;
  long steps = 0;
  long depth = 0;
  long tagCount = 0;
  int state = states[0].next1;
  long pos = start;
  for (;;) {
    if (++steps > kMaxBacktrackSteps) {
      ClearVisited(touched);
      return kPatternMatchAborted;
    }
    bool failed = false;
    if (state == 0) {
      if (callback) {
        TTagRecord const* tags = static_cast<TTagRecord const*>(m_tags);
        // Each close pairs with the latest open not yet closed; groups nest
        // at most 31 deep, so the opens fit a small stack.
        long openStack[32];
        int open = 0;
        for (long i = 0; i < tagCount; ++i) {
          if (tags[i].open) {
            if (open < 32) {
              openStack[open] = i;
            }
            ++open;
          } else if (open > 0) {
            --open;
            if (open < 32) {
              long const first = tags[openStack[open]].pos;
              if (tags[i].pos >= first) {
                callback(tags[i].group, first, tags[i].pos, m_text, user);
              }
            }
          }
        }
      }
      ClearVisited(touched);
      return pos - start;
    }
    long const offset = pos - start;
    if (offset < m_visitedWindow) {
      long const bit = offset * n + state;
      unsigned char const mask = static_cast<unsigned char>(1u << (bit & 7));
      if (m_visited[bit >> 3] & mask) {
        failed = true;
      } else {
        m_visited[bit >> 3] |= mask;
        if (offset + 1 > touched) {
          touched = offset + 1;
        }
      }
    }
    if (!failed) {
      TPatternState const& s = states[state];
      bool const atEnd = pos >= m_length;
      switch (s.kind) {
      case kCmdSplit:
        if (s.next1 != s.next2) {
          if (depth == m_stackCapacity &&
              !Grow(&m_stack, &m_stackCapacity, sizeof(TBacktrackFrame), kMaxBacktrackFrames)) {
            ClearVisited(touched);
            return kPatternMatchAborted;
          }
          static_cast<TBacktrackFrame*>(m_stack)[depth++] =
              TBacktrackFrame{s.next1, static_cast<std::int32_t>(tagCount), pos};
          state = s.next2;
        } else {
          state = s.next1;
        }
        break;
      case kCmdLineStart:
        failed = !(pos == 0 || m_text[pos - 1] == '\n');
        state = s.next1;
        break;
      case kCmdLineEnd:
        failed = !(atEnd || m_text[pos] == '\n');
        state = s.next1;
        break;
      case kCmdClass:
        if (s.argument == kClassBoundary) {
          failed = !AtWordBoundary(m_text, m_length, pos);
          state = s.next1;
          break;
        }
        [[fallthrough]];
      case kCmdAnyChar:
      case kCmdChar:
      case kCmdSet: {
        T const raw = atEnd ? T(0) : m_text[pos];
        failed = atEnd || !Consumes(&s, raw, fold ? Lower(raw) : Code(raw));
        state = s.next1;
        ++pos;
        break;
      }
      case kCmdTagOpen:
      case kCmdTagClose:
        if (tagCount == m_tagCapacity &&
            !Grow(&m_tags, &m_tagCapacity, sizeof(TTagRecord), kMaxTagRecords)) {
          ClearVisited(touched);
          return kPatternMatchAborted;
        }
        static_cast<TTagRecord*>(m_tags)[tagCount++] = TTagRecord{
            s.argument, s.kind == kCmdTagOpen ? 1 : 0, s.kind == kCmdTagOpen ? pos : pos - 1};
        state = s.next1;
        break;
      default:
        state = s.next1;
        break;
      }
    }
    if (failed) {
      if (depth == 0) {
        ClearVisited(touched);
        return -1;
      }
      TBacktrackFrame const& frame = static_cast<TBacktrackFrame*>(m_stack)[--depth];
      state = frame.state;
      pos = frame.pos;
      tagCount = frame.tagCount;
    }
  }
}

template <class T> void TPatternRunner<T>::BuildFirstCharFilter() {
  m_filterState = 2;
  TPatternState const* const states = m_data.m_states;
  int const n = m_stateCount;
  std::size_t const bytes = static_cast<std::size_t>(n) * sizeof(int);
  unsigned char* seen = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(n)));
  int* work = static_cast<int*>(std::malloc(bytes));
  int* firstConsumers = static_cast<int*>(std::malloc(bytes));
  int* seeds = static_cast<int*>(std::malloc(bytes));
  if (!seen || !work || !firstConsumers || !seeds) {
    std::free(seen);
    std::free(work);
    std::free(firstConsumers);
    std::free(seeds);
    return;
  }
  bool const caseSensitive = m_data.m_caseSensitive;
  // The characters that the consuming states reachable from the seeds without
  // consuming accept; false when the end of the pattern is reachable that way.
  // Zero-width states and tag and "~" marks are passed as if they held.
  auto collect = [&](int const* from, int seedCount, unsigned char* table, int* consumers,
                     int* consumerCount) {
    std::memset(seen, 0, static_cast<std::size_t>(n));
    std::memset(table, 0, 256);
    int count = 0;
    for (int i = 0; i < seedCount; ++i) {
      if (!seen[from[i]]) {
        seen[from[i]] = 1;
        work[count++] = from[i];
      }
    }
    auto add = [&](int s) {
      if (!seen[s]) {
        seen[s] = 1;
        work[count++] = s;
      }
    };
    while (count > 0) {
      int const index = work[--count];
      if (index == 0) {
        return false;
      }
      TPatternState const& s = states[index];
      if (IsConsuming(s)) {
        if (consumers) {
          consumers[(*consumerCount)++] = index;
        }
        for (unsigned c = 1; c < 256; ++c) {
          T const raw = static_cast<T>(c);
          if (Consumes(&s, raw, caseSensitive ? Code(raw) : Lower(raw))) {
            table[c] = 1;
          }
        }
      } else if (s.kind == kCmdSplit) {
        add(s.next1);
        add(s.next2);
      } else if (s.kind != kCmdSetRange && s.kind != kCmdSetChar) {
        add(s.next1);
      }
    }
    return true;
  };
  int consumerCount = 0;
  int const entry = states[0].next1;
  if (collect(&entry, 1, m_firstChars, firstConsumers, &consumerCount)) {
    m_filterState = 1;
    for (int i = 0; i < consumerCount; ++i) {
      seeds[i] = states[firstConsumers[i]].next1;
    }
    m_secondFilter = collect(seeds, consumerCount, m_secondChars, nullptr, nullptr);
    int members = 0;
    for (unsigned c = 1; c < 256; ++c) {
      if (m_firstChars[c]) {
        m_onlyFirstChar = static_cast<unsigned char>(c);
        ++members;
      }
    }
    if (members != 1 || sizeof(T) != 1) {
      m_onlyFirstChar = 0;
    }
  }
  std::free(seen);
  std::free(work);
  std::free(firstConsumers);
  std::free(seeds);
}

template <class T> long TPatternRunner<T>::SkipToCandidate(long start) {
  if (m_filterState == 0) {
    // For short texts the filter costs more than it saves.
    if (m_length - start < 256 || !m_data.m_states || m_stateCount < 2) {
      return start;
    }
    BuildFirstCharFilter();
  }
  if (m_filterState != 1) {
    return start;
  }
  long pos = start < 0 ? 0 : start;
  while (pos < m_length) {
    if (m_onlyFirstChar) {
      void const* hit = std::memchr(m_text + pos, m_onlyFirstChar, m_length - pos);
      if (!hit) {
        return m_length;
      }
      pos = static_cast<long>(static_cast<T const*>(hit) - m_text);
    } else {
      unsigned c = Unsigned(m_text[pos]);
      while (c < 256 && !m_firstChars[c]) {
        if (++pos >= m_length) {
          return m_length;
        }
        c = Unsigned(m_text[pos]);
      }
    }
    // The character after it, the terminator at the end, must go on a match.
    unsigned const second = Unsigned(m_text[pos + 1]);
    if (!m_secondFilter || second >= 256 || m_secondChars[second]) {
      return pos;
    }
    ++pos;
  }
  return pos;
}

template <class T>
long RunPattern(TStringPatternData<T> const& data, T const* text, long length, long start,
                TPatternMatchCallback<T> callback, void* user) {
  TPatternRunner<T> runner(data, text, length);
  return runner.RunAt(start, callback, user);
}

template class TStringPatternData<char>;
template class TStringPatternData<unsigned short>;
template class TVars<char>;
template class TVars<unsigned short>;
template class TPatternRunner<char>;
template class TPatternRunner<unsigned short>;
template long RunPattern(TStringPatternData<char> const&, char const*, long, long,
                         TPatternMatchCallback<char>, void*);
template long RunPattern(TStringPatternData<unsigned short> const&, unsigned short const*, long,
                         long, TPatternMatchCallback<unsigned short>, void*);
