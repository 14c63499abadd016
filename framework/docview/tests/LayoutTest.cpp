// The MDI layout saved at the end and restored at the start: documents and
// their windows through the layout database, with damaged records and
// failed writes.
#include "foundation/memory/NH_Heap.h"
#include "framework/docview/TDatabase.h"
#include "framework/docview/tests/DocViewTestSupport.h"
#include "framework/frames/TMdiTabControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace DocViewTest;

// Drives a document manager inside an MDI frame and checks what it writes to a layout database,
// what it rebuilds from one, and how it hides window groups and brings them back. Numbered views
// are the thread through it: a view packs its number, the layout record stores it, the template
// unpacks it and the new view carries it again, so a test can tell by number which window came
// back and where. Each test calls MakeShell before it opens documents, and closes them before the
// templates that made them go out of scope.
constexpr unsigned kLayoutFlags = TDocTemplateData::MultiSelect | TDocTemplateData::LivesByViews;

// A view memento that carries one number.
class TNumberMemento : public ViewMemento {
public:
  explicit TNumberMemento(std::int32_t number) : Number(number) {}
  std::int32_t Number;
};

// The head must stay the first member: the view hands out a pointer to it, and the template casts
// that pointer back to the whole struct.
struct TPackedNumber {
  TPackedMemento Head;
  std::int32_t Number;
};

// A view that packs its number into its memento.
class TNumberView : public TTextView {
public:
  TNumberView(TDocument& doc, std::int32_t number) : TTextView(doc), Number(number) {}
  TPackedMemento* CreatePackedMemento() override {
    auto* const packed =
        static_cast<TPackedNumber*>(GetDefaultHeap().AllocMem(sizeof(TPackedNumber)));
    // The size counts the whole struct, head included, so it is 8 here. The restore compares this
    // field with the length of the stored data and drops the memento when they differ.
    packed->Head.Size = sizeof(TPackedNumber);
    packed->Number = Number;
    return &packed->Head;
  }
  std::int32_t Number;
};

// A kind whose views are numbered (by their memento when they have one) and
// that records the view mementos it unpacks (-1 for none).
class TNumberTemplate : public TTextTemplate {
public:
  explicit TNumberTemplate(char const* name) : TTextTemplate(name, "tst", kLayoutFlags) {}

  // A null memento, or one of another type, makes the cast yield null, and the view then takes the
  // next number. Only such views advance LastNumber, so a view rebuilt from a memento keeps its
  // old number and uses up no new one.
  TView* CreateView(TDocument& document, ViewMemento const* memento) override {
    auto const* number = dynamic_cast<TNumberMemento const*>(memento);
    auto* const view = new TNumberView(document, number ? number->Number : ++LastNumber);
    auto* const child = new MDIChild(view);
    child->Create();
    return view;
  }
  // A null argument means that the record held no usable memento. It is noted as -1 and null is
  // returned, so CreateView falls back to counting.
  ViewMemento* CreateUnpackedViewMemento(TPackedMemento const* packed) override {
    if (packed == nullptr) {
      Unpacked.push_back(-1);
      return nullptr;
    }
    auto const* number = reinterpret_cast<TPackedNumber const*>(packed);
    Unpacked.push_back(number->Number);
    return new TNumberMemento(number->Number);
  }
  DocMemento* CreateUnpackedDocMemento(TPackedMemento const*) override { return new DocMemento; }

  std::int32_t LastNumber = 0;
  std::vector<std::int32_t> Unpacked;
};

// The manager of the tests with the framework's own layout operations, and
// a count of the hooks around a restore.
class TLayoutApp : public TDocApp {
public:
  // The qualified calls here and in RestoreLayout go straight to TDocManager, past any version in
  // TDocApp, so the tests exercise the real save and restore.
  void SaveLayout(TDatabase& db, short type) override { TDocManager::SaveLayout(db, type); }
  void RestoreLayout(TDatabase const& db, short type) override {
    TDocManager::RestoreLayout(db, type);
  }
  void DoBeforeRestoringLayout() override { ++Before; }
  void DoAfterRestoringLayout() override { ++After; }
  int Before = 0;
  int After = 0;
};

