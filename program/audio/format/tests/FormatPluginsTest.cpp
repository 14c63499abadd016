/*
 * Tests the plug-in formats through the registry, the descriptors' callbacks, and the general
 * audio opener and writer. Small builders make PARIS and Sound Designer II files in memory; the
 * tests write them to the scratch folder, read their parameters, and open or decode them. Writer
 * tests go the other way and check the bytes on disk before or after reopening. Seeded noise and
 * prepared damaged files cover refusal. Sizes are worked out by hand in the expectations, so a
 * change to a builder or to a group size moves many numbers at once.
 */
#include "program/audio/format/FormatPlugins.h"

#include "foundation/files/TFile.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/ParisFile.h"
#include "program/audio/format/TAudioFileWriter.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

using namespace AudioTest;

// The built-in plug-ins' filters in their order.
char const* const kPluginFilterList = "|{zqx}Zqx Lossless Audio (*.zqx)|*.zqx"
                                      "|{sd2}Sound Designer II (*.sd2)|*.sd2"
                                      "|{paf}Ensoniq Paris (*.paf)|*.paf";

// The helpers are static because they use no fixture state; paths, recorded warnings and cleanup
// come from the base class.
class FormatPlugins : public TAudioFilesTest {
protected:
  // A PARIS header: magic, version, byte-order word, rate, format, channels,
  // each in the magic's byte order except the byte-order word's zero test.
  static Bytes Header(char const* magic, std::uint32_t order, std::uint32_t rate,
                      std::uint32_t format, std::uint32_t channels, std::size_t dataBytes) {
    // Sample data starts at byte 2048. The version word at byte 4 stays zero, as do the data bytes
    // unless a test fills them.
    Bytes b(2048 + dataBytes, 0);
    std::memcpy(b.data(), magic, 4);
    // The magic alone picks the byte order of the words. The order word is a separate argument, so
    // the noise test can make the two disagree.
    bool const big = std::strcmp(magic, " paf") == 0;
    auto put = [&](std::size_t at, std::uint32_t v) {
      big ? WriteBE32(&b[at], v) : WriteLE32(&b[at], v);
    };
    put(8, order);
    put(12, rate);
    put(16, format);
    put(20, channels);
    return b;
  }
  static int ReadInfo(std::string const& path, TFormatParameterBlock& block) {
    // Clearing the block first keeps values of an earlier call from passing for the result of this
    // one.
    std::memset(&block, 0, sizeof block);
    return ReadPluginInfo(*FindPluginByType(kTypeParis), Name(path), block);
  }
};

TEST_F(FormatPlugins, ParisIsRegisteredWithItsFilterAndRules) {
  TFileInputOutputPlugin const* paris = FindPluginByType(kTypeParis);
  ASSERT_NE(nullptr, paris);
  EXPECT_EQ(paris, FindPluginByName("paf"));
  EXPECT_STREQ("{paf}Ensoniq Paris (*.paf)|*.paf", paris->FilterText.c_str());
  EXPECT_EQ(0x8Bu, paris->Descriptor.Flags);
  // Both lists are compared as whole strings, so the order of the built-in plug-ins matters as
  // well as their texts.
  EXPECT_STREQ(kPluginFilterList, PluginFilters(false).c_str());
  EXPECT_STREQ(kPluginFilterList, PluginFilters(true).c_str());
  // Reading in place goes by plug-in and depth together: PARIS does so at 16 bits, but its 24-bit
  // data has to be unpacked from groups first.
  EXPECT_TRUE(PluginReadsInPlace(FindPluginByType(kTypeSd2), 16));
  EXPECT_TRUE(PluginReadsInPlace(FindPluginByType(kTypeSd2), 24));
  EXPECT_FALSE(PluginReadsInPlace(FindPluginByType(kTypeLossless), 16));
  EXPECT_TRUE(PluginReadsInPlace(paris, 16));
  EXPECT_FALSE(PluginReadsInPlace(paris, 24));
  struct {
    int depth;
    bool supported;
  } const depths[] = {{8, false}, {16, true}, {20, true}, {24, true}, {-32, false}, {32, false}};
  for (auto const& d : depths)
    EXPECT_EQ(d.supported, PluginSupportsDepth(paris, d.depth)) << d.depth;
  TPluginHostRecord const& host = PluginHostRecord();
  EXPECT_STREQ("Orvelle", host.Name);
  EXPECT_EQ(1, host.One);
}

