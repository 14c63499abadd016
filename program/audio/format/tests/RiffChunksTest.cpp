/*
 * Checks how WAVE files are read and written at the level of their chunks. Prepared files, good
 * and damaged, are read either through OpenAudioFile, which returns null on failure, or directly
 * through ReadRiffChunks, which raises an error text. New files are created with a header, get
 * their samples at DataOffset and then have their sizes patched by FinishHeader, after which their
 * bytes are compared with computed offsets or with an original. Kept chunks travel between the two
 * sides as a flat list in which the nesting level stands in Reserved. The pad setting and the
 * write fault are global state, so the fixture resets them after each test.
 */
#include "program/audio/format/RiffChunks.h"

#include "foundation/core/TRandomizer.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>
#include <mmsystem.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace AudioTest;

class RiffChunks : public TAudioFilesTest {
protected:
  void TearDown() override {
    // These settings outlive a test. Left as they were, a pad chunk or a simulated write failure
    // would leak into the next test of the process.
    AudioFileSettings().Pad = false;
    SetRiffWriteFault(nullptr);
    TAudioFilesTest::TearDown();
  }
};

std::string RiffData(char const* name) {
  return SourceData((std::string("../../../document/tests/data/riff/") + name).c_str());
}

// The kept chunks as "id/level" words, in list order.
std::string ChunkWords(TAudioFile const& file) {
  // The id is four bytes without a terminating zero, so its length is passed explicitly. A child
  // follows its list with a level one higher, as in "LIST/1 ICMT/2".
  std::string out;
  for (TListElement* e = file.Chunks.GetFirst(); e != nullptr; e = e->GetNext()) {
    auto const* chunk = static_cast<TAudioChunk const*>(e);
    if (!out.empty())
      out += " ";
    out += std::string(chunk->Id, 4) + "/" + std::to_string(chunk->Reserved);
  }
  return out;
}

// Builds "LIST/1 LIST/2 ... LIST/15 note/16": fifteen lists inside each other and one plain chunk
// in the innermost.
std::string DeepListWords() {
  std::string out;
  for (int level = 1; level <= 15; ++level)
    out += "LIST/" + std::to_string(level) + " ";
  return out + "note/16";
}

// Writes frames whole through the audio file layer's creation: header from
// the pattern, list and instrument, the bytes, the size patch.
void WriteWave(std::string const& path, TSamplePattern const& pattern, TDoubleList* chunks,
               TInstrumentInfo* instrument, std::uint8_t const* bytes, std::int64_t frames) {
  // The creation takes the frame count through this variable and overwrites it with the expected
  // file size in bytes, so a local copy is passed.
  std::int64_t size = frames;
  std::unique_ptr<TAudioFile> file(CreateAudioFileWithHeader(Name(path), -1, kTypeWave, false,
                                                             pattern, chunks, &size, instrument));
  // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
  // comparisons.
  ASSERT_NE(file, nullptr);
  long const count = static_cast<long>(frames * pattern.GetFrameSize());
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  if (count > 0)
    file->DataFile->Write(bytes, static_cast<unsigned long>(count), false);
  // The header is finished with the bytes actually written. The file is closed when the pointer
  // goes out of scope, so callers can read it straight after the return.
  file->FinishHeader(count);
}

