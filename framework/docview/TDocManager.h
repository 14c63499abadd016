// The application object of a document program. Beyond the message loop of
// TApplication it owns the preferences tree, the recent and favourite files,
// the list of open documents with their condemned ones, the warning and
// copy-data queues, help and tips, and the order of the instance's start and
// end. Its operations are spread over files by area: life, preferences and
// input (TDocManager.cpp), opening (TDocManagerOpen.cpp), the document list
// (TDocManagerList.cpp), help, tips and warnings (TDocManagerHelp.cpp), the
// registry (TDocManagerRegistry.cpp) and the menu loop
// (TDocManagerMenuLoop.cpp). The framework reaches the one instance of a
// thread through DocManager().
#ifndef FRAMEWORK_DOCVIEW_TDOCMANAGER_H
#define FRAMEWORK_DOCVIEW_TDOCMANAGER_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/core/TFlexList.h"
#include "foundation/core/TListOfPointers.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"
#include "framework/docview/TDatabase.h"
#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "framework/docview/TFileHistorian.h"
#include "framework/docview/TShellHost.h"
#include "framework/window/TApplication.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class AException;
class TCommandEnabler;
class TDockingSetupManager;
class TView;
class TWindow;
struct TException;

// The document manager's commands and messages.
constexpr int kCmHelpContents = 20013;
constexpr int kCmAbout = 20016;
constexpr int kCmTipOfTheDayAtStart = 20091;
constexpr int kCmWarnUser = 20092;
constexpr int kCmTipsOnOff = 20096;
constexpr int kCmDocInfo = 20097;
constexpr int kCmOldTips = 20100;
constexpr int kCmNewTips = 20101;
constexpr UINT kCopyDataWakeUpMessage = 33773;
constexpr UINT kCloseAllUnchangedMessage = 34768;
constexpr UINT kHelpRequestMessage = 34781;
// The file selector's expand bitmap in the current resource module.
constexpr int kExpandBitmapId = 22030;
// The document string that opens nothing and restores no layout.
constexpr char kNoRestoreMarker[] = "_NR_";

// A weak handle of a document: its pointer and its everlasting id (0 means
// any id).
class UVELLE_API TDocumentID {
public:
  TDocumentID() = default;
  explicit TDocumentID(TDocument const* doc) { Init(doc); }
  TDocumentID(TDocument const* doc, std::int32_t id) { Init(doc, id); }
  void Init(TDocument const* doc) { Init(doc, doc ? doc->GetEverlastingId() : 0); }
  void Init(TDocument const* doc, std::int32_t id) {
    Document = doc;
    Id = id;
  }
  void Clear() { Init(nullptr, 0); }
  bool IsInitialized() const { return Id != 0; }
  TDocument const* GetDocument() const { return Document; }
  std::int32_t GetId() const { return Id; }
  bool operator==(TDocumentID const& other) const {
    return Document == other.Document && Id == other.Id;
  }
  bool operator!=(TDocumentID const& other) const { return !(*this == other); }

private:
  TDocument const* Document = nullptr;
  std::int32_t Id = 0;
};

// A help request of the framework's own types -3 and -4 carries a key after
// the system's record.
struct THelpInfoWithKey {
  HELPINFO Info;
  std::uint32_t Key;
};

// The system calls behind help: WinHelp and the shell's "open". Tests record
// them; null restores the system's.
struct THelpCalls {
  bool (*WinHelp)(HWND owner, char const* file, unsigned command, ULONG_PTR data);
  void (*ShellOpen)(char const* file);
};
UVELLE_API void SetHelpCalls(THelpCalls const& calls);