// Describes two plug-ins, at index 0 and 1, and ends the listing by answering 0 for index 2. The
// extension lists use both separators, and the second ends with one, to show that no empty
// extension comes out of it.
int TwoPluginEntry(int index, TPluginHostRecord const*, TPluginDescriptor* d) {
  if (index > 1)
    return 0;
  std::strcpy(d->ShortName, index == 0 ? "tst" : "tsu");
  std::strcpy(d->LongName, "Test");
  std::strcpy(d->Extensions, index == 0 ? "ta;tb" : "tc|td|");
  d->TypeCode = 90 + index;
  return 1; // neither readable nor writable: the filters stay as they are
}

TEST_F(FormatPlugins, EntryIsAskedForEveryIndexUntilItAnswersZero) {
  // The count is taken first so that the new entries can be found behind whatever is registered
  // already.
  int const before = PluginCount();
  EXPECT_EQ(2, RegisterFormatPlugin(&TwoPluginEntry, nullptr));
  ASSERT_EQ(before + 2, PluginCount());
  EXPECT_STREQ("{tst}Test (*.ta;*.tb)|*.ta;*.tb", PluginAt(before)->FilterText.c_str());
  EXPECT_STREQ("{tsu}Test (*.tc;*.td)|*.tc;*.td", PluginAt(before + 1)->FilterText.c_str());
  EXPECT_EQ(PluginAt(before + 1), FindPluginByType(91));
  EXPECT_STREQ(kPluginFilterList, PluginFilters(false).c_str());
}

TEST_F(FormatPlugins, ProbeBeatsTheRawExtensionButNotTheMagicsOfOtherTypes) {
  WriteBytes(Path("p.raw"), Header("fap ", 1, 44100, 0, 1, 40));
  TFileInputOutputPlugin const* plugin = nullptr;
  EXPECT_EQ(kTypeParis, DetectAudioFileType(Name(Path("p.raw")), &plugin, nullptr));
  EXPECT_EQ(FindPluginByType(kTypeParis), plugin);
  // The same header with its magic overwritten by RIFF: the content decides against the .paf name,
  // and the plug-in pointer left from the first detection must come back null.
  Bytes riff = Header("fap ", 1, 44100, 0, 1, 40);
  std::memcpy(riff.data(), "RIFF", 4);
  WriteBytes(Path("r.paf"), riff);
  EXPECT_EQ(kTypeWave, DetectAudioFileType(Name(Path("r.paf")), &plugin, nullptr));
  EXPECT_EQ(nullptr, plugin);
}

TEST_F(FormatPlugins, BigEndianParis16BitStereoReadsInPlaceAtByte2048) {
  // 400 data bytes at 2 channels of 2 bytes are 100 frames.
  Bytes b = Header(" paf", 0, 44100, 0, 2, 400);
  WriteBE16(&b[2048], 0x1234);
  WriteBytes(Path("be.paf"), b);
  TOpenAudioRequest request;
  request.Name = Name(Path("be.paf"));
  TAudioFile* file = OpenAudioFile(request);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(kTypeParis, file->TypeCode);
  EXPECT_EQ(kSfInt16BE, file->Format.Code);
  EXPECT_EQ(2, file->GetChannelCount());
  EXPECT_EQ(44100, file->SampleRate);
  EXPECT_EQ(2048, file->DataOffset);
  EXPECT_EQ(100, file->GetFrameCount());
  file->DetachOwner();
  CloseReleasedAudioFiles();
}

TEST_F(FormatPlugins, ParisHeaderFormatWordAndSizes) {
  TFormatParameterBlock block;
  // The format word 0x00010000 still reads as 16 bits, and 10 mono bytes make 5 frames.
  WriteBytes(Path("a.paf"), Header("fap ", 1, 48000, 0x00010000, 1, 10));
  ASSERT_EQ(0, ReadInfo(Path("a.paf"), block));
  EXPECT_EQ(16, block.BitDepth);
  EXPECT_EQ(5, block.Frames);
  // Packed 24-bit data comes in groups of 10 frames, 32 bytes per channel. In stereo a group takes
  // 64 bytes, so 640 bytes are 10 groups or 100 frames.
  WriteBytes(Path("b.paf"), Header("fap ", 1, 48000, 1, 2, 640));
  ASSERT_EQ(0, ReadInfo(Path("b.paf"), block));
  EXPECT_EQ(24, block.BitDepth);
  EXPECT_EQ(100, block.Frames);
  EXPECT_EQ(2048, block.DataOffset);
  EXPECT_EQ(640, block.DataBytes);
  // An unknown format word is refused on both routes: the plug-in answers -1, while the header
  // reader raises a text.
  WriteBytes(Path("c.paf"), Header("fap ", 1, 48000, 2, 1, 10));
  EXPECT_EQ(-1, ReadInfo(Path("c.paf"), block));
  TAudioFile file{TSamplePattern()};
  TFile in(Name(Path("c.paf")), TFile::OF_Read);
  EXPECT_EQ(Text(836), RaisedText([&] { ReadParisHeader(file, in, nullptr, -1); }));
}

