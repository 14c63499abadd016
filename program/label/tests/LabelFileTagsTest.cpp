// The list of the label file's tags against the golden files, which are
// written from the format's rules apart from the library: every tag they
// hold is listed with a kind of value that fits its bytes, and every listed
// tag occurs in them. The tree is walked here from the format's own node
// layout (tests/data/README, templates/label_tree.py), not by the library.
#include "program/label/LabelFileTags.h"

#include "foundation/tests/TestData.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct TNode {
  std::string Name;
  bool Group;
  std::string Data;
};

class TTreeWalk {
public:
  explicit TTreeWalk(std::string const& bytes) : Bytes(bytes) {}

  // Every node under the root, depth first; false when a link leaves the
  // file or a node is met twice.
  bool Walk(std::vector<TNode>* nodes) {
    if (Bytes.size() < 13 || Bytes.compare(0, 4, std::string("LE\0\0", 4)) != 0)
      return false;
    std::size_t root = Bytes.find('\0', 12) + 1;
    root = (root + 3) / 4 * 4;
    return WalkGroup(root, nodes);
  }

private:
  std::uint32_t U32(std::size_t at) const {
    std::uint32_t value = 0;
    std::memcpy(&value, Bytes.data() + at, 4);
    return value;
  }
  unsigned char Byte(std::size_t at) const { return static_cast<unsigned char>(Bytes[at]); }

  bool WalkGroup(std::size_t group, std::vector<TNode>* nodes) {
    if (group + 20 > Bytes.size())
      return false;
    for (std::size_t node = U32(group + 12); node != 0; node = U32(node)) {
      if (node + 12 > Bytes.size() || !Seen.insert(node).second)
        return false;
      TNode entry;
      entry.Name = Bytes.c_str() + node + Byte(node + 6);
      std::size_t const dataOffset = Byte(node + 5);
      entry.Group = dataOffset == 0;
      if (!entry.Group) {
        std::size_t const size = Byte(node + 4) != 0 ? Byte(node + 4) : U32(node + 8);
        if (node + dataOffset + size > Bytes.size())
          return false;
        entry.Data = Bytes.substr(node + dataOffset, size);
      }
      nodes->push_back(entry);
      if (entry.Group && !WalkGroup(node, nodes))
        return false;
    }
    return true;
  }

  std::string const& Bytes;
  std::set<std::size_t> Seen;
};

std::uint32_t Word(std::string const& data, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, data.data() + at, 4);
  return value;
}

bool Fits(TNode const& node, ELabelValue value) {
  std::string const& d = node.Data;
  if (value == ELabelValue::Group)
    return node.Group;
  if (node.Group)
    return false;
  switch (value) {
  case ELabelValue::Flag:
    return d.size() == 1 && (d[0] == 0 || d[0] == 1);
  case ELabelValue::Integer:
  case ELabelValue::Colour:
    return d.size() == 4;
  case ELabelValue::Number:
  case ELabelValue::Size:
    return d.size() == 8;
  case ELabelValue::Text8:
    return !d.empty() && d.back() == '\0' && d.find('\0') == d.size() - 1;
  case ELabelValue::Text16:
    return d.size() >= 2 && d.size() % 2 == 0 &&
           d.compare(d.size() - 2, 2, std::string(2, '\0')) == 0;
  case ELabelValue::Rect:
    return d.size() == 16;
  case ELabelValue::GroupIds:
    return d.size() >= 4 && d.size() == 4 + 4 * std::size_t(Word(d, 0));
  case ELabelValue::Positions:
    return d.size() >= 4 && d.size() == 4 + 8 * std::size_t(Word(d, 0));
  case ELabelValue::Font:
    return d.size() == 60;
  case ELabelValue::Group:
    break;
  }
  return false;
}

// An entry of a list carries its index after the name from the second on.
bool NameMatches(std::string const& stored, char const* listed) {
  std::size_t const n = std::strlen(listed);
  if (stored.compare(0, n, listed) != 0)
    return false;
  if (stored.size() == n)
    return true;
  bool const indexed = std::strcmp(listed, LabelTag::ObjectEntry) == 0 ||
                       std::strcmp(listed, LabelTag::ObjectClass) == 0;
  for (std::size_t i = n; i < stored.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(stored[i])))
      return false;
  return indexed;
}

TEST(LabelFileTags, EveryTagOfTheGoldenFilesIsListedWithAFittingKindAndEveryListedOneOccurs) {
  std::vector<TNode> nodes;
  for (char const* name : {"sample.lab", "Options.dat"}) {
    std::string const bytes =
        ProgramTest::ReadWholeFile(SourceTreePath(std::string("program/label/tests/data/") + name));
    ASSERT_FALSE(bytes.empty()) << name;
    ASSERT_TRUE(TTreeWalk(bytes).Walk(&nodes)) << name;
  }
  ASSERT_GT(nodes.size(), 100u);
  std::vector<bool> occurs(std::size(kLabelFileTags), false);
  for (TNode const& node : nodes) {
    bool listed = false;
    for (std::size_t i = 0; i < std::size(kLabelFileTags); ++i)
      if (NameMatches(node.Name, kLabelFileTags[i].Name) && Fits(node, kLabelFileTags[i].Value)) {
        listed = true;
        occurs[i] = true;
      }
    EXPECT_TRUE(listed) << "\"" << node.Name << "\" (" << (node.Group ? "group" : "value of ")
                        << (node.Group ? 0 : node.Data.size()) << " bytes) is not listed";
  }
  for (std::size_t i = 0; i < std::size(kLabelFileTags); ++i)
    EXPECT_TRUE(occurs[i]) << "\"" << kLabelFileTags[i].Name << "\" kind "
                           << int(kLabelFileTags[i].Value) << " occurs in no golden file";
}

} // namespace
