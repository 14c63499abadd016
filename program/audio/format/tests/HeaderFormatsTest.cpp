/*
 * Checks the AU and AIFF header writers against golden bytes, and the AU, AIFF and WAV readers
 * against good, damaged and unsupported files. Most reader tests build a file from hex digits,
 * write it to disk and run the reader inside RaisedText, so a refusal becomes a text to compare
 * and an empty text means the header was read. The fields of the TAudioFile are then checked for
 * what the reader filled in or, after a refusal, gave up. The tests on stored files also go
 * through OpenAudioFile, which answers a refused file with null instead of an exception and, when
 * asked to report, leaves the text in Warnings.
 */
#include "program/audio/format/HeaderFormats.h"

#include "foundation/errors/TException.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/ByteOrder.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace AudioTest;

class HeaderFormats : public TAudioFilesTest {
protected:
  // The text the reader raised for the bytes as a file (empty: it read them).
  std::string ReadAiff(Bytes const& bytes, TAudioFile* into = nullptr) {
    // The name matters as well as the bytes: texts that carry the file name are compared with ones
    // built from this same path, so a test that expects such a text must use t.aif too.
    WriteBytes(Path("t.aif"), bytes);
    TAudioFile file{TSamplePattern()};
    // A caller that passes its own file can look at the fields afterwards, also after a refusal,
    // because RaisedText hands back the text and the object outlives the call. Without one, a
    // local file takes the result and is dropped.
    TAudioFile& target = into != nullptr ? *into : file;
    return RaisedText([&] { ReadAiffHeader(target, Name(Path("t.aif"))); });
  }
  std::string ReadAu(Bytes const& bytes, bool checkSize = true, TAudioFile* into = nullptr) {
    WriteBytes(Path("t.au"), bytes);
    TAudioFile file{TSamplePattern()};
    TAudioFile& target = into != nullptr ? *into : file;
    return RaisedText([&] { ReadAuHeader(target, Name(Path("t.au")), checkSize); });
  }
};

// Written by hand from the AU rules: magic, offset 32, 400 data bytes,
// encoding 3, 44100 Hz, 2 channels, 8 zero bytes.
char const kAuStereo16[] = "2E736E64 00000020 00000190 00000003 0000AC44 00000002"
                           "00000000 00000000";

// The size goes in as a count of frames and comes back as the length of the whole file in bytes:
// 100 frames of 2 channels and 2 bytes are 400 data bytes, and the 32 header bytes make 432.
TEST_F(HeaderFormats, AuHeaderOf100StereoFramesIsGolden) {
  std::uint8_t header[32];
  std::int64_t size = 100;
  BuildAuHeader(header, TSamplePattern(kSfInt16BE, 2, true, 44100), &size);
  EXPECT_EQ(size, 432);
  EXPECT_EQ(Bytes(header, header + 32), Hex(kAuStereo16));
}

// Builds a small AU file whose fields may contradict its real length. The header is 24 bytes with
// the rate fixed at 44100, and the fields go in big-endian at bytes 4, 8, 12 and 20. An offset of
// 24 and a size of 16 describe the file exactly; other values make it lie.
Bytes AuWith(int channels, int encoding, int size, int offset = 24) {
  Bytes b = Hex("2E736E64 00000018 00000000 00000003 0000AC44 00000002");
  WriteBE32(&b[4], static_cast<std::uint32_t>(offset));
  WriteBE32(&b[8], static_cast<std::uint32_t>(size));
  WriteBE32(&b[12], static_cast<std::uint32_t>(encoding));
  WriteBE32(&b[20], static_cast<std::uint32_t>(channels));
  // The 16 zero bytes are added whatever size the header claims, so the file has 40 bytes in each
  // case.
  b.resize(b.size() + 16, 0);
  return b;
}

