// Root of every comparable, clonable and persistable class. The order of the
// virtual operations is part of the library's binary interface: classes of
// the other libraries and of the program override them by slot.
#ifndef FOUNDATION_CORE_TOBJECT_H
#define FOUNDATION_CORE_TOBJECT_H

#include "foundation/BascorApi.h"

class TTaggedOutputStream;
class TTaggedInputStream;

class BASCOR_API TObject {
public:
  TObject() {}
  // An object's identity is not copied: copies start as new objects.
  TObject(TObject const&) {}
  TObject& operator=(TObject const&) { return *this; }

  // Negative, 0 or positive as this object sorts before, equal to or after
  // other; mode picks one of the orders a class offers.
  virtual int Compare(TObject const& other, int mode) const;
  virtual bool ExistEqual(TObject const& other, int mode) const;
  // Null for classes that cannot be cloned.
  virtual TObject* CreateClone(void* data) const;
  virtual unsigned int GetHashedValue() const;
  virtual void Delete();
  // The id a container's creator callback turns back into an object.
  virtual bool GetClassId(long* id) const;
  virtual void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const;
  virtual bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index);
  virtual ~TObject();
};

// Replaces *target (deleted when set) with a clone of source, or with null.
BASCOR_API void __AssignCloneVirtual(TObject const* source, TObject** target);

#endif