// What OnlyShowSpecificWindows changed, so that RestoreWindowStates can put
// it back: windows are kept by handle, since any of them may be destroyed
// in between (those are skipped).
class UVELLE_API TGlobalWindowState {
public:
  // A window of the kind was found among the MDI windows.
  bool ExistHotDocuments() const { return HotDocuments; }
  TDocTemplate const* GetKind() const { return Kind; }
  // The MDI windows as they lay, topmost first.
  std::vector<HWND> const& GetMdiChildren() const { return MdiChildren; }
  HWND GetTopmostChild() const { return MdiChildren.empty() ? nullptr : MdiChildren.front(); }
  std::vector<HWND> const& GetEnabledWindows() const { return EnabledWindows; }
  std::vector<HWND> const& GetHiddenViewWindows() const { return HiddenViewWindows; }
  std::vector<HWND> const& GetHiddenOtherWindows() const { return HiddenOtherWindows; }
  void Reset() { *this = TGlobalWindowState(); }

private:
  friend class TDocManager;

  std::vector<HWND> EnabledWindows;
  std::vector<HWND> HiddenViewWindows;
  std::vector<HWND> HiddenOtherWindows;
  std::vector<HWND> MdiChildren;
  TDocTemplate const* Kind = nullptr;
  bool HotDocuments = false;
};

// How OpenDocument opens a file; the defaults are the ordinary open command's.
struct TOpenDocumentOptions {
  // Views and open options to restore, or none.
  DocMemento const* Memento = nullptr;
  // A changed copy that is open already asks whether to reload from disk.
  bool AskReload = false;
  bool Activate = true;
  // Told whether the file was open already; may be null.
  bool* AlreadyOpen = nullptr;
  bool UpdateRecent = true;
  // Passed to the document's open.
  bool OpenFlag = true;
  // Opens a second copy even when the file is open already.
  bool ForceNew = false;
  EOpenMode Mode = kOpenNormal;
  void* Extra = nullptr;
};

class UVELLE_API TDocManager : public TApplication {
public:
  // The thread's file backup mode that lets each template's flags decide.
  static constexpr int kAutomaticBackup = 4;

  // settingsFile is relative to the program's folder (null: no file);
  // configMode loads it sorted with a time stamp.
  TDocManager(char const* name = nullptr, char const* settingsFile = nullptr,
              bool configMode = false, int splashDib = 0, unsigned long minSplashTime = 0,
              int aboutValue = 0, bool historianFlag = false, bool mainThread = true);
  // The shell's form: globalModule receives this object.
  TDocManager(char const* name, TModule*& globalModule, bool mainThread);
  ~TDocManager() override;

  // Life of the instance.
  bool CanClose() override;
  bool ProcessAppMsg(MSG& msg) override;
  bool OnCommand(int id) override;
  bool OnCommandEnable(TCommandEnabler& enabler) override;
  void DeleteCondemned() override;
  void OnIdle() override;
  void InitInstance() override;

  virtual TString<char> GetHelpFileName();
  virtual void DoBeforeRestoringLayout() {}
  virtual void DoAfterRestoringLayout() {}
  virtual int SelectContextHelp(int) const { return 0; }
  virtual void OnGlobalRemoteControlMessage(char const*) {}
  // The layout of the MDI windows: one record per remembered document and
  // one per MDI window, in one write. The manager passes LayoutDatabase and
  // its type; a program may pass another database.
  virtual void SaveLayout(TDatabase& db, short type);
  virtual void RestoreLayout(TDatabase const& db, short type);
  virtual void RestoreDockingLayout();
  // Only the MDI windows of one kind stay shown (and enabled, as the main
  // frame), for a choice among them while a modal window runs; the state
  // records what changed and RestoreWindowStates puts it back, bringing
  // toTop (may be null) to the top.
  void OnlyShowSpecificWindows(TDocTemplate const& kind, TGlobalWindowState& state);
  void RestoreWindowStates(TGlobalWindowState& state, TWindow* toTop);
  virtual bool OnStartRubber() { return false; }
  virtual void OnEndRubber(TRect const&) {}
  virtual bool OnKey(MSG const&, bool) { return false; }
  virtual void OnProcessExternalProcessInfo(TString<unsigned short> const&) {}
  virtual void OnInitInstance();
  virtual void OnCloseInstance();
  virtual void LoadPref(TConfig& config);
  virtual void SavePref(TConfig& config);
  // The main frame is gone.
  virtual void NotifyNoMoreFrame();
  virtual void DoBeforeRestoreLayout() {}
  virtual void DoAfterRestoreLayout() {}
  virtual void CmAboutDialog();
  virtual void OnExceptionMessage(TException&) {}
  // Help for a menu item, a window, a control or the frame.
  void DoHelp(HELPINFO* info) override;

