/*
 * Supplies the defaults for classes that override nothing: no equality, clone, class id or
 * restored state, and one shared hash value.
 */
#include "foundation/core/TObject.h"

int TObject::Compare(TObject const& other, int mode) const {
  (void)other;
  (void)mode;
  return -1;
}

bool TObject::ExistEqual(TObject const& other, int mode) const {
  // With the default Compare this is false even for an object and itself.
  return Compare(other, mode) == 0;
}

TObject* TObject::CreateClone(void* data) const {
  (void)data;
  return nullptr;
}

unsigned int TObject::GetHashedValue() const {
  return 0;
}

void TObject::Delete() {
  // The object must come from new.
  delete this;
}

bool TObject::GetClassId(long* id) const {
  (void)id;
  return false;
}

void TObject::WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const {
  (void)out;
  (void)data;
  (void)tag;
  (void)index;
}

bool TObject::RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) {
  (void)in;
  (void)data;
  (void)tag;
  (void)index;
  return false;
}

TObject::~TObject() {}

void __AssignCloneVirtual(TObject const* source, TObject** target) {
  // The old target goes first, so source must not be that same object.
  if (*target != nullptr) {
    (*target)->Delete();
    *target = nullptr;
  }
  if (source != nullptr) {
    *target = source->CreateClone(nullptr);
  }
}
