// The layout of a tree control that outlives it: which columns show, in which
// display order, the top row, the caret row, the focus column and the sort
// state. Column widths are not part of it. Stored as a group of the tagged
// tree format.
#ifndef FRAMEWORK_COMPOSITES_TTREECONTROLMEMENTO_H
#define FRAMEWORK_COMPOSITES_TTREECONTROLMEMENTO_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <cstring>

class TTaggedInputStream;
class TTaggedOutputStream;

// One column, found again by its name.
class UVELLE_API TColumnMemento {
public:
  enum : long { Visible = 0x1 };

  TColumnMemento();
  TColumnMemento(TString<char> const& name, long flags, int position);
  TColumnMemento(TColumnMemento const& other) = default;
  TColumnMemento& operator=(TColumnMemento const& other) = default;

  // The second argument is not used.
  void WriteState(TTaggedOutputStream& out, long data, char const* name, int index) const;
  // False when the group is missing; the values missing from it take their
  // defaults.
  bool RestoreState(TTaggedInputStream& in, long data, char const* name, int index);

  bool IsVisible() const { return (Flags & Visible) != 0; }
  bool operator==(TColumnMemento const& other) const {
    return std::strcmp(Name.c_str(), other.Name.c_str()) == 0 && Flags == other.Flags &&
           Position == other.Position;
  }

  TString<char> Name;
  long Flags;
  int Position;
};

// The columns in column order, then the rows and the sort state.
class UVELLE_API TTreeControlMemento : public TArray<TColumnMemento> {
public:
  TTreeControlMemento();
  TTreeControlMemento(TTreeControlMemento const& other);
  TTreeControlMemento& operator=(TTreeControlMemento const& other);
  ~TTreeControlMemento() override;

  void WriteState(TTaggedOutputStream& out, long data, char const* name, int index) const;
  // False, with the stream unchanged, when the group is missing. The columns
  // read are appended to those held.
  bool RestoreState(TTaggedInputStream& in, long data, char const* name, int index);

  int TopRow;
  int CaretRow;
  int FocusColumn;
  int SortColumn;
  bool SortFlag;
};

#endif
