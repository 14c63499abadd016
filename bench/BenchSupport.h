// What the benchmark programs share: the clock, the repetitions and their
// medians, the memcpy baseline that the format benchmarks measure themselves
// against, and their rate lines.
#ifndef BENCH_BENCHSUPPORT_H
#define BENCH_BENCHSUPPORT_H

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Seconds from the performance counter.
inline double Now() {
  LARGE_INTEGER f;
  LARGE_INTEGER t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Every figure is measured this many times and its median printed: the
// machine is shared, and one disturbed run must not make the figure.
int const kRepetitions = 5;

inline double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  std::size_t const n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Seconds one call of run takes.
template <class F> double Seconds(F run) {
  double const t0 = Now();
  run();
  return Now() - t0;
}

// The medians of a figure of ours, of its baseline and of their ratio.
struct TMedians {
  double ours;
  double base;
  double ratio;
};

// Each repetition measures both sides, in turn first, so that a drift of the
// machine's speed and whatever one side leaves behind (caches, the system's
// page cache) touch both alike. Each side gives seconds; the ratio of a
// repetition is base / ours, above 1 when ours is faster.
template <class A, class B>
TMedians CompareSeconds(A ours, B base, int repetitions = kRepetitions) {
  std::vector<double> o;
  std::vector<double> b;
  std::vector<double> r;
  for (int i = 0; i < repetitions; ++i) {
    double to = 0;
    double tb = 0;
    if (i % 2 == 0) {
      to = ours();
      tb = base();
    } else {
      tb = base();
      to = ours();
    }
    o.push_back(to);
    b.push_back(tb);
    r.push_back(tb / to);
    if (std::getenv("BENCH_VERBOSE") != nullptr) {
      std::printf("  repetition %d: ours %.3f ms base %.3f ms ratio %.2f\n", i, to * 1000,
                  tb * 1000, tb / to);
    }
  }
  return TMedians{Median(o), Median(b), Median(r)};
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

// Seconds a Unix shell command takes, start to end, measured by the shell
// around it: Wine hands a Unix program no process handle worth waiting on,
// so the shell writes the time into a file that is awaited here. Negative
// when the command failed or did not end within two minutes.
inline double RunUnix(std::string const& command, std::string const& winTimeFile,
                      std::string const& unixTimeFile) {
  DeleteFileA(winTimeFile.c_str());
  std::string line = "Z:\\bin\\sh -c \"s=$(date +%s%N); if " + command +
                     "; then e=$(date +%s%N); echo $((e - s)) > " + unixTimeFile +
                     ".part; else echo -1 > " + unixTimeFile + ".part; fi; mv " + unixTimeFile +
                     ".part " + unixTimeFile + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int waited = 0; waited < 120000; waited += 10) {
    std::ifstream in(winTimeFile);
    long long nanoseconds = 0;
    if (in >> nanoseconds) {
      return nanoseconds < 0 ? -1 : static_cast<double>(nanoseconds) / 1e9;
    }
    Sleep(10);
  }
  return -1;
}

#endif
