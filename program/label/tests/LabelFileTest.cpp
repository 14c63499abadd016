// Label documents and the label file: every group and tag written and read
// back, pictures stored relative to the label, the options new labels start
// with, the changed state around saving, copies, and damaged input: refused
// files open nothing, mutated files never crash the reader, and a failed save
// leaves the old file whole.
#include "program/label/CdDescription.h"
#include "program/label/TLabelDocument.h"

#include "foundation/core/Checksums.h"
#include "foundation/errors/PostedException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TConfig.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/tests/FuzzMutation.h"
#include "foundation/tests/TestData.h"
#include "foundation/text/LocalizedStrings.h"
#include "foundation/text/MessageIds.h"
#include "program/label/LabelOperations.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelShapes.h"
#include "program/label/tests/LabelTestSupport.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Documents go through their own Delete, which also leaves the manager.
struct TDocumentDeleter {
  // Closing through Delete has effects the tests rely on:
  // ClosedLabelPassesItsOptionsToTheNextAndToOptionsDat needs the options of a document to be
  // handed on when its pointer leaves scope.
  void operator()(TDocument* d) const {
    if (d != nullptr) {
      d->Delete();
    }
  }
};
using TDocumentPtr = std::unique_ptr<TLabelDocument, TDocumentDeleter>;

// The posted exceptions waiting on this thread, claimed and counted.
std::vector<std::string> ClaimPosted() {
  std::vector<std::string> texts;
  MSG msg;
  // A window handle of -1 limits the search to messages posted to the thread itself, not to a
  // window. PM_REMOVE takes each one off the queue, without which the loop would find the same
  // message forever.
  while (::PeekMessageA(&msg, reinterpret_cast<HWND>(-1), kPostedExceptionMessage,
                        kPostedExceptionMessage, PM_REMOVE)) {
    std::unique_ptr<TException> e = ClaimPostedException(msg.lParam);
    // An exception without text still adds an entry, so the size of the result is the number of
    // posts and tests can check that a failure was reported exactly once.
    texts.push_back(e && e->HasText() ? e->GetText() : "");
  }
  return texts;
}

// The default options, the layout folder and the thread's message queue outlive a test, so they
// are reset both before and after each one. Otherwise a failure or a changed option in one test
// would show up in the next.
class LabelFile : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    ProgramTest::RemoveFolderTree(Layouts);
    // Throws away what earlier code left in the queue, so that the counts in a test cover only its
    // own posts.
    ClaimPosted();
    DefaultLabelOptions() = TLabelOptions();
  }
  void TearDown() override {
    ClaimPosted();
    DefaultLabelOptions() = TLabelOptions();
    ProgramTest::RemoveFolderTree(Layouts);
    TLanguageFilesTest::TearDown();
  }
  // The document starts from an empty set of variables passed in here and is closed when the
  // returned pointer goes.
  TDocumentPtr NewDocument() {
    TUserVariableSet variables;
    return TDocumentPtr(CreateLabelDocument(variables));
  }
  std::string Path(char const* name) const { return Folder / name; }

  std::string const Layouts = ProgramTest::ProgramRelative("Presets\\Label\\LabelPageLayout");
  ProgramTest::TScratchFolder Folder{"labelfiles"};
  // Records message boxes. Tests expect it to be empty to show that errors are posted for later
  // and not shown in the middle of an open.
  ProgramTest::TBoxRecorder Boxes;
};

// A label with every kind this library makes, a group and a picture.
void Fill(TLabelDocument& doc, std::string const& picture) {
  auto* front = static_cast<TLabelCaseFrontFrame*>(doc.Front.GetFrame());
  front->BackgroundColor = RGB(10, 20, 30);
  // The second argument ends up as the flag "til" in the file, which the round trip checks as true
  // for this frame.
  front->Picture.SetFileName(TFileName(picture.c_str()), true);
  auto* circle = new TLabelCircle(TRect(100, -200, 3000, -4000));
  circle->DrawBorder = false;
  circle->BorderThickness = 4;
  circle->BorderColor = RGB(1, 2, 3);
  circle->DrawBackground = false;
  circle->BackgroundColor = RGB(4, 5, 6);
  // Two nested groups: in the file they take 12 bytes, a count of 4 bytes and two ids of 4 bytes
  // each.
  circle->GroupIds = {1, 0};
  circle->ShowCondition = true;
  circle->ConditionVariable = "ARTIST";
  doc.Front.Append(circle);
  auto* line = new TLabelLine(TRect(0, -100, 5000, -300));
  line->Thickness = 9;
  line->Color = RGB(7, 8, 9);
  line->GroupIds = {1};
  line->Locked = true;
  doc.Front.Append(line);
  // The group ids above were set by hand, so the counter is set by hand too: it must lie above the
  // highest id in use, which is 1.
  doc.Front.NextGroupId = 2;
  doc.Back.Append(new TLabelImage(TRect(700, -700, 4000, -3000), TFileName(picture.c_str())));
  static_cast<TLabelCaseBackFrame*>(doc.Back.GetFrame())
      ->Picture.SetFileName(TFileName(picture.c_str()), false);
  doc.Disc.GetFrame()->BackgroundColor = RGB(200, 100, 0);
  doc.Options.GridShown = true;
  doc.Options.GridSize = TSize(3, 7);
  doc.Options.SerialNumber = 42;
  doc.Options.ShowCodes = true;
  doc.Options.PrintCropMarks = false;
}

// Walks both units in step and compares object by object. The count is asserted first so that x
// cannot run out before y. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectSameUnits(TLabel const& a, TLabel const& b) {
  TLabelUnit const* ua[] = {&a.Front, &a.Back, &a.Disc};
  TLabelUnit const* ub[] = {&b.Front, &b.Back, &b.Disc};
  for (int u = 0; u < 3; ++u) {
    ASSERT_EQ(ua[u]->GetCount(), ub[u]->GetCount()) << u;
    TLabelObject const* x = ua[u]->GetFirst();
    for (TLabelObject const* y : *ub[u]) {
      EXPECT_NE(x->Id, y->Id) << "read objects take new ids";
      // Ids differ by design after a read, so the comparison works on a copy that is given the
      // other object's id. Any remaining difference is a value that was lost or changed in the
      // file.
      std::unique_ptr<TLabelObject> same(y->Clone(true));
      same->Id = x->Id;
      EXPECT_TRUE(same->IsEqual(*x)) << u << " class " << x->ClassId;
      x = ua[u]->GetNext(x);
    }
    EXPECT_EQ(ua[u]->NextGroupId, ub[u]->NextGroupId);
    EXPECT_TRUE(ua[u]->PageLayout.IsEqual(ub[u]->PageLayout));
  }
  EXPECT_TRUE(a.Options.IsEqual(b.Options));
}

