// A file name with what a file browser keeps of its entry: folder, selected
// and a third flag of the caller's, a small type number and an owned object
// of the caller's (cloned with copies, released with the name, never stored).
#ifndef FOUNDATION_FILES_TFILENAMEEX_H
#define FOUNDATION_FILES_TFILENAMEEX_H

#include "foundation/BascorApi.h"
#include "foundation/files/TFileName.h"

class TTaggedInputStream;
class TTaggedOutputStream;

class BASCOR_API TFileNameEx : public TFileName {
public:
  // Compare modes beyond the whole name.
  enum : int { CM_Title = 1, CM_TypeAscending = 4, CM_TypeDescending = 5 };

  TFileNameEx();
  TFileNameEx(TFileName const& name, bool folder, bool selected, bool third, signed char type);
  TFileNameEx(TFileNameEx const& other);
  TFileNameEx& operator=(TFileNameEx const& other);
  ~TFileNameEx() override;

  bool IsFolder() const { return (m_flags & kFolder) != 0; }
  void SetFolder(bool on) { SetFlag(kFolder, on); }
  bool IsSelected() const { return (m_flags & kSelected) != 0; }
  void SetSelected(bool on) { SetFlag(kSelected, on); }
  bool IsThird() const { return (m_flags & kThird) != 0; }
  void SetThird(bool on) { SetFlag(kThird, on); }
  signed char GetType() const { return m_type; }
  void SetType(signed char type) { m_type = type; }
  // The name owns the object given; a replaced one is released.
  TObject* GetExtra() const { return m_extra; }
  void SetExtra(TObject* extra);

  // Folders first, then by mode: types (4 ascending, 5 descending) with equal
  // types by title, titles (1), or whole names; case is ignored.
  int Compare(TObject const& other, int mode) const override;
  TObject* CreateClone(void* data) const override;
  void WriteState(TTaggedOutputStream& out, long data, char const* tag, int index) const override;
  bool RestoreState(TTaggedInputStream& in, long data, char const* tag, int index) override;

private:
  enum : unsigned char { kFolder = 1, kSelected = 2, kThird = 4 };
  void SetFlag(unsigned char bit, bool on) {
    m_flags = static_cast<unsigned char>(on ? (m_flags | bit) : (m_flags & ~bit));
  }
  void CopyExtraFrom(TFileNameEx const& other);

  TObject* m_extra;
  unsigned char m_flags;
  signed char m_type;
};

#endif
