/*
 * Tests saving and opening wave files through the system's audio codecs, and the codec setting
 * kept in the configuration. Most tests make a tone document, ask the system for an IMA ADPCM
 * format, save the document with it and open the result again. Others cover the choice of file
 * type, the Layer-3 delay and the format chooser. The tests that need IMA ADPCM stop at once if no
 * codec offers it. The codec setting is shared by the whole process, so the tests that load it
 * reset it at the end.
 */
#include "program/audio/saving/CompressedWave.h"

#include "foundation/persistence/TConfig.h"
#include "framework/shell/MDIChild.h"
#include "framework/window/TFrameWindow.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/tests/WaveDocumentFixture.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioObject.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"
#include "program/audio/saving/WaveSaving.h"

#include <gtest/gtest.h>

#include <msacmdlg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

using namespace AudioTest;
using UvelleTest::Answered;
using UvelleTest::AnswerWhenShown;

// About 0.68 seconds at 44100 Hz, long enough for many codec blocks.
constexpr long kFrames = 30000;

// A 440 Hz sine at half of 24-bit full scale, with a peak near 4194303. Each channel is shifted by
// one radian, so swapped channels would not compare equal. The rate of 44100 is fixed in the
// phase.
std::int32_t Tone(long frame, int channel) {
  double const phase = 2.0 * 3.14159265358979 * 440.0 * double(frame) / 44100.0;
  return static_cast<std::int32_t>(std::sin(phase + channel) * 0.5 * 8388607.0);
}

// IMA ADPCM as Wine's codec offers it for the pattern.
std::vector<std::uint8_t> ImaFormat(int channels, int rate) {
  WAVEFORMATEX pcm = MakePcmFormat(TSamplePattern(kSfInt16LE, channels, true, rate));
  // The largest format of the installed codecs sets the buffer size, so the suggestion and its
  // extra bytes fit. The floor of 64 leaves room for the header even if the query yields nothing.
  DWORD size = 0;
  acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &size);
  std::vector<std::uint8_t> out(std::max<DWORD>(size, 64), 0);
  auto* ima = reinterpret_cast<WAVEFORMATEX*>(out.data());
  ima->wFormatTag = WAVE_FORMAT_IMA_ADPCM;
  // The flag limits the suggestion to the tag set above. A failure returns an empty vector, which
  // the tests take as a missing codec.
  if (acmFormatSuggest(nullptr, &pcm, ima, static_cast<DWORD>(out.size()),
                       ACM_FORMATSUGGESTF_WFORMATTAG) != 0)
    out.clear();
  return out;
}

class CompressedWave : public TWaveDocumentsTest {
protected:
  TWave* OpenTone(char const* name, int channels) {
    return MakeDocument(name, TSamplePattern(kSfInt16LE, channels, true, 44100), kFrames, &Tone);
  }
  // A document over a compressed file, under that file's name.
  TWave* OpenDecoded(std::string const& path) {
    return OpenDocument(FindOrOpenAudioFile(Name(path), -1, nullptr, true, nullptr, false, nullptr),
                        Name(path));
  }
  static std::vector<std::vector<int>> Samples(TWave& wave) {
    return TWaveDocumentsTest::Samples(wave, true);
  }
};

