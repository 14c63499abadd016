// What the document/view tests share: a small text document kind (".tst"
// files holding their text) with its view in an MDI child, a document
// manager that records what reaches its hooks, a folder of test files, the
// recorder that answers the message boxes, and the runner that gives each
// test an application thread while the test's main thread shows the boxes.
#ifndef FRAMEWORK_DOCVIEW_TESTS_DOCVIEWTESTSUPPORT_H
#define FRAMEWORK_DOCVIEW_TESTS_DOCVIEWTESTSUPPORT_H

#include "foundation/errors/TException.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "framework/docview/TDocManager.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TMemento.h"
#include "framework/docview/TView.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/shell/FrameWindow.h"
#include "framework/shell/MDIChild.h"
#include "framework/shell/MDIClient.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "framework/window/tests/UvelleTestEnvironment.h"

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace DocViewTest {

// The boxes shown while a scope lives: their texts, answered from a list of
// answers (then the default).
struct TBoxLog {
  std::mutex Lock;
  std::vector<std::string> Texts;
  std::deque<int> Answers;
  int DefaultAnswer = IDNO;
  // Runs inside the box, on the thread that shows it.
  void (*DuringBox)() = nullptr;

  std::vector<std::string> Shown() {
    std::lock_guard<std::mutex> guard(Lock);
    return Texts;
  }
};
TBoxLog& Boxes();

class TBoxScope {
public:
  explicit TBoxScope(std::deque<int> answers = {}, int defaultAnswer = IDNO);
  TBoxScope(TBoxScope const&) = delete;
  TBoxScope& operator=(TBoxScope const&) = delete;
  ~TBoxScope();
};

// The English string file of the program as the current string table.
class TEnglishTexts {
public:
  TEnglishTexts();
  TEnglishTexts(TEnglishTexts const&) = delete;
  TEnglishTexts& operator=(TEnglishTexts const&) = delete;
  ~TEnglishTexts();

private:
  std::string Table;
};

// A folder of its own in the temporary folder, removed with its files.
class TTempFolder {
public:
  TTempFolder();
  TTempFolder(TTempFolder const&) = delete;
  TTempFolder& operator=(TTempFolder const&) = delete;
  ~TTempFolder();

  std::string Path(std::string const& name) const { return Folder + "\\" + name; }
  // Writes the file and answers its path.
  std::string Write(std::string const& name, std::string const& contents) const;
  std::string Read(std::string const& name) const;
  bool Exists(std::string const& name) const;
  std::vector<std::string> Files() const;
  std::string const& GetFolder() const { return Folder; }

private:
  std::string Folder;
};

std::string ReadFile(std::string const& path);

class TTextDocument : public TDocument {
public:
  enum EFailure { SavesWell, FailsHalfWritten, ThrowsHalfWritten };

  TTextDocument(TDocTemplate const& kind, TFileName const* name, TDocument* parent = nullptr)
      : TDocument(kind, name, parent) {}

  bool OnSave(TFileFormat const& format, TFileName const& name, ESaveMode mode, bool* updateName,
              int index, TFileWritingOptions const* options, bool first, bool second) override;
  void ExecuteOpenOptions(TString<char> const& options, bool alreadyOpen) override;
  bool IsEmpty() const override { return Empty; }
  bool IsEffectivelyReferingTo(TDocument const&) const override { return true; }

  std::string Text;
  EFailure Failure = SavesWell;
  bool Empty = false;
  std::vector<std::string> Options;
  std::vector<std::string> SavedNames;
  std::vector<int> SavedModes;
};

class TTextView : public TWindow, public TView {
public:
  explicit TTextView(TDocument& doc) : TWindow(nullptr, "text"), TView("TextView", doc, this) {}
};

// A kind of ".tst" (or another extension) text files.
class TTextTemplate : public TDocTemplate {
public:
  TTextTemplate(char const* name, char const* extension, unsigned flags);

  TDocument* OpenDoc(TFileName const& name, DocMemento const* memento, bool withView, bool openFlag,
                     bool asTemplate, bool forceNew, void* extra) override;
  TView* CreateView(TDocument& document, ViewMemento const* memento) override;
  bool OnBeginMultiOpen(int count) override {
    MultiOpens.push_back(count);
    return true;
  }

  std::string Filter;
  char const* FilterText = nullptr;
  char const* DisplayName = nullptr;
  bool ThrowOnOpen = false;
  int Opened = 0;
  std::vector<int> MultiOpens;
};

// The main frame of the tests; its class is the probe's main-window class,
// so that a second start of the probe finds it.
class TDocFrame : public FrameWindow {
public:
  explicit TDocFrame(TMDIClient& client);
  char const* GetClassName() override { return "UvelleProbeMain"; }
};

// The document manager of the tests: a main frame with an MDI desktop, and
// a record of its hooks.
class TDocApp : public TDocManager {
public:
  TDocApp();
  explicit TDocApp(char const* settingsFile);

  void InitMainWindow() override;
  void OnProcessExternalProcessInfo(TString<unsigned short> const& text) override;
  void OnGlobalRemoteControlMessage(char const* text) override { RemoteTexts.push_back(text); }
  // The tests of the layouts call the framework's own.
  void SaveLayout(TDatabase&, short) override { ++LayoutSaves; }
  void RestoreLayout(TDatabase const&, short) override { ++LayoutRestores; }
  bool OnCommand(int id) override;
  void OnExceptionMessage(TException& e) override { ExceptionTexts.push_back(e.GetText()); }

  // Builds the frame and the desktop without running the start.
  void MakeShell();

  std::vector<std::string> ExternalTexts;
  std::vector<std::string> RemoteTexts;
  std::vector<std::string> ExceptionTexts;
  std::vector<int> Commands;
  int LayoutSaves = 0;
  int LayoutRestores = 0;
  TDocFrame* TheFrame = nullptr;
};

// Runs body(app) on a thread of its own with a new App, while this thread
// shows the boxes that the body's messages ask for.
void RunOnAppThread(void (*body)(void*), void* context, TDocApp* (*make)());

template <class App, class Body> void OnDocAppThread(Body&& body) {
  struct TCall {
    Body* Fn;
    static void Run(void* context) {
      TDocApp& app = *static_cast<TDocApp*>(DocManager());
      (*static_cast<TCall*>(context)->Fn)(static_cast<App&>(app));
    }
  } call{&body};
  RunOnAppThread(&TCall::Run, &call, [] { return static_cast<TDocApp*>(new App); });
}

// Sets the thread's keyboard state of a key (down or up).
void SetKeyState(int key, bool down);

// The record that VeryFirstInit keeps, set from a thread that has no
// framework record (which changes nothing else).
void SetEarlyInitRecord(TEarlyInitInfo* info);

// Pumps the calling thread until the test holds or the time is out.
bool PumpAppUntil(TDocManager& app, bool (*done)(void*), void* data, DWORD ms = 3000);

} // namespace DocViewTest

#endif
