// Building and reopening the peak side file of a one-hour, 44.1 kHz, stereo,
// 16-bit WAV file, against reading the file once as the baseline. Goals: the
// build in at most 3 s, the reopen with the valid peak file in at most 0.1 s.
// BENCH_PEAKS_MINUTES sets another length (a quick look on a small disk).
#include "bench/BenchAudioSupport.h"
#include "bench/BenchSupport.h"
#include "foundation/files/TFile.h"
#include "program/audio/format/TAudioFile.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TAudioFile* Open(std::string const& path) {
  TOpenAudioRequest request;
  request.Name = TFileName(path.c_str());
  request.Report = true;
  return OpenAudioFile(request);
}

} // namespace

int main() {
  SetAudioWarning(&Silent);
  char const* minutesText = std::getenv("BENCH_PEAKS_MINUTES");
  long const minutes = minutesText != nullptr ? std::atol(minutesText) : 60;
  long const frames = minutes * 60 * 44100;
  std::string const wave = TempPath("BenchPeaks.wav");
  std::string const peaks = TempPath("BenchPeaks.gpk");
  MakeNoiseWave(wave, frames);
  auto readOnce = [&] {
    return Seconds([&] {
      TFile in(TFileName(wave.c_str()), TFile::OF_Read | TFile::OF_Sequential);
      std::vector<char> buffer(0x48000);
      long got = 0;
      do
        in.ReadData(buffer.data(), static_cast<long>(buffer.size()), true, &got);
      while (got == static_cast<long>(buffer.size()));
    });
  };
  int const repetitions = 3;
  TMedians const build = CompareSeconds(
      [&] {
        DeleteFileA(peaks.c_str());
        TAudioFile* const file = Open(wave);
        double const s = Seconds([&] { file->OpenPeakFile(); });
        delete file;
        return s;
      },
      readOnce, repetitions);
  TMedians const reopen = CompareSeconds(
      [&] {
        return Seconds([&] {
          TAudioFile* const file = Open(wave);
          file->OpenPeakFile();
          delete file;
        });
      },
      readOnce, repetitions);
  std::printf("peak file of %ld min stereo 16-bit (%ld frames):\n", minutes, frames);
  std::printf("  build  %8.3f s  read-once baseline %8.3f s  ratio %.2f  goal <= 3 s%s\n",
              build.ours, build.base, build.ratio, build.ours <= 3.0 ? "" : "  (short of goal)");
  std::printf("  reopen %8.3f s  read-once baseline %8.3f s  ratio %.2f  goal <= 0.1 s%s\n",
              reopen.ours, reopen.base, reopen.ratio,
              reopen.ours <= 0.1 ? "" : "  (short of goal)");
  // The lines that scripts/bench.sh checks against the goals of bench/README.md.
  std::printf("peaks-build: %.0f ms\n", build.ours * 1000.0);
  std::printf("peaks-reopen: %.1f ms\n", reopen.ours * 1000.0);
  DeleteFileA(peaks.c_str());
  DeleteFileA(wave.c_str());
  return 0;
}