TEST_F(CompressedWave, ImaAdpcmExportsAndOpensAgainThroughTheSystemCodec) {
  TWave* const wave = OpenTone("tone.wav", 2);
  std::vector<std::uint8_t> const ima = ImaFormat(2, 44100);
  ASSERT_FALSE(ima.empty()) << "Wine's IMA ADPCM codec";
  auto const* format = reinterpret_cast<WAVEFORMATEX const*>(ima.data());
  TWaveFileEncodingOptions const options(format);
  // Starts true so that the check after the save proves OnSave cleared it for an encoded copy.
  bool update = true;
  ASSERT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("ima.wav")),
                           TDocument::ESaveMode(kSaveEncoded), &update, 0, &options, true, false))
      << (Warnings.empty() ? "" : Warnings.front());
  EXPECT_FALSE(update);
  Bytes const bytes = ReadBytes(Path("ima.wav"));
  // The size check comes before the bytes are read. In a WAVE file whose "fmt " chunk comes first,
  // the format tag is at bytes 20 and 21, low byte first.
  ASSERT_GT(bytes.size(), 60u);
  EXPECT_EQ(bytes[20] | bytes[21] << 8, WAVE_FORMAT_IMA_ADPCM);
  // Opened, the file decodes into 16-bit PCM close to the tone.
  TWave* const decoded = OpenDecoded(Path("ima.wav"));
  ASSERT_NE(decoded, nullptr) << (Warnings.empty() ? "" : Warnings.front());
  // The document keeps the stored compressed format beside its decoded samples.
  ASSERT_NE(decoded->WaveFormat, nullptr);
  EXPECT_EQ(decoded->WaveFormat->wFormatTag, WAVE_FORMAT_IMA_ADPCM);
  EXPECT_EQ(decoded->GetChannelCount(), 2);
  EXPECT_EQ(decoded->SampleRate, 44100);
  // Each channel's share of a block has a 4-byte header that holds one sample, and the other bytes
  // hold two samples each. A stereo block of 2048 bytes gives (1024 - 4) * 2 + 1 = 2041 frames.
  std::int64_t const blockFrames = (format->nBlockAlign / format->nChannels - 4) * 2 + 1;
  // The last block is padded with silence, not cut.
  EXPECT_GE(decoded->GetLength(), kFrames);
  // Padding adds less than one block. With 2041 frames a block, 30000 frames need 15 blocks and
  // decode to 30615.
  EXPECT_LT(decoded->GetLength(), kFrames + blockFrames);
  std::vector<std::vector<int>> const got = Samples(*decoded);
  std::vector<std::vector<int>> const want = Samples(*wave);
  long worst = 0;
  // The comparison ends at the shorter length, since the decoded document may run on into padding.
  for (int c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < std::min(got[c].size(), want[c].size()); ++i)
      if (i >= 64) // past the codec's step adapting at the start
        worst = std::max<long>(worst, std::labs(got[c][i] - want[c][i]));
  EXPECT_LT(worst, 1200); // 4-bit steps of a smooth tone
  // For the outside readers: soxi and sndfile-info read the same file.
  if (char const* dir = std::getenv("CARVOSSA_AUDIO_PEER_DIR")) {
    // Runs only when the variable names a folder. Wine maps drive Z: to the root of the Unix file
    // system, so the Unix path can be appended as it is.
    std::string const folder = std::string("Z:") + dir;
    CreateDirectoryA(folder.c_str(), nullptr);
    WriteBytes(folder + "\\ima-adpcm.wav", bytes);
    Bytes pcm;
    // Frames are written interleaved, each sample low byte first, so -2 becomes FE FF.
    for (std::size_t i = 0; i < got[0].size(); ++i)
      for (int c = 0; c < 2; ++c) {
        std::int16_t const v = static_cast<std::int16_t>(got[c][i]);
        pcm.push_back(static_cast<std::uint8_t>(v & 0xFF));
        pcm.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
      }
    WriteBytes(folder + "\\ima-adpcm.wav.s16", pcm);
    std::ofstream manifest(folder + "\\manifest-lossy.txt", std::ios::binary);
    // The fields are name, rate, channels, decoded frames and frames per block.
    manifest << "ima-adpcm.wav 44100 2 " << decoded->GetLength() << " " << blockFrames << "\n";
  }
}

