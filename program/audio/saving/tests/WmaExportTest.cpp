#include "program/audio/saving/WmaExport.h"

#include "foundation/persistence/TTaggedStream.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace AudioTest;

// What the stand-in library records (its own layout).
struct TRecord {
  // Field order and sizes must match the TRecord in WmfTestLibrary.cpp, since the pointer from the
  // DLL is read through this declaration without conversion.
  std::int32_t InitCalls;
  std::int32_t WriteCalls;
  std::int32_t EndCalls;
  std::int32_t Parameters[7];
  wchar_t Texts[4][256];
  std::int32_t LargestWrite;
  std::int32_t BytesWritten;
  // From here on the test writes and the library reads: the code that init answers, the number of
  // the write call that fails (0 for none), and whether the end fails.
  std::int32_t InitError;
  std::int32_t FailWriteAt;
  std::int32_t FailEnd;
};

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

// For frames and channels from 0 up, the result is a multiple of 256 between -30000 * 256 and
// 29999 * 256, so dividing by 256 gives the 16-bit sample without rounding. Frame 1 of channel 1
// gives 131 + 977 = 1108, less 30000 is -28892, times 256.
std::int32_t Sample(long frame, int channel) {
  return static_cast<std::int32_t>(((frame * 131 + channel * 977) % 60000) - 30000) * 256;
}

TString<unsigned short> Wide(char const* text) {
  TString<unsigned short> out;
  for (; *text; ++text)
    out += static_cast<unsigned short>(*text);
  return out;
}

class WmaExport : public TAudioFilesTest {
protected:
  void SetUp() override {
    TAudioFilesTest::SetUp();
    std::string const library = ProgramFolder() + "\\wmftest\\System\\Wmf.dll";
    SetWmaLibraryPath(Name(library));
    // Windows maps a DLL once per process, so this handle and a later load of the same path share
    // one record.
    Module = LoadLibraryA(library.c_str());
    ASSERT_NE(Module, nullptr);
    auto const record = reinterpret_cast<TRecord* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(Module, "WMFTest_Record")));
    ASSERT_NE(record, nullptr);
    Record = record();
    std::memset(Record, 0, sizeof *Record);
  }
  // The documents go first and the fixture's own handle to the DLL last. Module may still be null,
  // because a failed assertion in SetUp also leads here.
  void TearDown() override {
    for (TWave* wave : Waves)
      wave->Delete();
    Waves.clear();
    FreeWmaEncoderLibrary();
    SetWmaLibraryPath(TFileName());
    if (Module != nullptr)
      FreeLibrary(Module);
    TAudioFilesTest::TearDown();
  }
  // The wave is kept in Waves, whose entries TearDown deletes, so a test must not delete it
  // itself.
  TWave* Open(char const* name, int channels, int rate, long frames) {
    std::string const path = Path(name);
    EXPECT_TRUE(MakeAudioFile(path, kTypeWave, TSamplePattern(kSfInt16LE, channels, true, rate),
                              frames, &Sample));
    TAudioFile* const file =
        FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr);
    TWave* const wave = OpenWaveDocument(file, TFileName(), true, nullptr);
    Waves.push_back(wave);
    return wave;
  }
  HMODULE Module = nullptr;
  TRecord* Record = nullptr;
  std::vector<TWave*> Waves;
};

TEST_F(WmaExport, WithoutAnOptionsFileTheDefaultsHold) {
  TWmaEncodingOptions options;
  LoadWmaOptions(Name(Path("none.dat")), options);
  EXPECT_EQ(options.BitRate, 128000);
  EXPECT_EQ(options.SampleRate, 44100);
  EXPECT_EQ(options.Channels, 2);
  EXPECT_EQ(options.Drm, 0);
  EXPECT_TRUE(options.Title.IsEmpty() && options.Author.IsEmpty() && options.Copyright.IsEmpty() &&
              options.Description.IsEmpty());
  EXPECT_EQ(options.Format->wFormatTag, kWmaMarkerTag);
  EXPECT_EQ(std::string(options.GetDescription().c_str()),
            "128 kbps, 44100 Hz, " + Text(kTextStereo));
}

