// The lossless format against Debian's flac on one ten-minute, 44.1 kHz,
// stereo, 16-bit WAV file of tones and noise (made by make-lossless-wav.sh
// beside this file): encoding (flac -5) and decoding (flac -d) the same file
// in the same run, and the compressed sizes against the WAV's. Ours is timed
// around the calls, from reading the WAV file to the closed lossless file and
// from the lossless file to the opened decoded WAV file; flac as whole
// commands (Unix programs, started through Wine), so its figures include
// their starts.
#include "bench/BenchAudioSupport.h"
#include "bench/BenchSupport.h"
#include "foundation/files/TFile.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileWriter.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int const kLosslessRepetitions = 3;

std::int64_t SizeOf(std::string const& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
    return -1;
  return (std::int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct TSource {
  std::int32_t DataOffset = 0;
  std::int32_t Frames = 0;
  TAudioFileFormat Format{kTypeWave};
};

// The WAV file's layout and its stored header and trailer, as the program
// reads them before it saves a file in the lossless format.
bool ReadSource(std::string const& path, TSource& source) {
  TOpenAudioRequest request;
  request.Name = TFileName(path.c_str());
  TAudioFile* file = OpenAudioFile(request);
  if (file == nullptr || file->GetChannelCount() != 2 || file->Format.Code != kSfInt16LE)
    return false;
  source.DataOffset = file->DataOffset;
  source.Frames = file->GetFrameCount();
  file->DetachOwner();
  CloseReleasedAudioFiles();
  std::vector<char> header(static_cast<std::size_t>(source.DataOffset));
  TFile in(TFileName(path.c_str()), TFile::OF_Read);
  in.ReadSecure(header.data(), static_cast<long>(header.size()), true);
  source.Format = TAudioFileFormat(FindPluginByType(kTypeLossless));
  TFormatParameterBlock& block = source.Format.GetBlock();
  SetBlockCopy(header.data(), static_cast<int>(header.size()), &block.Header, &block.HeaderSize);
  block.Channels = 2;
  block.SampleRate = 44100;
  block.BitDepth = 16;
  return true;
}

// The WAV file's samples through the plug-in into the target, written by
// the file writer's raw-write service.
bool EncodeOurs(std::string const& wav, TSource const& source, std::string const& target) {
  TPluginDescriptor const& d = FindPluginByType(kTypeLossless)->Descriptor;
  TAudioWriterParams p;
  p.SourcePattern = TSamplePattern(kSfInt16LE, 2, true, 44100);
  p.FilePattern = p.SourcePattern;
  p.Target = TFileName(target.c_str());
  p.Format = TAudioFileFormat(kTypeRaw);
  p.MakePeaks = false;
  TAudioFileWriter writer(p);
  TAudioFileFormat format(source.Format);
  void* context = d.OpenWrite(&writer, &format.GetBlock());
  if (context == nullptr)
    return false;
  TFile in(TFileName(wav.c_str()), TFile::OF_Read | TFile::OF_Sequential);
  in.Seek(source.DataOffset, TFile::SO_Begin, true);
  std::int32_t const kFrames = 65536;
  std::vector<std::int16_t> pcm(2 * std::size_t(kFrames));
  std::vector<std::int32_t> samples(2 * std::size_t(kFrames));
  bool ok = true;
  for (std::int32_t done = 0; done < source.Frames && ok;) {
    std::int32_t const n = std::min(kFrames, source.Frames - done);
    ok = in.ReadSecure(pcm.data(), n * 4, false);
    for (std::size_t i = 0; i < 2 * std::size_t(n); ++i)
      samples[i] = std::int32_t(pcm[i]) * 256;
    done += n;
    std::int32_t consumed = 0;
    ok = ok && d.WriteFrames(context, samples.data(), n, done < source.Frames ? &consumed : nullptr,
                             nullptr) == 0;
  }
  ok = d.CloseWriter(context, ok ? source.Frames : -1) == 0 && ok;
  return writer.Close(ok, nullptr) && ok;
}

// Opens the lossless file, decoded into a temporary WAV file: its name, or
// "" when it failed; the file is released (and deleted) outside the clock.
TAudioFile* DecodeOurs(std::string const& path) {
  TOpenAudioRequest request;
  request.Name = TFileName(path.c_str());
  return OpenAudioFile(request);
}

bool SameSamples(std::string const& wav, TSource const& source, TAudioFile& decoded) {
  TFileName const name = decoded.GetFileName();
  TString<unsigned short> const& text = name.GetName();
  std::string const path(text.c_str(), text.c_str() + text.GetLength());
  TFile a(TFileName(wav.c_str()), TFile::OF_Read);
  TFile b(TFileName(path.c_str()), TFile::OF_Read);
  if (a.GetSize() != b.GetSize())
    return false;
  std::vector<char> x(1 << 20), y(1 << 20);
  for (long left = a.GetSize(); left > 0;) {
    long const n = std::min<long>(left, long(x.size()));
    a.ReadSecure(x.data(), n, true);
    b.ReadSecure(y.data(), n, true);
    if (std::memcmp(x.data(), y.data(), std::size_t(n)) != 0)
      return false;
    left -= n;
  }
  (void)source;
  return true;
}

} // namespace

int main() {
  SetAudioWarning(&Silent);
  char program[MAX_PATH];
  std::string folder(program, GetModuleFileNameA(nullptr, program, MAX_PATH));
  folder = folder.substr(0, folder.find_last_of('\\')) + "\\bench-lossless";
  if (folder.compare(0, 2, "Z:") != 0) {
    std::printf("lossless benchmark: the program is not on drive Z:, flac cannot see it\n");
    return 1;
  }
  std::string unixFolder = folder.substr(2);
  for (char& c : unixFolder)
    if (c == '\\')
      c = '/';
  CreateDirectoryA(folder.c_str(), nullptr);
  auto win = [&](char const* name) { return folder + "\\" + name; };
  auto unix = [&](char const* name) { return unixFolder + "/" + name; };
  std::string const winTime = win("flac.time");
  std::string const unixTime = unix("flac.time");
  std::string const make = std::string("/bin/sh ") + CARVOSSA_SOURCE_DIR +
                           "/bench/make-lossless-wav.sh " + unix("source.wav");
  TSource source;
  if (RunUnix(make, winTime, unixTime) < 0 || !ReadSource(win("source.wav"), source)) {
    std::printf("lossless benchmark: the source file could not be made\n");
    return 1;
  }
  bool failed = false;
  bool checked = false;
  TMedians const encode = CompareSeconds(
      [&] {
        return Seconds(
            [&] { failed = !EncodeOurs(win("source.wav"), source, win("ours.zqx")) || failed; });
      },
      [&] {
        double const s =
            RunUnix("flac -5 -f -s -o " + unix("theirs.flac") + " " + unix("source.wav"), winTime,
                    unixTime);
        failed = failed || s < 0;
        return s;
      },
      kLosslessRepetitions);
  TMedians const decode = CompareSeconds(
      [&] {
        TAudioFile* decoded = nullptr;
        double const s = Seconds([&] { decoded = DecodeOurs(win("ours.zqx")); });
        failed = failed || decoded == nullptr;
        if (decoded != nullptr) {
          if (!checked) {
            checked = true;
            failed = failed || !SameSamples(win("source.wav"), source, *decoded);
          }
          decoded->DetachOwner();
          CloseReleasedAudioFiles();
        }
        return s;
      },
      [&] {
        double const s =
            RunUnix("flac -d -f -s -o " + unix("theirs.wav") + " " + unix("theirs.flac"), winTime,
                    unixTime);
        failed = failed || s < 0;
        return s;
      },
      kLosslessRepetitions);
  std::printf("lossless-encode-10min ours %.0f ms flac -5 %.0f ms ratio %.2f\n", encode.ours * 1000,
              encode.base * 1000, encode.ratio);
  std::printf("lossless-decode-10min ours %.0f ms flac -d %.0f ms ratio %.2f\n", decode.ours * 1000,
              decode.base * 1000, decode.ratio);
  double const wav = double(SizeOf(win("source.wav")));
  double const ours = double(SizeOf(win("ours.zqx")));
  double const theirs = double(SizeOf(win("theirs.flac")));
  std::printf("lossless-size-10min WAV %.0f bytes, ours %.0f bytes (%.1f%%), flac -5 %.0f bytes "
              "(%.1f%%), ours against flac %.3f\n",
              wav, ours, 100 * ours / wav, theirs, 100 * theirs / wav, ours / theirs);
  if (failed)
    std::printf("lossless benchmark: a step failed or the decoded file differs; the figures "
                "mean nothing\n");
  for (char const* name : {"source.wav", "ours.zqx", "theirs.flac", "theirs.wav", "flac.time"})
    DeleteFileA(win(name).c_str());
  RemoveDirectoryA(folder.c_str());
  return failed ? 1 : 0;
}
