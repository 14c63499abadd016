// Configuration tree throughput: 10^5 integer values in 10^3 groups set into a
// tree and written as text, then the text read into a new tree and every value
// read back by name, against a plain memcpy of the text's byte count as the
// baseline. Each figure is the best of three runs.
#include "bench/BenchSupport.h"
#include "foundation/memory/NH_Heap.h"
#include "foundation/persistence/TConfig.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int const kGroups = 1000;
int const kValuesPerGroup = 100;
long long const kValues = static_cast<long long>(kGroups) * kValuesPerGroup;

// Where the time of writing and reading goes.
struct TPhases {
  double set = 1e9;
  double toText = 1e9;
  double fromText = 1e9;
  double get = 1e9;
};

void Keep(double& best, double t0, double t1) {
  best = t1 - t0 < best ? t1 - t0 : best;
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

} // namespace

int main() {
  double bestWrite = 1e9;
  double bestRead = 1e9;
  double bestCopy = 1e9;
  unsigned int bytes = 0;
  TPhases phases;
  long long expected = 0;
  for (int g = 0; g < kGroups; ++g) {
    for (int v = 0; v < kValuesPerGroup; ++v) {
      expected += g + v;
    }
  }
  for (int run = 0; run < 3; ++run) {
    double t0 = Now();
    char* text = Write(&bytes, phases);
    double t1 = Now();
    bestWrite = t1 - t0 < bestWrite ? t1 - t0 : bestWrite;

    t0 = Now();
    long long const sum = Read(text, bytes, phases);
    t1 = Now();
    bestRead = t1 - t0 < bestRead ? t1 - t0 : bestRead;
    if (sum != expected) {
      std::printf("config read back %lld, expected %lld\n", sum, expected);
      NH_Heap::FreeMem(text);
      return 1;
    }

    bool same = false;
    double const copy = CopySeconds(text, bytes, &same);
    bestCopy = copy < bestCopy ? copy : bestCopy;
    NH_Heap::FreeMem(text);
    if (!same) {
      return 1;
    }
  }
  double const mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
  double const copyRate = mb / bestCopy;
  std::printf("config tree: %lld values in %d groups, %.2f MB of text\n", kValues, kGroups, mb);
  PrintRates("config-write", mb, kValues, bestWrite, copyRate);
  PrintRates("config-read", mb, kValues, bestRead, copyRate);
  std::printf("config phases: set %.0f ms, to text %.0f ms, from text %.0f ms, get %.0f ms\n",
              phases.set * 1e3, phases.toText * 1e3, phases.fromText * 1e3, phases.get * 1e3);
  return 0;
}
