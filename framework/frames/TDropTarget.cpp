/*
 * Keeps one process-wide list of drop targets, which join it in their constructor and leave it in
 * their destructor, and steers a drag across them. FindDropTarget matches the window under the
 * cursor against that list, asks the target it finds about the point and calls its entering and
 * moving callbacks. LeaveCurrentDropTarget undoes this when the drag moves on or ends.
 * BeginDragAndDropAction has to come before the first move, because it clears the state an earlier
 * drag left in the targets.
 */
#include "framework/frames/TDropTarget.h"

#include "framework/graphics/TIcon.h"
#include "framework/window/TWindow.h"

#include <algorithm>
#include <vector>

TDropTarget* g_currentDropTarget = nullptr;

struct TDropTargetState {
  static bool& Entered(TDropTarget& target) { return target.Entered; }
  static std::int32_t& DropCode(TDropTarget& target) { return target.DropCode; }
  static TWindow* Window(TDropTarget const& target) { return target.Window; }
};

namespace {

constexpr int kNoDropCursor = 17037;

// Every target, in the order of registration; made on first use and kept.
std::vector<TDropTarget*>& Targets() {
  // Allocated and never deleted, so a target destroyed during static destruction can still take
  // itself off the list.
  static auto* const targets = new std::vector<TDropTarget*>;
  return *targets;
}

} // namespace

TDropableItem::~TDropableItem() = default;

TDropTarget::TDropTarget(TWindow* window) : Window(window), DropCode(-1), Entered(false) {
  Targets().push_back(this);
}

TDropTarget::~TDropTarget() {
  std::vector<TDropTarget*>& targets = Targets();
  targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
  // Without this, a target destroyed in mid-drag would leave a dangling pointer for the next
  // LeaveCurrentDropTarget.
  if (g_currentDropTarget == this) {
    g_currentDropTarget = nullptr;
  }
}

long TDropTarget::OnPreDropSource(TDropableItem const&, void*, int) {
  return 0;
}

void TDropTarget::OnDropSource(TDropableItem const&, long) {}

int TDropTarget::MapRegionToCursorId(TDropableItem const&) const {
  return 0;
}

void TDropTarget::FreeRegion() {}

void TDropTarget::OnEnteringDropRegion(TDropableItem const&, TPoint const&) {}

void TDropTarget::OnMovingOverDropRegion(TDropableItem const&, TPoint const*) {}

void TDropTarget::OnLeavingDropRegion() {}

namespace {

// The current target loses its feedback and its region.
void LeaveCurrentDropTarget() {
  TDropTarget* const target = g_currentDropTarget;
  if (target == nullptr) {
    return;
  }
  if (TDropTargetState::Entered(*target)) {
    // The feedback is taken away first, while the target still counts as entered and its region is
    // not yet freed.
    target->OnMovingOverDropRegion(TDropableItem(), nullptr);
    target->OnLeavingDropRegion();
  }
  TDropTargetState::Entered(*target) = false;
  target->FreeRegion();
  TDropTargetState::DropCode(*target) = -1;
  g_currentDropTarget = nullptr;
}

} // namespace

namespace {

TMdiDragActivation gMdiDragActivation;

} // namespace

void SetMdiDragActivation(TMdiDragActivation const& activation) {
  gMdiDragActivation = activation;
}

TMdiDragActivation const& GetMdiDragActivation() {
  return gMdiDragActivation;
}

void BeginDragAndDropAction() {
  // Only the state is reset here; a target left over from before gets no leaving callbacks.
  g_currentDropTarget = nullptr;
  for (TDropTarget* target : Targets()) {
    TDropTargetState::Entered(*target) = false;
    TDropTargetState::DropCode(*target) = -1;
  }
  if (gMdiDragActivation.Begin) {
    gMdiDragActivation.Begin();
  }
}

EDropRegionType FindDropTarget(TDropableItem const& item, int cursorId, HICON* cursorOut,
                               bool keepOwnCursor) {
  if (cursorOut) {
    *cursorOut = nullptr;
  }
  if (cursorId < 0) {
    cursorId = kNoDropCursor;
  }
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HWND const under = ::WindowFromPoint(cursor);
  TWindow* const window = under ? GetWindowPtr(under) : nullptr;
  TDropTarget* target = nullptr;
  if (window) {
    for (TDropTarget* candidate : Targets()) {
      // Just the window directly under the cursor counts, not its parents; if two targets share a
      // window, the one registered first wins.
      if (TDropTargetState::Window(*candidate) == window) {
        target = candidate;
        break;
      }
    }
  }
  if (target == nullptr) {
    // This way out sets no cursor and leaves *cursorOut null, even for a negative cursorId.
    LeaveCurrentDropTarget();
    return NoDropRegion;
  }
  if (g_currentDropTarget != target) {
    // The old target is left before the new one is asked, so the old feedback is gone when the new
    // feedback starts.
    LeaveCurrentDropTarget();
  }
  POINT client = cursor;
  ::ScreenToClient(under, &client);
  TPoint const point(client.x, client.y);
  EDropRegionType const region = target->FindDropRegion(item, point);
  if (region == NoDropRegion) {
    cursorId = kNoDropCursor;
    LeaveCurrentDropTarget();
  } else if (region == DropRegion || region == ActivationRegion) {
    if (!TDropTargetState::Entered(*target)) {
      target->OnEnteringDropRegion(item, point);
      TDropTargetState::Entered(*target) = true;
    }
    int const own = target->MapRegionToCursorId(item);
    if (own > 0) {
      cursorId = own;
    }
    target->OnMovingOverDropRegion(item, &point);
    if (region == DropRegion) {
      g_currentDropTarget = target;
    }
  } else {
    LeaveCurrentDropTarget();
  }
  // For example, -1 became 17037 above: with keepOwnCursor nothing is loaded and *cursorOut stays
  // null.
  if (cursorId > 0 && (!keepOwnCursor || cursorId != kNoDropCursor)) {
    HCURSOR loaded = nullptr;
    Uvelle::SetFrameworkCursor(cursorId, &loaded);
    if (cursorOut) {
      *cursorOut = loaded;
    }
  }
  return region;
}

void EndDragAndDropAction() {
  LeaveCurrentDropTarget();
  if (gMdiDragActivation.End) {
    gMdiDragActivation.End();
  }
}
