/*
 * Keeps one record for each user speed bar and turns records into tool bars and back.
 * LoadDockableLayout fills the records from the configuration and the presets,
 * RestoreDockableLayout builds the visible bars and puts them in through a docking port, and
 * SaveDockableLayout writes the records out. In between, Show, Close and the docking notifications
 * keep each record's place and shown state up to date. A record's Dockable is non-null while its
 * bar is thought to exist. A bar can vanish with its frame, so ForgetDeadBars has to clear stale
 * pointers before one is followed.
 */
#include "framework/frames/TDockingSetupManager.h"

#include "foundation/text/StringUtilities.h"
#include "framework/frames/FramesThreadState.h"
#include "framework/frames/TDecoratedFrame.h"
#include "framework/frames/TDockableGadgetWindow.h"
#include "framework/gadgets/GadgetsThreadState.h"
#include "framework/gadgets/TButtonGadget.h"
#include "framework/gadgets/TGadget.h"
#include "framework/menus/TSpeedMenu.h"
#include "framework/window/TUIThreadData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The sort in the constructor and the binary search in FindCommandIdFromKey must both use this
// order, or the search misses entries.
bool Less(TPublicCommandId const& a, TPublicCommandId const& b) {
  return a.Id != b.Id ? a.Id < b.Id : a.SubKey < b.SubKey;
}

// "Item", "Item1", "Item2", ...
TString<char> ItemGroupName(int index) {
  // Saving and loading both take their group names from here, so the two always agree on where an
  // item lies.
  if (index == 0) {
    return TString<char>("Item");
  }
  char name[24];
  std::snprintf(name, sizeof name, "Item%d", index);
  return TString<char>(name);
}

// A value that is not a whole number takes the default.
long ReadInteger(TConfig const& config, char const* name, long defaultValue) {
  TString<char> const text = config.GetValue(static_cast<char const*>(nullptr), name);
  if (text.IsEmpty()) {
    return defaultValue;
  }
  char* end = nullptr;
  long const value = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be consumed: "12" gives 12, while "12px" stops at the p and gives the
  // default.
  return end && *end == 0 ? value : defaultValue;
}

// Only the four edges and floating are locations; anything else is none.
EAbsolutePosition ReadLocation(TConfig const& config, char const* name, long defaultValue) {
  // The default stands in only for a missing or malformed number. A well-formed number that is no
  // edge ends as PosNone, whatever the default is.
  long const value = ReadInteger(config, name, defaultValue);
  switch (value) {
  case PosLeft:
  case PosRight:
  case PosTop:
  case PosBottom:
    return static_cast<EAbsolutePosition>(value);
  default:
    return PosNone;
  }
}

// n comma-separated whole numbers, or the defaults when the text is not that.
void ReadNumbers(TConfig const& config, char const* name, long* values, int n) {
  TString<char> const text = config.GetValue(static_cast<char const*>(nullptr), name);
  // Numbers collect here first and reach the caller only when all n are good, so a bad text never
  // leaves half of the defaults replaced. The array limits n to 4.
  long read[4] = {};
  char const* p = text.c_str();
  for (int i = 0; i < n; ++i) {
    char* end = nullptr;
    read[i] = std::strtol(p, &end, 10);
    // A comma must follow every number but the last, and the end of the text the last. With n = 4,
    // "10,20" fails at the second number, where the text ends instead of going on with a comma.
    if (end == p || *end != (i + 1 < n ? ',' : 0)) {
      return;
    }
    p = end + 1;
  }
  for (int i = 0; i < n; ++i) {
    values[i] = read[i];
  }
}

// The Type field alone decides the cast, so a record may carry SpeedBar only if it really is a
// TSpeedBarMemento.
TSpeedBarMemento* AsSpeedBar(TListElement* e) {
  auto* const item = static_cast<TDockableItemMemento*>(e);
  return item->Type == TDockableItemMemento::SpeedBar ? static_cast<TSpeedBarMemento*>(item)
                                                      : nullptr;
}

