#include "program/audio/format/VirtualFile.h"

#include "foundation/memory/NH_Heap.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class FakeFile : public APhysicalFile {
public:
  void PrepareAccess(TVirtualFileIterator&, int, bool, long) override {}
};

FakeFile fileA;
FakeFile fileB;

// Callers hand the new segment straight to a chain and never delete it themselves.
AFileSegment* Piece(APhysicalFile* file, std::int64_t offset, std::int64_t length) {
  return new AFileSegment(file, offset, length);
}

// Segments as "A0+10 S5 B3+4" (file, offset, length; S for silence), after
// checking the chain's invariants.
std::string Describe(TVirtualFile const& chain) {
  std::string text;
  std::int64_t position = 0;
  int count = 0;
  for (AFileSegment* s = chain.GetHead(); s != nullptr; s = s->Next, ++count) {
    // Each segment must start where the lengths before it add up to, so the chain can have neither
    // gaps nor overlaps.
    EXPECT_EQ(s->First, position);
    EXPECT_EQ(s->Last, s->First + s->Length - 1);
    EXPECT_GT(s->Length, 0);
    if (s->Next != nullptr) {
      EXPECT_EQ(s->Next->Prev, s);
      // Neighbours that continue each other must already be one segment: A0+10 followed by A10+10
      // has to appear as A0+20, and two silences in a row as one.
      EXPECT_FALSE(s->IsFollowedBy(*s->Next)) << "unmerged neighbours at " << position;
    }
    position += s->Length;
    if (!text.empty())
      text += ' ';
    if (s->File == nullptr)
      text += "S" + std::to_string(s->Length);
    else
      text += (s->File == &fileA ? "A" : "B") + std::to_string(s->Start) + "+" +
              std::to_string(s->Length);
  }
  EXPECT_EQ(count, chain.GetCount());
  EXPECT_EQ(position, chain.GetLength());
  return text;
}

// A0+100 B0+50 A200+30: 180 frames
TVirtualFile ThreePieces() {
  TVirtualFile chain;
  chain.Append(Piece(&fileA, 0, 100));
  chain.Append(Piece(&fileB, 0, 50));
  chain.Append(Piece(&fileA, 200, 30));
  return chain;
}

TEST(VirtualFile, InsertPastTheEndPadsAndSilencesMerge) {
  TVirtualFile chain;
  // The chain is empty, so frames 0 to 19 are filled with silence before the piece lands at 20.
  chain.InsertSegmentAt(Piece(&fileA, 10, 5), 20);
  EXPECT_EQ(Describe(chain), "S20 A10+5");
  chain.InsertSilence(5, 3);
  EXPECT_EQ(Describe(chain), "S23 A10+5");
  chain.AppendSilence(4);
  chain.AppendSilence(0);
  EXPECT_EQ(Describe(chain), "S23 A10+5 S4");
  // A15+5 continues A10+5 in the file, but the four silent frames between them keep the two apart.
  chain.Append(Piece(&fileA, 15, 5));
  EXPECT_EQ(Describe(chain), "S23 A10+5 S4 A15+5");
  // Frame 25 lies two frames into A10+5, which starts at 23, so that segment splits into A10+2 and
  // A12+3 around the new piece.
  chain.InsertSegmentAt(Piece(&fileB, 0, 2), 25);
  EXPECT_EQ(Describe(chain), "S23 A10+2 B0+2 A12+3 S4 A15+5");
  EXPECT_EQ(chain.FindSegment(25)->File, &fileB);
  // Positions count from zero, so the length itself is one past the last frame and finds nothing.
  EXPECT_EQ(chain.FindSegment(chain.GetLength()), nullptr);
}