// The samples must start at a multiple of both 4096 and the frame size. For 16-bit stereo that is
// 4096 = 36 + 8 + 4044 + 8, where the two eights are the headers of "PAD " and "data". For 3 or 6
// byte frames the first common multiple is 12288. 8-bit files get no pad chunk even when the
// setting is on.
TEST_F(RiffChunks, PadChunksAlignTheSamplesOfNewFiles) {
  struct {
    std::uint32_t code;
    int channels;
    bool pad;
    long dataOffset;
    long padSize; // -1: no "PAD " chunk
  } const cases[] = {
      {kSfInt16LE, 2, true, 4096, 4044},   {kSfInt24LE, 1, true, 12288, 12236},
      {kSfUnsigned8, 2, true, 44, -1},     {kSfInt16LE, 2, false, 44, -1},
      {kSfFloat32LE, 2, true, 4096, 4042}, {kSfInt24LE, 2, true, 12288, 12236},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.channels << " " << c.pad);
    AudioFileSettings().Pad = c.pad;
    std::string const path = Path("pad.wav");
    std::int64_t size = 10;
    TSamplePattern const pattern(c.code, c.channels, true, 44100);
    TAudioFile* const file = CreateAudioFileWithHeader(Name(path), -1, kTypeWave, false, pattern,
                                                       nullptr, &size, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->DataOffset, c.dataOffset);
    // On return size is the whole file in bytes: for the first case 4096 + 10 * 4 = 4136.
    EXPECT_EQ(size, c.dataOffset + 10 * pattern.GetFrameSize());
    // Deleting the object closes the file, which has to happen before its bytes are read and the
    // file is deleted.
    delete file;
    Bytes const bytes = ReadBytes(path);
    // 12 bytes of RIFF header, 8 of chunk header and a body of 16 give 36. The float format has a
    // body of 18 and ends at 38, so its pad is two bytes shorter.
    long const fmtEnd = c.code == kSfFloat32LE ? 38 : 36;
    ASSERT_GE(static_cast<long>(bytes.size()), c.dataOffset);
    if (c.padSize < 0) {
      EXPECT_EQ(std::memcmp(&bytes[static_cast<std::size_t>(fmtEnd)], "data", 4), 0);
    } else {
      EXPECT_EQ(std::memcmp(&bytes[static_cast<std::size_t>(fmtEnd)], "PAD ", 4), 0);
      // The two low bytes of the size are enough, as the largest expected pad, 12236, fits into 16
      // bits.
      EXPECT_EQ(bytes[static_cast<std::size_t>(fmtEnd) + 4] |
                    (bytes[static_cast<std::size_t>(fmtEnd) + 5] << 8),
                c.padSize);
    }
    EXPECT_EQ(std::memcmp(&bytes[static_cast<std::size_t>(c.dataOffset) - 8], "data", 4), 0);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
  }
}

TEST_F(RiffChunks, OddSampleDataIsFollowedByThePadByteItsSizesCount) {
  std::string const path = Path("odd.wav");
  std::int64_t size = 3;
  TAudioFile* const file =
      CreateAudioFileWithHeader(Name(path), -1, kTypeWave, false,
                                TSamplePattern(kSfInt24LE, 1, true, 8000), nullptr, &size, nullptr);
  ASSERT_NE(file, nullptr);
  std::uint8_t const samples[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  file->DataFile->Write(samples, 9, false);
  file->FinishHeader(9);
  delete file;
  Bytes const bytes = ReadBytes(path);
  // 44 header bytes, three frames of 3 bytes and one pad byte make 54. The RIFF size is therefore
  // 46 and includes the pad byte, while the size of the data chunk stays at 9.
  ASSERT_EQ(bytes.size(), 44u + 9u + 1u);
  std::uint32_t const riff = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24);
  EXPECT_EQ(riff + 8, bytes.size());
  EXPECT_EQ(bytes[40], 9);
  EXPECT_EQ(bytes.back(), 0);
}

// At 4080 the two headers alone reach 4096, so the pad is empty. At 4084 they would end at 4100,
// past the boundary, and the pad must reach 8192: 4084 + 8 + 4092 + 8. At 4088 the data header
// alone ends on the boundary, and -1 says that no pad chunk is needed.
TEST_F(RiffChunks, APadTooShortForItsHeaderReachesTheNextBoundary) {
  struct {
    long position;
    long size;
  } const cases[] = {{36, 4044},   {4084, 4092}, {4086, 4090}, {4080, 0},
                     {4087, 4089}, {4088, -1},   {8184, -1}};
  for (auto const& c : cases) {
    long const size = WavePadSize(c.position, 2, 2);
    EXPECT_EQ(size, c.size) << c.position;
    // With a pad chunk two headers of 8 bytes lie before the samples, without one just the data
    // header.
    long const dataStart = size >= 0 ? c.position + 8 + size + 8 : c.position + 8;
    EXPECT_EQ(dataStart % 4096, 0) << c.position;
  }
}