TEST_F(FormatPlugins, BadParisHeadersAreRefusedAndNoiseNeverCrashes) {
  struct {
    char const* why;
    Bytes bytes;
  } const bad[] = {{"three channels", Header("fap ", 1, 44100, 0, 3, 10)},
                   {"no channels", Header("fap ", 1, 44100, 0, 0, 10)},
                   {"rate 0", Header("fap ", 1, 0, 0, 1, 10)},
                   {"negative rate", Header(" paf", 0, 0x80000000u, 0, 1, 10)},
                   {"short", Bytes{'f', 'a', 'p', ' ', 0, 0, 0, 0}}};
  // One file name is reused for the cases, so the label in the failure message tells which header
  // was accepted.
  for (auto const& b : bad) {
    WriteBytes(Path("bad.paf"), b.bytes);
    TFormatParameterBlock block;
    EXPECT_EQ(-1, ReadInfo(Path("bad.paf"), block)) << b.why;
  }
  // A header that is good except for a nonzero version word must be refused too.
  Bytes version = Header("fap ", 1, 44100, 0, 1, 10);
  version[4] = 1;
  WriteBytes(Path("bad.paf"), version);
  TFormatParameterBlock block;
  EXPECT_EQ(-1, ReadInfo(Path("bad.paf"), block));
  // Seeded noise over the header words and the data: read info answers, and
  // a reader over what it accepted delivers whole groups within the file.
  std::mt19937 random(63);
  TPluginDescriptor const& d = FindPluginByType(kTypeParis)->Descriptor;
  for (int round = 0; round < 200; ++round) {
    Bytes b = Header(round % 2 ? " paf" : "fap ", random() % 2, random() % 200000, random() % 3,
                     random() % 4, random() % 700);
    // Up to six bytes within the first 24 are altered, which reaches the magic, the version and
    // the words after it.
    for (int i = 0; i < 6; ++i)
      b[random() % 24] ^= static_cast<std::uint8_t>(random());
    WriteBytes(Path("n.paf"), b);
    int const answer = ReadInfo(Path("n.paf"), block);
    ASSERT_TRUE(answer == 0 || answer == -1);
    TFile in(Name(Path("n.paf")), TFile::OF_Read);
    // The reader is asked for even when read info has refused the file; a null reader is then a
    // valid answer and ends the round.
    void* reader = d.OpenRead(&in, &block);
    if (reader == nullptr)
      continue;
    // Room for 640 frames of 2 channels at 3 bytes, the largest request made below, and 64 bytes
    // to spare.
    std::vector<std::uint8_t> out(640 * 2 * 3 + 64);
    std::int64_t total = 0;
    // Reading goes on until a call delivers nothing, and the sum must match the frame count that
    // read info gave.
    for (std::int32_t got; (got = d.ReadFrames(reader, out.data(), 640, nullptr)) > 0;)
      total += got;
    EXPECT_EQ(block.Frames, total);
    EXPECT_EQ(0, d.CloseReader(reader));
  }
}

