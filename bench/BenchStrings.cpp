// Strings against std::string doing the same work in the same run: building,
// copying and appending a million short strings, appending characters one at
// a time, and finding and replacing every occurrence of a word in 10 MB. Each
// figure is the median of kRepetitions runs of both.
#include "bench/BenchSupport.h"
#include "foundation/text/TString.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef TString<char> AString;

std::size_t SizeOf(AString const& s) {
  return s.GetLength();
}
std::size_t SizeOf(std::string const& s) {
  return s.size();
}

int const kCount = 1000000;

// Short texts of 5 to 14 characters, as names and numbers are.
std::vector<std::string> ShortTexts() {
  std::vector<std::string> texts;
  char buffer[32];
  for (int i = 0; i < 4096; ++i) {
    std::snprintf(buffer, sizeof buffer, "item%.*d", 1 + i % 10, i);
    texts.emplace_back(buffer);
  }
  return texts;
}

template <class S> std::size_t Build(std::vector<std::string> const& texts, std::vector<S>& out) {
  std::size_t sink = 0;
  for (int i = 0; i < kCount; ++i) {
    out[i] = S(texts[i & 4095].c_str());
    sink += SizeOf(out[i]);
  }
  return sink;
}

template <class S> std::size_t Copy(std::vector<S> const& from, std::vector<S>& to) {
  std::size_t sink = 0;
  for (int i = 0; i < kCount; ++i) {
    to[i] = from[i];
    sink += SizeOf(to[i]);
  }
  return sink;
}

// A suffix on each of the copies, which share their text with the originals.
template <class S> std::size_t AppendToEach(std::vector<S>& strings) {
  std::size_t sink = 0;
  for (int i = 0; i < kCount; ++i) {
    strings[i] += ".wav";
    sink += SizeOf(strings[i]);
  }
  return sink;
}

template <class S> std::size_t AppendStrings(std::vector<S> const& pieces) {
  S all;
  for (int i = 0; i < kCount; ++i) {
    all += pieces[i];
  }
  return SizeOf(all);
}

// With the room made first, only the appends themselves count.
std::size_t AppendCharsReserved(AString*, int rounds) {
  std::size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    AString s;
    s.EnsureBufferSize(1000);
    for (int i = 0; i < 1000; ++i) {
      s += 'x';
    }
    sink += s.GetLength();
  }
  return sink;
}
std::size_t AppendCharsReserved(std::string*, int rounds) {
  std::size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    std::string s;
    s.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
      s += 'x';
    }
    sink += s.size();
  }
  return sink;
}

template <class S> std::size_t AppendChars(int rounds) {
  std::size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    S s;
    for (int i = 0; i < 1000; ++i) {
      s += 'x';
    }
    sink += SizeOf(s);
  }
  return sink;
}

std::size_t FindAll(AString const& text, char const* word) {
  std::size_t count = 0;
  for (long p = text.Find(word, 0); p >= 0; p = text.Find(word, p + 1)) {
    ++count;
  }
  return count;
}
std::size_t FindAll(std::string const& text, char const* word) {
  std::size_t count = 0;
  for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) {
    ++count;
  }
  return count;
}

std::size_t ReplaceAll(AString text, char const* word, char const* with) {
  text.Replace(word, with);
  return text.GetLength();
}
// The same one pass: pieces appended to a new text.
std::size_t ReplaceAll(std::string const& text, char const* word, char const* with) {
  std::string result;
  std::size_t const length = std::strlen(word);
  std::size_t copied = 0;
  for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, copied)) {
    result.append(text, copied, p - copied);
    result += with;
    copied = p + length;
  }
  result.append(text, copied, std::string::npos);
  return result.size();
}

void Report(char const* name, TMedians const& m) {
  std::printf("%-22s %8.2f ms  baseline(std::string) %8.2f ms  ratio %.2f\n", name, m.ours * 1000,
              m.base * 1000, m.ratio);
}

} // namespace

int main() {
  std::size_t sink = 0;
  std::vector<std::string> const texts = ShortTexts();

  // The first repetition builds into empty strings, the others replace them.
  std::vector<AString> ours(kCount);
  std::vector<std::string> base(kCount);
  Report("build-1M-short",
         CompareSeconds([&] { return Seconds([&] { sink += Build(texts, ours); }); },
                        [&] { return Seconds([&] { sink += Build(texts, base); }); }));

  std::vector<AString> oursCopy(kCount);
  std::vector<std::string> baseCopy(kCount);
  Report("copy-1M-short",
         CompareSeconds([&] { return Seconds([&] { sink += Copy(ours, oursCopy); }); },
                        [&] { return Seconds([&] { sink += Copy(base, baseCopy); }); }));

  // Each run appends to fresh copies that share their text with the originals.
  Report("append-to-1M-short", CompareSeconds(
                                   [&] {
                                     Copy(ours, oursCopy);
                                     return Seconds([&] { sink += AppendToEach(oursCopy); });
                                   },
                                   [&] {
                                     Copy(base, baseCopy);
                                     return Seconds([&] { sink += AppendToEach(baseCopy); });
                                   }));

  Report("append-1M-short",
         CompareSeconds([&] { return Seconds([&] { sink += AppendStrings(ours); }); },
                        [&] { return Seconds([&] { sink += AppendStrings(base); }); }));

  Report("append-chars-2000x1000",
         CompareSeconds([&] { return Seconds([&] { sink += AppendChars<AString>(2000); }); },
                        [&] { return Seconds([&] { sink += AppendChars<std::string>(2000); }); }));
  Report("append-chars-reserved",
         CompareSeconds(
             [&] {
               return Seconds(
                   [&] { sink += AppendCharsReserved(static_cast<AString*>(nullptr), 2000); });
             },
             [&] {
               return Seconds(
                   [&] { sink += AppendCharsReserved(static_cast<std::string*>(nullptr), 2000); });
             }));

  // 10 MB of words, a rare one every few hundred characters.
  std::string text;
  for (int i = 0; text.size() < 10 * 1024 * 1024; ++i) {
    text += (i % 50 == 0) ? "needle " : "lorem ipsum ";
  }
  AString const big(text.c_str());
  Report("find-10MB",
         CompareSeconds([&] { return Seconds([&] { sink += FindAll(big, "needle"); }); },
                        [&] { return Seconds([&] { sink += FindAll(text, "needle"); }); }));

  Report("replace-10MB",
         CompareSeconds(
             [&] { return Seconds([&] { sink += ReplaceAll(big, "ipsum", "IPSUM!"); }); },
             [&] { return Seconds([&] { sink += ReplaceAll(text, "ipsum", "IPSUM!"); }); }));
  return sink == 1 ? 1 : 0;
}