TEST_F(RiffChunks, FilesOfOutsideWritersAndTheRulesOpenWithTheirChunks) {
  struct {
    char const* name;
    int rate;
    int channels;
    std::uint32_t code;
    int frames;
    std::string chunks;
    std::size_t warnings;
  } const cases[] = {
      {"smpl-two-loops.wav", 8000, 1, kSfInt16LE, 4, "smpl/1", 0},
      {"nested-list.wav", 8000, 1, kSfInt16LE, 4, "LIST/1 ICMT/2 LIST/1 LIST/2 labl/3", 0},
      {"list-depth-15.wav", 8000, 1, kSfInt16LE, 4, DeepListWords(), 0},
      {"data-past-riff.wav", 8000, 1, kSfInt16LE, 4, "", 1},
      {"data-past-file.wav", 8000, 1, kSfInt16LE, 3, "", 1},
      {"data-claims-4gb.wav", 8000, 1, kSfInt16LE, 3, "", 1},
      {"after-data-overrun-8.wav", 8000, 1, kSfInt16LE, 4, "junk/1", 1},
      {"after-data-overrun-5.wav", 8000, 1, kSfInt16LE, 4, "", 0},
      // sox writes 24-bit files as WAVE_FORMAT_EXTENSIBLE with PCM inside.
      {"sox-24-extensible.wav", 8000, 1, kSfInt24LE, 16, "fact/1", 0},
      {"sox-float.wav", 8000, 1, kSfFloat32LE, 16, "fact/1", 0},
      {"sndfile-list-after-data.wav", 8000, 2, kSfInt16LE, 8, "LIST/1 IART/2 ICMT/2", 0},
  };
  // Overruns are tolerated here in different ways. Data that runs past the RIFF size still gives
  // its four frames, data past the end of the file is cut to three, and both warn once. An
  // overrunning chunk after the data is either kept with a warning or dropped without one.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture collects the warnings across calls, so they are cleared to count those of one
    // file only.
    Warnings.clear();
    TOpenAudioRequest request;
    request.Name = Name(RiffData(c.name));
    request.Report = true;
    TAudioFile* const file = OpenAudioFile(request);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->SampleRate, c.rate);
    EXPECT_EQ(file->Channels.Count, c.channels);
    EXPECT_EQ(file->Format.Code, c.code);
    EXPECT_EQ(file->FrameCount, c.frames);
    EXPECT_EQ(ChunkWords(*file), c.chunks);
    EXPECT_EQ(Warnings.size(), c.warnings);
    // The condition keeps Warnings[0] from being read when the file is expected to open without a
    // warning.
    if (c.warnings > 0) {
      EXPECT_EQ(Warnings[0], Text(kTextRiffOverrun));
    }
    delete file;
  }
}

TEST_F(RiffChunks, AKeptChunkIsFoundAtAnyLevelAndDetachedOnlyWhenAsked) {
  TOpenAudioRequest request;
  request.Name = Name(RiffData("nested-list.wav"));
  std::unique_ptr<TAudioFile> file(OpenAudioFile(request));
  ASSERT_NE(file, nullptr);
  // With false the chunk stays in the list and the file goes on owning it, so the pointer must not
  // be deleted here.
  TAudioChunk* const comment = file->FindChunk(mmioFOURCC('I', 'C', 'M', 'T'), false);
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Reserved, 2);
  EXPECT_EQ(ChunkWords(*file), "LIST/1 ICMT/2 LIST/1 LIST/2 labl/3");
  // With true the chunk leaves the list and belongs to the caller, hence the unique_ptr. Only the
  // first match goes; its child ICMT/2 stays behind, as the list is flat.
  std::unique_ptr<TAudioChunk> first(file->FindChunk(mmioFOURCC('L', 'I', 'S', 'T'), true));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Reserved, 1);
  EXPECT_EQ(ChunkWords(*file), "ICMT/2 LIST/1 LIST/2 labl/3");
  // An id that is absent gives null, and asking for the detachment then changes nothing.
  EXPECT_EQ(file->FindChunk(mmioFOURCC('p', 'g', 'm', 'k'), true), nullptr);
  EXPECT_EQ(ChunkWords(*file), "ICMT/2 LIST/1 LIST/2 labl/3");
}

