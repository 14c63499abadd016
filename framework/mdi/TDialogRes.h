// Readers of resources of a module. A resource record finds, loads and locks
// one resource; its data belongs to the module and is never freed.
// TDialogRes finds a dialog template, preferring the extended form, and
// answers its rectangle and its menu, class and caption texts. A template is
// checked whole when it is found: one too short for its header or whose menu,
// class or caption runs past the resource raises TXUvelle kDamagedDialogText.
#ifndef FRAMEWORK_MDI_TDIALOGRES_H
#define FRAMEWORK_MDI_TDIALOGRES_H

#include "foundation/core/Geometry.h"
#include "foundation/system/TModule.h"
#include "framework/UvelleApi.h"

#include <windows.h>

#include <cstdint>
#include <memory>

// The extended dialog template's header, which MinGW's headers lack: the
// system's published layout, packed on 16-bit words.
#pragma pack(push, 2)
struct DLGTEMPLATEEX {
  std::uint16_t dlgVer;
  std::uint16_t signature;
  std::uint32_t helpID;
  std::uint32_t exStyle;
  std::uint32_t style;
  std::uint16_t cDlgItems;
  std::int16_t x;
  std::int16_t y;
  std::int16_t cx;
  std::int16_t cy;
};
#pragma pack(pop)

// The resource type of the extended form as this system's modules store it.
constexpr int kDialogExResourceType = 0x2005;

class UVELLE_API TResourceRecord {
public:
  explicit TResourceRecord(int type) : ResType(type) {}
  TResourceRecord(TResourceRecord const&) = delete;
  TResourceRecord& operator=(TResourceRecord const&) = delete;

  // FindResource (FindResourceEx with a language), LoadResource, LockResource.
  bool Load(HINSTANCE module, TResId name);
  bool Load(HINSTANCE module, TResId name, LANGID language);
  bool IsOK() const { return Template != nullptr; }
  void const* GetData() const { return Template; }
  DWORD GetSize() const { return Size; }

private:
  bool Lock(HINSTANCE module, HRSRC found);

public:
  int ResType;
  HGLOBAL ResHandle = nullptr;
  void const* Template = nullptr;
  DWORD Size = 0;
};

class UVELLE_API TDialogRes {
public:
  enum TDlgResText { DlgMenu, DlgClass, DlgCaption };

  TDialogRes(HINSTANCE module, TResId id);
  TDialogRes(HINSTANCE module, TResId id, LANGID language);
  ~TDialogRes();
  TDialogRes(TDialogRes const&) = delete;
  TDialogRes& operator=(TDialogRes const&) = delete;

  bool IsOK() const;
  bool IsDialogEx() const;
  DLGTEMPLATEEX const* GetTemplateEx() const;
  // Null unless the classic form was loaded.
  DLGTEMPLATE const* GetTemplate() const;
  void GetRect(TRect& rect) const;
  // The entry converted to the narrow code page: the answer is its length (0
  // for an ordinal entry, the extended form, or a buffer too small); the text
  // is zero-terminated when the buffer has room for it.
  int GetText(char* buffer, int size, TDlgResText which) const;

private:
  void Adopt(std::unique_ptr<TResourceRecord> extended, std::unique_ptr<TResourceRecord> classic,
             TResId id);

  TResourceRecord* Classic = nullptr;
  TResourceRecord* Extended = nullptr;
};

#endif
