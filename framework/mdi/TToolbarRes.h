// A toolbar resource (button size, count and command ids, 0 for a separator)
// with the bitmap of the same name, and the builder that turns it into the
// buttons and separators of a gadget window over a cel array of that bitmap.
#ifndef FRAMEWORK_MDI_TTOOLBARRES_H
#define FRAMEWORK_MDI_TTOOLBARRES_H

#include "framework/UvelleApi.h"
#include "framework/graphics/TGdiBase.h"
#include "framework/mdi/TDialogRes.h"

#include <windows.h>

#include <cstdint>

class TBitmap;
class TGadgetWindow;

// The toolbar resource's layout, which MinGW's headers lack: 16-bit words.
struct TOOLBARTEMPLATE {
  std::uint16_t Version;
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint16_t Count;
  // Count ids follow.
};

constexpr int kToolbarResourceType = 241;

class UVELLE_API TToolbarRes : public TResourceRecord {
public:
  TToolbarRes(HINSTANCE module, TResId id, EAutoDelete autoDelete = OwnHandle);
  ~TToolbarRes();

  // 0 (and no ids) when the resource was not found or is too short.
  int GetWidth() const;
  int GetHeight() const;
  int GetCount() const;
  std::uint16_t const* GetIds() const;
  TBitmap& GetBitmap() { return *Bitmap; }

protected:
  TOOLBARTEMPLATE const& TBInfo() const { return *static_cast<TOOLBARTEMPLATE const*>(Template); }

private:
  bool Whole() const;
  TBitmap* Bitmap;
  bool OwnsBitmap;
};

class UVELLE_API TToolbarBldr {
public:
  TToolbarBldr(TGadgetWindow& window, TResId id, HINSTANCE instance = nullptr);
  ~TToolbarBldr();
  TToolbarBldr(TToolbarBldr const&) = delete;
  TToolbarBldr& operator=(TToolbarBldr const&) = delete;

  // Throws TXBase when the toolbar resource or its bitmap is missing.
  void Build();

private:
  TGadgetWindow& Window;
  TToolbarRes* Res = nullptr;
  TResId Id;
  HINSTANCE Instance;
};

#endif
