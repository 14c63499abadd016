// The tagged forms of file names: a group holding the path "str" and the value
// "val", and for a file name with its extras also its flags and type. They sit
// here, with the tagged streams, rather than beside the file names.
#include "foundation/files/TFileName.h"
#include "foundation/files/TFileNameEx.h"

#include "foundation/persistence/TTaggedStream.h"

void TFileName::WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(m_name.to_astr().c_str(), "str");
  out.SetValue(m_value, "val");
}

bool TFileName::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  *this = in.GetValue("", "str");
  m_value = in.GetValue(m_value, "val");
  return true;
}
void TFileNameEx::WriteState(TTaggedOutputStream& out, long, char const* tag, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(tag, index);
  out.SetValue(GetName().to_astr().c_str(), "str");
  out.SetValue(GetValue(), "val");
  out.SetValue(IsFolder(), "ifo");
  out.SetValue(IsSelected(), "ise");
  out.SetValue(IsThird(), "cfo");
  out.SetValue(static_cast<char>(m_type), "typ");
}

bool TFileNameEx::RestoreState(TTaggedInputStream& in, long, char const* tag, int index) {
  TGroupVisit const visit(in);
  unsigned long const savedPosition = in.Stream.GetCurrentPosition();
  if (!in.MoveDown(tag, index)) {
    return false;
  }
  // The text assignment resets the value, which "val" then restores.
  TFileName::operator=(in.GetValue("", "str"));
  SetValue(in.GetValue(GetValue(), "val"));
  SetFolder(in.GetValue(IsFolder(), "ifo"));
  SetSelected(in.GetValue(IsSelected(), "ise"));
  SetThird(in.GetValue(IsThird(), "cfo"));
  m_type = static_cast<signed char>(in.GetValue(static_cast<char>(m_type), "typ"));
  in.Stream.SetCurrentPosition(savedPosition);
  return true;
}
