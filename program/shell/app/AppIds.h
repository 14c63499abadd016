// The message and resource ids of the program's top, named once; its
// commands are named with the rest of the program's in CommandIds.h.
#ifndef PROGRAM_SHELL_APP_APPIDS_H
#define PROGRAM_SHELL_APP_APPIDS_H

#include "program/shell/CommandIds.h"

// Messages of the application object's table.
constexpr unsigned kMsgFlexMessage = 33768;
constexpr unsigned kMsgOutsideCommand = 33769;
constexpr unsigned kMsgVitalInterThread = 33770;
constexpr unsigned kMsgSetDocumentCursor = 35768;
constexpr unsigned kMsgDeleteDocument = 35769;
// Messages of the main frame's table.
constexpr unsigned kMsgFrameNothing = 35772;
constexpr unsigned kMsgForwardedKey = 35773;
constexpr unsigned kMsgPlaybackStopNotice = 35778;

// Resources of the program.
enum : int {
  kMainMenu = 1,
  kMainIcon = 1,
  kSaveAllDialog = 110,
  kSplashBitmap = 255,
};

#endif
