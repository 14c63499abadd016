// Label documents and the label file: every group and tag written and read
// back, pictures stored relative to the label, the options new labels start
// with, the changed state around saving, copies, and damaged input: refused
// files open nothing, mutated files never crash the reader, and a failed save
// leaves the old file whole.
#include "program/label/TLabelDocument.h"

#include "foundation/persistence/TConfig.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/persistence/tests/TaggedTestData.h"
#include "foundation/system/PostedException.h"
#include "foundation/tests/FuzzMutation.h"
#include "program/label/LabelOperations.h"
#include "program/label/TLabelFrame.h"
#include "program/label/TLabelShapes.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Documents go through their own Delete, which also leaves the manager.
struct TDocumentDeleter {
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
  while (::PeekMessageA(&msg, reinterpret_cast<HWND>(-1), kPostedExceptionMessage,
                        kPostedExceptionMessage, PM_REMOVE)) {
    std::unique_ptr<TException> e = ClaimPostedException(msg.lParam);
    texts.push_back(e && e->HasText() ? e->GetText() : "");
  }
  return texts;
}

class LabelFile : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    TLanguageFilesTest::SetUp();
    ProgramTest::RemoveFolderTree(Layouts);
    ClaimPosted();
    DefaultLabelOptions() = TLabelOptions();
  }
  void TearDown() override {
    ClaimPosted();
    DefaultLabelOptions() = TLabelOptions();
    ProgramTest::RemoveFolderTree(Layouts);
    TLanguageFilesTest::TearDown();
  }
  TDocumentPtr NewDocument() {
    TUserVariableSet variables;
    return TDocumentPtr(CreateLabelDocument(variables));
  }
  std::string Path(char const* name) const { return Folder / name; }

  std::string const Layouts = ProgramTest::ProgramRelative("Presets\\Label\\LabelPageLayout");
  ProgramTest::TScratchFolder Folder{"labelfiles"};
  ProgramTest::TBoxRecorder Boxes;
};

