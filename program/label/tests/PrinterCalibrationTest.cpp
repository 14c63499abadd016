// The printer calibration: the registry's lookups, its file (outside input:
// damaged entries end the reading, a failed save keeps the old file) and the
// calibration dialog run as a person uses it.
#include "program/label/PrinterCalibration.h"
#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TTaggedStream.h"
#include "foundation/tests/FuzzMutation.h"
#include "foundation/tests/TestData.h"
#include "framework/printing/tests/TestPrinter.h"
#include "framework/valueedit/TValueEditors.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/tests/UvelleTestEnvironment.h"
#include "program/label/TCalibratePrinterDialog.h"
#include "program/label/tests/CalibrationTestSupport.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

using ProgramTest::Answered;
using ProgramTest::AnswerWhenShown;

TCalibrationEntry Entry(char const* driver, char const* device, char const* output, int x, int y,
                        bool landscape) {
  TCalibrationEntry entry;
  entry.Driver = TString<char>(driver);
  entry.Device = TString<char>(device);
  entry.Output = TString<char>(output);
  entry.Offset = TPoint(x, y);
  entry.Landscape = landscape;
  return entry;
}

// Writing is closed before the start and size are taken. The string is built with its length, so
// zero bytes inside the data are kept.
std::string Bytes(TTaggedOutputStream& out) {
  out.CloseWriting();
  return std::string(out.GetStart(), out.GetSize());
}

// Takes its bytes by value because the stream wants a writable pointer, and the copy outlives the
// stream. Data of another type name gives an empty registry; an exception from a damaged tree
// passes through to the caller.
TCalibrationRegistry ReadBytes(std::string bytes) {
  TCalibrationRegistry registry;
  TTaggedInputStream in(true, &bytes[0], static_cast<long>(bytes.size()), false);
  if (std::strcmp(in.TypeName.c_str(), TCalibrationRegistry::kTypeName) == 0) {
    registry.Read(in);
  }
  return registry;
}

class PrinterCalibration : public LabelTest::TCalibrationTest {
protected:
  // Saved files go here, one folder for each test. The dialog tests use the shared
  // CalibrationRegistry() instead and count on finding it empty at their start.
  ProgramTest::TScratchFolder Folder{"calibration"};
};

std::string Fixture(std::string const& name) {
  return SourceTreePath("program/label/tests/data/" + name);
}

// Lookup returns an entry's index and appends one with a zero offset when none matches. Its last
// argument decides whether the result also becomes Current.
TEST_F(PrinterCalibration, LookupsMatchByOrientationAndNamesIgnoringCase) {
  TCalibrationRegistry registry;
  EXPECT_EQ(0, registry.Lookup("winspool", "Laser", "LPT1:", false, true));
  // The other orientation needs an entry of its own, at index 1. The last argument is false, so
  // Current stays at 0.
  EXPECT_EQ(1, registry.Lookup("winspool", "Laser", "LPT1:", true, false));
  EXPECT_EQ(0, registry.Current);
  ASSERT_EQ(2u, registry.Entries.size());
  EXPECT_TRUE(registry.Entries[1].Landscape);
  EXPECT_EQ(TPoint(0, 0), registry.Entries[1].Offset);
  // Case is ignored; an empty driver matches by device and output.
  EXPECT_EQ(1, registry.Lookup("WINSPOOL", "laser", "lpt1:", true, true));
  // Entry 0 has the driver "winspool" and still matches: an empty or null driver leaves that name
  // out of the comparison. A different driver that is named, as in "other" below, does not match
  // and gets a third entry.
  EXPECT_EQ(0, registry.Lookup("", "LASER", "LPT1:", false, true));
  EXPECT_EQ(0, registry.Lookup(nullptr, "LASER", "LPT1:", false, true));
  EXPECT_EQ(2, registry.Lookup("other", "Laser", "LPT1:", false, true));
  EXPECT_EQ(2, registry.Current);
  // An index past the three entries must give null and not a reference outside the vector.
  registry.Current = 7;
  EXPECT_EQ(nullptr, registry.GetCurrent());
}

