// The codes of the level units, shared by the level fields of this folder and
// the audio views' level scales, dials and status texts.
#ifndef PROGRAM_SHELL_LEVELUNIT_H
#define PROGRAM_SHELL_LEVELUNIT_H

enum ELevelUnit : int {
  // Hundredths of a percent of full scale.
  kLevelUnitPercent = 0,
  // The 16-bit sample value.
  kLevelUnitSample16 = 1,
  // Decibels below full scale.
  kLevelUnitDecibels = 2,
  // Takes another unit: a level field that of the level dials, and the
  // dials' own setting that of the view's level scale.
  kLevelUnitFollow = 3,
};

#endif