TEST_F(CompressedWave, AStoredFormatNoCodecOffersExactlyStopsWithEntry365) {
  TWave* const wave = OpenTone("t.wav", 1);
  std::vector<std::uint8_t> ima = ImaFormat(1, 44100);
  ASSERT_FALSE(ima.empty());
  // The tag stays one the codec knows, but the altered byte rate means no offered format equals
  // this one in full.
  reinterpret_cast<WAVEFORMATEX*>(ima.data())->nAvgBytesPerSec += 3;
  TWaveFileEncodingOptions const options(reinterpret_cast<WAVEFORMATEX const*>(ima.data()));
  EXPECT_FALSE(SaveCompressedWave(*wave, Name(Path("no.wav")), options, true));
  // The refusal gives exactly one warning and leaves no target file.
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0], Text(kTextAcmNoCodec));
  EXPECT_FALSE(TFile::Exist(Name(Path("no.wav")), TFile::T_File));
}

// Globals because the question hook takes a plain function. The count shows whether the question
// was put.
bool g_answer = false;
int g_asked = 0;
bool Answer(char const*) {
  ++g_asked;
  return g_answer;
}

TEST_F(CompressedWave, SavingADocumentFromACompressedFileAsksFirstAndNoLeavesTheFile) {
  TWave* const source = OpenTone("src.wav", 1);
  std::vector<std::uint8_t> const ima = ImaFormat(1, 44100);
  ASSERT_FALSE(ima.empty());
  TWaveFileEncodingOptions const options(reinterpret_cast<WAVEFORMATEX const*>(ima.data()));
  ASSERT_TRUE(SaveCompressedWave(*source, Name(Path("c.wav")), options, true));
  // Kept so that a refused save can be shown to leave the file byte for byte as it was.
  Bytes const before = ReadBytes(Path("c.wav"));
  TWave* const wave = OpenDecoded(Path("c.wav"));
  ASSERT_NE(wave, nullptr);
  SetSaveQuestion(&Answer);
  g_asked = 0;
  g_answer = false;
  bool update = true;
  // The target is the compressed file the document came from, and no options are given. The
  // question therefore comes first, and No makes the save answer false.
  EXPECT_FALSE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("c.wav")),
                            TDocument::SaveUnderName, &update, 0, nullptr, true, false));
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(ReadBytes(Path("c.wav")), before);
  // Yes writes it compressed again in its own format.
  g_answer = true;
  EXPECT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("c.wav")),
                           TDocument::SaveUnderName, &update, 0, nullptr, true, false));
  Bytes const after = ReadBytes(Path("c.wav"));
  ASSERT_GT(after.size(), 60u);
  EXPECT_EQ(after[20] | after[21] << 8, WAVE_FORMAT_IMA_ADPCM);
}

TEST_F(CompressedWave, EncodingAndDecodingShowTheirProgress) {
  TWave* const wave = OpenTone("tone.wav", 1);
  std::vector<std::uint8_t> const ima = ImaFormat(1, 44100);
  ASSERT_FALSE(ima.empty());
  TWaveFileEncodingOptions const options(reinterpret_cast<WAVEFORMATEX const*>(ima.data()));
  {
    // The inner scope ends this recorder before the next one starts, which keeps the encoding
    // title apart from the decoding titles.
    TProgressTitles progress;
    ASSERT_TRUE(SaveCompressedWave(*wave, Name(Path("c.wav")), options, true));
    EXPECT_EQ(progress.Titles, std::vector<std::string>{ProgressTitle(kTextAcmEncoding)});
  }
  TProgressTitles progress;
  ASSERT_NE(OpenDecoded(Path("c.wav")), nullptr);
  ASSERT_FALSE(progress.Titles.empty());
  // Only the first title is checked, as decoding may show more than one.
  EXPECT_EQ(progress.Titles.front(), ProgressTitle(kTextAcmDecoding));
}

