// The fade and the mix of the processors over a one-hour, 44.1 kHz, 16-bit
// stereo file on one core (process affinity mask 1): ProcessFade over the
// whole file and TWave::MixFrom of a second such file over it, each as a
// multiple of real time. Goal: at least 20 times real time. Baseline in the
// same run: RenderWaveRange with CopyBlockCallback over the same file; sox's
// own fade and mix of the files are timed beside (outside Wine).
// BENCH_PROCESS_MINUTES sets another length (a quick look on a small disk).
#include "bench/BenchAudioSupport.h"
#include "bench/BenchSupport.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/files/TAudioFileWriter.h"
#include "program/audio/processing/FadeProcessors.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TWave* OpenBenchWave(std::string const& path) {
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  return file != nullptr ? OpenWaveDocument(file, TFileName(), true, nullptr) : nullptr;
}

// Seconds of one ProcessFade over every frame (no undo step kept).
double TimeProcessFade(TWave& wave) {
  FadeOpcodes block;
  block.dB = 3;
  block.Time = 2;
  std::int32_t const last = static_cast<std::int32_t>(wave.GetLength() - 1);
  return Seconds([&] { ProcessFade(wave, 3, 0, last, block, false, false); });
}

// Seconds of one mix of the other wave over every frame.
double TimeMixFrom(TWave& wave, TWave& other) {
  std::int64_t const last = wave.GetLength() - 1;
  return Seconds([&] { wave.MixFrom(3, 0, 0.5f, other, 3, 0, last, 0.5f, false, false); });
}

// The baseline: the rendering engine copying every frame.
double TimeCopyRender(TWave& wave) {
  std::int64_t const range[2] = {0, wave.GetLength() - 1};
  RenderRequest request;
  request.Channels = 3;
  request.Range = range;
  request.Callback = &CopyBlockCallback;
  request.Caption = "copy";
  return Seconds([&] { wave.RenderWaveRange(request); });
}

void Print(char const* label, TMedians const& m, double audioSeconds) {
  double const realTime = audioSeconds / m.ours;
  std::printf(
      "  %-10s %8.2f s  %6.1f x real time  (copy render %.2f s, ratio %.2f)  goal >= 20x%s\n",
      label, m.ours, realTime, m.base, m.ratio, realTime >= 20 ? "" : "  (short of goal)");
  std::printf("process-%s-realtime: %.1f\n", label, realTime);
}

} // namespace

int main() {
  SetAudioWarning(&Silent);
  SetWriterResultHandler(&HandleProcessedWaveMessage);
  ::SetProcessAffinityMask(::GetCurrentProcess(), 1);
  char const* minutesText = std::getenv("BENCH_PROCESS_MINUTES");
  long const minutes = minutesText != nullptr ? std::atol(minutesText) : 60;
  long const frames = minutes * 60 * 44100;
  // Beside the program, on drive Z: (Wine's view of /) where sox sees it.
  char program[MAX_PATH];
  std::string folder(program, GetModuleFileNameA(nullptr, program, MAX_PATH));
  folder = folder.substr(0, folder.find_last_of('\\')) + "\\bench-process";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string const path = folder + "\\fade.wav";
  std::string const otherPath = folder + "\\other.wav";
  MakeNoiseWave(path, frames);
  MakeNoiseWave(otherPath, frames);
  TWave* const wave = OpenBenchWave(path);
  TWave* const other = OpenBenchWave(otherPath);
  if (wave == nullptr || other == nullptr) {
    std::printf("process benchmark: the files could not be opened\n");
    return 1;
  }
  double const audioSeconds = double(frames) / 44100.0;
  std::printf("fade and mix over %ld minutes of 44.1 kHz 16-bit stereo, one core\n", minutes);
  Print("fade",
        CompareSeconds([&] { return TimeProcessFade(*wave); },
                       [&] { return TimeCopyRender(*wave); }, 3),
        audioSeconds);
  Print("mixfrom",
        CompareSeconds([&] { return TimeMixFrom(*wave, *other); },
                       [&] { return TimeCopyRender(*wave); }, 3),
        audioSeconds);

  // sox beside, when the files are on drive Z:.
  if (path.compare(0, 2, "Z:") == 0 || path.compare(0, 2, "z:") == 0) {
    auto unix = [](std::string p) {
      p = p.substr(2);
      for (char& c : p)
        if (c == '\\')
          c = '/';
      return p;
    };
    std::string const timeWin = folder + "\\sox.time";
    std::string const timeUnix = unix(timeWin);
    double const soxFade =
        RunUnix("sox -D " + unix(path) + " -n fade t " + std::to_string(frames - 1) + "s", timeWin,
                timeUnix);
    double const soxMix =
        RunUnix("sox -D -m " + unix(path) + " " + unix(otherPath) + " -n", timeWin, timeUnix);
    std::printf("  sox fade %.2f s, sox -m %.2f s\n", soxFade, soxMix);
  } else {
    std::printf("  sox: the program is not on drive Z:, sox cannot see the files\n");
  }
  other->Delete();
  wave->Delete();
  DeleteFileA(path.c_str());
  DeleteFileA(otherPath.c_str());
  return 0;
}
