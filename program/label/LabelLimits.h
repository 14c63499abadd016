// What a label can hold. The dialogs keep every value far inside these
// bounds; a value beyond them can only come from a damaged or hostile file.
// The label reader refuses such a file (ThrowDamagedLabel), and drawing
// clamps to the same bounds, so that no value from a file reaches GDI as a
// pen, a coordinate or a font that could take the program down.
#ifndef PROGRAM_LABEL_LABELLIMITS_H
#define PROGRAM_LABEL_LABELLIMITS_H

#include <cstdint>

namespace LabelLimits {

// Object coordinates, hundredths of a millimetre: a metre either way of the
// label's corner, beyond the reach of any sheet.
constexpr std::int32_t kReach = 100000;
// Thicknesses and margins, tenths of a millimetre: 20 cm, the largest label.
constexpr std::int32_t kThickness = 2000;
// Corner sizes, half millimetres: 20 cm as well.
constexpr std::int32_t kCorner = 400;
// Stored font heights (16 of these make a hundredth of a millimetre at
// scale 1): a metre.
constexpr std::int32_t kFontHeight = kReach / 16;
// Page-layout sizes and positions, tenths of a millimetre: a metre.
constexpr std::int32_t kSheet = 10000;
// Frames are built from the layout and may pass kReach (a two-page front, a
// back with its spines); drawing clamps every coordinate to this.
constexpr std::int32_t kDrawReach = 4 * kReach;

constexpr bool Within(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value >= low && value <= high;
}

constexpr std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value < low ? low : (value > high ? high : value);
}

} // namespace LabelLimits

// Raises the damaged-file message (a TException): the caller that knows the
// file names it (OpenLabelDocument).
[[noreturn]] void ThrowDamagedLabel();

// A value read from a file, refused as damage when it lies outside
// [low, high].
inline std::int32_t CheckedLabelValue(std::int32_t value, std::int32_t low, std::int32_t high) {
  if (!LabelLimits::Within(value, low, high)) {
    ThrowDamagedLabel();
  }
  return value;
}

#endif
