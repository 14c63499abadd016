/*
 * Checks how the saved state of a tree control, its columns with visibility and position plus the
 * rows, focus column and sorting, goes into a tagged stream and comes back. TWritten runs a writer
 * function, adds one more value and closes the stream; Reader then opens the same bytes for input.
 * The tests compare the result with a group written value by value, feed incomplete groups to see
 * the defaults, and check that reading appends columns and that copies are independent.
 */
#include "framework/composites/TTreeControlMemento.h"

#include "foundation/persistence/TTaggedStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A stream whose group "m" was written by the given function; the reader
// over it is kept with its bytes.
struct TWritten {
  explicit TWritten(std::function<void(TTaggedOutputStream&)> const& write) : Out(true, "T") {
    write(Out);
    // This lands wherever the writer left the stream. After a writer that closed its group, it
    // tells whether RestoreState came back to the level it started from.
    Out.SetValue(99, "after");
    Out.CloseWriting();
  }
  // The reader is given the address of Out's bytes, so this object has to stay alive while the
  // reader is in use.
  std::unique_ptr<TTaggedInputStream> Reader() {
    return std::make_unique<TTaggedInputStream>(true, Out.GetStart(),
                                                static_cast<long>(Out.GetSize()), false);
  }
  TTaggedOutputStream Out;
};

// Top row, sort column and sort flag differ from their defaults of 0, -1 and false, so a value
// that is not read back shows up. A hidden column and one with an empty name are included.
TTreeControlMemento Sample() {
  TTreeControlMemento memento;
  memento.Append(TColumnMemento("Name", TColumnMemento::Visible, 1));
  memento.Append(TColumnMemento("Size", 0, 0));
  memento.Append(TColumnMemento("", TColumnMemento::Visible, 2));
  memento.TopRow = 12;
  memento.CaretRow = 15;
  memento.FocusColumn = 2;
  memento.SortColumn = 1;
  memento.SortFlag = true;
  return memento;
}

// The group as the format's table lays it out, value by value.
void WriteGolden(TTaggedOutputStream& out) {
  out.MoveDown("m", 4);
  out.MoveDown("col");
  // The count stands ahead of the columns, which follow as "E" groups numbered from 0.
  out.SetValue(3, "Siz");
  char const* const names[] = {"Name", "Size", ""};
  int const flags[] = {1, 0, 1};
  int const positions[] = {1, 0, 2};
  for (int i = 0; i < 3; ++i) {
    out.MoveDown("E", i);
    out.SetValue(names[i], "nam");
    out.SetValue(flags[i], "fla");
    out.SetValue(positions[i], "pos");
    out.MoveUp();
  }
  out.MoveUp();
  out.SetValue(12, "tro");
  out.SetValue(15, "cro");
  out.SetValue(2, "cco");
  out.SetValue(1, "sco");
  out.SetValue(true, "iso");
  out.MoveUp();
}

void ExpectEqual(TTreeControlMemento const& a, TTreeControlMemento const& b) {
  // A differing count leaves this function at once, so the loop does not index past the shorter
  // list; the calling test carries on.
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (int i = 0; i < a.GetCount(); ++i) {
    EXPECT_TRUE(a[i] == b[i]) << i;
  }
  EXPECT_EQ(a.TopRow, b.TopRow);
  EXPECT_EQ(a.CaretRow, b.CaretRow);
  EXPECT_EQ(a.FocusColumn, b.FocusColumn);
  EXPECT_EQ(a.SortColumn, b.SortColumn);
  EXPECT_EQ(a.SortFlag, b.SortFlag);
}