bool IsDocked(EAbsolutePosition where) {
  return where == PosLeft || where == PosRight || where == PosTop || where == PosBottom;
}

} // namespace

int TTempDockableItem::Compare(TObject const& other, int) const {
  auto const& o = static_cast<TTempDockableItem const&>(other);
  auto order = [](long a, long b) { return a < b ? -1 : a > b ? 1 : 0; };
  if (LocCurr != o.LocCurr) {
    return order(LocCurr, o.LocCurr);
  }
  // At the right edge x decides and y breaks ties; at the bottom edge it is the other way round.
  // Two right-hand bars at x 0 and x 30 go in with x 0 first, whatever their y.
  if (LocCurr == PosRight) {
    return PosEdge.x != o.PosEdge.x ? order(PosEdge.x, o.PosEdge.x) : order(PosEdge.y, o.PosEdge.y);
  }
  if (LocCurr == PosBottom) {
    return PosEdge.y != o.PosEdge.y ? order(PosEdge.y, o.PosEdge.y) : order(PosEdge.x, o.PosEdge.x);
  }
  return 0;
}

TDockingPort::~TDockingPort() = default;

bool TDockingPort::IsLive(TDockable const*) {
  return true;
}

// The handle is noted once, here. It later tells whether the harbour's window still exists,
// without touching the harbour object.
THarborPort::THarborPort(THarbor& harbor) : Harbor(harbor), HarborHandle(harbor.GetHandle()) {}

void THarborPort::Detach(TDockingSetupHooks const* manager) {
  // The window is checked before Harbor is touched, because the reference may be stale once the
  // window has gone. A harbour that has meanwhile been given another manager keeps it.
  if (HarborHandle && ::IsWindow(HarborHandle) && Harbor.GetDockingSetupManager() == manager) {
    Harbor.SetDockingSetupManager(nullptr);
  }
}

bool THarborPort::IsLive(TDockable const* dockable) {
  // Without a handle there is nothing to check against, so every bar counts as live.
  if (HarborHandle == nullptr) {
    return true;
  }
  if (!::IsWindow(HarborHandle)) {
    return false;
  }
  TDoubleList const& bars = Harbor.GetControlBars();
  for (TListElement* e = bars.GetFirst(); e; e = bars.GetNext(e)) {
    // The bar has several base classes, so its list element and its TDockable part can lie at
    // different addresses. Both sides must be TDockable pointers for the comparison to hold. The
    // pointer asked about is compared, never followed.
    if (static_cast<TDockable const*>(static_cast<TDockableControlBar*>(e)) == dockable) {
      return true;
    }
  }
  return false;
}

void THarborPort::Insert(TDockable& dockable, EAbsolutePosition where, TPoint const& point,
                         bool pointInSlip, TSize const& size) {
  Harbor.InsertDockable(dockable, where, &point, pointInSlip, &size, RelativeToCursor, nullptr);
}

void THarborPort::Remove(TDockable& dockable) {
  Harbor.RemoveDockable(dockable, true);
}

TRect THarborPort::GetDeskRect(TDockable& dockable) {
  // These values come back when the bar has no window or no parent window. They equal a record's
  // initial PosDesk.
  RECT rect{-1, -1, -1, -1};
  TWindow* const window = dockable.GetWindow();
  HWND const slip = window && window->GetHandle() ? ::GetParent(window->GetHandle()) : nullptr;
  if (slip) {
    ::GetWindowRect(slip, &rect);
  }
  return TRect(rect.left, rect.top, rect.right, rect.bottom);
}

TPoint THarborPort::GetEdgePoint(TDockable& dockable) {
  TWindow* const window = dockable.GetWindow();
  if (!window || !window->GetHandle()) {
    return TPoint(-1, -1);
  }
  // The bar's client origin goes to screen coordinates and then into its parent's. A bar at screen
  // (110, 55) in a parent whose client area starts at (100, 50) gives (10, 5).
  POINT origin{0, 0};
  ::ClientToScreen(window->GetHandle(), &origin);
  ::ScreenToClient(::GetParent(window->GetHandle()), &origin);
  return TPoint(origin.x, origin.y);
}