TEST_F(WmaExport, OptionsSaveAndLoadAndOtherFilesAreIgnored) {
  // The four numbers all differ from the defaults, so a load that did nothing could not pass.
  TWmaEncodingOptions saved;
  saved.BitRate = 20000;
  saved.SampleRate = 22050;
  saved.Channels = 1;
  saved.Drm = 1;
  saved.Title = Wide("A title");
  saved.Description = Wide(std::string(300, 'd').c_str());
  SaveWmaOptions(Name(Path("o.dat")), saved);
  TWmaEncodingOptions loaded;
  LoadWmaOptions(Name(Path("o.dat")), loaded);
  EXPECT_EQ(loaded.BitRate, 20000);
  EXPECT_EQ(loaded.SampleRate, 22050);
  EXPECT_EQ(loaded.Channels, 1);
  EXPECT_EQ(loaded.Drm, 1);
  EXPECT_EQ(loaded.Title.GetLength(), 7u);
  EXPECT_EQ(loaded.Description.GetLength(), 200u); // the dialog's most
  // Another type name, a type out of the table, a damaged file: all ignored.
  {
    TTaggedOutputStream out(true, "Other");
    out.MoveDown("cfg");
    out.SetValue(64000, "bra");
    out.MoveUp();
    out.SaveAs(Name(Path("other.dat")));
  }
  {
    // The type name is right this time, but 7 channels match no row, so the bit rate beside it
    // must be dropped as well.
    TTaggedOutputStream out(true, "WmfEncOptions");
    out.MoveDown("cfg");
    out.SetValue(64000, "bra");
    out.SetValue(7, "nch");
    out.MoveUp();
    out.SaveAs(Name(Path("odd.dat")));
  }
  Bytes damaged = ReadBytes(Path("o.dat"));
  damaged[damaged.size() / 2] ^= 0x55;
  WriteBytes(Path("damaged.dat"), damaged);
  for (char const* name : {"other.dat", "odd.dat", "damaged.dat"}) {
    TWmaEncodingOptions options;
    LoadWmaOptions(Name(Path(name)), options);
    EXPECT_EQ(options.BitRate, 128000) << name;
    EXPECT_EQ(options.Channels, 2) << name;
    EXPECT_TRUE(options.Title.IsEmpty()) << name;
  }
  // Seeded damage: loading never raises and leaves only rows of the table.
  Bytes const good = ReadBytes(Path("o.dat"));
  // A fixed seed and a generator that wraps at 32 bits give the same 300 files on each run, so a
  // failing round can be repeated.
  std::uint32_t state = 117;
  for (int round = 0; round < 300; ++round) {
    Bytes bytes = good;
    for (int i = 0; i < 3; ++i) {
      state = state * 1664525u + 1013904223u;
      // Bits 8 and up choose the position and the top 8 bits the new value; two of the three
      // writes may hit the same byte.
      bytes[(state >> 8) % bytes.size()] = static_cast<std::uint8_t>(state >> 24);
    }
    // Every seventh round, starting with round 0, also cuts the file to less than its full size,
    // possibly to nothing.
    if (round % 7 == 0)
      bytes.resize((state >> 4) % bytes.size());
    WriteBytes(Path("fuzz.dat"), bytes);
    TWmaEncodingOptions options;
    LoadWmaOptions(Name(Path("fuzz.dat")), options);
    // All three numbers must come from the same row; a bit rate of one type with the rate of
    // another does not count.
    bool inTable = false;
    for (TWmaEncodingType const& type : kWmaEncodingTypes)
      inTable =
          inTable || (type.BitRate == options.BitRate && type.SampleRate == options.SampleRate &&
                      type.Channels == options.Channels);
    EXPECT_TRUE(inTable) << round;
    EXPECT_LE(options.Title.GetLength(), 200u) << round;
  }
}

