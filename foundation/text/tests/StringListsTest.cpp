/*
 * Checks splitting text into arrays and lists, joining arrays back, walking a tree of named nodes
 * and merging cut-and-insert edits into a source text. Pieces turns either container into a vector
 * of std::string, so one expected value can serve both. The splitting tables reuse their
 * containers from row to row and add a stale element before the call, which shows that a split
 * replaces earlier content. The tree tests collect names through a callback whose return value
 * decides whether the walk goes on.
 */
#include "foundation/core/TArray.h"
#include "foundation/core/TFlexList.h"
#include "foundation/text/LString.h"
#include "foundation/text/StringUtilities.h"
#include "foundation/text/TSegmentCutCopy.h"
#include "foundation/text/TStringNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef TString<char> AString;
typedef TString<unsigned short> WString;

// Both types are 16 bits wide on Windows, so only the pointer type changes; nothing is copied and
// the result lives as long as the literal.
unsigned short const* W(char16_t const* text) {
  return reinterpret_cast<unsigned short const*>(text);
}

std::vector<std::string> Pieces(TArray<AString> const& array) {
  std::vector<std::string> pieces;
  for (AString const& s : array) {
    pieces.emplace_back(s.c_str());
  }
  return pieces;
}

std::vector<std::string> Pieces(TFlexList<LString<char>> const& list) {
  std::vector<std::string> pieces;
  for (LString<char>* e : list) {
    pieces.emplace_back(e->GetString().c_str());
  }
  return pieces;
}

typedef std::vector<std::string> Texts;

} // namespace

// The separators form a set, so ",;" splits at either character. Trimming comes before the test
// for empty pieces: the two blanks ending " a \t, b ,  " become "" and stay only with keepEmpty.
// An empty text gives no piece even then.
TEST(StringLists, ExplodeAtSeparatorCharacters) {
  struct Case {
    char const* text;
    char const* separators;
    bool trim;
    bool keepEmpty;
    Texts expected;
  } const cases[] = {
      {"a,,b", ",", false, false, {"a", "b"}},
      {"a,,b", ",", false, true, {"a", "", "b"}},
      {"a,", ",", false, true, {"a", ""}},
      {"a,", ",", false, false, {"a"}},
      {",a", ",", false, true, {"", "a"}},
      {",,a;b,", ",;", false, false, {"a", "b"}},
      {" a \t, b ,  ", ",", true, false, {"a", "b"}},
      {" a \t, b ,  ", ",", true, true, {"a", "b", ""}},
      {" a , b ", ",", false, false, {" a ", " b "}},
      {"", ",", false, true, {}},
      {"abc", ",", false, false, {"abc"}},
  };
  TArray<AString> array;
  TFlexList<LString<char>> list;
  for (Case const& c : cases) {
    array.Append(AString("stale"));
    list.Append(new LString<char>("stale"));
    ExplodeString(array, c.text, c.separators, c.trim, c.keepEmpty);
    ExplodeString(list, c.text, c.separators, c.trim, c.keepEmpty);
    EXPECT_EQ(Pieces(array), c.expected) << c.text << " keepEmpty " << c.keepEmpty;
    EXPECT_EQ(Pieces(list), c.expected) << c.text << " keepEmpty " << c.keepEmpty;
  }
}

TEST(StringLists, ExplodeNulSeparatedPieces) {
  // An empty separator text selects pieces that end at their zero. The literal adds a second zero
  // after "three", and that empty string ends the sequence.
  char const pieces[] = "one\0 two \0three\0";
  TArray<AString> array;
  ExplodeString(array, pieces, "", false, false);
  EXPECT_EQ(Pieces(array), (Texts{"one", " two ", "three"}));
  TFlexList<LString<char>> list;
  ExplodeString(list, pieces, "", true, false);
  EXPECT_EQ(Pieces(list), (Texts{"one", "two", "three"}));
}

