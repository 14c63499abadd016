// The one way a value edit control enters its history group in the parent's
// configuration tree (the group named by its key, and "History" inside it):
// the tree's current group is remembered and put back when the scope ends,
// also when an exception leaves it, so the parent that hands its configuration
// on to the next child always finds it in its own group.
#ifndef FRAMEWORK_VALUEEDIT_THISTORYGROUP_H
#define FRAMEWORK_VALUEEDIT_THISTORYGROUP_H

#include "foundation/persistence/TConfig.h"

class THistoryGroup {
public:
  enum EAccess { CreateMissing, ExistingOnly };

  // With ExistingOnly nothing is created: IsEntered tells whether both groups
  // were there.
  THistoryGroup(TConfig& config, char const* key, EAccess access)
      : Config(config), Saved(config.GetCurrentKey()) {
    if (access == CreateMissing) {
      Config.MoveDown(key);
      Config.MoveDown("History");
      Entered = true;
    } else {
      Entered =
          Config.MoveDownIfExist(key) != nullptr && Config.MoveDownIfExist("History") != nullptr;
    }
  }
  ~THistoryGroup() { Config.MoveTo(Saved); }
  THistoryGroup(THistoryGroup const&) = delete;
  THistoryGroup& operator=(THistoryGroup const&) = delete;

  bool IsEntered() const { return Entered; }

private:
  TConfig& Config;
  TConfigKey* Saved;
  bool Entered = false;
};

#endif
