/*
 * Places child windows by solving linear equations between their edges and those of the layout
 * window. Setting or removing a child's metrics only marks the plan dirty; the next layout turns
 * the changed metrics into equations on the pending list, sorts these into a plan where inputs
 * come before their users, and runs it. A mere change of size runs the existing plan again with
 * new outer edges. Edges are inclusive pixel positions, and coefficients are 16.16 fixed point. An
 * equation sits on either the pending list or the plan, and it points straight into the edge
 * variables of the windows it reads.
 */
#include "framework/window/TLayoutWindow.h"

#include "framework/graphics/TFont.h"

#include <cstdint>

namespace {

constexpr std::int32_t kOne = 65536;

// A product of two 16.16 numbers, keeping 8 bits of each fraction.
std::int32_t FixedMul(std::int32_t x, std::int32_t y) {
  // Each factor loses its low 8 bits before the product: 0.5 * 1.0 is 128 * 256 = 32768, which is
  // 0.5 again.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(x >> 8) * (y >> 8));
}

// The divisor is y >> 8, so y must not lie between 0 and 255. For 1.0 / 0.5 this gives 65536 / 128
// * 256 = 131072, which is 2.0.
std::int32_t FixedDiv(std::int32_t x, std::int32_t y) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(x / (y >> 8)) * 256);
}

} // namespace

// One edge of a window. DeterminedBy is the equation that computes it, or null when its value is
// written directly; Resolved matters only while the plan is sorted.
struct TLayoutWindow::TVariable {
  int Value = 0;
  TEquation* DeterminedBy = nullptr;
  bool Resolved = false;
};

// Output = the sum of Coefficients[i] * Inputs[i], plus Constant. Used inputs are packed at the
// front and the first null ends them, so a removal must close the gap.
struct TLayoutWindow::TEquation {
  static constexpr int kMaxInputs = 3;
  TVariable* Inputs[kMaxInputs] = {};
  TVariable* Output = nullptr;
  std::int32_t Coefficients[kMaxInputs] = {kOne, kOne, kOne};
  std::int32_t Constant = 0;
  TEquation* Next = nullptr;

  int Count() const {
    int count = 0;
    while (count < kMaxInputs && Inputs[count]) {
      ++count;
    }
    return count;
  }
  int IndexOf(TVariable const* variable) const {
    for (int i = 0; i < kMaxInputs; ++i) {
      if (Inputs[i] == variable && variable) {
        return i;
      }
    }
    return -1;
  }
  // A full equation drops the new term without notice, so callers must keep to kMaxInputs.
  void Append(TVariable* variable, std::int32_t coefficient) {
    int const at = Count();
    if (at < kMaxInputs) {
      Inputs[at] = variable;
      Coefficients[at] = coefficient;
    }
  }
  void Scale(std::int32_t factor) {
    for (int i = 0; i < kMaxInputs; ++i) {
      Coefficients[i] *= factor;
    }
    Constant *= factor;
  }
  bool InputsResolved() const {
    for (TVariable const* input : Inputs) {
      if (input && !input->Resolved) {
        return false;
      }
    }
    return true;
  }
  // Inputs are whole pixels and the sum is 16.16; the shift rounds down, so the centre of edges 0
  // and 99 comes out as 49.
  int Evaluate() const {
    std::int64_t sum = Constant;
    for (int i = 0; i < kMaxInputs; ++i) {
      if (Inputs[i]) {
        sum += static_cast<std::int64_t>(Coefficients[i]) * Inputs[i]->Value;
      }
    }
    return static_cast<int>(sum >> 16);
  }
};

// The node must stay at its address while equations exist, since those of other children may point
// into Variables.
struct TLayoutWindow::TChildMetrics {
  bool GeneratedConstraints = false;
  TWindow* Child = nullptr;
  // A copy of the caller's metrics; later changes to the caller's object need another
  // SetChildLayoutMetrics.
  TLayoutMetrics Metrics;
  TVariable Variables[4]; // left, top, right, bottom
  TChildMetrics* Next = nullptr;
};

