/*
 * Keeps one replaceable set of function pointers for the clipboard and mail calls, starting with
 * the system's own. Callers fetch the set at each use, so a replacement takes effect at their next
 * call.
 */
#include "program/shell/OutsideServices.h"

#include "foundation/system/TEmail.h"
#include "foundation/system/TSystem.h"
#include "foundation/text/StringUtilities.h"

namespace {

bool SystemCopyText(char const* text) {
  return CopyToClipboard(text);
}

bool SystemSendMail(TEmail& mail) {
  return mail.Send();
}

TOutsideServices const kSystemServices{&SystemCopyText, &SystemSendMail,
                                       &TSystem::CreateEmailWindow};

TOutsideServices& Current() {
  static TOutsideServices services = kSystemServices;
  return services;
}

} // namespace

TOutsideServices const& OutsideServices() {
  return Current();
}

TOutsideServices SetOutsideServices(TOutsideServices const& services) {
  // Copied, not referenced: now names the same object, and the caller needs the old set to restore
  // it later.
  TOutsideServices const before = Current();
  TOutsideServices& now = Current();
  now.CopyText = services.CopyText ? services.CopyText : kSystemServices.CopyText;
  now.SendMail = services.SendMail ? services.SendMail : kSystemServices.SendMail;
  now.OpenMailTo = services.OpenMailTo ? services.OpenMailTo : kSystemServices.OpenMailTo;
  return before;
}