TEST_F(RiffChunks, OutsideWritersSamplesReadAsTheyDecodeThem) {
  for (char const* name : {"sox-24-extensible.wav", "sndfile-list-after-data.wav"}) {
    SCOPED_TRACE(name);
    // The braces matter: with round brackets this line would declare a function and not an object.
    TAudioFile file{TSamplePattern()};
    file.ReadRiffChunks(Name(RiffData(name)), nullptr);
    Bytes const bytes = ReadBytes(RiffData(name));
    Bytes const s32 = ReadBytes(RiffData(name) + ".s32");
    int const channels = file.Channels.Count;
    // The decoded file holds 4 bytes per sample. The size is checked first because the loop takes
    // its bounds from the frame count and reads from both buffers.
    ASSERT_EQ(s32.size(), std::size_t(file.FrameCount * channels * 4));
    for (int i = 0; i < file.FrameCount * channels; ++i) {
      // The cursor's pointer is not const, so the constness is cast away although the samples are
      // only read.
      TSampleCursor const cursor{const_cast<std::uint8_t*>(bytes.data()) + file.DataOffset,
                                 file.Format.Code, i, 1};
      std::int32_t expected;
      std::memcpy(&expected, &s32[std::size_t(i) * 4], 4);
      // The reader gives 24-bit values and the reference is 32-bit, so the value is moved up by
      // one byte: a 16-bit sample 0x1234 reads as 0x123400 and compares as 0x12340000.
      EXPECT_EQ(ReadSampleAsInt24(cursor) * 256, expected) << i;
    }
  }
  TAudioFile file{TSamplePattern()};
  file.ReadRiffChunks(Name(RiffData("sox-float.wav")), nullptr);
  Bytes const bytes = ReadBytes(RiffData("sox-float.wav"));
  Bytes const f32 = ReadBytes(RiffData("sox-float.wav") + ".f32");
  ASSERT_EQ(f32.size(), 64u);
  // Float samples are compared as bytes, since going through 24-bit integers would round them. The
  // 64 bytes are 16 mono frames of 4.
  EXPECT_TRUE(std::equal(f32.begin(), f32.end(), bytes.begin() + file.DataOffset));
}

TEST_F(RiffChunks, DamagedFilesFailCleanly) {
  struct {
    char const* name;
    int text;
  } const cases[] = {
      {"short-fmt.wav", kTextAudioCorrupt},
      {"zero-bits.wav", kTextAudioCorrupt},
      {"bad-block-align.wav", kTextAudioCorrupt},
      {"zero-channels-float.wav", kTextAudioCorrupt},
      {"deep-list.wav", kTextAudioCorrupt},
      {"chunk-past-file.wav", kTextAudioCorrupt},
      {"fmt-past-riff.wav", kTextAudioCorrupt},
      {"data-before-fmt.wav", kTextAudioCorrupt},
      {"no-fmt.wav", kTextAudioCorrupt},
      {"not-wave.wav", kTextAudioCorrupt},
      {"unprintable-id.wav", kTextAudioCorrupt},
      {"truncated-fmt.wav", kTextAudioCorrupt},
      {"short-extensible.wav", kTextAudioUnsupported},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    std::string const path = RiffData((std::string("damaged/") + c.name).c_str());
    // A missing file would fail to open as well, and the case would pass for the wrong reason.
    ASSERT_FALSE(ReadBytes(path).empty());
    TAudioFile file{TSamplePattern()};
    // The same file is read in two ways: ReadRiffChunks raises the text and must leave no chunks
    // behind, while OpenAudioFile turns the failure into a null result.
    EXPECT_EQ(RaisedText([&] { file.ReadRiffChunks(Name(path), nullptr); }), Text(c.text));
    EXPECT_EQ(file.Chunks.GetCount(), 0);
    TOpenAudioRequest request;
    request.Name = Name(path);
    EXPECT_EQ(OpenAudioFile(request), nullptr);
  }
}

TEST_F(RiffChunks, StrictReadingRefusesEveryOverrun) {
  for (char const* name : {"data-past-riff.wav", "after-data-overrun-8.wav"}) {
    TAudioFile file{TSamplePattern()};
    // The third argument asks for strict reading. The same two files open with a single warning
    // when it is not given, so this checks the switch itself.
    EXPECT_EQ(RaisedText([&] { file.ReadRiffChunks(Name(RiffData(name)), nullptr, true); }),
              Text(kTextAudioCorrupt))
        << name;
    EXPECT_EQ(file.Chunks.GetCount(), 0) << name;
  }
}

TEST_F(RiffChunks, AFileRewrittenWithItsOwnChunksIsTheSameFile) {
  for (char const* name : {"smpl-two-loops.wav", "nested-list.wav"}) {
    SCOPED_TRACE(name);
    TAudioFile source{TSamplePattern()};
    source.ReadRiffChunks(Name(RiffData(name)), nullptr);
    Bytes const original = ReadBytes(RiffData(name));
    std::string const path = Path("rewritten.wav");
    // The source serves both as the sample pattern and as the owner of the chunk list, and the
    // samples come straight from the original bytes. Equality of the whole file then also proves
    // that the order of the chunks and their pad bytes are reproduced.
    WriteWave(path, source, &source.Chunks, nullptr, original.data() + source.DataOffset,
              source.FrameCount);
    EXPECT_EQ(ReadBytes(path), original);
    // The list given is the caller's and stays as it was.
    EXPECT_GT(source.Chunks.GetCount(), 0);
    EXPECT_TRUE(DeleteFileA(path.c_str()));
  }
}