TEST(VirtualFile, DeleteInsideSplitsAndReinsertingTheCopyRestores) {
  TVirtualFile chain = ThreePieces();
  TVirtualFile const before(chain);
  std::unique_ptr<TVirtualFile> cut(chain.CutRange(40, 59));
  EXPECT_EQ(Describe(*cut), "A40+20");
  EXPECT_EQ(Describe(chain), "A0+40 A60+40 B0+50 A200+30");
  // release() gives the cut chain away, so the test no longer frees it. A40+20 fits between A0+40
  // and A60+40, and both seams must merge to give A0+100 again.
  chain.InsertSegments(cut.release(), 40);
  EXPECT_EQ(Describe(chain), "A0+100 B0+50 A200+30");
  EXPECT_TRUE(AreVirtualFilesEqual(chain, before));

  // Across segments, and back again.
  std::unique_ptr<TVirtualFile> across(chain.CutRange(90, 159));
  // Frames 90 to 159 take the last 10 of the first piece, all 50 of the second and the first 10 of
  // the third.
  EXPECT_EQ(Describe(*across), "A90+10 B0+50 A200+10");
  EXPECT_EQ(Describe(chain), "A0+90 A210+20");
  // Unlike InsertSegments above, this call must leave its argument intact, as the last check of
  // the test confirms.
  chain.InsertFile(*across, 90);
  EXPECT_TRUE(AreVirtualFilesEqual(chain, before));
  EXPECT_EQ(Describe(*across), "A90+10 B0+50 A200+10");
}

TEST(VirtualFile, DeleteRangeEdges) {
  struct {
    std::int64_t from, to;
    char const* left;
  } const cases[] = {
      {0, 99, "B0+50 A200+30"},           {100, 149, "A0+100 A200+30"},
      {0, 9, "A10+90 B0+50 A200+30"},     {90, 99, "A0+90 B0+50 A200+30"},
      {170, 500, "A0+100 B0+50 A200+20"}, {180, 240, "A0+100 B0+50 A200+30"},
      {10, 9, "A0+100 B0+50 A200+30"},    {0, 229, ""},
  };
  for (auto const& c : cases) {
    TVirtualFile chain = ThreePieces();
    // An end past the last frame is clipped: 170 to 500 removes only 170 to 179. A start at the
    // length, 180, or an end before the start changes nothing.
    chain.DeleteRange(c.from, c.to);
    EXPECT_EQ(Describe(chain), c.left) << c.from << ".." << c.to;
  }
  // Removing the middle file joins the two parts of the first when they meet.
  TVirtualFile joined;
  joined.Append(Piece(&fileA, 0, 10));
  joined.Append(Piece(&fileB, 0, 5));
  joined.Append(Piece(&fileA, 10, 10));
  joined.DeleteRange(10, 14);
  EXPECT_EQ(Describe(joined), "A0+20");
}

TEST(VirtualFile, CopyRangeClipsAndCopiesOffsets) {
  TVirtualFile const chain = ThreePieces();
  std::unique_ptr<TVirtualFile> two(chain.CopyRange(95, 104));
  EXPECT_EQ(Describe(*two), "A95+5 B0+5");
  std::unique_ptr<TVirtualFile> clipped(chain.CopyRange(170, 1000));
  // Frame 170 is 20 frames into the piece that starts at 150, so the copy begins at file frame 220
  // and stops at the chain's end.
  EXPECT_EQ(Describe(*clipped), "A220+10");
  std::unique_ptr<TVirtualFile> none(chain.CopyRange(180, 240));
  // A range with no frames still yields a chain object, an empty one, which the caller must delete
  // like the others.
  EXPECT_EQ(none->GetCount(), 0);
  std::unique_ptr<TVirtualFile> empty(chain.CopyRange(10, 9));
  EXPECT_EQ(empty->GetLength(), 0);
}

