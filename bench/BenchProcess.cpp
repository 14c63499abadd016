// The offline processors over a one-hour, 44.1 kHz, 16-bit stereo file on
// one core (process affinity mask 1): TWave::ApplyGain and TWave::Normalize
// (both passes: the file is noise at half scale, so the second pass runs),
// ProcessFade over every frame and TWave::MixFrom of a second such file, each
// against the baseline of the same run, RenderWaveRange with
// CopyBlockCallback over the same range. Goal: at least 20 times real time
// each. sox's times for the same work on the same file are printed beside
// (vol, gain -n, fade and -m). Each render is undone before the next, so
// that every one reads the original file. BENCH_PROCESS_MINUTES sets
// another length (a quick look on a small disk).
#include "bench/BenchAudioSupport.h"
#include "bench/BenchSupport.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveRender.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/processing/FadeProcessors.h"
#include "program/audio/processing/GainProcessor.h"
#include "program/audio/processing/NormalizeProcessor.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int const kRate = 44100;

// Seeded noise at half scale, so that normalize has work to do.
void MakeHalfScaleNoise(std::string const& path, long frames) {
  TSamplePattern const pattern(kSfInt16LE, 2, true, kRate);
  std::int64_t size = 0;
  TAudioFile* file = CreateAudioFileWithHeader(TFileName(path.c_str()), -1, kTypeWave, false,
                                               pattern, nullptr, &size, nullptr);
  std::vector<std::int16_t> block(2 * 65536);
  std::uint32_t seed = 12345;
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  for (long done = 0; done < frames;) {
    long const n = frames - done < 65536 ? frames - done : 65536;
    for (long i = 0; i < 2 * n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      block[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::int32_t(seed) >> 17);
    }
    file->DataFile->Write(block.data(), static_cast<unsigned long>(4 * n), false);
    done += n;
  }
  file->FinishHeader(std::int64_t(frames) * 4);
  delete file;
}

// One render of the whole document, then its undo.
template <class Render> double RenderSeconds(TWave& wave, Render render, bool* failed) {
  int const steps = wave.GetNumUndoMementos();
  double const seconds = Seconds([&] { *failed = !render() || *failed; });
  if (wave.GetNumUndoMementos() != steps + 1)
    *failed = true;
  else
    wave.UndoCurrentState();
  return seconds;
}

void PrintFigure(char const* name, TMedians const& m, double audioSeconds) {
  double const realTime = audioSeconds / m.ours;
  std::printf("process-%s ours %.2f s (%.1fx real time) copy render %.2f s (%.1fx) ratio %.2f"
              "  goal >= 20x%s\n",
              name, m.ours, realTime, m.base, audioSeconds / m.base, m.ratio,
              realTime >= 20 ? "" : "  (short of goal)");
}

} // namespace