// An offset of 20 points inside the 24-byte header and is refused. A size of 4000 in a 40-byte
// file is refused only while the size is checked, but an offset of 4000 is refused even without
// that check, since no data can start there.
TEST_F(HeaderFormats, AuReaderRefusesWhatItCannotRead) {
  struct {
    Bytes bytes;
    bool checkSize;
    int text; // 0: read
  } const cases[] = {
      {AuWith(2, 3, 16), true, 0},
      {AuWith(3, 3, 16), true, kTextAudioAuUnsupported},
      {AuWith(0, 3, 16), true, kTextAudioCorrupt},
      {AuWith(1, 2, 16), true, kTextAudioAuUnsupported},
      {AuWith(1, 3, -4), true, kTextAudioNoSampleData},
      {AuWith(1, 3, 16, 20), true, kTextAudioCorrupt},
      {AuWith(1, 3, 4000), true, kTextAudioCorrupt},
      {AuWith(1, 3, 4000), false, 0},
      {AuWith(1, 3, 16, 4000), false, kTextAudioCorrupt},
      {Hex("2E736E65 00000018 00000000 00000003 0000AC44 00000002"), true, kTextAudioNotAu},
  };
  // The number printed on a failure is the row's index in the table, counted from 0.
  for (auto const& c : cases)
    EXPECT_EQ(ReadAu(c.bytes, c.checkSize), c.text ? Text(c.text) : "") << &c - cases;
}

// The frame count follows the size field and not the bytes present: encoding 4 is 24-bit, so a
// stereo frame takes 6 bytes and the 12 claimed bytes give 2 frames, although 16 bytes follow the
// header. SizeFieldPosition is the place of that size field in the file, byte 8.
TEST_F(HeaderFormats, AuReaderFillsTheFile) {
  TAudioFile file{TSamplePattern()};
  ASSERT_EQ(ReadAu(AuWith(2, 4, 12), true, &file), "");
  EXPECT_EQ(file.Format.Code, static_cast<std::uint32_t>(kSfInt24BE));
  EXPECT_EQ(file.FrameCount, 2);
  EXPECT_EQ(file.DataOffset, 24);
  EXPECT_EQ(file.SizeFieldPosition, 8);
  EXPECT_EQ(file.TypeCode, kTypeAu);
}

// FORM header, COMM of 18 bytes, SSND of 3 bytes: 8-bit mono, 3 frames, 44100
// Hz (40 0E AC 44 00...), total 58 with the pad byte.
char const kAiffMono8[] = "464F524D 00000032 41494646"
                          "434F4D4D 00000012 0001 00000003 0008 400EAC44000000000000"
                          "53534E44 0000000B 00000000 00000000";

// The header alone is 12 + 26 + 16 = 54 bytes. Three data bytes and one pad byte bring the
// returned size to 58, and the FORM size is 8 less, 50 or hex 32. The SSND size, 11, counts its 8
// bytes of offset and block size and the 3 samples, but not the pad byte.
TEST_F(HeaderFormats, AiffHeaderOfThreeMonoFramesIsGolden) {
  std::vector<std::uint8_t> header;
  std::int64_t size = 3;
  WriteAiffHeader(header, TSamplePattern(kSfSigned8, 1, true, 44100), nullptr, &size, nullptr, 0);
  EXPECT_EQ(size, 58);
  EXPECT_EQ(header, Hex(kAiffMono8));
}

// Each rate is converted both ways and compared exactly, which works because a double holds all
// these values without rounding. For 44100 the exponent is 16383 + 15, hex 400E, and the mantissa
// starts with AC44, its top bit being the explicit leading 1. For -2 the sign bit turns 4000 into
// C000.
TEST_F(HeaderFormats, RateConversionIsBitExact) {
  struct {
    double rate;
    char const* bytes;
  } const cases[] = {{44100, "400EAC44000000000000"}, {48000, "400EBB80000000000000"},
                     {8000, "400BFA00000000000000"},  {0, "00000000000000000000"},
                     {1, "3FFF8000000000000000"},     {0.5, "3FFE8000000000000000"},
                     {-2, "C0008000000000000000"}};
  for (auto const& c : cases) {
    std::uint8_t bytes[10];
    ConvertToIeeeExtended(c.rate, bytes);
    EXPECT_EQ(Bytes(bytes, bytes + 10), Hex(c.bytes)) << c.rate;
    EXPECT_EQ(ConvertFromIeeeExtended(Hex(c.bytes).data()), c.rate);
  }
  // The largest exponent with an empty mantissa stands for infinity, so a caller must expect a
  // result that is not a finite number.
  EXPECT_TRUE(std::isinf(ConvertFromIeeeExtended(Hex("7FFF0000000000000000").data())));
}

