// The offline processors over a one-hour, 44.1 kHz, 16-bit stereo file on
// one core (process affinity mask 1): TWave::ApplyGain and TWave::Normalize
// (both passes: the file is noise at half scale, so the second pass runs),
// ProcessFade over every frame and TWave::MixFrom of a second such file, each
// against sox doing the same work on the same file (vol, gain -n, fade and
// -m, run natively), in turn, so that both see the same machine. Goal: at
// least as fast as sox (ratio >= 1). The copy render (RenderWaveRange with
// CopyBlockCallback), the pipeline's own figure, is timed in turn with a
// plain copy of the file's bytes, and every line gives the times as
// multiples of real time. Each render is undone
// before the next, so that every one reads the original file.
// BENCH_PROCESS_MINUTES sets another length (a quick look on a small disk);
// BENCH_PROCESS_ONLY names the figures to run (e.g. "fade,copy").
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

// Seconds to copy a file in plain 64 KB ReadFile and WriteFile calls.
double PlainCopySeconds(std::string const& from, std::string const& to, bool* failed) {
  std::vector<char> block(65536);
  double const t0 = Now();
  HANDLE const in = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  HANDLE const out = CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE;
  for (DWORD got = 1; ok && got > 0;) {
    DWORD written = 0;
    ok = ReadFile(in, block.data(), DWORD(block.size()), &got, nullptr) &&
         WriteFile(out, block.data(), got, &written, nullptr) && written == got;
  }
  if (in != INVALID_HANDLE_VALUE)
    CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE)
    CloseHandle(out);
  *failed = *failed || !ok;
  return Now() - t0;
}

// ours against sox: "process-<name> ours X s (Nx real time) sox <what> Y s
// ratio R  goal >= 1.0", the ratio sox's time over ours.
void PrintFigure(char const* name, char const* peer, TMedians const& m, double audioSeconds) {
  if (m.base <= 0) {
    std::printf("process-%s ours %.2f s (%.1fx real time): sox %s failed or is missing\n", name,
                m.ours, audioSeconds / m.ours, peer);
    return;
  }
  std::printf("process-%s ours %.2f s (%.1fx real time) sox %s %.2f s ratio %.2f  goal >= 1.0%s\n",
              name, m.ours, audioSeconds / m.ours, peer, m.base, m.ratio,
              m.ratio >= 1.0 ? "" : "  (short of goal)");
  std::fflush(stdout);
}

bool Wanted(char const* figure) {
  char const* only = std::getenv("BENCH_PROCESS_ONLY");
  if (only == nullptr || *only == '\0')
    return true;
  std::string const list = std::string(",") + only + ",";
  return list.find(std::string(",") + figure + ",") != std::string::npos;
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
  std::string const winTime = folder + "\\sox.time";
  std::string const unixTime = unixFolder + "/sox.time";
  // sox's time for an effect on the source file, its output thrown away.
  auto sox = [&](std::string const& effect) {
    return [&, effect] {
      return RunUnix("sox -V1 -D " + unixSource + " -t wav /dev/null " + effect, winTime, unixTime);
    };
  };
  std::printf("process benchmark: %ld minutes of 44.1 kHz 16-bit stereo, one core\n", minutes);
  if (Wanted("copy")) {
    // The pipeline alone (read as floats, handed on, written with its peaks,
    // put back) against the same bytes read and written in plain blocks.
    std::string const plainCopy = folder + "\\plain.wav";
    TMedians const m = CompareSeconds(
        copyRender,
        [&] {
          double const seconds = PlainCopySeconds(source, plainCopy, &failed);
          DeleteFileA(plainCopy.c_str());
          return seconds;
        },
        3);
    std::printf("process-copy-render ours %.0f ms (%.1fx real time) plain read and write %.0f ms "
                "ratio %.2f  goal >= 0.7\n",
                m.ours * 1000, audioSeconds / m.ours, m.base * 1000, m.ratio);
    std::fflush(stdout);
  }
  if (Wanted("gain")) {
    GainOpcodes gain;
    gain.Gain = 0.5f;
    TMedians const figure = CompareSeconds(
        [&] {
          return RenderSeconds(
              *wave, [&] { return ApplyGainToWave(*wave, 3, range[0], range[1], &gain, false); },
              &failed);
        },
        sox("vol 0.5"), 3);
    PrintFigure("gain", "vol 0.5", figure, audioSeconds);
  }
  if (Wanted("normalize")) {
    NormalizerOpcodes normalize;
    TMedians const figure = CompareSeconds(
        [&] {
          return RenderSeconds(
              *wave, [&] { return NormalizeWave(*wave, 3, range[0], range[1], &normalize, false); },
              &failed);
        },
        sox("gain -n"), 3);
    PrintFigure("normalize", "gain -n", figure, audioSeconds);
  }
  // The fade and the mix keep no undo step: each run works on the result of
  // the one before, which costs the same.
  if (Wanted("fade")) {
    FadeOpcodes fade;
    fade.dB = 3;
    fade.Time = 2;
    std::int32_t const last = static_cast<std::int32_t>(range[1]);
    TMedians const figure = CompareSeconds(
        [&] { return Seconds([&] { ProcessFade(*wave, 3, 0, last, fade, false, false); }); },
        sox("fade t " + std::to_string(frames - 1) + "s"), 3);
    PrintFigure("fade", "fade", figure, audioSeconds);
  }
  std::string const otherSource = folder + "\\other.wav";
  TWave* other = nullptr;
  if (Wanted("mixfrom")) {
    MakeHalfScaleNoise(otherSource, frames);
    TAudioFile* const otherFile = FindOrOpenAudioFile(TFileName(otherSource.c_str()), -1, nullptr,
                                                      true, nullptr, false, nullptr);
    other =
        otherFile != nullptr ? OpenWaveDocument(otherFile, TFileName(), true, nullptr) : nullptr;
    if (other != nullptr) {
      TMedians const figure = CompareSeconds(
          [&] {
            return Seconds(
                [&] { wave->MixFrom(3, 0, 0.5f, *other, 3, 0, range[1], 0.5f, false, false); });
          },
          [&] {
            return RunUnix("sox -V1 -D -m " + unixSource + " " + unixFolder +
                               "/other.wav -t wav /dev/null",
                           winTime, unixTime);
          },
          3);
      PrintFigure("mixfrom", "-m", figure, audioSeconds);
    } else {
      failed = true;
    }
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
