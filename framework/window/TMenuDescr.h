// A menu whose items form up to eight groups, so that a child window's menu
// can be merged into a frame's menu group by group. The application keeps
// one descriptor per menu resource. Separators of the menu as given divide
// it into its groups (and go); a menu without separators keeps the counts
// given. In a child's descriptor a negative count removes the frame's group.
#ifndef FRAMEWORK_WINDOW_TMENUDESCR_H
#define FRAMEWORK_WINDOW_TMENUDESCR_H

#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/window/TMenu.h"

class TApplication;

class UVELLE_API TMenuDescr : public TMenu {
public:
  enum { NumGroups = 8 };

  // An empty menu without groups.
  TMenuDescr();
  // A new menu holding a deep copy of the other's, with its groups.
  TMenuDescr(TMenuDescr const& other);
  // The menu resource of the module (the framework's module when null).
  TMenuDescr(TResId id, TModule* module);
  TMenuDescr(TResId id, int g0, int g1, int g2, int g3, int g4, int g5, int g6, int g7,
             TModule* module = nullptr, long removeMask = 0);
  // Takes over the menu handle. Bit n of removeMask removes the n-th item
  // before the groups are read.
  TMenuDescr(HMENU menu, int g0, int g1, int g2, int g3, int g4, int g5, int g6, int g7,
             TModule* module = nullptr, long removeMask = 0);
  TMenuDescr& operator=(TMenuDescr const& other);
  ~TMenuDescr() override;

  TModule* GetModule() const { return Module; }
  void SetModule(TModule* module) { Module = module; }
  char const* GetId() const { return Id; }
  int GetGroupCount(int group) const {
    return group >= 0 && group < NumGroups ? GroupCount[group] : 0;
  }

  // Merges the child into this menu: each group the child names (count not
  // 0) loses its items, and gets the child's when the child's count is
  // positive. Always true.
  bool Merge(TMenuDescr const& child);
  // Fills result with this menu's groups, a group replaced by the child's
  // when the child's count is positive and dropped when it is negative.
  bool Merge(TMenuDescr const& child, TMenu& result) const;

  // The application's descriptor of the resource, made and kept on first use.
  static TMenuDescr* GetInstance(TApplication& application, TResId id, TModule* module);
  static TMenuDescr* GetInstance(TApplication& application, TResId id, int g0, int g1, int g2,
                                 int g3, int g4, int g5, int g6, int g7, TModule* module = nullptr,
                                 long removeMask = 0);

protected:
  void ExtractGroups(long removeMask);

  TModule* Module;
  char const* Id;
  int GroupCount[NumGroups];
};

#endif
