/*
 * Carries out, reverses and merges single changes and sequences of them for a chief operator. A
 * macro passes execution, undo and redo on to its members and keeps their state, time and log line
 * up to date itself; its own state is left to its caller. Swaps use one exchange for undo and redo
 * alike, so the held value and the current one trade places on each call. An operation points at
 * its template and chief operator without owning them, so both must outlive it.
 */
#include "foundation/undo/TOperation.h"

#include "foundation/text/BuildString.h"
#include "foundation/text/MessageIds.h"
#include "foundation/undo/TChiefOperator.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace {

char const* const kEmptyText = "";
// Gives a template without texts a pointer that can still be dereferenced. The constructors cast
// the const away only to match the field type; writing through that pointer would be undefined
// behaviour.
char const* const* const kEmptyDescription = &kEmptyText;

// Shared by every thread; each constructor takes the value its own increment
// made. Relaxed: an id need only be unique, and nothing is published with it.
std::atomic<long> g_lastOperationId{0};

// fetch_add returns the value before the addition, so the first operation gets 0 + 1 = 1.
long NextOperationId() {
  return g_lastOperationId.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

// The detailed fallback reads the member shortDescription, which is declared, and therefore
// initialised, before detailedDescription. Reordering the fields would break this.
TOperation::TTemplate::TTemplate(TStaticString kindName, long kindFlags, char const** shortText,
                                 char const** detailedText)
    : name(kindName), flags(kindFlags),
      shortDescription(shortText ? shortText : const_cast<char const**>(kEmptyDescription)),
      detailedDescription(detailedText ? detailedText : shortDescription) {}

TOperation::TTemplate::TTemplate(TStaticString kindName)
    : name(kindName), flags(0), shortDescription(const_cast<char const**>(kEmptyDescription)),
      detailedDescription(const_cast<char const**>(kEmptyDescription)) {}

TOperation::TOperation(TTemplate const& kind, TChiefOperator& chief, long firstKey, long secondKey)
    : m_executionTime(0L), m_template(&kind), m_chief(&chief), m_firstKey(firstKey),
      m_secondKey(secondKey), m_parentMacro(nullptr), m_id(NextOperationId()), m_state(kNew) {}

// The copy belongs to no macro and starts as kNew with a null time, even when the source is done
// or sits inside a macro.
TOperation::TOperation(TOperation const& other)
    : TListElement(other), m_executionTime(0L), m_template(other.m_template),
      m_chief(other.m_chief), m_firstKey(other.m_firstKey), m_secondKey(other.m_secondKey),
      m_parentMacro(nullptr), m_id(NextOperationId()), m_state(kNew) {}

TOperation::~TOperation() {}

// The chief operator owns this operation once it is submitted and may have deleted it by the time
// the call returns, so nothing here touches a member afterwards.
bool TOperation::Launch(long parameter, bool record, double* duration) {
  return m_chief->SubmitOperation(this, true, parameter, record, duration);
}

TString<char> TOperation::GetShortDescription() const {
  // The outer pointer is followed at each call, and the text it leads to may still be null at that
  // moment.
  char const* text = *m_template->shortDescription;
  return TString<char>(text ? text : "");
}

TString<char> TOperation::GetDetailedDescription() const {
  char const* text = *m_template->detailedDescription;
  return TString<char>(text ? text : "");
}

bool TOperation::Reexecute(long parameter) {
  Execute(parameter);
  return true;
}

bool TOperation::Unexecute(long parameter) {
  (void)parameter;
  return true;
}

bool TOperation::OnlyValidate() {
  return true;
}

bool TOperation::MergeWithPreviousOperation(TOperation& older) {
  (void)older;
  return true;
}

bool TOperation::IsMacro() const {
  return false;
}

bool TOperation::IsTypeOf(TOperation const& other) const {
  if (m_firstKey != other.m_firstKey || m_secondKey != other.m_secondKey ||
      IsMacro() != other.IsMacro()) {
    return false;
  }
  char const* a = m_template->name.GetString();
  char const* b = other.m_template->name.GetString();
  // Pointer equality also covers two null names; strcmp runs only when both texts exist.
  return a == b || (a && b && strcmp(a, b) == 0);
}

TMacroOperation::TMacroOperation(TTemplate const& kind, TChiefOperator& chief)
    : TOperation(kind, chief, 0, 0), m_members(true) {}

TMacroOperation::TMacroOperation(TMacroOperation const& other)
    : TOperation(other), m_members(true) {
  for (TListElement* e = other.m_members.GetFirst(); e; e = e->GetNext()) {
    // A member kind that cannot be cloned is left out of the copy.
    if (TOperation* clone = static_cast<TOperation*>(Member(e)->CreateClone(nullptr))) {
      // Going through AddOperation makes this macro the parent of the clone, which its copy
      // constructor left without one.
      AddOperation(clone);
    }
  }
}

TMacroOperation::~TMacroOperation() {}

TObject* TMacroOperation::CreateClone(void* data) const {
  (void)data;
  return new TMacroOperation(*this);
}

int TMacroOperation::AddOperation(TOperation* member) {
  if (member) {
    m_members.Append(member);
    member->SetMacro(this);
  }
  return m_members.GetCount();
}

TOperation* TMacroOperation::DetachFirstOperation() {
  TOperation* member = Member(m_members.DetachFirst());
  if (member) {
    // The caller may keep the member longer than the macro lives, so the link back must not stay
    // behind.
    member->SetMacro(nullptr);
  }
  return member;
}

// The member must not be null and must belong to this macro. It is not deleted; the caller takes
// it over.
int TMacroOperation::DetachOperation(TOperation* member) {
  m_members.Detach(member);
  member->SetMacro(nullptr);
  return m_members.GetCount();
}

// Runs every member even after one has refused, and answers true when at least one succeeded. An
// empty macro therefore answers false. Only members that succeeded become kDone.
bool TMacroOperation::Execute(long parameter) {
  bool any = false;
  for (TListElement* e = m_members.GetFirst(); e; e = e->GetNext()) {
    TOperation* member = Member(e);
    if (member->Execute(parameter)) {
      member->SetState(kDone);
      any = true;
    }
    member->UpdateExecutionTime();
    GetChiefOperator().UpdateLogFile(*member, false);
  }
  return any;
}

bool TMacroOperation::Reexecute(long parameter) {
  for (TListElement* e = m_members.GetFirst(); e; e = e->GetNext()) {
    TOperation* member = Member(e);
    member->Reexecute(parameter);
    member->SetState(kDone);
    member->UpdateExecutionTime();
    GetChiefOperator().UpdateLogFile(*member, false);
  }
  return true;
}

// Goes from the last member to the first, since later members were applied on top of earlier ones:
// members 1, 2 are undone as 2, 1.
bool TMacroOperation::Unexecute(long parameter) {
  for (TListElement* e = m_members.GetLast(); e; e = e->GetPrev()) {
    TOperation* member = Member(e);
    member->Unexecute(parameter);
    member->SetState(kUndone);
    member->UpdateExecutionTime();
    GetChiefOperator().UpdateLogFile(*member, true);
  }
  return true;
}

bool TMacroOperation::MergeWithPreviousOperation(TOperation& older) {
  if (!older.IsMacro()) {
    return false;
  }
  TMacroOperation& other = static_cast<TMacroOperation&>(older);
  if (GetParentMacro() || other.GetParentMacro() ||
      GetNumOperations() != other.GetNumOperations()) {
    return false;
  }
  // All pairs are checked before the first merge below, so a mismatch of kinds leaves both macros
  // as they were.
  for (TListElement *a = m_members.GetFirst(), *b = other.m_members.GetFirst(); a && b;
       a = a->GetNext(), b = b->GetNext()) {
    if (!Member(a)->IsTypeOf(*Member(b))) {
      return false;
    }
  }
  for (TListElement *a = m_members.GetFirst(), *b = other.m_members.GetFirst(); a && b;
       a = a->GetNext(), b = b->GetNext()) {
    if (!Member(a)->MergeWithPreviousOperation(*Member(b))) {
      return false;
    }
  }
  return true;
}

bool TMacroOperation::IsMacro() const {
  return true;
}

TSwitchOperation::TSwitchOperation(TTemplate const& kind, TChiefOperator& chief, long firstKey,
                                   long secondKey, bool value)
    : TOperation(kind, chief, firstKey, secondKey), m_value(value) {}

bool TSwitchOperation::Reexecute(long parameter) {
  return Execute(parameter);
}

bool TSwitchOperation::Unexecute(long parameter) {
  return Execute(parameter);
}

// Undo runs Execute once, which cannot stand for two switches in a row, so each stays an operation
// of its own.
bool TSwitchOperation::MergeWithPreviousOperation(TOperation& older) {
  (void)older;
  return false;
}

bool TSwapOperation::Reexecute(long parameter) {
  Swap(parameter);
  return true;
}

bool TSwapOperation::Unexecute(long parameter) {
  Swap(parameter);
  return true;
}

TStringOperation::TStringOperation(TTemplate const& kind, TChiefOperator& chief, long firstKey,
                                   long secondKey, TString<char> const& newValue)
    : TSwapOperation(kind, chief, firstKey, secondKey), m_value(newValue), m_state(false) {}

TString<char> TStringOperation::GetDetailedDescription() const {
  // While the change is in place the held value is the old one; while undone it is the new one.
  // Choosing by m_state keeps the order old, new in both cases.
  TString<char> const current = GetString();
  TString<char> const& from = m_state ? current : m_value;
  TString<char> const& to = m_state ? m_value : current;
  // The string file's text takes the old value first.
  char text[1000];
  text[0] = 0;
  BuildString(text, sizeof text, kMsgValueChange, from, to);
  return TString<char>(text);
}

bool TStringOperation::Execute(long parameter) {
  // Swap flips the flag, so true here becomes false once the new value is in place.
  m_state = true;
  if (strcmp(GetString().c_str(), m_value.c_str()) == 0) {
    return false;
  }
  Swap(parameter);
  return true;
}

bool TStringOperation::MergeWithPreviousOperation(TOperation& older) {
  // Another class may share the kind's name; it holds no text to take over.
  TStringOperation const* other = dynamic_cast<TStringOperation const*>(&older);
  if (!other) {
    return false;
  }
  // With "one" to "two" followed by "two" to "three", this operation holds "two" and the older one
  // "one". Taking over "one" makes a single undo lead from "three" back to "one".
  m_value = other->m_value;
  return true;
}

void TStringOperation::Swap(long parameter) {
  m_state = !m_state;
  // The current text has to be read before SetString replaces it, and m_value may change only
  // after SetString has used it. The hook runs last, when both values are settled.
  TString<char> const current = GetString();
  SetString(m_value);
  m_value = current;
  OnStringSwapped(parameter);
}