TEST(StringLists, ExplodeWideText) {
  TArray<WString> array;
  ExplodeString(array, W(u"x|\u00e9\u4e00||y"), W(u"|"), false, true);
  // Stops here on a wrong count, since the lines below index the array. Piece 2 is the empty one
  // between the two bars.
  ASSERT_EQ(array.GetNumBusySlots(), 4);
  EXPECT_TRUE(AreEqual(array[1].c_str(), W(u"\u00e9\u4e00")));
  EXPECT_TRUE(array[2].IsEmpty());
  TFlexList<LString<unsigned short>> list;
  ExplodeString(list, W(u"a;b"), W(u";"), false, false);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(AreEqual(list.GetLast()->GetString().c_str(), W(u"b")));
}

// The separator matches as a whole, so "a:b::c" keeps its single colon. Unlike the character form,
// a separator at the end adds no empty piece with keepEmpty, while an empty text does give one.
TEST(StringLists, ExplodeAtWholeSeparator) {
  struct Case {
    char const* text;
    char const* separator;
    bool trim;
    bool keepEmpty;
    Texts expected;
  } const cases[] = {
      {"a::b::", "::", false, true, {"a", "b"}},
      {"a::::b", "::", false, true, {"a", "", "b"}},
      {"a::::b", "::", false, false, {"a", "b"}},
      {"a:b::c", "::", false, false, {"a:b", "c"}},
      {" a :: b ", "::", true, false, {"a", "b"}},
      {"whole", nullptr, false, false, {"whole"}},
      {"whole", "", false, false, {"whole"}},
      {"", nullptr, false, false, {}},
      {"", nullptr, false, true, {""}},
  };
  TArray<AString> array;
  for (Case const& c : cases) {
    array.Append(AString("stale"));
    ExplodeStringEx(array, c.text, c.separator, c.trim, c.keepEmpty);
    EXPECT_EQ(Pieces(array), c.expected) << c.text;
  }
}

TEST(StringLists, LinesAndBack) {
  TArray<AString> lines;
  // Dropping empty pieces hides the gap between "\r" and "\n", so both line endings read alike.
  TextToStringArray(AString("one\r\ntwo\nthree"), lines, false, false);
  EXPECT_EQ(Pieces(lines), (Texts{"one", "two", "three"}));
  TextToStringArray(AString("one\r\ntwo"), lines, false, true);
  // Carriage return and line feed each end a piece.
  EXPECT_EQ(Pieces(lines), (Texts{"one", "", "two"}));

  lines.Clear();
  lines.Append(AString("a"));
  lines.Append(AString(""));
  lines.Append(AString("b"));
  // A null separator stands for "\r\n". The last argument decides whether a separator also follows
  // the final element.
  EXPECT_STREQ(StringArrayToText(lines, nullptr, false), "a\r\n\r\nb");
  EXPECT_STREQ(StringArrayToText(lines, ", ", true), "a, , b, ");
  TArray<AString> none;
  EXPECT_TRUE(StringArrayToText(none, ", ", true).IsEmpty());
  // A lone empty element joins to an empty text despite the closing separator asked for, just as
  // an empty array does.
  TArray<AString> oneEmpty;
  oneEmpty.Append(AString(""));
  EXPECT_TRUE(StringArrayToText(oneEmpty, ", ", true).IsEmpty());

  TArray<WString> wide;
  TextToStringArray(WString(W(u"x\ny")), wide, false, false);
  WString const joined = StringArrayToText(wide, W(u"+"), false);
  EXPECT_TRUE(AreEqual(joined.c_str(), W(u"x+y")));
}