// Joins a FORM header, the form type, a COMM chunk and the remaining chunks. The sizes inside comm
// and rest are taken as they are, so a case can claim too much or too little. The default SSND
// holds 8 bytes of offset and block size and 4 data bytes, one 16-bit stereo frame.
Bytes Aiff(char const* form, char const* comm,
           char const* rest = "53534E44 0000000C 00000000 00000000 01020304") {
  Bytes b = Hex("464F524D 00000000");
  for (char const* p = form; *p; ++p)
    b.push_back(static_cast<std::uint8_t>(*p));
  Bytes const c = Hex(comm), r = Hex(rest);
  b.insert(b.end(), c.begin(), c.end());
  b.insert(b.end(), r.begin(), r.end());
  // The FORM size can be set only once all chunks are in; it leaves out the 8 bytes of the FORM id
  // and the size field itself.
  WriteBE32(&b[4], static_cast<std::uint32_t>(b.size() - 8));
  return b;
}

char const kComm16Stereo[] = "434F4D4D 00000012 0002 00000001 0010 400EAC44000000000000";

TEST_F(HeaderFormats, AiffReaderCases) {
  std::string const name = TextWithName(kTextAudioUnsupported, Name(Path("t.aif")));
  // The unsupported format's text with the line that says what is not.
  auto const saying = [&](int line, auto value) {
    char said[256];
    // The value must fit the conversion in the chosen text: a string for the compression id, an
    // int for channels or depth. That is why the lambda takes it as auto.
    std::snprintf(said, sizeof said, Text(line).c_str(), value);
    return std::string(GetMessageWithFileName((Text(kTextAudioUnsupported) + "\n" + said).c_str(),
                                              Name(Path("t.aif")))
                           .c_str());
  };
  // An AIFC COMM is 22 bytes, the 18 of AIFF and a 4-byte compression id. The fourth row has the
  // id of the second with its bytes in reverse order and is read as well. Zero channels gives the
  // unsupported text without a further line, while three channels or 12 bits add one that names
  // the number.
  struct {
    Bytes bytes;
    std::string text;
  } const cases[] = {
      {Aiff("AIFF", kComm16Stereo), ""},
      {Aiff("AIFC", "434F4D4D 00000016 0002 00000001 0010 400EAC44000000000000 4E4F4E45"), ""},
      {Aiff("AIFC", "434F4D4D 00000016 0002 00000001 0010 400EAC44000000000000 736F7774"),
       saying(kTextAudioCompressionUnsupported, "sowt")},
      {Aiff("AIFC", "434F4D4D 00000016 0002 00000001 0010 400EAC44000000000000 454E4F4E"), ""},
      // No SSND: 330; a COMM of 16 bytes would be read past its end.
      {Aiff("AIFF", kComm16Stereo, ""), Text(kTextAudioNoSampleData)},
      {Aiff("AIFF", "434F4D4D 00000010 0002 00000001 0010 400EAC440000 0000"),
       Text(kTextAudioCorrupt)},
      {Aiff("AIFF", "434F4D4D 00000012 0000 00000001 0010 400EAC44000000000000"), name},
      {Aiff("AIFF", "434F4D4D 00000012 0003 00000001 0010 400EAC44000000000000"),
       saying(kTextAudioChannelsUnsupported, 3)},
      {Aiff("AIFF", "434F4D4D 00000012 0001 00000001 000C 400EAC44000000000000"),
       saying(kTextAudioDepthUnsupported, 12)},
      // A chunk claiming more bytes than the file has.
      {Aiff("AIFF", kComm16Stereo, "53534E44 0000FFFF 00000000 00000000 01020304"),
       Text(kTextAudioCorrupt)},
      {Aiff("AIFF", "434F4D4D 00001000 0002 00000001 0010 400EAC44000000000000"),
       Text(kTextAudioCorrupt)},
      {Aiff("WAVE", kComm16Stereo), Text(kTextAudioNotAiff)},
      {Aiff("AIFF", "00000000 00000012"), Text(kTextAudioCorrupt)},
  };
  for (auto const& c : cases)
    EXPECT_EQ(ReadAiff(c.bytes), c.text) << &c - cases;
}