// A label with every kind this library makes, a group and a picture.
void Fill(TLabelDocument& doc, std::string const& picture) {
  auto* front = static_cast<TLabelCaseFrontFrame*>(doc.Front.GetFrame());
  front->BackgroundColor = RGB(10, 20, 30);
  front->Picture.SetFileName(TFileName(picture.c_str()), true);
  auto* circle = new TLabelCircle(TRect(100, -200, 3000, -4000));
  circle->DrawBorder = false;
  circle->BorderThickness = 4;
  circle->BorderColor = RGB(1, 2, 3);
  circle->DrawBackground = false;
  circle->BackgroundColor = RGB(4, 5, 6);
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

void ExpectSameUnits(TLabel const& a, TLabel const& b) {
  TLabelUnit const* ua[] = {&a.Front, &a.Back, &a.Disc};
  TLabelUnit const* ub[] = {&b.Front, &b.Back, &b.Disc};
  for (int u = 0; u < 3; ++u) {
    ASSERT_EQ(ua[u]->GetCount(), ub[u]->GetCount()) << u;
    TLabelObject const* x = ua[u]->GetFirst();
    for (TLabelObject const* y : *ub[u]) {
      EXPECT_NE(x->Id, y->Id) << "read objects take new ids";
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
  TTaggedInputStream in(true, &block[0], static_cast<long>(block.size()), false);
  EXPECT_STREQ("Qz Label 1.000a", in.TypeName.c_str());
  ASSERT_TRUE(in.MoveDown("cda/cdf/obj"));
  EXPECT_EQ(3, in.GetValue(0, "Siz"));
  EXPECT_EQ(1, in.GetValue(0, "ID"));
  EXPECT_EQ(102, in.GetValue(0, "ID", 1));
  {
    TGroupVisit const visit(in);
    ASSERT_TRUE(in.MoveDown("E"));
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
    EXPECT_EQ(12, in.GetBinarySize("grp"));
  }
}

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
  EXPECT_STREQ(elsewhere.c_str(), TString<char>(in.GetValue(none, "ifn").c_str()).c_str());
}

TEST_F(LabelFile, PackedMementoIsAlwaysTheSameEightBytes) {
  TDocumentPtr doc = NewDocument();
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
  for (TLabelUnit* unit : {&doc->Front, &doc->Back, &doc->Disc}) {
    TLabelObjectList made;
    made.Append(new TLabelCircle(TRect(0, 0, 10, -10)));
    SubmitCreateLabelObject(*unit, made, 0);
    EXPECT_TRUE(doc->IsChanged()) << unit->Kind;
    ASSERT_TRUE(doc->SaveLabel(TFileName(file.c_str())));
    EXPECT_FALSE(doc->IsChanged()) << unit->Kind;
  }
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
  long const marker = doc->Back.GetOperationMarker();
  // Another program holds the file open without sharing: the save cannot
  // replace it.
  HANDLE const held =
      ::CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  bool const saved = doc->SaveLabel(TFileName(file.c_str()));
  ::CloseHandle(held);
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
    TDocumentPtr opened(OpenLabelDocument(TFileName(file.c_str()), nullptr, true));
    EXPECT_EQ(nullptr, opened) << c.name;
    EXPECT_EQ(c.posted, ClaimPosted().size()) << c.name;
  }
  EXPECT_TRUE(Boxes.Boxes.empty()) << "nothing is shown at once";
}

TEST_F(LabelFile, ClosedLabelPassesItsOptionsToTheNextAndToOptionsDat) {
  {
    TDocumentPtr doc = NewDocument();
    EXPECT_FALSE(doc->Options.GridShown);
    doc->Options.GridShown = true;
  }
  TDocumentPtr next = NewDocument();
  EXPECT_TRUE(next->Options.GridShown);

  std::string const file = ProgramTest::ProgramRelative("Presets\\Label\\Options.dat");
  std::string const previous = ProgramTest::ReadWholeFile(file);
  TConfig config("Test", TConfig::M_None);
  SaveLabelEditSettings(config);
  std::string saved = ProgramTest::ReadWholeFile(file);
  TTaggedInputStream in(true, &saved[0], static_cast<long>(saved.size()), false);
  EXPECT_STREQ("LabelOptions", in.TypeName.c_str());
  ASSERT_TRUE(in.MoveDown("sta"));
  EXPECT_TRUE(in.GetValue(false, "gri"));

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
  doc->Front.RebuildFrame();
  TUserVariable v;
  v.Code = TString<unsigned short>("ALBUM");
  v.Type = kUserText;
  doc->Variables.Append(v);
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

// Raw values must hold exactly their size, and counts must fit their data;
// a mutated label never crashes the reader nor reads outside its block.
TEST_F(LabelFile, MutatedLabelsAndOptionsNeverCrashTheReader) {
  TDocumentPtr doc = NewDocument();
  Fill(*doc, Path("y.bmp"));
  std::string const file = Path("fuzz.lab");
  doc->WriteLabelFile(TFileName(file.c_str()));
  std::string const good = ProgramTest::ReadWholeFile(file);
  FuzzBytes const golden(good.begin(), good.end());
  TTaggedOutputStream options(true, "LabelOptions");
  doc->Options.WriteState(options, 0, "sta", 0);
  options.CloseWriting();
  FuzzBytes const goldenOptions(options.GetStart(), options.GetStart() + options.GetSize());

  TRandom random(20261216);
  TUserVariableSet none;
  int read = 0;
  for (FuzzBytes const* source : {&golden, &goldenOptions}) {
    TGuardedBlock guarded(source->size());
    ASSERT_TRUE(guarded.IsValid());
    for (int i = 0; i < 1500; ++i) {
      FuzzBytes bytes = *source;
      MutateBytes(bytes, random, TFuzzPlan{}, &PutTellingOffset);
      void* block = guarded.Fill(bytes);
      try {
        TTaggedInputStream in(true, block, static_cast<long>(bytes.size()), false);
        if (source == &golden) {
          TLabel label(nullptr, none);
          label.RestoreState(in, TFileName(Folder.Path().c_str()), "cda", 0);
          for (TLabelUnit const* unit : {&label.Front, &label.Back, &label.Disc}) {
            ASSERT_NE(nullptr, unit->GetFrame()) << "every unit keeps a frame first";
          }
        } else {
          TLabelOptions o;
          o.RestoreState(in, 0, "sta", 0);
        }
        ++read;
      } catch (AException const&) {
        // A damaged block may be refused: the open shows that to the user.
      }
    }
  }
  EXPECT_GT(read, 1500);
}

} // namespace
