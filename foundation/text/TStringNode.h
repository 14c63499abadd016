// A tree of path-like names: each node is a branch or a leaf with a value and
// keeps its children sorted, branches before leaves and names without case.
// A node owns its children; destroying it destroys them.
#ifndef FOUNDATION_TEXT_TSTRINGNODE_H
#define FOUNDATION_TEXT_TSTRINGNODE_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"

template <class T> class TArray;

class BASCOR_API TStringNode : public TListElement {
public:
  TStringNode();
  TStringNode(TString<unsigned short> const& name, bool branch, long value, TStringNode* parent);
  ~TStringNode() override;
  TStringNode(TStringNode const&) = delete;
  TStringNode& operator=(TStringNode const&) = delete;

  // Branches sort before leaves, then names without case.
  int Compare(TObject const& other, int mode) const override;

  // The first child with that branch flag and that name (without case), or null.
  TStringNode* FindNode(unsigned short const* name, bool branch);
  // Walks path from index from down the tree, making the missing nodes. All
  // are branches, except that with a value of 0 or more the last element is a
  // leaf carrying it.
  void AddBranch(TArray<TString<unsigned short>> const& path, int from, long value);
  // visit on this node, then (with recursive) on every child's subtree in
  // order; the first false stops the walk and is returned.
  bool ForEach(bool (*visit)(TStringNode& node, void* user), bool recursive, void* user);

  TString<unsigned short> const& GetName() const { return m_name; }
  long GetValue() const { return m_value; }
  bool IsBranch() const { return m_branch; }
  TStringNode* GetParent() const { return m_parent; }
  TDoubleList const& GetChildren() const { return m_children; }

private:
  TDoubleList m_children;
  TStringNode* m_parent;
  TString<unsigned short> m_name;
  long m_value;
  bool m_branch;
};

#endif