TEST_F(FormatPlugins, Paris24BitWriterPacksWholeGroupsAndTheReaderUnpacksThem) {
  TAudioWriterParams p;
  p.SourcePattern = TSamplePattern(kSfInt24LE, 1, true, 44100);
  p.FilePattern = p.SourcePattern;
  p.Target = Name(Path("w.paf"));
  // The target is a raw file, so what lands on disk is what the plug-in itself writes, its header
  // included.
  p.Format = TAudioFileFormat(kTypeRaw);
  p.MakePeaks = false;
  TPluginDescriptor const& d = FindPluginByType(kTypeParis)->Descriptor;
  std::vector<std::int32_t> samples(25);
  // Odd indexes are moved below zero, so both signs go through the packing: index 0 gives 0x10101
  // and index 1 gives 0x20202 - 0x800000.
  for (int i = 0; i < 25; ++i)
    samples[std::size_t(i)] = (i + 1) * 0x10101 - (i % 2 ? 0x800000 : 0);
  {
    TAudioFileWriter writer(p);
    TFormatParameterBlock block{};
    block.Channels = 1;
    block.SampleRate = 44100;
    block.BitDepth = 24;
    void* context = d.OpenWrite(&writer, &block);
    ASSERT_NE(nullptr, context);
    std::int32_t consumed = -1;
    ASSERT_EQ(0, d.WriteFrames(context, samples.data(), 25, &consumed, nullptr));
    // Of 25 samples two whole groups of ten are taken. The caller has to hand the other 5 over
    // again, which the next call does from index 20.
    EXPECT_EQ(20, consumed);
    ASSERT_EQ(0, d.WriteFrames(context, samples.data() + 20, 5, nullptr, nullptr));
    // The last 5 samples do not fill a group, so the fill shows up in the file by the close.
    EXPECT_EQ(0, d.CloseWriter(context, 25));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const bytes = ReadBytes(Path("w.paf"));
  // 25 mono samples need 3 groups of 32 bytes, 96 in all.
  ASSERT_EQ(2048u + 96u, bytes.size());
  EXPECT_EQ(0, std::memcmp(bytes.data(), "fap ", 4));
  EXPECT_EQ(1u, ReadLE32(&bytes[16]));
  // The third group starts 64 bytes into the data, and its 5 real samples take 15 bytes.
  for (std::size_t i = 2048 + 64 + 15; i < bytes.size(); ++i)
    ASSERT_EQ(0, bytes[i]) << i; // five zero samples and the pad
  TFormatParameterBlock block;
  ASSERT_EQ(0, ReadInfo(Path("w.paf"), block));
  // The file does not tell fill from samples, so 3 groups read back as 30 frames, not 25.
  EXPECT_EQ(30, block.Frames);
  TFile in(Name(Path("w.paf")), TFile::OF_Read);
  void* reader = d.OpenRead(&in, &block);
  ASSERT_NE(nullptr, reader);
  std::vector<std::uint8_t> out(30 * 3);
  double progress = 0;
  ASSERT_EQ(30, d.ReadFrames(reader, out.data(), 30, &progress));
  EXPECT_EQ(1.0, progress);
  for (int i = 0; i < 30; ++i) {
    // Three little-endian bytes make one sample. The expected value is cut to 24 bits because the
    // sign bits above them are not stored.
    std::uint32_t const v = out[std::size_t(i) * 3] | (out[std::size_t(i) * 3 + 1] << 8) |
                            (out[std::size_t(i) * 3 + 2] << 16);
    EXPECT_EQ(i < 25 ? static_cast<std::uint32_t>(samples[std::size_t(i)]) & 0xFFFFFF : 0u, v) << i;
  }
  d.CloseReader(reader);
}

TEST_F(FormatPlugins, WriterMakesParis16BitFilesInBothByteOrdersThatReopen) {
  // The byte order of the file pattern picks the magic, so the same samples are written once in
  // each order under the same name.
  for (std::uint32_t code : {kSfInt16LE, kSfInt16BE}) {
    TAudioWriterParams p;
    p.SourcePattern = TSamplePattern(kSfFloat32LE, 2, false, 32000);
    p.FilePattern = TSamplePattern(code, 2, true, 32000);
    p.Target = Name(Path("s.paf"));
    p.Format = TAudioFileFormat(kTypeParis);
    TAudioFile* file = nullptr;
    {
      TAudioFileWriter writer(p);
      std::vector<float> left(33, 0.5f), right(33, -0.25f);
      float const* c[] = {left.data(), right.data()};
      ASSERT_TRUE(writer.WriteSamples(c, 33, -1));
      file = CloseAndReopen(writer);
    }
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(kTypeParis, file->TypeCode);
    EXPECT_EQ(code, file->Format.Code);
    EXPECT_EQ(33, file->GetFrameCount());
    Bytes const bytes = ReadBytes(Path("s.paf"));
    // 33 stereo frames of 16 bits take 4 bytes each after the 2048-byte header.
    ASSERT_EQ(2048u + 33u * 4u, bytes.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), code == kSfInt16BE ? " paf" : "fap ", 4));
    std::uint16_t const first =
        code == kSfInt16BE ? ReadBE16(&bytes[2048]) : ReadLE16(&bytes[2048]);
    // The left channel's 0.5 becomes 0.5 * 32768 = 0x4000, once read in the file's own order.
    EXPECT_EQ(0x4000, first);
    file->DetachOwner();
    CloseReleasedAudioFiles();
  }
}

} // namespace