namespace {

// Breaks the cycle that arises when equation computes output from used while q computes used from
// output. It puts equation into q and solves q for used, taking used's coefficient in equation as
// one. For a child 100 wide centred in edges 0 to 199, left = 0 + 199 - right and right = left +
// 99 become left = (199 - 99) / 2 = 50.
void Substitute(TLayoutWindow::TEquation& equation, TLayoutWindow::TVariable* used) {
  TLayoutWindow::TEquation* const q = used->DeterminedBy;
  TLayoutWindow::TVariable* const output = equation.Output;
  if (q == nullptr) {
    return;
  }
  int const at = q->IndexOf(output);
  if (at < 0) {
    return;
  }
  // Counts the inputs q would gain; one place comes free because output leaves q.
  int extra = 0;
  for (int i = 0; i < equation.Count(); ++i) {
    if (equation.Inputs[i] != used && q->IndexOf(equation.Inputs[i]) < 0) {
      ++extra;
    }
  }
  std::int32_t const b = q->Coefficients[at];
  // Equations that fix the same pair of edges cannot be solved for one: the
  // cycle stays and plan building reports it.
  if (q->Count() - 1 + extra > TLayoutWindow::TEquation::kMaxInputs || kOne - b == 0) {
    return;
  }
  q->Constant += FixedMul(b, equation.Constant);
  for (int i = 0; i < equation.Count(); ++i) {
    int const shared = q->IndexOf(equation.Inputs[i]);
    if (shared >= 0 && equation.Inputs[i] != used) {
      q->Coefficients[shared] += FixedMul(b, equation.Coefficients[i]);
    }
  }
  // Closes the gap left by output before anything is appended, as Append writes at the first free
  // place.
  for (int i = at; i + 1 < TLayoutWindow::TEquation::kMaxInputs; ++i) {
    q->Inputs[i] = q->Inputs[i + 1];
    q->Coefficients[i] = q->Coefficients[i + 1];
  }
  q->Inputs[TLayoutWindow::TEquation::kMaxInputs - 1] = nullptr;
  q->Coefficients[TLayoutWindow::TEquation::kMaxInputs - 1] = kOne;
  for (int i = 0; i < equation.Count(); ++i) {
    if (equation.Inputs[i] != used && q->IndexOf(equation.Inputs[i]) < 0) {
      q->Append(equation.Inputs[i], FixedMul(b, equation.Coefficients[i]));
    }
  }
  // Moving b * used to the left side leaves (1 - b) * used, so all the rest is divided by 1 - b.
  // In the centred example b is -1 and the divisor is 2.
  std::int32_t const divisor = kOne - b;
  q->Constant = FixedDiv(q->Constant, divisor);
  for (int i = 0; i < q->Count(); ++i) {
    q->Coefficients[i] = FixedDiv(q->Coefficients[i], divisor);
  }
}

} // namespace

TLayoutMetrics::TLayoutMetrics(TMeasurementUnits units) {
  X = TLayoutConstraint{nullptr, EdgeLeft, RelAsIs, units, EdgeLeft, 0};
  Y = TLayoutConstraint{nullptr, EdgeTop, RelAsIs, units, EdgeTop, 0};
  Width = TLayoutConstraint{nullptr, EdgeWidth, RelAsIs, units, EdgeWidth, 0};
  Height = TLayoutConstraint{nullptr, EdgeHeight, RelAsIs, units, EdgeHeight, 0};
}

void TLayoutMetrics::SetMeasurementUnits(TMeasurementUnits units) {
  X.Units = Y.Units = Width.Units = Height.Units = units;
}

DEFINE_RESPONSE_TABLE1(TLayoutWindow, TWindow)
EV_MESSAGE(WM_SIZE, EvSize, v_U_POINT), END_RESPONSE_TABLE;