TEST_F(RiffChunks, KeptChunksGoBeforeTheSamplesAndPadStillAligns) {
  TAudioFile source{TSamplePattern()};
  source.ReadRiffChunks(Name(RiffData("sndfile-list-after-data.wav")), nullptr);
  AudioFileSettings().Pad = true;
  std::string const path = Path("kept.wav");
  std::uint8_t const samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // In the source the list chunks stand after the samples; the new file has them in front. Two
  // stereo frames of 16 bits are the 8 bytes of samples.
  WriteWave(path, source, &source.Chunks, nullptr, samples, 2);
  TAudioFile back{TSamplePattern()};
  back.ReadRiffChunks(Name(path), nullptr);
  // The pad chunk is not among the kept chunks. It is reported through PadDataOffset instead, so
  // that a later copy does not carry it along.
  EXPECT_EQ(ChunkWords(back), "LIST/1 IART/2 ICMT/2");
  EXPECT_EQ(back.DataOffset, 4096);
  EXPECT_EQ(back.PadDataOffset, 4096);
  EXPECT_EQ(back.FrameCount, 2);
  Bytes const bytes = ReadBytes(path);
  ASSERT_EQ(bytes.size(), 4096u + 8u);
  EXPECT_TRUE(std::equal(samples, samples + 8, bytes.begin() + 4096));
}

TEST_F(RiffChunks, SmplIsWrittenFromTheInstrumentsLoops) {
  // The hand-made file's loops as the instrument holds them (ends exclusive).
  TInstrumentInfo instrument;
  instrument.BaseNote = 60;
  instrument.Loops[0].Begin = 0;
  instrument.Loops[0].End = 2;
  instrument.Loops[0].Count = 0;
  instrument.Loops[1].Begin = 2;
  instrument.Loops[1].End = 4;
  instrument.Loops[1].Count = 3;
  Bytes const golden = ReadBytes(RiffData("smpl-two-loops.wav"));
  std::string const path = Path("smpl.wav");
  TDoubleList none(true);
  // 0x88 is where the samples of the golden file start: 12 bytes of RIFF header, 24 of "fmt ", 92
  // of "smpl" with two loops (8 + 36 + 2 * 24) and 8 of the data header make 136.
  WriteWave(path, TSamplePattern(kSfInt16LE, 1, true, 8000), &none, &instrument,
            golden.data() + 0x88, 4);
  EXPECT_EQ(ReadBytes(path), golden);
  TAudioFile back{TSamplePattern()};
  back.ReadRiffChunks(Name(path), nullptr);
  TInstrumentInfo read;
  ASSERT_TRUE(InstrumentFromSmplChunk(back.Chunks, read));
  EXPECT_EQ(read.BaseNote, 60);
  EXPECT_EQ(read.Loops[1].Begin, 2);
  EXPECT_EQ(read.Loops[1].End, 4);
  EXPECT_EQ(read.Loops[1].Count, 3);

  // A negative detune lowers the note; negative play counts are written as
  // 0; a loop without start is left out.
  instrument.Detune = -10;
  // Changes the instrument for the special cases. With the second loop left out the chunk must
  // shrink to 36 bytes plus one loop of 24.
  instrument.Loops[0].Count = -3;
  instrument.Loops[1].Begin = -1;
  TDoubleList chunks(true);
  SmplChunkFromInstrument(chunks, instrument, TSamplePattern(kSfInt16LE, 1, true, 44100));
  ASSERT_EQ(chunks.GetCount(), 1);
  auto const* smpl = static_cast<TAudioChunk const*>(chunks.GetFirst());
  ASSERT_EQ(smpl->Size, 36 + 24);
  // Copies a 32-bit field out of the chunk's bytes, which avoids reading through a pointer that
  // may not be aligned.
  auto field = [&](int at) {
    std::uint32_t v;
    std::memcpy(&v, smpl->Data + at, 4);
    return v;
  };
  // The sample period in nanoseconds, cut down to a whole number: 22675 for 44100 Hz.
  EXPECT_EQ(field(8), 1000000000u / 44100u);
  // A note of 60 with a detune of -10 cents is written as note 59 plus 90 cents, because the
  // fraction field cannot be negative. One cent is 2^32 / 100, cut down to 42949672.
  EXPECT_EQ(field(12), 59u);
  EXPECT_EQ(field(16), 90u * 42949672u);
  // The first loop record starts at 36, which puts its end at 48 and its play count at 56.
  EXPECT_EQ(field(28), 1u);
  EXPECT_EQ(field(48), 1u); // end 2, exclusive
  EXPECT_EQ(field(56), 0u);
}