TEST_F(PrinterCalibration, TheFileRoundTripsInItsTaggedForm) {
  TCalibrationRegistry registry;
  registry.Entries = {Entry("winspool", "Laser", "LPT1:", 10, -5, false),
                      Entry("", "Ink", "FILE:", -3, 4, true)};
  registry.Current = 1;
  TFileName const file((Folder / "cal.dat").c_str());
  registry.Save(file);
  std::string const bytes = ProgramTest::ReadWholeFile(Folder / "cal.dat");
  // The file is first walked by hand, so that a fault made alike in writing and reading can't hide
  // behind a matching round trip. The stream takes a writable pointer, hence the cast, and the
  // string must outlive it.
  TTaggedInputStream in(true, const_cast<char*>(bytes.data()), static_cast<long>(bytes.size()),
                        false);
  ASSERT_STREQ("PrinterCalibration", in.TypeName.c_str());
  ASSERT_TRUE(in.MoveDown("sta"));
  // The defaults passed to GetValue, -1 here and 0 for the size, differ from the expected values,
  // so a missing entry fails.
  EXPECT_EQ(1, in.GetValue(-1, "icu"));
  ASSERT_TRUE(in.MoveDown("cal"));
  EXPECT_EQ(2, in.GetValue(0, "Siz"));
  // Entries are numbered from 0, so this is the second one, "Ink". Each MoveDown goes one level
  // deeper: the list lies inside the state and the entry inside the list.
  ASSERT_TRUE(in.MoveDown("E", 1));
  EXPECT_EQ(8, in.GetBinarySize("pos"));
  unsigned char pos[8] = {};
  in.GetBinary(pos, nullptr, 0, "pos");
  // Two 32-bit integers, lowest byte first: -3 is 0xFFFFFFFD and is stored as FD FF FF FF,
  // followed by 4.
  unsigned char const expected[8] = {0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(expected, pos, 8));
  EXPECT_EQ(1, in.GetBinarySize("lan"));
  EXPECT_EQ(4, in.GetBinarySize("dev")) << "\"Ink\" with its terminator";

  TCalibrationRegistry back;
  back.Load(file);
  ASSERT_EQ(2u, back.Entries.size());
  EXPECT_EQ(TPoint(-3, 4), back.Entries[1].Offset);
  EXPECT_TRUE(back.Entries[1].Landscape);
  EXPECT_STREQ("FILE:", back.Entries[1].Output.c_str());
  EXPECT_EQ(1, back.Current);
}

// The golden file holds the tree as the format lays it out: the reader takes
// every value from it and the writer gives it back byte for byte.
TEST_F(PrinterCalibration, TheGoldenFileReadsAndIsWrittenAgainByteForByte) {
  std::string const golden = ProgramTest::ReadWholeFile(Fixture("calibration.dat"));
  // A missing or empty golden file stops the test here and not in a confusing comparison further
  // down.
  ASSERT_FALSE(golden.empty());
  TCalibrationRegistry registry;
  // The values are checked before the file is written again, as equal bytes alone would not show
  // which field each value went to.
  registry.Load(TFileName(Fixture("calibration.dat").c_str()));
  ASSERT_EQ(2u, registry.Entries.size());
  EXPECT_STREQ("winspool", registry.Entries[0].Driver.c_str());
  EXPECT_STREQ("Laser", registry.Entries[0].Device.c_str());
  EXPECT_STREQ("LPT1:", registry.Entries[0].Output.c_str());
  EXPECT_EQ(TPoint(10, -5), registry.Entries[0].Offset);
  EXPECT_FALSE(registry.Entries[0].Landscape);
  EXPECT_STREQ("", registry.Entries[1].Driver.c_str());
  EXPECT_STREQ("Ink", registry.Entries[1].Device.c_str());
  EXPECT_STREQ("FILE:", registry.Entries[1].Output.c_str());
  EXPECT_EQ(TPoint(-3, 4), registry.Entries[1].Offset);
  EXPECT_TRUE(registry.Entries[1].Landscape);
  EXPECT_EQ(1, registry.Current);

  TFileName const file((Folder / "cal.dat").c_str());
  registry.Save(file);
  EXPECT_EQ(golden, ProgramTest::ReadWholeFile(Folder / "cal.dat"));
}