TEST(StringLists, LStringElementsSortAsTheListAsks) {
  LString<char>* e = new LString<char>("Line");
  LString<char>* clone = static_cast<LString<char>*>(e->CreateClone(nullptr));
  // Equal pointers mean the clone shares the buffer. Append must then give the clone its own, or
  // the original would change too.
  EXPECT_EQ(clone->GetString().c_str(), e->GetString().c_str());
  clone->GetString().Append("s");
  EXPECT_STREQ(*clone, "Lines");
  EXPECT_STREQ(*e, "Line");
  LString<char> const lower("line");
  // With 0 case counts and "L" (0x4C) sorts before "l" (0x6C); with 1 it is ignored.
  EXPECT_LT(e->Compare(lower, 0), 0);
  EXPECT_EQ(e->Compare(lower, 1), 0);
  delete clone;
  delete e;

  TFlexList<LString<char>> list;
  list.Append(new LString<char>("b"));
  list.Append(new LString<char>("B"));
  list.Append(new LString<char>("a"));
  // "B" ahead of "a" shows that the list sorts with case by default; without case "a" would come
  // first.
  list.Sort();
  EXPECT_EQ(Pieces(list), (Texts{"B", "a", "b"}));
}

namespace {

// Expects user to point to a Texts. The name is stored before the test, so "stop" itself still
// appears in the result.
bool Collect(TStringNode& node, void* user) {
  std::string name;
  for (unsigned short const* c = node.GetName().c_str(); *c; ++c) {
    name += static_cast<char>(*c);
  }
  static_cast<Texts*>(user)->push_back(name);
  return name != "stop";
}

} // namespace

TEST(StringLists, StringNodeTree) {
  TStringNode root;
  TArray<WString> path;
  path.Append(WString(W(u"A")));
  path.Append(WString(W(u"B")));
  path.Append(WString(W(u"C")));
  root.AddBranch(path, 0, 5);
  // Adding the same path again must reuse the nodes; the child counts below stay at 1.
  root.AddBranch(path, 0, 5);
  ASSERT_EQ(root.GetChildren().GetCount(), 1);
  // Names match without case, so "a" finds "A". The flag picks the kind of node: true looks for a
  // branch, false for a leaf, which is why C is found only with false.
  TStringNode* a = root.FindNode(W(u"a"), true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetParent(), &root);
  EXPECT_EQ(a->GetChildren().GetCount(), 1);
  TStringNode* b = a->FindNode(W(u"B"), true);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetValue(), -1);
  EXPECT_EQ(b->FindNode(W(u"C"), true), nullptr);
  TStringNode* c = b->FindNode(W(u"C"), false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetValue(), 5);
  EXPECT_FALSE(c->IsBranch());

  // Branches before leaves, then names without case.
  TArray<WString> more;
  more.Append(WString(W(u"z")));
  // A final value of -1 makes the last element a branch, other values here a leaf. A leaf and a
  // branch may both be called "z".
  b->AddBranch(more, 0, 1);
  b->AddBranch(more, 0, -1);
  more[0] = W(u"b");
  b->AddBranch(more, 0, -1);
  Texts order;
  b->ForEach(Collect, true, &order);
  EXPECT_EQ(order, (Texts{"B", "b", "z", "C", "z"}));

  // from skips the first elements; the walk stops at the first false.
  more[0] = W(u"stop");
  root.AddBranch(more, 0, -1);
  TArray<WString> tail;
  tail.Append(WString(W(u"ignored")));
  tail.Append(WString(W(u"D")));
  root.AddBranch(tail, 1, -1);
  Texts visited;
  // The walk visits a node before its children. "stop" sorts behind "A" and "D", so the whole tree
  // is seen and the false shows only in the return value.
  EXPECT_FALSE(root.ForEach(Collect, true, &visited));
  EXPECT_EQ(visited, (Texts{"", "A", "B", "b", "z", "C", "z", "D", "stop"}));
  Texts shallow;
  EXPECT_TRUE(root.ForEach(Collect, false, &shallow));
  EXPECT_EQ(shallow, (Texts{""}));
}

