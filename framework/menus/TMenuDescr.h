// A menu whose items form up to eight groups, so that a child window's menu
// can be merged into a frame's menu group by group. The application keeps
// one descriptor per menu resource. For now the groups are those given; the
// merging and the groups read from separators come with the frames.
#ifndef FRAMEWORK_MENUS_TMENUDESCR_H
#define FRAMEWORK_MENUS_TMENUDESCR_H

#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/menus/TMenu.h"

class TApplication;

class UVELLE_API TMenuDescr : public TMenu {
public:
  // The menu resource of the module (the framework's module when null).
  TMenuDescr(TResId id, TModule* module);
  ~TMenuDescr() override;

  TModule* GetModule() const { return Module; }
  char const* GetId() const { return Id; }
  int GetGroupCount(int group) const { return group >= 0 && group < 8 ? GroupCount[group] : 0; }

  // The application's descriptor of the resource, made and cached on first use.
  static TMenuDescr* GetInstance(TApplication& application, TResId id, TModule* module);

protected:
  TModule* Module;
  char const* Id;
  int GroupCount[8];
};

#endif
