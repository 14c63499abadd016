// The main frame's tool-bar factory makes the rewind and forward buttons
// with the bar's borders.
#include "program/audio/views/TRewindButton.h"
#include "program/shell/app/WFrameWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RewindGadget, TheFactoryMakesRewindButtonsWithTheBarsBorders) {
  int made = 0;
  for (TPublicCommandId const& command : PublicCommands) {
    // The rest of the table is skipped here, and the count after the loop makes sure that the
    // skipping did not leave the test empty.
    if (command.Id != 133 && command.Id != 134) {
      continue;
    }
    ASSERT_EQ(TPublicCommandId::Factory, command.Type) << command.Id;
    // Param1 is reinterpreted as a function pointer, which fits a Factory entry alone, so the type
    // has to be asserted first.
    auto const factory = reinterpret_cast<TPublicCommandId::TFactory>(command.Param1);
    std::unique_ptr<TGadget> gadget(factory(command.Id, 0, &command.Bitmap, 3));
    auto* const button = dynamic_cast<TRewindButton*>(gadget.get());
    ASSERT_NE(nullptr, button) << command.Id;
    EXPECT_EQ(command.Id, button->GetId());
    EXPECT_EQ(3, button->GetBorders().Left);
    EXPECT_EQ(3, button->GetBorders().Bottom);
    ++made;
  }
  EXPECT_EQ(2, made);
}

} // namespace
