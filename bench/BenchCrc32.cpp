// CRC-32 throughput of the foundation against zlib's crc32 as the baseline.
#include "foundation/core/Checksums.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

template <class F> double MegabytesPerSecond(std::vector<unsigned char> const& data, F crc) {
  int const rounds = 40;
  unsigned long sink = 0;
  LARGE_INTEGER start;
  LARGE_INTEGER end;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < rounds; ++i) {
    sink ^= crc(data);
  }
  QueryPerformanceCounter(&end);
  if (sink == 0x12345678) {
    std::puts("");
  }
  return rounds * static_cast<double>(data.size()) / (1024.0 * 1024.0) / Seconds(start, end);
}

} // namespace

int main() {
  std::vector<unsigned char> data(4 << 20);
  for (size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
  }
  double const ours = MegabytesPerSecond(data, [](std::vector<unsigned char> const& d) {
    return ComputeCrc32(d.data(), static_cast<unsigned long>(d.size()));
  });
  double const base = MegabytesPerSecond(data, [](std::vector<unsigned char> const& d) {
    return static_cast<unsigned long>(crc32(0, d.data(), static_cast<uInt>(d.size())));
  });
  std::printf("crc32 %.1f MB/s baseline(zlib) %.1f MB/s ratio %.2f\n", ours, base, ours / base);
  return 0;
}
