// The base of every graphics wrapper: one system handle and whether the
// wrapper owns it. Pens, brushes, fonts, palettes and bitmaps share handles
// through the per-thread handle table: each wrapper, cache entry and device
// context selection holds a counted reference, and the last one to go deletes
// the handle. TXGdi is the graphics exception.
#ifndef FRAMEWORK_GRAPHICS_TGDIBASE_H
#define FRAMEWORK_GRAPHICS_TGDIBASE_H

#include "framework/UvelleApi.h"
#include "framework/base/TXUvelle.h"

#include <windows.h>

#include <cstdint>

// Whether a wrapper destroys its handle: the one switch of graphics objects,
// menus and resources. The pairs of names are the same two values.
enum EAutoDelete { BorrowHandle = 0, OwnHandle = 1, NoAutoDelete = 0, AutoDelete = 1 };

class UVELLE_API TGdiBase {
public:
  HANDLE GetHandle() const { return Handle; }
  bool GetOwnsHandle() const { return OwnsHandle; }

protected:
  TGdiBase() = default;
  TGdiBase(HANDLE handle, EAutoDelete autoDelete)
      : Handle(handle), OwnsHandle(autoDelete == OwnHandle) {}

  HANDLE Handle = nullptr;
  bool OwnsHandle = true;
};

class UVELLE_API TGdiObject : public TGdiBase {
public:
  enum TType { Pen = 1, Brush = 2, Font = 3, Palette = 4, Bitmap = 5 };

  ~TGdiObject();

  HGDIOBJ GetGdiHandle() const { return static_cast<HGDIOBJ>(Handle); }
  int GetObjectA(int count, void* buffer) const;
  DWORD GetObjectType() const;
  bool IsGDIObject() const { return GetObjectType() != 0; }

  struct TObjInfo {
    HANDLE Handle;
    TType Type;
    std::int32_t Count;
  };

  static void RefAdd(HANDLE handle, TType type);
  static void RefInc(HANDLE handle);
  static void RefDec(HANDLE handle, bool wantDelete);
  static TObjInfo* RefFind(HANDLE handle);
  static int RefCount(HANDLE handle);
  static void RefRemove(HANDLE handle);

  TGdiObject(TGdiObject const&) = delete;
  TGdiObject& operator=(TGdiObject const&) = delete;

protected:
  TGdiObject() = default;
  TGdiObject(HANDLE handle, EAutoDelete autoDelete) : TGdiBase(handle, autoDelete) {}
};

class UVELLE_API TXGdi : public TXUvelle {
public:
  // The text of the library's own string table with the whole handle in
  // hexadecimal in place of its %X.
  explicit TXGdi(unsigned resId = 32739, HANDLE handle = nullptr);
  TXGdi* Clone() override;
  [[noreturn]] void Throw() override;

  [[noreturn]] static void Raise(unsigned resId, HANDLE handle = nullptr);
  static TString<char> Msg(unsigned resId, HANDLE handle);
};

// Graphics start-up and teardown of the calling (main UI) thread.
UVELLE_API void InitThreadGdiResources();
UVELLE_API void TermThreadGdiResources();

#endif
