// What the benchmark programs share: the clock, the memcpy baseline that the
// format benchmarks measure themselves against, and their rate lines.
#ifndef BENCH_BENCHSUPPORT_H
#define BENCH_BENCHSUPPORT_H

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

// Seconds from the performance counter.
inline double Now() {
  LARGE_INTEGER f;
  LARGE_INTEGER t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Seconds one memcpy of the bytes takes; false in *same when the copy does not
// match, so that the compiler cannot drop it.
inline double CopySeconds(char const* data, std::size_t bytes, bool* same) {
  std::vector<char> copy(bytes);
  double const t0 = Now();
  std::memcpy(copy.data(), data, bytes);
  double const t1 = Now();
  *same = bytes == 0 || copy[bytes / 2] == data[bytes / 2];
  return t1 - t0;
}

// "<label> <MB/s> MB/s <values/s> values/s baseline(memcpy) <MB/s> MB/s ratio <r>"
inline void PrintRates(char const* label, double mb, long long values, double seconds,
                       double copyRate) {
  std::printf("%s %.1f MB/s %.0f values/s baseline(memcpy) %.1f MB/s ratio %.4f\n", label,
              mb / seconds, static_cast<double>(values) / seconds, copyRate,
              (mb / seconds) / copyRate);
}

#endif
