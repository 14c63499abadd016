// Pattern search over a 10 MB text: all matches of a literal, a character class
// and an alternation, against std::regex (ECMAScript) as the baseline; each
// figure is the best of three runs.
#include "foundation/text/TStringPattern.h"

#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Words of lower-case letters on lines of about 80 characters, with a number
// now and then, the alternation's words more rarely and the literal very rarely.
std::string MakeText(std::size_t size) {
  std::string text;
  text.reserve(size + 64);
  unsigned state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  char const* const words[] = {"label", "track", "disc"};
  std::size_t lineStart = 0;
  while (text.size() < size) {
    unsigned const pick = next() % 10000;
    if (pick == 0) {
      text += "carvossa";
    } else if (pick < 60) {
      text += words[pick % 3];
    } else if (pick < 260) {
      text += std::to_string(next() % 100000);
    } else {
      int const length = 2 + static_cast<int>(next() % 8);
      for (int i = 0; i < length; ++i) {
        text += static_cast<char>('a' + next() % 26);
      }
    }
    if (text.size() - lineStart > 80) {
      text += '\n';
      lineStart = text.size();
    } else {
      text += ' ';
    }
  }
  return text;
}

int CountMatch(int, long, long, char const*, void* user) {
  ++*static_cast<long*>(user);
  return 0;
}

struct Timing {
  double seconds;
  long matches;
};

// The best of a few runs: the machine's other load only ever adds time.
template <class F> Timing Best(F run) {
  Timing best = run();
  for (int i = 1; i < 3; ++i) {
    Timing const t = run();
    if (t.seconds < best.seconds) {
      best = t;
    }
  }
  return best;
}

Timing Ours(std::string const& text, char const* pattern) {
  TStringPattern<char> p(pattern, true);
  long matches = 0;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  p.Find(nullptr, text.c_str(), 0, kMatchAll, false, &CountMatch, &matches);
  QueryPerformanceCounter(&end);
  return Timing{Seconds(start, end), matches};
}

Timing Baseline(std::string const& text, char const* pattern) {
  std::regex const re(pattern);
  long matches = 0;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  for (std::cregex_iterator it(text.c_str(), text.c_str() + text.size(), re), last; it != last;
       ++it) {
    ++matches;
  }
  QueryPerformanceCounter(&end);
  return Timing{Seconds(start, end), matches};
}

} // namespace

int main() {
  std::string const text = MakeText(10u << 20);
  struct Case {
    char const* name;
    char const* pattern;
  } const cases[] = {
      {"literal", "carvossa"},
      {"class", "[0-9]+"},
      {"alternation", "label|track|disc"},
  };
  int failures = 0;
  for (Case const& c : cases) {
    Timing const ours = Best([&] { return Ours(text, c.pattern); });
    Timing const base = Best([&] { return Baseline(text, c.pattern); });
    if (ours.matches != base.matches) {
      std::printf("pattern-%s: %ld matches, baseline %ld\n", c.name, ours.matches, base.matches);
      ++failures;
    }
    std::printf("pattern-%s %.1f ms baseline(std::regex) %.1f ms ratio %.2f (%ld matches)\n",
                c.name, ours.seconds * 1000.0, base.seconds * 1000.0, base.seconds / ours.seconds,
                ours.matches);
  }
  return failures ? 1 : 0;
}
