// Helpers shared by the file classes: 8-bit forms of names for the system
// calls, the raising of the foundation's file messages, page-aligned blocks
// and temporary names. Internal to the library.
#ifndef FOUNDATION_FILES_FILESUPPORT_H
#define FOUNDATION_FILES_FILESUPPORT_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

namespace FileSupport {

TString<char> Ansi(TFileName const& name);
TString<char> Ansi(unsigned short const* text);
TString<char> FullAnsi(TFileName const& name);
// The message's text formatted with the name's full form, raised with code.
[[noreturn]] void RaiseNamed(int messageId, TFileName const& name, unsigned long code);
[[noreturn]] void Raise(int messageId, unsigned long code);
[[noreturn]] void RaiseOutOfMemory();
long PageSize();
long RoundUpToPage(long n);
// 64 KB, page-aligned, from the page cache; null when there is no memory.
void* NewPageBlock();
void FreePageBlock(void* block);
bool IsNtPlatform();
TString<unsigned short> Decimal(long n);
TFileName TempCandidate(TFileName const& folder, TString<unsigned short> const& prefix,
                        TString<unsigned short> const& extension, long n);
// The folder given (or the system's temporary one) without trailing
// separators; raises kMsgInvalidFolderName when it is no folder.
TFileName TempFolder(TFileName const* folder);
TString<unsigned short> OrDefault(unsigned short const* text, char16_t const* fallback);

} // namespace FileSupport

#endif
