/*
 * Runs document/view code with no user present and with files of its own. RunOnAppThread gives a
 * test body an application thread while the calling thread serves it, so the box log behind
 * Boxes() is shared between threads and guarded by its Lock. TBoxScope resets that log and
 * installs AnswerBox; TTextTemplate::OpenDoc reads a file into a TTextDocument, whose OnSave
 * writes it back or fails half way on request. A test that needs views in real MDI children calls
 * MakeShell before it creates them.
 */
#include "framework/docview/tests/DocViewTestSupport.h"

#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "framework/base/UvelleMessageBox.h"
#include "framework/window/TMenuDescr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace DocViewTest {

TBoxLog& Boxes() {
  static TBoxLog log;
  return log;
}

namespace {

// Takes the answers from the front of the list and then falls back to the default: with {IDNO,
// IDCANCEL} and IDYES as default, the third box gets IDYES. A null text is recorded as an empty
// string, so the number of texts equals the number of boxes.
int AnswerBox(HWND, char const* text, char const*, unsigned) {
  TBoxLog& log = Boxes();
  int answer = IDNO;
  void (*during)() = nullptr;
  {
    std::lock_guard<std::mutex> guard(log.Lock);
    log.Texts.push_back(text ? text : "");
    if (!log.Answers.empty()) {
      answer = log.Answers.front();
      log.Answers.pop_front();
    } else {
      answer = log.DefaultAnswer;
    }
    // The hook is copied under the lock but run after its release. A hook that calls Shown() takes
    // the same mutex, which is not recursive, and would otherwise block itself.
    during = log.DuringBox;
  }
  if (during) {
    during();
  }
  return answer;
}

} // namespace

// Texts of an earlier scope are dropped, so counts start at zero. Scopes do not nest: an inner one
// replaces the outer one's answers, and its end removes the message box function for both.
TBoxScope::TBoxScope(std::deque<int> answers, int defaultAnswer) {
  TBoxLog& log = Boxes();
  std::lock_guard<std::mutex> guard(log.Lock);
  log.Texts.clear();
  log.Answers = std::move(answers);
  log.DefaultAnswer = defaultAnswer;
  log.DuringBox = nullptr;
  SetUvelleMessageBoxFunction(AnswerBox);
}

TBoxScope::~TBoxScope() {
  SetUvelleMessageBoxFunction(nullptr);
  Boxes().DuringBox = nullptr;
}

TEnglishTexts::TEnglishTexts() {
  std::string const file = ProgramFolder() + "system\\EnglishKv.str";
  // The string table is handed over as a pointer into Table, so the bytes stay in this member
  // until the destructor has reset the current table.
  Table = ReadFile(file);
  EXPECT_TRUE(NotifyStringTable(reinterpret_cast<TStringEntry const*>(Table.data()), Table.size()));
}

TEnglishTexts::~TEnglishTexts() {
  NotifyStringTable(nullptr, 0);
}

TTempFolder::TTempFolder() {
  static int counter = 0;
  char temp[MAX_PATH] = "";
  ::GetTempPathA(MAX_PATH, temp);
  // The process id keeps test programs running side by side apart, and the counter separates
  // folders within one process, as in "docview-4711-1" and "docview-4711-2".
  Folder = std::string(temp) + "docview-" + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(++counter);
  if (!Folder.empty() && Folder.back() == '\\') {
    Folder.pop_back();
  }
  ::CreateDirectoryA(Folder.c_str(), nullptr);
}

