/*
 * Sends a TEmail through MAPISendMail, found at run time in MAPI32.DLL so that no import of it is
 * needed. Send first asks HasMailClient, then loads the library once and keeps it for later calls.
 * It builds recipient and attachment arrays that point into the object's own strings, so the
 * members must stay unchanged until MAPISendMail returns.
 */
#include "foundation/system/TEmail.h"

#include "foundation/system/TSystem.h"

#include <windows.h>

#include <mapi.h>

#include <cstring>
#include <vector>

namespace {

// Null until the first Send that gets past HasMailClient; held from then on and released by
// g_mapiUnloader.
HMODULE g_mapi = nullptr;
LPMAPISENDMAIL g_sendMail = nullptr;

// Frees the mail library when this library unloads.
struct TMapiUnloader {
  ~TMapiUnloader() {
    if (g_mapi)
      FreeLibrary(g_mapi);
  }
} g_mapiUnloader;

// Appends one recipient per address and leaves earlier ones in place, so Send can gather all three
// classes in one vector. A missing or empty name is replaced by the address: with three addresses
// and one name, the second and third recipients show their addresses.
void AddRecipients(std::vector<MapiRecipDesc>& recipients, TArray<TString<char>> const& names,
                   TArray<TString<char>> const& addresses, ULONG recipientClass) {
  for (int i = 0; i < addresses.GetNumBusySlots(); ++i) {
    MapiRecipDesc r;
    std::memset(&r, 0, sizeof r);
    r.ulRecipClass = recipientClass;
    char const* name = i < names.GetNumBusySlots() ? names[i].c_str() : "";
    r.lpszName = const_cast<char*>(name[0] ? name : addresses[i].c_str());
    r.lpszAddress = const_cast<char*>(addresses[i].c_str());
    recipients.push_back(r);
  }
}

} // namespace

TEmail::TEmail() = default;
TEmail::TEmail(TEmail const& other) = default;
TEmail& TEmail::operator=(TEmail const& other) = default;
TEmail::~TEmail() = default;

bool TEmail::HasMailClient() {
  // Without a registered client the MAPI stub asks the user in a message box
  // (Wine does so too), which would block a caller that only wants to know
  // whether the mail went out.
  bool found = false;
  TString<char> const client =
      TSystem::GetRegistryString(HKEY_LOCAL_MACHINE, "Software\\Clients\\Mail", nullptr, &found);
  return found && !client.IsEmpty();
}

bool TEmail::Send() {
  if (!HasMailClient())
    return false;
  if (!g_mapi) {
    g_mapi = LoadLibraryA("MAPI32.DLL");
    if (!g_mapi)
      return false;
    g_sendMail = reinterpret_cast<LPMAPISENDMAIL>(
        reinterpret_cast<void (*)()>(GetProcAddress(g_mapi, "MAPISendMail")));
  }
  // Still null when the library loaded but has no MAPISendMail; later calls skip the loading and
  // end here too.
  if (!g_sendMail)
    return false;
  std::vector<MapiRecipDesc> recipients;
  AddRecipients(recipients, m_toNames, m_toAddresses, MAPI_TO);
  AddRecipients(recipients, m_ccNames, m_ccAddresses, MAPI_CC);
  AddRecipients(recipients, m_bccNames, m_bccAddresses, MAPI_BCC);
  std::vector<MapiFileDesc> files(static_cast<std::size_t>(m_attachments.GetNumBusySlots()));
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::memset(&files[i], 0, sizeof files[i]);
    // Minus one tells MAPI that the attachment has no set position in the note text.
    files[i].nPosition = static_cast<ULONG>(-1);
    files[i].lpszPathName = const_cast<char*>(m_attachments[static_cast<int>(i)].c_str());
  }
  MapiMessage message;
  std::memset(&message, 0, sizeof message);
  message.lpszSubject = const_cast<char*>(m_subject.c_str());
  message.lpszNoteText = const_cast<char*>(m_noteText.c_str());
  message.nRecipCount = static_cast<ULONG>(recipients.size());
  message.lpRecips = recipients.empty() ? nullptr : recipients.data();
  message.nFileCount = static_cast<ULONG>(files.size());
  message.lpFiles = files.empty() ? nullptr : files.data();
  return g_sendMail(0, 0, &message, 0, 0) == SUCCESS_SUCCESS;
}