namespace {

// The gadgets sit below the manager and reach it through this hook, only while
// the thread has one.
int TellCurrentManager(EGadgetAction action, TGadget* gadget, int id) {
  // The hook stays installed after a manager is destroyed. The destructor clears the thread's
  // pointer, and this check then turns the call into a plain 0.
  TFramesThreadState* const data = GetFramesThreadState();
  return data && data->DockingSetupManager
             ? data->DockingSetupManager->OnGadgetAction(action, gadget, id)
             : 0;
}

} // namespace

TDockingSetupManager* TDockingSetupManager::Create(TPublicCommandId* commands, int commandCount,
                                                   TSpeedBarPresetMemento const* presets,
                                                   int presetCount,
                                                   TGadgetActionCallback callback) {
  return new TDockingSetupManager(commands, commandCount, presets, presetCount, callback);
}

TDockingSetupManager::TDockingSetupManager(TPublicCommandId* commands, int commandCount,
                                           TSpeedBarPresetMemento const* presets, int presetCount,
                                           TGadgetActionCallback callback)
    : TDoubleList(true), PublicCommands(commands), PublicCommandCount(commands ? commandCount : 0),
      Presets(presets), PresetCount(presets ? presetCount : 0), GadgetActionCallback(callback) {
  if (PublicCommands && PublicCommandCount > 0) {
    // FindCommandIdFromKey searches by halves, so the table must be sorted before the first bar is
    // built and must stay in this order afterwards.
    std::sort(PublicCommands, PublicCommands + PublicCommandCount, Less);
  }
  if (TFramesThreadState* const data = GetFramesThreadState()) {
    data->DockingSetupManager = this;
  }
  if (TGadgetsThreadState* const gadgets = GetGadgetsThreadState()) {
    gadgets->DockingSetupRunning = true;
  }
  SetGadgetActionHook(TellCurrentManager);
}

TDockingSetupManager::~TDockingSetupManager() {
  // If a newer manager has taken the thread over, its pointer and the running flag are left alone.
  if (TFramesThreadState* const data = GetFramesThreadState();
      data && data->DockingSetupManager == this) {
    data->DockingSetupManager = nullptr;
    if (TGadgetsThreadState* const gadgets = GetGadgetsThreadState()) {
      gadgets->DockingSetupRunning = false;
    }
  }
  // Its slips would tell a manager that is gone of every bar they close.
  if (OwnPort) {
    // Must come before the delete, since the port is the way to the harbour. Only the manager's
    // own port is deleted; one passed in by a caller stays the caller's.
    OwnPort->Detach(this);
  }
  delete OwnPort;
}

// Freezing affects the two notifications, DoBeforeNewLocation and OnCloseDockable. Close and
// SaveDockableLayout still update the records.
void TDockingSetupManager::FreezePlaces(bool frozen) {
  Frozen = frozen;
}

// Only the pointer is dropped. The place and Visible stay, so a later restore builds the bar again
// where it was last recorded.
void TDockingSetupManager::ForgetDeadBars() {
  for (TListElement* e = GetFirst(); e; e = GetNext(e)) {
    auto* const item = static_cast<TDockableItemMemento*>(e);
    if (item->Dockable && !IsLive(item->Dockable)) {
      item->Dockable = nullptr;
    }
  }
}

bool TDockingSetupManager::IsLive(TDockable const* dockable) const {
  // With no port in use there is no one to ask, and any non-null pointer counts as live.
  return dockable && (Port == nullptr || Port->IsLive(dockable));
}

TDockingPort& TDockingSetupManager::PortFor(THarbor& harbor) {
  if (OwnPort == nullptr || !OwnPort->Serves(harbor)) {
    // The old port must answer for its bars before it is deleted. Afterwards Port is null and
    // IsLive would accept every stale pointer.
    ForgetDeadBars();
    // Port may point to the same object as OwnPort and would dangle after the delete.
    if (Port == OwnPort) {
      Port = nullptr;
    }
    delete OwnPort;
    OwnPort = new THarborPort(harbor);
  }
  return *OwnPort;
}

