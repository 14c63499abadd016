// The outside services that the help menu's dialogs hand their texts to: the
// clipboard, the system's mail interface and the user's mail program. Tests
// put recorders in their place, so that nothing leaves the machine.
#ifndef PROGRAM_SHELL_OUTSIDESERVICES_H
#define PROGRAM_SHELL_OUTSIDESERVICES_H

class TEmail;

struct TOutsideServices {
  bool (*CopyText)(char const* text);
  bool (*SendMail)(TEmail& mail);
  // Opens a new message to the address in the user's mail program.
  bool (*OpenMailTo)(char const* address);
};

TOutsideServices const& OutsideServices();
// A null member takes the system's service; answers the services before.
TOutsideServices SetOutsideServices(TOutsideServices const& services);

#endif