// Kind, Order and DocumentId must stay first and in this order, because Records fills all three
// with one 12-byte copy. Kind is 0 for a document and 1 for a view; a view names its document by
// DocumentId.
struct TLayoutRecord {
  std::int32_t Kind;
  std::int32_t Order;
  std::int32_t DocumentId;
  std::string Template;
  std::string Names;
  std::int32_t Number; // the packed view number, -1 for none
};

// Reads back each record of one type in the order the finder gives them. The variable fields used
// are 1 for the template name, 4 for the file names and 5 for the packed memento.
std::vector<TLayoutRecord> Records(TDatabase const& db, short type) {
  std::vector<TLayoutRecord> records;
  TDatabase::TFinder finder(db, type);
  for (unsigned long r = finder.GetFirst(); r; r = finder.GetNext()) {
    unsigned char fixed[DATORN_HEADER_SIZE + 12] = {};
    EXPECT_EQ(db.GetFixedPart(r, fixed, sizeof fixed), sizeof fixed);
    TLayoutRecord record{};
    // The three 32-bit fields lie straight after the record header, so 12 bytes from there fill
    // Kind, Order and DocumentId.
    std::memcpy(&record.Kind, fixed + DATORN_HEADER_SIZE, 12);
    record.Template = db.GetVarString(r, 1).c_str();
    record.Names = db.GetVarString(r, 4).c_str();
    unsigned long size = 0;
    record.Number = -1;
    if (void* data = db.LoadVarData(r, 5, &size)) {
      // Data of any other length leaves Number at -1, so a cut or foreign memento is never read as
      // a number.
      if (size == sizeof(TPackedNumber)) {
        record.Number = static_cast<TPackedNumber*>(data)->Number;
      }
      // The loaded data is a heap block that this caller must give back, whether or not its size
      // matched.
      NH_Heap::FreeMem(data);
    }
    records.push_back(record);
  }
  return records;
}

TDocument* Open(TDocManager& app, TDocTemplate& kind, std::string const& path) {
  return app.OpenMultiFileDocument(kind, TString<unsigned short>(path.c_str()), nullptr, false,
                                   true, nullptr);
}

// The view in the topmost MDI window.
TNumberView* TopView(TDocManager& app) {
  // GW_CHILD gives the child at the top of the Z order. A view's own window sits inside an MDI
  // child, so it is the view's parent that is compared with it. The result is null when the
  // topmost window holds no document view or one that is not a TNumberView.
  HWND const top = ::GetWindow(app.GetMDIClient()->GetHandle(), GW_CHILD);
  for (TDocument* doc : app.GetDocList()) {
    for (TView* view : doc->GetViews()) {
      if (::GetParent(view->GetWindow()->GetHandle()) == top) {
        return dynamic_cast<TNumberView*>(view);
      }
    }
  }
  return nullptr;
}

// The order matters: documents are closed first, the condemned ones are then deleted, and the pump
// lets pending window messages run before the test goes on. Document pointers taken earlier must
// not be used afterwards.
void CloseEverything(TDocManager& app) {
  app.CloseAll(nullptr);
  app.DeleteCondemned();
  UvelleTest::Pump();
}