TEST(VirtualFile, SilenceMoveRepeatCropAndOverwrite) {
  TVirtualFile chain = ThreePieces();
  chain.SilenceRange(100, 149);
  EXPECT_EQ(Describe(chain), "A0+100 S50 A200+30");
  chain.SilenceRange(0, 500);
  EXPECT_EQ(Describe(chain), "S180");

  TVirtualFile mono;
  mono.Append(Piece(&fileA, 0, 100));
  mono.SilenceRange(0, 99); // the whole chain keeps its length
  EXPECT_EQ(Describe(mono), "S100");

  TVirtualFile moved = ThreePieces();
  // Moving leaves silence behind and overwrites the target, so the length stays 180: the last 10
  // frames of A200+30 give way to A0+10.
  moved.MoveRangeTo(0, 9, 170);
  EXPECT_EQ(Describe(moved), "S10 A10+90 B0+50 A200+20 A0+10");

  TVirtualFile repeated = ThreePieces();
  // Two extra copies are added and the length grows by 20. The pieces stay separate because each
  // starts again at file frame 0 instead of continuing at 10.
  repeated.RepeatRange(100, 109, 2);
  EXPECT_EQ(Describe(repeated), "A0+100 B0+10 B0+10 B0+50 A200+30");

  TVirtualFile cropped = ThreePieces();
  cropped.CropToRange(90, 159);
  EXPECT_EQ(Describe(cropped), "A90+10 B0+50 A200+10");

  TVirtualFile written = ThreePieces();
  TVirtualFile patch;
  patch.Append(Piece(&fileB, 7, 5));
  // The patch covers 98 to 102: two frames at the end of the first piece and three at the start of
  // the second, which therefore resumes at B3.
  written.OverwriteWithCopy(patch, 98);
  EXPECT_EQ(Describe(written), "A0+98 B7+5 B3+47 A200+30");
  // The chain ends at 180, so 60 silent frames bridge the gap up to 240.
  written.OverwriteWithCopy(patch, 240);
  EXPECT_EQ(Describe(written), "A0+98 B7+5 B3+47 A200+30 S60 B7+5");
  EXPECT_EQ(Describe(patch), "B7+5");
}

TEST(VirtualFile, EqualizeTrimsTrailingSilenceThenPads) {
  TVirtualFile left;
  left.Append(Piece(&fileA, 0, 70));
  left.AppendSilence(30);
  TVirtualFile right;
  right.Append(Piece(&fileB, 0, 90));
  // The longer chain, 100 frames, ends in silence, so it shrinks to 90 and the other one needs no
  // padding. The result tells whether anything changed, hence false on the second call.
  EXPECT_TRUE(EqualizeVirtualFileLengths(left, right));
  EXPECT_EQ(Describe(left), "A0+70 S20");
  EXPECT_EQ(Describe(right), "B0+90");
  EXPECT_FALSE(EqualizeVirtualFileLengths(left, right));
  TVirtualFile silent;
  silent.AppendSilence(90);
  TVirtualFile longer;
  longer.Append(Piece(&fileA, 0, 100));
  EXPECT_TRUE(EqualizeVirtualFileLengths(silent, longer));
  EXPECT_EQ(Describe(silent), "S100");
}

TEST(VirtualFile, CopiesListsAndWaves) {
  TVirtualWaveList list(2);
  list[0].Append(Piece(&fileA, 0, 10));
  list[1].Append(Piece(&fileA, 0, 5));
  list[1].AppendSilence(5);
  TVirtualWaveList copy;
  CopyVirtualFileList(copy, list);
  EXPECT_EQ(CountVirtualFileSegments(copy), 3);
  // The copy must own its segments: deleting from the source may not shorten it.
  list[0].DeleteRange(0, 4);
  EXPECT_EQ(Describe(copy[0]), "A0+10");
  // Assigning a list to itself must not empty it before it is read.
  AssignVirtualFileList(copy, copy);
  EXPECT_EQ(copy.size(), 2u);
  ClearVirtualFileList(copy);
  EXPECT_EQ(CountVirtualFileSegments(copy), 0);
  TVirtualWave wave;
  EXPECT_EQ(wave.Reserved, 0);
  EXPECT_FLOAT_EQ(wave.Gain, 1.0f);
  TVirtualFile one(DefaultSegmentFactory(), Piece(&fileB, 4, 4));
  EXPECT_EQ(Describe(one), "B4+4");
  EXPECT_FALSE(one.TrimTrailingSilence());
}

// Frame by frame: the file (0 for silence) and the frame of the file.
using FrameModel = std::vector<std::pair<int, std::int64_t>>;

// Silence becomes {0, 0} whatever its segment's start, so silent frames compare equal wherever
// they came from.
FrameModel Expand(TVirtualFile const& chain) {
  FrameModel frames;
  Describe(chain); // checks the invariants
  for (AFileSegment* s = chain.GetHead(); s != nullptr; s = s->Next)
    for (std::int64_t i = 0; i < s->Length; ++i)
      frames.emplace_back(s->File == nullptr  ? 0
                          : s->File == &fileA ? 1
                                              : 2,
                          s->File == nullptr ? 0 : s->Start + i);
  return frames;
}

