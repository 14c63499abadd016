// The wave window's memento in the saved layout: a block assembled by hand
// from the format's offsets reads into every field and packs back byte for
// byte; damaged and hostile blocks give defaults or values a view can use;
// a seeded pass of mutations never reads outside the block; and a window
// stored and unpacked comes back with its positions, zooms and looks.
#include "program/audio/views/WaveViewGlobalMemento.h"

#include "foundation/memory/NH_Heap.h"
#include "foundation/tests/FuzzMutation.h"
#include "framework/docview/TMemento.h"
#include "program/audio/views/LevelScale.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/TimeUnits.h"
#include "program/audio/views/ViewServices.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/WaveStyleTestShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

void Put32(Bytes& b, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * i));
}

void Put16(Bytes& b, std::size_t at, std::int16_t value) {
  for (int i = 0; i < 2; ++i)
    b[at + i] = static_cast<unsigned char>(static_cast<std::uint16_t>(value) >> (8 * i));
}

void PutText(Bytes& b, std::size_t at, char const* text) {
  std::memcpy(&b[at], text, std::strlen(text));
}

// Offsets of the format: the placement at 8, the eleven values at 52, the
// display block at 96 (its overview-open word, then the main view's state at
// 100 and the overview's at 340); within a state the view style at 0, the
// ruler style at 20 (its font's face name at 48, colour at 80, style at 88,
// unit at 92),
// the level-scale style at 100 (face at 128, style at 168, unit at 172) and
// the colours at 176 and 208.
constexpr std::size_t kMain = 100;
constexpr std::size_t kOverview = 340;

Bytes GoldenBlock() {
  Bytes b(580, 0);
  Put32(b, 0, 580);
  Put32(b, 4, 1);
  std::int32_t const placement[11] = {44, 0, SW_SHOWNORMAL, -1, -1, -1, -1, 10, 20, 410, 270};
  for (int i = 0; i < 11; ++i)
    Put32(b, 8 + 4 * i, placement[i]);
  std::int32_t const values[11] = {1000, 0, 4410, 0, 3, 1, -64, -1024, 2, 1, 90};
  for (int i = 0; i < 11; ++i)
    Put32(b, 52 + 4 * i, values[i]);
  Put32(b, 96, 1);
  Put32(b, kMain + 0, 1);    // ShowTimeScale
  Put32(b, kMain + 4, 0);    // ShowLevelScale
  Put16(b, kMain + 8, 1);    // Markers
  Put16(b, kMain + 10, 1);   // Axis
  Put16(b, kMain + 12, 2);   // Axis50
  Put16(b, kMain + 14, 0);   // ShadowBar
  Put16(b, kMain + 16, 3);   // WCaret
  Put16(b, kMain + 18, 2);   // EOF
  Put32(b, kMain + 20, -13); // the ruler font's height
  PutText(b, kMain + 48, "Arial");
  Put32(b, kMain + 80, 0x00102030); // FontColor
  Put32(b, kMain + 88, 1);          // ruler style: flat
  Put32(b, kMain + 92, kTimeUnitSamples);
  PutText(b, kMain + 128, "Tahoma");
  Put32(b, kMain + 172, kLevelUnitDecibels);
  Put32(b, kMain + 176, 0x000000FF); // upper pane's wave
  Put32(b, kMain + 212, 0x00FFFFFF); // lower pane's back
  Put16(b, kOverview + 16, 1);       // the overview's caret width
  return b;
}

std::unique_ptr<WaveViewGlobalMemento> Unpack(Bytes const& bytes, std::size_t size) {
  return std::unique_ptr<WaveViewGlobalMemento>(UnpackWaveViewMemento(bytes.data(), size));
}

Bytes Packed(WaveViewGlobalMemento const& memento) {
  TPackedMemento* const packed = PackWaveViewMemento(memento);
  auto const* const at = reinterpret_cast<unsigned char const*>(packed);
  Bytes bytes(at, at + packed->Size);
  NH_Heap::FreeMem(packed);
  return bytes;
}

