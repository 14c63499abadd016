// Undoable changes of a document: each change is a TOperation built from a
// static TTemplate of its kind and handed to a TChiefOperator, which owns it
// from then on. Ready-made kinds: macros of several operations, switches whose
// undo runs their execution again, and swaps of a held state (or text).
#ifndef FOUNDATION_UNDO_TOPERATION_H
#define FOUNDATION_UNDO_TOPERATION_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TStaticString.h"
#include "foundation/text/TString.h"
#include "foundation/time/TTime.h"

class TChiefOperator;
class TMacroOperation;

class BASCOR_API TOperation : public TListElement {
public:
  // The description of one kind of operation, usually a static object.
  struct BASCOR_API TTemplate {
    enum : long {
      kMergeableAtOnce = 0x01,
      kMergeableWithDelay = 0x02,
      kUndoable = 0x04,
      kRepeatable = 0x08,
      // Does not count as a change of the history.
      kTrivial = 0x10,
      kMeasureTime = 0x20,
    };

    // The descriptions are read through their pointers when needed, so texts
    // bound after the template was built are seen. A null short description
    // reads as the empty text, a null detailed one as the short one.
    TTemplate(TStaticString name, long flags, char const** shortDescription,
              char const** detailedDescription);
    explicit TTemplate(TStaticString name);

    // The kind's identity: operations of one kind have the same name text.
    TStaticString name;
    long flags;
    char const** shortDescription;
    char const** detailedDescription;
  };

  enum EState : long { kNew = 0, kDone = 1, kUndone = 2 };

  TOperation(TTemplate const& kind, TChiefOperator& chief, long firstKey, long secondKey);
  // A copy is a new operation of the same kind and keys, with its own id.
  TOperation(TOperation const& other);
  ~TOperation() override;

  bool IsMergeableAtOnce() const { return (m_template->flags & TTemplate::kMergeableAtOnce) != 0; }
  bool IsMergeableWithDelay() const {
    return (m_template->flags & TTemplate::kMergeableWithDelay) != 0;
  }
  bool IsMergeable() const {
    return (m_template->flags & (TTemplate::kMergeableAtOnce | TTemplate::kMergeableWithDelay)) !=
           0;
  }
  bool IsUndoable() const { return (m_template->flags & TTemplate::kUndoable) != 0; }
  bool IsRepeatable() const { return (m_template->flags & TTemplate::kRepeatable) != 0; }
  bool IsTrivial() const { return (m_template->flags & TTemplate::kTrivial) != 0; }
  bool ShouldMeasureTime() const { return (m_template->flags & TTemplate::kMeasureTime) != 0; }

  TTime GetExecutionTime() const { return m_executionTime; }
  TChiefOperator& ChiefOperator() const { return *m_chief; }
  TChiefOperator& GetChiefOperator() const { return *m_chief; }
  TTemplate const& GetTemplate() const { return *m_template; }
  long GetFirstKey() const { return m_firstKey; }
  long GetSecondKey() const { return m_secondKey; }
  // Unique in the process, from 1 on.
  long GetId() const { return m_id; }
  EState GetState() const { return m_state; }

  // Submits this operation, executed, to its own chief operator, which then
  // owns it.
  bool Launch(long parameter, bool record, double* duration);

  virtual TString<char> GetShortDescription() const;
  virtual TString<char> GetDetailedDescription() const;

protected:
  // The parameter is the caller's, passed through unchanged.
  virtual bool Execute(long parameter) = 0;
  // Executes again, whatever that answers.
  virtual bool Reexecute(long parameter);
  virtual bool Unexecute(long parameter);
  // Accepts an operation that was already carried out.
  virtual bool OnlyValidate();
  // Absorbs older, an operation of the same kind just before this one; older
  // is deleted when this answers true.
  virtual bool MergeWithPreviousOperation(TOperation& older);
  virtual bool IsMacro() const;

  // Same keys, same template name text, and both or neither macros.
  bool IsTypeOf(TOperation const& other) const;
  TMacroOperation* GetParentMacro() const { return m_parentMacro; }

private:
  friend class TChiefOperator;
  friend class TMacroOperation;

  void UpdateExecutionTime() { m_executionTime = TTime(); }
  void SetMacro(TMacroOperation* macro) { m_parentMacro = macro; }
  void SetState(EState state) { m_state = state; }

  TTime m_executionTime;
  TTemplate const* m_template;
  TChiefOperator* m_chief;
  long m_firstKey;
  long m_secondKey;
  TMacroOperation* m_parentMacro;
  long m_id;
  EState m_state;
};

// A sequence of operations done, undone and redone as one step. It owns its
// members, in the order they were recorded.
class BASCOR_API TMacroOperation : public TOperation {
public:
  TMacroOperation(TTemplate const& kind, TChiefOperator& chief);
  ~TMacroOperation() override;

  // A copy holding clones of the members.
  TObject* CreateClone(void* data) const override;

  int GetNumOperations() const { return m_members.GetCount(); }
  // Appends; the macro owns the member from then on. Returns the new count.
  int AddOperation(TOperation* member);
  // The first member, which the caller owns from then on; null when empty.
  TOperation* DetachFirstOperation();

protected:
  TMacroOperation(TMacroOperation const& other);

  bool Execute(long parameter) override;
  bool Reexecute(long parameter) override;
  bool Unexecute(long parameter) override;
  bool MergeWithPreviousOperation(TOperation& older) override;
  bool IsMacro() const override;

private:
  friend class TChiefOperator;

  // Returns the count left.
  int DetachOperation(TOperation* member);
  TOperation* Member(TListElement* e) const { return static_cast<TOperation*>(e); }

  TDoubleList m_members;
};

// An operation whose undo and redo run its own execution again.
class BASCOR_API TSwitchOperation : public TOperation {
public:
  TSwitchOperation(TTemplate const& kind, TChiefOperator& chief, long firstKey, long secondKey,
                   bool value);
  TSwitchOperation(TSwitchOperation const& other) = default;

protected:
  bool Reexecute(long parameter) override;
  bool Unexecute(long parameter) override;
  bool MergeWithPreviousOperation(TOperation& older) override;

  bool m_value;
};

// An operation whose undo and redo both exchange a held state with the
// current one.
class BASCOR_API TSwapOperation : public TOperation {
public:
  using TOperation::TOperation;

protected:
  bool Reexecute(long parameter) override;
  bool Unexecute(long parameter) override;
  virtual void Swap(long parameter) = 0;
};

// A swap of a text value: it holds the value to put in place, and after each
// swap the value that was replaced. A value equal to the current one is not
// a change and is not recorded.
class BASCOR_API TStringOperation : public TSwapOperation {
public:
  TStringOperation(TTemplate const& kind, TChiefOperator& chief, long firstKey, long secondKey,
                   TString<char> const& newValue);
  TStringOperation(TStringOperation const& other) = default;

  // The old and the new value, in at most 999 characters.
  TString<char> GetDetailedDescription() const override;

protected:
  virtual TString<char> GetString() const = 0;
  virtual void SetString(TString<char> const& value) = 0;
  virtual void OnStringSwapped(long parameter) = 0;

  bool Execute(long parameter) override;
  // The run ends up holding the value from before its first operation.
  bool MergeWithPreviousOperation(TOperation& older) override;
  void Swap(long parameter) override;

  TString<char> const& GetHeldValue() const { return m_value; }

private:
  TString<char> m_value;
  // True while undone.
  bool m_state;
};

#endif