TEST_F(CompressedWave, ACompressedResaveInAFrameOffersToReloadAndOkPostsTheReload) {
  TWave* const source = OpenTone("src.wav", 1);
  std::vector<std::uint8_t> const ima = ImaFormat(1, 44100);
  ASSERT_FALSE(ima.empty());
  TWaveFileEncodingOptions const options(reinterpret_cast<WAVEFORMATEX const*>(ima.data()));
  ASSERT_TRUE(SaveCompressedWave(*source, Name(Path("c.wav")), options, true));
  TWave* const wave = OpenDecoded(Path("c.wav"));
  ASSERT_NE(wave, nullptr);
  TFrameWindow frame(nullptr, "Wave");
  TWindow pane(&frame, "pane");
  // The document needs a view inside a frame window here, for the reload command is posted to the
  // frame.
  auto* const view = new TAudioObjectView(*wave, *wave, "WaveView", &pane);
  ASSERT_TRUE(frame.Create());
  for (int answer : {IDCANCEL, IDOK}) {
    ProgramTest::TBoxRecorder boxes;
    // Two boxes are expected: the question about compressing again, answered Yes, and then the
    // offer to reload, answered with this round's value.
    boxes.Answers = {IDYES, answer};
    bool update = true;
    ASSERT_TRUE(wave->OnSave(TAudioFileFormat(kTypeWave), Name(Path("c.wav")),
                             TDocument::SaveUnderName, &update, 0, nullptr, true, false));
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text, Text(kTextSaveAskReload));
    // The low four bits of a message box type hold its set of buttons.
    EXPECT_EQ(boxes.Boxes[1].Type & 0xF, unsigned(MB_OKCANCEL));
    MSG message;
    bool posted = false;
    // The command is posted and not carried out at once, so it is looked for in the queue.
    // Removing the messages also leaves nothing behind for the next round.
    while (PeekMessageA(&message, frame.GetHandle(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
      posted = posted || message.wParam == WPARAM(kCmReloadAlways);
    EXPECT_EQ(posted, answer == IDOK) << answer;
  }
  // The view goes before the frame and the pane it sits in.
  delete view;
  frame.Destroy(0);
}

TEST_F(CompressedWave, TheExtensionMp3WithLayer3MakesAnMp3File) {
  WAVEFORMATEX format{};
  // The extension and the tag have to agree: .mp3 with tag 85 or .mp2 with 0x50 gives an MPEG
  // file. Other pairs here, such as .mp3 with 0x11, give a WAVE file.
  struct {
    char const* Name;
    std::uint16_t Tag;
    int Type;
  } const cases[] = {{"a.mp3", 85, kTypeMp3},
                     {"a.wav", 85, kTypeWave},
                     {"a.mp2", 0x50, kTypeMp2},
                     {"a.mp3", 0x11, kTypeWave},
                     {"a.WAV", 0x50, kTypeWave}};
  for (auto const& c : cases) {
    format.wFormatTag = c.Tag;
    EXPECT_EQ(CompressedFileType(Name(Path(c.Name)), format), c.Type) << c.Name << " " << c.Tag;
  }
}

TEST_F(CompressedWave, DecodingLayer3DropsTheCodecDelay) {
  // The fixture states a delay of 1105 frames; the same file stating none
  // decodes those frames more, at the start.
  std::string const fixture = SourceData("layer3/onset.wav");
  Bytes bytes = ReadBytes(fixture);
  ASSERT_EQ(bytes[20] | bytes[21] << 8, 85);
  WriteBytes(Path("delay.wav"), bytes);
  // The format starts at byte 20. Its 18 common bytes and 10 bytes of Layer-3 fields come before
  // the delay, which puts the delay at 48 and 49.
  bytes[48] = 0;
  bytes[49] = 0; // nCodecDelay
  WriteBytes(Path("nodelay.wav"), bytes);
  TWave* const with = OpenDecoded(Path("delay.wav"));
  TWave* const without = OpenDecoded(Path("nodelay.wav"));
  ASSERT_NE(with, nullptr) << (Warnings.empty() ? "" : Warnings.front());
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->GetLength() - with->GetLength(), 1105);
  std::vector<int> const a = Samples(*with)[0];
  std::vector<int> const b = Samples(*without)[0];
  // Frame i of the shortened document must equal frame i + 1105 of the full one. Every 97th frame
  // is compared, and both indices are kept within their vectors.
  for (std::size_t i = 0; i + 1105 < b.size() && i < a.size(); i += 97)
    ASSERT_EQ(a[i], b[i + 1105]) << i;
  // The tone starts where it was encoded, at frame 11025 (within a few
  // frames of the codec's filter).
  std::size_t onset = 0;
  // The first sample of at least 2000 counts as the start of the tone. If there is none, the loop
  // ends at the length.
  while (onset < a.size() && std::abs(a[onset]) < 2000)
    ++onset;
  EXPECT_NEAR(double(onset), 11025.0, 40.0);
}

} // namespace

