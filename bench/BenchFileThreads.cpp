// Sequential file transfers through the background read-ahead and write-behind
// threads against plain 64 KB ReadFile / WriteFile calls, in the same run, on a
// 1 GB file under the temporary folder; reads also with computation between
// them, where the read-ahead can overlap the disk with the work. Each figure is
// the median of three runs of both, which take turns at going first, so that
// each meets both an empty and a busy system page cache.
#include "bench/BenchSupport.h"
#include "foundation/files/TFile.h"
#include "foundation/memory/TMemoryBlock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kBlock = 65536;
constexpr long kTotal = 1L << 30;

long long g_bytesRead = 0;
// The work's result over a whole read: both readers of one file must end with
// the same, which also keeps the compiler from dropping the work.
unsigned long g_workSum = 0;

// Stands for the reader's own work on each block (decoding, mixing).
void Compute(void const* data, int rounds) {
  auto const* p = static_cast<unsigned char const*>(data);
  unsigned long sum = 0;
  for (int r = 0; r < rounds; ++r)
    for (long i = 0; i < kBlock; ++i)
      sum = sum * 31 + p[i];
  g_workSum = g_workSum * 7 + sum;
}

// The file of the previous run goes before the clock starts: truncating a
// whole cached gigabyte would only add the same few hundred milliseconds,
// varying from run to run, to both sides.
double PlainWrite(std::string const& path, std::vector<char> const& data) {
  DeleteFileA(path.c_str());
  double t = Now();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  for (long done = 0; done < kTotal; done += kBlock) {
    DWORD n = 0;
    WriteFile(h, data.data(), kBlock, &n, nullptr);
  }
  CloseHandle(h);
  return Now() - t;
}

double BehindWrite(std::string const& path, std::vector<char> const& data) {
  DeleteFileA(path.c_str());
  double t = Now();
  TFile file(TFileName(path.c_str()), TFile::OF_Create | TFile::OF_Write | TFile::OF_WriteBehind);
  for (long done = 0; done < kTotal; done += kBlock)
    file.WriteInCache(data.data(), kBlock);
  file.Close();
  return Now() - t;
}

double PlainRead(std::string const& path, int rounds) {
  TMemoryBlock block = AllocFromPageCache(kBlock, false, 0);
  double t = Now();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  g_bytesRead = 0;
  g_workSum = 0;
  while (ReadFile(h, block.pointer, kBlock, &n, nullptr) && n > 0) {
    g_bytesRead += n;
    Compute(block.pointer, rounds);
  }
  CloseHandle(h);
  double elapsed = Now() - t;
  ReturnToPageCache(block);
  return elapsed;
}

double AheadRead(std::string const& path, int rounds) {
  TMemoryBlock block = AllocFromPageCache(kBlock, false, 0);
  double t = Now();
  TFile file(TFileName(path.c_str()), TFile::OF_Read | TFile::OF_ReadAhead);
  long got = 0;
  g_bytesRead = 0;
  g_workSum = 0;
  for (long at = 0; file.ReadAligned(at, block, kBlock, true, &got, TFile::CM_Sequential, false, 0,
                                     false, 1, 2000) &&
                    got > 0;
       at += got) {
    g_bytesRead += got;
    Compute(block.pointer, rounds);
  }
  file.Close();
  double elapsed = Now() - t;
  ReturnToPageCache(block);
  return elapsed;
}

void Report(char const* what, TMedians const& m) {
  double const mb = static_cast<double>(kTotal) / (1024.0 * 1024.0);
  std::printf("%-34s plain %7.1f MB/s  background %7.1f MB/s  ratio %.2f\n", what, mb / m.base,
              mb / m.ours, m.ratio);
}

} // namespace

// One read of an existing file, for scripts/bench-cold.sh, which empties the
// system's page cache before each run so that the disk is really read.
int ColdRead(char const* path, char const* mode, int rounds) {
  bool const ahead = std::string(mode) == "ahead";
  double const elapsed = ahead ? AheadRead(path, rounds) : PlainRead(path, rounds);
  std::printf("%.3f %lld\n", elapsed, g_bytesRead);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--cold")
    return ColdRead(argv[2], argv[3], std::atoi(argv[4]));
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string const plainPath = std::string(temp) + "bench-file-threads-plain.bin";
  std::string const oursPath = std::string(temp) + "bench-file-threads-behind.bin";
  std::vector<char> data(kBlock);
  for (long i = 0; i < kBlock; ++i)
    data[static_cast<std::size_t>(i)] = static_cast<char>(i * 131);

  // Every write run is reported: write-behind must not lose in any of them.
  std::vector<double> times;
  TMedians const writes = CompareSeconds(
      [&] {
        double const t = BehindWrite(oursPath, data);
        times.push_back(t);
        return t;
      },
      [&] {
        double const t = PlainWrite(plainPath, data);
        times.push_back(t);
        return t;
      },
      3);
  Report("sequential write 64 KB", writes);
  double worst = 1e30;
  for (std::size_t i = 0; i + 1 < times.size(); i += 2) {
    // Runs alternate which side goes first; the pair is (first, second).
    bool const oursFirst = (i / 2) % 2 == 0;
    double const ours = oursFirst ? times[i] : times[i + 1];
    double const plain = oursFirst ? times[i + 1] : times[i];
    worst = std::min(worst, plain / ours);
  }
  std::printf("sequential write 64 KB, worst run      ratio %.2f\n", worst);

  for (int rounds : {0, 1, 4}) {
    unsigned long aheadSum = 0;
    unsigned long plainSum = 0;
    // Warm both the same way: each reads a file the system has just seen.
    TMedians const reads = CompareSeconds(
        [&] {
          double const t = AheadRead(plainPath, rounds);
          if (g_bytesRead != kTotal)
            std::printf("read-ahead gave %lld bytes\n", g_bytesRead);
          aheadSum = g_workSum;
          return t;
        },
        [&] {
          double const t = PlainRead(plainPath, rounds);
          if (g_bytesRead != kTotal)
            std::printf("plain read gave %lld bytes\n", g_bytesRead);
          plainSum = g_workSum;
          return t;
        },
        3);
    if (aheadSum != plainSum)
      std::printf("read-ahead and plain read gave different data (work x%d)\n", rounds);
    char what[64];
    std::snprintf(what, sizeof what, "sequential read 64 KB, work x%d", rounds);
    Report(what, reads);
  }
  DeleteFileA(plainPath.c_str());
  DeleteFileA(oursPath.c_str());
  return 0;
}
