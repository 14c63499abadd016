/*
 * Extends a file name with flags, a type number and one owned object, and orders and clones such
 * entries. Copying and assignment both go through CopyExtraFrom, so a copy holds its own clone of
 * the extra object instead of sharing it. SetExtra releases the old object, and the destructor
 * uses it for that too.
 */
#include "foundation/files/TFileNameEx.h"

#include "foundation/files/FileNameText.h"
#include "foundation/text/StringBuffers.h"

#include <new>

TFileNameEx::TFileNameEx() : m_extra(nullptr), m_flags(0), m_type(0) {}

TFileNameEx::TFileNameEx(TFileName const& name, bool folder, bool selected, bool third,
                         signed char type)
    : TFileName(name), m_extra(nullptr), m_flags(0), m_type(type) {
  SetFolder(folder);
  SetSelected(selected);
  SetThird(third);
}

TFileNameEx::TFileNameEx(TFileNameEx const& other)
    : TFileName(other), m_extra(nullptr), m_flags(other.m_flags), m_type(other.m_type) {
  CopyExtraFrom(other);
}

TFileNameEx& TFileNameEx::operator=(TFileNameEx const& other) {
  if (this != &other) {
    TFileName::operator=(other);
    m_flags = other.m_flags;
    m_type = other.m_type;
    CopyExtraFrom(other);
  }
  return *this;
}

TFileNameEx::~TFileNameEx() {
  SetExtra(nullptr);
}

void TFileNameEx::SetExtra(TObject* extra) {
  // Passing the object already held changes nothing; releasing it here would leave m_extra
  // pointing at a deleted object.
  if (m_extra && m_extra != extra) {
    m_extra->Delete();
  }
  m_extra = extra;
}

void TFileNameEx::CopyExtraFrom(TFileNameEx const& other) {
  SetExtra(nullptr);
  if (other.m_extra) {
    m_extra = other.m_extra->CreateClone(nullptr);
  }
}

int TFileNameEx::Compare(TObject const& other, int mode) const {
  // The cast is unchecked, so other must really be a TFileNameEx. Folders are settled before mode
  // is looked at, so they lead in descending type order as well.
  TFileNameEx const& name = static_cast<TFileNameEx const&>(other);
  if (IsFolder() != name.IsFolder()) {
    return IsFolder() ? -1 : 1;
  }
  if (mode == CM_TypeAscending || mode == CM_TypeDescending) {
    if (m_type != name.m_type) {
      int const ascending = m_type < name.m_type ? -1 : 1;
      return mode == CM_TypeAscending ? ascending : -ascending;
    }
    mode = CM_Title;
  }
  if (mode == CM_Title) {
    return FileNameText::CompareNoCase(GetTitle(true).c_str(), name.GetTitle(true).c_str());
  }
  return FileNameText::CompareNoCase(GetName().c_str(), name.GetName().c_str());
}

TObject* TFileNameEx::CreateClone(void*) const {
  void* p = s_stringHeap->AllocMem(static_cast<unsigned long>(sizeof(TFileNameEx)));
  if (!p) {
    return nullptr;
  }
  return new (p) TFileNameEx(*this);
}
