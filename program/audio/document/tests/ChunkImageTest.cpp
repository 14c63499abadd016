// Header images walked chunk by chunk: what is kept, where the walk stops,
// that hostile sizes and nesting stay inside the image, and marker names.
#include "program/audio/document/ChunkImage.h"
#include "program/audio/format/RiffChunks.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AudioTest {
namespace {

void Put(Bytes& out, char const* id, std::uint32_t size) {
  out.insert(out.end(), id, id + 4);
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
}

std::string IdOf(TChunkImageEntry const& entry) {
  std::string id;
  for (int i = 0; i < 4; ++i)
    id += static_cast<char>((entry.Id >> (8 * i)) & 0xFF);
  return id;
}

TEST(ChunkImage, ChunksAndListsAreKeptDataAndPaddingAreNot) {
  Bytes image;
  Put(image, "fmt ", 3);
  image.insert(image.end(), {1, 2, 3, 0}); // odd: one pad byte
  Put(image, "PAD ", 2);
  image.insert(image.end(), {0, 0});
  Put(image, "LIST", 4 + 8 + 2);
  image.insert(image.end(), {'I', 'N', 'F', 'O'});
  Put(image, "INAM", 2);
  image.insert(image.end(), {'a', 'b'});
  Put(image, "data", 4);
  image.insert(image.end(), {9, 9, 9, 9});
  image.insert(image.end(), {0, 1, 2, 3, 4, 5, 6, 7}); // not an id: the end
  TChunkImageEntry root;
  EXPECT_TRUE(ParseChunkImage(image.data(), image.size(), root, 0, image.size()));
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(IdOf(root.Children[0]), "fmt ");
  EXPECT_EQ(root.Children[0].Content, (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(root.Children[0].Depth, 1);
  ASSERT_TRUE(root.Children[1].IsList);
  ASSERT_EQ(root.Children[1].Children.size(), 1u);
  EXPECT_EQ(IdOf(root.Children[1].Children[0]), "INAM");
  EXPECT_EQ(root.Children[1].Children[0].Depth, 2);
  EXPECT_EQ(root.Children[1].Children[0].Offset, 12u + 10u + 12u);
}

TEST(ChunkImage, HostileSizesAndNestingStayInsideTheImage) {
  // A size past the image: the content is cut at its end, and the walk
  // reports the short image.
  Bytes image;
  Put(image, "junk", 0xFFFFFFF0u);
  image.insert(image.end(), {1, 2, 3});
  TChunkImageEntry root;
  EXPECT_FALSE(ParseChunkImage(image.data(), image.size(), root, 0, image.size()));
  ASSERT_EQ(root.Children.size(), 1u);
  EXPECT_EQ(root.Children[0].Content.size(), 3u);

  // Lists inside lists beyond the nesting limit end the walk.
  Bytes deep;
  int const levels = kMaxRiffNesting + 5;
  for (int i = 0; i < levels; ++i) {
    Put(deep, "LIST", static_cast<std::uint32_t>(4 + (levels - i - 1) * 12));
    deep.insert(deep.end(), {'I', 'N', 'F', 'O'});
  }
  TChunkImageEntry top;
  EXPECT_FALSE(ParseChunkImage(deep.data(), deep.size(), top, 0, deep.size()));
  int depth = 0;
  for (TChunkImageEntry const* at = &top; !at->Children.empty(); at = &at->Children[0])
    ++depth;
  EXPECT_EQ(depth, kMaxRiffNesting);

  // An offset past the image reads nothing.
  TChunkImageEntry none;
  EXPECT_FALSE(ParseChunkImage(image.data(), image.size(), none, image.size() + 1, 100));
  EXPECT_TRUE(none.Children.empty());
}

std::size_t CountBytes(TChunkImageEntry const& entry) {
  std::size_t n = entry.Content.size();
  for (TChunkImageEntry const& child : entry.Children)
    n += CountBytes(child);
  return n;
}

TEST(ChunkImage, SeededNoiseNeverReadsOutside) {
  unsigned seed = 6826;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  char const* const ids[] = {"LIST", "fmt ", "data", "PAD ", "smpl", "\x01\x02zz"};
  for (int round = 0; round < 500; ++round) {
    Bytes image;
    int const chunks = 1 + int(next() % 12);
    for (int i = 0; i < chunks; ++i) {
      Put(image, ids[next() % 6], std::uint32_t(next()) * (next() % 3 == 0 ? 65537u : 1u) % 5000u);
      if (next() % 2)
        image.insert(image.end(), {'I', 'N', 'F', 'O'});
      for (unsigned k = next() % 40; k > 0; --k)
        image.push_back(static_cast<std::uint8_t>(next()));
    }
    // A copy of just the image's bytes: reading past it is a fault that
    // the program's own heap checks and the byte count below catch.
    std::vector<std::uint8_t> exact(image.begin(), image.end());
    TChunkImageEntry root;
    ParseChunkImage(exact.data(), exact.size(), root, 0, exact.size() + next() % 100);
    ASSERT_LE(CountBytes(root), exact.size()) << round;
  }
}

class HeaderImage : public TAudioFilesTest {};

TEST_F(HeaderImage, IsTheHeaderASaveWritesBeforeTheSamples) {
  std::vector<std::uint8_t> const image =
      BuildWaveHeaderImage(TSamplePattern(kSfInt16LE, 2, true, 44100), nullptr);
  ASSERT_EQ(image.size(), 44u);
  EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), (Bytes{'R', 'I', 'F', 'F'}));
  EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 16),
            (Bytes{'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}));
  EXPECT_EQ(image[22], 2); // channels
  EXPECT_EQ(image[24] | image[25] << 8 | image[26] << 16, 44100);
  EXPECT_EQ(Bytes(image.begin() + 36, image.end()), (Bytes{'d', 'a', 't', 'a', 0, 0, 0, 0}));
  // The header of a 24-bit mono file names its depth.
  std::vector<std::uint8_t> const deep =
      BuildWaveHeaderImage(TSamplePattern(kSfInt24LE, 1, true, 48000), nullptr);
  ASSERT_GE(deep.size(), 36u);
  EXPECT_EQ(deep[34], 24);
}

class MarkerNames : public TAudioFilesTest {};

TEST_F(MarkerNames, AudioFilesHaveMarkerFilesOthersDoNot) {
  BuildKnownExtensions();
  TFileName const song = Name(Path("song.wav"));
  std::string const marker = MarkerFileName(song, false).GetName().to_astr().c_str();
  EXPECT_EQ(marker, Path("song.mrk"));
  EXPECT_TRUE(MarkerFileName(song, true).GetName().GetLength() == 0);
  WriteBytes(Path("song.mrk"), Hex("00"));
  EXPECT_EQ(std::string(MarkerFileName(song, true).GetName().to_astr().c_str()), Path("song.mrk"));
  EXPECT_TRUE(MarkerFileName(Name(Path("notes.txt")), false).GetName().GetLength() == 0);
}

} // namespace
} // namespace AudioTest
