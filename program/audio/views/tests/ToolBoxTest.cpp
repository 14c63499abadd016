// The fixed-size tool box places its gadgets where its derived class says.
#include "program/audio/views/ToolBox.h"

#include "framework/gadgets/TButtonGadget.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/TestInput.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Gadget n at (10 n, 5 n).
class TDiagonalBox : public ToolBox {
public:
  explicit TDiagonalBox(TWindow* parent) : ToolBox(parent, 200, 90) {}
  // The id is the one each button was constructed with, so a gadget's place does not depend on the
  // order of insertion.
  void GetGadgetPosition(int id, int& x, int& y) override {
    x = 10 * id;
    y = 5 * id;
  }
};

class ToolBoxTest : public ProgramTest::TLanguageFilesTest {};

TEST_F(ToolBoxTest, GadgetsGoWhereTheBoxSaysAtTheirDesiredSize) {
  TWindow host(nullptr, "box");
  UvelleTest::CreateBound(host, "box");
  auto* const box = new TDiagonalBox(&host);
  TButtonGadget* buttons[3];
  // Ids start at 1 because id 0 would be placed at the origin, where a box that ignored
  // GetGadgetPosition could also put it; id 2 belongs at (20, 10).
  for (int id = 1; id <= 3; ++id) {
    buttons[id - 1] = new TButtonGadget(0, id, TButtonGadget::Command, true);
    buttons[id - 1]->SetText("Go");
    box->InsertGadget(*buttons[id - 1]);
  }
  ASSERT_TRUE(box->Create());
  UvelleTest::PumpFor(20);
  TSize size(0, 0);
  // The box answers with the 200 by 90 of its constructor, whatever its gadgets would need.
  box->GetDesiredSize(size);
  EXPECT_EQ(TSize(200, 90), size);
  EXPECT_EQ(TRect(0, 0, 200, 90), box->TileGadgets());
  for (int id = 1; id <= 3; ++id) {
    // The button itself is asked for its size, so the expected rectangle holds with any font and
    // only the position is fixed by the test.
    TSize desired(0, 0);
    buttons[id - 1]->GetDesiredSize(desired, true);
    EXPECT_EQ(TRect(10 * id, 5 * id, 10 * id + desired.cx, 5 * id + desired.cy),
              buttons[id - 1]->GetBounds())
        << id;
  }
  host.Destroy();
}

} // namespace
