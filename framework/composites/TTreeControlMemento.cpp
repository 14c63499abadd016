/*
 * Writes a tree control's layout to a tagged stream and reads it back under the same names. A
 * memento occupies one group, holding a nested group for the columns, with their count and one
 * indexed group each, and the remaining values beside it. A TGroupVisit is opened before each
 * MoveDown, so that leaving the scope brings the stream back to the group it came from. Values
 * missing on reading take defaults, while a missing outer group makes the restore fail.
 */
#include "framework/composites/TTreeControlMemento.h"

#include "foundation/persistence/TTaggedStream.h"

TColumnMemento::TColumnMemento() : Flags(Visible), Position(0) {}

TColumnMemento::TColumnMemento(TString<char> const& name, long flags, int position)
    : Name(name), Flags(flags), Position(position) {}

void TColumnMemento::WriteState(TTaggedOutputStream& out, long, char const* name, int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(name, index);
  out.SetValue(Name.c_str(), "nam");
  out.SetValue(static_cast<int>(Flags), "fla");
  out.SetValue(Position, "pos");
}

bool TColumnMemento::RestoreState(TTaggedInputStream& in, long, char const* name, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(name, index)) {
    return false;
  }
  Name = in.GetValue("", "nam");
  // A column stored without flags comes back visible.
  Flags = in.GetValue(static_cast<int>(Visible), "fla");
  Position = in.GetValue(0, "pos");
  return true;
}

TTreeControlMemento::TTreeControlMemento()
    : TopRow(0), CaretRow(0), FocusColumn(0), SortColumn(-1), SortFlag(false) {}

TTreeControlMemento::TTreeControlMemento(TTreeControlMemento const& other)
    : TArray<TColumnMemento>(other), TopRow(other.TopRow), CaretRow(other.CaretRow),
      FocusColumn(other.FocusColumn), SortColumn(other.SortColumn), SortFlag(other.SortFlag) {}

TTreeControlMemento& TTreeControlMemento::operator=(TTreeControlMemento const& other) {
  if (&other != this) {
    TArray<TColumnMemento>::operator=(other);
    TopRow = other.TopRow;
    CaretRow = other.CaretRow;
    FocusColumn = other.FocusColumn;
    SortColumn = other.SortColumn;
    SortFlag = other.SortFlag;
  }
  return *this;
}

TTreeControlMemento::~TTreeControlMemento() = default;

void TTreeControlMemento::WriteState(TTaggedOutputStream& out, long data, char const* name,
                                     int index) const {
  TGroupVisit const visit(out);
  out.MoveDown(name, index);
  {
    // This scope must end before the values below are written, or they would land inside the
    // column group.
    TGroupVisit const columns(out);
    out.MoveDown("col");
    out.SetValue(GetCount(), "Siz");
    for (int i = 0; i < GetCount(); ++i) {
      At(i).WriteState(out, data, "E", i);
    }
  }
  out.SetValue(TopRow, "tro");
  out.SetValue(CaretRow, "cro");
  out.SetValue(FocusColumn, "cco");
  out.SetValue(SortColumn, "sco");
  out.SetValue(SortFlag, "iso");
}

bool TTreeControlMemento::RestoreState(TTaggedInputStream& in, long data, char const* name,
                                       int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(name, index)) {
    return false;
  }
  {
    TGroupVisit const columns(in);
    if (in.MoveDown("col")) {
      // A missing count reads as 0 and gives no columns.
      int const count = in.GetValue(0, "Siz");
      for (int i = 0; i < count; ++i) {
        TColumnMemento column;
        // Reading stops at the first gap: with a count of 5 but only groups 0 to 2 present, three
        // columns are kept.
        if (!column.RestoreState(in, data, "E", i)) {
          break;
        }
        Append(column);
      }
    }
  }
  TopRow = in.GetValue(0, "tro");
  CaretRow = in.GetValue(0, "cro");
  FocusColumn = in.GetValue(0, "cco");
  // The default of -1 means no sorted column, since 0 is a real one.
  SortColumn = in.GetValue(-1, "sco");
  SortFlag = in.GetValue(false, "iso");
  return true;
}
