/*
 * Writes a log file when the process crashes, with the exception code, fault address, registers,
 * code bytes and call stack. A static installer hooks the system's filter for unhandled
 * exceptions, the terminate handler and the abort signal; the last two raise an exception, so that
 * they take the same way through the filter to the report. The path is made once at load and kept
 * in a global, and the file handle is a global that is open only while a report is written. The
 * stack is walked with the image helper library if that can be loaded, otherwise by following
 * frame pointers. A handler elsewhere can ask for the same report through ExceptionLogWriter,
 * which leaves the end of the process to that handler.
 */
#include "foundation/system/CrashLog.h"

#include "foundation/system/TSystem.h"

#include <windows.h>

#include <dbghelp.h>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <exception>

namespace {

// Made at load, so that a crash has no path to work out; an empty string means that no log can be
// written. The 8 extra characters leave room for what is appended: a path of 259 characters needs
// at most 259 + 1 + 3 + 1 = 264.
char g_logPath[MAX_PATH + 8];
// Valid only while WriteReport runs; at other times WriteLine drops its text.
HANDLE g_logFile = INVALID_HANDLE_VALUE;
// The filter found at load. It is called after a report and put back at unload; null means that
// nobody else decides how the process ends.
LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

#ifdef _WIN64
// Addresses take 16 digits here; the lines keep the layout of the 32-bit form.
#define ADDR_FMT "%08X%08X"
// Splits an address into its upper and lower 32 bits, since the format prints two numbers side by
// side: 0x00007FF612345678 gives 00007FF6 and 12345678. One use yields two arguments, so it has to
// be paired with ADDR_FMT.
#define ADDR_ARGS(a) static_cast<unsigned>(static_cast<DWORD64>(a) >> 32), static_cast<unsigned>(a)
#else
#define ADDR_FMT "%08X"
#define ADDR_ARGS(a) static_cast<unsigned>(a)
#endif

// Formats into a stack buffer and writes it straight to the file. wvsprintfA puts out at most 1024
// characters, so the buffer cannot overflow and longer text is cut; it knows no floating-point
// formats.
void WriteLine(char const* format, ...) {
  if (g_logFile == INVALID_HANDLE_VALUE)
    return;
  char buffer[2048];
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  if (n <= 0)
    return;
  DWORD written = 0;
  WriteFile(g_logFile, buffer, static_cast<DWORD>(n), &written, nullptr);
}

// Copies memory of this process without faulting on unreadable addresses.
bool SafeRead(void const* address, void* target, SIZE_T size) {
  // Reading our own process this way turns a bad address into a failed call instead of a second
  // exception inside the crash handler. A partial read counts as failure, so on true the target is
  // complete.
  SIZE_T got = 0;
  return ReadProcessMemory(GetCurrentProcess(), address, target, size, &got) && got == size;
}

// Stack memory is committed and writable, so this sorts out frame addresses that cannot lie on a
// stack.
bool IsWritable(void const* address, SIZE_T size) {
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(address, &info, sizeof info) || info.State != MEM_COMMIT)
    return false;
  DWORD const writable =
      PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  if (!(info.Protect & writable) || (info.Protect & PAGE_GUARD))
    return false;
  // VirtualQuery describes one run of pages with equal attributes. A range that spills over its
  // end is refused, even if the pages behind it are writable too.
  auto const end = static_cast<char const*>(info.BaseAddress) + info.RegionSize;
  return static_cast<char const*>(address) + size <= end;
}