TEST(TreeControlMemento, WritesTheGroupOfTheFormatAndReadsItBack) {
  TTreeControlMemento const sample = Sample();
  TWritten written([&](TTaggedOutputStream& out) { sample.WriteState(out, 0, "m", 4); });
  TWritten golden(WriteGolden);
  EXPECT_TRUE(written.Out == golden.Out);

  auto reader = golden.Reader();
  TTaggedInputStream& in = *reader;
  TTreeControlMemento read;
  ASSERT_TRUE(read.RestoreState(in, 0, "m", 4));
  ExpectEqual(read, sample);
  // The stream is back in the group it was in.
  EXPECT_EQ(in.GetValue(0, "after"), 99);
  // A missing group changes nothing.
  TTreeControlMemento untouched = Sample();
  // The number is part of a group's identity: "m" was written with 4, so asking for 5 finds
  // nothing.
  EXPECT_FALSE(untouched.RestoreState(in, 0, "m", 5));
  ExpectEqual(untouched, sample);
  EXPECT_EQ(in.GetValue(0, "after"), 99);
}

TEST(TreeControlMemento, MissingValuesTakeTheirDefaults) {
  struct TCase {
    char const* What;
    std::function<void(TTaggedOutputStream&)> Write;
    int Columns;
  } const cases[] = {
      {"no columns",
       [](TTaggedOutputStream& out) { TTreeControlMemento().WriteState(out, 0, "m", 0); }, 0},
      {"a count beyond the groups",
       [](TTaggedOutputStream& out) {
         // The count promises three columns but only "E" 0 and 1 exist, so two are read. The first
         // has no values at all and the second just a name.
         out.MoveDown("m/col");
         out.SetValue(3, "Siz");
         out.MoveDown("E", 0);
         out.MoveUp();
         out.MoveDown("E", 1);
         out.SetValue("x", "nam");
       },
       2},
      {"no count", [](TTaggedOutputStream& out) { out.MoveDown("m/col/E"); }, 0},
  };
  for (TCase const& c : cases) {
    TWritten written(c.Write);
    auto reader = written.Reader();
    TTaggedInputStream& in = *reader;
    TTreeControlMemento read;
    ASSERT_TRUE(read.RestoreState(in, 0, "m", 0)) << c.What;
    ASSERT_EQ(read.GetCount(), c.Columns) << c.What;
    for (int i = 0; i < read.GetCount(); ++i) {
      // A column without "fla" is visible.
      EXPECT_TRUE(read[i].IsVisible()) << c.What;
      EXPECT_EQ(read[i].Position, 0) << c.What;
    }
    EXPECT_EQ(read.SortColumn, -1) << c.What;
    EXPECT_FALSE(read.SortFlag) << c.What;
    EXPECT_EQ(read.TopRow, 0) << c.What;
  }
  // Without columns: "Siz" 0 and no "E" group.
  TWritten empty(
      [](TTaggedOutputStream& out) { TTreeControlMemento().WriteState(out, 0, "m", 0); });
  auto reader = empty.Reader();
  TTaggedInputStream& in = *reader;
  ASSERT_TRUE(in.MoveDown("m/col"));
  // The default of -1 differs from the expected 0, which proves that the count was really written.
  EXPECT_EQ(in.GetValue(-1, "Siz"), 0);
  EXPECT_FALSE(in.MoveDown("E"));
}

TEST(TreeControlMemento, ColumnsReadAreAppendedAndCopiesAreDeep) {
  TTreeControlMemento const sample = Sample();
  TWritten written([&](TTaggedOutputStream& out) { sample.WriteState(out, 0, "m", 0); });
  auto reader = written.Reader();
  TTaggedInputStream& in = *reader;
  TTreeControlMemento read;
  read.Append(TColumnMemento("Held", 0, 7));
  ASSERT_TRUE(read.RestoreState(in, 0, "m", 0));
  // The column held before stays in front, and the three read follow it: 1 + 3 = 4.
  ASSERT_EQ(read.GetCount(), 4);
  EXPECT_STREQ(read[0].Name.c_str(), "Held");
  EXPECT_STREQ(read[1].Name.c_str(), "Name");

  TTreeControlMemento copy(read);
  copy[1].Name = "Changed";
  copy[1].Position = 9;
  EXPECT_STREQ(read[1].Name.c_str(), "Name");
  EXPECT_EQ(read[1].Position, 1);
  // Assigning to itself must not drop the columns before they are copied.
  copy = copy;
  EXPECT_EQ(copy.GetCount(), 4);
  copy = sample;
  ExpectEqual(copy, sample);
}

} // namespace