  // Opening.
  virtual TDocument* OpenProperDocument(TFileName const& name, bool* probe,
                                        TPoint const* dropPoint);
  void OpenProperDocuments(TFlexList<TFileName> const& names, bool* probe, TPoint const* dropPoint);
  TDocument* OpenDocument(TDocTemplate& kind, TFileName const& name,
                          TOpenDocumentOptions const& options = TOpenDocumentOptions());
  TDocument* OpenAsTemplate(TDocTemplate& kind, TFileName const& name, bool openFlag);
  TDocument* OpenMultiFileDocument(TDocTemplate& kind, TString<unsigned short> const& names,
                                   DocMemento const* memento, bool askReload, bool activate,
                                   bool* alreadyOpen);
  void OpenMultipleFiles(TFlexList<TFileName> const& files, TDocTemplate& kind,
                         TListOfPointers<TDocument>* opened, bool noActivate, bool askReload,
                         bool* alreadyOpen, bool updateRecent, bool openFlag, EOpenMode mode);
  virtual void OpenFileOpenDialog(TDocTemplate& kind, char const* caption,
                                  TListOfPointers<TDocument>* opened, bool noActivate,
                                  bool askReload, bool* alreadyOpen, bool updateRecent,
                                  bool openFlag, bool singleSelection, TWindow* owner);
  // The same dialog; the chosen names come back unopened. False: cancelled.
  bool OpenFileOpenDialog(TDocTemplate& kind, char const* caption, bool singleSelection,
                          TFlexList<TFileName>& chosen, EOpenMode mode, int value, TWindow* owner);
  void ReloadDocument(TDocument& doc, bool force);
  static void ExplodeStringOfFileNames(TString<unsigned short> const& names,
                                       TFlexList<TFileName>& list);
  LRESULT EvCopyData(WPARAM wParam, LPARAM lParam);
  // The wake-up that EvCopyData posts: the queued texts are handled and
  // freed here as well as at idle, since a sender that keeps sending leaves
  // the loop no idle pass (each record posts another wake-up).
  LRESULT EvCopyDataWakeUp(WPARAM, LPARAM);
  LRESULT EvDropFiles(WPARAM drop, LPARAM);
  static void DropInfoToFileNameList(HDROP drop, TFlexList<TFileName>& list, TPoint& point);
  // One queued copy-data text, as the idle pass takes it.
  void ProcessCopyDataText(TString<char> const& text);
  // Handles and frees every queued copy-data text, the first first.
  void ProcessCopyDataQueue();

  // Favourite files.
  void CmAddFavourite();
  void CmValidateFavourite();
  void CmClearFavourite();
  void CeAddFavouriteFile(TCommandEnabler& enabler);
  void CeExistFavouriteFiles(TCommandEnabler& enabler);

