// A text held as nothing, a message id, a text pointer or an owned string, and
// resolved when it is read: an id is looked up on first reading and then kept
// as the text pointer. The field order and kind numbers are shared with the
// window framework, which builds id germs inline and ends lists of germs with
// an empty one.
#ifndef FOUNDATION_TEXT_TSTRINGGERM_H
#define FOUNDATION_TEXT_TSTRINGGERM_H

#include "foundation/BascorApi.h"
#include "foundation/text/TStaticString.h"
#include "foundation/text/TString.h"

#include <cstdint>

class BASCOR_API TStringGerm {
public:
  enum EKind { SG_Empty = 0, SG_MessageId = 1, SG_TextPointer = 2, SG_OwnedString = 3 };

  TStringGerm() : m_value(0), m_kind(SG_Empty) {}
  TStringGerm(long id);
  // A static string that still holds a message id is kept as that id.
  TStringGerm(TStaticString text);
  // Shares the characters of text.
  TStringGerm(TString<char> const& text);
  TStringGerm(TStringGerm const& other);
  ~TStringGerm();

  TStringGerm& operator=(TStringGerm const& other);
  void operator=(long id);
  void operator=(TStaticString text);
  void operator=(TString<char> const& text);

  // Not for an empty germ: callers test IsValid first.
  char const* GetString() const;
  operator char const*() const { return GetString(); }
  bool IsValid() const { return m_value != 0; }
  EKind GetKind() const { return static_cast<EKind>(m_kind); }

private:
  void Cleanup();
  void Set(TStaticString text);
  void Set(TString<char> const& text);
  void CopyFrom(TStringGerm const& other);

  // An id, a text pointer or the owned string cell, after the kind.
  mutable std::uintptr_t m_value;
  mutable int m_kind;
};

#endif
