// A new user's first label, walked from outside the program with the keys
// and the mouse (SendInput) as a person would: Ctrl+N, the jewel-case
// template, a title typed into one of its text boxes (through its context
// menu's Properties), Ctrl+Shift+S to a
// name, the window closed and the label reopened from the File menu's
// recent files, drawn as before to the pixel, then printed to the
// PostScript test printer after a look at the print preview, which Esc
// leaves. The print is measured
// outside Wine (first-use-check.py): the label's rectangle on the ghostscript page must lie where
// the page layout puts it.
#include "foundation/files/TFileName.h"
#include "framework/printing/tests/TestPrinter.h"
#include "program/label/PrinterCalibration.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TLabelObject.h"
#include "program/shell/app/ProgramStartup.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWait = 60000;
constexpr char kLabelName[] = "CarvossaFirstUse";
constexpr char kTitle[] = "My first label";

struct TProgram {
  PROCESS_INFORMATION Process{};
  bool Started = false;

  TProgram() {
    std::string command = "\"" + ProgramTest::ProgramRelative("Carvossa.exe") + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    Started = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &Process) != 0;
  }
  ~TProgram() {
    if (Started) {
      if (::WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(Process.hProcess, 99);
        ::WaitForSingleObject(Process.hProcess, 10000);
      }
      ::CloseHandle(Process.hThread);
      ::CloseHandle(Process.hProcess);
    }
  }
  bool Running() const { return ::WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT; }
};

struct TFind {
  DWORD Process;
  char const* Class;
  HWND Found = nullptr;
};

BOOL CALLBACK FindTop(HWND window, LPARAM data) {
  auto* const find = reinterpret_cast<TFind*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (process == find->Process && ::IsWindowVisible(window) && std::string(name) == find->Class) {
    find->Found = window;
    return FALSE;
  }
  return TRUE;
}

std::string ClassOf(HWND window) {
  char name[64] = {};
  if (window) {
    ::GetClassNameA(window, name, sizeof name);
  }
  return window ? name : "none";
}

struct TTops {
  DWORD Process;
  std::string Text;
};

BOOL CALLBACK ListTop(HWND window, LPARAM data) {
  auto* const tops = reinterpret_cast<TTops*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == tops->Process && ::IsWindowVisible(window)) {
    char caption[80] = {};
    ::GetWindowTextA(window, caption, sizeof caption);
    tops->Text += " [" + ClassOf(window) + " \"" + caption + "\"]";
  }
  return TRUE;
}

// What the program's interface thread holds when a step did not get its
// answer: the active and focus windows, the capture, a menu or a move in
// progress, the Ctrl key and the program's visible top windows (a message
// box among them).
std::string ProgramState(TProgram const& program, HWND frame) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(frame, nullptr), &info);
  TTops tops{program.Process.dwProcessId, {}};
  ::EnumWindows(ListTop, reinterpret_cast<LPARAM>(&tops));
  return "active " + ClassOf(info.hwndActive) + ", focus " + ClassOf(info.hwndFocus) +
         ", capture " + ClassOf(info.hwndCapture) + ", flags " + std::to_string(info.flags) +
         ", foreground " + ClassOf(::GetForegroundWindow()) + ", Ctrl " +
         std::to_string(::GetAsyncKeyState(VK_CONTROL) < 0) + ", tops" + tops.Text;
}

// A visible top window of the program of that class, once one shows.
HWND WaitForTop(TProgram const& program, char const* windowClass, DWORD ms = kWait) {
  TFind find{program.Process.dwProcessId, windowClass};
  UvelleTest::PumpUntil(
      [&] {
        find.Found = nullptr;
        ::EnumWindows(FindTop, reinterpret_cast<LPARAM>(&find));
        return find.Found != nullptr;
      },
      ms);
  return find.Found;
}

struct TOther {
  DWORD Process;
  std::vector<HWND> Known;
  HWND Found = nullptr;
};