TPublicCommandId* TDockingSetupManager::FindCommandIdFromKey(int id, int subKey) const {
  if (!PublicCommands || PublicCommandCount <= 0) {
    return nullptr;
  }
  TPublicCommandId key{};
  key.Id = id;
  key.SubKey = subKey;
  TPublicCommandId* const end = PublicCommands + PublicCommandCount;
  TPublicCommandId* const found = std::lower_bound(PublicCommands, end, key, Less);
  // The search yields the first entry not below the key, which may be a neighbour. With (100, 0),
  // (100, 2) and (200, 0), asking for (100, 1) lands on (100, 2), so both values are compared
  // again.
  return found != end && found->Id == id && found->SubKey == subKey ? found : nullptr;
}

TSpeedBarPresetMemento const* TDockingSetupManager::FindSpeedBarPreset(char const* name) const {
  for (int i = 0; i < PresetCount; ++i) {
    if (Presets[i].Name && name && ::AreEqual(Presets[i].Name, name)) {
      return &Presets[i];
    }
  }
  return nullptr;
}

TDockableItemMemento* TDockingSetupManager::FindItem(char const* name) const {
  for (TListElement* e = GetFirst(); e; e = GetNext(e)) {
    auto* const item = static_cast<TDockableItemMemento*>(e);
    if (name && ::AreEqual(item->IntName.c_str(), name)) {
      return item;
    }
  }
  return nullptr;
}

// Matches by address. Once a record's Dockable is cleared its bar is no longer found here, and
// later notifications about that bar change nothing.
TDockableItemMemento* TDockingSetupManager::ItemOf(TDockable const& dockable) const {
  for (TListElement* e = GetFirst(); e; e = GetNext(e)) {
    auto* const item = static_cast<TDockableItemMemento*>(e);
    if (item->Dockable == &dockable) {
      return item;
    }
  }
  return nullptr;
}

// Reads the place from the live windows, so it has to run while the bar is still where its place
// is to be remembered, before any removal.
void TDockingSetupManager::CapturePlace(TDockableItemMemento& item, EAbsolutePosition where) {
  if (!item.Dockable || !Port) {
    return;
  }
  // Only the kind of place that matches the location is renewed. A docked bar thus keeps its last
  // floating rectangle, and a floating one its last edge point.
  if (where == PosNone) {
    item.PosDesk = Port->GetDeskRect(*item.Dockable);
  } else if (IsDocked(where)) {
    item.PosEdge = Port->GetEdgePoint(*item.Dockable);
  }
}

void TDockingSetupManager::SaveDockableLayout(TConfig& config) {
  // The loop calls GetLocation through each remaining pointer, so pointers to vanished bars must
  // be cleared first.
  ForgetDeadBars();
  TConfigKey* const start = config.GetCurrentKey();
  int index = 0;
  for (TListElement* e = GetFirst(); e; e = GetNext(e), ++index) {
    auto* const item = static_cast<TDockableItemMemento*>(e);
    // Bars on screen are asked for their present place; a closed one is saved with what was
    // recorded when it closed.
    if (item->Dockable) {
      item->LocCurr = item->Dockable->GetLocation();
      CapturePlace(*item, item->LocCurr);
    }
    config.SetAutoCreate(true);
    config.MoveDown(ItemGroupName(index).c_str());
    config.SetValue(item->IntName, "IntName");
    config.SetValue(static_cast<long>(item->Type), "Type");
    config.SetValue(static_cast<long>(item->LocCurr), "LocCurr");
    config.SetValue(static_cast<long>(item->LocLast), "LocLast");
    char text[64];
    // Written as left, top, right, bottom with commas and no spaces after the last number, the
    // form ReadNumbers accepts: "10,20,310,60".
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", static_cast<int>(item->PosDesk.left),
                  static_cast<int>(item->PosDesk.top), static_cast<int>(item->PosDesk.right),
                  static_cast<int>(item->PosDesk.bottom));
    config.SetValue(text, "PosDesk");
    std::snprintf(text, sizeof text, "%d,%d", static_cast<int>(item->PosEdge.x),
                  static_cast<int>(item->PosEdge.y));
    config.SetValue(text, "PosEdge");
    config.SetValue(item->Visible, "Visible");
    if (TSpeedBarMemento* const bar = AsSpeedBar(item)) {
      config.SetValue(bar->Title, "Title");
      config.SetValue(static_cast<long>(bar->SizeButt), "SizeButt");
      // The pairs are stored as raw memory, 8 bytes each, so three pairs take 24 bytes. Changing
      // TCommandPair would make stored lists unreadable.
      config.SetBinary(bar->Commands.data(),
                       static_cast<int>(bar->Commands.size() * sizeof(TCommandPair)), "Commands");
    }
    config.MoveTo(start);
  }
  config.MoveTo(start);
}

