// The keeper of an application's user speed bars: tool bars whose buttons are
// chosen from the program's table of public commands. It loads and saves the
// set as a group of a configuration tree, builds the bars and puts them into
// the frame's harbour, remembers where each one went when it moves or closes,
// and shows, closes and toggles them by name. One manager exists per thread;
// while it lives it is the thread's current one.
#ifndef FRAMEWORK_FRAMES_TDOCKINGSETUPMANAGER_H
#define FRAMEWORK_FRAMES_TDOCKINGSETUPMANAGER_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/base/WindowEnums.h"
#include "framework/frames/THarbor.h"
#include "framework/gadgets/TGadget.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class TDecoratedMDIFrame;
class TGadget;

// The glyph of a public command: a resource id, and a pattern value that,
// when not 0, draws the button from the pattern's state cells.
struct TPublicBitmap {
  std::int32_t ResId;
  std::int32_t Pattern;
};

// One entry of the program's table of public commands.
struct TPublicCommandId {
  enum ETypeGadget : std::int32_t { Factory = 2, Button = 3, MenuButton = 7 };
  using TFactory = TGadget* (*)(int id, int subKey, TPublicBitmap const* bitmap, int buttonSize);

  std::int32_t Type;
  // Factory: the factory function; Button: the button type (negative: the
  // same type starting pressed); MenuButton: the speed-menu callback.
  INT_PTR Param1;
  // MenuButton: the speed-menu germ table.
  INT_PTR Param2;
  std::int32_t Id;
  std::int32_t AltCommand;
  std::int32_t SubKey;
  TPublicBitmap Bitmap;
  std::int32_t Unused;
};

// (Id, SubKey) of a public command, or (-1, n) for a separator of |n| pixels.
struct TCommandPair {
  std::int32_t Id;
  std::int32_t SubKey;
};
static_assert(sizeof(TCommandPair) == 8, "stored as two signed 32-bit values");

// A speed bar the program defines; its command list ends with a pair whose
// first value is 0.
struct TSpeedBarPresetMemento {
  char const* Name;
  char const* const* Title;
  EAbsolutePosition Location;
  int ButtonSize;
  TCommandPair const* Commands;
};

class UVELLE_API TDockableItemMemento : public TListElement {
public:
  enum EType : std::int32_t { SpeedBar = 1 };
  TString<char> IntName;
  std::int32_t Type = 0;
  EAbsolutePosition LocCurr = PosNone;
  EAbsolutePosition LocLast = PosTop;
  TPoint PosEdge{-1, -1};
  TRect PosDesk{-1, -1, -1, -1};
  TDockable* Dockable = nullptr;
  bool Visible = true;
};

class UVELLE_API TSpeedBarMemento : public TDockableItemMemento {
public:
  TString<char> Title;
  std::int32_t SizeButt = 0;
  std::vector<TCommandPair> Commands;
};

// A bar being restored with the place it goes to. The bars go in in this
// order, by location, and at the right and bottom edges by their places, so
// that each row comes back as it was; others compare equal and keep their
// order.
class UVELLE_API TTempDockableItem : public TListElement {
public:
  int Compare(TObject const& other, int mode) const override;

  TDockable* Dockable = nullptr;
  TRect PosDesk{-1, -1, -1, -1};
  TPoint PosEdge{-1, -1};
  EAbsolutePosition LocCurr = PosNone;
};

// The docking calls the manager makes; the harbour answers them, tests may
// stand in.
class UVELLE_API TDockingPort {
public:
  virtual ~TDockingPort();
  virtual void Insert(TDockable& dockable, EAbsolutePosition where, TPoint const& point,
                      bool pointInSlip, TSize const& size) = 0;
  virtual void Remove(TDockable& dockable) = 0;
  // The window rectangle of a floating dockable's slip (screen) or the origin
  // of a docked one's client area in its slip's client coordinates.
  virtual TRect GetDeskRect(TDockable& dockable) = 0;
  virtual TPoint GetEdgePoint(TDockable& dockable) = 0;
  // Whether a bar the manager put in is still there; the pointer itself is
  // not followed, since a bar whose frame went is gone without a word.
  virtual bool IsLive(TDockable const* dockable);

protected:
  TDockingPort() = default;
  TDockingPort(TDockingPort const&) = default;
  TDockingPort& operator=(TDockingPort const&) = default;
};