BOOL CALLBACK FindOther(HWND window, LPARAM data) {
  auto* const find = reinterpret_cast<TOther*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  char text[8] = {};
  if (process == find->Process && ::IsWindowVisible(window) &&
      std::find(find->Known.begin(), find->Known.end(), window) == find->Known.end() &&
      ::GetWindowTextA(window, text, sizeof text) > 0) {
    find->Found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible, captioned top window of the program that is none of these.
HWND OtherTop(TProgram const& program, std::vector<HWND> const& known) {
  TOther find{program.Process.dwProcessId, known};
  ::EnumWindows(FindOther, reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

HWND Desktop(HWND frame) {
  return ::FindWindowExA(frame, nullptr, "OrvelleDesktop", nullptr);
}

HWND LabelWindow(HWND frame) {
  HWND const desktop = Desktop(frame);
  HWND const label = desktop ? ::FindWindowExA(desktop, nullptr, "Label", nullptr) : nullptr;
  return label && ::IsWindowVisible(label) ? label : nullptr;
}

HWND WaitForLabelWindow(HWND frame, bool shown = true, DWORD ms = kWait) {
  HWND label = nullptr;
  UvelleTest::PumpUntil(
      [&] {
        label = LabelWindow(frame);
        return (label != nullptr) == shown;
      },
      ms);
  return label;
}

BOOL CALLBACK FindPane(HWND window, LPARAM found) {
  char name[32] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "LabelPane") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND PaneOf(HWND label) {
  HWND pane = nullptr;
  ::EnumChildWindows(label, FindPane, reinterpret_cast<LPARAM>(&pane));
  return pane;
}

void Chord(std::vector<WORD> const& keys) {
  for (WORD const key : keys) {
    UvelleTest::Key(key, true);
  }
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    UvelleTest::Key(*key, false);
  }
  UvelleTest::PumpFor(300);
}

void ClickAt(POINT const& screen, bool twice = false) {
  UvelleTest::MoveMouseTo(screen, 200);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    UvelleTest::LeftButton(true);
    UvelleTest::LeftButton(false);
  }
  UvelleTest::PumpFor(300);
}

void ClickControl(HWND dialog, int id) {
  HWND const control = ::GetDlgItem(dialog, id);
  ASSERT_NE(nullptr, control) << id;
  ClickAt(UvelleTest::CentreOf(control));
}

void BringToFront(HWND window) {
  ::SetForegroundWindow(window);
  UvelleTest::PumpFor(500);
}

bool HasControl(HWND dialog, int id) {
  return ::GetDlgItem(dialog, id) != nullptr;
}

// The pixels of the pane's client area as the screen shows them.
struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<COLORREF> Pixels;
  COLORREF At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

TPicture Capture(HWND pane) {
  TPicture picture;
  RECT client{};
  ::GetClientRect(pane, &client);
  POINT origin{0, 0};
  ::ClientToScreen(pane, &origin);
  picture.Width = client.right;
  picture.Height = client.bottom;
  HDC const screen = ::GetDC(nullptr);
  HDC const memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP const bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ const old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, picture.Width, picture.Height, screen, origin.x, origin.y, SRCCOPY);
  ::GdiFlush();
  auto const* const words = static_cast<DWORD const*>(bits);
  picture.Pixels.assign(words, words + static_cast<std::size_t>(picture.Width) * picture.Height);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return picture;
}

// The differing pixels of the area both pictures hold.
int CountDifferences(TPicture const& a, TPicture const& b) {
  int differences = 0;
  for (int y = 0; y < std::min(a.Height, b.Height); ++y) {
    for (int x = 0; x < std::min(a.Width, b.Width); ++x) {
      differences += a.At(x, y) != b.At(x, y) ? 1 : 0;
    }
  }
  return differences;
}

std::string DocumentsFolder() {
  char folder[MAX_PATH] = {};
  ::SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                     folder);
  return folder;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return text;
}

// The row of the jewel-case template in the templates dialog's list of
// audio templates (sorted by name, as the dialog sorts them); the first row
// when no name says so.
int JewelCaseRow(std::string* file) {
  std::string const folder = ProgramTest::ProgramRelative("Presets\\Label\\Templates\\Audio");
  std::vector<std::string> titles;
  WIN32_FIND_DATAA found{};
  HANDLE const search = ::FindFirstFileA((folder + "\\*.lab").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string const name = found.cFileName;
      titles.push_back(name.substr(0, name.size() - 4));
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  std::sort(titles.begin(), titles.end(), [](std::string const& a, std::string const& b) {
    return ::lstrcmpiA(a.c_str(), b.c_str()) < 0;
  });
  int row = 0;
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    if (Lower(titles[i]).find("jewel") != std::string::npos) {
      row = i;
      break;
    }
  }
  if (!titles.empty()) {
    *file = folder + "\\" + titles[row] + ".lab";
  }
  return titles.empty() ? -1 : row;
}