// A visit that adds nodes beside the one being walked: the walk takes the
// children it started with, so a new node is not visited and none is twice.
TEST(StringLists, StringNodeWalkIgnoresNodesAddedDuringIt) {
  TStringNode root;
  for (char16_t const* name : {u"b", u"d"}) {
    TArray<WString> path;
    path.Append(WString(W(name)));
    root.AddBranch(path, 0, -1);
  }
  struct TContext {
    TStringNode* root;
    Texts visited;
  } context{&root, {}};
  root.ForEach(
      [](TStringNode& node, void* user) {
        TContext& x = *static_cast<TContext*>(user);
        Collect(node, &x.visited);
        // The new names fall before, between and after the two existing ones, so a walk over the
        // live children would run into them.
        if (x.visited.back() == "b") {
          for (char16_t const* name : {u"a", u"c", u"e"}) {
            TArray<WString> path;
            path.Append(WString(W(name)));
            x.root->AddBranch(path, 0, -1);
          }
        }
        return true;
      },
      true, &context);
  EXPECT_EQ(context.visited, (Texts{"", "b", "d"}));
  EXPECT_EQ(root.GetChildren().GetCount(), 5);
}

// Positions count in the source, whatever was inserted before: {1, 1, "1"} and {3, 1, "3"} replace
// "b" and "d". In the row with the edit behind the walk, the first edit ends at 5, so the second
// cuts "f" there instead of "d" and gives "ab!g".
TEST(StringLists, CopyAndMergeAppliesEditsInOneWalk) {
  struct Edit {
    long position;
    long cut;
    char const* text;
  };
  struct Case {
    char const* source;
    std::vector<Edit> edits;
    char const* expected;
  } const cases[] = {
      {"abcdefg", {{2, 3, "XY"}}, "abXYfg"},
      {"abcdefg", {}, "abcdefg"},
      {"abcdefg", {{0, 0, ">"}, {7, 0, "<"}}, ">abcdefg<"},
      {"abcdefg", {{1, 1, "1"}, {3, 1, "3"}}, "a1c3efg"},
      // An edit before the source position cuts from where the walk is.
      {"abcdefg", {{2, 3, ""}, {3, 1, "!"}}, "ab!g"},
      // Positions and cuts beyond the end stop there.
      {"abc", {{10, 5, "X"}}, "abcX"},
      {"abc", {{1, 50, ""}}, "a"},
  };
  for (Case const& c : cases) {
    TFlexList<TSegmentCutCopy<char>> edits;
    int order = 0;
    for (Edit const& e : c.edits) {
      edits.Append(new TSegmentCutCopy<char>(e.position, e.cut, AString(e.text), order++));
    }
    EXPECT_STREQ(CopyAndMerge(AString(c.source), edits), c.expected) << c.source;
  }

  TFlexList<TSegmentCutCopy<unsigned short>> wide;
  wide.Append(new TSegmentCutCopy<unsigned short>(1, 1, WString(W(u"\u00e9")), 0));
  EXPECT_TRUE(AreEqual(CopyAndMerge(WString(W(u"abc")), wide).c_str(), W(u"a\u00e9c")));
}

TEST(StringLists, SegmentEditsSortByPositionThenOrder) {
  TFlexList<TSegmentCutCopy<char>> edits;
  edits.Append(new TSegmentCutCopy<char>(5, 0, AString("c"), 1));
  edits.Append(new TSegmentCutCopy<char>(5, 0, AString("b"), 0));
  edits.Append(new TSegmentCutCopy<char>(1, 0, AString("a"), 7));
  // At position 5 order 0 puts "b" before "c", although "c" was appended first. The 7 of "a" has
  // no weight, since position 1 decides before it.
  edits.Sort();
  EXPECT_STREQ(CopyAndMerge(AString("0123456"), edits), "0a1234bc56");
  TSegmentCutCopy<char> const blank;
  EXPECT_EQ(blank.GetOrder(), -1);
  EXPECT_EQ(blank.GetPosition(), 0);
  EXPECT_TRUE(blank.GetText().IsEmpty());
}