// The port of a real harbour.
class UVELLE_API THarborPort : public TDockingPort {
public:
  explicit THarborPort(THarbor& harbor);
  void Insert(TDockable& dockable, EAbsolutePosition where, TPoint const& point, bool pointInSlip,
              TSize const& size) override;
  void Remove(TDockable& dockable) override;
  TRect GetDeskRect(TDockable& dockable) override;
  TPoint GetEdgePoint(TDockable& dockable) override;
  // Among the harbour's bars while the harbour's window exists.
  bool IsLive(TDockable const* dockable) override;
  // The same harbour object, and not a new one made where a gone one was.
  // The harbour forgets the manager that goes, while the harbour is there.
  void Detach(TDockingSetupHooks const* manager);
  bool Serves(THarbor const& harbor) const {
    return &Harbor == &harbor && HarborHandle == harbor.GetHandle();
  }

private:
  THarbor& Harbor;
  HWND HarborHandle;
};

class UVELLE_API TDockingSetupManager : public TDoubleList, public TDockingSetupHooks {
public:
  using TGadgetActionCallback = int (*)(EGadgetAction, TGadget*, int);

  // The table stays the program's; it is sorted in place by (Id, SubKey).
  static TDockingSetupManager* Create(TPublicCommandId* commands, int commandCount,
                                      TSpeedBarPresetMemento const* presets, int presetCount,
                                      TGadgetActionCallback callback);
  ~TDockingSetupManager() override;

  // Below the configuration's current group, which is kept.
  void SaveDockableLayout(TConfig& config);
  // A buttonSize of 0 or more overrides every bar's size.
  void LoadDockableLayout(TConfig& config, TSpeedBarPresetMemento const* presets, long buttonSize);
  void RestoreDockableLayout(TDecoratedMDIFrame* frame);
  void RestoreDockableLayout(TDockingPort& port);

  void Show(THarbor& harbor, char const* name);
  void Close(THarbor& harbor, char const* name);
  void ToggleDisplay(THarbor& harbor, char const* name);
  void Show(TDockingPort& port, char const* name);
  void Close(TDockingPort& port, char const* name);
  void ToggleDisplay(TDockingPort& port, char const* name);
  bool IsVisible(char const* name) const;
  TDockable* FindDockable(char const* name) const;
  TDockableItemMemento* FindItem(char const* name) const;

  bool FindLocationInfo(TDockable const& dockable, EAbsolutePosition* current,
                        EAbsolutePosition* last, TPoint* posEdge, TRect* posDesk) override;
  void DoBeforeNewLocation(TDockable& dockable, EAbsolutePosition old) override;
  void OnCloseDockable(THarbor& harbor, TDockable& dockable) override;
  void NotifyButtonSize(TDockable& dockable, int size) override;
  int OnGadgetAction(EGadgetAction action, TGadget* gadget, int id);

  // While the application quits the remembered places stay as they are, so
  // that closing the frame does not mark every bar closed.
  void FreezePlaces(bool frozen);

protected:
  TDockingSetupManager(TPublicCommandId* commands, int commandCount,
                       TSpeedBarPresetMemento const* presets, int presetCount,
                       TGadgetActionCallback callback);
  virtual TDockable* BuiltItem(TDockableItemMemento* memento, TTempDockableItem* temp);
  TPublicCommandId* FindCommandIdFromKey(int id, int subKey) const;
  TSpeedBarPresetMemento const* FindSpeedBarPreset(char const* name) const;

private:
  TDockableItemMemento* ItemOf(TDockable const& dockable) const;
  void CapturePlace(TDockableItemMemento& item, EAbsolutePosition where);
  // Drops the bars that went without a notification (with their frame).
  void ForgetDeadBars();
  bool IsLive(TDockable const* dockable) const;
  TDockingPort& PortFor(THarbor& harbor);
  void InsertItem(TDockingPort& port, TDockable& dockable, EAbsolutePosition where,
                  TPoint const& posEdge, TRect const& posDesk);

  TPublicCommandId* PublicCommands;
  int PublicCommandCount;
  TSpeedBarPresetMemento const* Presets;
  int PresetCount;
  TGadgetActionCallback GadgetActionCallback;
  TDockingPort* Port = nullptr;
  THarborPort* OwnPort = nullptr;
  bool Frozen = false;
};

#endif
