// Reading a 16-bit stereo WAV file (1 GB) through segment chains of 10^4
// segments per channel, against plain reads of the same file converted to
// the same float blocks, in the same run: goal at least 0.8. And one segment
// edit (a range deleted and the cut inserted back) in a chain of 10^5
// segments against the same edit in a chain of 10: goal at most 10 times its
// time (ratio at least 0.1); the edits repeat at the same place, as an
// editing session does. BENCH_SEGMENTS_MB sets another file size.
#include "bench/BenchAudioSupport.h"
#include "bench/BenchSupport.h"
#include "foundation/files/TFile.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/VirtualFile.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

long const kBlock = 2048;

// Segments that skip one frame between them, so that none merges with the next.
void SplitChannel(TVirtualFile& chain, TAudioFile* file, int channel, long frames, int count) {
  chain.Clear();
  long const length = frames / count - 1;
  for (int i = 0; i < count; ++i)
    chain.Append(new TAudioFileSegment(file, std::int64_t(i) * (length + 1), length, channel));
}

double ReadChannels(TWave& wave) {
  return Seconds([&] {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 0x85, 0, 0xC0000000u, 2);
    TFileReadBuffer buffer(wave, spec, 0, 1);
    std::int64_t const last = wave.GetChannel(0).GetLength() - 1;
    TWaveInIterator left(spec, &buffer, 0, &wave.GetChannel(0), 0, last, 0);
    TWaveInIterator right(spec, &buffer, 1, &wave.GetChannel(1), 0, last, 0);
    std::vector<float> l(kBlock);
    std::vector<float> r(kBlock);
    float* lb[] = {l.data()};
    float* rb[] = {r.data()};
    while (left.ReadFloat(lb, 0, kBlock, false) > 0 && right.ReadFloat(rb, 0, kBlock, false) > 0) {
    }
  });
}

double ReadPlain(std::string const& path, long dataOffset) {
  return Seconds([&] {
    TFile in(TFileName(path.c_str()), TFile::OF_Read | TFile::OF_Sequential);
    in.Seek(dataOffset, TFile::SO_Begin, true);
    std::vector<char> data(std::size_t(kBlock) * 4 * 32);
    std::vector<float> l(std::size_t(kBlock) * 32);
    std::vector<float> r(std::size_t(kBlock) * 32);
    float* blocks[] = {l.data(), r.data()};
    long got = 0;
    do {
      in.ReadData(data.data(), static_cast<long>(data.size()), true, &got);
      ConvertInterleavedToFloat(data.data(), 0, 2, -1, got / 4, blocks, 0, -1, kSfInt16LE);
    } while (got == static_cast<long>(data.size()));
  });
}

class NoFile : public APhysicalFile {
public:
  void PrepareAccess(TVirtualFileIterator&, int, bool, long) override {}
};
NoFile physical;

std::unique_ptr<TVirtualFile> Chain(int count) {
  std::unique_ptr<TVirtualFile> chain(new TVirtualFile);
  for (int i = 0; i < count; ++i)
    chain->Append(new AFileSegment(&physical, std::int64_t(i) * 1001, 1000));
  return chain;
}

// The range of one segment in the middle of the chain cut and inserted back.
double EditSeconds(TVirtualFile& chain, int edits) {
  std::int64_t const from = (chain.GetLength() / 2000) * 1000 + 300;
  return Seconds([&] {
    for (int i = 0; i < edits; ++i)
      chain.InsertSegments(chain.CutRange(from, from + 999), from);
  });
}

} // namespace

int main() {
  SetAudioWarning(&Silent);
  char const* sizeText = std::getenv("BENCH_SEGMENTS_MB");
  long const megabytes = sizeText != nullptr ? std::atol(sizeText) : 1024;
  long const frames = megabytes * (1024 * 1024 / 4);
  std::string const path = TempPath("BenchSegments.wav");
  MakeNoiseWave(path, frames);
  TAudioFile* const file =
      FindOrOpenAudioFile(TFileName(path.c_str()), -1, nullptr, true, nullptr, false, nullptr);
  if (file == nullptr) {
    std::printf("cannot open %s\n", path.c_str());
    return 1;
  }
  long const dataOffset = file->DataOffset;
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  int const segments = 10000;
  SplitChannel(wave->GetChannel(0), file, 0, frames, segments);
  SplitChannel(wave->GetChannel(1), file, 1, frames, segments);
  ReadPlain(path, dataOffset); // warms the system's cache for both sides
  TMedians const read = CompareSeconds([&] { return ReadChannels(*wave); },
                                       [&] { return ReadPlain(path, dataOffset); }, 3);
  std::printf("segments-read-10000 %ld MB: chain %.3f s  plain %.3f s  ratio %.2f  goal >= 0.8%s\n",
              megabytes, read.ours, read.base, read.ratio,
              read.ratio >= 0.8 ? "" : "  (short of goal)");

  std::unique_ptr<TVirtualFile> big = Chain(100000);
  std::unique_ptr<TVirtualFile> small = Chain(10);
  int const edits = 200;
  TMedians const edit = CompareSeconds([&] { return EditSeconds(*big, edits); },
                                       [&] { return EditSeconds(*small, edits); }, 5);
  std::printf(
      "segments-edit-100000 %.2f us an edit, 10 segments %.2f us  ratio %.3f  goal >= 0.1%s\n",
      edit.ours * 1e6 / edits, edit.base * 1e6 / edits, edit.ratio,
      edit.ratio >= 0.1 ? "" : "  (short of goal)");
  // Not a goal: an edit far from the one before walks the chain between them
  // (positions behind an edit are renumbered when next needed).
  double const distant = Seconds([&] {
    for (int i = 0; i < 20; ++i) {
      std::int64_t const from = (i % 2 ? 250 : 750) * std::int64_t(100000) + 300;
      big->InsertSegments(big->CutRange(from, from + 999), from);
    }
  });
  std::printf("segments-edit-far-100000 %.1f us an edit, alternating between a quarter and three "
              "quarters of the chain (no goal)\n",
              distant * 1e6 / 20);
  wave->Delete();
  DeleteFileA(path.c_str());
  return 0;
}
