// The colour records of the waveform-with-envelopes drawing through tagged
// streams: a round trip, values no writer makes, a seeded fuzz pass, and the
// colour words of the title read back under another language.
#include "program/audio/views/WaveDrawColors.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/tests/FuzzMutation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

WaveDrawColors Defaults() {
  WaveDrawColors c;
  InitWaveDrawColors(c);
  return c;
}

// Sets plain colours as well as the special system and transparent ones, spread over both
// channels, so that a round trip which mixes up channels or fields, or loses the special values,
// differs from the defaults and from this record.
WaveDrawColors Sample() {
  WaveDrawColors c = Defaults();
  c.Channels[0].Axis = TColor(static_cast<COLORREF>(0x123456));
  c.Channels[0].AxisStyle = PS_DOT;
  c.Channels[1].Background.Selected = TColor::SysHighlight;
  c.Channels[1].Edges.Highlighted = TColor::Transparent;
  c.Common = TColor(static_cast<COLORREF>(0x010203));
  c.Title = "Left and right";
  c.TitleSize = 40;
  c.TitleBackground = TColor::White;
  return c;
}

void ExpectSame(WaveDrawColors const& a, WaveDrawColors const& b) {
  for (int i = 0; i < 2; ++i) {
    WaveDrawChannelColors const& x = a.Channels[i];
    WaveDrawChannelColors const& y = b.Channels[i];
    EXPECT_EQ(x.Axis, y.Axis) << i;
    EXPECT_EQ(x.AxisStyle, y.AxisStyle) << i;
    EXPECT_EQ(x.HalfLevel, y.HalfLevel) << i;
    EXPECT_EQ(x.HalfLevelStyle, y.HalfLevelStyle) << i;
    // Pointers to members let one loop compare the three colour triples; the index in the message
    // tells the channel only, not which triple differed.
    for (auto triple : {&WaveDrawChannelColors::Background, &WaveDrawChannelColors::Wave,
                        &WaveDrawChannelColors::Edges}) {
      EXPECT_EQ((x.*triple).Normal, (y.*triple).Normal) << i;
      EXPECT_EQ((x.*triple).Selected, (y.*triple).Selected) << i;
      EXPECT_EQ((x.*triple).Highlighted, (y.*triple).Highlighted) << i;
    }
  }
  EXPECT_EQ(a.Common, b.Common);
  EXPECT_STREQ(a.Title.c_str(), b.Title.c_str());
  EXPECT_EQ(a.TitleSize, b.TitleSize);
  EXPECT_EQ(a.TitleBackground, b.TitleBackground);
  EXPECT_EQ(a.TitleText, b.TitleText);
}

// The writing has to be closed before the start and size are read. The bytes are copied out
// because the stream ends with this function.
std::vector<char> Written(WaveDrawColors const& c) {
  TTaggedOutputStream out(true, "Colors");
  c.WriteState(out, 0, "wdc", 0);
  out.CloseWriting();
  return std::vector<char>(out.GetStart(), out.GetStart() + out.GetSize());
}

TEST(WaveDrawColors, DefaultsGiveTheSecondChannelABlueWave) {
  WaveDrawColors const c = Defaults();
  EXPECT_EQ(RGB(255, 0, 0), c.Channels[0].Wave.Normal.GetValue());
  EXPECT_EQ(RGB(0, 0, 255), c.Channels[1].Wave.Normal.GetValue());
  EXPECT_EQ(RGB(0, 0, 255), c.Channels[1].Wave.Selected.GetValue());
  EXPECT_EQ(RGB(255, 0, 0), c.Channels[1].Wave.Highlighted.GetValue());
  EXPECT_EQ(66, c.TitleSize);
  EXPECT_EQ(TColor::Transparent, c.TitleBackground);
}

TEST(WaveDrawColors, RoundTripAndAMissingGroup) {
  std::vector<char> block = Written(Sample());
  TTaggedInputStream in(true, block.data(), static_cast<long>(block.size()), false);
  WaveDrawColors back = Defaults();
  ASSERT_TRUE(back.RestoreState(in, 0, "wdc", 0));
  ExpectSame(Sample(), back);
  WaveDrawColors other = Defaults();
  // A group that is not found gives false and leaves the record as it was, here the defaults.
  EXPECT_FALSE(other.RestoreState(in, 0, "none", 0));
  ExpectSame(Defaults(), other);
  // The stream stands where it stood: the next read finds the group again.
  EXPECT_TRUE(other.RestoreState(in, 0, "wdc", 0));
}