TEST(WaveViewMementoBlock, AHandAssembledBlockReadsIntoEveryFieldAndPacksBackByteForByte) {
  Bytes const golden = GoldenBlock();
  auto const m = Unpack(golden, golden.size());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->IsDefault, 0);
  EXPECT_EQ(m->GetPlacement().length, 44u);
  EXPECT_EQ(m->GetNormalRect().left, 10);
  EXPECT_EQ(m->GetNormalRect().bottom, 270);
  EXPECT_EQ(m->RulerOrigin[0], 1000);
  EXPECT_EQ(m->Left[0], 4410);
  EXPECT_EQ(m->Vertical[0], 3);
  EXPECT_EQ(m->Vertical[1], 1);
  EXPECT_EQ(m->Zoom[0], -64);
  EXPECT_EQ(m->Zoom[1], -1024);
  EXPECT_EQ(m->LevelZoom[0], 2);
  EXPECT_EQ(m->OverviewHeight, 90);
  EXPECT_EQ(m->Display.OverviewOpen, 1);
  WaveDisplayStyle const& main = m->Display.Styles[0];
  EXPECT_EQ(main.View.ShowTimeScale, 1);
  EXPECT_EQ(main.View.ShowLevelScale, 0);
  EXPECT_EQ(main.View.Axis, 1);
  EXPECT_EQ(main.View.Axis50, 2);
  EXPECT_EQ(main.View.WCaret, 3);
  EXPECT_EQ(main.TimeRuler.Font.lfHeight, -13);
  EXPECT_STREQ(main.TimeRuler.Font.lfFaceName, "Arial");
  EXPECT_EQ(main.TimeRuler.FontColor, 0x00102030u);
  EXPECT_EQ(main.TimeRuler.Style, 1);
  EXPECT_EQ(main.TimeRuler.Unit, kTimeUnitSamples);
  EXPECT_STREQ(main.LevelScale.Font.lfFaceName, "Tahoma");
  EXPECT_EQ(main.LevelScale.Unit, kLevelUnitDecibels);
  EXPECT_EQ(main.Colors[0].Wave, 0x000000FFu);
  EXPECT_EQ(main.Colors[1].Back, 0x00FFFFFFu);
  EXPECT_EQ(m->Display.Styles[1].View.WCaret, 1);
  EXPECT_EQ(Packed(*m), golden);
}

// What a block of each kind of damage must give: the defaults, or the parts
// that lie whole inside it with the rest at their defaults.
TEST(WaveViewMementoBlock, DamagedBlocksGiveDefaultsOrOnlyTheirWholeParts) {
  WaveViewGlobalMemento const defaults;
  struct TCase {
    char const* Name;
    std::function<void(Bytes&)> Damage;
    std::size_t Size; // 0: the block's whole length
    bool ViewState;   // the values were taken
    bool Placement;
    bool Values;
    bool MainStyle;
  } const cases[] = {
      {"version 2", [](Bytes& b) { Put32(b, 4, 2); }, 0, false, false, false, false},
      {"version 0", [](Bytes& b) { Put32(b, 4, 0); }, 0, false, false, false, false},
      {"length word 7", [](Bytes& b) { Put32(b, 0, 7); }, 0, false, false, false, false},
      {"six bytes", [](Bytes&) {}, 6, false, false, false, false},
      {"cut after the placement", [](Bytes&) {}, 52, true, true, false, false},
      {"length word 100 in a whole block", [](Bytes& b) { Put32(b, 0, 100); }, 0, true, true, true,
       false},
      {"length word beyond a cut block", [](Bytes&) {}, 300, true, true, true, false},
      {"one byte short", [](Bytes&) {}, 579, true, true, true, true},
  };
  for (TCase const& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes bytes = GoldenBlock();
    c.Damage(bytes);
    std::size_t const size = c.Size != 0 ? c.Size : bytes.size();
    bytes.resize(size);
    auto const m = Unpack(bytes, size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->IsDefault, c.ViewState ? 0 : 1);
    EXPECT_EQ(m->GetPlacement().length, c.Placement ? 44u : 0u);
    EXPECT_EQ(m->Left[0], c.Values ? 4410 : defaults.Left[0]);
    EXPECT_EQ(m->OverviewHeight, c.Values ? 90 : defaults.OverviewHeight);
    WaveDisplayStyle const expected =
        c.MainStyle ? Unpack(GoldenBlock(), 580)->Display.Styles[0] : defaults.Display.Styles[0];
    EXPECT_EQ(0, std::memcmp(&m->Display.Styles[0], &expected, sizeof expected));
    // The overview's state ends at the last byte: never whole here.
    EXPECT_EQ(0, std::memcmp(&m->Display.Styles[1], &defaults.Display.Styles[1],
                             sizeof defaults.Display.Styles[1]));
  }
  EXPECT_EQ(UnpackWaveViewMemento(nullptr, 580), nullptr);
  EXPECT_EQ(UnpackWaveViewMemento(static_cast<TPackedMemento const*>(nullptr)), nullptr);
}