TEST(LayoutTest, TwoViewsOfOneDocumentComeBackOnceWithTheTopmostOnTop) {
  OnDocAppThread<TLayoutApp>([](TLayoutApp& app) {
    app.MakeShell();
    TTempFolder folder;
    TNumberTemplate kind("LayoutKind");
    std::string const a = folder.Write("a.tst", "A");
    std::string const b = folder.Write("b.tst", "B");
    TDocument* const docA = Open(app, kind, a); // view 1, at the bottom
    ASSERT_NE(docA, nullptr);
    TDocument* const docB = Open(app, kind, b); // view 2
    ASSERT_NE(docB, nullptr);
    // A second window on a document that is already open. Document A now has views 1 and 3 with
    // view 2 of document B between them, so saving must keep windows apart from documents.
    kind.CreateView(*docA, nullptr);                         // view 3
    auto* const untitled = new TTextDocument(kind, nullptr); // view 4, on top
    ASSERT_TRUE(untitled->IsUntitled());
    kind.CreateView(*untitled, nullptr);
    TTextTemplate fileLessKind("FileLessKind", "tst", kLayoutFlags | TDocTemplateData::FileLess);
    TFileName const fileLessName(b.c_str());
    auto* const fileLess = new TTextDocument(fileLessKind, &fileLessName); // view 5
    ASSERT_TRUE(fileLess->IsFileLess());
    fileLessKind.CreateView(*fileLess, nullptr);
    UvelleTest::Pump();
    // The ids are read now because the documents are gone after CloseEverything, while the records
    // refer to them by these numbers.
    std::int32_t const idA = docA->GetEverlastingId();
    std::int32_t const idB = docB->GetEverlastingId();

    TDocSetupDatabase db(TFileName(folder.Path("layout.dat").c_str()), "LayoutTest");
    short const type = db.GetLayoutType();
    ASSERT_NE(type, 0);
    app.SaveLayout(db, type);
    std::vector<TLayoutRecord> const saved = Records(db, type);
    // Two document records come first, then three view records: 2 + 3 = 5.
    ASSERT_EQ(saved.size(), 5u)
        << "two documents, three windows; the untitled and file-less ones are left out";
    EXPECT_EQ(saved[0].Kind, 0);
    EXPECT_EQ(saved[0].DocumentId, idA);
    EXPECT_EQ(saved[0].Template, "LayoutKind");
    EXPECT_EQ(saved[0].Names, a);
    EXPECT_EQ(saved[1].DocumentId, idB);
    EXPECT_EQ(saved[1].Names, b);
    // Order counts from the top and skips windows that are left out. The untitled and file-less
    // windows lie above view 3, yet view 3 gets order 0, view 2 gets 1 and view 1 gets 2.
    std::vector<std::int32_t> const expectedViews[] = {
        {1, 0, idA, 3}, {1, 1, idB, 2}, {1, 2, idA, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
      TLayoutRecord const& r = saved[2 + i];
      EXPECT_EQ((std::vector<std::int32_t>{r.Kind, r.Order, r.DocumentId, r.Number}),
                expectedViews[i])
          << "view record " << i;
    }

    CloseEverything(app);
    ASSERT_EQ(app.GetDocList().GetCount(), 0);
    // The count still holds the openings from the set-up, so it is cleared to count those of the
    // restore alone.
    kind.Opened = 0;
    // A second database object on the same path makes the restore depend on what the save put into
    // the file.
    TDocSetupDatabase reopened(TFileName(folder.Path("layout.dat").c_str()), "LayoutTest");
    app.RestoreLayout(reopened, reopened.GetLayoutType());
    UvelleTest::Pump();
    EXPECT_EQ(kind.Opened, 2) << "each document is opened once";
    // Views are rebuilt from the highest order down to 0, since each new window lands on top of
    // the ones before it. Orders 2, 1, 0 give numbers 1, 2, 3 and leave view 3 uppermost.
    EXPECT_EQ(kind.Unpacked, (std::vector<std::int32_t>{1, 2, 3})) << "bottom-most first";
    ASSERT_EQ(app.GetDocList().GetCount(), 2);
    TDocument* const againA = app.FindDocument(kind, TString<unsigned short>(a.c_str()), nullptr);
    ASSERT_NE(againA, nullptr);
    EXPECT_EQ(againA->GetNumView(), 2);
    EXPECT_TRUE(againA->IsRestoredFromLayout());
    TNumberView* const top = TopView(app);
    ASSERT_NE(top, nullptr);
    // LastNumber had already reached 4, so a view made without its memento would have got 5 or
    // more. Finding 3 shows that the number came through the layout.
    EXPECT_EQ(top->Number, 3) << "the former topmost window is on top again";
    EXPECT_FALSE(app.IsNowRestoringLayout());
    CloseEverything(app);
  });
}

// Writes one document record and one view record as a layout would.
void WriteLayout(TDatabase& db, short type, char const* kindName, std::string const& names,
                 std::string const& viewMemento) {
  unsigned char fixed[DATORN_HEADER_SIZE + 12] = {};
  std::int32_t const docFields[3] = {0, 0, 42};
  std::memcpy(fixed + DATORN_HEADER_SIZE, docFields, sizeof docFields);
  TRecordMaker doc(type, sizeof fixed, fixed);
  doc.AppendVarString(1, kindName);
  doc.AppendVarString(4, names.c_str());
  doc.AppendVarStop();
  ASSERT_NE(db.AddRecord(doc), 0u);
  // Kind 1, order 0, document 42: a single topmost window of the document written above.
  std::int32_t const viewFields[3] = {1, 0, 42};
  std::memcpy(fixed + DATORN_HEADER_SIZE, viewFields, sizeof viewFields);
  TRecordMaker view(type, sizeof fixed, fixed);
  if (!viewMemento.empty()) {
    view.AppendVarData(5, viewMemento.data(), static_cast<unsigned long>(viewMemento.size()));
  }
  view.AppendVarStop();
  ASSERT_NE(db.AddRecord(view), 0u);
}

TEST(LayoutTest, RestoringSkipsWhatCannotBeBelievedOrWhenCtrlIsHeld) {
  OnDocAppThread<TLayoutApp>([](TLayoutApp& app) {
    app.MakeShell();
    TTempFolder folder;
    TNumberTemplate kind("LayoutKind");
    TNumberTemplate ignored("IgnoredKind");
    ignored.IgnoreThis();
    std::string const a = folder.Write("a.tst", "A");
    // Two little-endian 32-bit numbers: size 8, then view number 7. The explicit length is needed
    // because the zero bytes would otherwise end the string.
    std::string const good("\x08\x00\x00\x00\x07\x00\x00\x00", 8);
    // The size field says 12 while only 8 bytes are stored. The memento alone is dropped: the
    // template is asked with null, notes -1, and the document still opens.
    std::string const wrongSize("\x0C\x00\x00\x00\x07\x00\x00\x00", 8);
    struct TCase {
      char const* Name;
      char const* Kind;
      std::string Memento;
      bool Ctrl;
      std::vector<std::int32_t> Unpacked;
      int Documents;
    };
    TCase const cases[] = {
        {"a good layout", "LayoutKind", good, false, {7}, 1},
        {"a memento whose size field differs from its data",
         "LayoutKind",
         wrongSize,
         false,
         {-1},
         1},
        {"a kind that no longer exists", "GoneKind", good, false, {}, 0},
        {"a kind removed from the list", "IgnoredKind", good, false, {}, 0},
        {"Ctrl held", "LayoutKind", good, true, {}, 0},
    };
    int index = 0;
    // Each case gets its own database file, layout1.dat to layout5.dat, so records from an earlier
    // case cannot be found by a later one.
    for (TCase const& c : cases) {
      TDocSetupDatabase db(
          TFileName(folder.Path("layout" + std::to_string(++index) + ".dat").c_str()),
          "LayoutTest");
      WriteLayout(db, db.GetLayoutType(), c.Kind, a, c.Memento);
      // The template is shared by the cases, so its list must be empty before each restore.
      kind.Unpacked.clear();
      SetKeyState(VK_CONTROL, c.Ctrl);
      app.RestoreLayout(db, db.GetLayoutType());
      // Released before the checks, or the held key would also suppress the restore of any case
      // added after this one.
      SetKeyState(VK_CONTROL, false);
      EXPECT_EQ(kind.Unpacked, c.Unpacked) << c.Name;
      EXPECT_EQ(app.GetDocList().GetCount(), c.Documents) << c.Name;
      CloseEverything(app);
    }
  });
}

// A kind whose view mementos cannot be unpacked, by a failure that is not
// one of the system's exceptions.
class TBrokenTemplate : public TNumberTemplate {
public:
  using TNumberTemplate::TNumberTemplate;
  // This is reached even when the record has no memento, since the restore asks the template with
  // null in that case too. That is why the test can write an empty memento and still get the
  // exception.
  ViewMemento* CreateUnpackedViewMemento(TPackedMemento const*) override {
    throw std::runtime_error("unpacking failed");
  }
};

TEST(LayoutTest, ARestoreThatEndsInAForeignExceptionStillEndsTheRestore) {
  OnDocAppThread<TLayoutApp>([](TLayoutApp& app) {
    app.MakeShell();
    TTempFolder folder;
    std::string const a = folder.Write("a.tst", "A");
    TDocSetupDatabase db(TFileName(folder.Path("layout.dat").c_str()), "LayoutTest");
    short const type = db.GetLayoutType();
    {
      // The inner scope ends this template before another of the same name is made, so the stored
      // name LayoutKind leads to a working template the second time. Its documents are closed
      // inside the scope, while it still exists.
      TBrokenTemplate broken("LayoutKind");
      WriteLayout(db, type, "LayoutKind", a, "");
      EXPECT_THROW(app.RestoreLayout(db, type), std::runtime_error);
      EXPECT_FALSE(app.IsNowRestoringLayout()) << "the flag would refuse every later restore";
      EXPECT_EQ(app.Before, 1);
      EXPECT_EQ(app.After, 1) << "the frame's strip must not stay paused";
      CloseEverything(app);
    }
    TNumberTemplate kind("LayoutKind");
    app.RestoreLayout(db, type);
    // The second restore reached its opening hook, so the flag from the failed one did not turn it
    // away.
    EXPECT_EQ(app.Before, 2);
    EXPECT_EQ(kind.Opened, 1) << "the next restore runs";
    EXPECT_FALSE(app.IsNowRestoringLayout());
    CloseEverything(app);
  });
}

TEST(LayoutTest, AFailedOrReadOnlySaveKeepsThePreviousLayout) {
  OnDocAppThread<TLayoutApp>([](TLayoutApp& app) {
    app.MakeShell();
    TTempFolder folder;
    TNumberTemplate kind("LayoutKind");
    std::string const a = folder.Write("a.tst", "A");
    std::string const b = folder.Write("b.tst", "B");
    std::string const path = folder.Path("layout.dat");
    TDocSetupDatabase db(TFileName(path.c_str()), "LayoutTest");
    short const type = db.GetLayoutType();
    Open(app, kind, a);
    app.SaveLayout(db, type);
    std::string const previous = folder.Read("layout.dat");
    CloseEverything(app);
    // A different document is open now, so a save that did go through would change the file and
    // the comparisons below would notice it.
    Open(app, kind, b);
    // A folder where the temporary file must go makes the write fail.
    ASSERT_TRUE(::CreateDirectoryA((path + ".tmp").c_str(), nullptr));
    app.SaveLayout(db, type);
    ::RemoveDirectoryA((path + ".tmp").c_str());
    EXPECT_EQ(folder.Read("layout.dat"), previous);
    {
      // The handle shares reading only, so nobody else can open the file for writing while it is
      // held. The database made next therefore comes up read-only.
      HANDLE const holder = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      TDocSetupDatabase readOnly(TFileName(path.c_str()), "LayoutTest");
      EXPECT_TRUE(readOnly.IsReadOnly());
      app.SaveLayout(readOnly, readOnly.GetLayoutType());
      ::CloseHandle(holder);
    }
    EXPECT_EQ(folder.Read("layout.dat"), previous);
    TDocSetupDatabase reread(TFileName(path.c_str()), "LayoutTest");
    // Besides the unchanged bytes, a fresh database must still read the old layout: one document
    // and one view, naming file a and not b.
    std::vector<TLayoutRecord> const records = Records(reread, reread.GetLayoutType());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Names, a);
    CloseEverything(app);
  });
}