TEST_F(LabelFile, EveryKindGroupAndPictureRoundTrips) {
  std::string const picture = Path("cover.bmp");
  // The file holds no real image. Saving needs only its name, to work out how it lies relative to
  // the label.
  ASSERT_TRUE(ProgramTest::WriteWholeFile(picture, "not read while saving"));
  TDocumentPtr doc = NewDocument();
  Fill(*doc, picture);
  std::string const file = Path("all.lab");
  doc->WriteLabelFile(TFileName(file.c_str()));

  TDocumentPtr read(OpenLabelDocument(TFileName(file.c_str()), nullptr, false));
  ASSERT_NE(nullptr, read);
  ExpectSameUnits(*doc, *read);
  EXPECT_EQ(TFileName(picture.c_str()).GetName().GetLength(),
            static_cast<TLabelImage*>(read->Back.GetLast())->Picture.GetFileName().GetLength());

  std::string block = ProgramTest::ReadWholeFile(file);
  // From here the raw tree is read by tag name. Writing and reading back alone would not notice a
  // tag that was renamed on both sides.
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  EXPECT_STREQ("Qz Label 1.000a", in.TypeName.c_str());
  ASSERT_TRUE(in.MoveDown("cda/cdf/obj"));
  // Three objects: the frame, the circle and the line. Class ids are stored beside the list, the
  // second under index 1, where 102 is the circle.
  EXPECT_EQ(3, in.GetValue(0, "Siz"));
  EXPECT_EQ(1, in.GetValue(0, "ID"));
  EXPECT_EQ(102, in.GetValue(0, "ID", 1));
  {
    // Each visit returns the stream to the object list at the end of its block, so the next block
    // can start again with a path relative to it.
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("E"));
    // The fields common to all objects lie in nested groups. For the case frame they are three
    // levels down, E/E/E, and for the circle two levels down, E1/E1, since the second entry's
    // groups carry the index 1.
    EXPECT_TRUE(in.MoveDown("E/E"));
    EXPECT_EQ(16, in.GetBinarySize("rec"));
    EXPECT_EQ(1, in.GetValue(0, "id"));
    EXPECT_TRUE(in.GetValue(false, "fra"));
    EXPECT_EQ(4, in.GetBinarySize("grp")) << "a count of 0 and no ids";
  }
  {
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("E/E"));
    EXPECT_EQ(static_cast<unsigned>(RGB(10, 20, 30)), in.GetValue(0u, "bco"));
    ASSERT_TRUE(in.MoveDown("pic"));
    EXPECT_TRUE(in.GetValue(false, "til"));
    unsigned short const none[] = {0};
    EXPECT_EQ(TString<char>("cover.bmp").GetLength(), in.GetValue(none, "ifn").GetLength())
        << "a picture in the label's folder is stored by its bare name";
  }
  {
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("E1/E1"));
    // The circle is in groups 1 and 0: 4 bytes of count and 2 * 4 bytes of ids.
    EXPECT_EQ(12, in.GetBinarySize("grp"));
  }
}

// No relative path leads from one drive to another, so the name has to be stored in full. The
// picture need not exist, as saving does not open it.
TEST_F(LabelFile, PictureOnAnotherDriveKeepsItsFullPath) {
  TDocumentPtr doc = NewDocument();
  std::string const elsewhere = "Q:\\pictures\\cover.bmp";
  doc->Front.Append(new TLabelImage(TRect(0, 0, 10, -10), TFileName(elsewhere.c_str())));
  std::string const file = Path("far.lab");
  doc->WriteLabelFile(TFileName(file.c_str()));
  std::string block = ProgramTest::ReadWholeFile(file);
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  ASSERT_TRUE(in.MoveDown("cda/cdf/obj/E1/pic"));
  unsigned short const none[] = {0};
  // File names are stored with 16-bit characters, so the value is narrowed before it is compared
  // with the plain string.
  EXPECT_STREQ(elsewhere.c_str(), TString<char>(in.GetValue(none, "ifn").c_str()).c_str());
}

TEST_F(LabelFile, PackedMementoIsAlwaysTheSameEightBytes) {
  TDocumentPtr doc = NewDocument();
  // Made twice from one document to show that the first call leaves nothing behind that would
  // alter the second. The block belongs to the caller, who gives it back to the heap.
  for (int i = 0; i < 2; ++i) {
    TPackedMemento* packed = doc->CreatePackedMemento();
    unsigned char const expected[8] = {8, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(packed, expected, 8));
    NH_Heap::FreeMem(packed);
  }
}

TEST_F(LabelFile, ChangedAfterAnyEditAndNotAfterSaving) {
  TDocumentPtr doc = NewDocument();
  EXPECT_FALSE(doc->IsChanged());
  std::string const file = Path("changed.lab");
  // Each unit has its own undo history, so the document's changed state has to take in all three.
  // Saving after each edit makes sure that the next unit alone causes the change.
  for (TLabelUnit* unit : {&doc->Front, &doc->Back, &doc->Disc}) {
    TLabelObjectList made;
    made.Append(new TLabelCircle(TRect(0, 0, 10, -10)));
    SubmitCreateLabelObject(*unit, made, 0);
    EXPECT_TRUE(doc->IsChanged()) << unit->Kind;
    ASSERT_TRUE(doc->SaveLabel(TFileName(file.c_str())));
    EXPECT_FALSE(doc->IsChanged()) << unit->Kind;
  }
  // The saved state includes the disc's circle, so taking it away makes the label differ from its
  // file although nothing new was added.
  ASSERT_TRUE(doc->Disc.UndoOperation(1, nullptr));
  EXPECT_TRUE(doc->IsChanged()) << "undo after a save changes the label again";
}

TEST_F(LabelFile, FailedSaveLeavesTheOldFileMarkersAndFlag) {
  TDocumentPtr doc = NewDocument();
  std::string const file = Path("kept.lab");
  ASSERT_TRUE(doc->SaveLabel(TFileName(file.c_str())));
  std::string const before = ProgramTest::ReadWholeFile(file);
  TLabelObjectList made;
  made.Append(new TLabelLine(TRect(0, 0, 10, -10)));
  SubmitCreateLabelObject(doc->Back, made, 0);
  // Taken after the edit and before the save. If a failed save moved the marker, the edit would
  // count as saved and the user could close the label without being asked.
  long const marker = doc->Back.GetOperationMarker();
  // Another program holds the file open without sharing: the save cannot
  // replace it.
  HANDLE const held =
      ::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Without this check a failed open would leave the file free, the save would succeed and the
  // test would blame the wrong code.
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  bool const saved = doc->SaveLabel(TFileName(file.c_str()));
  ::CloseHandle(held);
  // The handle is closed before these checks, because the file could not be read back while it is
  // held without sharing.
  EXPECT_FALSE(saved);
  EXPECT_EQ(1u, ClaimPosted().size()) << "the failure is posted once";
  EXPECT_EQ(before, ProgramTest::ReadWholeFile(file));
  EXPECT_EQ(marker, doc->Back.GetOperationMarker());
  EXPECT_TRUE(doc->IsChanged());
}