// The centre of a text box on the front that a click there hits (no object
// above it covers that point), in hundredths of a millimetre; false when the
// front has none.
bool TextBoxCentre(TLabelUnit const& front, POINT* centre) {
  std::vector<TLabelObject const*> objects;
  for (TLabelObject const* object : front) {
    objects.push_back(object);
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    TLabelObject const& box = *objects[i];
    if (box.ClassId != kLabelBoxTextClass || box.IsFrame) {
      continue;
    }
    POINT const point{(box.Rect.left + box.Rect.right) / 2, (box.Rect.top + box.Rect.bottom) / 2};
    bool covered = false;
    for (std::size_t j = i + 1; j < objects.size(); ++j) {
      TRect const& above = objects[j]->Rect;
      int const top = std::max(above.top, above.bottom);
      int const bottom = std::min(above.top, above.bottom);
      covered = covered || (point.x >= above.left && point.x <= above.right && point.y <= top &&
                            point.y >= bottom);
    }
    if (!covered) {
      *centre = point;
      return true;
    }
  }
  return false;
}

// A label point on the pane at zoom 1 and no scrolling: 10 mm of margin,
// y pointing up in the label and down on the screen.
POINT PaneToScreen(HWND pane, POINT const& label) {
  HDC const dc = ::GetDC(pane);
  double const perMmX = ::GetDeviceCaps(dc, LOGPIXELSX) / 25.4;
  double const perMmY = ::GetDeviceCaps(dc, LOGPIXELSY) / 25.4;
  ::ReleaseDC(pane, dc);
  POINT point{static_cast<LONG>((1000 + label.x) / 100.0 * perMmX),
              static_cast<LONG>((1000 - label.y) / 100.0 * perMmY)};
  ::ClientToScreen(pane, &point);
  return point;
}

// Where the front lands on the page, in millimetres from the sheet's
// top-left corner: the layout's first position, moved left and up by the
// test printer's calibration, from the corner of the printer's printable
// area.
std::string ExpectedFrontRect(TLabelUnit const& front) {
  TLabelPageLayout const& layout = front.PageLayout;
  TPoint offset(0, 0);
  CalibrationRegistry().Load(CalibrationFileName());
  for (TCalibrationEntry const& entry : CalibrationRegistry().Entries) {
    if (std::string(entry.Device.c_str()) == UvelleTest::kTestPrinterName && !entry.Landscape) {
      offset = entry.Offset;
    }
  }
  double marginX = 0;
  double marginY = 0;
  if (HDC const printer = ::CreateDCA("WINSPOOL", UvelleTest::kTestPrinterName, nullptr, nullptr)) {
    marginX =
        ::GetDeviceCaps(printer, PHYSICALOFFSETX) * 25.4 / ::GetDeviceCaps(printer, LOGPIXELSX);
    marginY =
        ::GetDeviceCaps(printer, PHYSICALOFFSETY) * 25.4 / ::GetDeviceCaps(printer, LOGPIXELSY);
    ::DeleteDC(printer);
  }
  TSize const position = layout.Positions.empty() ? TSize(0, 0) : layout.Positions.front();
  char text[160];
  std::snprintf(
      text, sizeof text, "%.2f %.2f %.2f %.2f\n", marginX + (position.cx - offset.x) / 10.0,
      marginY + (position.cy - offset.y) / 10.0, layout.Label.cx / 10.0, layout.Label.cy / 10.0);
  return text;
}

class FirstUse : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    // A first start: no settings, so no folders or recent files of before.
    ::DeleteFileA(ProgramTest::ProgramRelative("system\\main_kv.set").c_str());
    ::DeleteFileA(Saved.c_str());
  }
  void TearDown() override {
    UvelleTest::ReleaseInput();
    ::DeleteFileA(Saved.c_str());
    TLanguageFilesTest::TearDown();
  }
  std::string const Saved = DocumentsFolder() + "\\" + kLabelName + ".lab";
};