TLayoutWindow::TLayoutWindow(TWindow* parent, char const* title, TModule* module) {
  TWindow::Init(parent, title, module);
  InitLayout();
}

TLayoutWindow::TLayoutWindow() {
  InitLayout();
}

void TLayoutWindow::InitLayout() {
  ClientSize = TSize(0, 0);
  ChildMetrics = nullptr;
  Pending = nullptr;
  Plan = nullptr;
  Variables = new TVariable[4];
  // The window's own edges are given by Layout and never computed, so equations may read them from
  // the start.
  for (int i = 0; i < 4; ++i) {
    Variables[i].Resolved = true;
  }
  PlanIsDirty = false;
  NumChildMetrics = 0;
  FontHeight = 0;
}

TLayoutWindow::~TLayoutWindow() {
  delete[] Variables;
  // Moves the planned equations to Pending, so that the loop below deletes them all.
  ClearPlan();
  while (Pending) {
    TEquation* const next = Pending->Next;
    delete Pending;
    Pending = next;
  }
  while (ChildMetrics) {
    TChildMetrics* const next = ChildMetrics->Next;
    delete ChildMetrics;
    ChildMetrics = next;
  }
}

TLayoutWindow::TChildMetrics* TLayoutWindow::GetChildMetrics(TWindow& child) {
  for (TChildMetrics* metrics = ChildMetrics; metrics; metrics = metrics->Next) {
    if (metrics->Child == &child) {
      return metrics;
    }
  }
  return nullptr;
}

void TLayoutWindow::SetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics) {
  PlanIsDirty = true;
  if (TChildMetrics* const existing = GetChildMetrics(child)) {
    existing->Metrics = metrics;
    // Drops the equations made from the old metrics; without this BuildConstraints would skip the
    // child and keep them.
    RemoveConstraints(*existing);
    return;
  }
  auto* const added = new TChildMetrics;
  added->Child = &child;
  added->Metrics = metrics;
  added->Next = ChildMetrics;
  ChildMetrics = added;
  ++NumChildMetrics;
}

bool TLayoutWindow::GetChildLayoutMetrics(TWindow& child, TLayoutMetrics& metrics) {
  TChildMetrics const* const found = GetChildMetrics(child);
  if (found == nullptr) {
    return false;
  }
  metrics = found->Metrics;
  return true;
}

// Searches only Pending; an equation still in the plan must be moved back by ClearPlan first.
void TLayoutWindow::UnlinkPending(TEquation* equation) {
  for (TEquation** link = &Pending; *link; link = &(*link)->Next) {
    if (*link == equation) {
      *link = equation->Next;
      equation->Next = nullptr;
      return;
    }
  }
}

// Returns a child to the state before BuildConstraints and deletes its equations. Equations of
// other children that read its edges stay valid, because the variables themselves remain.
void TLayoutWindow::RemoveConstraints(TChildMetrics& metrics) {
  PlanIsDirty = true;
  ClearPlan();
  metrics.GeneratedConstraints = false;
  for (TVariable& variable : metrics.Variables) {
    variable.Value = 0;
    if (variable.DeterminedBy) {
      UnlinkPending(variable.DeterminedBy);
      delete variable.DeterminedBy;
      variable.DeterminedBy = nullptr;
    }
  }
}