TEST_F(LabelFile, OptionsFileAndDamagedFilesOpenNothing) {
  TDocumentPtr doc = NewDocument();
  std::string const good = Path("good.lab");
  doc->WriteLabelFile(TFileName(good.c_str()));
  std::string const bytes = ProgramTest::ReadWholeFile(good);

  // A well-formed tagged file whose type name is not that of a label. It counts as another kind of
  // file and not as damage, so nothing is posted for it.
  TTaggedOutputStream options(true, "LabelOptions");
  TLabelOptions().WriteState(options, 0, "sta", 0);
  options.CloseWriting();
  std::string const optionsFile = Path("Options.dat");
  options.SaveAs(TFileName(optionsFile.c_str()), false, false);

  struct Case {
    char const* name;
    std::string content;
    std::size_t posted;
  };
  std::string brokenCrc = bytes;
  // Changes the last byte only, so the size and the layout stay right and the stored checksum
  // alone gives the damage away.
  brokenCrc[brokenCrc.size() - 1] ^= 0x5A;
  Case const cases[] = {
      {"options", ProgramTest::ReadWholeFile(optionsFile), 0},
      {"crc", brokenCrc, 1},
      {"short", bytes.substr(0, 10), 1},
      {"empty", std::string(), 1},
  };
  for (Case const& c : cases) {
    std::string const file = Path((std::string(c.name) + ".lab").c_str());
    ASSERT_TRUE(ProgramTest::WriteWholeFile(file, c.content));
    // Ten bytes, as in the "short" case, do not even hold the 12 bytes of magic, checksum and size
    // that come before the data.
    TDocumentPtr opened(OpenLabelDocument(TFileName(file.c_str()), nullptr, true));
    EXPECT_EQ(nullptr, opened) << c.name;
    // Claiming also empties the queue, so each case is counted by itself.
    EXPECT_EQ(c.posted, ClaimPosted().size()) << c.name;
  }
  EXPECT_TRUE(Boxes.Boxes.empty()) << "nothing is shown at once";
}

TEST_F(LabelFile, ClosedLabelPassesItsOptionsToTheNextAndToOptionsDat) {
  {
    // The options of this document become the defaults only when it is closed at the end of this
    // block, which is why it has a scope of its own.
    TDocumentPtr doc = NewDocument();
    EXPECT_FALSE(doc->Options.GridShown);
    doc->Options.GridShown = true;
  }
  TDocumentPtr next = NewDocument();
  EXPECT_TRUE(next->Options.GridShown);

  std::string const file = ProgramTest::ProgramRelative("Presets\\Label\\Options.dat");
  // Options.dat lies in the program's own folder, so its present content is kept and put back at
  // the end. An empty result stands for no file, and then the one made here is deleted.
  std::string const previous = ProgramTest::ReadWholeFile(file);
  TConfig config("Test", TConfig::M_None);
  SaveLabelEditSettings(config);
  std::string saved = ProgramTest::ReadWholeFile(file);
  TTaggedInputStream in(true, &saved[0], static_cast<long>(saved.size()), false);
  EXPECT_STREQ("LabelOptions", in.TypeName.c_str());
  ASSERT_TRUE(in.MoveDown("sta"));
  EXPECT_TRUE(in.GetValue(false, "gri"));

  // The defaults still hold the grid from the closed document. Without this reset the check after
  // loading would pass even if nothing had been read.
  DefaultLabelOptions() = TLabelOptions();
  LoadLabelEditSettings(config);
  EXPECT_TRUE(DefaultLabelOptions().GridShown);
  if (previous.empty()) {
    ::DeleteFileA(file.c_str());
  } else {
    ProgramTest::WriteWholeFile(file, previous);
  }
}

TEST_F(LabelFile, CopyForATemplateKeepsFramesLayoutsOptionsAndVariables) {
  TDocumentPtr doc = NewDocument();
  Fill(*doc, Path("x.bmp"));
  doc->Front.PageLayout.TwoPageFront = true;
  // The layout was changed directly, so the frame has to be rebuilt to follow it. Only then does
  // the copy's width of 24100 prove that the layout went over with it.
  doc->Front.RebuildFrame();
  TUserVariable v;
  v.Code = TString<unsigned short>("ALBUM");
  v.Type = kUserText;
  doc->Variables.Append(v);
  // OpenCopy(4) gives a document with only the frames, while CreateCopy(2) below keeps the
  // objects: three on the front, namely frame, circle and line.
  TDocumentPtr copy(static_cast<TLabelDocument*>(doc->OpenCopy(4)));
  ASSERT_NE(nullptr, copy);
  for (TLabelUnit const* unit : {&copy->Front, &copy->Back, &copy->Disc}) {
    EXPECT_EQ(1, unit->GetCount());
    EXPECT_TRUE(unit->GetFirst()->IsFrame);
  }
  EXPECT_EQ(24100, copy->Front.GetFrame()->Rect.right);
  EXPECT_TRUE(copy->Options.IsEqual(doc->Options));
  EXPECT_EQ(doc->Variables.GetCount(), copy->Variables.GetCount());
  TDocumentPtr full(static_cast<TLabelDocument*>(doc->CreateCopy(2)));
  EXPECT_EQ(3, full->Front.GetCount());
}

// --- The committed fixtures (tests/data/make_label_files.py) -----------------

std::string Fixture(std::string const& name) {
  // Fixtures are read from the source tree and not from the program folder, so a test that has to
  // change one first copies it to the scratch folder.
  return SourceTreePath("program/label/tests/data/" + name);
}

