/*
 * Checks the strip's arithmetic on plain arrays, with no window involved. Most tests run a table
 * of cases through one function and compare the results, mainly at the borders: a row exactly
 * full, a tab too wide, the row limit, hidden tabs and a null text.
 */
#include "framework/propsheets/TabStripLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(TabStripLayoutTest, JustifiedRowHandsTheLargerSharesToTheLastTabs) {
  // With the middle tab hidden, the spare is 200 - 120 = 80, so the outer tabs gain 40 each and
  // the hidden width stays 60.
  struct {
    std::vector<int> widths;
    std::vector<bool> visible;
    int area;
    std::vector<int> justified;
  } const cases[] = {
      {{50, 60, 70}, {true, true, true}, 200, {56, 67, 77}},
      {{50, 60, 70}, {true, false, true}, 200, {90, 60, 110}},
      {{120, 90}, {true, true}, 200, {120, 90}},
      {{100, 100}, {true, true}, 200, {100, 100}},
  };
  for (auto const& c : cases) {
    std::vector<int> widths = c.widths;
    // A vector of bool is packed and has no bool array to point to, so the flags are copied; a
    // case may hold at most 8.
    bool visible[8];
    std::copy(c.visible.begin(), c.visible.end(), visible);
    JustifyTabRow(widths.data(), visible, TTabRow{0, static_cast<int>(widths.size()) - 1}, c.area);
    EXPECT_EQ(widths, c.justified);
  }
}

TEST(TabStripLayoutTest, StackedRowsFillGreedilyAndStopAtTwenty) {
  struct {
    std::vector<int> widths;
    int area;
    std::vector<int> lasts; // last entry of each row
  } const cases[] = {
      {{50, 60, 70}, 200, {2}},
      // The tab that reaches the area's width starts the next row.
      {{100, 100, 50}, 200, {0, 2}},
      {{250, 30, 30}, 200, {0, 2}},
      {{30, 250, 30}, 200, {0, 1, 2}},
  };
  for (auto const& c : cases) {
    int const count = static_cast<int>(c.widths.size());
    bool visible[8] = {true, true, true, true, true, true, true, true};
    TTabRow rows[kMaxTabRows];
    int const rowCount = FillTabRows(c.widths.data(), visible, count, c.area, rows);
    // Fatal on purpose, as the loop below indexes lasts by row.
    ASSERT_EQ(rowCount, static_cast<int>(c.lasts.size()));
    for (int r = 0; r < rowCount; ++r) {
      // Rows must follow one another without a gap or an overlap.
      EXPECT_EQ(rows[r].First, r == 0 ? 0 : rows[r - 1].Last + 1);
      EXPECT_EQ(rows[r].Last, c.lasts[static_cast<std::size_t>(r)]);
    }
  }
  // Thirty tabs that each fill a row: the twentieth row takes the rest.
  std::vector<int> wide(30, 300);
  bool visible[30];
  std::fill(visible, visible + 30, true);
  TTabRow rows[kMaxTabRows];
  ASSERT_EQ(FillTabRows(wide.data(), visible, 30, 200, rows), kMaxTabRows);
  // Row 18 still holds a single tab, while row 19 takes the eleven tabs from 19 to 29.
  EXPECT_EQ(rows[18].Last, 18);
  EXPECT_EQ(rows[19].First, 19);
  EXPECT_EQ(rows[19].Last, 29);
}

TEST(TabStripLayoutTest, HiddenTabsTakeNoRoom) {
  // The 500 is not counted: 120 + 70 = 190 stays below 200, so one row suffices.
  int const widths[] = {120, 500, 70};
  bool const visible[] = {true, false, true};
  TTabRow rows[kMaxTabRows];
  ASSERT_EQ(FillTabRows(widths, visible, 3, 200, rows), 1);
  EXPECT_EQ(rows[0].Last, 2);
}

TEST(TabStripLayoutTest, MnemonicIsTheLetterAfterASingleAmpersand) {
  struct {
    char const* text;
    int key;
  } const cases[] = {
      {"&General", 'G'}, {"Ad&vanced", 'V'}, {"&&General", 0}, {"A&&B &c", 'C'},
      {"Plain", 0},      {"End&", 0},        {nullptr, 0},
  };
  for (auto const& c : cases) {
    // Streaming a null char pointer is undefined, hence the substitute text.
    EXPECT_EQ(TabMnemonic(c.text), c.key) << (c.text ? c.text : "(null)");
  }
}

} // namespace