namespace {

using namespace AudioTest;

TEST_F(FormatPlugins, Paris24BitFileWrittenByTheWriterReopensDecodedAsWholeGroups) {
  TAudioWriterParams p;
  p.SourcePattern = TSamplePattern(kSfFloat32LE, 2, false, 44100);
  p.FilePattern = TSamplePattern(kSfInt24LE, 2, true, 44100);
  p.Target = Name(Path("d.paf"));
  p.Format = TAudioFileFormat(kTypeParis);
  std::vector<float> left(2500), right(2500);
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = static_cast<float>(i % 200) / 256.0f - 0.4f;
    right[i] = -left[i] / 2;
  }
  TAudioFile* file = nullptr;
  {
    TAudioFileWriter writer(p);
    float const* c[] = {left.data(), right.data()};
    // 2495 frames are 5 short of 250 groups, although the buffers hold 2500, so the last group
    // must be completed by the writing side.
    ASSERT_TRUE(writer.WriteSamples(c, 2495, -1));
    file = CloseAndReopen(writer);
  }
  Bytes const paris = ReadBytes(Path("d.paf"));
  // 250 stereo groups of 64 bytes follow the header.
  EXPECT_EQ(2048u + 250u * 64u, paris.size());
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(2500, file->GetFrameCount());
  EXPECT_EQ(kSfInt24LE, file->Format.Code);
  EXPECT_EQ(kTypeParis, file->FileFormat.TypeCode);
  // The grouped samples are decoded into a temporary file, yet FileFormat still names PARIS as the
  // type.
  EXPECT_EQ(1, file->Temporary);
  Bytes const wav = ReadBytes(PathOf(*file));
  // The last written frame, 2494, at 2 channels of 3 bytes; the 12 bytes checked next cover it and
  // the first fill frame.
  std::size_t const at = std::size_t(file->DataOffset) + 2494 * 6;
  ASSERT_LE(at + 12, wav.size());
  // The shifts up and down by 8 extend the sign, which matters here: sample 2494 is 94/256 - 0.4,
  // about -0.033.
  std::int32_t const l =
      static_cast<std::int32_t>((wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16) << 8) >> 8;
  EXPECT_EQ(static_cast<std::int32_t>(left[2494] * 8388608.0f), l);
  EXPECT_EQ(0, wav[at + 6] | wav[at + 7] | wav[at + 8]); // the group's fill
  file->DetachOwner();
  CloseReleasedAudioFiles();
}

} // namespace

