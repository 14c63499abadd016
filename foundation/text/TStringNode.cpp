/*
 * Builds and walks a tree whose nodes are found by branch flag and name together, so a branch and
 * a leaf of one name can stand under the same parent. AddBranch descends with FindNode and inserts
 * what is missing into the sorted child list. ForEach visits a node before its children and passes
 * a false answer back up through the recursion.
 */
#include "foundation/text/TStringNode.h"

#include "foundation/core/TArray.h"
#include "foundation/text/StringUtilities.h"

TStringNode::TStringNode() : m_parent(nullptr), m_value(-1), m_branch(true) {}

TStringNode::TStringNode(TString<unsigned short> const& name, bool branch, long value,
                         TStringNode* parent)
    : m_parent(parent), m_name(name), m_value(value), m_branch(branch) {}

TStringNode::~TStringNode() {}

int TStringNode::Compare(TObject const& other, int) const {
  TStringNode const& that = static_cast<TStringNode const&>(other);
  if (m_branch != that.m_branch) {
    return m_branch ? -1 : 1;
  }
  return ::Compare(m_name.c_str(), that.m_name.c_str(), false);
}

TStringNode* TStringNode::FindNode(unsigned short const* name, bool branch) {
  for (TListElement* e = m_children.GetFirst(); e != nullptr; e = e->GetNext()) {
    TStringNode* child = static_cast<TStringNode*>(e);
    if (child->m_branch == branch && AreEqual(child->m_name.c_str(), name, false)) {
      return child;
    }
  }
  return nullptr;
}

void TStringNode::AddBranch(TArray<TString<unsigned short>> const& path, int from, long value) {
  int const count = path.GetNumBusySlots();
  TStringNode* node = this;
  for (int i = from < 0 ? 0 : from; i < count; ++i) {
    bool const leaf = value >= 0 && i == count - 1;
    // For path a, b with from 0 and value 5, a is found or made as a branch and b as a leaf
    // holding 5. A leaf that is already there keeps its old value.
    TStringNode* child = node->FindNode(path[i].c_str(), !leaf);
    if (!child) {
      child = new TStringNode(path[i], !leaf, leaf ? value : -1, node);
      node->m_children.InsertInSortedList(child);
    }
    node = child;
  }
}

namespace {

struct TNodeVisit {
  bool (*visit)(TStringNode&, void*);
  void* user;
  bool goOn;
};

// The list's own walk, so that a visit may add or remove children of the
// node being walked without another child being skipped or visited twice.
void VisitChild(TObject& child, void* data) {
  TNodeVisit& v = *static_cast<TNodeVisit*>(data);
  // VisitChild has no return value to end the list's walk, so after the first false the remaining
  // children are passed over unvisited.
  if (v.goOn) {
    v.goOn = static_cast<TStringNode&>(child).ForEach(v.visit, true, v.user);
  }
}

} // namespace

bool TStringNode::ForEach(bool (*visit)(TStringNode&, void*), bool recursive, void* user) {
  if (!visit(*this, user)) {
    return false;
  }
  if (!recursive) {
    return true;
  }
  TNodeVisit v = {visit, user, true};
  m_children.ForEach(&VisitChild, &v);
  return v.goOn;
}