TEST_F(FirstUse, NewLabelSavedUnderANameReopensAsDrawnAndPrintsWhereTheLayoutSays) {
  std::string templateFile;
  int const row = JewelCaseRow(&templateFile);
  ASSERT_GE(row, 0) << "the program ships audio templates";
  POINT boxCentre{};
  {
    TLabelDocument* const shipped =
        OpenLabelDocument(TFileName(templateFile.c_str()), nullptr, false);
    ASSERT_NE(nullptr, shipped) << templateFile;
    bool const hasBox = TextBoxCentre(shipped->Front, &boxCentre);
    shipped->Delete();
    ASSERT_TRUE(hasBox) << templateFile << " has a text box on its front";
  }

  TProgram program;
  ASSERT_TRUE(program.Started);
  HWND const frame = WaitForTop(program, kMainWindowClass);
  ASSERT_NE(nullptr, frame);
  UvelleTest::PumpFor(3000);
  BringToFront(frame);

  // Ctrl+N: the templates dialog; the jewel case's row, and Enter.
  Chord({VK_CONTROL, 'N'});
  HWND const templates = WaitForTop(program, "#32770", 15000);
  ASSERT_NE(nullptr, templates) << "Ctrl+N opens the templates dialog";
  BringToFront(templates);
  ClickAt(UvelleTest::CentreOf(::GetDlgItem(templates, 100)));
  Chord({VK_HOME});
  for (int i = 0; i < row; ++i) {
    Chord({VK_DOWN});
  }
  Chord({VK_RETURN});
  HWND label = WaitForLabelWindow(frame);
  ASSERT_NE(nullptr, label) << "Enter opens the chosen template as a new label";
  HWND pane = PaneOf(label);
  ASSERT_NE(nullptr, pane);
  UvelleTest::PumpFor(1500);

  // The text box's context menu (a right click on it) and its Properties
  // (P) open the text box dialog; the title goes at the end of its text.
  UvelleTest::MoveMouseTo(PaneToScreen(pane, boxCentre), 200);
  UvelleTest::MouseButton(MOUSEEVENTF_RIGHTDOWN);
  UvelleTest::MouseButton(MOUSEEVENTF_RIGHTUP);
  ASSERT_NE(nullptr, WaitForTop(program, "#32768", 10000)) << "a right click opens the menu";
  Chord({'P'});
  HWND const box = WaitForTop(program, "#32770", 15000);
  ASSERT_NE(nullptr, box) << "Properties opens the text box dialog";
  BringToFront(box);
  ClickControl(box, 113);
  Chord({VK_CONTROL, VK_END});
  UvelleTest::Type(" ");
  UvelleTest::Type(kTitle);
  ClickControl(box, IDOK);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !::IsWindow(box); }, 10000));

  // Ctrl+Shift+S: a save dialog without the open dialog's modes, in the
  // user's documents; a name and Enter.
  BringToFront(frame);
  Chord({VK_CONTROL, VK_SHIFT, 'S'});
  HWND const save = WaitForTop(program, "#32770", 15000);
  ASSERT_NE(nullptr, save) << "Ctrl+Shift+S opens the save dialog";
  char caption[256] = {};
  ::GetWindowTextA(save, caption, sizeof caption);
  EXPECT_NE(std::string::npos, Lower(caption).find("save")) << caption;
  for (int const mode : {100, 101, 102}) {
    EXPECT_FALSE(HasControl(save, mode)) << "the save dialog shows open mode " << mode;
  }
  BringToFront(save);
  UvelleTest::Type(kLabelName);
  Chord({VK_RETURN});
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !::IsWindow(save); }, 15000));
  // The program's answer that it saved: the label's name in the caption (a
  // question in a box instead is named).
  ASSERT_TRUE(UvelleTest::PumpUntil(
      [&] {
        char title[256] = {};
        ::GetWindowTextA(frame, title, sizeof title);
        return std::string(title).find(kLabelName) != std::string::npos;
      },
      15000))
      << "the label is saved under its name; " << ProgramState(program, frame);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(Saved.c_str()))
      << Saved << ": the save dialog starts in the user's documents";

  // The unit as drawn, with nothing selected (a click in the margin).
  ClickAt(PaneToScreen(pane, POINT{-500, 500}));
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(frame), 500);
  TPicture const before = Capture(pane);

  // Ctrl+W closes the label; the File menu's first recent file reopens it.
  BringToFront(frame);
  Chord({VK_CONTROL, 'W'});
  ASSERT_EQ(nullptr, WaitForLabelWindow(frame, false, 15000))
      << "Ctrl+W closes the label; " << ProgramState(program, frame);
  Chord({VK_MENU, 'F'});
  Chord({'1'});
  label = WaitForLabelWindow(frame, true, 15000);
  ASSERT_NE(nullptr, label) << "the File menu lists the saved label first among its recent files";
  pane = PaneOf(label);
  ASSERT_NE(nullptr, pane);
  UvelleTest::PumpFor(1500);
  UvelleTest::MoveMouseTo(UvelleTest::CentreOf(frame), 500);
  TPicture const after = Capture(pane);
  EXPECT_GE(std::min(before.Width, after.Width), 200);
  EXPECT_GE(std::min(before.Height, after.Height), 200);
  EXPECT_EQ(0, CountDifferences(before, after)) << "the reopened label draws as it was saved";

  // The label's preferences print the frame lines, so the page shows the
  // label's rectangle whatever the template draws; then Ctrl+P and Enter
  // print the front to the test printer.
  std::string const expected = [&] {
    TLabelDocument* const reopened = OpenLabelDocument(TFileName(Saved.c_str()), nullptr, false);
    std::string text = reopened ? ExpectedFrontRect(reopened->Front) : std::string();
    if (reopened) {
      EXPECT_FALSE(reopened->Front.PageLayout.Landscape);
      reopened->Delete();
    }
    return text;
  }();
  ASSERT_FALSE(expected.empty());
  BringToFront(frame);
  // Label > Label preferences, the menu's last item.
  Chord({VK_MENU});
  Chord({'L'});
  Chord({VK_END});
  Chord({VK_RETURN});
  HWND const preferences = WaitForTop(program, "#32770", 15000);
  ASSERT_NE(nullptr, preferences) << "Label > Label preferences";
  BringToFront(preferences);
  ::GetWindowTextA(preferences, caption, sizeof caption);
  ASSERT_TRUE(HasControl(preferences, 102)) << "\"" << caption << "\" is no label preferences";
  if (::SendDlgItemMessageA(preferences, 102, BM_GETCHECK, 0, 0) != BST_CHECKED) {
    ClickControl(preferences, 102);
  }
  EXPECT_EQ(BST_CHECKED, ::SendDlgItemMessageA(preferences, 102, BM_GETCHECK, 0, 0));
  ClickControl(preferences, IDOK);
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !::IsWindow(preferences); }, 10000));

  // The printer's port: a file in the prefix's drive C.
  char const* const output = UvelleTest::kTestPrinterPort;
  ::DeleteFileA(output);
  BringToFront(frame);
  Chord({VK_CONTROL, 'P'});
  HWND const print = WaitForTop(program, "#32770", 15000);
  ASSERT_NE(nullptr, print) << "Ctrl+P opens the print dialog";
  // Its preview shows the page; Esc leaves it for the dialog, and Enter
  // prints.
  BringToFront(print);
  ClickControl(print, 116);
  HWND preview = nullptr;
  UvelleTest::PumpUntil(
      [&] {
        preview = OtherTop(program, {frame, print});
        return preview != nullptr;
      },
      15000);
  ASSERT_NE(nullptr, preview) << "the print preview shows";
  BringToFront(preview);
  Chord({VK_ESCAPE});
  EXPECT_TRUE(UvelleTest::PumpUntil([&] { return !::IsWindow(preview); }, 10000))
      << "Esc closes the preview";
  BringToFront(print);
  Chord({VK_RETURN});
  ASSERT_TRUE(UvelleTest::PumpUntil([&] { return !::IsWindow(print); }, 15000));
  std::string page;
  UvelleTest::PumpUntil(
      [&] {
        page = ProgramTest::ReadWholeFile(output);
        return page.find("%%EOF") != std::string::npos;
      },
      30000);
  ASSERT_NE(std::string::npos, page.find("%%EOF")) << "the front printed to " << output;

  char const* const peer = std::getenv("CARVOSSA_FIRST_USE_PEER_DIR");
  if (peer != nullptr) {
    std::string const folder = std::string("Z:") + peer;
    ::CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_TRUE(ProgramTest::WriteWholeFile(folder + "\\front.ps", page));
    EXPECT_TRUE(ProgramTest::WriteWholeFile(folder + "\\expected.txt", expected));
  }

  // The end: the changed preferences may ask to save, so the program is
  // ended as the test began it.
  ::PostMessageA(frame, WM_CLOSE, 0, 0);
  UvelleTest::PumpUntil([&] { return !program.Running(); }, 5000);
}

} // namespace