bool TLayoutWindow::RemoveChildLayoutMetrics(TWindow& child) {
  TChildMetrics* removed = nullptr;
  for (TChildMetrics** link = &ChildMetrics; *link; link = &(*link)->Next) {
    if ((*link)->Child == &child) {
      removed = *link;
      *link = removed->Next;
      break;
    }
  }
  if (removed == nullptr) {
    return false;
  }
  RemoveConstraints(*removed);
  --NumChildMetrics;
  // The removed node is deleted only at the end, since its constraints are still read here and
  // other children's equations point to its variables until they are dropped.
  TLayoutMetrics const& gone = removed->Metrics;
  for (TChildMetrics* metrics = ChildMetrics; metrics; metrics = metrics->Next) {
    TLayoutMetrics& m = metrics->Metrics;
    bool const refers = m.X.RelWin == &child || m.Y.RelWin == &child || m.Width.RelWin == &child ||
                        m.Height.RelWin == &child;
    if (!refers) {
      continue;
    }
    RemoveConstraints(*metrics);
    // A position follows what the removed child's position followed.
    auto takePosition = [](TLayoutConstraint& mine, TLayoutConstraint const& theirs) {
      // The other edge changes only when the reference falls back to the layout window. A child
      // placed after A's right edge, where A sat at the window's left, then counts from the
      // window's left.
      mine.RelWin = theirs.RelWin;
      if (mine.RelWin == nullptr) {
        mine.OtherEdge = theirs.OtherEdge;
      }
    };
    // A size keeps its current width, or follows what gave the removed one.
    auto takeSize = [&](TLayoutConstraint& mine, TLayoutConstraint const& theirPosition,
                        TLayoutConstraint const& theirSize, TEdge sizeEdge) {
      if (mine.MyEdge == sizeEdge) {
        mine.Relationship = RelAsIs;
      } else if (theirSize.MyEdge == sizeEdge) {
        // The removed child had a width or height, not a far edge, so there is no far-edge
        // reference to take and its position's is used.
        takePosition(mine, theirPosition);
      } else {
        takePosition(mine, theirSize);
      }
    };
    if (m.X.RelWin == &child) {
      takePosition(m.X, gone.X);
    }
    if (m.Y.RelWin == &child) {
      takePosition(m.Y, gone.Y);
    }
    if (m.Width.RelWin == &child) {
      takeSize(m.Width, gone.X, gone.Width, EdgeWidth);
    }
    if (m.Height.RelWin == &child) {
      takeSize(m.Height, gone.Y, gone.Height, EdgeHeight);
    }
  }
  delete removed;
  return true;
}

void TLayoutWindow::RemoveChild(TWindow* child) {
  TWindow::RemoveChild(child);
  if (child) {
    RemoveChildLayoutMetrics(*child);
  }
}

void TLayoutWindow::EvSize(unsigned sizeType, TSize& size) {
  TWindow::EvSize(sizeType, size);
  // Minimising leaves ClientSize alone, so restoring to the same size needs no new layout. Changed
  // metrics are not picked up by a repeat of the same size either.
  if (sizeType == SIZE_MINIMIZED || size == ClientSize) {
    return;
  }
  ClientSize = size;
  Layout();
}

void TLayoutWindow::GetFontHeight() {
  HFONT font = Handle ? reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)) : nullptr;
  if (font == nullptr) {
    font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  }
  // Must be set before constraints are built, because ToPixels scales by it.
  FontHeight = static_cast<int>(TFont(font, BorrowHandle).GetTextMetricsA().tmHeight);
}

int TLayoutWindow::LayoutUnitsToPixels(int value) const {
  // A layout unit is an eighth of the font height, and adding 4 rounds to the nearest pixel for
  // values from zero up: height 13 and value 3 give 43 / 8 = 5.
  return (FontHeight * value + 4) / 8;
}

int TLayoutWindow::ToPixels(TLayoutConstraint const& constraint, int value) const {
  return constraint.Units == kLayoutPixels ? value : LayoutUnitsToPixels(value);
}

