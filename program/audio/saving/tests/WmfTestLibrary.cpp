// A stand-in for the outside WMA library, for the tests: the three entries
// of the real one record every call, answer the error the test set, and
// write the PCM they receive as a plain 16-bit WAV file under the target's
// name, so that the peers can read it.
#include "program/audio/saving/WmaExport.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct TRecord {
  std::int32_t InitCalls;
  std::int32_t WriteCalls;
  std::int32_t EndCalls;
  std::int32_t Parameters[7]; // source channels and rate, bit rate, rate, channels, DRM, 0
  wchar_t Texts[4][256];
  std::int32_t LargestWrite;
  std::int32_t BytesWritten;
  std::int32_t InitError;   // answered by the next init
  std::int32_t FailWriteAt; // the write call that fails (0: none)
  std::int32_t FailEnd;
};

TRecord g_record;
FILE* g_file = nullptr;
std::int32_t g_channels = 0;
std::int32_t g_rate = 0;

void PutLE32(unsigned char* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void WriteHeader(std::uint32_t bytes) {
  unsigned char header[44] = {};
  std::memcpy(header, "RIFF", 4);
  PutLE32(header + 4, 36 + bytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLE32(header + 16, 16);
  header[20] = 1;
  header[22] = static_cast<unsigned char>(g_channels);
  PutLE32(header + 24, static_cast<std::uint32_t>(g_rate));
  PutLE32(header + 28, static_cast<std::uint32_t>(g_rate * g_channels * 2));
  header[32] = static_cast<unsigned char>(g_channels * 2);
  header[34] = 16;
  std::memcpy(header + 36, "data", 4);
  PutLE32(header + 40, bytes);
  std::fseek(g_file, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, g_file);
}

void CopyText(wchar_t* out, unsigned short const* text) {
  int i = 0;
  for (; text != nullptr && text[i] != 0 && i < 255; ++i)
    out[i] = static_cast<wchar_t>(text[i]);
  out[i] = 0;
}

} // namespace

extern "C" {

__declspec(dllexport) TRecord* __cdecl WMFTest_Record() {
  return &g_record;
}

__declspec(dllexport) std::uint32_t __cdecl WMF_Init(unsigned short const* target, std::int32_t*,
                                                     TWmfParameters const* p, std::int32_t* error) {
  ++g_record.InitCalls;
  std::int32_t const values[] = {p->SourceChannels, p->SourceRate, p->BitRate, p->SampleRate,
                                 p->Channels,       p->Drm,        0};
  std::memcpy(g_record.Parameters, values, sizeof values);
  CopyText(g_record.Texts[0], p->Title);
  CopyText(g_record.Texts[1], p->Author);
  CopyText(g_record.Texts[2], p->Copyright);
  CopyText(g_record.Texts[3], p->Description);
  *error = g_record.InitError;
  if (g_record.InitError != 0)
    return 0;
  g_file = _wfopen(reinterpret_cast<wchar_t const*>(target), L"w+b");
  if (g_file == nullptr) {
    *error = 1000;
    return 0;
  }
  g_channels = p->SourceChannels;
  g_rate = p->SourceRate;
  WriteHeader(0);
  return 0x5A5A;
}

__declspec(dllexport) int __cdecl WMF_Write(std::uint32_t handle, void const* pcm,
                                            std::int32_t bytes) {
  ++g_record.WriteCalls;
  if (handle != 0x5A5A || g_file == nullptr)
    return 0;
  if (g_record.FailWriteAt == g_record.WriteCalls)
    return 0;
  if (bytes > g_record.LargestWrite)
    g_record.LargestWrite = bytes;
  g_record.BytesWritten += bytes;
  std::fseek(g_file, 0, SEEK_END);
  return std::fwrite(pcm, 1, static_cast<std::size_t>(bytes), g_file) ==
         static_cast<std::size_t>(bytes);
}

__declspec(dllexport) int __cdecl WMF_End(std::uint32_t handle) {
  ++g_record.EndCalls;
  if (handle != 0x5A5A || g_file == nullptr)
    return 0;
  WriteHeader(static_cast<std::uint32_t>(g_record.BytesWritten));
  std::fclose(g_file);
  g_file = nullptr;
  return g_record.FailEnd ? 0 : 1;
}
}