// Each damaged file loads cleanly: a damaged entry ends the reading with the
// sound entry before it kept (and made current, as the index is beyond the
// entries); a damaged file loads nothing.
TEST_F(PrinterCalibration, DamagedFilesLoadAtMostTheirSoundEntry) {
  std::string const folder = Fixture("calibration-bad");
  WIN32_FIND_DATAA found;
  HANDLE const search = ::FindFirstFileA((folder + "\\*.dat").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  int entryFiles = 0;
  int wholeFiles = 0;
  // The search has already delivered its first file, so the body runs before the next one is asked
  // for.
  do {
    std::string const name = found.cFileName;
    TCalibrationRegistry registry;
    registry.Load(TFileName((folder + "\\" + name).c_str()));
    // The file name sets the expectation: "entry-" files have damage in a later entry and keep the
    // first, the others must leave the registry empty with -1 as the current index.
    if (name.rfind("entry-", 0) == 0) {
      ++entryFiles;
      ASSERT_EQ(1u, registry.Entries.size()) << name;
      EXPECT_STREQ("Laser", registry.Entries[0].Device.c_str()) << name;
      EXPECT_EQ(TPoint(1, 2), registry.Entries[0].Offset) << name;
      EXPECT_EQ(0, registry.Current) << name;
    } else {
      ++wholeFiles;
      EXPECT_TRUE(registry.Entries.empty()) << name;
      EXPECT_EQ(-1, registry.Current) << name;
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  // The counts are fixed so that a damaged file gone missing is noticed. Adding one to the folder
  // means raising the matching number.
  EXPECT_EQ(9, entryFiles);
  EXPECT_EQ(4, wholeFiles);
}

TEST_F(PrinterCalibration, ACurrentIndexBeyondTheEntriesBecomesTheFirst) {
  TCalibrationRegistry registry;
  registry.Entries = {Entry("a", "b", "c", 0, 0, false), Entry("a", "b", "c", 0, 0, true),
                      Entry("x", "y", "z", 0, 0, false)};
  // There are three entries, so 5 is out of range and comes back as 0 after writing and reading.
  // An empty registry has no first entry to fall back on and comes back with -1.
  registry.Current = 5;
  TTaggedOutputStream out(true, TCalibrationRegistry::kTypeName);
  registry.Write(out);
  EXPECT_EQ(0, ReadBytes(Bytes(out)).Current);
  TTaggedOutputStream empty(true, TCalibrationRegistry::kTypeName);
  TCalibrationRegistry().Write(empty);
  EXPECT_EQ(-1, ReadBytes(Bytes(empty)).Current);
  // Another type name is ignored.
  TTaggedOutputStream other(true, "LabelOptions");
  registry.Write(other);
  EXPECT_TRUE(ReadBytes(Bytes(other)).Entries.empty());
}

TEST_F(PrinterCalibration, MutatedFilesNeverReadOutsideTheirData) {
  TCalibrationRegistry registry;
  registry.Entries = {Entry("winspool", "Laser", "LPT1:", 10, -5, false),
                      Entry("", "Ink", "FILE:", -3, 4, true)};
  registry.Current = 1;
  TTaggedOutputStream out(true, TCalibrationRegistry::kTypeName);
  registry.Write(out);
  std::string const sound = Bytes(out);
  // A fixed seed gives the same series of mutations in each run, so a failing round number can be
  // reproduced.
  TRandom random(20261216);
  TFuzzPlan plan;
  plan.Shortest = 8;
  for (int i = 0; i < 300; ++i) {
    // Every round starts from the sound bytes again, so damage does not build up from one round to
    // the next.
    FuzzBytes bytes(sound.begin(), sound.end());
    MutateBytes(bytes, random, plan, [](FuzzBytes& b, TRandom& r) {
      // Adds a mutation of its own to the general ones: a random value put at a random offset
      // below the current size.
      PutField(b, r.Below(static_cast<std::uint32_t>(b.size())), r.Next(), 4);
    });
    std::string const text(bytes.begin(), bytes.end());
    try {
      TCalibrationRegistry const read = ReadBytes(text);
      // Damage may lose entries but must not invent them, and Current has to be -1 or a valid
      // index whatever was read. A TException is the one accepted refusal; another exception type
      // would fail the test.
      EXPECT_LE(read.Entries.size(), 2u) << i;
      EXPECT_TRUE(read.Current == -1 ||
                  (read.Current >= 0 && read.Current < static_cast<int>(read.Entries.size())))
          << i;
    } catch (TException const&) {
      // A damaged tree is refused by the stream itself.
    }
  }
}

// Stands in for the disk: it reports a write error whatever the file and size.
unsigned long FailEveryWrite(TFile const&, unsigned long) {
  return ERROR_WRITE_FAULT;
}

TEST_F(PrinterCalibration, AFailedSaveLeavesThePreviousFile) {
  TFileName const file((Folder / "cal.dat").c_str());
  TCalibrationRegistry registry;
  registry.Entries = {Entry("a", "b", "c", 1, 1, false)};
  registry.Save(file);
  std::string const before = ProgramTest::ReadWholeFile(Folder / "cal.dat");
  // The second entry makes the new content differ from the old, so a save that got through would
  // show in the comparison.
  registry.Entries.push_back(Entry("d", "e", "f", 2, 2, true));
  // The fault is set on the TFile class and not on one file, so it must be lifted again before
  // other tests write. EXPECT_THROW does not leave the test on failure, so the reset below is
  // still reached.
  TFile::SetWriteFault(&FailEveryWrite);
  EXPECT_THROW(registry.Save(file), TException);
  TFile::SetWriteFault(nullptr);
  EXPECT_EQ(before, ProgramTest::ReadWholeFile(Folder / "cal.dat"));
}

// --- The dialog ---------------------------------------------------------------------------------

TCalibratePrinterDialog* DialogOf(HWND window) {
  return dynamic_cast<TCalibratePrinterDialog*>(GetWindowPtr(window));
}

// Only for a window that IsCalibration has accepted, since the dialog pointer is not checked. An
// id that is not a number field gives null.
TRealNumberEditControl* Field(HWND window, int id) {
  return dynamic_cast<TRealNumberEditControl*>(DialogOf(window)->ChildWithId(id));
}

// Picks the dialog by its type, so the tests do not depend on its caption.
bool IsCalibration(HWND window) {
  return DialogOf(window) != nullptr;
}

TEST_F(PrinterCalibration, TheDialogStoresCentimetresFromTheCrossPerOrientation) {
  TPrinter printer(&UvelleTest::App());
  AnswerWhenShown(IsCalibration, [](HWND window) {
    // The cross stands at 7 cm and the offset is kept in hundredths: 7.15 - 7 gives 15, and 7.00
    // gives 0.
    Field(window, kCalibrateX)->SetValue(7.15, true, false, false);
    Field(window, kCalibrateY)->SetValue(7.00, true, false, false);
    // Landscape: its own entry.
    ::SendDlgItemMessageA(window, kCalibrateLandscape, BM_CLICK, 0, 0);
    // Typed after the switch to landscape, so these go to the second entry: 6.9 gives -10 and 7.2
    // gives 20. In doubles (6.9 - 7) * 100 falls just short of -10, and cutting it off would leave
    // -9.
    Field(window, kCalibrateX)->SetValue(6.9, true, false, false);
    Field(window, kCalibrateY)->SetValue(7.2, true, false, false);
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
  });
  CalibratePrinter(printer);
  ASSERT_TRUE(Answered());
  // A reference to the shared registry, so it also shows what the second dialog does. The kept
  // value further down is a copy and stays as it was.
  TCalibrationRegistry& registry = CalibrationRegistry();
  ASSERT_EQ(2u, registry.Entries.size());
  EXPECT_STREQ(UvelleTest::kTestPrinterName, registry.Entries[0].Device.c_str());
  EXPECT_FALSE(registry.Entries[0].Landscape);
  EXPECT_EQ(TPoint(15, 0), registry.Entries[0].Offset);
  EXPECT_TRUE(registry.Entries[1].Landscape);
  EXPECT_EQ(TPoint(-10, 20), registry.Entries[1].Offset);

  // Cancel puts everything back, the entries the lookups made included.
  TCalibrationRegistry const kept = registry;
  AnswerWhenShown(IsCalibration, [](HWND window) {
    // Would become an offset of 200 if Cancel let it through.
    Field(window, kCalibrateX)->SetValue(9.0, true, false, false);
    ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  });
  CalibratePrinter(printer);
  ASSERT_TRUE(Answered());
  // The sizes must agree before entry 0 is compared, or the index could be out of range.
  ASSERT_EQ(kept.Entries.size(), registry.Entries.size());
  EXPECT_EQ(kept.Entries[0].Offset, registry.Entries[0].Offset);
  EXPECT_EQ(kept.Current, registry.Current);
}

TEST_F(PrinterCalibration, AfterTheCrossInLandscapeTheStoreKeepsThePortraitEntry) {
  TPrinter printer(&UvelleTest::App());
  TString<char> driver;
  TString<char> device;
  TString<char> output;
  // The names are asked of the printer itself, so that the entry prepared here is the one the
  // dialog finds for its portrait side.
  printer.GetData()->GetDeviceNames(driver, device, output);
  CalibrationRegistry().Lookup(driver.c_str(), device.c_str(), output.c_str(), false, false);
  // A recognisable offset: if the landscape values were stored in the portrait entry, 33 and 44
  // would be lost.
  CalibrationRegistry().Entries[0].Offset = TPoint(33, 44);
  AnswerWhenShown(IsCalibration, [](HWND window) {
    ::SendDlgItemMessageA(window, kCalibrateLandscape, BM_CLICK, 0, 0);
    ::SendMessageA(window, WM_COMMAND, kCalibratePrintCross, 0);
    // The orientation click and the print command were sent, so both are finished before this
    // value is typed; only OK is posted and handled afterwards.
    Field(window, kCalibrateX)->SetValue(7.5, true, false, false);
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
  });
  CalibratePrinter(printer);
  ASSERT_TRUE(Answered());
  TCalibrationRegistry& registry = CalibrationRegistry();
  ASSERT_EQ(2u, registry.Entries.size());
  EXPECT_EQ(TPoint(33, 44), registry.Entries[0].Offset);
  EXPECT_TRUE(registry.Entries[1].Landscape);
  // Only x was typed, 7.5 - 7 giving 50, so only x is checked.
  EXPECT_EQ(50, registry.Entries[1].Offset.x);
}

} // namespace