// Writes the groups by hand, with the tags WriteState uses, to get values it would not produce.
// Each MoveDown needs its MoveUp: the two in a row leave the wave triple and then the channel, so
// that the title's values land beside the channel group and not inside it.
TEST(WaveDrawColors, ValuesNoWriterMakesTakeTheDefaults) {
  TTaggedOutputStream out(true, "Colors");
  out.MoveDown("wdc");
  out.MoveDown("cha", 0);
  out.SetValue(0x12345678u, "cax");
  out.SetValue(static_cast<short>(99), "sax");
  out.SetValue(static_cast<short>(-1), "shx");
  out.MoveDown("wav");
  out.SetValue(0x80000063u, "nor");
  out.MoveUp();
  out.MoveUp();
  out.SetValue(static_cast<short>(-3), "npo");
  out.SetValue(std::string(5000, 'x').c_str(), "nam");
  out.SetValue(0xFD000000u, "cna");
  out.MoveUp();
  out.CloseWriting();
  TTaggedInputStream in(true, out.GetStart(), static_cast<long>(out.GetSize()), false);
  // Starts from the sample and not the defaults, so that a field reset to its default can be told
  // from one that kept its value: the title size goes from 40 to 66, while the title stays.
  WaveDrawColors c = Sample();
  ASSERT_TRUE(c.RestoreState(in, 0, "wdc", 0));
  WaveDrawColors const d = Defaults();
  EXPECT_EQ(d.Channels[0].Axis, c.Channels[0].Axis);
  // Styles beyond either end, 99 and -1, both end at PS_INSIDEFRAME.
  EXPECT_EQ(PS_INSIDEFRAME, c.Channels[0].AxisStyle);
  EXPECT_EQ(PS_INSIDEFRAME, c.Channels[0].HalfLevelStyle);
  EXPECT_EQ(Sample().Channels[0].Wave.Normal, c.Channels[0].Wave.Normal)
      << "a triple knows no defaults of its own: it keeps the current colour";
  EXPECT_EQ(66, c.TitleSize);
  EXPECT_STREQ("Left and right", c.Title.c_str()) << "an overlong title keeps the current one";
  EXPECT_EQ(d.TitleText, c.TitleText);
}

TEST(WaveDrawColors, MutatedRecordsReadSafely) {
  std::vector<char> const written = Written(Sample());
  FuzzBytes const source(written.begin(), written.end());
  // The fixed seed makes every run mutate the same way, so a failing round can be repeated.
  TRandom random(1975);
  TFuzzPlan plan;
  int read = 0;
  for (int i = 0; i < 1500; ++i) {
    // A fresh copy each round, so that the damage does not add up.
    FuzzBytes bytes = source;
    MutateBytes(bytes, random, plan, PutAnyWord);
    try {
      TTaggedInputStream in(true, bytes.data(), static_cast<long>(bytes.size()), false);
      WaveDrawColors c = Defaults();
      // The result is ignored on purpose: a mutation may destroy the group's tag, and then the
      // defaults have to keep the same limits. An AException is an accepted outcome too; any other
      // exception fails the test.
      c.RestoreState(in, 0, "wdc", 0);
      EXPECT_GT(c.TitleSize, 0);
      EXPECT_LE(c.Channels[1].AxisStyle, PS_INSIDEFRAME);
      EXPECT_LE(c.Title.GetLength(), 1024u);
      ++read;
    } catch (AException const&) {
    }
  }
  // Guards against a loop in which every round threw and nothing was checked.
  EXPECT_GT(read, 0);
}

// Null means that the word has no translation. The words are compared whole and with their case.
char const* German(char const* word) {
  static char const* const pairs[][2] = {{"Red", "Rot"}, {"Blue", "Blau"}, {"Green", "Gr\xFCn"}};
  for (auto const& pair : pairs) {
    if (std::strcmp(pair[0], word) == 0) {
      return pair[1];
    }
  }
  return nullptr;
}

TEST(WaveDrawColors, TitleColourWordsAreLocalizedOnRead) {
  WaveDrawColors c = Defaults();
  c.Title = "Red fade over Blue pan, Red again";
  std::vector<char> block = Written(c);
  // Installed only after the record was written, so the block holds the English words and the
  // change can come only from reading.
  SetColorWordLocalizer(&German);
  TTaggedInputStream in(true, block.data(), static_cast<long>(block.size()), false);
  WaveDrawColors back = Defaults();
  bool const restored = back.RestoreState(in, 0, "wdc", 0);
  // The localizer is global. It is taken out before the ASSERT, which would return on failure and
  // leave it in place for later tests.
  SetColorWordLocalizer(nullptr);
  ASSERT_TRUE(restored);
  EXPECT_STREQ("Rot fade over Blau pan, Red again", back.Title.c_str())
      << "the first occurrence of each word";
  EXPECT_STREQ("Red", LocalizeTitleColorWords("Red").c_str()) << "the program's own keeps it";
}

} // namespace
