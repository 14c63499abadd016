// Entering a group of a preferences tree, made when it is missing. Some
// writers (the file selector's preferences) switch the tree's automatic
// creation off when they leave; a caller that then moved down into a missing
// group would stay where it was and write, or delete, in the wrong group.
#ifndef FRAMEWORK_DOCVIEW_CONFIGGROUPS_H
#define FRAMEWORK_DOCVIEW_CONFIGGROUPS_H

#include "foundation/persistence/TConfig.h"

inline void EnterConfigGroup(TConfig& config, char const* name) {
  if (config.MoveDownIfExist(name) == nullptr) {
    config.SetAutoCreate(true);
    config.MoveDown(name);
  }
}

#endif
