// A request to enable, check or relabel the user-interface element of one
// command. It travels along the command route as the message 0x7FFF (lParam
// the enabler); whoever handles the command answers it, and a command that
// nobody handles ends disabled.
#ifndef FRAMEWORK_WINDOW_TCOMMANDENABLER_H
#define FRAMEWORK_WINDOW_TCOMMANDENABLER_H

#include <windows.h>

#include "framework/UvelleApi.h"

#include <cstdint>

class UVELLE_API TCommandEnabler {
public:
  enum : std::uint32_t {
    WasHandled = 0x1,
    NonSender = 0x2, // the element sends no command (a popup menu entry)
  };

  explicit TCommandEnabler(unsigned id, HWND receiver = nullptr);
  TCommandEnabler(TCommandEnabler const&) = default;
  TCommandEnabler& operator=(TCommandEnabler const&) = delete;
  virtual ~TCommandEnabler() = default;

  // Marks the request handled; every override does so too.
  virtual void Enable(bool enable = true);
  virtual void SetText(char const* text) = 0;
  virtual void SetCheck(bool check) = 0;
  virtual void SetImage(int) {}
  virtual void SetRadioCheck(bool) {}
  virtual void SetDefault() {}

  unsigned GetId() const { return Id; }
  HWND GetReceiver() const { return Receiver; }
  void SetReceiver(HWND receiver) { Receiver = receiver; }
  bool IsReceiver(HWND handle) const { return handle == Receiver; }
  bool GetHandled() const { return (Flags & WasHandled) != 0; }
  void SetHandled() { Flags |= WasHandled; }
  bool SendsCommand() const { return (Flags & NonSender) == 0; }

protected:
  std::uint32_t const Id;
  HWND Receiver;
  std::uint32_t Flags;
};

// The enabler of one menu item, addressed by its position in the popup.
class UVELLE_API TMenuItemEnabler : public TCommandEnabler {
public:
  // An item whose id reads -1 opens a submenu and sends no command.
  TMenuItemEnabler(HMENU menu, unsigned id, HWND receiver, int position);

  void Enable(bool enable = true) override;
  void SetText(char const* text) override;
  void SetCheck(bool check) override;
  void SetRadioCheck(bool check) override;
  void SetDefault() override;

  HMENU GetMenu() const { return Menu; }
  int GetPosition() const { return Position; }

private:
  HMENU const Menu;
  int const Position;
};

// A table entry that answers the enable request of command id; the member
// takes the TCommandEnabler&.
#define EV_COMMAND_ENABLE(id, member) UVELLE_ENTRY(0x7FFF, id, 0, v_POINTER, member)
// The same for every id from first to last.
#define EV_COMMAND_ENABLE_RANGE(first, last, member)                                               \
  UVELLE_ENTRY(0x7FFF, first, last, v_POINTER, member)

#endif