namespace {

using namespace AudioTest;

// A MacBinary Sound Designer II file: header, data fork, zeros to the next
// multiple of 128, a resource fork with the "STR " resources given.
Bytes Sd2File(std::size_t dataBytes, std::vector<std::pair<int, std::string>> const& strings,
              char const* typeCreator = "Sd2fSd2a") {
  // The 128-byte header carries the type and creator at byte 65 and the length of the data fork at
  // byte 83. The other fields stay zero, the resource fork's length among them.
  Bytes b(128, 0);
  std::memcpy(&b[65], typeCreator, 8);
  WriteBE32(&b[83], static_cast<std::uint32_t>(dataBytes));
  for (std::size_t i = 0; i < dataBytes; ++i)
    b.push_back(static_cast<std::uint8_t>(i));
  // With 40 data bytes the file stands at 168 and is filled to 256, where the resource fork
  // starts.
  while (b.size() % 128 != 0)
    b.push_back(0);
  std::size_t const fork = b.size();
  Bytes data;
  Bytes refs;
  // Each string adds a 12-byte reference, with the id first and a three-byte offset into the data
  // at byte 5, and a data entry of a four-byte length, a count byte and the text. "2" thus becomes
  // 00 00 00 02 01 32, 6 bytes.
  for (auto const& s : strings) {
    std::size_t const at = data.size();
    Bytes r(12, 0);
    WriteBE16(&r[0], static_cast<std::uint16_t>(s.first));
    r[5] = static_cast<std::uint8_t>(at >> 16);
    r[6] = static_cast<std::uint8_t>(at >> 8);
    r[7] = static_cast<std::uint8_t>(at);
    refs.insert(refs.end(), r.begin(), r.end());
    Bytes len(4, 0);
    WriteBE32(len.data(), static_cast<std::uint32_t>(s.second.size() + 1));
    data.insert(data.end(), len.begin(), len.end());
    data.push_back(static_cast<std::uint8_t>(s.second.size()));
    data.insert(data.end(), s.second.begin(), s.second.end());
  }
  // The fork's header gives the start of its data, 16, and of its map, right after the data; the
  // two lengths that follow are left zero.
  Bytes forkBytes(16, 0);
  WriteBE32(&forkBytes[0], 16);
  WriteBE32(&forkBytes[4], static_cast<std::uint32_t>(16 + data.size()));
  forkBytes.insert(forkBytes.end(), data.begin(), data.end());
  Bytes map(30, 0);
  WriteBE16(&map[24], 28); // the type list at map + 28, its count word first
  WriteBE16(&map[28], 0);  // one type
  Bytes type(8, 0);
  std::memcpy(type.data(), "STR ", 4);
  // Resource counts are stored less one, so three strings give 2; the list passed in must not be
  // empty.
  WriteBE16(&type[4], static_cast<std::uint16_t>(strings.size() - 1));
  WriteBE16(&type[6], 10); // after the count word and this entry
  map.insert(map.end(), type.begin(), type.end());
  map.insert(map.end(), refs.begin(), refs.end());
  forkBytes.insert(forkBytes.end(), map.begin(), map.end());
  b.insert(b.end(), forkBytes.begin(), forkBytes.end());
  (void)fork;
  return b;
}

TEST_F(FormatPlugins, Sd2InfoFromTheStringResourcesAndInPlaceOpening) {
  // The creator differs from the usual one, which shows that detection does not depend on it.
  // String 1000 holds the bytes per sample, 1001 the rate and 1002 the channels, so 40 bytes at 2
  // x 2 are 10 frames.
  WriteBytes(Path("s.sd2"),
             Sd2File(40, {{1000, "2"}, {1001, "44100.000000"}, {1002, "2"}}, "Sd2fSxyz"));
  TFileInputOutputPlugin const* plugin = nullptr;
  ASSERT_EQ(kTypeSd2, DetectAudioFileType(Name(Path("s.sd2")), &plugin, nullptr));
  TFormatParameterBlock block{};
  ASSERT_EQ(0, ReadPluginInfo(*plugin, Name(Path("s.sd2")), block));
  EXPECT_EQ(16, block.BitDepth);
  EXPECT_EQ(44100, block.SampleRate);
  EXPECT_EQ(2, block.Channels);
  EXPECT_EQ(10, block.Frames);
  EXPECT_EQ(128, block.DataOffset);
  TOpenAudioRequest request;
  request.Name = Name(Path("s.sd2"));
  TAudioFile* file = OpenAudioFile(request);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(kSfInt16BE, file->Format.Code);
  EXPECT_EQ(10, file->GetFrameCount());
  EXPECT_EQ(kTypeSd2, file->TypeCode);
  file->DetachOwner();
  CloseReleasedAudioFiles();
}

TEST_F(FormatPlugins, Sd2ReadInfoRefusesWhatItCannotHoldAndNoiseNeverCrashes) {
  struct {
    char const* why;
    Bytes bytes;
  } const bad[] = {
      {"no 1002", Sd2File(40, {{1000, "2"}, {1001, "44100"}})},
      {"no channels", Sd2File(40, {{1000, "2"}, {1001, "44100"}, {1002, "0"}})},
      {"three channels", Sd2File(40, {{1000, "2"}, {1001, "44100"}, {1002, "3"}})},
      {"no sample size", Sd2File(40, {{1000, "0"}, {1001, "44100"}, {1002, "1"}})},
      {"five bytes", Sd2File(40, {{1000, "5"}, {1001, "44100"}, {1002, "1"}})},
      {"long string", Sd2File(40, {{1000, "2"}, {1001, std::string(101, '4')}, {1002, "1"}})},
      {"short file", Bytes(100, 0)},
  };
  TFileInputOutputPlugin const& sd2 = *FindPluginByType(kTypeSd2);
  // Each case breaks one thing in an otherwise readable file, apart from the last, which is
  // shorter than the 128-byte header.
  for (auto const& b : bad) {
    WriteBytes(Path("bad.sd2"), b.bytes);
    TFormatParameterBlock block{};
    EXPECT_EQ(-1, ReadPluginInfo(sd2, Name(Path("bad.sd2")), block)) << b.why;
  }
  Bytes beyond = Sd2File(40, {{1000, "2"}, {1001, "44100"}, {1002, "2"}});
  WriteBE32(&beyond[83], 0x7FFFFF00); // the fork would lie far past the end
  WriteBytes(Path("bad.sd2"), beyond);
  TFormatParameterBlock block{};
  EXPECT_EQ(-1, ReadPluginInfo(sd2, Name(Path("bad.sd2")), block));
  std::mt19937 random(12);
  // The noise starts from a good 24-bit mono file, so many rounds get past the first checks and
  // reach the fork.
  Bytes const good = Sd2File(40, {{1000, "3"}, {1001, "48000"}, {1002, "1"}});
  for (int round = 0; round < 300; ++round) {
    Bytes b = good;
    for (int i = 0; i < 4; ++i)
      b[random() % b.size()] = static_cast<std::uint8_t>(random());
    // Every third round also cuts the file at a random length, possibly to nothing.
    if (round % 3 == 0)
      b.resize(random() % b.size());
    WriteBytes(Path("n.sd2"), b);
    int const answer = ReadPluginInfo(sd2, Name(Path("n.sd2")), block);
    ASSERT_TRUE(answer == 0 || answer == -1);
    // Accepting a damaged file is allowed, but then the channels must be 1 or 2 and the data no
    // longer than the file itself.
    if (answer == 0) {
      ASSERT_GE(block.Channels, 1);
      ASSERT_LE(block.Channels, 2);
      ASSERT_LE(block.DataBytes, static_cast<std::int64_t>(b.size()));
    }
  }
}

} // namespace