int main() {
  SetAudioWarning(&Silent);
  ::SetProcessAffinityMask(::GetCurrentProcess(), 1);
  SetWriterResultHandler(&HandleProcessedWaveMessage);
  long minutes = 60;
  if (char const* text = std::getenv("BENCH_PROCESS_MINUTES"))
    minutes = std::max(1L, std::atol(text));
  long const frames = minutes * 60 * kRate;
  double const audioSeconds = double(frames) / kRate;

  char program[MAX_PATH];
  std::string folder(program, GetModuleFileNameA(nullptr, program, MAX_PATH));
  folder = folder.substr(0, folder.find_last_of('\\')) + "\\bench-process";
  if (folder.compare(0, 2, "Z:") != 0) {
    std::printf("process benchmark: the program is not on drive Z:, sox cannot see it\n");
    return 1;
  }
  std::string unixFolder = folder.substr(2);
  for (char& c : unixFolder)
    if (c == '\\')
      c = '/';
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string const source = folder + "\\source.wav";
  std::string const unixSource = unixFolder + "/source.wav";
  MakeHalfScaleNoise(source, frames);

  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(source.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr) {
    std::printf("process benchmark: the source file could not be opened\n");
    return 1;
  }
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  std::int64_t const range[2] = {0, wave->GetLength() - 1};
  bool failed = false;
  auto copyRender = [&] {
    return RenderSeconds(
        *wave,
        [&] {
          RenderRequest request;
          request.Channels = 3;
          request.Range = range;
          request.Callback = &CopyBlockCallback;
          return wave->RenderWaveRange(request);
        },
        &failed);
  };
  std::printf("process benchmark: %ld minutes of 44.1 kHz 16-bit stereo, one core\n", minutes);
  GainOpcodes gain;
  gain.Gain = 0.5f;
  TMedians const gainFigure = CompareSeconds(
      [&] {
        return RenderSeconds(
            *wave, [&] { return ApplyGainToWave(*wave, 3, range[0], range[1], &gain, false); },
            &failed);
      },
      copyRender, 3);
  PrintFigure("gain", gainFigure, audioSeconds);
  NormalizerOpcodes normalize;
  TMedians const normalizeFigure = CompareSeconds(
      [&] {
        return RenderSeconds(
            *wave, [&] { return NormalizeWave(*wave, 3, range[0], range[1], &normalize, false); },
            &failed);
      },
      copyRender, 3);
  PrintFigure("normalize", normalizeFigure, audioSeconds);
  // The fade and the mix keep no undo step: each run works on the result of
  // the one before, which costs the same.
  FadeOpcodes fade;
  fade.dB = 3;
  fade.Time = 2;
  std::int32_t const last = static_cast<std::int32_t>(range[1]);
  TMedians const fadeFigure = CompareSeconds(
      [&] { return Seconds([&] { ProcessFade(*wave, 3, 0, last, fade, false, false); }); },
      copyRender, 3);
  PrintFigure("fade", fadeFigure, audioSeconds);
  std::string const otherSource = folder + "\\other.wav";
  MakeHalfScaleNoise(otherSource, frames);
  TAudioFile* const otherFile = FindOrOpenAudioFile(TFileName(otherSource.c_str()), -1, nullptr,
                                                    true, nullptr, false, nullptr);
  TWave* const other =
      otherFile != nullptr ? OpenWaveDocument(otherFile, TFileName(), true, nullptr) : nullptr;
  if (other != nullptr) {
    TMedians const mixFigure = CompareSeconds(
        [&] {
          return Seconds(
              [&] { wave->MixFrom(3, 0, 0.5f, *other, 3, 0, range[1], 0.5f, false, false); });
        },
        copyRender, 3);
    PrintFigure("mixfrom", mixFigure, audioSeconds);
  } else {
    failed = true;
  }

  std::string const winTime = folder + "\\sox.time";
  std::string const unixTime = unixFolder + "/sox.time";
  struct {
    char const* Name;
    std::string Command;
  } const peers[] = {
      {"vol 0.5", "sox -V1 -D " + unixSource + " -t wav /dev/null vol 0.5"},
      {"gain -n", "sox -V1 -D " + unixSource + " -t wav /dev/null gain -n"},
      {"fade",
       "sox -V1 -D " + unixSource + " -t wav /dev/null fade t " + std::to_string(frames - 1) + "s"},
      {"-m", "sox -V1 -D -m " + unixSource + " " + unixSource + " -t wav /dev/null"},
  };
  for (auto const& peer : peers) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i)
      times.push_back(RunUnix(peer.Command, winTime, unixTime));
    double const seconds = Median(times);
    if (seconds < 0)
      std::printf("process-sox %s: sox failed or is missing\n", peer.Name);
    else
      std::printf("process-sox %s %.2f s (%.1fx real time)\n", peer.Name, seconds,
                  audioSeconds / seconds);
  }
  if (other != nullptr)
    other->Delete();
  wave->Delete();
  CloseReleasedAudioFiles();
  DeleteFileA(source.c_str());
  DeleteFileA(otherSource.c_str());
  if (failed)
    std::printf("process benchmark: a render failed\n");
  return failed ? 1 : 0;
}
