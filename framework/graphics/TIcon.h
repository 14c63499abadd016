// Icons and cursors, and the framework's cursor numbering: numbers below
// 32000 are cursors of the common resource module (an odd number has its
// colour variant at the next number), 32000 to 32010 the system's standard
// cursors. Loaded cursors stay in a 20-entry per-thread cache; they are shared
// system resources and are never destroyed.
#ifndef FRAMEWORK_GRAPHICS_TICON_H
#define FRAMEWORK_GRAPHICS_TICON_H

#include "foundation/core/Geometry.h"
#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TGdiBase.h"

#include <windows.h>

class UVELLE_API TIcon : public TGdiBase {
public:
  TIcon(HICON handle, EAutoDelete autoDelete);
  TIcon(HINSTANCE module, TIcon const& other);
  // A null module names a system icon, which is not owned.
  TIcon(HINSTANCE module, TResId id);
  TIcon(HINSTANCE module, char const* fileName, int index);
  TIcon(HINSTANCE module, TSize const& size, int planes, int bitsPixel, void const* andBits,
        void const* xorBits);
  TIcon(void const* resourceBits, DWORD resourceSize);
  explicit TIcon(ICONINFO const* info);
  ~TIcon();
  TIcon(TIcon const&) = delete;
  TIcon& operator=(TIcon const&) = delete;

  operator HICON() const { return static_cast<HICON>(Handle); }
  bool GetIconInfo(ICONINFO* info) const { return ::GetIconInfo(*this, info) != 0; }
  TSize GetSize() const { return IconSize; }
  int GetWidth() const { return IconSize.cx; }
  int GetHeight() const { return IconSize.cy; }
  bool operator==(TIcon const& other) const { return Handle == other.Handle; }

private:
  void ComputeSize();
  TSize IconSize{0, 0};
};

class UVELLE_API TCursor : public TGdiBase {
public:
  TCursor(HCURSOR handle, EAutoDelete autoDelete);
  TCursor(HINSTANCE module, TCursor const& other);
  // A cursor loaded from a resource is shared by every load of it: it is
  // never owned, so destroying the wrapper leaves later loads working.
  TCursor(HINSTANCE module, TResId id);
  TCursor(HINSTANCE module, TPoint const& hotSpot, TSize const& size, void const* andBits,
          void const* xorBits);
  TCursor(void const* resourceBits, DWORD resourceSize);
  explicit TCursor(ICONINFO const* info);
  ~TCursor();
  TCursor(TCursor const&) = delete;
  TCursor& operator=(TCursor const&) = delete;

  operator HCURSOR() const { return static_cast<HCURSOR>(Handle); }
  bool GetIconInfo(ICONINFO* info) const { return ::GetIconInfo(*this, info) != 0; }
};

// Named apart from the system's LoadCursorA and SetCursor, which the names
// with :: always are.
namespace Uvelle {
// The handle of a framework cursor number; null for numbers that name none.
UVELLE_API HCURSOR LoadFrameworkCursor(int number);
// 0 hides the cursor. Answers the previous cursor.
UVELLE_API HCURSOR SetFrameworkCursor(int number, HCURSOR* loaded = nullptr);
} // namespace Uvelle
UVELLE_API int GetCursorIdFromRectHandle(int handle, TRect::EHandleMode mode);
UVELLE_API void InitCursorCache();
UVELLE_API void TermCursorCache();

#endif
