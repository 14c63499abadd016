// Converts a 16-bit WAV file to another sample rate as the program saves a
// file at a new rate: its samples as floats through the audio file layer's
// writer, which converts them with its high-quality filter and writes a
// 16-bit WAV file. scripts/bench-resample.sh times it as a whole command
// against sox on the same file.
//   ResampleFile SOURCE.wav RATE TARGET.wav
#include "foundation/files/TFile.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Silent(char const* text) {
  std::fprintf(stderr, "warning: %s\n", text);
}

int Convert(char const* source, int rate, char const* target) {
  TOpenAudioRequest request;
  request.Name = TFileName(source);
  TAudioFile* file = OpenAudioFile(request);
  if (file == nullptr || file->Format.Code != kSfInt16LE || file->GetChannelCount() < 1) {
    std::fprintf(stderr, "%s: not a 16-bit WAV file\n", source);
    return 1;
  }
  int const channels = file->GetChannelCount();
  int const sourceRate = file->SampleRate;
  std::int64_t const frames = file->GetFrameCount();
  std::int32_t const offset = file->DataOffset;
  file->DetachOwner();
  CloseReleasedAudioFiles();

  TAudioWriterParams p;
  p.SourcePattern = TSamplePattern(kSfFloat32LE, channels, false, sourceRate);
  p.FilePattern = TSamplePattern(kSfInt16LE, channels, true, rate);
  p.Target = TFileName(target);
  p.Format = TAudioFileFormat(kTypeWave);
  p.MakePeaks = false;
  p.NoSideFiles = true;
  TAudioFileWriter writer(p);
  TFile in(TFileName(source), TFile::OF_Read | TFile::OF_Sequential);
  in.Seek(offset, TFile::SO_Begin, true);
  long const kFrames = 16384;
  std::size_t const kPlane = 16384;
  std::vector<std::int16_t> pcm(std::size_t(kFrames) * std::size_t(channels));
  std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels),
                                         std::vector<float>(kPlane));
  std::vector<float const*> pointers;
  for (auto const& plane : planes)
    pointers.push_back(plane.data());
  bool ok = true;
  for (std::int64_t done = 0; done < frames && ok;) {
    long const n = static_cast<long>(std::min<std::int64_t>(kFrames, frames - done));
    ok = in.ReadSecure(pcm.data(), n * 2 * channels, false);
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        planes[std::size_t(c)][std::size_t(i)] =
            float(pcm[std::size_t(i) * std::size_t(channels) + std::size_t(c)]) / 32768.0f;
    ok = ok && writer.WriteSamples(pointers.data(), n, -1);
    done += n;
  }
  ok = writer.Close(ok, nullptr) && ok;
  if (!ok)
    std::fprintf(stderr, "%s: the conversion failed\n", target);
  return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[2]) <= 0) {
    std::fprintf(stderr, "usage: ResampleFile SOURCE.wav RATE TARGET.wav\n");
    return 2;
  }
  SetAudioWarning(&Silent);
  try {
    return Convert(argv[1], std::atoi(argv[2]), argv[3]);
  } catch (...) {
    std::fprintf(stderr, "%s: the conversion failed\n", argv[3]);
    return 1;
  }
}
