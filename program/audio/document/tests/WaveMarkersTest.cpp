// The "pgmk" marker chunk of a WAV file: its text read within its size, the
// chunk taken out of the file's kept chunks, and damaged headers.
#include "foundation/errors/TException.h"
#include "foundation/persistence/TConfig.h"
#include "program/audio/document/tests/WaveTestSupport.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace AudioTest {
namespace {

void PutChunk(Bytes& out, char const* id, std::string const& body, std::uint32_t size) {
  out.insert(out.end(), id, id + 4);
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() & 1)
    out.push_back(0);
}

void PutChunk(Bytes& out, char const* id, std::string const& body) {
  PutChunk(out, id, body, static_cast<std::uint32_t>(body.size()));
}

// A mono 16-bit file at 8000 Hz of four frames with the chunks between the
// format and the samples, or after them.
Bytes WaveWith(Bytes const& before, Bytes const& after = Bytes()) {
  Bytes body{'W', 'A', 'V', 'E'};
  PutChunk(body, "fmt ",
           std::string("\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00", 16));
  body.insert(body.end(), before.begin(), before.end());
  PutChunk(body, "data", std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8));
  body.insert(body.end(), after.begin(), after.end());
  Bytes file;
  PutChunk(file, "RIFF", std::string(body.begin(), body.end()));
  return file;
}

std::string ChunkIds(TAudioFile const& file) {
  std::string ids;
  for (TListElement* e = file.Chunks.GetFirst(); e != nullptr; e = e->GetNext())
    ids += std::string(static_cast<TAudioChunk*>(e)->Id, 4) + ";";
  return ids;
}

constexpr std::uint32_t kMarkers = mmioFOURCC('p', 'g', 'm', 'k');

// The text of a marker chunk that does not close its group, followed by a
// chunk whose text would close it and add a value of its own.
Bytes UnclosedMarkersThenText() {
  Bytes chunks;
  PutChunk(chunks, "pgmk", "Markers\r\n{\r\nFirst=12\r\n");
  PutChunk(chunks, "note", "Second=34\r\n}\r\n");
  return chunks;
}

class WaveMarkers : public TWaveTest {};

TEST_F(WaveMarkers, TheTextEndsWithTheChunkWhateverFollowsIt) {
  WriteBytes(Path("unclosed.wav"), WaveWith(UnclosedMarkersThenText()));
  TAudioFile file{TSamplePattern()};
  file.ReadRiffChunks(Name(Path("unclosed.wav")), nullptr);
  std::unique_ptr<TAudioChunk> const chunk(file.FindChunk(kMarkers, true));
  ASSERT_NE(chunk, nullptr);
  TConfig markers("Markers", TConfig::M_None);
  BuildMarkersConfig(*chunk, markers);
  EXPECT_EQ(markers.GetValue(0, "First"), 12);
  EXPECT_FALSE(markers.ExistKey("Second"));

  // An empty chunk (or one without data) gives empty markers.
  TAudioChunk empty;
  std::memcpy(empty.Id, "pgmk", 4);
  markers.SetValue(1, "Stale");
  EXPECT_FALSE(BuildMarkersConfig(empty, markers));
  EXPECT_EQ(markers.GetNumKeys(), 0);
}

TEST_F(WaveMarkers, ReadingTakesTheChunkOutAndKeepsTheOthers) {
  WriteBytes(Path("marked.wav"), WaveWith(UnclosedMarkersThenText()));
  TAudioFile* const file =
      FindOrOpenAudioFile(Name(Path("marked.wav")), -1, nullptr, true, nullptr, false, nullptr);
  ASSERT_NE(file, nullptr);
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  Waves.push_back(wave);
  ASSERT_EQ(ChunkIds(*file), "pgmk;note;");
  wave->ReadMarkersChunk(false);
  EXPECT_EQ(ChunkIds(*file), "pgmk;note;");
  wave->ReadMarkersChunk(true);
  EXPECT_EQ(ChunkIds(*file), "note;");
  EXPECT_EQ(wave->GetLength(), 4);
  // Read again: no marker chunk is left to take, the others stay.
  wave->ReadMarkersChunk(true);
  EXPECT_EQ(ChunkIds(*file), "note;");
}

TEST_F(WaveMarkers, DamagedMarkerChunksAreNeverReadPastTheFile) {
  // After the samples a marker chunk that claims more than the file holds
  // ends the header: it is not kept, so there is nothing to read.
  Bytes past;
  PutChunk(past, "pgmk", "Markers\r\n{\r\nA=1\r\n}\r\n", 4000);
  Bytes note;
  PutChunk(note, "note", "kept");
  WriteBytes(Path("past.wav"), WaveWith(note, past));
  TAudioFile* const file =
      FindOrOpenAudioFile(Name(Path("past.wav")), -1, nullptr, true, nullptr, false, nullptr);
  ASSERT_NE(file, nullptr);
  TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
  Waves.push_back(wave);
  EXPECT_EQ(file->FindChunk(kMarkers, false), nullptr);
  wave->ReadMarkersChunk(true);
  EXPECT_EQ(ChunkIds(*file), "note;");

  // Before the samples the same chunk makes the header unreadable, with
  // the reader's error.
  WriteBytes(Path("before.wav"), WaveWith(past));
  TAudioFile scratch{TSamplePattern()};
  EXPECT_EQ(RaisedText([&] { scratch.ReadRiffChunks(Name(Path("before.wav")), nullptr); }),
            Text(kTextAudioCorrupt));
}

TEST_F(WaveMarkers, SeededNoiseInTheHeaderNeverReadsOutsideTheChunk) {
  Bytes const good = WaveWith(UnclosedMarkersThenText());
  unsigned seed = 6811;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  int read = 0;
  for (int round = 0; round < 150; ++round) {
    Bytes damaged = good;
    for (unsigned k = 1 + next() % 6; k > 0; --k)
      damaged[12 + next() % (damaged.size() - 12)] = static_cast<std::uint8_t>(next());
    if (next() % 4 == 0)
      damaged.resize(12 + next() % (damaged.size() - 12));
    std::string const path = Path("noise.wav");
    WriteBytes(path, damaged);
    TAudioFile file{TSamplePattern()};
    try {
      file.ReadRiffChunks(Name(path), nullptr, false, true);
    } catch (TException const&) {
      continue; // a clear refusal is a right answer to noise
    }
    std::unique_ptr<TAudioChunk> const chunk(file.FindChunk(kMarkers, true));
    if (chunk == nullptr)
      continue;
    ASSERT_LE(std::size_t(chunk->Size), damaged.size()) << round;
    TConfig markers("Markers", TConfig::M_None);
    BuildMarkersConfig(*chunk, markers);
    ++read;
  }
  EXPECT_GT(read, 0);
}

} // namespace
} // namespace AudioTest
