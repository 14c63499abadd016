// Strings against std::string as the baseline: copies share the buffer (one
// count change, no allocation) and appends grow by a tenth of the length.
#include "foundation/text/TString.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

template <class F> double Time(F run) {
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  run();
  QueryPerformanceCounter(&end);
  return Seconds(start, end);
}

template <class S> std::size_t CopyMany(S const& original, int rounds) {
  std::vector<S> copies(64);
  std::size_t sink = 0;
  for (int i = 0; i < rounds; ++i) {
    copies[i & 63] = original;
    sink += copies[(i * 7) & 63].size();
  }
  return sink;
}

struct Sized : TString<char> {
  using TString<char>::TString;
  using TString<char>::operator=;
  std::size_t size() const { return GetLength(); }
};

template <class S> std::size_t AppendMany(int rounds) {
  std::size_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    S s;
    for (int i = 0; i < 1000; ++i) {
      s += 'x';
    }
    sink += s.size();
  }
  return sink;
}

void Report(char const* name, double ours, double base) {
  std::printf("%s %.2f ms baseline(std::string) %.2f ms ratio %.2f\n", name, ours * 1000,
              base * 1000, base / ours);
}

} // namespace

int main() {
  std::string const text(200, 'a');
  Sized const shared(text.c_str());
  std::size_t sink = 0;
  int const copies = 2000000;
  double const copyOurs = Time([&] { sink += CopyMany(shared, copies); });
  double const copyBase = Time([&] { sink += CopyMany(text, copies); });
  Report("copy-200-chars", copyOurs, copyBase);

  int const appends = 2000;
  double const appendOurs = Time([&] { sink += AppendMany<Sized>(appends); });
  double const appendBase = Time([&] { sink += AppendMany<std::string>(appends); });
  Report("append-1000-chars", appendOurs, appendBase);
  return sink == 1 ? 1 : 0;
}
