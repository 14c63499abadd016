// The value of one dialog control, kept by its dialog under the control id: a
// text, a check state, a selected index or attached value, the values of a
// combo list and a control's own transfer record. The program stores values
// before the dialog opens, the dialog pushes them into the controls at set-up
// and pulls them back when it closes with a kept result; every "now" flag
// moves the value between item and control at once.
#ifndef FRAMEWORK_DIALOGS_DIALOGITEM_H
#define FRAMEWORK_DIALOGS_DIALOGITEM_H

#include "foundation/core/TListElementWithKey.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <cstddef>
#include <cstdint>

class Dialog;
class TWindow;

class UVELLE_API DialogItem : public TListElementWithKey<unsigned int> {
public:
  // The kind of a control window, from its class name.
  enum ControlType {
    ctOther = 0,
    ctButton = 1,
    ctEdit = 2,
    ctComboBox = 3,
    ctListBox = 4,
    ctStatic = 5,
    ctScrollBar = 6,
  };
  enum : std::int32_t {
    LastOfRadioGroup = 0x1,
    OwnsTransferBuffer = 0x2,
  };

  DialogItem(Dialog& dialog, unsigned id);
  ~DialogItem() override;
  DialogItem(DialogItem const&) = delete;
  DialogItem& operator=(DialogItem const&) = delete;

  // Items come from a heap of their own.
  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  void SetText(TString<char> const& text, bool now);
  void SetText(char const* text, bool now);
  TString<char> GetText(bool now);
  char const* GetTextPtr() const { return Text.c_str(); }
  void SetCheck(unsigned check, bool now);
  unsigned GetCheck(bool now);
  void SetLong(long value, bool now);
  // Leading blanks and a sign are read; reading stops at the first other
  // character; 0 when no number begins the text.
  long GetLong(bool now);

  void AttachValue(int value) { Attached = value; }
  void SelectString(int index) { Attached = index; }
  int GetAttachedValue() const { return Attached; }
  int GetSelectedString() const { return Attached; }
  // The index must lie below the count given to the combo list.
  void AttachValue(int index, long value);
  long GetAttachedValue(int index) const;
  int GetAttachedCount() const { return AttachedCount; }
  // A new array of that many zero values in place of the old one.
  void ResetAttachedValues(int count);

  void SetTransferBuffer(void* buffer) { TransferBuffer = buffer; }
  void* GetTransferBuffer() const { return TransferBuffer; }
  unsigned GetId() const { return ControlId; }
  std::int32_t GetFlags() const { return Flags; }
  void SetFlags(std::int32_t flags) { Flags |= flags; }
  ControlType GetControlType() const { return Kind; }
  void SetControlType(ControlType kind) { Kind = kind; }

  // The per-child steps of the dialog's transfer; dialog is the Dialog.
  static void TransferToDialog(TWindow* child, void* dialog);
  static void TransferFromDialog(TWindow* child, void* dialog);
  // Moves the value between this item and the control in the direction
  // (0: control to item, 1: item to control).
  void Transfer(TWindow& control, int direction);
  static ControlType TypeOfWindow(void* handle);

private:
  Dialog& Owner;
  unsigned ControlId;
  TString<char> Text;
  unsigned Check;
  std::int32_t Attached;
  std::int32_t Flags;
  long* AttachedValues;
  int AttachedCount;
  void* TransferBuffer;
  ControlType Kind;
};

#endif