void TLayoutWindow::Layout() {
  if (NumChildMetrics == 0) {
    return;
  }
  GetFontHeight();
  // Edges are inclusive, so a client 200 wide has its right edge at 199.
  Variables[EdgeRight].Value = ClientSize.cx - 1;
  Variables[EdgeBottom].Value = ClientSize.cy - 1;
  // A top-level or bordered window's children start under its border.
  if ((Attr.Style & (WS_CHILD | WS_POPUP)) == 0 || (Attr.Style & WS_BORDER) != 0) {
    int const cx = GetSystemMetrics(SM_CXBORDER);
    int const cy = GetSystemMetrics(SM_CYBORDER);
    Variables[EdgeLeft].Value = -cx;
    Variables[EdgeTop].Value = -cy;
    Variables[EdgeRight].Value += cx;
    Variables[EdgeBottom].Value += cy;
  } else {
    Variables[EdgeLeft].Value = 0;
    Variables[EdgeTop].Value = 0;
  }
  if (PlanIsDirty) {
    PlanIsDirty = false;
    // Equations are built only now, not when metrics are set, so a child may refer to one that was
    // added after it.
    for (TChildMetrics* metrics = ChildMetrics; metrics; metrics = metrics->Next) {
      BuildConstraints(*metrics);
    }
    BuildPlan();
  }
  ExecutePlan();

  int withHandle = 0;
  for (TChildMetrics* metrics = ChildMetrics; metrics; metrics = metrics->Next) {
    if (metrics->Child->GetHandle()) {
      ++withHandle;
    }
  }
  HDWP batch = withHandle > 0 ? BeginDeferWindowPos(withHandle) : nullptr;
  for (TChildMetrics* metrics = ChildMetrics; metrics; metrics = metrics->Next) {
    TWindow& child = *metrics->Child;
    TVariable const* const edge = metrics->Variables;
    int const x = edge[EdgeLeft].Value;
    int const y = edge[EdgeTop].Value;
    // Both edges belong to the child: 50 to 149 is 100 wide.
    int const w = edge[EdgeRight].Value - x + 1;
    int h = edge[EdgeBottom].Value - y + 1;
    // A folded child stays rolled up to its caption: its constraints give
    // the height it unfolds to.
    if (child.GetHandle() && child.IsFolded()) {
      h = child.GetWindowRect().Height();
    }
    if (child.GetHandle()) {
      if (batch) {
        // A failed call returns null, which ends the batch: the remaining children with a handle
        // are skipped and EndDeferWindowPos is not called.
        batch = DeferWindowPos(batch, child.GetHandle(), nullptr, x, y, w, h,
                               SWP_NOZORDER | SWP_NOACTIVATE);
      }
    } else {
      // A child without a handle gets its place in its attributes, which BuildConstraints also
      // reads for as-is values.
      TAttr& attr = child.GetAttr();
      attr.X = x;
      attr.Y = y;
      attr.W = w;
      attr.H = h;
    }
  }
  if (batch) {
    EndDeferWindowPos(batch);
  }
}

void TLayoutWindow::BuildConstraints(TChildMetrics& m) {
  // Only children whose constraints were dropped or never built go on; the others keep their
  // equations.
  if (m.GeneratedConstraints) {
    return;
  }
  m.GeneratedConstraints = true;
  TAttr const& attr = m.Child->GetAttr();
  TVariable* const edge = m.Variables;
  // A position slot: as-is and absolute values are written directly.
  auto position = [&](TLayoutConstraint& c, TWhichConstraint which, TEdge low, TEdge high,
                      int created, int extent) {
    if (c.Relationship == RelAsIs) {
      if (c.MyEdge == low) {
        edge[low].Value = created;
      } else {
        // As-is for the far edge: created at 10 with extent 100 gives 109.
        edge[high].Value = created + extent - 1;
      }
    } else if (c.Relationship == RelAbsolute && c.MyEdge != EdgeCenter) {
      edge[c.MyEdge == low ? low : high].Value = ToPixels(c, c.Value);
    } else {
      AddConstraint(m, &c, which);
    }
  };
  // A size slot: only a far edge that is as-is or absolute is written directly.
  auto size = [&](TLayoutConstraint& c, TWhichConstraint which, TEdge high, int created,
                  int extent) {
    if (c.MyEdge == high && c.Relationship == RelAsIs) {
      edge[high].Value = created + extent - 1;
    } else if (c.MyEdge == high && c.Relationship == RelAbsolute) {
      edge[high].Value = ToPixels(c, c.Value);
    } else {
      AddConstraint(m, &c, which);
    }
  };
  TLayoutMetrics& metrics = m.Metrics;
  // Positions must come before sizes: a size equation may have to be substituted into the near
  // edge's equation, which must exist by then.
  position(metrics.X, XConstraint, EdgeLeft, EdgeRight, attr.X, attr.W);
  position(metrics.Y, YConstraint, EdgeTop, EdgeBottom, attr.Y, attr.H);
  size(metrics.Width, WidthConstraint, EdgeRight, attr.X, attr.W);
  size(metrics.Height, HeightConstraint, EdgeBottom, attr.Y, attr.H);
}