TEST_F(RiffChunks, FactHoldsTheFramesWritten) {
  TAudioFile source{TSamplePattern()};
  source.ReadRiffChunks(Name(RiffData("sox-float.wav")), nullptr);
  std::string const path = Path("fact.wav");
  float const samples[5] = {0.5f, -0.5f, 0.25f, 0, 1};
  // The header expects 9 frames; 5 are written.
  std::int64_t size = 9;
  // The list passed in already holds a "fact" chunk from the source file. The count at byte 46
  // must nevertheless be that of the new file.
  std::unique_ptr<TAudioFile> file(CreateAudioFileWithHeader(
      Name(path), -1, kTypeWave, false, source, &source.Chunks, &size, nullptr));
  ASSERT_NE(file, nullptr);
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  file->DataFile->Write(samples, sizeof samples, false);
  // FinishHeader gets 20 bytes, and at 4 bytes a frame that makes 5. It replaces the 9 frames with
  // which the header was laid out.
  file->FinishHeader(sizeof samples);
  file.reset();
  Bytes const bytes = ReadBytes(path);
  // "fmt " of 18 bytes for float, then "fact" with 5.
  ASSERT_GE(bytes.size(), 50u);
  // Byte 16 is the low byte of the "fmt " size. Its body starts at 20 and ends at 38, where "fact"
  // follows with its id, its size at 42 and its value at 46.
  EXPECT_EQ(bytes[16], 18);
  EXPECT_EQ(std::string(bytes.begin() + 38, bytes.begin() + 42), "fact");
  EXPECT_EQ(bytes[46], 5);
  TAudioFile back{TSamplePattern()};
  back.ReadRiffChunks(Name(path), nullptr);
  EXPECT_EQ(back.Format.Code, kSfFloat32LE);
  EXPECT_EQ(back.FrameCount, 5);
}