// Edits in a row, each checked against the same edit on a frame list, so
// that positions left for later renumbering are always found right.
TEST(VirtualFile, RandomEditsMatchAFrameModel) {
  // The fixed seed repeats the same edits on every run, so a failing step number can be
  // reproduced.
  std::mt19937 random(66);
  TVirtualFile chain;
  FrameModel model;
  for (int i = 0; i < 12; ++i) {
    chain.Append(Piece(i % 2 ? &fileA : &fileB, i * 40, 30));
    for (int k = 0; k < 30; ++k)
      model.emplace_back(i % 2 ? 1 : 2, i * 40 + k);
  }
  for (int step = 0; step < 400; ++step) {
    // Gives 0 to n - 1, and 0 when n is not positive, which also avoids a division by zero.
    auto pick = [&](std::int64_t n) {
      return n > 0 ? std::int64_t(random() % std::uint32_t(n)) : 0;
    };
    std::int64_t const length = std::int64_t(model.size());
    // The start may fall up to four frames past the end, so the edits also meet ranges that lie
    // wholly outside the chain.
    std::int64_t const from = pick(length + 5);
    std::int64_t const to = from + pick(40);
    switch (random() % 5) {
    case 0: {
      chain.DeleteRange(from, to);
      // Without this test the start iterator could pass the end of the model. The erased range
      // excludes its end, hence to + 1, cut to the length.
      if (from < length)
        model.erase(model.begin() + from, model.begin() + std::min(to + 1, length));
      break;
    }
    case 1: {
      std::unique_ptr<TVirtualFile> copy(chain.CopyRange(from, to));
      std::int64_t const at = pick(length + 10);
      FrameModel part;
      if (from < length)
        part.assign(model.begin() + from, model.begin() + std::min(to + 1, length));
      // The model pads up to the insertion point even when the copied part is empty, whereas
      // inserting zero frames of silence, below, pads nothing.
      chain.InsertFile(*copy, at);
      if (std::int64_t(model.size()) < at)
        model.resize(std::size_t(at), {0, 0});
      model.insert(model.begin() + at, part.begin(), part.end());
      break;
    }
    case 2: {
      // Silencing never lengthens the chain; the part of the range past the end is ignored.
      chain.SilenceRange(from, to);
      for (std::int64_t i = from; i <= to && i < length; ++i)
        model[std::size_t(i)] = {0, 0};
      break;
    }
    case 3: {
      std::int64_t const n = pick(20);
      chain.InsertSilence(from, n);
      if (n > 0) {
        if (std::int64_t(model.size()) < from)
          model.resize(std::size_t(from), {0, 0});
        model.insert(model.begin() + from, std::size_t(n), {0, 0});
      }
      break;
    }
    default: {
      TVirtualFile patch;
      std::int64_t const n = 1 + pick(25);
      // The original pieces of this file end at frame 429, so frames from 1000 up can only come
      // from a patch, and the step shifts them each time.
      patch.Append(Piece(&fileB, 1000 + step, n));
      chain.OverwriteWithCopy(patch, from);
      if (std::int64_t(model.size()) < from + n)
        model.resize(std::size_t(from + n), {0, 0});
      for (std::int64_t i = 0; i < n; ++i)
        model[std::size_t(from + i)] = {2, 1000 + step + i};
      break;
    }
    }
    ASSERT_EQ(chain.GetLength(), std::int64_t(model.size())) << "step " << step;
    // The full comparison runs on every seventh step and on each one after 380, so several edits
    // pile up between walks through the chain.
    if (step % 7 == 0 || step > 380) {
      ASSERT_EQ(Expand(chain), model) << "step " << step;
    }
  }
}

// Binds every window it is asked for, its data at its own address.
class BindingFile : public APhysicalFile {
public:
  void PrepareAccess(TVirtualFileIterator& iterator, int, bool, long frameLimit) override {
    ++Binds;
    iterator.Base = iterator.Current = reinterpret_cast<std::uint8_t*>(this);
    // With zero bytes per frame, an offset in frames adds nothing to the address, so Current still
    // identifies the file when the position is deep inside a segment.
    iterator.FrameBytes = 0;
    // Granting the whole limit makes the window length show exactly what the iterator asked for.
    iterator.WindowFrames = frameLimit;
  }
  int Binds = 0;
};