// Turns one constraint into an equation in three steps: the referenced edge or size, then the
// relationship's offset or factor, then a rewrite when the constraint names a centre or a size,
// because only the four edges are variables.
void TLayoutWindow::AddConstraint(TChildMetrics& m, TLayoutConstraint* c, TWhichConstraint which) {
  TVariable* const edge = m.Variables;
  bool const horizontal = which == XConstraint || which == WidthConstraint;
  TEdge const low = horizontal ? EdgeLeft : EdgeTop;
  TEdge const high = horizontal ? EdgeRight : EdgeBottom;
  TLayoutConstraint const& position = horizontal ? m.Metrics.X : m.Metrics.Y;
  bool const positionGivesHigh = position.MyEdge == high;
  auto* const equation = new TEquation;

  if (which == XConstraint || which == YConstraint) {
    equation->Output = &edge[c->MyEdge == high ? high : low];
  } else {
    equation->Output = &edge[high];
  }

  if (c->Relationship != RelAsIs && c->Relationship != RelAbsolute) {
    // Without a RelWin the constraint refers to the layout window itself.
    TVariable* reference = Variables;
    if (c->RelWin) {
      TChildMetrics* const relative = GetChildMetrics(*c->RelWin);
      if (relative == nullptr) {
        // No list owns the equation yet, so it must be deleted before the raise.
        delete equation;
        TXWindow::Raise(this, kLayoutRelativeText);
      }
      reference = relative->Variables;
    }
    switch (c->OtherEdge) {
    case EdgeCenter:
      equation->Append(&reference[low], kOne / 2);
      equation->Append(&reference[high], kOne / 2);
      break;
    case EdgeWidth:
      // Size is right - left + 1, the 1 going into the constant.
      equation->Append(&reference[EdgeRight], kOne);
      equation->Append(&reference[EdgeLeft], -kOne);
      equation->Constant += kOne;
      break;
    case EdgeHeight:
      equation->Append(&reference[EdgeBottom], kOne);
      equation->Append(&reference[EdgeTop], -kOne);
      equation->Constant += kOne;
      break;
    default:
      equation->Append(&reference[c->OtherEdge], kOne);
      break;
    }
  }

  switch (c->Relationship) {
  case RelAsIs: {
    TAttr const& attr = m.Child->GetAttr();
    equation->Constant += (which == WidthConstraint ? attr.W : attr.H) * kOne;
    break;
  }
  case RelPercentOf: {
    // Value is a percentage here, not a length, so it is not converted to pixels: 50 gives 32768.
    // The constant is scaled too, so half of edges 0 to 199 is (199 + 1) / 2 = 100.
    std::int32_t const t =
        static_cast<std::int32_t>(static_cast<std::int64_t>(c->Value) * kOne / 100);
    equation->Coefficients[0] = FixedMul(equation->Coefficients[0], t);
    equation->Constant = FixedMul(equation->Constant, t);
    if (c->OtherEdge == EdgeCenter || c->OtherEdge == EdgeWidth || c->OtherEdge == EdgeHeight) {
      equation->Coefficients[1] = FixedMul(equation->Coefficients[1], t);
    }
    break;
  }
  case RelBefore:
    // The extra 1 steps off the referenced edge: 5 before an edge at 100 is 94, leaving the five
    // pixels 95 to 99 between.
    equation->Constant += (-1 - ToPixels(*c, c->Value)) * kOne;
    break;
  case RelAfter:
    equation->Constant += (1 + ToPixels(*c, c->Value)) * kOne;
    break;
  default: // same as, absolute
    equation->Constant += ToPixels(*c, c->Value) * kOne;
    break;
  }

  TEdge const sizeEdge = horizontal ? EdgeWidth : EdgeHeight;
  if (c->MyEdge == EdgeCenter) {
    // The output is twice the centre less the opposite edge.
    TEdge output = low;
    TEdge opposite = high;
    if ((which == WidthConstraint || which == HeightConstraint) && !positionGivesHigh) {
      output = high;
      opposite = low;
    }
    // Scaling comes before the append, so that only the centre is doubled and the opposite edge
    // keeps its factor of -1.
    equation->Scale(2);
    equation->Append(&edge[opposite], -kOne);
    equation->Output = &edge[output];
  } else if (c->MyEdge == sizeEdge) {
    if (which != XConstraint && which != YConstraint && !positionGivesHigh) {
      // far edge = near edge + size - 1; the near edge's own equation may
      // need this one (a centred child), which substitution resolves.
      equation->Append(&edge[low], kOne);
      equation->Constant -= kOne;
      Substitute(*equation, &edge[low]);
    } else {
      // The far edge is known, so near edge = far edge - size + 1: with right 149 and width 100,
      // left is 50.
      equation->Scale(-1);
      equation->Constant += kOne;
      equation->Append(&edge[high], kOne);
      if (which == WidthConstraint || which == HeightConstraint) {
        equation->Output = &edge[low];
      }
    }
  }

  // From here the Pending list holds the equation, and DeterminedBy lets RemoveConstraints find
  // it.
  equation->Output->DeterminedBy = equation;
  equation->Next = Pending;
  Pending = equation;
}