TEST_F(RiffChunks, AFailedHeaderWriteLeavesNoFile) {
  TAudioFile source{TSamplePattern()};
  source.ReadRiffChunks(Name(RiffData("nested-list.wav")), nullptr);
  // Being static, the string can be read by the lambda below without a capture.
  static std::string failAt;
  // The ids stop the writing at different depths: the file header, the format, a kept list, a
  // chunk nested inside one, and the data header at the end.
  for (char const* id : {"RIFF", "fmt ", "LIST", "labl", "data"}) {
    SCOPED_TRACE(id);
    failAt = id;
    SetRiffWriteFault([](char const* chunk) { return failAt == chunk; });
    std::string const path = Path("failed.wav");
    std::int64_t size = 4;
    std::int32_t field = 0;
    EXPECT_EQ(RaisedText([&] {
                BuildWaveHeaderChunks(Name(path), source, &source.Chunks, &size, &field, nullptr,
                                      nullptr);
              }),
              Text(kTextRiffCannotWrite));
    // The partly written file must be gone after the error. This also lets each round use the same
    // path without deleting anything.
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

// A seeded pass of damaged variants of files with nested and kept chunks:
// each read either raises one of the system's exceptions or leaves samples,
// chunks and levels inside the file and the nesting bound.
TEST_F(RiffChunks, SeededDamageReadsWithinTheFileOrFailsCleanly) {
  std::vector<Bytes> seeds;
  for (char const* name : {"nested-list.wav", "smpl-two-loops.wav", "sndfile-list-after-data.wav",
                           "sox-24-extensible.wav", "list-depth-15.wav"})
    seeds.push_back(ReadBytes(RiffData(name)));
  // The fixed seed repeats the same damage on each run, so the round number in a failure message
  // is enough to find the case again.
  TRandomizer random(20261216);
  auto pick = [&](long lo, long hi) {
    // Both ends are included: Get is asked for hi - lo + 1 values, and pick(0, 5) below reaches
    // all six entries of its table.
    return lo + static_cast<long>(random.Get(static_cast<unsigned long>(hi - lo + 1)));
  };
  int opened = 0, refused = 0;
  for (int round = 0; round < 300; ++round) {
    // A copy is damaged, so the seed is intact when its turn comes again five rounds later.
    Bytes bytes = seeds[static_cast<std::size_t>(round) % seeds.size()];
    long const size = static_cast<long>(bytes.size());
    switch (pick(0, 3)) {
    case 0:
      bytes.resize(static_cast<std::size_t>(pick(0, size)));
      break;
    case 1:
      for (int i = 0, n = static_cast<int>(pick(1, 6)); i < n; ++i)
        bytes[static_cast<std::size_t>(pick(0, size - 1))] =
            static_cast<std::uint8_t>(pick(0, 255));
      break;
    case 2: { // a 32-bit field made huge, negative, zero or small
      // The offset is even, since chunks start on even positions, and the four bytes still fit:
      // for a size of 45 the last offset is 40.
      std::size_t const at = static_cast<std::size_t>(pick(0, (size - 4) / 2)) * 2;
      std::uint32_t const values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0, 1, 0xFFFFFFF8u};
      std::uint32_t const v = values[pick(0, 5)];
      std::memcpy(&bytes[at], &v, 4);
      break;
    }
    default: // a chunk of "LIST" wrapped around everything after "WAVE"
      for (int i = 0; i < 20; ++i) {
        // The size covers all that follows "WAVE" plus the 4 bytes of the list's own type. A file
        // of 100 bytes gives 92 and, being 112 bytes long after the insertion, 104 in the next
        // round. Each new list is put in front and so encloses those before it, while the size in
        // the RIFF header stays as it was.
        std::uint32_t const inner = static_cast<std::uint32_t>(bytes.size() - 12 + 4);
        Bytes const header = {'L',
                              'I',
                              'S',
                              'T',
                              std::uint8_t(inner),
                              std::uint8_t(inner >> 8),
                              std::uint8_t(inner >> 16),
                              std::uint8_t(inner >> 24),
                              'w',
                              'r',
                              'a',
                              'p'};
        bytes.insert(bytes.begin() + 12, header.begin(), header.end());
      }
      break;
    }
    std::string const path = Path("fuzz.wav");
    WriteBytes(path, bytes);
    TAudioFile file{TSamplePattern()};
    std::string const raised = RaisedText([&] { file.ReadRiffChunks(Name(path), nullptr); });
    if (!raised.empty()) {
      // "<other>" marks an exception that is not one of the system's own. A refused file must also
      // leave no chunks, and its other fields are not looked at.
      EXPECT_NE(raised, "<other>") << round;
      EXPECT_EQ(file.Chunks.GetCount(), 0) << round;
      ++refused;
      continue;
    }
    ++opened;
    // The frame count is widened before the multiplication, so that a huge count from a damaged
    // header cannot overflow and slip under the file size.
    std::int64_t const end = file.DataOffset + std::int64_t(file.FrameCount) * file.GetFrameSize();
    EXPECT_LE(end, static_cast<std::int64_t>(bytes.size())) << round;
    EXPECT_GE(file.FrameCount, 0) << round;
    for (TListElement* e = file.Chunks.GetFirst(); e != nullptr; e = e->GetNext()) {
      auto const* chunk = static_cast<TAudioChunk const*>(e);
      EXPECT_LE(chunk->Size, static_cast<std::int64_t>(bytes.size())) << round;
      EXPECT_GE(chunk->Reserved, 1) << round;
      EXPECT_LE(chunk->Reserved, kMaxRiffNesting) << round;
    }
  }
  // Both outcomes must occur, or one of the two sets of checks above would never have run.
  EXPECT_GT(opened, 0);
  EXPECT_GT(refused, 0);
}

// Files for the outside readers (peer-check.sh, run by ctest outside Wine):
// each line of manifest-riff.txt names a file with its rate, channels,
// frames, the bits and encoding soxi reports, and the chunks sndfile-info
// lists in order; the samples are in <file>.s32 as sox prints them.
TEST_F(RiffChunks, FilesForTheOutsideReaders) {
  char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR");
  if (dir == nullptr)
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_AUDIO_PEER_DIR)";
  std::string const folder = std::string("Z:") + dir;
  CreateDirectoryA(folder.c_str(), nullptr);
  TAudioFile kept{TSamplePattern()};
  kept.ReadRiffChunks(Name(RiffData("sndfile-list-after-data.wav")), nullptr);
  TAudioFile floatChunks{TSamplePattern()};
  floatChunks.ReadRiffChunks(Name(RiffData("sox-float.wav")), nullptr);
  // Moves the chunks over one by one. The next element is fetched first, because Append links e
  // into the other list, and each chunk is detached first so that just one list owns it.
  for (TListElement* e = kept.Chunks.GetFirst(); e != nullptr;) {
    TListElement* const next = e->GetNext();
    kept.Chunks.Detach(e);
    floatChunks.Chunks.Append(e);
    e = next;
  }
  TInstrumentInfo loops;
  loops.BaseNote = 64;
  loops.Loops[0].Begin = 10;
  loops.Loops[0].End = 100;
  loops.Loops[0].Count = 0;
  loops.Loops[1].Begin = 150;
  loops.Loops[1].End = 250;
  loops.Loops[1].Count = 2;
  // The order column names only top-level chunks, so the children of LIST do not appear. The 8-bit
  // file is written with the pad setting on and still expects no pad chunk.
  struct {
    char const* name;
    std::uint32_t code;
    int channels;
    int rate;
    bool pad;
    TDoubleList* chunks;
    TInstrumentInfo* instrument;
    char const* encoding;
    char const* order;
  } const files[] = {
      {"riff-8.wav", kSfUnsigned8, 1, 11025, true, nullptr, nullptr, "Unsigned", "fmt,data"},
      {"riff-16-pad.wav", kSfInt16LE, 2, 44100, true, nullptr, nullptr, "Signed", "fmt,PAD,data"},
      {"riff-24.wav", kSfInt24LE, 1, 48000, false, nullptr, nullptr, "Signed", "fmt,data"},
      {"riff-float-chunks.wav", kSfFloat32LE, 1, 8000, false, &floatChunks.Chunks, &loops,
       "Floating", "fmt,fact,LIST,smpl,data"},
  };
  // An odd number of frames gives odd data sizes in mono: 301 bytes at 8 bits and 903 at 24 bits,
  // so the outside readers also meet the pad byte.
  long const frames = 301;
  std::ofstream manifest((folder + "/manifest-riff.txt").c_str(), std::ios::binary);
  for (auto const& f : files) {
    AudioFileSettings().Pad = f.pad;
    TSamplePattern const pattern(f.code, f.channels, true, f.rate);
    int const bits = pattern.Format.BitDepth;
    auto source = [&](long frame, int channel) {
      // Spreads the values over the signed 24-bit range. The product passes 0x1000000 at frame 161
      // and wraps there, and the channel offset makes a swap of the two channels visible.
      std::int32_t const full =
          static_cast<std::int32_t>((frame * 104729 + channel * 7919) % 0x1000000) - 0x800000;
      // Clears the bits the format cannot store, so that the expected samples are exact: 16 bits
      // drop the low 8, 8 bits drop the low 16, and 24 bits or float drop none.
      return full & ~((1 << (24 - (bits > 24 ? 24 : bits))) - 1);
    };
    std::string const path = folder + "\\" + f.name;
    ASSERT_TRUE(
        MakeAudioFile(path, kTypeWave, pattern, frames, source, f.pad, f.chunks, f.instrument))
        << f.name;
    Bytes expected;
    for (long i = 0; i < frames; ++i)
      for (int c = 0; c < f.channels; ++c) {
        // The 24-bit value is moved to the top of 32 bits and then written lowest byte first.
        std::uint32_t const v = static_cast<std::uint32_t>(source(i, c) * 256);
        for (int k = 0; k < 4; ++k)
          expected.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
      }
    WriteBytes(path + ".s32", expected);
    // A float file is listed with 32 bits whatever the pattern gives as its depth, as that is the
    // value soxi reports.
    manifest << f.name << " " << f.rate << " " << f.channels << " " << frames << " "
             << (f.code == kSfFloat32LE ? 32 : bits) << " " << f.encoding << " " << f.order << "\n";
  }
}

TEST_F(RiffChunks, ChunkIdsAsText) {
  // The id is read from its lowest byte upwards: 0x66, 0x6D, 0x74, 0x20 spell "fmt ". In the
  // second one the lowest byte is 0x01, which cannot be printed and becomes a question mark.
  EXPECT_EQ(ChunkIdToString(0x20746D66), "fmt ");
  EXPECT_EQ(ChunkIdToString(0x61746101), "?ata");
  WAVEFORMATEX format{};
  struct {
    int tag;
    int bits;
    bool plain;
  } const cases[] = {{1, 8, true},  {1, 20, true},  {1, 12, false},
                     {3, 32, true}, {3, 64, false}, {2, 4, false}};
  // Tag 1 is integer PCM, tag 3 is float and tag 2 is ADPCM. 20 bits count as plain but 12 do not,
  // and float is plain with 32 bits but not with 64.
  for (auto const& c : cases) {
    format.wFormatTag = static_cast<WORD>(c.tag);
    format.wBitsPerSample = static_cast<WORD>(c.bits);
    EXPECT_EQ(IsPlainPcmFormat(&format), c.plain) << c.tag << " " << c.bits;
  }
}

} // namespace
