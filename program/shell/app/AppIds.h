// The message and command ids of the program's top, named once.
#ifndef PROGRAM_SHELL_APP_APPIDS_H
#define PROGRAM_SHELL_APP_APPIDS_H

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

// Commands.
enum : int {
  kCmPlay = 130,
  kCmStop = 131,
  kCmRewind = 133,
  kCmFastForward = 134,
  kCmShowStandardBar = 157,
  kCmOutputVolume = 170,
  kCmToggleLoop = 184,
  kCmDiskInfo = 197,
  kCmClipboardExists = 239,
  kCmShowClipboardWave = 240,
  kCmDeleteClipboardWave = 241,
  kCmNothing = 255,
  kCmGoSelectionStart = 329,
  kCmGoSelectionEnd = 330,
  kCmMarkPosition = 365,
  kCmPreferences = 380,
  kCmPlaySettings = 458,
  kCmNewAudioDialog = 534,
  kCmCloseAllWindows = 538,
  kCmCloseAllAudio = 539,
  kCmMinimizeAll = 551,
  kCmMinimizeAudio = 552,
  kCmRestoreAll = 561,
  kCmRestoreAudio = 562,
  kCmSnap = 608,
  kCmMagnetMark = 609,
  kCmMarkerPrevious = 611,
  kCmMarkerNext = 612,
  kCmPlayFromCursor = 631,
  kCmTrialMessage = 632,
  kCmPlayOptions = 752,
  kCmTaskWindow = 753,
  kCmPlayLeft = 790,
  kCmPlayRight = 791,
  kCmSnapTime = 884,
  kCmSaveAll = 978,
  kCmStopScrub = 998,
  kCmRestartOnLoopChange = 1013,
  kCmPlaybackRan = 1297,
  kCmCloseTimeCode = 1481,
  kCmPlayMode = 1482,
  kCmShowTaskWindow = 1879,
  kCmHideTaskWindow = 1880,
  kCmFeedback = 1905,
  kCmWebUpdates = 1906,
  kCmWebHome = 1907,
  kCmWebSupport = 1908,
  kCmWebHalcyra = 1909,
  kCmWebDistributors = 1910,
  kCmSystemInfo = 1911,
  kCmWebKnowledgeBase = 1912,
  kCmWebCorporate = 1993,
  kCmNewLabelAlt = 2138,
  kCmOpenLabelAlt = 2139,
  kCmGlobalVariables = 2196,
  kCmRedo = 20000,
  kCmNewLabel = 20002,
  kCmOpenLabel = 20003,
  kCmUndo = 20021,
  kCmTipOfTheDay = 20091,
};

// Resources of the program.
enum : int {
  kMainMenu = 1,
  kMainIcon = 1,
  kSaveAllDialog = 110,
  kSplashBitmap = 255,
};

#endif