  // The document list.
  static TDocTemplate* FindTemplate(char const* name);
  TDocument* FindFirst(TDocTemplate const& kind) const;
  // The first document of an exclusive kind.
  TDocument* FindMasterDoc();
  TDocument* FindDocument(long everlastingId) const;
  TDocument* FindDocument(TDocTemplate const& kind, TString<unsigned short> const& names,
                          bool* exact);
  TDocument* FindDocument(TDocTemplate const* kind, bool (*test)(TDocument const&, void const*),
                          void const* data);
  // The view in the client window of the desktop's active child; null when
  // there is none.
  TView* FindActiveView();
  TDocument* FindActiveDocument();
  bool IsValidDocument(TDocumentID const& id, bool notCondemned) const;
  // The next document is taken before fn runs: fn may delete the current one.
  void ForEach(TDocTemplate const* kind, void (*fn)(TDocument&, void*), void* data);
  void ForEachViewOf(TDocument const& doc, bool (*fn)(TWindow*, void*), void* data);
  void ForEachViewOf(TDocTemplate const& kind, bool (*fn)(TWindow*, void*), void* data);
  void InvalidateAllViewsOf(TDocTemplate const& kind);
  void ForEachDocSetTempFlag(TDocTemplate const* kind, bool on);
  void ForEachDocSetInternalTempFlag(TDocTemplate const* kind, bool on);
  void ForEachDocRemoveReferent(TDocument const& referent, TDocTemplate const* kind,
                                TDocument::EReferentMode mode, bool onlyLast);
  // Sorted by title, ignoring case.
  void BuildDocumentList(TListOfPointers<TDocument>& list, TDocTemplate const* kind,
                         bool withViewsOnly, bool changedOnly, bool withClipboard,
                         bool withReferencedOnes);
  bool CanCloseAll(TDocTemplate const* kind);
  bool CloseAll(TDocTemplate const* kind);
  // keep: a document spared (the one just opened, which may be empty itself).
  void CloseEmptyDocuments(TDocTemplate const* kind, TDocument const* keep = nullptr);
  void DeleteAllDocumentsWithoutView(TDocTemplate const* kind);
  // wParam: a template or 0.
  LRESULT CloseAllUnchanged(WPARAM kind, LPARAM);
  TWindow* ShowAnyInstance(TDocTemplate const& kind, WINDOWPLACEMENT const* placement,
                           bool activate);

  // Help, tips and warnings.
  void OpenHelpWindow(unsigned command, ULONG_PTR data, bool post);
  void OpenHelpWindow(HWND owner, unsigned command, ULONG_PTR data, bool popup);
  void CmHelpOnHelp();
  void CmHelpContents();
  LRESULT EvOnHelp(WPARAM command, LPARAM data);
  static LRESULT CB_DoHelp(LONG_PTR manager, LONG_PTR helpInfo);
  void ShowTipOfTheDay(int mode);
  void CmTipsOnOff();
  void CmOldTips();
  void CmNewTips();
  void CeTipsOnOff(TCommandEnabler& enabler);
  void CeOldTips(TCommandEnabler& enabler);
  void CeNewTips(TCommandEnabler& enabler);
  // From any thread: the warning is queued and shown by the user-interface
  // thread (at once without post or without a main frame). No box is ever
  // shown while the warning lock is held.
  void WarnUser(AException const& e, bool post);
  void CmWarnUser();
  LRESULT EvException(WPARAM, LPARAM exception);
  // The secondary help window away from the cursor ("Popup" column row).
  // The point and the screen are in the same coordinates.
  static TString<char> ChooseHelpWindow(POINT cursor, RECT const& screen);
  // The help context table, loaded on first use (and while it is empty).
  bool FindContextHelp(unsigned short key, unsigned short control, std::uint32_t* context);
  struct TContextHelpRecord {
    std::uint16_t Key;
    std::uint16_t Control;
    std::uint32_t Context;
  };
  // Every whole 8-byte record of a table file (little-endian); none when the
  // file is missing.
  static std::vector<TContextHelpRecord> ReadContextHelpTable(TFileName const& file);
  // The help tokens of the help project header, when it exists.
  struct THelpToken {
    std::string Name;
    long Number;
  };
  std::vector<THelpToken> const& GetHelpTokens() const { return HelpTokens; }
  // The help-id authoring tool edits the tokens and the table in place.
  std::vector<THelpToken>& EditHelpTokens() { return HelpTokens; }
  std::vector<TContextHelpRecord>& EditContextHelp() {
    LoadContextHelp();
    return ContextHelp;
  }
  bool IsHelpAuthoringActive() const { return HelpAuthoring; }
  int GetTipIndex() const { return TipIndex; }
  void SetTipIndex(int index) { TipIndex = index; }
  int GetTips() const { return Tips; }
  void SetTips(int tips) { Tips = tips; }