namespace {

// The stored "codec" value of these bytes, loaded.
std::vector<std::uint8_t> LoadCodec(Bytes const& stored) {
  // For empty input no "codec" value is set at all, which is a different case from a value that is
  // too short.
  TConfig config("Carvossa", TConfig::M_None);
  if (!stored.empty())
    config.SetBinary(stored.data(), static_cast<int>(stored.size()), "codec");
  LoadCodecSettings(config);
  WAVEFORMATEX const* const format = GetCodecSetting();
  if (format == nullptr)
    return {};
  auto const* bytes = reinterpret_cast<std::uint8_t const*>(format);
  // cbSize counts the bytes after the common header. For PCM, tag 1, it is ignored, so a stray
  // value there cannot make the copy too long.
  std::size_t const size = kWaveFormatBytes + (format->wFormatTag == 1 ? 0 : format->cbSize);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

// Builds the common header with tag, one channel and cbSize, low bytes first, and then the extra
// bytes. cbSize and extra are separate so that a test can make them disagree.
Bytes Format(std::uint16_t tag, std::uint16_t cbSize, std::size_t extra) {
  Bytes bytes(kWaveFormatBytes + extra, 0);
  bytes[0] = std::uint8_t(tag);
  bytes[1] = std::uint8_t(tag >> 8);
  bytes[2] = 1;
  bytes[16] = std::uint8_t(cbSize);
  bytes[17] = std::uint8_t(cbSize >> 8);
  // A pattern that varies by position shows shifted or missing bytes. Byte 18, for example, is
  // 126.
  for (std::size_t i = kWaveFormatBytes; i < bytes.size(); ++i)
    bytes[i] = std::uint8_t(i * 7);
  return bytes;
}

} // namespace

TEST_F(CompressedWave, TheCodecSettingTakesOnlyAWholeFormat) {
  // A value is taken when it holds the header and all the extra bytes it states. With cbSize 2 it
  // needs 20 bytes, so 18 are refused and 24 are accepted with the last 4 dropped.
  struct {
    char const* Why;
    Bytes Stored;
    bool Taken;
  } const cases[] = {
      {"nothing", {}, false},
      {"shorter than a format", Bytes(17, 1), false},
      {"cbSize past the value", Format(0x11, 2, 0), false},
      {"cbSize far past the value", Format(0x55, 0xFFFF, 12), false},
      {"PCM without extra", Format(1, 0x4000, 0), true},
      {"extra bytes as stated", Format(0x11, 2, 2), true},
      {"more stored than stated", Format(0x11, 2, 6), true},
  };
  for (auto const& c : cases) {
    std::vector<std::uint8_t> const loaded = LoadCodec(c.Stored);
    EXPECT_EQ(!loaded.empty(), c.Taken) << c.Why;
    // PCM keeps its 18 bytes (cbSize then reads 0), others all they state.
    if (!loaded.empty() && c.Stored[0] != 1) {
      EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), c.Stored.begin())) << c.Why;
    }
  }
  // Clears the process-wide setting so that it does not reach later tests.
  SetCodecSetting(nullptr);
}

