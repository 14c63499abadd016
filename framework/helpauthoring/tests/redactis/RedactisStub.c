/* A stand-in of the outside word-processor controller System\Redactis.dll for
   the tests of the help-id tool: each call is appended, with its arguments
   separated by "|", as one line to Redactis.log beside the library, and the
   answers come from the section [Answers] of Redactis.ini beside it: Init
   (the context handle, 0 to fail; 4242 when unset), Found and Added (0 or 1;
   1 when unset). */
#include <windows.h>

static HINSTANCE gModule;

static void Beside(char* path, char const* name) {
  DWORD length = GetModuleFileNameA(gModule, path, MAX_PATH);
  while (length > 0 && path[length - 1] != '\\') {
    --length;
  }
  path[length] = 0;
  lstrcatA(path, name);
}

static int Answer(char const* key, int fallback) {
  char ini[MAX_PATH + 16];
  Beside(ini, "Redactis.ini");
  return (int)GetPrivateProfileIntA("Answers", key, fallback, ini);
}

static void Write(HANDLE file, char const* text) {
  DWORD written = 0;
  WriteFile(file, text, (DWORD)lstrlenA(text), &written, NULL);
}

static void WriteNumber(HANDLE file, unsigned long value) {
  char digits[24];
  int at = 23;
  digits[at] = 0;
  do {
    digits[--at] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Write(file, digits + at);
}

/* One line: the call, the context handle when there is one, and the texts. */
static void Log(char const* call, int withContext, void* context, char const* const* texts,
                int count) {
  char path[MAX_PATH + 16];
  HANDLE file;
  int i;
  Beside(path, "Redactis.log");
  file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  Write(file, call);
  if (withContext) {
    Write(file, "|");
    WriteNumber(file, (unsigned long)(ULONG_PTR)context);
  }
  for (i = 0; i < count; ++i) {
    Write(file, "|");
    Write(file, texts[i] ? texts[i] : "(null)");
  }
  Write(file, "\r\n");
  CloseHandle(file);
}

__declspec(dllexport) void* WINAPI XB_Init(void) {
  Log("XB_Init", 0, NULL, NULL, 0);
  return (void*)(ULONG_PTR)(unsigned)Answer("Init", 4242);
}

__declspec(dllexport) void WINAPI XB_End(void* context) {
  Log("XB_End", 1, context, NULL, 0);
}

__declspec(dllexport) int WINAPI XB_Open(void* context, char const* const* files, int count) {
  Log("XB_Open", 1, context, files, count);
  return 1;
}

__declspec(dllexport) int WINAPI XB_GotoTopic(void* context, char const* token) {
  Log("XB_GotoTopic", 1, context, &token, 1);
  return Answer("Found", 1);
}

__declspec(dllexport) int WINAPI
    XB_AddTopic(void* context, char const* rtfFile, char const* token, char const* title,
                char const* tags, char const* keywords, char const* aLinks) {
  char const* texts[6];
  texts[0] = rtfFile;
  texts[1] = token;
  texts[2] = title;
  texts[3] = tags;
  texts[4] = keywords;
  texts[5] = aLinks;
  Log("XB_AddTopic", 1, context, texts, 6);
  return Answer("Added", 1);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
  }
  return TRUE;
}
