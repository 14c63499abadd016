/*
 * Feeds TCommandLine from one text and from an argument array and checks how it sorts the pieces:
 * a dash makes a switch, a dash with an equals sign an option, the rest items. A table then checks
 * SplitArguments alone, for the quoting rules.
 */
#include "foundation/text/TCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(char const* line) {
  TArray<TString<char>> arguments;
  TCommandLine::SplitArguments(line, arguments);
  std::vector<std::string> out;
  for (TString<char> const& a : arguments) {
    out.push_back(a.c_str());
  }
  return out;
}

typedef std::vector<std::string> Strings;

TEST(TCommandLine, SwitchesOptionsAndItems) {
  TCommandLine line("-v -out=a.txt file1 \"a b\"");
  EXPECT_TRUE(line.ExistSwitch("v"));
  EXPECT_FALSE(line.ExistSwitch("V"));
  EXPECT_FALSE(line.ExistSwitch("out"));
  EXPECT_EQ(line.GetNumSwitches(), 1);
  EXPECT_EQ(line.GetNumOptions(), 1);
  EXPECT_EQ(std::string(line.GetOption("out").c_str()), "a.txt");
  // Names must match in full; an unknown option, like an item index out of range, gives an empty
  // text.
  EXPECT_EQ(std::string(line.GetOption("ou").c_str()), "");
  EXPECT_EQ(std::string(line.GetOption("x").c_str()), "");
  ASSERT_EQ(line.GetNumItems(), 2);
  EXPECT_EQ(std::string(line.GetItem(0).c_str()), "file1");
  EXPECT_EQ(std::string(line.GetItem(1).c_str()), "a b");
  EXPECT_EQ(std::string(line.GetItem(2).c_str()), "");
  EXPECT_EQ(std::string(line.GetItem(-1).c_str()), "");
}

TEST(TCommandLine, ArgumentsFromAnArrayIncludeTheFirst) {
  char a0[] = "prog.exe", a1[] = "-x", a2[] = "-k=1=2";
  char* arguments[] = {a0, a1, a2};
  TCommandLine line(3, arguments);
  EXPECT_EQ(std::string(line.GetItem(0).c_str()), "prog.exe");
  EXPECT_TRUE(line.ExistSwitch("x"));
  // Only the first equals sign divides name and value.
  EXPECT_EQ(std::string(line.GetOption("k").c_str()), "1=2");
  TCommandLine none(0, arguments);
  EXPECT_EQ(none.GetNumItems(), 0);
}

TEST(TCommandLine, RuntimeQuotingRules) {
  struct Case {
    char const* line;
    Strings arguments;
  } const cases[] = {
      {"  a\tb  ", {"a", "b"}},
      {"\"a \\\" b\"", {"a \" b"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"a\\\\\\\"b", {"a\\\"b"}},
      {"c:\\dir\\ x", {"c:\\dir\\", "x"}},
      {"\"a\"\"b\" c", {"a\"b c"}},
      {"x\"y z\"w", {"xy zw"}},
      {"\"\"", {""}},
      {"", {}},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Split(c.line), c.arguments) << c.line;
  }
}

} // namespace
