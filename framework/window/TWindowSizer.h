// The size hints of a window's children: each child's rectangle at the
// window's base client size and up to four sizing operations, so that the
// children follow the window's client size. Layouts are always computed from
// the base rectangles, never from the children's current places, so that
// truncation does not accumulate.
#ifndef FRAMEWORK_WINDOW_TWINDOWSIZER_H
#define FRAMEWORK_WINDOW_TWINDOWSIZER_H

#include <windows.h>

#include "foundation/core/Geometry.h"
#include "framework/UvelleApi.h"

#include <cstdint>
#include <vector>

// Operation codes of a size hint.
enum ESizeOperation : std::int32_t {
  eSizeNone = 0,
  eSizeLeft = 1,
  eSizeTop = 2,
  eSizeBottom = 3,
  eSizeRight = 4,
  eSizeMoveX = 5,
  eSizeMoveY = 6,
  eSizeGrowWidth = 7,
  eSizeGrowHeight = 8,
};

// The value of an operation that is proportional to the client size.
constexpr std::int32_t kSizeProportional = -999;
constexpr int kSizeHintOperations = 4;

struct UVELLE_API TSizeHint {
  struct TOp {
    std::int32_t Code;
    std::int32_t Value;
  };
  HWND Handle = nullptr;
  int Id = 0;
  TOp Ops[kSizeHintOperations] = {};
  // In the window's client coordinates at the base size; all 0: not taken.
  std::int32_t Rect[4] = {};
  std::int8_t Group = 0;
  bool FullRepaint = false;

  bool HasRect() const { return Rect[0] != 0 || Rect[1] != 0 || Rect[2] != 0 || Rect[3] != 0; }
  // Reads a tag such as "xy", "r50", "#2W" or "X@p"; operations beyond the
  // fourth are dropped.
  void ParseTag(char const* tag);
  // The child's rectangle for a sharable client size W x H that has grown by
  // DX x DY over the base size.
  TRect Layout(TSize const& base, TSize const& sharable, TSize const& growth) const;
};

class TWindowSizer {
public:
  TSize BaseClientSize{0, 0};
  TSize BaseWindowSize{0, 0};
  TSize ExtraMargin{0, 0};
  TSize MinFrameSize{0, 0};
  std::vector<TSizeHint> Hints;

  bool HasBase() const { return BaseClientSize.cx != 0 || BaseClientSize.cy != 0; }
};

#endif
