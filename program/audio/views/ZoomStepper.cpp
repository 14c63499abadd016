/*
 * Turns zoom codes into table steps and into frames-per-pixel factors. Choosing by step goes
 * through SelectIndex, which clamps the index and derives code, magnitude and factor from it
 * together, while SetCode keeps a code that lies between steps and only looks up an index for it.
 * Both rely on LastIndex, which the constructor and SetUsableFrom recount up to the table's
 * terminating zero.
 */
#include "program/audio/views/ZoomStepper.h"

#include <cstdlib>

std::int32_t const kTimeZoomSteps[] = {
    -4194304, -2097152, -1048576, -524288, -262144, -131072, -65536, -32768, -16384, -8192,
    -4096,    -2048,    -1024,    -512,    -256,    -128,    -64,    -32,    -16,    -8,
    -4,       -2,       1,        2,       4,       8,       16,     32,     0};
std::int32_t const kLevelZoomSteps[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 0};

ZoomStepper::ZoomStepper(std::int32_t const* table) : Usable(table), Table(table) {
  LastIndex = UsableCount() - 1;
  SelectIndex(0);
}

int ZoomStepper::UsableCount() const {
  int n = 0;
  while (Usable[n] != 0)
    ++n;
  return n;
}

void ZoomStepper::SetUsableFrom(std::int32_t limit) {
  int i = 0;
  while (Table[i] != 0 && Table[i] < limit)
    ++i;
  // With limit -100 the scan stops at -64, which is above it, so the range starts one step
  // earlier, at -128.
  if (Table[i] == 0)
    i = 0;
  else if (Table[i] > limit && i > 0)
    --i;
  Usable = Table + i;
  LastIndex = UsableCount() - 1;
  if (Index > LastIndex)
    Index = LastIndex;
}

int ZoomStepper::FirstNotBelow(std::int32_t code) const {
  for (int i = 0; i <= LastIndex; ++i)
    if (Usable[i] >= code)
      return i;
  return LastIndex;
}

void ZoomStepper::SelectIndex(int index) {
  Index = index < 0 ? 0 : index > LastIndex ? LastIndex : index;
  Code = Usable[Index];
  Magnitude = std::abs(Code);
  Zoom = ZoomCodeToFactor(Code);
}

void ZoomStepper::SelectFirstNotBelow(std::int32_t code) {
  SelectIndex(FirstNotBelow(code));
}

void ZoomStepper::SetCode(std::int32_t code) {
  if (code == -1 || code == 0)
    code = code == 0 ? 1 : -2;
  // Code -3 gets the index of step -2 but stays -3, with a factor of 3.0.
  Index = FirstNotBelow(code);
  Code = code;
  Magnitude = std::abs(code);
  Zoom = ZoomCodeToFactor(code);
}

double ZoomCodeToFactor(std::int32_t code) {
  if (code == 1)
    return 1.0;
  return code < 0 ? -double(code) : 1.0 / code;
}

std::int32_t FactorToZoomCode(double factor) {
  if (factor == 1.0)
    return 1;
  if (factor > 1.0)
    return -static_cast<std::int32_t>(factor);
  return static_cast<std::int32_t>(1.0 / factor);
}
