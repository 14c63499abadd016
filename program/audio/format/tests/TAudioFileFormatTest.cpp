/*
 * Tests how a file type is found from an extension, a name or a type code, and what a
 * TAudioFileFormat carries with it: its plug-in, its sample layout and its stored header bytes.
 * Copies of a format share one header through a use count, so the order of copying, assigning and
 * destroying matters there. Extension lists, peak file names and the CRC are checked as well.
 */
#include "program/audio/format/TAudioFileFormat.h"

#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The name functions take 16-bit characters as unsigned short. The cast suits literals, which live
// as long as the program.
unsigned short const* W(char16_t const* text) {
  return reinterpret_cast<unsigned short const*>(text);
}

// Case doesn't matter, and 0 means unknown. With pcmOnly the compressed types count as unknown
// too, so MP3 gives 8 or 0.
TEST(AudioFileTypes, ExtensionsGiveTypeCodes) {
  struct {
    char16_t const* ext;
    bool pcmOnly;
    int code;
  } const cases[] = {{u"AIF", false, 4}, {u"aif", true, 4},  {u"aiff", false, 0},
                     {u"MP3", false, 8}, {u"MP3", true, 0},  {u"wav", true, 3},
                     {u"Snd", true, 5},  {u"au", true, 5},   {u"$$$", true, 1},
                     {u"bin", false, 1}, {u"mp2", false, 7}, {u"wma", false, 10},
                     {u"wma", true, 0},  {u"paf", true, 6},  {u"xyz", false, 0}};
  for (auto const& c : cases)
    EXPECT_EQ(TypeCodeFromExtension(W(c.ext), c.pcmOnly), c.code);
  EXPECT_TRUE(IsRawExtension(W(u"PCM")));
  EXPECT_FALSE(IsRawExtension(W(u"snd")));
}

// Unlike the extension lookup, the constructor accepts "aiff" and falls back to type 3, wave, for
// a name it doesn't know.
TEST(AudioFileFormat, RecordFromNameHasTypeWithoutPlugin) {
  EXPECT_EQ(TAudioFileFormat("aiff").TypeCode, 4);
  EXPECT_EQ(TAudioFileFormat("aiff").Plugin, nullptr);
  EXPECT_EQ(TAudioFileFormat("au").TypeCode, 5);
  EXPECT_EQ(TAudioFileFormat("something").TypeCode, 3);
}

// The plug-ins' types come with their plug-ins, by name and by type code,
// and their extensions are known audio extensions.
TEST(AudioFileFormat, PluginTypesFindTheirPlugins) {
  TAudioFileFormat const byName("zqx");
  EXPECT_EQ(byName.TypeCode, kTypeLossless);
  ASSERT_NE(byName.Plugin, nullptr);
  EXPECT_STREQ(byName.Plugin->Descriptor.ShortName, "zqx");
  EXPECT_EQ(byName.GetBlock().Plugin, byName.Plugin);
  EXPECT_EQ(TAudioFileFormat("sd2").TypeCode, kTypeSd2);
  TAudioFileFormat const byCode(kTypeLossless);
  EXPECT_EQ(byCode.Plugin, byName.Plugin);
  EXPECT_EQ(TAudioFileFormat(kTypeWave).Plugin, nullptr);
  // The list has to be built before it is read.
  BuildKnownExtensions();
  TString<unsigned short> const known(KnownAudioExtensions());
  // Plug-ins that other tests register come after the built-in ones.
  std::string const builtIn = "wav|aif|au|snd|paf|mp2|mp3|wma|raw|pcm|$$$|zqx|sd2|paf";
  // After the built-in part the text must end or go on with a separator, or else the last entry
  // would merely be the start of a longer one.
  std::string const all = known.to_astr().c_str();
  EXPECT_EQ(all.substr(0, builtIn.size()), builtIn);
  EXPECT_TRUE(all.size() == builtIn.size() || all[builtIn.size()] == '|') << all;
  EXPECT_STREQ(PeakFileNameOf(TFileName(W(u"C:\\take\\x.sd2"))).GetName().to_astr().c_str(),
               "C:\\take\\x.gpk");
  EXPECT_STREQ(PeakFileNameOf(TFileName(W(u"C:\\take\\y.zqx"))).GetName().to_astr().c_str(),
               "C:\\take\\y.gpk");
}

// The header is shared, not copied: the count goes to 2, and back to 1 when the first owner dies,
// with the bytes still readable. Assigning to itself must not release the block, so the count
// stays at 2 for copy and assigned.
TEST(AudioFileFormat, CopiesShareStoredHeaderBytesFreedOnce) {
  auto first = std::make_unique<TAudioFileFormat>(kTypeWave);
  char const bytes[] = "header bytes";
  SetBlockCopy(bytes, sizeof bytes, &first->GetBlock().Header, &first->GetBlock().HeaderSize);
  TAudioFileFormat copy(*first);
  EXPECT_EQ(copy.GetBlock().Header, first->GetBlock().Header);
  EXPECT_TRUE(SameStoredHeader(copy.GetBlock(), first->GetBlock()));
  ASSERT_NE(copy.GetBlock().UseCount, nullptr);
  EXPECT_EQ(*copy.GetBlock().UseCount, 2);
  first.reset();
  EXPECT_EQ(*copy.GetBlock().UseCount, 1);
  EXPECT_EQ(std::memcmp(copy.GetBlock().Header, bytes, sizeof bytes), 0);
  TAudioFileFormat assigned(kTypeAu);
  assigned = copy;
  assigned = assigned;
  EXPECT_EQ(assigned.TypeCode, kTypeWave);
  EXPECT_EQ(*copy.GetBlock().UseCount, 2);
}

TEST(AudioFileFormat, SampleLayoutGoesIntoTheBlockAndBack) {
  TAudioFileFormat format(kTypeAiff);
  format.SetSampleLayout(TSamplePattern(kSfInt24BE, 2, true, 48000), true);
  EXPECT_EQ(format.GetBlock().BitDepth, 24);
  EXPECT_EQ(format.GetBlock().BigEndian, 1);
  TSamplePattern pattern;
  ApplyFormatToPattern(format, pattern);
  EXPECT_EQ(pattern.Format.Code, static_cast<std::uint32_t>(kSfInt24BE));
  EXPECT_EQ(pattern.Channels.Mask, 3u);
  EXPECT_EQ(pattern.SampleRate, 48000);
}

TEST(AudioFileFormat, Crc32OfTheCheckString) {
  // This is the standard check value of CRC-32; the length 9 leaves out the terminating zero.
  EXPECT_EQ(CRC32("123456789", 9), 0xCBF43926u);
}

TEST(AudioFileFormat, AllowedExtensionReplacesAKnownOne) {
  TFileName name("C:\\music\\song.wav");
  // The first extension in the list replaces .wav. The second call finds an allowed extension and
  // changes nothing.
  EnsureAllowedExtension(name, "*.aif;*.aiff");
  EXPECT_STREQ(TString<char>(name.GetName().c_str()).c_str(), "C:\\music\\song.aif");
  EnsureAllowedExtension(name, "*.aif;*.aiff");
  EXPECT_STREQ(TString<char>(name.GetName().c_str()).c_str(), "C:\\music\\song.aif");
}

} // namespace