TEST_F(WmaExport, TheLibraryGetsTheParametersAndSixteenBitBlocksOfTheDocument) {
  long const frames = 40000;
  TWave* const wave = Open("doc.wav", 2, 48000, frames);
  TWmaEncodingOptions options;
  options.Title = Wide("T");
  options.Author = Wide("Au");
  options.Copyright = Wide("Cop");
  options.Description = Wide("Desc");
  ASSERT_TRUE(ExportWma(*wave, Name(Path("out.wma")), options, nullptr, nullptr))
      << (Warnings.empty() ? "" : Warnings.front());
  EXPECT_EQ(Record->InitCalls, 1);
  EXPECT_EQ(Record->EndCalls, 1);
  // In the order WMF_Init stores them: the document's channels and rate, then the default bit
  // rate, rate and channels, and no DRM.
  std::int32_t const expected[] = {2, 48000, 128000, 44100, 2, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Record->Parameters[i], expected[i]) << i;
  EXPECT_EQ(std::wstring(Record->Texts[0]), L"T");
  EXPECT_EQ(std::wstring(Record->Texts[1]), L"Au");
  EXPECT_EQ(std::wstring(Record->Texts[2]), L"Cop");
  EXPECT_EQ(std::wstring(Record->Texts[3]), L"Desc");
  // A full block is 16384 frames of 2 channels and 2 bytes, 65536 bytes. The 40000 frames make two
  // full blocks and one of 7232 frames, hence three writes.
  EXPECT_EQ(Record->LargestWrite, 16384 * 2 * 2);
  EXPECT_EQ(Record->WriteCalls, 3);
  // The library's file holds exactly the document's samples.
  Bytes const bytes = ReadBytes(Path("out.wma"));
  ASSERT_EQ(bytes.size(), 44u + std::size_t(frames) * 4);
  // The first and last frames, and the two on either side of the first block boundary, where a
  // lost or doubled frame would show.
  for (long frame : {0L, 1L, 16383L, 16384L, 39999L})
    for (int c = 0; c < 2; ++c) {
      // Behind the 44-byte header each frame takes 4 bytes: frame 16384, channel 1 is at 44 +
      // 65536 + 2 = 65582, low byte first.
      std::size_t const at = 44 + std::size_t(frame) * 4 + std::size_t(c) * 2;
      EXPECT_EQ(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8), Sample(frame, c) / 256)
          << frame << " " << c;
    }
  // Only with this variable set are the results also left for comparison elsewhere: the WAV file,
  // its samples without the header, and a line that names the format and frame count.
  if (char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR")) {
    std::string const folder = std::string("Z:") + dir;
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteBytes(folder + "\\wmf-library.wav", bytes);
    WriteBytes(folder + "\\wmf-library.wav.s16", Bytes(bytes.begin() + 44, bytes.end()));
    std::ofstream manifest(folder + "\\manifest-lossy-wmf.txt", std::ios::binary);
    manifest << "wmf-library.wav 48000 2 " << frames << " 0\n";
  }
}

TEST_F(WmaExport, FailuresSayWhyAndLeaveNoFileAndTheOldOneStays) {
  TWave* const wave = Open("doc.wav", 1, 44100, 40000);
  TWmaEncodingOptions options;
  WriteBytes(Path("old.wma"), Hex("01 02 03"));
  // Each case sets one failure and names the text expected for it. A write failure at call 2 comes
  // after a first block was accepted, so a partly written export must be dropped too.
  struct {
    std::int32_t InitError;
    std::int32_t FailWriteAt;
    std::int32_t FailEnd;
    int Entry;
  } const cases[] = {{1000, 0, 0, kTextWmaInitFailed},
                     {1001, 0, 0, kTextWmaInitRefused},
                     {0, 2, 0, kTextWmaWriteFailed},
                     {0, 0, 1, kTextWmaWriteFailed}};
  for (auto const& c : cases) {
    // Zeroing also restarts WriteCalls, which the library compares with FailWriteAt; a count left
    // from the case before would make call 2 never come.
    std::memset(Record, 0, sizeof *Record);
    Record->InitError = c.InitError;
    Record->FailWriteAt = c.FailWriteAt;
    Record->FailEnd = c.FailEnd;
    Warnings.clear();
    EXPECT_FALSE(ExportWma(*wave, Name(Path("old.wma")), options, nullptr, nullptr)) << c.Entry;
    ASSERT_EQ(Warnings.size(), 1u) << c.Entry;
    EXPECT_EQ(Warnings[0], Text(c.Entry));
    EXPECT_EQ(ReadBytes(Path("old.wma")), Hex("01 02 03")) << c.Entry;
    EXPECT_FALSE(TFile::Exist(Name(Path("out.wma")), TFile::T_File));
  }
  // Any other code names itself.
  std::memset(Record, 0, sizeof *Record);
  // A code without a text of its own must appear as a number in the warning.
  Record->InitError = 77;
  Warnings.clear();
  EXPECT_FALSE(ExportWma(*wave, Name(Path("new.wma")), options, nullptr, nullptr));
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("77"), std::string::npos);
  EXPECT_FALSE(TFile::Exist(Name(Path("new.wma")), TFile::T_File));
}

TEST_F(WmaExport, WithoutTheLibraryTheExportAnswersFalseSilently) {
  TWave* const wave = Open("doc.wav", 1, 44100, 100);
  // Replaces the path set in SetUp with one in the test's folder, where no DLL was put.
  SetWmaLibraryPath(Name(Path("System\\Wmf.dll")));
  EXPECT_FALSE(ExportWma(*wave, Name(Path("x.wma")), TWmaEncodingOptions(), nullptr, nullptr));
  EXPECT_TRUE(Warnings.empty());
  EXPECT_FALSE(TFile::Exist(Name(Path("x.wma")), TFile::T_File));
}

} // namespace