// Values no view can start from take the defaults; the rest stay.
TEST(WaveViewMementoBlock, ValuesOutOfTheirRangesTakeTheDefaults) {
  WaveDisplayStyle const main = DefaultDisplayStyle(0);
  WaveDisplayStyle const overview = DefaultDisplayStyle(1);
  Bytes b = GoldenBlock();
  Put32(b, 8 + 8, 0);                   // show command: hidden
  Put32(b, 52 + 8, -5);                 // main left before the start
  Put32(b, 52 + 24, INT_MIN);           // main zoom
  Put32(b, 52 + 28, 64);                // overview zoom beyond the finest step
  Put32(b, 52 + 32, 0);                 // main level zoom
  Put32(b, 52 + 36, 1000);              // overview level zoom
  Put32(b, 96, 7);                      // overview open
  Put16(b, kMain + 10, 3);              // Axis
  Put16(b, kMain + 12, -1);             // Axis50
  Put16(b, kMain + 16, 9);              // WCaret
  Put32(b, kMain + 88, 2);              // ruler style
  Put32(b, kMain + 92, 6);              // ruler unit
  Put32(b, kMain + 168, -1);            // level-scale style
  Put32(b, kMain + 172, 3);             // level unit
  std::memset(&b[kMain + 48], 'A', 32); // an unterminated face name
  Put16(b, kOverview + 10, 5);          // the overview's Axis
  Put16(b, kOverview + 16, 0);          // the overview's WCaret
  Put32(b, kOverview + 92, -2);         // the overview's ruler unit
  auto const m = Unpack(b, b.size());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetPlacement().showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  EXPECT_EQ(m->Left[0], 0);
  EXPECT_EQ(m->Zoom[0], 0);
  EXPECT_EQ(m->Zoom[1], 0);
  EXPECT_EQ(m->LevelZoom[0], 1);
  EXPECT_EQ(m->LevelZoom[1], 1);
  EXPECT_EQ(m->Display.OverviewOpen, 1);
  WaveDisplayStyle const& s = m->Display.Styles[0];
  EXPECT_EQ(s.View.Axis, main.View.Axis);
  EXPECT_EQ(s.View.Axis50, main.View.Axis50);
  EXPECT_EQ(s.View.WCaret, main.View.WCaret);
  EXPECT_EQ(s.TimeRuler.Style, main.TimeRuler.Style);
  EXPECT_EQ(s.TimeRuler.Unit, main.TimeRuler.Unit);
  EXPECT_EQ(s.LevelScale.Style, main.LevelScale.Style);
  EXPECT_EQ(s.LevelScale.Unit, main.LevelScale.Unit);
  EXPECT_EQ(std::strlen(s.TimeRuler.Font.lfFaceName), 31u);
  EXPECT_EQ(s.View.Markers, 1) << "values in range stay";
  EXPECT_EQ(s.TimeRuler.Font.lfHeight, -13);
  WaveDisplayStyle const& o = m->Display.Styles[1];
  EXPECT_EQ(o.View.Axis, overview.View.Axis);
  EXPECT_EQ(o.View.WCaret, overview.View.WCaret);
  EXPECT_EQ(o.TimeRuler.Unit, overview.TimeRuler.Unit);
  EXPECT_EQ(m->RulerOrigin[0], 1000);
}

