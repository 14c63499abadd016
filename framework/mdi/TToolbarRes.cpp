/*
 * Reads a toolbar resource with its bitmap and turns them into gadgets. The reader answers sizes
 * and ids only after checking that the resource holds them. The builder creates a reader, hands
 * its bitmap to a cel array and inserts one gadget per id into the window.
 */
#include "framework/mdi/TToolbarRes.h"

#include "foundation/system/TModule.h"
#include "framework/base/TXUvelle.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TGadgetWindow.h"
#include "framework/graphics/TBitmap.h"
#include "framework/graphics/TCelArray.h"

TToolbarRes::TToolbarRes(HINSTANCE module, TResId id, EAutoDelete autoDelete)
    : TResourceRecord(kToolbarResourceType), Bitmap(nullptr), OwnsBitmap(autoDelete == OwnHandle) {
  Load(module, id);
  Bitmap = new TBitmap(module, id);
}

TToolbarRes::~TToolbarRes() {
  if (OwnsBitmap) {
    delete Bitmap;
  }
}

// The header is checked first, since Count can be read only when it is there. Three ids need 8 + 2
// * 3 = 14 bytes.
bool TToolbarRes::Whole() const {
  return Template && Size >= sizeof(TOOLBARTEMPLATE) &&
         Size >= sizeof(TOOLBARTEMPLATE) + 2u * TBInfo().Count;
}

int TToolbarRes::GetWidth() const {
  return Whole() ? TBInfo().Width : 0;
}

int TToolbarRes::GetHeight() const {
  return Whole() ? TBInfo().Height : 0;
}

int TToolbarRes::GetCount() const {
  return Whole() ? TBInfo().Count : 0;
}

std::uint16_t const* TToolbarRes::GetIds() const {
  return Whole() ? reinterpret_cast<std::uint16_t const*>(&TBInfo() + 1) : nullptr;
}

TToolbarBldr::TToolbarBldr(TGadgetWindow& window, TResId id, HINSTANCE instance)
    : Window(window), Id(id), Instance(instance) {}

TToolbarBldr::~TToolbarBldr() {
  delete Res;
}

void TToolbarBldr::Build() {
  if (!Instance && Window.GetLocalizedRsc()) {
    Instance = Window.GetLocalizedRsc()->GetHandle();
  }
  delete Res;
  Res = new TToolbarRes(Instance, Id, BorrowHandle);
  if (!Res->IsOK() || !Res->GetBitmap().GetHandle() || Res->GetCount() == 0) {
    // A borrowing reader leaves the bitmap alone when deleted, so this path frees it by hand and
    // takes its address before the reader goes.
    TBitmap* const orphan = &Res->GetBitmap();
    delete Res;
    Res = nullptr;
    delete orphan;
    TXBase::Raise(TString<char>("The toolbar resource or its bitmap is missing"));
  }
  // The cel array takes the bitmap over; the reader only borrowed it.
  Window.SetCelArray(new TCelArray(&Res->GetBitmap(), Res->GetCount(),
                                   TSize(Res->GetWidth(), Res->GetHeight()), TPoint(0, 0),
                                   OwnHandle));
  Window.StartInserting();
  // Counts buttons only, because separators have no image: ids 100, 0, 101 give glyph 0, a
  // separator and glyph 1.
  int glyph = 0;
  std::uint16_t const* const ids = Res->GetIds();
  for (int i = 0; i < Res->GetCount(); ++i) {
    TGadget* gadget;
    if (ids[i] == 0) {
      gadget = new TSeparatorGadget(false, 6, 0);
    } else {
      gadget = new TButtonGadget(glyph++, ids[i], TButtonGadget::Command, false, TButtonGadget::Up,
                                 true);
    }
    Window.InsertGadget(*gadget, TGadgetList::After, nullptr);
  }
  Window.StopInserting();
}
