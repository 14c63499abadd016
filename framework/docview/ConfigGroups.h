// Walking a preferences tree safely. Entering a group makes it when it is
// missing: some writers (the file selector's preferences) switch the tree's
// automatic creation off when they leave, and a caller that then moved down
// into a missing group would stay where it was and write, or delete, in the
// wrong group. The key keeper puts the tree's current key back on every way
// out.
#ifndef FRAMEWORK_DOCVIEW_CONFIGGROUPS_H
#define FRAMEWORK_DOCVIEW_CONFIGGROUPS_H

#include "foundation/persistence/TConfig.h"

inline void EnterConfigGroup(TConfig& config, char const* name) {
  if (config.MoveDownIfExist(name) == nullptr) {
    config.SetAutoCreate(true);
    config.MoveDown(name);
  }
}

class TConfigKeyKeeper {
public:
  explicit TConfigKeyKeeper(TConfig& config) : Config(config), Key(config.GetCurrentKey()) {}
  TConfigKeyKeeper(TConfigKeyKeeper const&) = delete;
  TConfigKeyKeeper& operator=(TConfigKeyKeeper const&) = delete;
  ~TConfigKeyKeeper() { Config.MoveTo(Key); }

private:
  TConfig& Config;
  TConfigKey* Key;
};

#endif
