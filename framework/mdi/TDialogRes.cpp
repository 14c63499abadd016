#include "framework/mdi/TDialogRes.h"

#include "foundation/text/CodePage.h"

namespace {

constexpr std::uint16_t kOrdinalMark = 0xFFFF;
constexpr int kClassicHeaderWords = 9; // 18 bytes

// The words an entry of a classic template takes: an ordinal two, a string
// its characters and the zero.
int EntryWords(std::uint16_t const* entry) {
  if (entry[0] == kOrdinalMark) {
    return 2;
  }
  int n = 0;
  while (entry[n]) {
    ++n;
  }
  return n + 1;
}

} // namespace

bool TResourceRecord::Lock(HINSTANCE module, HRSRC found) {
  if (!found) {
    return false;
  }
  ResHandle = ::LoadResource(module, found);
  if (!ResHandle) {
    return false;
  }
  Template = ::LockResource(ResHandle);
  Size = Template ? ::SizeofResource(module, found) : 0;
  return Template != nullptr;
}

bool TResourceRecord::Load(HINSTANCE module, TResId name) {
  return Lock(module, ::FindResourceA(module, name, MAKEINTRESOURCEA(ResType)));
}

bool TResourceRecord::Load(HINSTANCE module, TResId name, LANGID language) {
  return Lock(module, ::FindResourceExA(module, MAKEINTRESOURCEA(ResType), name, language));
}

TDialogRes::TDialogRes(HINSTANCE module, TResId id) {
  Extended = new TResourceRecord(kDialogExResourceType);
  if (!Extended->Load(module, id)) {
    delete Extended;
    Extended = nullptr;
    Classic = new TResourceRecord(5);
    Classic->Load(module, id);
  }
}

TDialogRes::TDialogRes(HINSTANCE module, TResId id, LANGID language) {
  Extended = new TResourceRecord(kDialogExResourceType);
  if (!Extended->Load(module, id, language)) {
    delete Extended;
    Extended = nullptr;
    Classic = new TResourceRecord(5);
    Classic->Load(module, id, language);
  }
}

TDialogRes::~TDialogRes() {
  delete Classic;
  delete Extended;
}

bool TDialogRes::IsOK() const {
  return (Extended && Extended->IsOK()) || (Classic && Classic->IsOK());
}

bool TDialogRes::IsDialogEx() const {
  if (Classic && Classic->IsOK()) {
    return false;
  }
  return Extended && Extended->IsOK();
}

DLGTEMPLATEEX const* TDialogRes::GetTemplateEx() const {
  return Extended ? static_cast<DLGTEMPLATEEX const*>(Extended->GetData()) : nullptr;
}

DLGTEMPLATE const* TDialogRes::GetTemplate() const {
  return Classic ? static_cast<DLGTEMPLATE const*>(Classic->GetData()) : nullptr;
}

void TDialogRes::GetRect(TRect& rect) const {
  if (IsDialogEx()) {
    DLGTEMPLATEEX const* const t = GetTemplateEx();
    rect.Set(t->x, t->y, t->x + t->cx, t->y + t->cy);
  } else if (DLGTEMPLATE const* const t = GetTemplate()) {
    rect.Set(t->x, t->y, t->x + t->cx, t->y + t->cy);
  }
}

int TDialogRes::GetText(char* buffer, int size, TDlgResText which) const {
  if (which < DlgMenu || which > DlgCaption || !buffer || size <= 0) {
    return 0;
  }
  buffer[0] = 0;
  if (IsDialogEx() || !GetTemplate()) {
    return 0;
  }
  auto const* entry = reinterpret_cast<std::uint16_t const*>(GetTemplate()) + kClassicHeaderWords;
  for (int i = 0; i < which; ++i) {
    entry += EntryWords(entry);
  }
  // An ordinal is a number, not a text: there is nothing to convert.
  if (entry[0] == kOrdinalMark) {
    return 0;
  }
  int const length = EntryWords(entry) - 1;
  if (length == 0) {
    return 0;
  }
  int const written = ::WideCharToMultiByte(static_cast<UINT>(GetCodePage()), 0,
                                            reinterpret_cast<wchar_t const*>(entry), length, buffer,
                                            size, nullptr, nullptr);
  if (written > 0 && written < size) {
    buffer[written] = 0;
  }
  return written;
}