  // The rest of the life of the instance.
  void CmDocInfo();
  void CeDocInfo(TCommandEnabler& enabler);
  void UnconditionalEnd();
  void PosponeDelete(TDocument* doc);
  void Uncondemn(TDocument* doc);
  using TApplication::Uncondemn;
  void HideSplashWindow();
  bool ExistFocusedPopupControl() const;
  // Sets the thread's file backup mode while it lives.
  class UVELLE_API BackupModeOverrider {
  public:
    explicit BackupModeOverrider(int mode);
    BackupModeOverrider(BackupModeOverrider const&) = delete;
    BackupModeOverrider& operator=(BackupModeOverrider const&) = delete;
    ~BackupModeOverrider();

  private:
    int Previous;
  };
  static int GetLanguage();
  static void SetLanguage(int language);
  static bool UseColorCursors();
  static void UseColorCursors(bool use);

  // The main frame and the desktop register themselves when they are made.
  TDecoratedMDIFrame* GetFrameWindow() const { return Frame ? Frame->GetHostFrame() : nullptr; }
  void SetFrameWindow(TMainFrameHost* frame) { Frame = frame; }
  TMDIClient* GetMDIClient() const { return Client ? Client->GetHostDesktop() : nullptr; }
  void SetMDIClient(TDesktopHost* client) { Client = client; }
  TConfig& GetPreferences() { return Preferences; }
  TDocSetupDatabase& GetLayoutDatabase() { return LayoutDatabase; }
  TFileHistorian& GetFileHistorian() { return FileHistorian; }
  // The main frame's File menu groups the recent files by template.
  bool GroupsHistoryByTemplate() const { return GroupHistoryByTemplate; }
  void SetGroupHistoryByTemplate(bool group) { GroupHistoryByTemplate = group; }
  bool IsAutoSavePref() const { return AutoSavePref; }
  void SetAutoSavePref(bool save) { AutoSavePref = save; }
  bool IsAutoSaveLayout() const { return AutoSaveLayout; }
  void SetAutoSaveLayout(bool save) { AutoSaveLayout = save; }
  bool NowQuitting() const { return Quitting; }
  void SetQuitting(bool quitting) { Quitting = quitting; }
  bool IsEndingUnconditionally() const { return EndingUnconditionally; }
  bool NowSavingBeforeQuitting() const { return SavingBeforeQuitting; }
  bool IsNowRestoringLayout() const { return RestoringLayout; }
  int GetIndexOpened() const { return IndexOpened; }
  DWORD GetFrameThreadId() const { return ThreadId; }
  TFlexList<TDocument> const& GetDocList() const { return Documents; }
  TDocument* FindFirstDoc() const { return Documents.GetFirst(); }
  TDocument* FindNextDoc(TDocument const* doc) const { return Documents.GetNext(doc); }
  TDocument* GetFocusedDocument() const { return FocusedDocument; }
  int GetSplashDib() const { return SplashDib; }
  bool ShowsStartupScreen() const { return ShowStartupScreen; }
  // For this run only; the registry value "StartupScreen" decides the next.
  void SetShowsStartupScreen(bool show) { ShowStartupScreen = show; }
  void DoOneIdleAction() { TApplication::OnIdle(); }
  // The module whose icons the MDI children show.
  TModule* GetIconModule() { return this; }

