// The zoom records of a wave view. A zoom code -N shows N frames per pixel
// column (N >= 2), 1 one frame per pixel, N >= 2 N pixels per frame; it is
// never 0 or -1. A stepper walks an ascending, zero-terminated table of
// codes of which a part (from the first usable step to the last usable
// index) is offered to the user; the level zoom uses the same record with
// its own table of magnifications.
#ifndef PROGRAM_AUDIO_VIEWS_ZOOMSTEPPER_H
#define PROGRAM_AUDIO_VIEWS_ZOOMSTEPPER_H

#include <cstdint>

extern std::int32_t const kTimeZoomSteps[];
extern std::int32_t const kLevelZoomSteps[];

struct ZoomStepper {
  std::int32_t const* Usable = nullptr;
  std::int32_t const* Table = nullptr;
  double Zoom = 1.0;
  std::int32_t Magnitude = 1;
  std::int32_t Code = 1;
  std::int32_t Index = 0;
  std::int32_t LastIndex = 0;

  explicit ZoomStepper(std::int32_t const* table);
  // The usable steps begin at the first step not below the limit (one
  // earlier when that step is above it and is not the first); the whole
  // table when no step reaches it.
  void SetUsableFrom(std::int32_t limit);
  // The first usable step not below the code (the last when none).
  void SelectFirstNotBelow(std::int32_t code);
  void SelectIndex(int index);
  // Any code (fitting gives values between the steps); -1 becomes -2. The
  // index is that of the first usable step not below it.
  void SetCode(std::int32_t code);
  int FirstNotBelow(std::int32_t code) const;
  int UsableCount() const;
  std::int32_t UsableStep(int index) const { return Usable[index]; }
  // Indexes into the whole table of the first usable step.
  int UsableOffset() const { return static_cast<int>(Usable - Table); }
  bool IsZoomedIn() const { return Code >= 2; }
};

// Frames per pixel as a double: 1 for code 1, -code below, 1/code above.
double ZoomCodeToFactor(std::int32_t code);
std::int32_t FactorToZoomCode(double factor);

#endif
