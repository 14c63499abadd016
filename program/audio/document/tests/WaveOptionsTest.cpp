// Option texts come from another process: each is read in a buffer that
// ends at a page nobody may read, so a parser that looked for a zero after
// the bytes it was given would fault here.
#include "program/audio/document/WaveOptions.h"

#include "foundation/tests/TestData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The bytes at the end of a readable page, the next page unreadable.
class TGuardedText {
public:
  explicit TGuardedText(std::string const& bytes) {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    Page = info.dwPageSize;
    std::size_t const pages = (bytes.size() + Page - 1) / Page + 1;
    Block = static_cast<char*>(
        ::VirtualAlloc(nullptr, pages * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    ::VirtualProtect(Block + (pages - 1) * Page, Page, PAGE_NOACCESS, &old);
    Text = Block + (pages - 1) * Page - bytes.size();
    std::memcpy(Text, bytes.data(), bytes.size());
    Length = bytes.size();
  }
  ~TGuardedText() { ::VirtualFree(Block, 0, MEM_RELEASE); }
  TGuardedText(TGuardedText const&) = delete;
  TGuardedText& operator=(TGuardedText const&) = delete;

  char* Text = nullptr;
  std::size_t Length = 0;

private:
  std::size_t Page = 4096;
  char* Block = nullptr;
};

WaveOptions Parse(std::string const& bytes, bool stereo = true, std::size_t length = ~0u) {
  TGuardedText const text(bytes);
  WaveOptions record;
  record.Stereo = stereo;
  ParseWaveOptions(text.Text, length < text.Length ? length : text.Length, record);
  return record;
}

TEST(WaveOptions, EachKeyTakesItsValueWithinItsLimits) {
  struct TCase {
    char const* Text;
    bool Stereo;
    std::int64_t SelectionStart, SelectionEnd, Cursor;
    double Tempo;
    int Beats, Unit;
    double FrameRate;
    std::uint32_t Mask;
    std::int64_t ZoomStart, ZoomEnd;
  } const cases[] = {
      // Text                                   stereo  SL   SR   CRS  BPM   SGN    FRM    CH ZOOM
      {"", true, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {"SL=100|SR=50", true, -1, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {"SL=0|SR=-1", true, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {" sl=10 |\tSr=20\t|crs=15", true, 10, 20, 15, 0, 0, 0, 0, 3, 0, -1},
      {"SL =10", true, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {"BPM=5", true, 0, -1, -1, 10, 0, 0, 0, 3, 0, -1},
      {"BPM=900", true, 0, -1, -1, 500, 0, 0, 0, 3, 0, -1},
      {"BPM=96.5", true, 0, -1, -1, 96.5, 0, 0, 0, 3, 0, -1},
      {"SGN=3/5", true, 0, -1, -1, 0, 3, 0, 0, 3, 0, -1},
      {"SGN=20/4", true, 0, -1, -1, 0, 16, 4, 0, 3, 0, -1},
      {"SGN=0\\8", true, 0, -1, -1, 0, 1, 8, 0, 3, 0, -1},
      {"SGN=7:16", true, 0, -1, -1, 0, 7, 16, 0, 3, 0, -1},
      {"SGN=7", true, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {"FRM=29.97", true, 0, -1, -1, 0, 0, 0, 29.97, 3, 0, -1},
      {"FRM=29", true, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {"FRM=75", true, 0, -1, -1, 0, 0, 0, 75, 3, 0, -1},
      {"ZOOM=1000,500", true, 0, -1, -1, 0, 0, 0, 0, 3, 1000, 1499},
      {"ZOOM=1000;1", true, 0, -1, -1, 0, 0, 0, 0, 3, 1000, 1000},
      {"ZOOM=1000", true, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {"CH=2", false, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      {"CH=2", true, 0, -1, -1, 0, 0, 0, 0, 2, 0, -1},
      {"CH=1", false, 0, -1, -1, 0, 0, 0, 0, 1, 0, -1},
      {"CH=3", true, 0, -1, -1, 0, 0, 0, 0, 3, 0, -1},
      // Options without "=" are no options; the last of a key counts.
      {"SL|SR=9|SL=4|SR=8", true, 4, 8, -1, 0, 0, 0, 0, 3, 0, -1},
  };
  for (TCase const& c : cases) {
    WaveOptions const r = Parse(c.Text, c.Stereo);
    EXPECT_EQ(r.SelectionStart, c.SelectionStart) << c.Text;
    EXPECT_EQ(r.SelectionEnd, c.SelectionEnd) << c.Text;
    EXPECT_EQ(r.Cursor, c.Cursor) << c.Text;
    EXPECT_DOUBLE_EQ(r.Tempo, c.Tempo) << c.Text;
    EXPECT_EQ(r.BeatsPerMeasure, c.Beats) << c.Text;
    EXPECT_EQ(r.BeatUnit, c.Unit) << c.Text;
    EXPECT_DOUBLE_EQ(r.FrameRate, c.FrameRate) << c.Text;
    EXPECT_EQ(r.ChannelMask, c.Mask) << c.Text;
    EXPECT_EQ(r.ZoomStart, c.ZoomStart) << c.Text;
    EXPECT_EQ(r.ZoomEnd, c.ZoomEnd) << c.Text;
  }
}

TEST(WaveOptions, OnlyTheBytesGivenAreRead) {
  // "SL=100|SR=199" cut after "SL=100": no end, so no selection stands.
  WaveOptions const cut = Parse("SL=100|SR=199", true, 6);
  EXPECT_EQ(cut.SelectionStart, -1);
  EXPECT_EQ(cut.SelectionEnd, -1);
  // The link is the value as given, up to the last byte.
  WaveOptions const linked = Parse("CRS=1|SYNC=Requester Class");
  EXPECT_TRUE(linked.HasLink);
  EXPECT_STREQ(linked.Link.c_str(), "Requester Class");
  EXPECT_EQ(linked.Cursor, 1);
  // A value of exactly the limit is taken, one more byte is not.
  std::string const longest(kWaveOptionValueLimit, 'C');
  EXPECT_TRUE(Parse("SYNC=" + longest).HasLink);
  EXPECT_FALSE(Parse("SYNC=" + longest + "C").HasLink);
}

// The files of tests/data/options/must-fail hold texts of which nothing may
// reach a wave: no selection, cursor, link, ruler value or zoom.
TEST(WaveOptions, MustFailTextsChangeNothing) {
  std::string const folder = SourceTreePath("program/audio/document/tests/data/options/must-fail");
  WIN32_FIND_DATAA found{};
  HANDLE const search = ::FindFirstFileA((folder + "\\*.txt").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << folder;
  int count = 0;
  do {
    std::ifstream in(folder + "\\" + found.cFileName, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << found.cFileName;
    WaveOptions const r = Parse(bytes, false);
    std::string const name = found.cFileName;
    EXPECT_LT(r.SelectionEnd, 0) << name;
    EXPECT_EQ(r.Cursor, -1) << name;
    EXPECT_FALSE(r.HasLink) << name;
    EXPECT_EQ(r.Tempo, 0.0) << name;
    EXPECT_EQ(r.Ticks, 0) << name;
    EXPECT_EQ(r.BeatsPerMeasure, 0) << name;
    EXPECT_EQ(r.BeatUnit, 0) << name;
    EXPECT_EQ(r.FrameRate, 0.0) << name;
    EXPECT_EQ(r.RulerOffset, -1) << name;
    EXPECT_EQ(r.ChannelMask, 3u) << name;
    EXPECT_LT(r.ZoomEnd, r.ZoomStart) << name;
    ++count;
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  EXPECT_GE(count, 8);
}

// Texts built from the keys, the separators, numbers and any byte, in
// every length up to past the limits: whatever comes, the record holds
// only values a wave can take.
TEST(WaveOptions, ASeededFuzzPassKeepsEveryValueInItsRange) {
  std::mt19937 random(7305);
  char const* const pieces[] = {
      "SL",   "SR", "CRS", "OFS", "BPM", "TCK", "SGN", "SYNC",  "FRM", "CH",
      "ZOOM", "sl", "=",   "|",   "/",   "\\",  ":",   ",",     ";",   " ",
      "\t",   "-",  ".",   "e",   "9",   "0",   "1",   "29.97", "16",  "99999999999999999999",
      "nan",  "inf"};
  constexpr int kPieces = static_cast<int>(sizeof pieces / sizeof pieces[0]);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    std::size_t const target = random() % (round % 50 == 0 ? 700 : 60);
    while (text.size() < target) {
      unsigned const choice = random() % 8;
      if (choice == 0)
        text += static_cast<char>(random() % 256);
      else
        text += pieces[random() % kPieces];
    }
    bool const stereo = (round & 1) != 0;
    WaveOptions const r = Parse(text, stereo);
    SCOPED_TRACE(text);
    bool const selectionStands =
        r.SelectionStart >= 0 &&
        (r.SelectionEnd >= r.SelectionStart || (r.SelectionStart == 0 && r.SelectionEnd == -1));
    ASSERT_TRUE(selectionStands || (r.SelectionStart == -1 && r.SelectionEnd == -1));
    ASSERT_TRUE(r.Tempo == 0.0 || (r.Tempo >= 10.0 && r.Tempo <= 500.0));
    ASSERT_TRUE(r.BeatsPerMeasure >= 0 && r.BeatsPerMeasure <= 16);
    ASSERT_TRUE(r.BeatUnit == 0 || r.BeatUnit == 2 || r.BeatUnit == 4 || r.BeatUnit == 8 ||
                r.BeatUnit == 16);
    ASSERT_TRUE(r.FrameRate == 0.0 || r.FrameRate == 24.0 || r.FrameRate == 25.0 ||
                r.FrameRate == 29.97 || r.FrameRate == 30.0 || r.FrameRate == 75.0);
    ASSERT_TRUE(r.ChannelMask == 1 || r.ChannelMask == 3 || (stereo && r.ChannelMask == 2));
    ASSERT_LE(r.Link.GetLength(), kWaveOptionValueLimit);
    ASSERT_EQ(std::strlen(r.Link.c_str()), r.Link.GetLength());
  }
}

} // namespace
