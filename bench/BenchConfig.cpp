// Configuration tree throughput: 10^5 integer values in 10^3 groups set into a
// tree and written as text, then the text read into a new tree and every value
// read back by name, against a plain memcpy of the text's byte count as the
// baseline. Each figure is the median of kRepetitions runs. Then one group of
// 20,000 and of 50,000 values read from text, unsorted and sorted, each the
// median of three readings, with goals in time (bench/README.md).
#include "bench/BenchSupport.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/TConfig.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int const kGroups = 1000;
int const kValuesPerGroup = 100;
long long const kValues = static_cast<long long>(kGroups) * kValuesPerGroup;

// Where the time of writing and reading goes.
struct TPhases {
  std::vector<double> set;
  std::vector<double> toText;
  std::vector<double> fromText;
  std::vector<double> get;
};

void Keep(std::vector<double>& times, double t0, double t1) {
  times.push_back(t1 - t0);
}

// The caller frees the text with NH_Heap::FreeMem.
char* Write(unsigned int* size, TPhases& phases) {
  double const t0 = Now();
  TConfig config("Bench", TConfig::M_None);
  for (int g = 0; g < kGroups; ++g) {
    config.MoveDown("grp", g);
    for (int v = 0; v < kValuesPerGroup; ++v) {
      config.SetValue(g + v, "v", v);
    }
    config.MoveUp();
  }
  double const t1 = Now();
  char* text = config.GetAsBlock(size);
  Keep(phases.set, t0, t1);
  Keep(phases.toText, t1, Now());
  return text;
}

long long Read(char const* text, unsigned int size, TPhases& phases) {
  double const t0 = Now();
  TConfig config("Bench", TConfig::M_None);
  config.BuildFromTextBlock(text, size);
  double const t1 = Now();
  Keep(phases.fromText, t0, t1);
  long long sum = 0;
  for (int g = 0; g < kGroups; ++g) {
    if (config.MoveDownIfExist("grp", g)) {
      for (int v = 0; v < kValuesPerGroup; ++v) {
        sum += config.GetValue(0, "v", v);
      }
      config.MoveUp();
    }
  }
  Keep(phases.get, t1, Now());
  return sum;
}

// "Bench", "{", then "v<i>=<i>" for each value, "}".
std::string OneGroupText(int values) {
  std::string text = "Bench\r\n{\r\n";
  char line[48];
  for (int i = 0; i < values; ++i) {
    std::snprintf(line, sizeof line, "\tv%d=%d\r\n", i, i);
    text += line;
  }
  text += "}\r\n";
  return text;
}

// Reads the text of one big group three times in the mode; false when the
// tree does not hold every value.
bool OneGroup(int values, TConfig::EMode mode, char const* modeName) {
  std::string const text = OneGroupText(values);
  std::vector<double> seconds;
  for (int run = 0; run < 3; ++run) {
    TConfig config("Bench", mode);
    double const t0 = Now();
    config.BuildFromTextBlock(text.data(), static_cast<unsigned int>(text.size()));
    seconds.push_back(Now() - t0);
    if (config.GetNumKeys() != values) {
      std::printf("config one group: %d keys read, %d expected\n", config.GetNumKeys(), values);
      return false;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  double const median = seconds[1];
  bool same = false;
  double const copy = CopySeconds(text.data(), text.size(), &same);
  double const mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  char label[64];
  std::snprintf(label, sizeof label, "config-one-group-%d-%s", values, modeName);
  PrintRates(label, mb, values, median, mb / copy);
  std::printf("%s: %.0f ms\n", label, median * 1e3);
  return same;
}

} // namespace

int main() {
  std::vector<double> writes;
  std::vector<double> reads;
  std::vector<double> copies;
  unsigned int bytes = 0;
  TPhases phases;
  long long expected = 0;
  for (int g = 0; g < kGroups; ++g) {
    for (int v = 0; v < kValuesPerGroup; ++v) {
      expected += g + v;
    }
  }
  for (int run = 0; run < kRepetitions; ++run) {
    double t0 = Now();
    char* text = Write(&bytes, phases);
    double t1 = Now();
    writes.push_back(t1 - t0);

    t0 = Now();
    long long const sum = Read(text, bytes, phases);
    t1 = Now();
    reads.push_back(t1 - t0);
    if (sum != expected) {
      std::printf("config read back %lld, expected %lld\n", sum, expected);
      NH_Heap::FreeMem(text);
      return 1;
    }

    bool same = false;
    double const copy = CopySeconds(text, bytes, &same);
    copies.push_back(copy);
    NH_Heap::FreeMem(text);
    if (!same) {
      return 1;
    }
  }
  double const mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  double const copyRate = mb / Median(copies);
  std::printf("config tree: %lld values in %d groups, %.2f MB of text\n", kValues, kGroups, mb);
  PrintRates("config-write", mb, kValues, Median(writes), copyRate);
  PrintRates("config-read", mb, kValues, Median(reads), copyRate);
  std::printf("config phases: set %.0f ms, to text %.0f ms, from text %.0f ms, get %.0f ms\n",
              Median(phases.set) * 1e3, Median(phases.toText) * 1e3, Median(phases.fromText) * 1e3,
              Median(phases.get) * 1e3);
  for (int values : {20000, 50000}) {
    if (!OneGroup(values, TConfig::M_None, "unsorted") ||
        !OneGroup(values, TConfig::M_SortedByName, "sorted")) {
      return 1;
    }
  }
  return 0;
}