void TDockingSetupManager::LoadDockableLayout(TConfig& config,
                                              TSpeedBarPresetMemento const* presets,
                                              long buttonSize) {
  TConfigKey* const start = config.GetCurrentKey();
  // The configuration replaces the whole set. Loading makes records only; RestoreDockableLayout
  // builds the bars from them.
  DeleteAll();
  // Reading ends at the first missing name: with Item, Item1 and Item3 present, Item3 is not
  // reached.
  for (int index = 0; config.MoveDownIfExist(ItemGroupName(index).c_str()); ++index) {
    std::int32_t const type = static_cast<std::int32_t>(ReadInteger(config, "Type", 0));
    // A group of another type is passed over, but the loop still returns to the start key and goes
    // on with the next index.
    if (type == TDockableItemMemento::SpeedBar) {
      auto* const bar = new TSpeedBarMemento;
      bar->IntName = config.GetValue("", "IntName");
      bar->Type = type;
      bar->LocCurr = ReadLocation(config, "LocCurr", PosNone);
      bar->LocLast = ReadLocation(config, "LocLast", PosTop);
      long desk[4] = {-1, -1, -1, -1};
      ReadNumbers(config, "PosDesk", desk, 4);
      bar->PosDesk = TRect(desk[0], desk[1], desk[2], desk[3]);
      long edge[2] = {-1, -1};
      ReadNumbers(config, "PosEdge", edge, 2);
      bar->PosEdge = TPoint(edge[0], edge[1]);
      bar->Visible = ReadInteger(config, "Visible", 1) != 0;
      bar->Title = config.GetValue("", "Title");
      // Zero counts as an override too; only a negative buttonSize lets the stored size through.
      bar->SizeButt = static_cast<std::int32_t>(
          buttonSize >= 0 ? buttonSize : ReadInteger(config, "SizeButt", 0));
      long const bytes = config.GetBinarySize("Commands");
      if (bytes >= static_cast<long>(sizeof(TCommandPair))) {
        std::vector<unsigned char> data(static_cast<std::size_t>(bytes));
        config.GetBinary(data.data(), nullptr, static_cast<int>(bytes), "Commands");
        // The division drops an incomplete pair at the end: 20 bytes give 2 pairs, and the last 4
        // bytes are ignored.
        bar->Commands.resize(static_cast<std::size_t>(bytes) / sizeof(TCommandPair));
        std::memcpy(bar->Commands.data(), data.data(), bar->Commands.size() * sizeof(TCommandPair));
      }
      Append(bar);
    }
    config.MoveTo(start);
  }
  config.MoveTo(start);
  // Presets come after the saved bars, so the user's version wins. The loop runs to the count
  // given to Create, so the array passed here must have at least that many entries.
  for (int i = 0; presets && i < PresetCount; ++i) {
    TSpeedBarPresetMemento const& preset = presets[i];
    TString<char> const title(preset.Title && *preset.Title ? *preset.Title : "");
    // A saved bar with the preset's name takes only its title and keeps its own buttons, place and
    // size.
    if (auto* const known = static_cast<TSpeedBarMemento*>(FindItem(preset.Name));
        known && known->Type == TDockableItemMemento::SpeedBar) {
      known->Title = title;
      continue;
    }
    auto* const bar = new TSpeedBarMemento;
    bar->IntName = preset.Name;
    bar->Type = TDockableItemMemento::SpeedBar;
    bar->LocCurr = preset.Location;
    bar->Title = title;
    bar->SizeButt = static_cast<std::int32_t>(buttonSize >= 0 ? buttonSize : preset.ButtonSize);
    // An Id of 0 ends the list. Separators have -1 and so do not end it.
    for (TCommandPair const* pair = preset.Commands; pair && pair->Id != 0; ++pair) {
      bar->Commands.push_back(*pair);
    }
    Append(bar);
  }
}