namespace {

using namespace AudioTest;

// The raw writes the writer makes, as its seam sees them.
struct TRawWrite {
  std::int64_t Position;
  std::int32_t Size;
  std::int32_t Granularity;
};
// The seam takes a plain function, which cannot carry an object, so the writes are collected in a
// global list.
std::vector<TRawWrite> g_rawWrites;
void RecordRawWrite(std::int64_t position, std::int32_t size, std::int32_t granularity) {
  g_rawWrites.push_back({position, size, granularity});
}

// Records the raw writes while it lives; each must keep the granularity.
class TRawWriteRecorder {
public:
  // The earlier seam is kept and put back by the destructor, so recorders must end in the reverse
  // order of their start.
  TRawWriteRecorder() : Old(SetRawWriteSeam(&RecordRawWrite)) { g_rawWrites.clear(); }
  ~TRawWriteRecorder() { SetRawWriteSeam(Old); }
  // The minimum count keeps the check from passing merely because no raw write was seen. Position
  // and size must both be multiples of the granularity that the write reports.
  void ExpectAligned(std::size_t atLeast) const {
    EXPECT_GE(g_rawWrites.size(), atLeast);
    for (TRawWrite const& w : g_rawWrites) {
      EXPECT_GT(w.Granularity, 0);
      EXPECT_EQ(0, w.Position % w.Granularity) << w.Position;
      EXPECT_EQ(0, w.Size % w.Granularity) << w.Size;
    }
  }

private:
  TRawWriteSeam Old;
};

TEST_F(FormatPlugins, WriterMakesSd2FilesWithTheirForksThatReopenInPlace) {
  TRawWriteRecorder recorder;
  TAudioWriterParams p;
  p.SourcePattern = TSamplePattern(kSfFloat32LE, 2, false, 44100);
  p.FilePattern = TSamplePattern(kSfInt16LE, 2, true, 44100);
  p.Target = Name(Path("take.sd2"));
  p.Format = TAudioFileFormat(kTypeSd2);
  TAudioFile* file = nullptr;
  {
    TAudioFileWriter writer(p);
    std::vector<float> left(10, 0.5f), right(10, -0.5f);
    float const* c[] = {left.data(), right.data()};
    ASSERT_TRUE(writer.WriteSamples(c, 10, -1));
    file = CloseAndReopen(writer);
  }
  Bytes const b = ReadBytes(Path("take.sd2"));
  // The 128-byte header and 40 data bytes are filled to 256; the fork of 0x18C = 396 bytes is
  // filled to 512.
  ASSERT_EQ(256u + 512u, b.size());
  // The file name is stored with its length in front, and "take.sd2" has 8 characters.
  EXPECT_EQ(8, b[1]);
  EXPECT_EQ(0, std::memcmp(&b[2], "take.sd2", 8));
  EXPECT_EQ(0, std::memcmp(&b[65], "Sd2fSd2a", 8));
  EXPECT_EQ(40u, ReadBE32(&b[83]));
  EXPECT_EQ(0x18Cu, ReadBE32(&b[87]));
  // The pattern asked for little-endian samples, but the file holds big-endian ones: 0.5 is 0x4000
  // and -0.5 is 0xC000.
  EXPECT_EQ(0x4000, ReadBE16(&b[128]));
  EXPECT_EQ(0xC000, ReadBE16(&b[130]));
  for (std::size_t i = 168; i < 256; ++i)
    ASSERT_EQ(0, b[i]) << i;
  EXPECT_EQ(0x100u, ReadBE32(&b[256]));
  // The fork's data starts 0x100 into it. The first string resource takes 6 bytes, and the rate's
  // text follows its own four-byte length and count byte, hence 6 + 5.
  EXPECT_EQ(0, std::memcmp(&b[256 + 0x100 + 6 + 5], "44100.000000", 12));
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(kTypeSd2, file->TypeCode);
  EXPECT_EQ(kSfInt16BE, file->Format.Code);
  EXPECT_EQ(10, file->GetFrameCount());
  EXPECT_EQ(128, file->DataOffset);
  file->DetachOwner();
  CloseReleasedAudioFiles();
  // The header at the open and the header and fork at the close.
  recorder.ExpectAligned(2);
}

TEST_F(FormatPlugins, AlignedRawWritesKeepTheSamplesAroundTheSd2HeaderAndFork) {
  TRawWriteRecorder recorder;
  TAudioWriterParams p;
  p.SourcePattern = TSamplePattern(kSfFloat32LE, 1, false, 44100);
  p.FilePattern = TSamplePattern(kSfInt16LE, 1, true, 44100);
  p.Target = Name(Path("long.sd2"));
  p.Format = TAudioFileFormat(kTypeSd2);
  p.Mode = 104;
  // An odd count, so that neither the samples nor the fork end on a round position by chance.
  long const frames = 40001;
  std::vector<float> samples(static_cast<std::size_t>(frames));
  // Steps of 1/1024 are exact in a float and become multiples of 32 at 16 bits, so the comparison
  // below needs no tolerance. Sample 0 is -500/1024, or -16000.
  for (long i = 0; i < frames; ++i)
    samples[std::size_t(i)] = static_cast<float>((i % 1000) - 500) / 1024.0f;
  {
    TAudioFileWriter writer(p);
    float const* c[] = {samples.data()};
    ASSERT_TRUE(writer.WriteSamples(c, frames, -1));
    ASSERT_TRUE(writer.Close(true, nullptr));
  }
  Bytes const b = ReadBytes(Path("long.sd2"));
  // 128 + 80002 = 80130 bytes are rounded up to the next multiple of 128, which is 80256.
  std::size_t const fork = (128 + std::size_t(frames) * 2 + 127) / 128 * 128;
  ASSERT_EQ(fork + 512, b.size());
  EXPECT_EQ(std::uint32_t(frames) * 2, ReadBE32(&b[83]));
  // The indexes reach from the first sample, beside the header, to the last, beside the fork,
  // where an aligned write could overwrite its neighbours.
  for (long i : {0L, 1000L, 2047L, 30000L, frames - 1})
    EXPECT_EQ(static_cast<std::int16_t>(samples[std::size_t(i)] * 32768.0f),
              static_cast<std::int16_t>(ReadBE16(&b[128 + std::size_t(i) * 2])))
        << i;
  EXPECT_EQ(0x100u, ReadBE32(&b[fork]));
  recorder.ExpectAligned(3);
}

} // namespace

