// Drives Carvossa.exe for a person to look at (scripts/screenshot.sh):
//   splash   the start-up picture as the program shows it, held up (the
//            program itself shows it for one second only, too short for a
//            capture after the screen settles)
//   frame    the main frame with the standard speed bar, desktop and status bar
//   label    a CD description sent as another program sends it opens a label
//            from a template whose front shows the CD's title in a text box
//            and its tracks in a list
//   saveall  the same label; closing then shows the save-all dialog listing
//            it
//   menu     the main menu's Options menu open
//   labelfile  the label above with its File menu open (Alt+F)
//   wavefile   a new audio document (a rectangle dragged on the empty
//            desktop, Enter in the new-wave dialog) with its File menu open
// The showcase stays while the program runs, so that the screenshot script
// sees a program.
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/controls/TSplashWindow.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/window/TApplication.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TUserVariableSet.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// The start-up picture of the program's common resource library.
constexpr int kSplashPicture = 255;

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

HWND WaitForFrame() {
  for (int i = 0; i < 600; ++i) {
    HWND const frame = ::FindWindowA("QzCarvossa", nullptr);
    if (frame && ::IsWindowVisible(frame)) {
      return frame;
    }
    ::Sleep(100);
  }
  return nullptr;
}

void Press(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  ::SendInput(1, &input, sizeof input);
}

void Mouse(int x, int y, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  ::SendInput(1, &input, sizeof input);
  ::Sleep(80);
}

// Alt and a letter: the menu of that mnemonic drops down.
void OpenMenu(HWND frame, WORD letter) {
  ::SetForegroundWindow(frame);
  ::Sleep(300);
  Press(VK_MENU, true);
  Press(letter, true);
  Press(letter, false);
  Press(VK_MENU, false);
}

// A rectangle dragged on the empty desktop makes a new audio document; the
// new-wave dialog, when it asks, takes its defaults.
void NewWave(HWND frame) {
  HWND const desktop = ::FindWindowExA(frame, nullptr, "OrvelleDesktop", nullptr);
  RECT r{};
  ::GetWindowRect(desktop, &r);
  ::SetForegroundWindow(frame);
  Mouse(r.left + 100, r.top + 80, 0);
  Mouse(r.left + 100, r.top + 80, MOUSEEVENTF_LEFTDOWN);
  for (int i = 1; i <= 10; ++i) {
    Mouse(r.left + 100 + 40 * i, r.top + 80 + 25 * i, 0);
  }
  Mouse(r.left + 500, r.top + 330, MOUSEEVENTF_LEFTUP);
  for (int i = 0; i < 50; ++i) {
    ::Sleep(200);
    if (HWND const dialog = ::FindWindowA("#32770", nullptr); dialog && ::IsWindowVisible(dialog)) {
      ::SetForegroundWindow(dialog);
      ::Sleep(300);
      Press(VK_RETURN, true);
      Press(VK_RETURN, false);
      break;
    }
    if (::GetWindow(desktop, GW_CHILD) != nullptr) {
      break;
    }
  }
  ::Sleep(2000);
}

LOGFONTA Font(long height, long weight, char const* face) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = ANSI_CHARSET;
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// A template whose front shows the description's values: the CD's title in
// a bordered box over its track list.
void WriteTemplate(std::string const& file) {
  TUserVariableSet variables;
  variables.AddBuiltInVariables();
  TLabelDocument* const label = CreateLabelDocument(variables);
  if (label == nullptr) {
    return;
  }
  auto* const title = new TLabelBoxText(TRect(800, -700, 11250, -2900));
  title->Style.SourceText = "%CdTitle%";
  title->Style.Font = Font(-40, 700, "Arial");
  title->Frame.DrawBorder = true;
  title->Frame.BorderThickness = 5;
  title->Frame.BorderColor = RGB(20, 20, 90);
  title->Frame.DrawBackground = true;
  title->Frame.BackgroundColor = RGB(255, 250, 205);
  label->Front.Append(title);
  auto* const tracks = new TLabelList(TRect(800, -3400, 11250, -11000));
  tracks->LineStyle.Font = Font(-22, 400, "Times New Roman");
  tracks->LineStyle.DottedLeader = true;
  tracks->Frame.DrawBorder = true;
  tracks->Frame.BorderThickness = 3;
  tracks->Frame.BorderColor = RGB(0, 70, 0);
  label->Front.Append(tracks);
  label->WriteLabelFile(TFileName(file.c_str()));
  label->Delete();
}

// The program's own splash window over its own resource library's picture,
// up until the showcase is closed.
int ShowSplash() {
  std::string const library = ProgramFolder() + "system\\CommonRsc_Kv.dll";
  auto* const common = new TModule(library.c_str(), true, true);
  SetCommonRsc(common, true);
  TApplication app("ShellShowcase");
  auto* const splash = new SplashWindow(nullptr, kSplashPicture, false);
  // Untitled, the window is invisible to the screenshot script's wait; a
  // popup without a caption does not show its title.
  ::SetWindowTextA(splash->GetHandle(), "Carvossa");
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  VeryFirstInit(nullptr);
  std::string const mode = commandLine && *commandLine ? commandLine : "frame";
  if (mode == "splash") {
    return ShowSplash();
  }
  std::string command = "\"" + ProgramFolder() + "Carvossa.exe\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION program{};
  if (!::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program)) {
    return 1;
  }
  HWND const frame = WaitForFrame();
  if (frame == nullptr) {
    return 2;
  }
  // The start ends with its idle pass; the frame takes commands after it.
  ::Sleep(2500);
  if (mode == "label" || mode == "saveall" || mode == "labelfile") {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    std::string const file = std::string(temp) + "Tour front.lab";
    WriteTemplate(file);
    std::string const text = "__id__=Carvossa\r\nTemplate=" + file +
                             "\r\nCdTitle=Summer Tour\r\nType=Audio\r\n"
                             "TrackTitle(0)=Opening\r\nTrackLength(0)=15000\r\n"
                             "TrackTitle(1)=Harbour Lights\r\nTrackLength(1)=18750\r\n"
                             "TrackTitle(2)=Night Train\r\nTrackLength(2)=13500\r\n"
                             "TrackTitle(3)=Encore\r\nTrackLength(3)=21000";
    COPYDATASTRUCT data{0, static_cast<DWORD>(text.size() + 1), const_cast<char*>(text.c_str())};
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                          10000, &answer);
    if (mode == "saveall") {
      ::Sleep(1000);
      ::PostMessageA(frame, WM_CLOSE, 0, 0);
    } else if (mode == "labelfile") {
      ::Sleep(2000);
      OpenMenu(frame, 'F');
    }
  } else if (mode == "wavefile") {
    NewWave(frame);
    OpenMenu(frame, 'F');
  } else if (mode == "menu") {
    ::SetForegroundWindow(frame);
    ::Sleep(300);
    Press(VK_MENU, true);
    Press('O', true);
    Press('O', false);
    Press(VK_MENU, false);
  }
  ::WaitForSingleObject(program.hProcess, INFINITE);
  return 0;
}