// The MDI windows from the top.
std::vector<HWND> MdiWindows(TDocManager& app) {
  std::vector<HWND> windows;
  for (HWND w = ::GetWindow(app.GetMDIClient()->GetHandle(), GW_CHILD); w;
       w = ::GetWindow(w, GW_HWNDNEXT)) {
    windows.push_back(w);
  }
  return windows;
}

HWND Active(TDocManager& app) {
  return reinterpret_cast<HWND>(
      ::SendMessage(app.GetMDIClient()->GetHandle(), WM_MDIGETACTIVE, 0, 0));
}

// Gives the MDI child around the view at the given index, counted from 0 in the document's own
// list, or null when the document has fewer views.
HWND ChildOf(TDocument& doc, int index = 0) {
  int i = 0;
  for (TView* view : doc.GetViews()) {
    if (i++ == index) {
      return ::GetParent(view->GetWindow()->GetHandle());
    }
  }
  return nullptr;
}

TEST(WindowStatesTest, OnlyTheWindowsOfOneKindStayAndEverythingComesBackAsItLay) {
  OnDocAppThread<TLayoutApp>([](TLayoutApp& app) {
    TNumberTemplate kindA("KindA");
    TNumberTemplate kindB("KindB");
    TGlobalWindowState state;
    // The one state object is used throughout: filled by OnlyShowSpecificWindows, used up by
    // RestoreWindowStates, then filled again.
    app.OnlyShowSpecificWindows(kindA, state);
    EXPECT_EQ(state.GetKind(), &kindA) << "noted even without a main frame";
    EXPECT_FALSE(state.ExistHotDocuments());

    app.MakeShell();
    app.GetFrameWindow()->SetTabMode(PosTop);
    TTempFolder folder;
    TDocument* const a1 = Open(app, kindA, folder.Write("a1.tst", "A"));
    // An MDI child around a plain window with no view. It stands for windows that belong to no
    // document, which the state keeps in a list of their own.
    auto* const other = new MDIChild(new TWindow(nullptr, "other"));
    other->Create();
    TDocument* const a2 = Open(app, kindA, folder.Write("a2.tst", "A"));
    TDocument* const b1 = Open(app, kindB, folder.Write("b1.tst", "B"));
    ASSERT_TRUE(a1 && b1 && a2);
    UvelleTest::Pump();
    HWND const frame = app.GetFrameWindow()->GetHandle();
    HWND const client = app.GetMDIClient()->GetHandle();
    HWND const childA1 = ChildOf(*a1);
    HWND const childB1 = ChildOf(*b1);
    HWND const childA2 = ChildOf(*a2);
    std::vector<HWND> const lay = MdiWindows(app);
    // Each new window goes on top, so creation in the order a1, other, a2, b1 reads b1, a2, other,
    // a1 from the top.
    ASSERT_EQ(lay, (std::vector<HWND>{childB1, childA2, other->GetHandle(), childA1}));
    TMdiTabControl* const tabs = app.GetFrameWindow()->GetTabControl();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetTabCount(), 4);
    // As a modal window leaves them: the frame and one window disabled.
    ::EnableWindow(childA1, FALSE);
    ::EnableWindow(frame, FALSE);

    app.OnlyShowSpecificWindows(kindA, state);
    EXPECT_TRUE(state.ExistHotDocuments());
    EXPECT_EQ(state.GetMdiChildren(), lay);
    EXPECT_EQ(state.GetTopmostChild(), childB1);
    // The list names the windows that were disabled and had to be enabled, so the restore knows
    // which to disable again. Windows that were already enabled are absent from it.
    EXPECT_EQ(state.GetEnabledWindows(), (std::vector<HWND>{childA1, frame}));
    EXPECT_EQ(state.GetHiddenViewWindows(), (std::vector<HWND>{childB1}));
    EXPECT_EQ(state.GetHiddenOtherWindows(), (std::vector<HWND>{other->GetHandle()}));
    EXPECT_TRUE(::IsWindowEnabled(frame));
    EXPECT_TRUE(::IsWindowEnabled(childA1));
    EXPECT_TRUE(::IsWindowVisible(childA1));
    EXPECT_TRUE(::IsWindowVisible(childA2));
    EXPECT_FALSE(::IsWindowVisible(childB1));
    EXPECT_FALSE(::IsWindowVisible(other->GetHandle()));
    EXPECT_EQ(tabs->GetTabCount(), 2) << "a hidden window has no tab, with or without a view";
    // From the top the order was b1, a2, other, a1. With b1 hidden, a2 is the highest window of
    // kind A.
    EXPECT_EQ(Active(app), childA2) << "the first window left comes to the top";

    // The user picks the lower window, which comes up.
    ::SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(childA1), 0);
    UvelleTest::Pump();
    // The order now differs from the saved one, so the comparison after the restore proves that
    // the windows were really put back in place.
    ASSERT_EQ(MdiWindows(app).front(), childA1);

    app.RestoreWindowStates(state, nullptr);
    UvelleTest::Pump();
    EXPECT_EQ(MdiWindows(app), lay) << "the windows lie as before";
    EXPECT_FALSE(::IsWindowEnabled(frame));
    EXPECT_FALSE(::IsWindowEnabled(childA1));
    EXPECT_TRUE(::IsWindowVisible(childB1));
    EXPECT_TRUE(::IsWindowVisible(other->GetHandle()));
    EXPECT_EQ(tabs->GetTabCount(), 4);
    EXPECT_EQ(Active(app), childB1) << "the former topmost window is active again";
    ::EnableWindow(frame, TRUE);
    // The frame was enabled by hand just before. If the first restore had left its lists filled,
    // this call would disable the frame again.
    app.RestoreWindowStates(state, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(frame)) << "a second restore changes nothing";

    ::EnableWindow(childA1, TRUE);
    TNumberTemplate kindC("KindC");
    // No window is of this kind, so all four are hidden: three with views and the plain one. Frame
    // and children are enabled beforehand, which is why the enabled list stays empty.
    app.OnlyShowSpecificWindows(kindC, state);
    EXPECT_FALSE(state.ExistHotDocuments()) << "no window of that kind";
    EXPECT_TRUE(state.GetEnabledWindows().empty());
    EXPECT_EQ(state.GetHiddenViewWindows().size(), 3u);
    for (HWND w : lay) {
      EXPECT_FALSE(::IsWindowVisible(w));
    }
    // The window that asked comes to the top at the end.
    TWindow asker(nullptr, "asker");
    asker.GetAttr().Style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    asker.GetAttr().X = asker.GetAttr().Y = 60;
    asker.GetAttr().W = asker.GetAttr().H = 100;
    ASSERT_TRUE(asker.Create());
    ::SetWindowPos(asker.GetHandle(), frame, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The asking window was placed directly below the frame first, so finding it above the frame
    // afterwards can only come from this call.
    app.RestoreWindowStates(state, &asker);
    UvelleTest::Pump();
    for (HWND w : lay) {
      EXPECT_TRUE(::IsWindowVisible(w));
    }
    bool askerAbove = false;
    // GW_HWNDPREV steps upwards in the Z order, so the loop visits just the windows above the
    // frame.
    for (HWND w = ::GetWindow(frame, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV)) {
      askerAbove = askerAbove || w == asker.GetHandle();
    }
    EXPECT_TRUE(askerAbove) << "toTop is brought to the top";
    asker.Destroy();
    other->Destroy();
    CloseEverything(app);
  });
}

} // namespace
