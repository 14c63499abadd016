/*
 * Finds a dialog template in a module, checks that its header and the three entries after it lie
 * inside the resource, and answers questions from the locked data. Both constructors try the
 * extended type first and the classic one only when that fails, then pass the records to Adopt,
 * which raises or takes them over. After construction exactly one of Extended and Classic is set.
 * A template that is not found raises nothing: its record stays without data and IsOK answers
 * false.
 */
#include "framework/mdi/TDialogRes.h"

#include "foundation/text/CodePage.h"
#include "framework/base/TXUvelle.h"
#include "framework/base/UvelleStrings.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint16_t kOrdinalMark = 0xFFFF;
// The entries start right after the header: at word 9 in the classic form, and at word 13 in the
// extended one, whose packed header takes 26 bytes.
constexpr std::size_t kClassicHeaderBytes = 18;
constexpr std::size_t kExtendedHeaderBytes = sizeof(DLGTEMPLATEEX);

// Where one entry (menu, class or caption) of a template lies: its first word
// and the words it takes. A template comes from a module that anybody may
// have made, so every word is read only inside the resource's size.
struct TEntry {
  std::size_t At;    // in words from the start of the template
  std::size_t Words; // an ordinal two, a string its characters and the zero
};

// index counts 16-bit words, not bytes. The copy makes the read independent of the alignment of
// data; the caller must have checked index against the size.
std::uint16_t WordAt(void const* data, std::size_t index) {
  std::uint16_t word;
  std::memcpy(&word, static_cast<unsigned char const*>(data) + 2 * index, sizeof word);
  return word;
}

// False when the entry runs past the end (an ordinal cut short, a string
// without its zero).
bool EntryFrom(void const* data, std::size_t words, std::size_t at, TEntry& entry) {
  if (at >= words) {
    return false;
  }
  entry.At = at;
  if (WordAt(data, at) == kOrdinalMark) {
    // The mark and the number after it. With 21 words in all, a mark at word 20 fails, since its
    // number would be word 21.
    entry.Words = 2;
    return at + 2 <= words;
  }
  for (std::size_t n = at; n < words; ++n) {
    if (WordAt(data, n) == 0) {
      // The zero is counted: a two-letter string at word 12 has its zero at word 14 and takes 3
      // words. An empty string takes 1.
      entry.Words = n - at + 1;
      return true;
    }
  }
  return false;
}

// The entries that follow a header of headerBytes; false when the template is
// too short for them.
bool Entries(void const* data, std::size_t size, std::size_t headerBytes, TEntry (&entries)[3]) {
  if (data == nullptr || size < headerBytes) {
    return false;
  }
  // Rounds down, so an odd last byte is never read as half a word.
  std::size_t const words = size / 2;
  std::size_t at = headerBytes / 2;
  for (TEntry& entry : entries) {
    if (!EntryFrom(data, words, at, entry)) {
      return false;
    }
    at = entry.At + entry.Words;
  }
  return true;
}

bool IsSound(TResourceRecord const& record, bool extended) {
  TEntry entries[3];
  if (!Entries(record.GetData(), record.GetSize(),
               extended ? kExtendedHeaderBytes : kClassicHeaderBytes, entries)) {
    return false;
  }
  // The signature is read only after Entries has shown that the whole header is there.
  return !extended || static_cast<DLGTEMPLATEEX const*>(record.GetData())->signature == 0xFFFF;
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
  // A failed lock leaves both Template and Size empty, so IsOK and GetSize agree.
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
  auto extended = std::make_unique<TResourceRecord>(kDialogExResourceType);
  std::unique_ptr<TResourceRecord> classic;
  if (!extended->Load(module, id)) {
    extended.reset();
    classic = std::make_unique<TResourceRecord>(5);
    // The result is not needed: a failed load leaves a record whose IsOK is false, and Adopt
    // accepts that.
    classic->Load(module, id);
  }
  Adopt(std::move(extended), std::move(classic), id);
}

TDialogRes::TDialogRes(HINSTANCE module, TResId id, LANGID language) {
  auto extended = std::make_unique<TResourceRecord>(kDialogExResourceType);
  std::unique_ptr<TResourceRecord> classic;
  if (!extended->Load(module, id, language)) {
    extended.reset();
    classic = std::make_unique<TResourceRecord>(5);
    classic->Load(module, id, language);
  }
  Adopt(std::move(extended), std::move(classic), id);
}

void TDialogRes::Adopt(std::unique_ptr<TResourceRecord> extended,
                       std::unique_ptr<TResourceRecord> classic, TResId id) {
  // Only a record that was loaded can be damaged; one that was not found passes.
  bool const damaged = (extended && extended->IsOK() && !IsSound(*extended, true)) ||
                       (classic && classic->IsOK() && !IsSound(*classic, false));
  if (damaged) {
    char const* const text = id;
    char name[16] = "";
    // A numeric id is not a pointer to text and must not be read as one; id 120 is reported as
    // "#120".
    if (IS_INTRESOURCE(text)) {
      std::snprintf(name, sizeof name, "#%u",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(text)));
      name[sizeof name - 1] = 0;
    }
    TXUvelle::Raise(
        TXUvelle::MakeFrameworkMessage(kDamagedDialogText, IS_INTRESOURCE(text) ? name : text),
        kDamagedDialogText);
  }
  // Ownership moves to the raw pointers only after the check. The destructor does not run when a
  // constructor throws, so until here the unique_ptrs must free the records.
  Extended = extended.release();
  Classic = classic.release();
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

// Leaves rect as it was when no template is loaded. The template holds a position and a size: x
// 10, y 20, cx 100, cy 50 give right 110 and bottom 70.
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
  // Done before the exits below, so that they leave an empty string.
  buffer[0] = 0;
  if (IsDialogEx() || !GetTemplate()) {
    return 0;
  }
  TEntry entries[3];
  if (!Entries(Classic->GetData(), Classic->GetSize(), kClassicHeaderBytes, entries)) {
    return 0;
  }
  // The enumerators serve as indexes, so their order must stay that of the entries in the
  // template: menu, class, caption.
  TEntry const& entry = entries[which];
  auto const* const words = static_cast<std::uint16_t const*>(Classic->GetData()) + entry.At;
  // An ordinal is a number, not a text: there is nothing to convert.
  if (words[0] == kOrdinalMark) {
    return 0;
  }
  int const length = static_cast<int>(entry.Words) - 1;
  // WideCharToMultiByte treats a length of 0 as an error, so an empty string ends here.
  if (length == 0) {
    return 0;
  }
  int const written = ::WideCharToMultiByte(static_cast<UINT>(GetCodePage()), 0,
                                            reinterpret_cast<wchar_t const*>(words), length, buffer,
                                            size, nullptr, nullptr);
  // The length passed leaves out the zero, so none is converted. In a single-byte code page five
  // letters fill a buffer of 5 and stay without a zero; the caller must then rely on the returned
  // length.
  if (written > 0 && written < size) {
    buffer[written] = 0;
  }
  return written;
}