// Seeded mutations of a good block, each read with the size it has: the
// reader never reads past it (the block lives in a buffer of exactly that
// size) and what it gives stays in the ranges a view can use.
TEST(WaveViewMementoBlock, MutatedBlocksReadSafelyIntoUsableValues) {
  TRandom random(71);
  TFuzzPlan plan;
  plan.MostChanges = 5;
  for (int round = 0; round < 3000; ++round) {
    FuzzBytes bytes = GoldenBlock();
    MutateBytes(bytes, random, plan, [](FuzzBytes& b, TRandom& r) {
      static std::int32_t const meaningful[] = {0, 1, 2, 3, -1, 580, 96, 52, INT_MIN, INT_MAX};
      std::int32_t const value = meaningful[r.Below(10)];
      // Mostly the header, where a reader decides how far to believe.
      std::size_t const at = r.Below(3) == 0 ? r.Below(2) * 4 : 4 * r.Below(145);
      if (at + 4 <= b.size())
        Put32(b, at, value);
    });
    // A buffer of exactly the block's size, so reading past it is caught
    // by the heap checks of the runtime rather than by luck.
    std::unique_ptr<unsigned char[]> exact(
        new unsigned char[std::max<std::size_t>(bytes.size(), 1)]);
    if (!bytes.empty())
      std::memcpy(exact.get(), bytes.data(), bytes.size());
    std::unique_ptr<WaveViewGlobalMemento> const m(
        UnpackWaveViewMemento(exact.get(), bytes.size()));
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 2; ++i) {
      WaveDisplayStyle const& s = m->Display.Styles[i];
      ASSERT_TRUE(s.View.Axis >= 0 && s.View.Axis <= 2) << "round " << round;
      ASSERT_TRUE(s.View.Axis50 >= 0 && s.View.Axis50 <= 2) << "round " << round;
      ASSERT_TRUE(s.View.WCaret >= 1 && s.View.WCaret <= 3) << "round " << round;
      ASSERT_TRUE(s.TimeRuler.Unit >= 0 && s.TimeRuler.Unit <= kTimeUnitBytes);
      ASSERT_TRUE(s.TimeRuler.Style == 0 || s.TimeRuler.Style == 1);
      ASSERT_TRUE(s.LevelScale.Unit >= 0 && s.LevelScale.Unit <= kLevelUnitDecibels);
      ASSERT_TRUE(s.LevelScale.Style == 0 || s.LevelScale.Style == 1);
      ASSERT_LT(std::strlen(s.TimeRuler.Font.lfFaceName), std::size_t(LF_FACESIZE));
      ASSERT_LT(std::strlen(s.LevelScale.Font.lfFaceName), std::size_t(LF_FACESIZE));
      ASSERT_TRUE(m->Zoom[i] == 0 || (m->Zoom[i] >= -4194304 && m->Zoom[i] <= 32));
      ASSERT_TRUE(m->LevelZoom[i] >= 1 && m->LevelZoom[i] <= 256);
      ASSERT_GE(m->Left[i], 0);
    }
    ASSERT_TRUE(m->IsDefault == 0 || m->IsDefault == 1);
  }
}

using WaveStyleTest::TStyleShell;

class WaveViewMementoWindow : public WaveStyleTest::TStyleWindowTest {
protected:
  void TearDown() override {
    DoubleViewSettings() = TDoubleViewSettings();
    WaveStyleTest::TStyleWindowTest::TearDown();
  }
};

