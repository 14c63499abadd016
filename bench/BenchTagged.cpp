// Tagged document throughput: 10^6 small values in 10^4 groups written into a
// tagged stream and read back by name, against a plain memcpy of the same byte
// count as the baseline. Each figure is the median of kRepetitions runs.
#include "bench/BenchSupport.h"
#include "foundation/persistence/TTaggedStream.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int const kGroups = 10000;
int const kValuesPerGroup = 100;
long long const kValues = static_cast<long long>(kGroups) * kValuesPerGroup;

void Write(TTaggedOutputStream& out) {
  for (int g = 0; g < kGroups; ++g) {
    out.MoveDown("grp", g);
    for (int v = 0; v < kValuesPerGroup; ++v) {
      out.SetValue(g + v, "v", v);
    }
    out.MoveUp();
  }
  out.CloseWriting();
}

long long Read(TTaggedInputStream& in) {
  long long sum = 0;
  for (int g = 0; g < kGroups; ++g) {
    // Each group is entered through a visit, as readers of documents do; the
    // visit leaves the stream in this group with the next group one step away.
    TGroupVisit const visit(in);
    if (in.MoveDown("grp", g)) {
      for (int v = 0; v < kValuesPerGroup; ++v) {
        sum += in.GetValue(0, "v", v);
      }
    }
  }
  return sum;
}

} // namespace

int main() {
  std::vector<double> writes;
  std::vector<double> reads;
  std::vector<double> copies;
  std::vector<double> opens;
  unsigned long bytes = 0;
  long long expected = 0;
  for (int g = 0; g < kGroups; ++g) {
    for (int v = 0; v < kValuesPerGroup; ++v) {
      expected += g + v;
    }
  }
  for (int run = 0; run < kRepetitions; ++run) {
    double t0 = Now();
    TTaggedOutputStream out(true, "Bench");
    Write(out);
    double t1 = Now();
    writes.push_back(t1 - t0);
    bytes = out.GetSize();

    t0 = Now();
    TTaggedInputStream in(true, out.GetStart(), static_cast<long>(bytes), false);
    double const opened = Now();
    opens.push_back(opened - t0);
    long long const sum = Read(in);
    t1 = Now();
    reads.push_back(t1 - t0);
    if (sum != expected) {
      std::printf("tagged read back %lld, expected %lld\n", sum, expected);
      return 1;
    }

    bool same = false;
    double const copy = CopySeconds(out.GetStart(), bytes, &same);
    copies.push_back(copy);
    if (!same) {
      return 1;
    }
  }
  double const mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  double const copyRate = mb / Median(copies);
  std::printf("tagged document: %lld values in %d groups, %.1f MB\n", kValues, kGroups, mb);
  PrintRates("tagged-write", mb, kValues, Median(writes), copyRate);
  PrintRates("tagged-read", mb, kValues, Median(reads), copyRate);
  std::printf("tagged-open (tree check) %.1f MB/s baseline(memcpy) %.1f MB/s ratio %.4f\n",
              mb / Median(opens), copyRate, (mb / Median(opens)) / copyRate);
  return 0;
}