namespace {

using namespace AudioTest;

TEST_F(FormatPlugins, DamagedPluginFilesAreRefused) {
  // Read info refuses the file (-1), or accepts it (0) and the decoding
  // fails; either way the file does not open.
  struct {
    char const* file;
    int type;
    int info;
  } const files[] = {
      {"paris-version.paf", kTypeParis, -1},        {"paris-format-2.paf", kTypeParis, -1},
      {"paris-three-channels.paf", kTypeParis, -1}, {"paris-rate-zero.paf", kTypeParis, -1},
      {"paris-short.paf", kTypeParis, -1},          {"sd2-no-1002.sd2", kTypeSd2, -1},
      {"sd2-zero-channels.sd2", kTypeSd2, -1},      {"sd2-five-bytes.sd2", kTypeSd2, -1},
      {"sd2-long-string.sd2", kTypeSd2, -1},        {"sd2-fork-beyond.sd2", kTypeSd2, -1},
      {"zqx-bits-12.zqx", kTypeLossless, -1},       {"zqx-three-channels.zqx", kTypeLossless, -1},
      {"zqx-block-16.zqx", kTypeLossless, -1},      {"zqx-block-2048.zqx", kTypeLossless, -1},
      {"zqx-stream-beyond.zqx", kTypeLossless, -1}, {"zqx-no-data.zqx", kTypeLossless, -1},
      {"zqx-frames-beyond.zqx", kTypeLossless, -1}, {"zqx-bad-predictor.zqx", kTypeLossless, 0},
      {"zqx-rice-past-end.zqx", kTypeLossless, 0}};
  // Compared at the end, so that a failed open that leaves its file registered is noticed.
  long const openBefore = CountOpenAudioFiles();
  for (auto const& f : files) {
    std::string const path = SourceData((std::string("plugins-damaged/") + f.file).c_str());
    // A missing test file would fail to open as well and look like a correct refusal, so its
    // presence is checked first.
    ASSERT_FALSE(ReadBytes(path).empty()) << f.file;
    TAudioFileFormat format(FindPluginByType(f.type));
    // The parameters are read into the format's own block, where the expected answer tells a
    // refused header from a stream that breaks later, in decoding.
    EXPECT_EQ(f.info, ReadPluginInfo(*format.Plugin, Name(path), format.GetBlock())) << f.file;
    TOpenAudioRequest request;
    request.Name = Name(path);
    EXPECT_EQ(nullptr, OpenAudioFile(request)) << f.file;
  }
  EXPECT_EQ(openBefore, CountOpenAudioFiles());
}

} // namespace