// Deletes nothing: the planned equations go to the end of Pending, ready to be sorted again or
// deleted.
void TLayoutWindow::ClearPlan() {
  if (Plan == nullptr) {
    return;
  }
  TEquation** tail = &Pending;
  while (*tail) {
    tail = &(*tail)->Next;
  }
  *tail = Plan;
  Plan = nullptr;
}

void TLayoutWindow::BuildPlan() {
  ClearPlan();
  for (TChildMetrics* metrics = ChildMetrics; metrics; metrics = metrics->Next) {
    for (TVariable& variable : metrics->Variables) {
      // An edge without an equation already has its value, written by BuildConstraints.
      variable.Resolved = variable.DeterminedBy == nullptr;
    }
  }
  TEquation** planTail = &Plan;
  // Each pass moves the equations whose inputs are all resolved, which may release others for the
  // same or the next pass. A pass that moves none ends the loop, and what is left waits on a
  // cycle.
  for (bool moved = true; moved;) {
    moved = false;
    for (TEquation** link = &Pending; *link;) {
      TEquation* const equation = *link;
      if (!equation->InputsResolved()) {
        link = &equation->Next;
        continue;
      }
      // Here link stays where it is, as unlinking makes it point to the next equation.
      equation->Output->Resolved = true;
      *link = equation->Next;
      equation->Next = nullptr;
      *planTail = equation;
      planTail = &equation->Next;
      moved = true;
    }
  }
  if (Pending) {
    TXWindow::Raise(this, kLayoutIncompleteText);
  }
}

// One pass is enough, because BuildPlan put each equation after those that compute its inputs.
void TLayoutWindow::ExecutePlan() {
  for (TEquation* equation = Plan; equation; equation = equation->Next) {
    equation->Output->Value = equation->Evaluate();
  }
}