TEST(VirtualFileIterator, RangesSeeksAndBackwardSearches) {
  BindingFile a, b;
  TVirtualFile chain;
  chain.Append(new AFileSegment(&a, 0, 100));
  chain.AppendSilence(20);
  chain.Append(new AFileSegment(&b, 0, 50)); // 100..119 silent, 120..169 b
  TFileBufferSpec spec{};
  TVirtualFileIterator it(spec, false);
  it.Init(nullptr, 0, 0, &chain, 0, -1, 0, 0);

  // Negative bounds take the whole file; the first window is a's.
  ASSERT_TRUE(it.SetRange(-5, -1));
  EXPECT_EQ(it.First, 0);
  EXPECT_EQ(it.Last, 169);
  EXPECT_EQ(it.Current, reinterpret_cast<std::uint8_t*>(&a));
  // The range runs to 169, but a window stops at the end of its segment.
  EXPECT_EQ(it.WindowFrames, 100);

  // Inside the window only the offset moves: no new binding.
  int const binds = a.Binds;
  ASSERT_TRUE(it.SeekTo(40));
  EXPECT_EQ(a.Binds, binds);
  EXPECT_EQ(it.Position, 40);
  EXPECT_EQ(it.WindowFrames, 60);

  // Forward into silence and b, back into a.
  ASSERT_TRUE(it.SeekTo(110));
  // Silence has no data to point at, so Current is null while the window still counts the 10
  // frames left up to 119.
  EXPECT_EQ(it.Current, nullptr);
  EXPECT_EQ(it.WindowFrames, 10);
  ASSERT_TRUE(it.SeekTo(150));
  EXPECT_EQ(it.Current, reinterpret_cast<std::uint8_t*>(&b));
  EXPECT_EQ(it.WindowFrames, 20);
  ASSERT_TRUE(it.SeekTo(99));
  EXPECT_EQ(it.Current, reinterpret_cast<std::uint8_t*>(&a));
  EXPECT_EQ(it.WindowFrames, 1);
  EXPECT_EQ(it.SegmentFirst, 0);

  // A narrower range binds at its start and ends the window at its end.
  ASSERT_TRUE(it.SetRange(130, 139));
  EXPECT_EQ(it.Current, reinterpret_cast<std::uint8_t*>(&b));
  EXPECT_EQ(it.WindowFrames, 10);
  // Both frames exist in the chain, but the range 130 to 139 excludes them.
  EXPECT_FALSE(it.SeekTo(129));
  EXPECT_FALSE(it.SeekTo(140));
  // The search starts at the tail and walks back; from 135 to the range's end at 139 leaves 5
  // frames.
  ASSERT_TRUE(it.FindSegmentBackward(135, chain.GetTail()));
  EXPECT_EQ(it.WindowFrames, 5);
  // Frame 120 belongs to the tail segment, yet it precedes the range's first frame, so the search
  // fails.
  EXPECT_FALSE(it.FindSegmentBackward(120, chain.GetTail()));

  // An empty file has the range -1..-1.
  TVirtualFile empty;
  it.Init(nullptr, 0, 0, &empty, 0, -1, 0, 0);
  EXPECT_FALSE(it.SetRange(0, 10));
  EXPECT_EQ(it.First, -1);
  EXPECT_EQ(it.Last, -1);
}

TEST(VirtualFile, SegmentsComeFromTheirNamedHeap) {
  TVirtualFile chain = ThreePieces();
  chain.AppendSilence(3);
  int found = 0;
  for (AFileSegment* s = chain.GetHead(); s != nullptr; s = s->Next) {
    void* const wanted = s;
    // The callback captures nothing, so the wanted address travels through the data argument. The
    // three pieces made with new and the silence made by the chain must all be found, giving 4.
    found += VirtualFileHeap().FindFirstThat(
                 [](void* block, void* data) { return block == data ? 1 : 0; }, wanted) != nullptr;
  }
  EXPECT_EQ(found, chain.GetCount());
  EXPECT_EQ(found, 4);
  // A block from the ordinary heap is the counter-check: without it, a search that matched
  // everything would pass.
  void* const other = new int(0);
  EXPECT_EQ(VirtualFileHeap().FindFirstThat(
                [](void* block, void* data) { return block == data ? 1 : 0; }, other),
            nullptr);
  delete static_cast<int*>(other);
}

} // namespace