// The FORM size was set before the ten bytes were appended, so they lie outside the form and add
// neither frames nor a refusal. The data starts at 54: 12 bytes of FORM header, 26 of COMM and 16
// of SSND before its samples.
TEST_F(HeaderFormats, AiffGarbageAfterAWholeFileIsIgnored) {
  Bytes bytes = Aiff("AIFF", kComm16Stereo);
  Bytes const garbage = Hex("00 01 02 03 04 05 06 07 08 09");
  bytes.insert(bytes.end(), garbage.begin(), garbage.end());
  TAudioFile file{TSamplePattern()};
  ASSERT_EQ(ReadAiff(bytes, &file), "");
  EXPECT_EQ(file.FrameCount, 1);
  EXPECT_EQ(file.Format.Code, static_cast<std::uint32_t>(kSfInt16BE));
  EXPECT_EQ(file.DataOffset, 12 + 26 + 16);
  EXPECT_EQ(file.SampleRate, 44100);
}

TEST_F(HeaderFormats, AiffRateWithItsFirstTwoBytesExchangedReads44100) {
  TAudioFile file{TSamplePattern()};
  ASSERT_EQ(
      ReadAiff(Aiff("AIFF", "434F4D4D 00000012 0002 00000001 0010 0E40AC44000000000000"), &file),
      "");
  EXPECT_EQ(file.SampleRate, 44100);
  // A rate of all zero bytes does not refuse the file, and the rate is 44100 afterwards, although
  // the conversion alone turns these bytes into 0.
  ASSERT_EQ(
      ReadAiff(Aiff("AIFF", "434F4D4D 00000012 0002 00000001 0010 00000000000000000000"), &file),
      "");
  EXPECT_EQ(file.SampleRate, 44100);
}

// In the second mark the chunk's 9 bytes are the count (2), the marker id (2), the position (4)
// and the name length (1). The length says 5, but the chunk ends right there; the last 00 is only
// the pad byte.
TEST_F(HeaderFormats, MarkersOutsideTheirChunkAreRefused) {
  char const* const marks[] = {
      "4D41524B 00000002 0001",                     // one marker, no bytes for it
      "4D41524B 00000009 0001 0001 00000010 05 00", // name longer than the chunk
  };
  for (char const* mark : marks) {
    std::string rest = std::string(mark) + " 53534E44 0000000C 00000000 00000000 01020304";
    TAudioFile file{TSamplePattern()};
    file.Instrument = new TInstrumentInfo;
    EXPECT_EQ(ReadAiff(Aiff("AIFF", kComm16Stereo, rest.c_str()), &file), Text(kTextAudioCorrupt));
    // A refusal in the middle of the chunks must not leave a half-read result: the instrument the
    // caller put in is gone from the file and no chunk stays in the list.
    EXPECT_EQ(file.Instrument, nullptr);
    EXPECT_EQ(file.Chunks.GetCount(), 0);
  }
}

