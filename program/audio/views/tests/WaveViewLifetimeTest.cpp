// The end of a wave window: its views and their panes, which share one peak
// cache per view, go without freeing any block twice. The heap refuses a
// second free only while the block is still free; had another allocation
// (of any thread) taken it in between, the second free would have freed
// that owner's block under it, and whoever got the block next would share it.
#include "foundation/memory/NH_Heap.h"
#include "program/audio/views/TimeScale.h"
#include "program/audio/views/WavePane.h"
#include "program/audio/views/WaveView.h"
#include "program/audio/views/tests/RulerTestSupport.h"

namespace {

using namespace RulerTest;

class WaveViewLifetime : public TRulerWindowTest {};

TEST_F(WaveViewLifetime, ClosingAWaveWindowFreesEachOfItsBlocksOnce) {
  TWave* const wave = MakeWave("closing.wav", 2, 44100);
  long before = 0;
  InWindow([&](TWaveShell& shell) {
    DoubleView* const window = shell.Open(wave, RECT{0, 0, 600, 300});
    ASSERT_NE(window, nullptr);
    for (WaveView* view : {window->GetMainView(), window->GetOverview()}) {
      ASSERT_NE(view, nullptr);
      view->ShowTimeRuler(true);
      view->ShowLevelScales(true);
      ASSERT_NE(view->GetPane(0), nullptr);
      ASSERT_NE(view->GetPane(1), nullptr) << "two panes share the view's cache";
    }
    UvelleTest::PumpFor(60);
    before = NH_Heap::GetRefusedFreeCount();
  });
  EXPECT_EQ(NH_Heap::GetRefusedFreeCount(), before) << "a block of the window was freed twice";
}

} // namespace
