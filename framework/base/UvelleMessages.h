// The ids of the framework's messages in the program's string file (19000 and
// up, above the foundation's 18000s): each language's file carries them, the
// English one in englishrsc/EnglishKv.txt. Code looks these texts up by these
// names, never by bare numbers; the ids are named here once.
#ifndef FRAMEWORK_BASE_UVELLEMESSAGES_H
#define FRAMEWORK_BASE_UVELLEMESSAGES_H

enum EUvelleMessage : int {
  // Documents and the document manager.
  kMsgReloadChangedOpenFile = 19000,
  kMsgDiscardAndReload = 19001,
  kMsgSaveChanges = 19002,
  kMsgNameIsOwnFile = 19003,
  kMsgSystemErrorLabel = 19005,
  kMsgUntitled = 19007,
  // The titles of a document's information, also the file list's columns.
  kMsgInfoName = 19015,
  kMsgInfoFolder = 19016,
  kMsgInfoSize = 19017,
  kMsgInfoDate = 19018,
  kMsgSaveAsCaption = 19022,
  kMsgSaveDocumentFirst = 19053,
  // Progress in the status bar.
  kCancelQuestionId = 19004,
  kDurationJoinId = 19008,
  kElapsedLabelId = 19009,
  kRemainingLabelId = 19010,
  // Early start-up.
  kMsgFewColoursQuestion = 19019,
  kMsgUnsupportedPlatform = 19020,
  // The tree control's column menu.
  kTreeShowAllColumnsText = 19023,
  kTreeRefreshLayoutText = 19024,
  // Value edit controls: the range caption, the empty history and the names
  // of the value units.
  kMsgRangeCaption = 19025,
  kMsgNoHistory = 19026,
  kMsgHertzUnitName = 19027,
  kMsgPitchUnitName = 19028,
  kMsgPeriodTimeUnitName = 19029,
  kMsgPeriodMeasuresUnitName = 19030,
  kMsgPeriodSamplesUnitName = 19031,
  kMsgDecibelsUnitName = 19032,
  kMsgPercentUnitName = 19033,
  // The file browser's root.
  kMsgAllFilesCaption = 19034,
  // Button groups of the system's box types, in the user's language.
  kAbortRetryIgnoreButtonsMessage = 19035,
  kOkButtonMessage = 19036,
  kOkCancelButtonsMessage = 19037,
  kYesNoCancelButtonsMessage = 19038,
  kYesNoButtonsMessage = 19039,
  kRetryCancelButtonsMessage = 19040,
  // The font table of a rich-text header in the user's language.
  kRichTextFontTableMessage = 19054,
  kWizardNextLabel = 19041,
  // Print errors: the format (the printout's title, then the error's text),
  // the text of each spooler code and the caption.
  kPrintErrorFormatText = 19045,
  kPrintOutOfMemoryText = 19046,
  kPrintOutOfDiskText = 19047,
  kPrintAppAbortText = 19048,
  kPrintUserAbortText = 19049,
  kPrintGeneralErrorText = 19050,
  kPrintErrorCaptionText = 19051,
  // The caption of the recent-files menu's exit item.
  kExitCaptionMessage = 19052,
};

// Every named id, for the check that each has its English text.
inline constexpr EUvelleMessage kUvelleMessages[] = {
    kMsgReloadChangedOpenFile,
    kMsgDiscardAndReload,
    kMsgSaveChanges,
    kMsgNameIsOwnFile,
    kMsgSystemErrorLabel,
    kMsgUntitled,
    kMsgInfoName,
    kMsgInfoFolder,
    kMsgInfoSize,
    kMsgInfoDate,
    kMsgSaveAsCaption,
    kMsgSaveDocumentFirst,
    kCancelQuestionId,
    kDurationJoinId,
    kElapsedLabelId,
    kRemainingLabelId,
    kMsgFewColoursQuestion,
    kMsgUnsupportedPlatform,
    kTreeShowAllColumnsText,
    kTreeRefreshLayoutText,
    kMsgRangeCaption,
    kMsgNoHistory,
    kMsgHertzUnitName,
    kMsgPitchUnitName,
    kMsgPeriodTimeUnitName,
    kMsgPeriodMeasuresUnitName,
    kMsgPeriodSamplesUnitName,
    kMsgDecibelsUnitName,
    kMsgPercentUnitName,
    kMsgAllFilesCaption,
    kAbortRetryIgnoreButtonsMessage,
    kOkButtonMessage,
    kOkCancelButtonsMessage,
    kYesNoCancelButtonsMessage,
    kYesNoButtonsMessage,
    kRetryCancelButtonsMessage,
    kRichTextFontTableMessage,
    kWizardNextLabel,
    kPrintErrorFormatText,
    kPrintOutOfMemoryText,
    kPrintOutOfDiskText,
    kPrintAppAbortText,
    kPrintUserAbortText,
    kPrintGeneralErrorText,
    kPrintErrorCaptionText,
    kExitCaptionMessage,
};

#endif