// Returns null for a record that is no speed bar. An override that returns a bar must also fill
// temp when one is given, because restoring inserts through temp->Dockable.
TDockable* TDockingSetupManager::BuiltItem(TDockableItemMemento* memento, TTempDockableItem* temp) {
  TSpeedBarMemento* const bar = memento ? AsSpeedBar(memento) : nullptr;
  if (!bar) {
    return nullptr;
  }
  auto* const window =
      new TDockableControlBar(nullptr, TGadgetWindow::Horizontal, new TGadgetWindowFont);
  window->SetCaption(bar->Title.c_str());
  TGadget::TBorders borders;
  // A border is a single byte, so the size is held to 0 to 255. Unclamped, 300 would wrap to 44.
  borders.Left = borders.Right = borders.Top = borders.Bottom =
      static_cast<std::uint8_t>(std::max(0, std::min(255, static_cast<int>(bar->SizeButt))));
  for (TCommandPair const& pair : bar->Commands) {
    // The sign of the second value selects the separator's first argument and its magnitude the
    // size: (-1, 6) passes false and 6, (-1, -6) passes true and 6.
    if (pair.Id == -1) {
      window->InsertGadget(*new TSeparatorGadget(pair.SubKey < 0, std::abs(pair.SubKey), 0));
      continue;
    }
    TPublicCommandId const* const command = FindCommandIdFromKey(pair.Id, pair.SubKey);
    // A command the program no longer offers gets no button, but its pair stays in the record and
    // is saved again.
    if (!command) {
      continue;
    }
    TGadget* gadget = nullptr;
    switch (command->Type) {
    case TPublicCommandId::Factory:
      if (command->Param1) {
        gadget = reinterpret_cast<TPublicCommandId::TFactory>(command->Param1)(
            command->Id, command->SubKey, &command->Bitmap, bar->SizeButt);
      }
      break;
    case TPublicCommandId::Button: {
      // The magnitude is the button type. Without a pattern the sign also sets the starting state:
      // -2 gives type 2 starting Down, 2 gives type 2 starting Up.
      long const param = static_cast<long>(command->Param1);
      auto const type = static_cast<TButtonGadget::TType>(param < 0 ? -param : param);
      TButtonGadget* button;
      if (command->Bitmap.Pattern != 0) {
        TBitmapPattern pattern{TResId(command->Bitmap.ResId),
                               static_cast<std::uint8_t>(command->Bitmap.Pattern)};
        button = new TButtonGadgetEx(pattern, command->Id, type);
      } else {
        button = new TButtonGadget(command->Bitmap.ResId, command->Id, type, true,
                                   param < 0 ? TButtonGadget::Down : TButtonGadget::Up, false);
      }
      gadget = button;
      break;
    }
    case TPublicCommandId::MenuButton:
      gadget = new TBitmapButtonGadgetForMenu(
          TResId(command->Bitmap.ResId), command->Id,
          reinterpret_cast<TSpeedMenuCallback>(command->Param1),
          reinterpret_cast<TSpeedMenuGerm const*>(command->Param2), 0);
      break;
    default:
      break;
    }
    // Reached with null for an unknown type, a null factory, or a factory that returned nothing;
    // the bar is built without that gadget.
    if (!gadget) {
      continue;
    }
    // A factory's gadget is left as the factory made it. It was handed the button size and can
    // apply it itself.
    if (command->Type == TPublicCommandId::Button ||
        command->Type == TPublicCommandId::MenuButton) {
      if (command->AltCommand) {
        gadget->SetAltCommand(command->AltCommand);
      }
      gadget->SetBorders(borders, false);
    }
    window->InsertGadget(*gadget);
  }
  // From here on the record counts as built, and neither Show nor a restore makes a second bar for
  // it.
  memento->Dockable = window;
  if (temp) {
    temp->Dockable = window;
    temp->PosDesk = memento->PosDesk;
    temp->PosEdge = memento->PosEdge;
    temp->LocCurr = memento->LocCurr;
  }
  return window;
}

