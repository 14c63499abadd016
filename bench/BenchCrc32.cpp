// CRC-32 throughput of the foundation against zlib's crc32 as the baseline;
// the median of kRepetitions runs of both.
#include "bench/BenchSupport.h"
#include "foundation/core/Checksums.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

// Each timed run makes 40 passes over the 4 MB buffer, so main counts 160 MB per run when it turns
// seconds into a rate.
int const kRounds = 40;
// Collects every checksum and is read by main's return value, which gives the results a use so
// that the compiler cannot drop the calls.
unsigned long g_sink = 0;

template <class F> double RunSeconds(std::vector<unsigned char> const& data, F crc) {
  return Seconds([&] {
    for (int i = 0; i < kRounds; ++i) {
      g_sink ^= crc(data);
    }
  });
}

} // namespace

int main() {
  std::vector<unsigned char> data(4 << 20);
  for (size_t i = 0; i < data.size(); ++i) {
    // The multiplication comes before the shift, so each byte is bits 13 to 20 of the product.
    data[i] = static_cast<unsigned char>(i * 2654435761u >> 13);
  }
  TMedians const m = CompareSeconds(
      [&] {
        return RunSeconds(data, [](std::vector<unsigned char> const& d) {
          return ComputeCrc32(d.data(), static_cast<unsigned long>(d.size()));
        });
      },
      [&] {
        return RunSeconds(data, [](std::vector<unsigned char> const& d) {
          return static_cast<unsigned long>(crc32(0, d.data(), static_cast<uInt>(d.size())));
        });
      });
  double const mb = kRounds * static_cast<double>(data.size()) / (1024.0 * 1024.0);
  std::printf("crc32 %.1f MB/s baseline(zlib) %.1f MB/s ratio %.2f\n", mb / m.ours, mb / m.base,
              m.ratio);
  return g_sink == 0x12345678 ? 1 : 0;
}