TTempFolder::~TTempFolder() {
  // DeleteFileA refuses a read-only file, so the attributes are reset first. Files() leaves out
  // directories, and RemoveDirectoryA removes only an empty folder, so a test that makes a
  // subfolder has to remove it itself.
  for (std::string const& name : Files()) {
    ::SetFileAttributesA(Path(name).c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(Path(name).c_str());
  }
  ::RemoveDirectoryA(Folder.c_str());
}

std::string TTempFolder::Write(std::string const& name, std::string const& contents) const {
  std::string const path = Path(name);
  std::ofstream out(path, std::ios::binary);
  out << contents;
  return path;
}

std::string TTempFolder::Read(std::string const& name) const {
  return ReadFile(Path(name));
}

bool TTempFolder::Exists(std::string const& name) const {
  return ::GetFileAttributesA(Path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> TTempFolder::Files() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE const search = ::FindFirstFileA((Folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names.push_back(found.cFileName);
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return names;
}

// A file that cannot be opened reads as an empty string, the same as an empty file;
// TTempFolder::Exists tells the two apart.
std::string ReadFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TTextDocument::OnSave(TFileFormat const&, TFileName const& name, ESaveMode mode, bool*, int,
                           TFileWritingOptions const*, bool, bool) {
  std::string const path = name.GetName().to_astr().c_str();
  // The call is recorded before anything is written, so a failed attempt counts as well.
  SavedNames.push_back(path);
  SavedModes.push_back(mode);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (Failure == SavesWell) {
    out << Text;
    return true;
  }
  // Half the text reaches the disk before the failure.
  out << Text.substr(0, Text.size() / 2);
  // Closed before the failure is reported, so that the partial text is on disk and no open handle
  // hinders the caller in replacing or deleting the file.
  out.close();
  if (Failure == ThrowsHalfWritten) {
    throw TException("the disk failed");
  }
  return false;
}

void TTextDocument::ExecuteOpenOptions(TString<char> const& options, bool) {
  Options.push_back(options.c_str());
}

TTextTemplate::TTextTemplate(char const* name, char const* extension, unsigned flags)
    : TDocTemplate(name, extension, flags) {
  // Filter is complete before its c_str() is taken; changing it later can leave FilterText
  // dangling.
  Filter = std::string("Text files|*.") + extension;
  FilterText = Filter.c_str();
  OpenFilterText = &FilterText;
  SaveFilterText = &FilterText;
  DisplayName = Name.c_str();
  TypeTexts[0] = &DisplayName;
}

TDocument* TTextTemplate::OpenDoc(TFileName const& name, DocMemento const* memento, bool withView,
                                  bool, bool asTemplate, bool, void*) {
  // Counted before the possible throw, so Opened holds attempts, not successes. Opening as a
  // template still reads the text but gives the document no name.
  ++Opened;
  if (ThrowOnOpen) {
    throw TException("the file is damaged");
  }
  auto* const doc = new TTextDocument(*this, asTemplate ? nullptr : &name);
  doc->Text = ReadFile(name.GetName().to_astr().c_str());
  if (memento && memento->GetOptions()) {
    doc->ExecuteOpenOptions(*memento->GetOptions(), false);
  }
  if (withView) {
    CreateView(*doc, memento ? memento->GetViewMemento() : nullptr);
  }
  return doc;
}

TView* TTextTemplate::CreateView(TDocument& document, ViewMemento const*) {
  auto* const view = new TTextView(document);
  TDocManager* const manager = DocManager();
  // Without a desktop window the view is made bare, with no MDI child around it, which is enough
  // for tests that only count views.
  if (manager && manager->GetMDIClient() && manager->GetMDIClient()->GetHandle()) {
    auto* const child = new MDIChild(view);
    child->Create();
  }
  return view;
}

TDocFrame::TDocFrame(TMDIClient& client) : FrameWindow("Doc shell", TResId(0), client, true) {}

TDocApp::TDocApp() : TDocManager("DocApp", nullptr, false, 0, 0, 0, false, false) {}

TDocApp::TDocApp(char const* settingsFile)
    : TDocManager("DocApp", settingsFile, false, 0, 0, 0, false, false) {}

void TDocApp::InitMainWindow() {
  auto* const client = new MDIClient;
  TheFrame = new TDocFrame(*client);
  SetMainWindow(TheFrame);
}

void TDocApp::MakeShell() {
  InitMainWindow();
  // As the start does: the main window hands the application what it does
  // not handle itself.
  TheFrame->SetFlag(TWindow::FlagMainWindow);
  TheFrame->Create();
  TheFrame->MoveWindow(20, 20, 640, 480, true);
  ::ShowWindow(TheFrame->GetHandle(), SW_SHOWNORMAL);
  UvelleTest::Pump();
}

void TDocApp::OnProcessExternalProcessInfo(TString<unsigned short> const& text) {
  ExternalTexts.push_back(text.to_astr().c_str());
}

bool TDocApp::OnCommand(int id) {
  Commands.push_back(id);
  return TDocManager::OnCommand(id);
}

void RunOnAppThread(void (*body)(void*), void* context, TDocApp* (*make)()) {
  UINT const pointerMessage = UvelleTest::WindowPtrMessage();
  UvelleTest::RunServingMain([&] {
    TDocApp* const app = make();
    GetUIThreadData()->WindowPtrMessage = pointerMessage;
    body(context);
    if (TFrameWindow* const frame = app->GetMainWindow()) {
      // The frame goes first, as at the end of a run.
      frame->Destroy(0);
      delete frame;
    }
    delete app;
  });
  UvelleTest::RestoreApp();
}

void SetKeyState(int key, bool down) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // The high bit marks a key as down. Only the calling thread's key table changes, so this must
  // run on the thread whose code asks for the key.
  keys[key] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

void SetEarlyInitRecord(TEarlyInitInfo* info) {
  std::thread([info] { VeryFirstInit(info); }).join();
}

bool PumpAppUntil(TDocManager& app, bool (*done)(void*), void* data, DWORD ms) {
  DWORD const start = ::GetTickCount();
  while (!done(data)) {
    // The unsigned difference stays right when the tick count wraps round to zero. The condition
    // is tested before the time, and the wait below ends after 10 ms at the latest, so a condition
    // that changes without a message is still noticed.
    if (::GetTickCount() - start > ms) {
      return false;
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      app.ProcessMsg(msg);
    }
    app.OnIdle();
  }
  return true;
}

} // namespace DocViewTest