void TDockingSetupManager::InsertItem(TDockingPort& port, TDockable& dockable,
                                      EAbsolutePosition where, TPoint const& posEdge,
                                      TRect const& posDesk) {
  bool const docked = IsDocked(where);
  // A docked bar goes to its edge point, any other to the top left of its desk rectangle. A
  // PosDesk of (100, 80, 340, 130) gives the point (100, 80) and the size 240 x 50.
  TPoint const point = docked ? posEdge : TPoint(posDesk.left, posDesk.top);
  TSize const size(posDesk.right - posDesk.left, posDesk.bottom - posDesk.top);
  port.Insert(dockable, docked ? where : PosNone, point, docked, size);
}

void TDockingSetupManager::RestoreDockableLayout(TDecoratedMDIFrame* frame) {
  THarbor* const harbor = frame ? frame->GetHarbor() : nullptr;
  if (!harbor) {
    return;
  }
  RestoreDockableLayout(PortFor(*harbor));
  // The harbour is handed this manager only after the bars are in.
  harbor->SetDockingSetupManager(this);
}

void TDockingSetupManager::RestoreDockableLayout(TDockingPort& port) {
  ForgetDeadBars();
  Port = &port;
  TDoubleList temps(true);
  for (TListElement* e = GetFirst(); e; e = GetNext(e)) {
    auto* const item = static_cast<TDockableItemMemento*>(e);
    // Closed bars stay closed, and those already on screen are skipped, so restoring twice does
    // not double them.
    if (!item->Visible || item->Dockable) {
      continue;
    }
    auto* const temp = new TTempDockableItem;
    if (BuiltItem(item, temp)) {
      temps.Append(temp);
    } else {
      delete temp;
    }
  }
  // All bars are built before any goes in, because the order of insertion matters and the list's
  // order need not be the right one.
  temps.Sort();
  for (TListElement* e = temps.GetFirst(); e; e = temps.GetNext(e)) {
    auto* const temp = static_cast<TTempDockableItem*>(e);
    InsertItem(port, *temp->Dockable, temp->LocCurr, temp->PosEdge, temp->PosDesk);
  }
}

void TDockingSetupManager::Show(THarbor& harbor, char const* name) {
  Show(PortFor(harbor), name);
}

void TDockingSetupManager::Close(THarbor& harbor, char const* name) {
  Close(PortFor(harbor), name);
}

void TDockingSetupManager::ToggleDisplay(THarbor& harbor, char const* name) {
  if (IsVisible(name)) {
    Close(harbor, name);
  } else {
    Show(harbor, name);
  }
}

void TDockingSetupManager::Show(TDockingPort& port, char const* name) {
  ForgetDeadBars();
  Port = &port;
  for (TListElement* e = GetFirst(); e; e = GetNext(e)) {
    auto* const item = static_cast<TDockableItemMemento*>(e);
    // A bar that already exists is passed over, so showing it twice has no further effect. The
    // first match that has no bar ends the search, even if building it fails.
    if (!name || !::AreEqual(item->IntName.c_str(), name) || item->Dockable) {
      continue;
    }
    if (TDockable* const dockable = BuiltItem(item, nullptr)) {
      InsertItem(port, *dockable, item->LocCurr, item->PosEdge, item->PosDesk);
      item->Visible = true;
      item->Dockable = dockable;
    }
    return;
  }
}

