/*
 * Holds a text as one machine word plus a kind number that says how to read it: a message id, the
 * address of characters it does not own, or a heap string it must delete. Set and CopyFrom
 * overwrite both fields without freeing anything, so assignments run Cleanup first and
 * constructors start from an empty germ. GetString changes the stored kind when it resolves an id,
 * even on a const germ.
 */
#include "foundation/text/TStringGerm.h"

#include "foundation/text/LocalizedStrings.h"

TStringGerm::TStringGerm(long id)
    : m_value(static_cast<std::uintptr_t>(id)), m_kind(SG_MessageId) {}

TStringGerm::TStringGerm(TStaticString text) : m_value(0), m_kind(SG_Empty) {
  Set(text);
}

TStringGerm::TStringGerm(TString<char> const& text) : m_value(0), m_kind(SG_Empty) {
  Set(text);
}

TStringGerm::TStringGerm(TStringGerm const& other) : m_value(0), m_kind(SG_Empty) {
  CopyFrom(other);
}

TStringGerm::~TStringGerm() {
  Cleanup();
}

TStringGerm& TStringGerm::operator=(TStringGerm const& other) {
  // Without this test, Cleanup would delete the very string that CopyFrom is about to read.
  if (&other != this) {
    Cleanup();
    CopyFrom(other);
  }
  return *this;
}

void TStringGerm::operator=(long id) {
  Cleanup();
  m_value = static_cast<std::uintptr_t>(id);
  m_kind = SG_MessageId;
}

void TStringGerm::operator=(TStaticString text) {
  Cleanup();
  Set(text);
}

void TStringGerm::operator=(TString<char> const& text) {
  // The cell is made before the old one goes, so that a germ assigned the
  // string it holds keeps it alive.
  TStringGerm fresh(text);
  Cleanup();
  m_value = fresh.m_value;
  m_kind = fresh.m_kind;
  // fresh gives up the cell here, or its destructor would delete the string this germ now holds.
  fresh.m_value = 0;
  fresh.m_kind = SG_Empty;
}

char const* TStringGerm::GetString() const {
  switch (m_kind) {
  case SG_MessageId:
    m_value = reinterpret_cast<std::uintptr_t>(GetStaticString(static_cast<int>(m_value)));
    m_kind = SG_TextPointer;
    return reinterpret_cast<char const*>(m_value);
  case SG_TextPointer:
    return reinterpret_cast<char const*>(m_value);
  case SG_OwnedString:
    return reinterpret_cast<TString<char> const*>(m_value)->c_str();
  default:
    return "";
  }
}

// For the other kinds the fields stay as they were, so a caller that goes on using the germ must
// set both.
void TStringGerm::Cleanup() {
  if (m_kind == SG_OwnedString) {
    delete reinterpret_cast<TString<char>*>(m_value);
    m_value = 0;
    m_kind = SG_Empty;
  }
}

void TStringGerm::Set(TStaticString text) {
  char const* value = text.GetValue();
  m_value = reinterpret_cast<std::uintptr_t>(value);
  m_kind = text.IsId() ? SG_MessageId : SG_TextPointer;
}

void TStringGerm::Set(TString<char> const& text) {
  m_value = reinterpret_cast<std::uintptr_t>(new TString<char>(text));
  m_kind = SG_OwnedString;
}

void TStringGerm::CopyFrom(TStringGerm const& other) {
  if (other.m_kind == SG_OwnedString && other.m_value != 0) {
    Set(*reinterpret_cast<TString<char> const*>(other.m_value));
  } else {
    m_value = other.m_value;
    m_kind = other.m_kind;
  }
}