TEST_F(WaveViewMementoWindow, AWindowWithoutOverviewStoresTheMainViewsValuesTwice) {
  TWave* const wave = MakeWave("single.wav", 2, 441000);
  DoubleViewSettings().OpenOverView = false;
  InWindow([&](TStyleShell& shell) {
    DoubleView* const window = shell.Open(wave, RECT{10, 10, 610, 330});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetOverview(), nullptr);
    WaveView* const main = window->GetMainView();
    main->SetZoom(-128, false, true, -1, -1, true, nullptr);
    main->SetScrollSample(22050);
    UvelleTest::PumpFor(30);
    WaveViewGlobalMemento const m(*window);
    EXPECT_EQ(m.IsDefault, 0);
    EXPECT_EQ(m.Zoom[0], -128);
    EXPECT_EQ(m.Left[0], main->GetLeftSample());
    EXPECT_GT(m.Left[0], 0);
    EXPECT_EQ(m.Left[1], m.Left[0]);
    EXPECT_EQ(m.Zoom[1], m.Zoom[0]);
    EXPECT_EQ(m.LevelZoom[1], m.LevelZoom[0]);
    EXPECT_EQ(m.RulerOrigin[1], m.RulerOrigin[0]);
    EXPECT_EQ(m.Vertical[1], 1);
    EXPECT_EQ(m.OverviewHeight, 0) << "a restored layout opens it without overview";
    EXPECT_EQ(m.Display.OverviewOpen, 0);
  });
}

TEST_F(WaveViewMementoWindow, APackedWindowComesBackWithItsPlacementPositionsZoomsAndLooks) {
  TWave* const wave = MakeWave("stored.wav", 2, 441000);
  // The second window of a document opens with the overview as the first.
  DoubleViewSettings().OpenOverView2 = true;
  InWindow([&](TStyleShell& shell) {
    DoubleView* const first = shell.Open(wave, RECT{20, 10, 620, 380});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetOverview(), nullptr);
    WaveView* const main = first->GetMainView();
    main->ShowLevelScales(true);
    main->GetLevelScale(0)->GetStyle().Unit = kLevelUnitDecibels;
    main->ShowTimeRuler(true);
    main->GetTimeRuler()->GetStyle().Unit = kTimeUnitSamples;
    first->GetOverview()->ShowTimeRuler(true);
    first->GetOverview()->GetTimeRuler()->GetStyle().Style = 1;
    main->SetZoom(-256, false, true, -1, -1, true, nullptr);
    main->SetScrollSample(44100);
    UvelleTest::PumpFor(30);
    WaveViewGlobalMemento const before(*first);

    TPackedMemento* const packed = first->CreatePackedMemento();
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->Size, 580u);
    std::unique_ptr<ViewMemento> unpacked(TWave::GetFactory().CreateUnpackedViewMemento(packed));
    NH_Heap::FreeMem(packed);
    auto const* const memento = dynamic_cast<WaveViewGlobalMemento const*>(unpacked.get());
    ASSERT_NE(memento, nullptr);

    DoubleView* const second = shell.Open(wave, memento);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->GetOverview(), nullptr);
    WaveView* const again = second->GetMainView();
    EXPECT_EQ(again->TimeZoom.Code, -256);
    EXPECT_EQ(again->GetLeftSample(), main->GetLeftSample());
    EXPECT_EQ(second->GetOverview()->TimeZoom.Code, first->GetOverview()->TimeZoom.Code);
    ASSERT_NE(again->GetTimeRuler(), nullptr);
    EXPECT_EQ(again->GetTimeRuler()->GetStyle().Unit, kTimeUnitSamples);
    ASSERT_NE(again->GetLevelScale(0), nullptr);
    EXPECT_EQ(again->GetLevelScale(0)->GetStyle().Unit, kLevelUnitDecibels);
    ASSERT_NE(second->GetOverview()->GetTimeRuler(), nullptr);
    EXPECT_EQ(second->GetOverview()->GetTimeRuler()->GetStyle().Style, 1);
    EXPECT_EQ(0, std::memcmp(&second->GetMemento().Display.Styles, &before.Display.Styles,
                             sizeof before.Display.Styles));
    RECT a{};
    RECT b{};
    ::GetWindowRect(first->GetParentO()->GetHandle(), &a);
    ::GetWindowRect(second->GetParentO()->GetHandle(), &b);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right - a.left, b.right - b.left);
    EXPECT_EQ(a.bottom - a.top, b.bottom - b.top);
    RECT ma{};
    RECT mb{};
    ::GetWindowRect(main->GetHandle(), &ma);
    ::GetWindowRect(again->GetHandle(), &mb);
    EXPECT_EQ(ma.top - a.top, mb.top - b.top) << "the overview keeps its height";
  });
}

} // namespace
