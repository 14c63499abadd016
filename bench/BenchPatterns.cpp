// Pattern search over a 10 MB text: all matches of a literal, a character class
// and an alternation, against std::regex (ECMAScript) as the baseline; each
// figure is the median of three runs of both.
#include "bench/BenchSupport.h"
#include "foundation/text/TStringPattern.h"

#include <windows.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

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

Timing Ours(std::string const& text, char const* pattern) {
  TStringPattern<char> p(pattern, true);
  long matches = 0;
  double const seconds =
      Seconds([&] { p.Find(nullptr, text.c_str(), 0, kMatchAll, false, &CountMatch, &matches); });
  return Timing{seconds, matches};
}

Timing Baseline(std::string const& text, char const* pattern) {
  std::regex const re(pattern);
  long matches = 0;
  double const seconds = Seconds([&] {
    for (std::cregex_iterator it(text.c_str(), text.c_str() + text.size(), re), last; it != last;
         ++it) {
      ++matches;
    }
  });
  return Timing{seconds, matches};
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
    Timing ours{0, 0};
    Timing base{0, 0};
    TMedians const m = CompareSeconds(
        [&] {
          ours = Ours(text, c.pattern);
          return ours.seconds;
        },
        [&] {
          base = Baseline(text, c.pattern);
          return base.seconds;
        },
        3);
    if (ours.matches != base.matches) {
      std::printf("pattern-%s: %ld matches, baseline %ld\n", c.name, ours.matches, base.matches);
      ++failures;
    }
    std::printf("pattern-%s %.1f ms baseline(std::regex) %.1f ms ratio %.2f (%ld matches)\n",
                c.name, m.ours * 1000.0, m.base * 1000.0, m.ratio, ours.matches);
  }
  return failures ? 1 : 0;
}