void TDockingSetupManager::Close(TDockingPort& port, char const* name) {
  ForgetDeadBars();
  Port = &port;
  TDockableItemMemento* const item = FindItem(name);
  if (!item || !item->Dockable) {
    return;
  }
  // Kept in a local, because the record's pointer is cleared before the removal that still needs
  // it.
  TDockable* const dockable = item->Dockable;
  item->LocCurr = dockable->GetLocation();
  CapturePlace(*item, item->LocCurr);
  // The slip's notification of the close finds the item already closed.
  item->Dockable = nullptr;
  item->Visible = false;
  port.Remove(*dockable);
}

void TDockingSetupManager::ToggleDisplay(TDockingPort& port, char const* name) {
  if (IsVisible(name)) {
    Close(port, name);
  } else {
    Show(port, name);
  }
}

bool TDockingSetupManager::IsVisible(char const* name) const {
  TDockableItemMemento const* const item = FindItem(name);
  // Visible alone is not enough: after a frozen close, or when the bar went with its frame, it is
  // still true although there is no bar.
  return item && IsLive(item->Dockable) && item->Visible;
}

TDockable* TDockingSetupManager::FindDockable(char const* name) const {
  TDockableItemMemento const* const item = FindItem(name);
  return item && IsLive(item->Dockable) ? item->Dockable : nullptr;
}

bool TDockingSetupManager::FindLocationInfo(TDockable const& dockable, EAbsolutePosition* current,
                                            EAbsolutePosition* last, TPoint* posEdge,
                                            TRect* posDesk) {
  // For a bar that is not the manager's, the result is false and the outputs stay untouched. Any
  // output pointer may be null.
  TDockableItemMemento const* const item = ItemOf(dockable);
  if (!item) {
    return false;
  }
  if (current) {
    *current = item->LocCurr;
  }
  if (last) {
    *last = item->LocLast;
  }
  if (posEdge) {
    *posEdge = item->PosEdge;
  }
  if (posDesk) {
    *posDesk = item->PosDesk;
  }
  return true;
}

void TDockingSetupManager::DoBeforeNewLocation(TDockable& dockable, EAbsolutePosition old) {
  TDockableItemMemento* const item = ItemOf(dockable);
  if (Frozen || !item) {
    return;
  }
  CapturePlace(*item, old);
  // LocLast remembers docked places only. A bar that goes from the top to floating records PosTop,
  // and moving on from floating to the left leaves PosTop in place.
  if (old != PosNone) {
    item->LocLast = old;
  }
}

// Handles closes that did not start in Close. When Close started it, the record's pointer is
// already null and nothing is found here.
void TDockingSetupManager::OnCloseDockable(THarbor&, TDockable& dockable) {
  TDockableItemMemento* const item = ItemOf(dockable);
  if (!item) {
    return;
  }
  if (Frozen) {
    // The place and the shown state stay for the next start, but the bar is
    // gone: a later save or show must not reach it.
    item->Dockable = nullptr;
    return;
  }
  item->LocCurr = dockable.GetLocation();
  CapturePlace(*item, item->LocCurr);
  item->Visible = false;
  item->Dockable = nullptr;
}

// Keeps the record in step with the bar on screen, so that the next save and the next build use
// the new size.
void TDockingSetupManager::NotifyButtonSize(TDockable& dockable, int size) {
  if (TDockableItemMemento* const item = ItemOf(dockable)) {
    if (TSpeedBarMemento* const bar = AsSpeedBar(item)) {
      bar->SizeButt = size;
    }
  }
}

int TDockingSetupManager::OnGadgetAction(EGadgetAction action, TGadget* gadget, int id) {
  return GadgetActionCallback ? GadgetActionCallback(action, gadget, id) : 0;
}
