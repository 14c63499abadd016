/*
 * Maps a stored unit number to its default sizes and preset folder; the sizes refuse an unknown
 * number, the folder falls back.
 */
#include "program/label/LabelUnitKind.h"

bool GetDefaultLabelSizes(int kind, TLabelSizes* sizes) {
  switch (kind) {
  case kCaseFront:
    *sizes = {TSize(1205, 1195), TSize(0, 0)};
    return true;
  case kCaseBack:
    *sizes = {TSize(1380, 1178), TSize(65, 0)};
    return true;
  // Diameter 117 mm with the hole's edge 38 mm in from each side leaves a hole of 41 mm.
  case kDisc:
    *sizes = {TSize(1170, 380), TSize(0, 0)};
    return true;
  default:
    return false;
  }
}

unsigned short const* PageLayoutPresetFolder(int kind) {
  // 16-bit texts: the preset folders are wide file names.
  static unsigned short const* const folders[] = {
      reinterpret_cast<unsigned short const*>(u"Presets\\Label\\LabelPageLayout\\CaseFront"),
      reinterpret_cast<unsigned short const*>(u"Presets\\Label\\LabelPageLayout\\CaseBack"),
      reinterpret_cast<unsigned short const*>(u"Presets\\Label\\LabelPageLayout\\Disk"),
  };
  // Only 1 and 2 are used as an index, so no other number reaches the array.
  return kind == kCaseBack || kind == kDisc ? folders[kind] : folders[kCaseFront];
}