// The module holding address, the number (from 1) of its section that holds it
// and the offset within that section.
bool GetLogicalAddress(void const* address, char* module, DWORD moduleSize, DWORD& section,
                       DWORD& offset) {
  // Set before anything can fail, because callers print these without looking at the result. An
  // address outside any module shows as section 0, offset 0 and an empty name; if only the section
  // is not found, the module name is kept.
  module[0] = 0;
  section = 0;
  offset = 0;
  MEMORY_BASIC_INFORMATION info;
  if (!VirtualQuery(address, &info, sizeof info) || !info.AllocationBase)
    return false;
  // For memory of a loaded module the allocation base is where its headers start and is also its
  // module handle. For heap or stack memory the name lookup below fails.
  auto const base = static_cast<char const*>(info.AllocationBase);
  if (!GetModuleFileNameA(static_cast<HMODULE>(info.AllocationBase), module, moduleSize)) {
    module[0] = 0;
    return false;
  }
  IMAGE_DOS_HEADER dos;
  if (!SafeRead(base, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE)
    return false;
  IMAGE_NT_HEADERS nt;
  if (!SafeRead(base + dos.e_lfanew, &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE)
    return false;
  // The section table follows the optional header, whose length is taken from the file header and
  // not from the structure's size.
  auto const sections = base + dos.e_lfanew + offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                        nt.FileHeader.SizeOfOptionalHeader;
  auto const rva = static_cast<ULONG_PTR>(static_cast<char const*>(address) - base);
  for (unsigned i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
    IMAGE_SECTION_HEADER header;
    if (!SafeRead(sections + i * sizeof header, &header, sizeof header))
      return false;
    // Either size can be the larger one: zero-filled data takes room only in memory, while padding
    // takes room only in the file.
    DWORD const size = header.Misc.VirtualSize > header.SizeOfRawData ? header.Misc.VirtualSize
                                                                      : header.SizeOfRawData;
    if (rva >= header.VirtualAddress &&
        rva < header.VirtualAddress + static_cast<ULONG_PTR>(size)) {
      // If the first section starts at 0x1000, an address 0x1234 past the base gives section 1 and
      // offset 0x234.
      section = i + 1;
      offset = static_cast<DWORD>(rva - header.VirtualAddress);
      return true;
    }
  }
  return false;
}

struct TExceptionName {
  DWORD code;
  char const* name;
};

// Searched before the system's message texts, so that these codes show as one short name; other
// codes fall through to FormatMessageA.
TExceptionName const kExceptionNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
};

void GetExceptionName(DWORD code, char* buffer, DWORD size) {
  for (auto const& entry : kExceptionNames)
    if (entry.code == code) {
      lstrcpynA(buffer, entry.name, static_cast<int>(size));
      return;
    }
  // Stands as the result if the system has no text for the code either, so the caller can always
  // print the buffer.
  buffer[0] = 0;
  // NTDLL carries the texts for status codes. Inserts are ignored because no arguments are passed
  // for the placeholders that some texts contain.
  FormatMessageA(FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_HMODULE,
                 GetModuleHandleA("NTDLL.DLL"), code, 0, buffer, size, nullptr);
}

// The image helper's functions are looked up at run time and not linked, so a missing library
// costs only the better stack walk. These types must match the exports' signatures, as the cast in
// Bind checks nothing.
typedef BOOL(WINAPI* TSymInitialize)(HANDLE, PCSTR, BOOL);
typedef BOOL(WINAPI* TSymCleanup)(HANDLE);
// The image helper's stack walk in the target's address width.
#ifdef _WIN64
typedef PFUNCTION_TABLE_ACCESS_ROUTINE64 TFunctionTableAccess;
typedef PGET_MODULE_BASE_ROUTINE64 TGetModuleBase;
typedef BOOL(WINAPI* TStackWalk)(DWORD, HANDLE, HANDLE, LPSTACKFRAME64, PVOID,
                                 PREAD_PROCESS_MEMORY_ROUTINE64, PFUNCTION_TABLE_ACCESS_ROUTINE64,
                                 PGET_MODULE_BASE_ROUTINE64, PTRANSLATE_ADDRESS_ROUTINE64);
typedef BOOL(WINAPI* TSymGetSymFromAddr)(HANDLE, DWORD64, PDWORD64, PIMAGEHLP_SYMBOL64);
typedef STACKFRAME64 TStackFrame;
typedef IMAGEHLP_SYMBOL64 TSymbol;
typedef DWORD64 TDisplacement;
// The names belong to the types above: the functions ending in 64 take the 64-bit structures, so a
// name and its type have to be changed together.
char const* const kStackWalkName = "StackWalk64";
char const* const kFunctionTableName = "SymFunctionTableAccess64";
char const* const kModuleBaseName = "SymGetModuleBase64";
char const* const kSymFromAddrName = "SymGetSymFromAddr64";
// Tells the stack walk how to read the context it is handed, so it has to fit the CONTEXT of this
// build.
DWORD const kMachine = IMAGE_FILE_MACHINE_AMD64;
#else
typedef PFUNCTION_TABLE_ACCESS_ROUTINE TFunctionTableAccess;
typedef PGET_MODULE_BASE_ROUTINE TGetModuleBase;
typedef BOOL(WINAPI* TStackWalk)(DWORD, HANDLE, HANDLE, LPSTACKFRAME, PVOID,
                                 PREAD_PROCESS_MEMORY_ROUTINE, PFUNCTION_TABLE_ACCESS_ROUTINE,
                                 PGET_MODULE_BASE_ROUTINE, PTRANSLATE_ADDRESS_ROUTINE);
typedef BOOL(WINAPI* TSymGetSymFromAddr)(HANDLE, DWORD, PDWORD, PIMAGEHLP_SYMBOL);
typedef STACKFRAME TStackFrame;
typedef IMAGEHLP_SYMBOL TSymbol;
typedef DWORD TDisplacement;
char const* const kStackWalkName = "StackWalk";
char const* const kFunctionTableName = "SymFunctionTableAccess";
char const* const kModuleBaseName = "SymGetModuleBase";
char const* const kSymFromAddrName = "SymGetSymFromAddr";
DWORD const kMachine = IMAGE_FILE_MACHINE_I386;
#endif

// Usable only after LoadImageHelp returned true. If the library could not be loaded, the members
// are not even initialised.
struct TImageHelp {
  TSymInitialize symInitialize;
  TSymCleanup symCleanup;
  TStackWalk stackWalk;
  TFunctionTableAccess functionTableAccess;
  TGetModuleBase getModuleBase;
  TSymGetSymFromAddr symGetSymFromAddr;
};

// Casting by way of a plain function pointer avoids compiler warnings about unrelated function
// types. A missing export stays null and is caught by the caller.
template <class F> F Bind(HMODULE module, char const* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// All or nothing: a single missing export makes the caller fall back to the frame chain. The
// library is not released here, as the pointers lead into it.
bool LoadImageHelp(TImageHelp& help) {
  HMODULE module = LoadLibraryA("IMAGEHLP.DLL");
  if (!module)
    return false;
  help.symInitialize = Bind<TSymInitialize>(module, "SymInitialize");
  help.symCleanup = Bind<TSymCleanup>(module, "SymCleanup");
  help.stackWalk = Bind<TStackWalk>(module, kStackWalkName);
  help.functionTableAccess = Bind<TFunctionTableAccess>(module, kFunctionTableName);
  help.getModuleBase = Bind<TGetModuleBase>(module, kModuleBaseName);
  help.symGetSymFromAddr = Bind<TSymGetSymFromAddr>(module, kSymFromAddrName);
  return help.symInitialize && help.symCleanup && help.stackWalk && help.functionTableAccess &&
         help.getModuleBase && help.symGetSymFromAddr;
}

// The format has to take the section, the offset and the module name, in that order. The result of
// the lookup can be ignored because failure leaves printable values.
void WriteLogicalAddressLine(char const* format, void const* address) {
  char module[MAX_PATH];
  DWORD section, offset;
  GetLogicalAddress(address, module, sizeof module, section, offset);
  WriteLine(format, section, offset, module);
}

// Needs a successful symInitialize beforehand and undoes it at the end. Each line starts with the
// addresses and is finished either by symbol and displacement or, without a symbol, by section,
// offset and module.
void ImageHelpStackWalk(TImageHelp const& help, CONTEXT const* original) {
  WriteLine("\r\nCall stack:\r\n");
  WriteLine("Address   Frame\r\n");
  // The walk changes the context it is given.
  CONTEXT context = *original;
  TStackFrame frame;
  // The walk keeps state of its own in this structure from call to call, so it has to start out as
  // zeros.
  std::memset(&frame, 0, sizeof frame);
#ifdef _WIN64
  frame.AddrPC.Offset = context.Rip;
  frame.AddrStack.Offset = context.Rsp;
  frame.AddrFrame.Offset = context.Rbp;
#else
  frame.AddrPC.Offset = context.Eip;
  frame.AddrStack.Offset = context.Esp;
  frame.AddrFrame.Offset = context.Ebp;
#endif
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrStack.Mode = AddrModeFlat;
  frame.AddrFrame.Mode = AddrModeFlat;
  HANDLE const process = GetCurrentProcess();
  // A symbol structure ends in a name array of one character; the 512 bytes behind it make room
  // for longer names. The union gives the raw bytes the alignment of the structure.
  union {
    TSymbol symbol;
    char bytes[sizeof(TSymbol) + 512];
  } buffer;
  // A damaged stack can loop; a crash report needs no more frames than this.
  for (int count = 0; count < 1024; ++count) {
    // Each call moves frame and context on to the caller and fails at the end of the stack. With
    // no read routine given, the library reads this process's memory itself.
    if (!help.stackWalk(kMachine, process, GetCurrentThread(), &frame, &context, nullptr,
                        help.functionTableAccess, help.getModuleBase, nullptr))
      break;
#ifdef _WIN64
    // x86_64 code keeps no frame pointer: the walk unwinds by the functions'
    // tables, and a frame register of 0 ends nothing.
    if (frame.AddrPC.Offset == 0)
      break;
#else
    if (frame.AddrFrame.Offset == 0)
      break;
#endif
    WriteLine(ADDR_FMT "  " ADDR_FMT "  ", ADDR_ARGS(frame.AddrPC.Offset),
              ADDR_ARGS(frame.AddrFrame.Offset));
    // Cleared for each frame, so nothing of the previous name is left. The buffer holds at least
    // one byte more than the 512 announced, so even a name of full length ends in a zero.
    std::memset(&buffer, 0, sizeof buffer);
    buffer.symbol.SizeOfStruct = sizeof(TSymbol);
    buffer.symbol.MaxNameLength = 512;
    TDisplacement displacement = 0;
    if (help.symGetSymFromAddr(process, frame.AddrPC.Offset, &displacement, &buffer.symbol))
      WriteLine("%hs+%X\n", buffer.symbol.Name, static_cast<unsigned>(displacement));
    else
      WriteLogicalAddressLine("%04X:%08X %s\r\n",
                              reinterpret_cast<void const*>(frame.AddrPC.Offset));
  }
  help.symCleanup(process);
  WriteLine("\r\n");
}

// Works without any library. A frame pointer leads to two words, the caller's frame pointer and
// the return address, so the first gives the next frame and the second the next address to print.
// Code that keeps no frame pointer breaks this chain.
void FrameChainStackWalk(CONTEXT const* context) {
  OutputDebugStringA("IMAGEHLP.DLL or its exported procs not found");
  WriteLine("\r\nCall stack:\r\n");
  WriteLine("Address   Frame     Logical addr  Module\r\n");
#ifdef _WIN64
  ULONG_PTR pc = context->Rip;
  ULONG_PTR* frame = reinterpret_cast<ULONG_PTR*>(context->Rbp);
#else
  ULONG_PTR pc = context->Eip;
  ULONG_PTR* frame = reinterpret_cast<ULONG_PTR*>(context->Ebp);
#endif
  char module[MAX_PATH];
  DWORD section, offset;
  for (int count = 0; count < 1024; ++count) {
    // Printed before the frame is checked, so the crash address gets its line even when the frame
    // pointer is useless.
    GetLogicalAddress(reinterpret_cast<void const*>(pc), module, sizeof module, section, offset);
    WriteLine(ADDR_FMT "  " ADDR_FMT "  %04X:%08X %s\r\n", ADDR_ARGS(pc),
              ADDR_ARGS(reinterpret_cast<ULONG_PTR>(frame)), section, offset, module);
    ULONG_PTR words[2];
    if (!IsWritable(frame, sizeof words) || !SafeRead(frame, words, sizeof words))
      break;
    // The stack grows downwards, so a caller's frame lies higher; a next frame at or below this
    // one means a loop or damage. The mask tests for whole words: with 8-byte pointers it is 7,
    // and a value ending in 4 ends the walk.
    auto const next = reinterpret_cast<ULONG_PTR*>(words[0]);
    if ((words[0] & (sizeof(ULONG_PTR) - 1)) != 0 || next <= frame)
      break;
    pc = words[1];
    frame = next;
  }
}

// Prints only the register groups that the context says it holds.
void WriteRegisters(CONTEXT const* c) {
  DWORD const flags = c->ContextFlags;
#ifdef _WIN64
  // The group constants also carry a bit that names the processor and is common to all groups. A
  // test for a nonzero result would therefore pass for any group, so the whole constant has to
  // match.
  if ((flags & CONTEXT_INTEGER) == CONTEXT_INTEGER) {
    WriteLine("\r\n");
    WriteLine("\r\nRegisters:\r\n");
    WriteLine("RAX=" ADDR_FMT " RCX=" ADDR_FMT " RDX=" ADDR_FMT " RBX=" ADDR_FMT " RSI=" ADDR_FMT
              " RDI=  " ADDR_FMT "\r\n",
              ADDR_ARGS(c->Rax), ADDR_ARGS(c->Rcx), ADDR_ARGS(c->Rdx), ADDR_ARGS(c->Rbx),
              ADDR_ARGS(c->Rsi), ADDR_ARGS(c->Rdi));
    WriteLine("R8= " ADDR_FMT " R9= " ADDR_FMT " R10=" ADDR_FMT " R11=" ADDR_FMT " R12=" ADDR_FMT
              " R13=  " ADDR_FMT "\r\n",
              ADDR_ARGS(c->R8), ADDR_ARGS(c->R9), ADDR_ARGS(c->R10), ADDR_ARGS(c->R11),
              ADDR_ARGS(c->R12), ADDR_ARGS(c->R13));
    WriteLine("R14=" ADDR_FMT " R15=" ADDR_FMT "\r\n", ADDR_ARGS(c->R14), ADDR_ARGS(c->R15));
  }
  if ((flags & CONTEXT_CONTROL) == CONTEXT_CONTROL)
    WriteLine(
        "RBP=" ADDR_FMT " RIP=" ADDR_FMT " RSP=" ADDR_FMT " CS= %.8x SS= %.8x Flags=%.8x \r\n",
        ADDR_ARGS(c->Rbp), ADDR_ARGS(c->Rip), ADDR_ARGS(c->Rsp), c->SegCs, c->SegSs, c->EFlags);
  if ((flags & CONTEXT_SEGMENTS) == CONTEXT_SEGMENTS)
    WriteLine("DS= %.8x ES= %.8x FS= %.8x GS= %.8x\r\n", c->SegDs, c->SegEs, c->SegFs, c->SegGs);
  if ((flags & CONTEXT_FLOATING_POINT) == CONTEXT_FLOATING_POINT) {
    WriteLine("\r\n");
    WriteLine("Float Save:\r\n");
    XMM_SAVE_AREA32 const& f = c->FltSave;
    // Some of these fields are narrower than 32 bits; passing them through the variable argument
    // list widens them, so the one format fits them all.
    WriteLine("Control Word=  %.8x Status Word=   %.8x Tag Word=%.8x\r\n"
              "Error Offset=  %.8x Error Selector=%.8x\r\n"
              "Data Offset=   %.8x Data Selector= %.8x\r\n"
              "MxCsr=         %.8x\r\n",
              f.ControlWord, f.StatusWord, f.TagWord, f.ErrorOffset, f.ErrorSelector, f.DataOffset,
              f.DataSelector, f.MxCsr);
    WriteLine("\r\n");
  }
#else
  // The whole constant is compared for the same reason as in the 64-bit branch.
  if ((flags & CONTEXT_INTEGER) == CONTEXT_INTEGER) {
    WriteLine("\r\n");
    WriteLine("\r\nRegisters:\r\n");
    WriteLine("EAX=%.8x ECX=%.8x EDX=%.8x EBX=%.8x ESI=%.8x EDI=  %.8x\r\n", c->Eax, c->Ecx, c->Edx,
              c->Ebx, c->Esi, c->Edi);
  }
  if ((flags & CONTEXT_CONTROL) == CONTEXT_CONTROL)
    WriteLine("EBP=%.8x EIP=%.8x ESP=%.8x CS= %.8x SS= %.8x Flags=%.8x \r\n", c->Ebp, c->Eip,
              c->Esp, c->SegCs, c->SegSs, c->EFlags);
  if ((flags & CONTEXT_SEGMENTS) == CONTEXT_SEGMENTS)
    WriteLine("DS= %.8x ES= %.8x FS= %.8x GS= %.8x\r\n", c->SegDs, c->SegEs, c->SegFs, c->SegGs);
  if ((flags & CONTEXT_FLOATING_POINT) == CONTEXT_FLOATING_POINT) {
    WriteLine("\r\n");
    WriteLine("Float Save:\r\n");
    FLOATING_SAVE_AREA const& f = c->FloatSave;
    WriteLine("Control Word=  %.8x Status Word=   %.8x Tag Word=%.8x\r\n"
              "Error Offset=  %.8x Error Selector=%.8x\r\n"
              "Data Offset=   %.8x Data Selector= %.8x\r\n"
              "Cr0NpxState=   %.8x\r\n",
              f.ControlWord, f.StatusWord, f.TagWord, f.ErrorOffset, f.ErrorSelector, f.DataOffset,
              f.DataSelector, f.Cr0NpxState);
    WriteLine("\r\n");
  }
#endif
}

// Without an exception record or a log path nothing is written. A missing context costs only the
// registers, the code bytes and the call stack.
void WriteReport(EXCEPTION_POINTERS* pointers) {
  if (!pointers || !pointers->ExceptionRecord || !g_logPath[0])
    return;
  // A new report replaces the previous one. Writing through to the disk keeps the lines already
  // written if the process dies in the middle of the report.
  g_logFile = CreateFileA(g_logPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (g_logFile == INVALID_HANDLE_VALUE)
    return;
  EXCEPTION_RECORD const* record = pointers->ExceptionRecord;
  CONTEXT const* context = pointers->ContextRecord;

  SYSTEMTIME now;
  GetLocalTime(&now);
  WriteLine("\r\n=========================================================\r\n");
  WriteLine("Version %s %s - %d.%d.%.4d %.d:%.2d", TSystem::GetVersionText(1),
            TSystem::GetVersionText(2), now.wDay, now.wMonth, now.wYear, now.wHour, now.wMinute);
  WriteLine("\r\n---------------------------------------------------------\r\n");

  char name[1024];
  GetExceptionName(record->ExceptionCode, name, sizeof name);
  WriteLine("Exception code: %08X %s\r\n", static_cast<unsigned>(record->ExceptionCode), name);

  void const* fault = record->ExceptionAddress;
  char module[MAX_PATH];
  DWORD section, offset;
  GetLogicalAddress(fault, module, sizeof module, section, offset);
  WriteLine("Fault address:  " ADDR_FMT " %02X:%08X %s",
            ADDR_ARGS(reinterpret_cast<ULONG_PTR>(fault)), section, offset, module);

  if (context) {
    WriteRegisters(context);
    // The bytes start at the exception's own address, not at the instruction pointer in the
    // context.
    WriteLine("Bytes at CS:EIP:\r\n");
    for (int row = 0; row < 2; ++row) {
      // The first byte takes 2 characters and the other 15 take 3 each: 47 and a terminator,
      // within the 51 reserved.
      char line[16 * 3 + 3];
      char* p = line;
      for (int i = 0; i < 16; ++i) {
        // Read one at a time, so that where readable memory ends inside a row only the bytes
        // beyond that point are lost.
        unsigned char byte;
        // Unreadable code bytes show as "??" so the columns stay in place.
        if (SafeRead(static_cast<char const*>(fault) + row * 16 + i, &byte, 1))
          p += wsprintfA(p, i ? " %.2x" : "%.2x", byte);
        else
          p += wsprintfA(p, i ? " ??" : "??");
      }
      WriteLine("%s\r\n", line);
    }
    TImageHelp help;
    // The order matters: symInitialize is called only once the pointers are known to be set, and
    // the walk that cleans up after it is entered only if it succeeded.
    if (LoadImageHelp(help) && help.symInitialize(GetCurrentProcess(), nullptr, TRUE))
      ImageHelpStackWalk(help, context);
    else
      FrameChainStackWalk(context);
  }
  CloseHandle(g_logFile);
  // Makes any later WriteLine do nothing until the next report opens the file again.
  g_logFile = INVALID_HANDLE_VALUE;
}

// Writes the report on a stack of its own. The pointers refer to data of the crashed thread, which
// stays valid because that thread waits in ReportAndChain.
DWORD WINAPI ReportThread(void* pointers) {
  WriteReport(static_cast<EXCEPTION_POINTERS*>(pointers));
  return 0;
}

DWORD const kStackOverflow = 0xC00000FD;
// The status of a process that crashed without an exception record.
DWORD const kUnknownCrash = 0xC0000001;

// Writes the report first and then hands the exception to the filter found at load, whose answer
// counts. Without such a filter the answer is to run the handler.
LONG ReportAndChain(EXCEPTION_POINTERS* pointers) {
  // A thread whose stack overflowed has only the few pages the system lends it
  // for this filter, too few for the stack walk: another thread writes then.
  HANDLE thread = nullptr;
  if (pointers && pointers->ExceptionRecord &&
      pointers->ExceptionRecord->ExceptionCode == kStackOverflow)
    thread = CreateThread(nullptr, 256 * 1024, ReportThread, pointers, 0, nullptr);
  // No thread means either that none was needed or that none could be created; in both cases the
  // report is tried on this thread.
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  } else {
    WriteReport(pointers);
  }
  if (g_previousFilter)
    return g_previousFilter(pointers);
  return EXCEPTION_EXECUTE_HANDLER;
}

LONG WINAPI UnhandledExceptionLogger(EXCEPTION_POINTERS* pointers) {
  LONG const answer = ReportAndChain(pointers);
  // "Execute the handler" ends the process only when the system asks. MinGW's
  // startup code also asks, from the filter of the handler around main, and
  // its handler then returns from the entry as if main had ended well: the
  // crash would exit with status 0. Ending the process here, with the code the
  // system would give it, is right for either caller.
  if (answer == EXCEPTION_EXECUTE_HANDLER && !g_previousFilter) {
    DWORD const code = pointers && pointers->ExceptionRecord
                           ? pointers->ExceptionRecord->ExceptionCode
                           : kUnknownCrash;
    TerminateProcess(GetCurrentProcess(), code);
  }
  return answer;
}

// What ends a process without a structured exception (a C++ exception nobody
// catches, abort) is turned into one, so that it is logged like any crash and
// the process ends with that code instead of the runtime's quiet exit.
DWORD const kUncaughtCppException = 0xE06D7363;
DWORD const kFatalAppExit = 0x40000015;

// Raises the exception on the thread that failed, from inside the terminate or abort call, so the
// logged stack can still show how it got there.
void RaiseFatal(DWORD code) {
  RaiseException(code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  // Only a filter that continues a non-continuable exception gets here.
  TerminateProcess(GetCurrentProcess(), code);
}

void TerminateLogger() {
  RaiseFatal(kUncaughtCppException);
}

// abort raises SIGABRT before it ends the process, so this runs while the failing call is still on
// the stack.
void AbortLogger(int) {
  RaiseFatal(kFatalAppExit);
}

// Installed when the library is loaded and removed when it is unloaded.
struct TCrashLogInstaller {
  TCrashLogInstaller() {
    char program[MAX_PATH + 1];
    DWORD const n = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // A length of MAX_PATH means that the path was cut off. The log path then stays empty and no
    // report is written, but the hooks below are still set, so a crash still ends the process with
    // its code.
    if (n > 0 && n < MAX_PATH) {
      program[n] = 0;
      if (!MakeExceptionLogFileName(program, g_logPath, sizeof g_logPath))
        g_logPath[0] = 0;
    }
    g_previousFilter = SetUnhandledExceptionFilter(UnhandledExceptionLogger);
    m_previousTerminate = std::set_terminate(TerminateLogger);
    m_previousAbort = std::signal(SIGABRT, AbortLogger);
  }
  // A library loaded late can be unloaded: nothing may point into it then.
  ~TCrashLogInstaller() {
    SetUnhandledExceptionFilter(g_previousFilter);
    std::set_terminate(m_previousTerminate);
    // SIG_ERR means that the handler could not be set at load, so there is none to put back.
    if (m_previousAbort != SIG_ERR)
      std::signal(SIGABRT, m_previousAbort);
  }

private:
  std::terminate_handler m_previousTerminate;
  void (*m_previousAbort)(int);
};

// Its constructor and destructor tie the hooks to the library's lifetime. It stands after the
// globals it fills, so their initialisers have run before it.
TCrashLogInstaller g_installer;

} // namespace

// Puts LOG in place of the extension or appends it: game.exe gives game.LOG, tool.x1 gives
// tool.x1.LOG and game.log gives game.log.LOG. On false the target is left untouched.
bool MakeExceptionLogFileName(char const* programPath, char* target, unsigned size) {
  std::size_t const length = std::strlen(programPath);
  // Moves past each separator, so the dot is looked for in the last part of the path only: in
  // C:\v1.200\game the directory's dot is not taken for an extension.
  char const* title = programPath;
  for (char const* p = programPath; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':')
      title = p + 1;
  char const* dot = std::strrchr(title, '.');
  std::size_t keep = length;
  // An extension of fewer than three characters, or one that already reads
  // "LOG", keeps its place so that the log never names the program itself.
  if (dot && std::strlen(dot + 1) >= 3 && lstrcmpiA(dot + 1, "LOG") != 0)
    keep = static_cast<std::size_t>(dot + 1 - programPath);
  // Cutting an extension drops at least three characters, so keep equals length only when the
  // whole name is kept.
  bool const appendDot = keep == length;
  // The 3 is for LOG and the 1 for the terminator. For C:\game.exe keep is 8, up to and including
  // the dot, so 12 bytes are needed.
  std::size_t const needed = keep + (appendDot ? 1 : 0) + 3 + 1;
  if (needed > size)
    return false;
  std::memcpy(target, programPath, keep);
  char* p = target + keep;
  if (appendDot)
    *p++ = '.';
  // Four bytes, so the terminator is copied along.
  std::memcpy(p, "LOG", 4);
  return true;
}

// Empty if no path could be made at load. The text is static and must not be freed by the caller.
char const* GetExceptionLogFileName() {
  return g_logPath;
}

// Fits the filter expression of a caller's own handler: it reports and then returns 1, which makes
// that handler run. An earlier filter is still called, but its answer is ignored.
unsigned long ExceptionLogWriter(_EXCEPTION_POINTERS* pointers) {
  // Null pointers give code 0, which passes the test below; WriteReport then returns without
  // opening a file. The three codes excluded there are BREAKPOINT, SINGLE_STEP and
  // NONCONTINUABLE_EXCEPTION in the table above, and they reach neither the report nor the earlier
  // filter.
  DWORD const code =
      pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
  // The caller's handler decides how the program ends.
  if (code != 0x80000003 && code != 0x80000004 && code != 0xC0000025)
    ReportAndChain(pointers);
  return 1;
}
