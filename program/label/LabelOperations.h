// The undo operations of a label unit: inserting objects, changing objects
// in place, replacing the whole object list and changing the page layout.
// Each keeps the other version of what it changes and exchanges it with the
// unit's; objects are found by id, so undo does not depend on list
// positions. An operation that finds nothing changed is not kept, so such a
// command leaves no undo step. UI thread only.
#ifndef PROGRAM_LABEL_LABELOPERATIONS_H
#define PROGRAM_LABEL_LABELOPERATIONS_H

#include "foundation/undo/TOperation.h"
#include "program/label/TLabelPageLayout.h"
#include "program/label/TLabelUnit.h"

#include <cstdint>
#include <vector>

class TOp_CreateLabelObject : public TOperation {
public:
  static TTemplate const Template;
  // Holds copies of objects with their ids; currentIndex names the one that
  // becomes the current object, -1 none.
  TOp_CreateLabelObject(TLabelUnit& unit, TLabelObjectList const& objects, int currentIndex);
  ~TOp_CreateLabelObject() override;

protected:
  bool Execute(long notify) override;
  bool Unexecute(long notify) override;

private:
  TLabelObjectList Objects;
  std::vector<std::uint32_t> Ids;
  TLabelUnit& Unit;
  int CurrentIndex;
};

class TOp_ChangeLabelObject : public TOperation {
public:
  static TTemplate const Template;
  // snapshot: copies, with their ids, of the objects as they were before.
  TOp_ChangeLabelObject(TLabelUnit& unit, TLabelObjectList const& snapshot);

protected:
  bool Execute(long notify) override;
  bool Reexecute(long notify) override;
  bool Unexecute(long notify) override;

private:
  TLabelObjectList Objects;
  TLabelUnit& Unit;
};

class TOp_ChangeAllObjects : public TSwapOperation {
public:
  static TTemplate const Template;
  // oldList: a copy, with the ids, of the whole list before the change.
  TOp_ChangeAllObjects(TLabelUnit& unit, TLabelObjectList const& oldList);

protected:
  bool Execute(long notify) override;
  void Swap(long notify) override;

private:
  TLabelObjectList Objects;
  TLabelUnit& Unit;
};

class TOp_ChangePageLayout : public TSwapOperation {
public:
  static TTemplate const Template;
  TOp_ChangePageLayout(TLabelUnit& unit, TLabelPageLayout const& newLayout);

protected:
  bool Execute(long notify) override;
  void Swap(long notify) override;

private:
  TLabelPageLayout Layout;
  TLabelUnit& Unit;
};

// Each submits one operation to the unit, which runs it; the result is
// whether it changed anything (and so was kept).
bool SubmitCreateLabelObject(TLabelUnit& unit, TLabelObjectList const& objects, int currentIndex);
bool SubmitChangeLabelObject(TLabelUnit& unit, TLabelObjectList const& snapshot);
bool SubmitChangeAllObjects(TLabelUnit& unit, TLabelObjectList const& oldList);
bool SubmitChangePageLayout(TLabelUnit& unit, TLabelPageLayout const& newLayout);

#endif
