// A mail message handed to the system's mail client through MAPI: recipients
// in three classes, subject, note text and attached files. The caller fills
// the members directly; Send reports false when no mail client is there.
#ifndef FOUNDATION_SYSTEM_TEMAIL_H
#define FOUNDATION_SYSTEM_TEMAIL_H

#include "foundation/BascorApi.h"
#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"

class BASCOR_API TEmail {
public:
  TEmail();
  TEmail(TEmail const& other);
  TEmail& operator=(TEmail const& other);
  ~TEmail();

  bool Send();
  // Whether the system names a mail client that MAPI can hand messages to.
  static bool HasMailClient();

  // Kept for the callers; sending does not use them.
  TString<char> m_leading1;
  TString<char> m_leading2;
  // Names and addresses pair by index; the address lists give the counts.
  TArray<TString<char>> m_toNames;
  TArray<TString<char>> m_toAddresses;
  TArray<TString<char>> m_ccNames;
  TArray<TString<char>> m_ccAddresses;
  TArray<TString<char>> m_bccNames;
  TArray<TString<char>> m_bccAddresses;
  TString<char> m_subject;
  TString<char> m_noteText;
  TArray<TString<char>> m_attachments;
};

#endif