LOGFONTA Font(long height, long weight, bool italic, char const* face) {
  // Zeroed first because the font goes to the file as raw bytes: leftovers behind the face name
  // would break the comparison with the golden file. It also ends the name, as strncpy copies at
  // most 31 characters into the 32 of lfFaceName.
  LOGFONTA font = {};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfItalic = italic ? 1 : 0;
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

void SetStyle(TLabelTextStyle& style, char const* source, int hj, int vj, bool wrap, bool leader,
              std::uint32_t color, int margin, LOGFONTA const& font, int angle) {
  style.SourceText = source;
  style.HorizontalJustification = hj;
  style.VerticalJustification = vj;
  style.WordWrap = wrap;
  style.DottedLeader = leader;
  style.Color = color;
  style.Margin = margin;
  style.Font = font;
  style.Angle = angle;
}

void SetTextFrame(TLabelTextFrame& frame, bool border, bool round, int thickness,
                  std::uint32_t borderColor, int corner, bool background,
                  std::uint32_t backgroundColor) {
  frame.DrawBorder = border;
  frame.RoundCorners = round;
  frame.BorderThickness = thickness;
  frame.BorderColor = borderColor;
  frame.CornerSize = corner;
  frame.DrawBackground = background;
  frame.BackgroundColor = backgroundColor;
}

TUserVariable SampleVariable() {
  TUserVariable album;
  album.FixedId = 0;
  // Group 1 gets its name "Mine" from the golden test through SetGroupName with the same number.
  album.Group = 1;
  album.Code = TString<unsigned short>("ALBUM");
  album.Description = TString<unsigned short>("Album");
  album.Text = TString<unsigned short>("Blue");
  album.Format = 0;
  album.Number = 0.0;
  album.Type = kUserText;
  album.Index1 = album.Index2 = album.Index3 = -1;
  return album;
}

// The label the generator writes as sample.lab, with its pictures named in
// folder.
void FillSample(TLabelDocument& doc, std::string const& folder) {
  std::string const cover = folder + "\\cover.bmp";
  // Paper, position and page flags are set here for every unit so that the golden bytes do not
  // depend on default layouts. The frames get their pictures and colours only after they have been
  // rebuilt.
  for (TLabelUnit* unit : {&doc.Front, &doc.Back, &doc.Disc}) {
    unit->PageLayout.Paper = TSize(2100, 2970);
    unit->PageLayout.Positions.assign(1, TSize(100, 200));
    unit->PageLayout.Landscape = false;
    unit->PageLayout.TwoPageFront = false;
    unit->RebuildFrame();
  }
  auto* front = static_cast<TLabelCaseFrontFrame*>(doc.Front.GetFrame());
  front->Picture.SetFileName(TFileName(cover.c_str()), true);
  // Windows colours hold red in the lowest byte: 0x0A, 0x14 and 0x1E make this RGB(10, 20, 30).
  front->BackgroundColor = 0x1E140A;
  auto* box = new TLabelBoxText(TRect(500, -500, 6000, -2500));
  box->ShowCondition = true;
  box->ConditionVariable = "ALBUM";
  box->GroupIds = {1};
  SetStyle(box->Style, "%ALBUM%", 1, 16, true, false, 0x0000FF, 50, Font(-600, 700, false, "Arial"),
           0);
  SetTextFrame(box->Frame, true, true, 20, 0x112233, 300, true, 0xEEEEEE);
  doc.Front.Append(box);
  auto* circle = new TLabelCircle(TRect(7000, -1000, 11000, -5000));
  circle->GroupIds = {1, 0};
  circle->BorderThickness = 30;
  circle->BorderColor = 0x445566;
  circle->BackgroundColor = 0x00FFFF;
  doc.Front.Append(circle);
  // Group ids 0 and 1 are in use on the front, so the next free one is 2. This number is compared
  // after reading as well.
  doc.Front.NextGroupId = 2;

  doc.Back.Append(new TLabelImage(TRect(700, -700, 4000, -3000), TFileName(cover.c_str())));
  auto* list = new TLabelList(TRect(1000, -3500, 13000, -9000));
  SetStyle(list->LineStyle, "", 0, 0, false, true, 0, 20, Font(-350, 400, true, "Times New Roman"),
           0);
  SetStyle(list->ExtraStyle, "Total %TTT%", 2, 8, false, false, 0x333333, 10,
           Font(-300, 400, false, "Courier New"), 900);
  SetTextFrame(list->Frame, true, false, 10, 0x000080, 5, false, 0xFFFFFF);
  // A range that starts after the first track, so that a reader which dropped either bound would
  // fall back to other numbers and be noticed.
  list->FirstTrack = 2;
  list->LastTrack = 4;
  doc.Back.Append(list);

  doc.Disc.GetFrame()->BackgroundColor = 0xC08040;
  auto* line = new TLabelLine(TRect(1000, -5000, 10000, -5200));
  line->Locked = true;
  line->Thickness = 40;
  line->Color = 0x808080;
  doc.Disc.Append(line);

  TLabelOptions& o = doc.Options;
  o.GridShown = true;
  // The two sides differ, so swapping width and height on the way to the file or back would show.
  o.GridSize = TSize(3, 7);
  o.RulersShown = true;
  o.SnapToGrid = true;
  o.SnapToObjects = false;
  o.SnapToFrameLines = true;
  o.PrintCropMarks = false;
  o.PrintFrameLines = true;
  o.ShowCodes = false;
  o.SerialNumber = 42;
}

TEST_F(LabelFile, GoldenLabelIsWrittenByteForByteAndReadsBackEqual) {
  TDocumentPtr doc = NewDocument();
  // Only the sample's own variable: the built-in ones every document gets
  // belong to the variables' tests.
  doc->Variables.RemoveAll();
  doc->Variables.Append(SampleVariable());
  doc->Variables.SetGroupName(1, "Mine");
  // The pictures are named in the folder the label is written to, so they are stored by their bare
  // names. The bytes are then the same wherever the scratch folder lies.
  FillSample(*doc, Folder.Path());
  std::string const written = Path("sample.lab");
  doc->WriteLabelFile(TFileName(written.c_str()));
  std::string const golden = ProgramTest::ReadWholeFile(Fixture("sample.lab"));
  ASSERT_FALSE(golden.empty());
  // Compared as one truth value, so that a difference does not print two binary files into the
  // log.
  EXPECT_TRUE(ProgramTest::ReadWholeFile(written) == golden)
      << "the writer no longer writes the documented tree";

  // The golden file read from the same folder gives the same label.
  std::string const copy = Path("golden.lab");
  // The golden file is copied beside the pictures because its bare names are resolved against the
  // label's own folder. Read from the source tree, it would give other paths than those in doc.
  ASSERT_TRUE(ProgramTest::WriteWholeFile(copy, golden));
  TDocumentPtr read(OpenLabelDocument(TFileName(copy.c_str()), nullptr, false));
  ASSERT_NE(nullptr, read);
  ExpectSameUnits(*doc, *read);
  TUserVariable const* album = read->Variables.FindByCode(TString<unsigned short>("ALBUM").c_str());
  ASSERT_NE(nullptr, album);
  EXPECT_STREQ("Blue", TString<char>(album->Text.c_str()).c_str());
  ASSERT_EQ(1u, read->Variables.GetGroupNames().size());
  EXPECT_STREQ("Mine", read->Variables.GetGroupNames()[0].Name.to_astr().c_str());
  EXPECT_TRUE(ClaimPosted().empty());
}

// Options.dat is kept between runs: the file a new program writes and reads
// is the documented one.
class LabelOptionsFile : public LabelFile {
protected:
  // Keeps the program's real options file, since every test of this fixture writes over it.
  void SetUp() override {
    LabelFile::SetUp();
    Previous = ProgramTest::ReadWholeFile(File);
  }
  void TearDown() override {
    // The write fault is static and would hit every later file in the run, so it is cleared here
    // too in case a test stopped before doing so itself.
    TFile::SetWriteFault(nullptr);
    if (Previous.empty()) {
      ::DeleteFileA(File.c_str());
    } else {
      ProgramTest::WriteWholeFile(File, Previous);
    }
    LabelFile::TearDown();
  }
  std::string const File = ProgramTest::ProgramRelative("Presets\\Label\\Options.dat");
  std::string Previous;
  TConfig Config{"Test", TConfig::M_None};
};

TEST_F(LabelOptionsFile, GoldenOptionsFileIsWrittenByteForByteAndRead) {
  TDocumentPtr doc = NewDocument();
  FillSample(*doc, Folder.Path());
  // A copy taken while the document is open, so the loaded values are compared with it and not
  // with the defaults that are being replaced.
  TLabelOptions const sample = doc->Options;
  DefaultLabelOptions() = sample;
  SaveLabelEditSettings(Config);
  std::string const golden = ProgramTest::ReadWholeFile(Fixture("Options.dat"));
  ASSERT_FALSE(golden.empty());
  EXPECT_TRUE(ProgramTest::ReadWholeFile(File) == golden);

  // Back to fresh options, so that equality with the sample can only come from the file.
  DefaultLabelOptions() = TLabelOptions();
  LoadLabelEditSettings(Config);
  EXPECT_TRUE(DefaultLabelOptions().IsEqual(sample));
}

TEST_F(LabelOptionsFile, DamagedOptionsFilesKeepTheDefaultsOrTheirSoundValues) {
  TLabelOptions sample;
  sample.GridShown = true;
  sample.GridSize = TSize(3, 7);
  sample.SnapToObjects = false;
  sample.PrintCropMarks = false;
  sample.PrintFrameLines = true;
  sample.SerialNumber = 42;
  // Expected for the file whose grid value is too short: the grid falls back to its default and
  // every other value is still taken from the file.
  TLabelOptions shortGrid = sample;
  shortGrid.GridSize = TLabelOptions().GridSize;
  struct Case {
    char const* file;
    TLabelOptions expected;
  } const cases[] = {
      {"damaged\\bad-crc-options.dat", TLabelOptions()},
      {"damaged\\other-type-options.dat", TLabelOptions()},
      {"damaged\\short-grid-options.dat", shortGrid},
  };
  for (Case const& c : cases) {
    ASSERT_TRUE(ProgramTest::WriteWholeFile(File, ProgramTest::ReadWholeFile(Fixture(c.file))));
    // Each case starts from fresh defaults; otherwise the values loaded by the one before could
    // pass for its own result.
    DefaultLabelOptions() = TLabelOptions();
    LoadLabelEditSettings(Config);
    EXPECT_TRUE(DefaultLabelOptions().IsEqual(c.expected)) << c.file;
  }
  EXPECT_TRUE(Boxes.Boxes.empty());
  // Unlike a damaged label, a damaged options file is passed over without any message.
  EXPECT_TRUE(ClaimPosted().empty());
}

// The hook's result is used as the error of the write, so returning a Windows error code makes
// every write fail while it is set.
unsigned long FailEveryWrite(TFile const&, unsigned long) {
  return ERROR_WRITE_FAULT;
}

TEST_F(LabelOptionsFile, FailedOptionsSaveLeavesThePreviousFile) {
  DefaultLabelOptions().GridShown = true;
  SaveLabelEditSettings(Config);
  std::string const before = ProgramTest::ReadWholeFile(File);
  ASSERT_FALSE(before.empty());
  // Two values are changed from what the file holds, so a save that got through in spite of the
  // fault would leave different bytes.
  DefaultLabelOptions().GridShown = false;
  DefaultLabelOptions().SerialNumber = 7;
  TFile::SetWriteFault(&FailEveryWrite);
  // Saving the options lets the exception out to its caller, whereas SaveLabel catches the
  // failure, posts it and returns false.
  EXPECT_THROW(SaveLabelEditSettings(Config), TException);
  TFile::SetWriteFault(nullptr);
  EXPECT_EQ(before, ProgramTest::ReadWholeFile(File));
}

// The counterpart to the file held open: there the finished label could not replace the old one,
// here the writing itself fails. The promises are the same in both cases.
TEST_F(LabelFile, FailedWriteLeavesTheOldLabelMarkersAndFlag) {
  TDocumentPtr doc = NewDocument();
  std::string const file = Path("written.lab");
  ASSERT_TRUE(doc->SaveLabel(TFileName(file.c_str())));
  std::string const before = ProgramTest::ReadWholeFile(file);
  TLabelObjectList made;
  made.Append(new TLabelCircle(TRect(0, 0, 10, -10)));
  SubmitCreateLabelObject(doc->Front, made, 0);
  long const marker = doc->Front.GetOperationMarker();
  TFile::SetWriteFault(&FailEveryWrite);
  bool const saved = doc->SaveLabel(TFileName(file.c_str()));
  // Cleared before the first check, so that no later file work in the test meets the fault.
  TFile::SetWriteFault(nullptr);
  EXPECT_FALSE(saved);
  EXPECT_EQ(1u, ClaimPosted().size()) << "the failure is posted once";
  EXPECT_EQ(before, ProgramTest::ReadWholeFile(file));
  EXPECT_EQ(marker, doc->Front.GetOperationMarker());
  EXPECT_TRUE(doc->IsChanged());
  // Nothing is left beside the label.
  WIN32_FIND_DATAA found;
  // Counts what lies in the scratch folder. Directories, among them "." and "..", are left out, so
  // 1 means the old label alone; a half-written file left beside it would make it 2.
  HANDLE const search = ::FindFirstFileA(Path("*").c_str(), &found);
  int files = 0;
  if (search != INVALID_HANDLE_VALUE) {
    do {
      files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
  }
  EXPECT_EQ(1, files);
}

// Label files are outside input: each damaged fixture opens nothing (another
// type silently, a broken file with the file error once) or opens with its
// lying values left out.
TEST_F(LabelFile, DamagedLabelFilesOpenNothingOrOnlyTheirSoundValues) {
  struct Case {
    char const* file;
    bool opens;
    std::size_t posted;
  } const cases[] = {
      {"options-as-label.lab", false, 0}, {"other-case.lab", false, 0},  {"bad-crc.lab", false, 1},
      {"truncated.lab", false, 1},        {"lying-values.lab", true, 0}, {"bad-fonts.lab", true, 0},
  };
  for (Case const& c : cases) {
    std::string const file = Fixture(std::string("damaged\\") + c.file);
    // A missing fixture would also open nothing and could pass for a refused one, so its presence
    // is checked first.
    ASSERT_FALSE(ProgramTest::ReadWholeFile(file).empty()) << c.file;
    TDocumentPtr opened(OpenLabelDocument(TFileName(file.c_str()), nullptr, true));
    EXPECT_EQ(c.opens, opened != nullptr) << c.file;
    EXPECT_EQ(c.posted, ClaimPosted().size()) << c.file;
  }
  EXPECT_TRUE(Boxes.Boxes.empty()) << "nothing is shown at once";
}

// A tree that lost a part (a link to itself, a count beyond its entries) or
// holds values no label can (borders, rectangles, track numbers and fonts
// beyond a label's reach, as found from outside) is damage: the file is
// refused once with the damaged-file message naming it, nothing opens, and
// nothing is drawn.
TEST_F(LabelFile, BrokenTreesAndValuesNoLabelHoldsAreRefusedNamingTheFile) {
  char const* const files[] = {
      "self-sibling.lab",
      "count-max.lab",
      "circle-border.lab",
      "box-border.lab",
      "rect-beyond.lab",
      "list-tracks.lab",
      "font-height.lab",
      "program-label-circle-thickness-crash.lab",
      "program-label-disc-frame-rect-hang.lab",
  };
  std::string const damaged = GetStaticString(kMsgDamagedFile);
  for (char const* name : files) {
    std::string const file = Fixture(std::string("damaged\\") + name);
    ASSERT_FALSE(ProgramTest::ReadWholeFile(file).empty()) << name;
    TDocumentPtr opened(OpenLabelDocument(TFileName(file.c_str()), nullptr, true));
    EXPECT_EQ(nullptr, opened) << name;
    std::vector<std::string> const posted = ClaimPosted();
    // Has to stop the test here, because the next checks use the first entry.
    ASSERT_EQ(1u, posted.size()) << name;
    // The message must begin with the damaged-file text; the file name is looked for anywhere in
    // it, since its path depends on the machine.
    EXPECT_EQ(0u, posted[0].find(damaged)) << posted[0];
    EXPECT_NE(std::string::npos, posted[0].find(name)) << posted[0];
  }
  EXPECT_TRUE(Boxes.Boxes.empty()) << "nothing is shown at once";
}

// A layout no sheet holds takes the kind's own sizes (the layout's rule for
// values from outside), so the disc frame stays a disc.
TEST_F(LabelFile, ADiscLayoutBeyondAnySheetGivesWayToTheDiscsSizes) {
  std::string const file = Fixture("damaged\\disc-layout.lab");
  TDocumentPtr doc(OpenLabelDocument(TFileName(file.c_str()), nullptr, false));
  ASSERT_NE(nullptr, doc);
  // Layout sizes are in tenths of a millimetre and the frame is in hundredths: 1170 becomes 11700.
  // The frame takes that size on both axes, so the 380 does not become its height.
  EXPECT_EQ(TSize(1170, 380), doc->Disc.PageLayout.Label);
  EXPECT_EQ(TRect(0, 0, 11700, -11700), doc->Disc.GetFrame()->Rect);
  EXPECT_TRUE(ClaimPosted().empty());
}

TEST_F(LabelFile, LyingValuesAreLeftOutAndAnUnknownClassEndsItsList) {
  std::string const file = Fixture("damaged\\lying-values.lab");
  TDocumentPtr doc(OpenLabelDocument(TFileName(file.c_str()), nullptr, false));
  ASSERT_NE(nullptr, doc);
  ASSERT_EQ(3, doc->Front.GetCount());
  // The object right behind the frame. Its rectangle is dropped, yet its class and its group ids
  // are still read: one bad value does not cost the object the rest.
  TLabelObject const* box = doc->Front.GetNext(doc->Front.GetFirst());
  EXPECT_EQ(100, box->ClassId);
  EXPECT_EQ(TRect(0, 0, 0, 0), box->Rect) << "a rectangle of 12 bytes is no rectangle";
  EXPECT_EQ(std::vector<std::int32_t>{1}, box->GroupIds);
  EXPECT_TRUE(doc->Front.GetLast()->GroupIds.empty()) << "a count beyond its data";
  // Only the frame is left. Entries read before the unknown class stay, and neither it nor
  // anything after it is taken.
  EXPECT_EQ(1, doc->Back.GetCount()) << "the list ends at the unknown class id";
  EXPECT_TRUE(doc->Back.GetFirst()->IsFrame);
  ASSERT_EQ(2, doc->Disc.GetCount());
  EXPECT_EQ(103, doc->Disc.GetLast()->ClassId) << "a stored id does not change the kind";
  // The sample's grid is 3 by 7, so 5 by 5 shows that the default was kept, while the flag and the
  // serial number beside it came from the file.
  EXPECT_EQ(TSize(5, 5), doc->Options.GridSize) << "a grid of 12 bytes";
  EXPECT_TRUE(doc->Options.GridShown);
  EXPECT_EQ(42, doc->Options.SerialNumber);
}

TEST_F(LabelFile, FontsOfAnotherSizeAreLeftOutAndFaceNamesEndInside) {
  std::string const file = Fixture("damaged\\bad-fonts.lab");
  TDocumentPtr doc(OpenLabelDocument(TFileName(file.c_str()), nullptr, false));
  ASSERT_NE(nullptr, doc);
  auto const* shortFont =
      static_cast<TLabelBoxText const*>(doc->Front.GetNext(doc->Front.GetFirst()));
  // A new box supplies the expected font, so the test holds whatever the default font is. All
  // bytes of the structure are compared.
  TLabelBoxText const fresh(TRect(0, 0, 1, -1));
  EXPECT_EQ(0, std::memcmp(&fresh.Style.Font, &shortFont->Style.Font, sizeof(LOGFONTA)))
      << "a font of 59 bytes keeps the new box's font";
  EXPECT_STREQ("%ALBUM%", shortFont->Style.SourceText.c_str());
  auto const* longFace = static_cast<TLabelBoxText const*>(doc->Back.GetLast());
  ASSERT_EQ(100, longFace->ClassId);
  // The name is cut to 31 characters so that a terminating zero still fits into the 32 of
  // lfFaceName. The rest of the font is kept, as the weight of 700 shows.
  EXPECT_EQ(std::string(31, 'A'), std::string(longFace->Style.Font.lfFaceName));
  EXPECT_EQ(700, longFace->Style.Font.lfWeight);
}

// --- CD descriptions from other programs --------------------------------------

struct TDialogCall {
  int CdType;
  bool FromDescription;
  std::string Album;
};
// The view creator and the dialog runner are plain function pointers without room for a fixture,
// so their calls are recorded in globals that SetUp clears.
std::vector<TDialogCall> g_dialogCalls;
TLabelDocument* g_viewed = nullptr;

// Gives the text of the album variable, or an empty string when the set has none, so that a lost
// variable shows as a failed comparison and not as a crash.
std::string AlbumOf(TUserVariableSet const& set) {
  TUserVariable const* album = set.FindByCode(TString<unsigned short>("%ALBUM%").c_str());
  return album != nullptr ? std::string(TString<char>(album->Text.c_str()).c_str()) : "";
}

void RecordDialog(int cdType, TUserVariableSet const& variables, bool fromDescription) {
  // The album's text is copied during the call, because the set is only lent and may be gone when
  // the test looks at it.
  g_dialogCalls.push_back({cdType, fromDescription, AlbumOf(variables)});
}

TView* RecordView(TLabelDocument& document, ViewMemento const*, int) {
  // Keeps the document without making a view. The pointer is not owned here: the test that expects
  // a document wraps it in a TDocumentPtr to close it.
  g_viewed = &document;
  return nullptr;
}

TUserVariable Album(char const* text) {
  TUserVariable album;
  album.Type = kUserText;
  album.FixedId = kCustomVariableId;
  album.Code = TString<unsigned short>("%ALBUM%");
  album.Text = TString<unsigned short>(text);
  return album;
}

class LabelDescription : public LabelFile {
protected:
  void SetUp() override {
    LabelFile::SetUp();
    g_dialogCalls.clear();
    g_viewed = nullptr;
    // Both hooks are in place before a test opens anything and are taken out in TearDown, so no
    // real window or dialog comes up here and later tests do not call into this fixture.
    SetLabelViewCreator(&RecordView);
    SetTemplateDialogRunner(&RecordDialog);
    Base.Append(Album("Blue Train"));
  }
  void TearDown() override {
    SetLabelViewCreator(nullptr);
    SetTemplateDialogRunner(nullptr);
    LabelFile::TearDown();
  }
  TUserVariableSet Base;
};

TEST_F(LabelDescription, ANamedTemplateOpensInItsViewWithACopyOfTheVariables) {
  TDocumentPtr source = NewDocument();
  source->Front.Append(new TLabelCircle(TRect(100, -100, 900, -900)));
  std::string const file = Path("template.lab");
  source->WriteLabelFile(TFileName(file.c_str()));
  // The key is in lower case with spaces around it and around the value, and the line ends are
  // mixed, all of which the parser has to accept. The CD type is given too, but a named template
  // wins over it.
  std::string const text = "CdTitle=Blue Train\r\n  template = " + file + " \r\nType=Data\n";
  OpenLabelFromParameters(Base, text.c_str());
  ASSERT_NE(nullptr, g_viewed) << "the template opens with its view";
  TDocumentPtr opened(g_viewed);
  EXPECT_EQ(2, opened->Front.GetCount());
  EXPECT_EQ("Blue Train", AlbumOf(opened->Variables));
  EXPECT_TRUE(g_dialogCalls.empty());
  EXPECT_EQ(1, Base.GetCount()) << "the base set never takes the CD's values";
}

TEST_F(LabelDescription, WithoutATemplateTheDialogChoosesForTheCdType) {
  struct Case {
    char const* text;
    int cdType;
  } const cases[] = {
      {"Type=Data", kDataCd},
      {"type=Audio", kAudioCd},
      {"Type=audio", kMixedCd},
      {"CdTitle=X", kMixedCd},
      {"Template=\r\nType=Data", kDataCd},
      {"=Data\nType", kMixedCd},
  };
  for (Case const& c : cases) {
    g_dialogCalls.clear();
    OpenLabelFromParameters(Base, c.text);
    ASSERT_EQ(1u, g_dialogCalls.size()) << c.text;
    EXPECT_EQ(c.cdType, g_dialogCalls[0].CdType) << c.text;
    EXPECT_TRUE(g_dialogCalls[0].FromDescription);
    EXPECT_EQ("Blue Train", g_dialogCalls[0].Album);
  }
  EXPECT_EQ(nullptr, g_viewed);
}

TEST_F(LabelDescription, AnUnreadableTemplateOpensNothingAndSaysSoOnce) {
  // This file is never written, so the open fails as it would for a template that was moved or
  // deleted.
  std::string const text = "Template=" + Path("missing.lab");
  OpenLabelFromParameters(Base, text.c_str());
  EXPECT_EQ(nullptr, g_viewed);
  EXPECT_TRUE(g_dialogCalls.empty()) << "a named template is not replaced by the dialog";
  EXPECT_EQ(1u, ClaimPosted().size());
}

TEST_F(LabelDescription, TheReceivedTextUsesTheGlobalVariables) {
  TUserVariableSet global;
  global.Append(Album("Giant Steps"));
  // The global pointer is set to a variable of this test, so it is put back before any ASSERT
  // could leave the function and let it point to a set that no longer exists.
  TUserVariableSet* const previous = GetGlobalUserVariables();
  SetGlobalUserVariables(&global);
  OpenLabelFromParameterString(TString<unsigned short>("CdTitle=Giant Steps\r\nType=Data"));
  SetGlobalUserVariables(previous);
  ASSERT_EQ(1u, g_dialogCalls.size());
  EXPECT_EQ(kDataCd, g_dialogCalls[0].CdType);
  EXPECT_EQ("Giant Steps", g_dialogCalls[0].Album);
  EXPECT_EQ(1, global.GetCount());
}

// The magic stays; size and CRC are made right after each round, so that
// the mutation reaches the label's readers instead of the file check.
void MendSizeAndCrc(FuzzBytes& bytes) {
  // The size is stored at offset 8 and the checksum at 4. The checksum covers everything from
  // offset 12 on, so it has to be made after the mutation. At least 12 bytes are needed or size -
  // 12 would wrap around; MendedPlan sees to that.
  std::uint32_t const size = static_cast<std::uint32_t>(bytes.size());
  std::memcpy(&bytes[8], &size, 4);
  std::uint32_t const crc = static_cast<std::uint32_t>(ComputeCrc32(bytes.data() + 12, size - 12));
  std::memcpy(&bytes[4], &crc, 4);
}

FuzzBytes FixtureBytes(char const* name) {
  std::string const text = ProgramTest::ReadWholeFile(Fixture(name));
  return FuzzBytes(text.begin(), text.end());
}

TFuzzPlan MendedPlan() {
  TFuzzPlan plan;
  // Mutations start behind the 12 bytes of magic, checksum and size, and no cut goes below 16
  // bytes, so MendSizeAndCrc always finds room for its two fields.
  plan.From = 12;
  plan.Shortest = 16;
  return plan;
}

// Raw values must hold exactly their size, and counts must fit their data:
// a mutated label or options group never crashes its reader nor reads
// outside its block, and every unit keeps its frame first.
TEST_F(LabelFile, MutatedLabelsAndOptionsNeverReadOutsideTheirData) {
  FuzzBytes const label = FixtureBytes("sample.lab");
  FuzzBytes const options = FixtureBytes("Options.dat");
  ASSERT_FALSE(label.empty());
  ASSERT_FALSE(options.empty());
  // A fixed seed makes every run take the same mutations, so a failing round can be repeated.
  TRandom random(20261216);
  TUserVariableSet none;
  int read = 0;
  for (FuzzBytes const* source : {&label, &options}) {
    TGuardedBlock guarded(source->size());
    ASSERT_TRUE(guarded.IsValid());
    for (int i = 0; i < 2500; ++i) {
      FuzzBytes bytes = *source;
      MutateBytes(bytes, random, MendedPlan(), &PutTellingOffset);
      MendSizeAndCrc(bytes);
      // Filled anew each round, and the stream reads from this block and not from the vector, so
      // that a read beyond the data is caught at once.
      void* block = guarded.Fill(bytes);
      try {
        // Inside the try because the constructor may itself refuse the block.
        TTaggedInputStream in(true, block, static_cast<long>(bytes.size()), false);
        if (source == &label) {
          TLabel mutated(nullptr, none);
          mutated.RestoreState(in, TFileName(Folder.Path().c_str()), "cda", 0);
          for (TLabelUnit const* unit : {&mutated.Front, &mutated.Back, &mutated.Disc}) {
            ASSERT_NE(nullptr, unit->GetFrame()) << "every unit keeps a frame first";
            EXPECT_TRUE(unit->GetFirst()->IsFrame);
          }
        } else {
          TLabelOptions o;
          o.RestoreState(in, 0, "sta", 0);
        }
        // Reached only when nothing was thrown. With two sources of 2500 rounds each, the check at
        // the end asks for more than half of the 5000 to be read.
        ++read;
      } catch (AException const&) {
        // A damaged block may be refused: the open shows that to the user.
      }
    }
  }
  EXPECT_GT(read, 2500);
}

// The whole open of a mutated file: a document or the file error once,
// never a crash, a message box at once or a second message.
TEST_F(LabelFile, MutatedLabelFilesOpenADocumentOrFailOnce) {
  FuzzBytes const label = FixtureBytes("sample.lab");
  ASSERT_FALSE(label.empty());
  TRandom random(20261217);
  std::string const file = Path("mutated.lab");
  int opened = 0;
  for (int i = 0; i < 200; ++i) {
    FuzzBytes bytes = label;
    MutateBytes(bytes, random, MendedPlan(), &PutTellingOffset);
    MendSizeAndCrc(bytes);
    ASSERT_TRUE(ProgramTest::WriteWholeFile(file, std::string(bytes.begin(), bytes.end())));
    TDocumentPtr doc(OpenLabelDocument(TFileName(file.c_str()), nullptr, false));
    // Claimed whether or not a document opened, so that a message from this round cannot be
    // counted in the next.
    std::size_t const posted = ClaimPosted().size();
    if (doc != nullptr) {
      ++opened;
      EXPECT_EQ(0u, posted) << i;
      for (TLabelUnit const* unit : {&doc->Front, &doc->Back, &doc->Disc}) {
        ASSERT_TRUE(unit->GetFirst() != nullptr && unit->GetFirst()->IsFrame) << i;
      }
    } else {
      // May be 0 as well: a mutation that turns the file into another type is refused without a
      // message.
      EXPECT_LE(posted, 1u) << i;
    }
  }
  // A cut or a changed link leaves a tree that lost a part, which is
  // refused: fewer open than before those were.
  EXPECT_GT(opened, 25);
  EXPECT_TRUE(Boxes.Boxes.empty());
}

// Offsets that tell the tree where to go, or any word anywhere: the second
// reaches the values a label draws (sizes, thicknesses, track numbers, fonts).
void PutLabelField(FuzzBytes& bytes, TRandom& random) {
  // Half of the rounds go to the tree's links and sizes and half to any word at all. With the
  // first kind alone, most of the values used in drawing would seldom change.
  if (random.Below(2)) {
    PutTellingOffset(bytes, random);
  } else {
    PutAnyWord(bytes, random);
  }
}

// The whole road of a mutated label file, drawing included: every label that
// opens draws its three units on screen and as printed, at a scale where the
// label fills a small canvas; none crashes, hangs or shows a box, and a label
// that does not open was refused once. The counts are printed for the log.
TEST_F(LabelFile, MutatedLabelFilesThatOpenAreDrawnOnScreenAndAsPrinted) {
  FuzzBytes const label = FixtureBytes("sample.lab");
  ASSERT_FALSE(label.empty());
  TRandom random(20261219);
  std::string const file = Path("drawn.lab");
  LabelTest::TCanvas canvas(160, 160, 10);
  int const rounds = 400;
  int drawn = 0;
  int refused = 0;
  for (int i = 0; i < rounds; ++i) {
    FuzzBytes bytes = label;
    MutateBytes(bytes, random, MendedPlan(), &PutLabelField);
    MendSizeAndCrc(bytes);
    ASSERT_TRUE(ProgramTest::WriteWholeFile(file, std::string(bytes.begin(), bytes.end())));
    TDocumentPtr doc(OpenLabelDocument(TFileName(file.c_str()), nullptr, false));
    std::size_t const posted = ClaimPosted().size();
    if (doc == nullptr) {
      EXPECT_LE(posted, 1u) << i;
      ++refused;
      continue;
    }
    for (TLabelUnit* unit : {&doc->Front, &doc->Back, &doc->Disc}) {
      // Texts such as "%ALBUM%" and the conditions for showing an object depend on the variables,
      // so they are worked out before drawing, as the real road does.
      unit->EvaluateVariables(false, doc->Variables, doc->Options.SerialNumber);
      for (bool const printing : {false, true}) {
        // A fresh context for each pass: the selection is drawn only on screen and the crop marks
        // only in print, so the two passes reach different drawing code.
        TLabelDrawContext context = LabelTest::ScreenContext();
        context.Scale = 0.02f;
        context.Printing = printing;
        context.DrawSelection = !printing;
        context.PrintCropMarks = printing;
        context.Variables = &doc->Variables;
        context.TrackCount = doc->Variables.GetTrackCount();
        unit->Draw(canvas.Gdi(), context);
      }
    }
    ++drawn;
  }
  std::printf("[fuzz] label files with drawing: %d rounds, %d opened and drawn, %d refused\n",
              rounds, drawn, refused);
  // At least 51 of the 400 rounds must end each way. If nearly all were refused the drawing would
  // hardly be tested, and if nearly all opened the mutations would be too mild.
  EXPECT_GT(drawn, rounds / 8);
  EXPECT_GT(refused, rounds / 8);
  EXPECT_TRUE(Boxes.Boxes.empty());
}

} // namespace

namespace {

TEST(LabelOptions, GridSizeIsReadOnlyFromExactlyEightBytes) {
  // Sizes just below and just above 8 are the telling ones: a reader that took what fits would
  // accept 9 or 16, and one that copied short data would give half a size for 4.
  for (int size : {0, 4, 7, 8, 9, 16}) {
    TTaggedOutputStream out(true, "LabelOptions");
    out.MoveDown("sta");
    // Four numbers are 16 bytes, enough for the largest size tried, so writing never reads past
    // the array.
    std::int32_t const values[4] = {2, 3, 4, 5};
    out.SetBinary(values, size, "gsg");
    // Written after the grid to show that a grid of the wrong size is skipped and does not stop
    // the reading of what follows.
    out.SetValue(true, "gri");
    out.MoveUp();
    out.CloseWriting();
    std::string block(out.GetStart(), out.GetSize());
    TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
    TLabelOptions options;
    ASSERT_TRUE(options.RestoreState(in, 0, "sta", 0));
    // The first 8 bytes hold 2 and 3, so only that size gives TSize(2, 3); every other one leaves
    // the default of 5 by 5.
    EXPECT_EQ(size == 8 ? TSize(2, 3) : TSize(5, 5), options.GridSize) << size;
    EXPECT_TRUE(options.GridShown);
  }
}

} // namespace