TEST_F(CompressedWave, SeededFuzzOfTheCodecSettingLoadsWholeFormatsOrNothing) {
  // The fixed seed repeats the same 400 inputs in each run, so a failing round can be found again
  // by its number.
  std::uint32_t state = 64;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return state >> 8;
  };
  int taken = 0;
  for (int round = 0; round < 400; ++round) {
    // Lengths run from 0 to 47, on both sides of the 18-byte header.
    Bytes stored(next() % 48, 0);
    for (auto& b : stored)
      b = std::uint8_t(next());
    // A random 16-bit cbSize would nearly always exceed the value and be refused. Even rounds
    // state 0 to 39 extra bytes, so that a fair share gets through.
    if (stored.size() >= kWaveFormatBytes && round % 2 == 0) {
      stored[16] = std::uint8_t(next() % 40); // a plausible extra size
      stored[17] = 0;
    }
    std::vector<std::uint8_t> const loaded = LoadCodec(stored);
    if (loaded.empty())
      continue;
    ++taken;
    ASSERT_LE(loaded.size(), stored.size()) << round;
    // Saved and loaded again, the format comes back whole.
    TConfig config("Carvossa", TConfig::M_None);
    SaveCodecSettings(config);
    // Saving also clears the setting in memory, so the format found after the next load can only
    // come from the configuration.
    EXPECT_EQ(GetCodecSetting(), nullptr);
    LoadCodecSettings(config);
    ASSERT_NE(GetCodecSetting(), nullptr) << round;
    EXPECT_EQ(std::memcmp(GetCodecSetting(), loaded.data(), loaded.size()), 0) << round;
  }
  // Guards against a run in which nearly all inputs are refused and the round trip goes untested.
  EXPECT_GT(taken, 20);
  SetCodecSetting(nullptr);
}

TEST_F(CompressedWave, TheFormatChooserNeverListsPcm) {
  std::vector<std::string> tags;
  std::string seenTitle;
  // The first function recognises the window and the second answers it. It is set up before the
  // chooser opens, because ChooseAcmFormat does not return until the dialog closes.
  AnswerWhenShown(
      [](HWND window) {
        char kind[32] = {};
        GetClassNameA(window, kind, sizeof kind);
        // This is the window class Windows gives its standard dialogs.
        return std::string(kind) == "#32770";
      },
      [&tags, &seenTitle](HWND window) {
        char text[256] = {};
        GetWindowTextA(window, text, sizeof text);
        seenTitle = text;
        HWND const combo = GetDlgItem(window, IDD_ACMFORMATCHOOSE_CMB_FORMATTAG);
        LRESULT const count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
          char item[256] = {};
          SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(item));
          tags.push_back(item);
        }
        // The tags are collected before this click, which closes the dialog and makes the chooser
        // return null.
        SendMessageA(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
      });
  WAVEFORMATEX* const chosen =
      ChooseAcmFormat(nullptr, TSamplePattern(kSfInt16LE, 2, true, 44100), false, 0);
  EXPECT_TRUE(Answered());
  EXPECT_EQ(chosen, nullptr);
  EXPECT_EQ(seenTitle, Text(kTextAcmChooserTitle));
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(tags.empty());
  // The system is asked for the PCM tag's display name, so the test does not depend on one
  // spelling of it.
  ACMFORMATTAGDETAILSA pcm{};
  pcm.cbStruct = sizeof pcm;
  pcm.dwFormatTag = WAVE_FORMAT_PCM;
  ASSERT_EQ(acmFormatTagDetailsA(nullptr, &pcm, ACM_FORMATTAGDETAILSF_FORMATTAG), 0u);
  for (std::string const& tag : tags)
    EXPECT_NE(tag, pcm.szFormatTag);
  // Finding an ADPCM entry shows that the list holds real codecs and that PCM alone was left out
  // of it.
  bool ima = false;
  for (std::string const& tag : tags)
    ima = ima || tag.find("ADPCM") != std::string::npos;
  EXPECT_TRUE(ima);
}