  // Registry values under HKEY_CURRENT_USER\Software\<maker>\<program>\section,
  // the names coming from the early-start-up record. Keys are made when
  // missing; a failure answers the default (reads) or does nothing (writes).
  static long GetRegistryInt(char const* section, char const* value, long defaultValue);
  static void SetRegistryInt(char const* section, char const* value, long data);
  static TString<char> GetRegistryString(char const* section, char const* value,
                                         char const* defaultValue);
  static void SetRegistryString(char const* section, char const* value, char const* text);
  // Fills buffer only when the stored value fits in size bytes.
  static bool GetRegistryBin(char const* section, char const* value, void* buffer,
                             unsigned long size);
  static void SetRegistryBin(char const* section, char const* value, void const* data,
                             unsigned long size);

  // The global list of document templates, made by the early start-up.
  static TDoubleList* GetTemplateList();
  // Makes the empty list once; VeryFirstInit and the first template call it.
  static void CreateTemplateList();

  // True between WM_ENTERMENULOOP and WM_EXITMENULOOP.
  bool IsInMenuLoop() const override { return InMenuLoop; }
  LRESULT EvEnterMenuLoop(WPARAM, LPARAM);
  LRESULT EvExitMenuLoop(WPARAM, LPARAM);

  // Set by the MDI desktop while it closes all windows: every closing view
  // then asks its document.
  bool ClosingAll = false;
  // Set by the program while it asks for saving before quitting.
  bool SavingBeforeQuitting = false;
  // Set by the program once one question has covered every document: the
  // close then asks no document again.
  bool DocumentsAsked = false;
  // Set by the program; restores the docking layout.
  TDockingSetupManager* DockingSetup = nullptr;

protected:
  bool InMenuLoop = false;
  // While the start runs a close cannot be taken: true then, and the request
  // is kept and made again to the main window as soon as the start is done.
  bool DeferCloseWhileStarting();

private:
  friend class TDocument;
  friend class TView;

  void Register();
  // A close asked for while the start ran.
  bool CloseDeferred = false;
  void AddDocument(TDocument& document);
  void RemoveDocument(TDocument& document);
  void ShowSplash();
  void EndSplash(bool wait);
  bool AnyDocumentOf(TDocTemplate const* kind, TDocument const& doc) const;
  void LoadContextHelp();
  // The help-id editor for the request's window and control; context is the
  // table's topic for them, null when they have none.
  void EditHelpId(HELPINFO const& info, TWindow* window, unsigned short key, unsigned short control,
                  std::uint32_t const* context);

  TConfig Preferences;
  TFileHistorian FileHistorian;
  bool AutoSavePref = true;
  bool AutoSaveLayout = true;
  bool EndingUnconditionally = false;
  int Tips = 3;
  int TipIndex = 0;
  bool ShowStartupScreen = true;
  TCriticalSection WarningLock;
  int WarningReentry = 0;
  TDocSetupDatabase LayoutDatabase;
  bool RestoringLayout = false;
  // Documents are list elements of Documents: this list holds pointers.
  TListOfPointers<TDocument> CondemnedDocuments{false};
  TMainFrameHost* Frame = nullptr;
  TDesktopHost* Client = nullptr;
  DWORD ThreadId = 0;
  TFlexList<TDocument> Documents{false};
  bool Quitting = false;
  int IndexOpened = 0;
  unsigned long MinSplashTime = 0;
  int SplashDib = 0;
  int AboutValue = 0;
  TDocument* FocusedDocument = nullptr;
  TString<char> HelpFileName;
  bool HelpFileNameFound = false;
  std::vector<TContextHelpRecord> ContextHelp;
  std::vector<THelpToken> HelpTokens;
  bool HelpAuthoring = false;
  bool GroupHistoryByTemplate = true;

  DECLARE_RESPONSE_TABLE(TDocManager);
};

// The calling thread's document manager, null when it has none.
UVELLE_API TDocManager* DocManager();

#endif
