// The program's texts of the small audio windows and their companions: the
// envelope curve control and its menu bar, the file information and the
// open-dialog preview, the file-name selectors, the disk-space window and the
// time-format dialog. Named once; positions of the language's string file.
#ifndef PROGRAM_AUDIO_DOCUMENT_PERIPHERYTEXTS_H
#define PROGRAM_AUDIO_DOCUMENT_PERIPHERYTEXTS_H

enum EPeripheryText : int {
  kTextEnvMenuCaption = 1340,
  // The curve control's commands 1984 to 1992, in command order.
  kTextEnvDeselectAll = 1341,
  kTextEnvDeleteSelected = 1342,
  kTextEnvResetSelected = 1343,
  kTextEnvInvert = 1344,
  kTextEnvReverse = 1345,
  kTextEnvResetAll = 1346,
  kTextEnvSpline = 1347,
  kTextEnvUndo = 1348,
  kTextEnvRedo = 1349,
  kTextEnvHint = 1350,
  kTextEnvStatus = 1351, // %s the time, %s the level
  kTextEnvSplineInfo = 1352,
  // The file types 3 to 8.
  kTextTypeWave = 1353,
  kTextTypeAiff = 1354,
  kTextTypeAu = 1355,
  kTextTypeParis = 1356,
  kTextTypeMpeg2 = 1357,
  kTextTypeMpeg3 = 1358,
  kTextNamelessFormat = 1359,
  kTextPreviewPlay = 1360,
  kTextPreviewStop = 1361,
  kTextPreviewAutoPlay = 1362,
  kTextDiskSpaceTitle = 1363,
  kTextPageTimecode = 1364,
  kTextPageClock = 1365,
  kTextPageMeter = 1366,
  kTextAudioFilter = 1367, // caption|patterns pairs
  kTextTextFilter = 1368,
  kTextAllFilesFilter = 1369,
  kTextSavedUnderGivenName = 1370, // %s the given name
  kTextDiskSpaceDocument = 1371,
  kTextDiskSpaceDescription = 1372,
};

// Every named position, for the test that each has its text.
extern EPeripheryText const kNamedPeripheryTexts[];
extern int const kNamedPeripheryTextCount;

#endif