// Writes a loop as markers and reads it back. The writer numbers the markers and stores the
// numbers in the caller's info, here 1 and 2; the reader turns such numbers back into positions
// and names.
TEST_F(HeaderFormats, InstrumentLoopsGoThroughMarkAndInst) {
  TInstrumentInfo info;
  info.Loops[0].Begin = 100;
  info.Loops[0].End = 200;
  info.Loops[0].BeginName = "start";
  info.Loops[0].EndName = "end";
  TDoubleList chunks(true);
  std::int64_t size = 300;
  std::unique_ptr<TFile> file(CreateAiffFile(Name(Path("inst.aif")),
                                             TSamplePattern(kSfInt16BE, 1, true, 22050), &chunks,
                                             &size, &info, 0));
  // No samples are written, so the file is brought to the size the writer returned. Otherwise the
  // SSND chunk would claim more bytes than the file has, which the reader refuses.
  file->SetSize(static_cast<long>(size));
  // The writer's file object has to go before the same file is read by name.
  file.reset();
  EXPECT_EQ(info.Loops[0].BeginMarker, 1);
  EXPECT_EQ(info.Loops[0].EndMarker, 2);
  TAudioFile read{TSamplePattern()};
  read.Instrument = new TInstrumentInfo;
  read.Instrument->Loops[0].BeginMarker = 1;
  read.Instrument->Loops[0].EndMarker = 2;
  // No marker was numbered 7 by the writer, and this loop ends with a Begin of -1 instead of the
  // whole file being refused.
  read.Instrument->Loops[1].BeginMarker = 7;
  ASSERT_EQ(RaisedText([&] { ReadAiffHeader(read, Name(Path("inst.aif"))); }), "");
  ASSERT_NE(read.Instrument, nullptr);
  EXPECT_EQ(read.Instrument->Loops[0].Begin, 100);
  EXPECT_EQ(read.Instrument->Loops[0].End, 200);
  EXPECT_STREQ(read.Instrument->Loops[0].BeginName.c_str(), "start");
  EXPECT_EQ(read.Instrument->Loops[1].Begin, -1);
  EXPECT_EQ(read.FrameCount, 300);
}

// Each file is refused twice: by the reader for its extension, which raises the text, and by
// OpenAudioFile, which returns null.
TEST_F(HeaderFormats, DamagedFilesAreRefused) {
  struct {
    char const* name;
    int text;
    bool withName;
  } const cases[] = {
      {"truncated.aif", kTextAudioCorrupt, false},
      {"lying-ssnd.aif", kTextAudioCorrupt, false},
      {"zero-channels.aif", kTextAudioUnsupported, true},
      {"short-comm.aif", kTextAudioCorrupt, false},
      {"no-ssnd.aif", kTextAudioNoSampleData, false},
      {"truncated.au", kTextAudioCorrupt, false},
      {"zero-channels.au", kTextAudioCorrupt, false},
      {"three-channels.au", kTextAudioAuUnsupported, false},
      {"lying-size.au", kTextAudioCorrupt, false},
      {"offset-beyond.au", kTextAudioCorrupt, false},
      {"zero-rate.au", kTextAudioCorrupt, false},
      {"lying-fmt.wav", kTextAudioCorrupt, false},
      {"zero-channels.wav", kTextAudioCorrupt, false},
      {"no-data.wav", kTextAudioCorrupt, false},
      // Coded blocks the codec would divide by or walk past.
      {"program-audio-msadpcm-blockalign0.wav", kTextAudioCorrupt, false},
      {"ima-adpcm-blockalign0.wav", kTextAudioCorrupt, false},
      {"msadpcm-samples-per-block.wav", kTextAudioCorrupt, false},
      // Rates no recording has.
      {"program-audio-au-rate-1ghz.au", kTextAudioCorrupt, false},
      {"wav-rate-1ghz.wav", kTextAudioCorrupt, false},
  };
  for (auto const& c : cases) {
    std::string const damaged = std::string("damaged/") + c.name;
    TFileName const name = Name(SourceData(damaged.c_str()));
    // Makes sure the stored file is there and has bytes, so that a missing file cannot pass for a
    // refused one.
    ASSERT_FALSE(ReadBytes(SourceData(damaged.c_str())).empty()) << c.name;
    TAudioFile file{TSamplePattern()};
    std::string const ext = std::string(c.name).substr(std::string(c.name).rfind('.') + 1);
    std::string const raised = RaisedText([&] {
      if (ext == "au")
        ReadAuHeader(file, name, true);
      else if (ext == "wav")
        file.ReadRiffChunks(name, nullptr);
      else
        ReadAiffHeader(file, name);
    });
    EXPECT_EQ(raised, c.withName ? TextWithName(c.text, name) : Text(c.text)) << c.name;
    EXPECT_EQ(file.Chunks.GetCount(), 0) << c.name;
    TOpenAudioRequest request;
    request.Name = name;
    EXPECT_EQ(OpenAudioFile(request), nullptr) << c.name;
  }
}

// Files that other readers take and ours cannot: each is refused with the
// unsupported format's text, a line that says what is not supported, and
// the file's name.
TEST_F(HeaderFormats, UnsupportedFilesSayWhatIsNotSupported) {
  // A row uses either id or value: with an id the line is filled with the string, with a null id
  // it is filled with the number.
  struct {
    char const* name;
    int line;
    int value;
    char const* id;
  } const cases[] = {
      {"damaged/sowt.aifc", kTextAudioCompressionUnsupported, 0, "sowt"},
      {"unsupported/float.aifc", kTextAudioCompressionUnsupported, 0, "fl32"},
      {"unsupported/six-channels.aif", kTextAudioChannelsUnsupported, 6, nullptr},
      {"unsupported/thirty-two-bits.aif", kTextAudioDepthUnsupported, 32, nullptr},
      {"unsupported/float64.wav", kTextAudioFloatDepthUnsupported, 64, nullptr},
  };
  for (auto const& c : cases) {
    TFileName const name = Name(SourceData(c.name));
    ASSERT_FALSE(ReadBytes(SourceData(c.name)).empty()) << c.name;
    char line[256];
    if (c.id != nullptr)
      std::snprintf(line, sizeof line, Text(c.line).c_str(), c.id);
    else
      std::snprintf(line, sizeof line, Text(c.line).c_str(), c.value);
    std::string const expected =
        GetMessageWithFileName((Text(kTextAudioUnsupported) + "\n" + line).c_str(), name).c_str();
    // Emptied for each file, so the single warning counted below belongs to this one.
    Warnings.clear();
    TOpenAudioRequest request;
    request.Name = name;
    request.Report = true;
    EXPECT_EQ(OpenAudioFile(request), nullptr) << c.name;
    ASSERT_EQ(Warnings.size(), 1u) << c.name;
    EXPECT_EQ(Warnings[0], expected) << c.name;
  }
  Warnings.clear();
}

// The block check lets the ADPCM files of an outside writer through to the
// system's codecs, which decode them.
TEST_F(HeaderFormats, AdpcmFilesOfAnOutsideWriterPassTheBlockCheck) {
  // The returned file belongs to the caller, hence the unique_ptr. ADPCM is stored in whole blocks
  // and may decode to more frames than were recorded, so the frame count is checked only from
  // below.
  for (char const* fixture : {"sox-msadpcm.wav", "sox-imaadpcm.wav"}) {
    TOpenAudioRequest request;
    request.Name = Name(SourceData(fixture));
    request.Report = true;
    std::unique_ptr<TAudioFile> const file(OpenAudioFile(request));
    // If the opening fails, the first warning is printed with the file's name and tells why.
    ASSERT_NE(file, nullptr) << fixture << (Warnings.empty() ? "" : Warnings.front());
    EXPECT_EQ(file->Channels.Count, 2) << fixture;
    EXPECT_GE(file->FrameCount, 400) << fixture;
  }
}

} // namespace
