/*
 * Builds thumbnail registries from small pictures in a scratch folder and checks the resulting
 * file byte by byte, the folder around it and the progress dialog. Helpers write the inputs and
 * split the output into records and index. A write-fault hook, steered by globals that the fixture
 * resets for each test, counts the writes in the scratch folder, slows them down or lets one of
 * them fail. The cancel test adds a timer that runs inside the build's own message loop, reads the
 * dialog from the screen and clicks Cancel. Failed and cancelled builds must leave the previous
 * file untouched and no other file behind.
 */
#include "program/shell/ThumbnailRegistry.h"

#include "foundation/files/TFile.h"
#include "foundation/tests/TestData.h"
#include "framework/gadgets/Gauge.h"
#include "framework/window/TWindow.h"
#include "imaging/image/TImage.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using ProgramTest::ReadWholeFile;
using ProgramTest::WriteWholeFile;

// --- Files in and out ----------------------------------------------------------

void WriteSolidPng(std::string const& path, int width, int height, COLORREF colour) {
  TImage image;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(image.AllocateBlank(SIZE{width, height}), 0);
  unsigned char* p = image.GetImagePointer();
  // Pixels are three bytes in the order red, green, blue, and the pointer runs through all rows
  // without a gap between them.
  for (int i = 0; i < width * height; ++i, p += 3) {
    p[0] = GetRValue(colour);
    p[1] = GetGValue(colour);
    p[2] = GetBValue(colour);
  }
  image.ReleaseImagePointer();
  ASSERT_GT(image.SaveToFile(path.c_str(), TImage::FormatPng), 0);
}

// Low byte first. The casts keep bytes from 0x80 up from being sign-extended and spoiling the
// upper bits. The caller makes sure that both bytes exist.
std::uint32_t U16(std::string const& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// The shift binds tighter than the or, so the second half lands in the upper 16 bits: 6B 45 23 A1
// gives 0x456B and 0xA123, together 0xA123456B.
std::uint32_t U32(std::string const& bytes, std::size_t at) {
  return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

// One entry of the file, whose first byte lies at offset At. Name keeps the terminating zero that
// the file stores. Kind is 0 without a picture, 1 for a 24-bit one and 2 for one with a palette;
// Picture holds the PNG bytes.
struct TRecord {
  std::uint32_t At;
  std::string Name;
  int Kind;
  std::string Picture;
};

struct TRegistry {
  std::vector<TRecord> Records;
  std::vector<std::uint32_t> Index;
};

// The records from offset 44 on, then the index up to the end of the file.
TRegistry Parse(std::string const& bytes, int count) {
  TRegistry registry;
  std::size_t at = ThumbReg::kHeaderSize;
  // The count comes from the caller, as nothing in the file separates the last record from the
  // index. Seven bytes are the smallest record: 2 for the name's length, 1 for the kind and 4 for
  // the picture's length. A file that ends early gives fewer records, so the tests check their
  // number first.
  for (int i = 0; i < count && at + 7 <= bytes.size(); ++i) {
    TRecord record;
    record.At = static_cast<std::uint32_t>(at);
    std::uint32_t const n = U16(bytes, at);
    record.Name = bytes.substr(at + 2, n);
    // Moves past the length field and the name to the kind. For "Wide" at 44 the length is 5, so
    // the kind is at 51, the picture's length at 52 and the picture at 56.
    at += 2 + n;
    record.Kind = static_cast<unsigned char>(bytes[at]);
    std::uint32_t const length = U32(bytes, at + 1);
    record.Picture = bytes.substr(at + 5, length);
    at += 5 + length;
    registry.Records.push_back(record);
  }
  for (; at + 4 <= bytes.size(); at += 4) {
    registry.Index.push_back(U32(bytes, at));
  }
  return registry;
}

// The bytes of a hex listing: '#' starts a comment, hex digits are the data.
std::string FromListing(std::string const& listing) {
  std::string bytes;
  std::string digits;
  bool comment = false;
  for (char c : listing) {
    if (c == '\n') {
      comment = false;
    } else if (c == '#') {
      comment = true;
    } else if (!comment && std::isxdigit(static_cast<unsigned char>(c))) {
      // Digits pair up across spaces and line ends, because other characters are just skipped; "6B
      // 45" gives two bytes. A single digit left at the end is dropped.
      digits += c;
      if (digits.size() == 2) {
        bytes += static_cast<char>(std::stoi(digits, nullptr, 16));
        digits.clear();
      }
    }
  }
  return bytes;
}

// A set, so that tests can compare the whole folder whatever order the system lists it in. A
// folder that cannot be read gives an empty set.
std::set<std::string> FolderContents(std::string const& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE const find = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string const name = data.cFileName;
      if (name != "." && name != "..") {
        names.insert(name);
      }
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  return names;
}

// --- Writes of the build under the test's control ---------------------------------

// Only the files of the test's folder count: the write-fault seam sees every
// write of the process.
std::string gFolder;
// gWrites counts from 1 for the first write in the test's folder, and gFailingWrite names the one
// to fail, 0 for none. They are atomic because the hook may run on another thread than the test.
std::atomic<int> gWrites{0};
std::atomic<int> gFailingWrite{0};
std::atomic<DWORD> gWriteDelay{0};

// Windows ignores case in file names, so both sides are lowered before the prefix is compared. An
// empty folder has to be refused, since it would be a prefix of every name.
bool InTestFolder(TFile const& file) {
  std::string name(TString<char>(file.GetName().GetName().c_str()).c_str());
  std::string folder = gFolder;
  for (std::string* text : {&name, &folder}) {
    std::transform(text->begin(), text->end(), text->begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  return !folder.empty() && name.compare(0, folder.size(), folder) == 0;
}

// The hook's answer is 0 to let the write go on or the error it shall fail with. Writes elsewhere
// leave first, so they are neither counted nor delayed.
unsigned long ControlledWrite(TFile const& file, unsigned long) {
  if (!InTestFolder(file)) {
    return 0;
  }
  // A slow disk, so that a person has time to cancel.
  if (DWORD const delay = gWriteDelay.load()) {
    Sleep(delay);
  }
  // Counts first and compares then, so gFailingWrite = 1 hits the very first write, and 0 never
  // matches.
  return ++gWrites == gFailingWrite.load() ? ERROR_DISK_FULL : 0;
}

class ThumbnailRegistryTest : public ProgramTest::TLanguageFilesTest {
protected:
  void SetUp() override {
    ProgramTest::TLanguageFilesTest::SetUp();
    // The folder and the counters are ready before the hook goes in, because a write may reach it
    // at once.
    gFolder = Scratch.Path();
    gWrites = 0;
    gFailingWrite = 0;
    gWriteDelay = 0;
    Previous = TFile::SetWriteFault(&ControlledWrite);
  }
  void TearDown() override {
    // The hook is taken out before the folder's name is cleared, so it no longer runs while the
    // string changes.
    TFile::SetWriteFault(Previous);
    gFolder.clear();
    ProgramTest::TLanguageFilesTest::TearDown();
  }

  // Files and Names run in parallel, entry by entry, so both grow together here. The same path may
  // be listed several times.
  void List(std::string const& path, char const* name) {
    Files.Append(new TFileName(path.c_str()));
    Names.Add(TString<char>(name));
  }
  bool Build(TSize const& largest, bool eightBit) {
    return BuildThumbnailRegistry(TFileName(Output.c_str()), Files, Names, largest, eightBit);
  }

  ProgramTest::TScratchFolder Scratch{"thumbnails"};
  // Needs Scratch, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string const Output = Scratch / "thumbs.reg";
  TDoubleList Files{true};
  TArray<TString<char>> Names;
  TFile::TWriteFault Previous = nullptr;
};

// --- The file ------------------------------------------------------------------------

TEST_F(ThumbnailRegistryTest, ThreeFilesOneUnreadableGiveHeaderRecordsAndIndex) {
  WriteSolidPng(Scratch / "wide.png", 1000, 500, RGB(255, 0, 0));
  WriteSolidPng(Scratch / "small.png", 60, 40, RGB(0, 160, 0));
  ASSERT_TRUE(WriteWholeFile(Scratch / "broken.png", "no picture in here"));
  List(Scratch / "wide.png", "Wide");
  List(Scratch / "broken.png", "Broken");
  List(Scratch / "small.png", "Small");

  // The length is given because the text contains zero bytes, at the first of which the
  // constructor would otherwise stop. It adds up to 8 letters, five fields of 4 bytes and 16
  // zeros: 44. The third field is 3: the unreadable file counts as well.
  std::string const header("thumbreg"
                           "\x64\0\0\0"
                           "\0\0\0\0"
                           "\x03\0\0\0"
                           "\x64\0\0\0"
                           "\x64\0\0\0"
                           "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                           44);
  // Only a scaled picture takes the palette; one within the largest size
  // stays 24-bit whatever the flag says.
  struct TCase {
    bool EightBit;
    int WideKind;
  };
  for (TCase const c : {TCase{false, 1}, TCase{true, 2}}) {
    SCOPED_TRACE(c.EightBit ? "eight-bit" : "24-bit");
    // Each case starts with an old file in place, so the build also has to show that it replaces
    // one.
    ASSERT_TRUE(WriteWholeFile(Output, "the previous registry"));
    ASSERT_TRUE(Build(TSize(100, 100), c.EightBit));

    std::string const bytes = ReadWholeFile(Output);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 44), header);
    TRegistry const registry = Parse(bytes, 3);
    ASSERT_EQ(registry.Records.size(), 3u);
    EXPECT_EQ(registry.Records[0].At, 44u);
    // The length 5 takes in the literal's terminating zero, which is part of the stored name.
    EXPECT_EQ(registry.Records[0].Name, std::string("Wide", 5));
    EXPECT_EQ(registry.Records[1].Name, std::string("Broken", 7));
    EXPECT_EQ(registry.Records[2].Name, std::string("Small", 6));
    EXPECT_EQ(registry.Records[0].Kind, c.WideKind);
    EXPECT_EQ(registry.Records[1].Kind, 0);
    EXPECT_EQ(registry.Records[1].Picture, "");
    EXPECT_EQ(registry.Records[2].Kind, 1);
    // The index starts with a fixed marker, followed by the offset of each record in the order of
    // the list. The unreadable file has its entry too, so positions in the list and in the index
    // match.
    EXPECT_EQ(registry.Index,
              (std::vector<std::uint32_t>{0xA123456Bu, registry.Records[0].At,
                                          registry.Records[1].At, registry.Records[2].At}));

    struct TPicture {
      int Record;
      LONG Width;
      LONG Height;
      COLORREF Colour;
    };
    // 1000 by 500 shrinks by ten to fit 100 by 100, which gives 100 by 50; 60 by 40 fits already
    // and is not enlarged. As the pictures have one colour, the first pixel is enough to check it.
    for (TPicture const p :
         {TPicture{0, 100, 50, RGB(255, 0, 0)}, TPicture{2, 60, 40, RGB(0, 160, 0)}}) {
      std::string const& png = registry.Records[p.Record].Picture;
      TImage image;
      ASSERT_EQ(image.LoadFromMemory(reinterpret_cast<unsigned char const*>(png.data()),
                                     static_cast<unsigned>(png.size()), TImage::FormatPng),
                0);
      EXPECT_EQ(image.GetSize().cx, p.Width);
      EXPECT_EQ(image.GetSize().cy, p.Height);
      unsigned char const* pixel = image.GetImagePointer();
      EXPECT_EQ(RGB(pixel[0], pixel[1], pixel[2]), p.Colour);
      image.ReleaseImagePointer();
    }
    // The build's own file took the target's place: nothing else is left.
    EXPECT_EQ(FolderContents(Scratch.Path()),
              (std::set<std::string>{"broken.png", "small.png", "thumbs.reg", "wide.png"}));
  }
}

TEST_F(ThumbnailRegistryTest, AFileWithoutImageMatchesTheGoldenListing) {
  ASSERT_TRUE(WriteWholeFile(Scratch / "nothing.xyz", "neither a picture nor a known format"));
  List(Scratch / "nothing.xyz", "nothing");
  ASSERT_TRUE(Build(TSize(100, 100), true));
  std::string const golden =
      FromListing(ReadWholeFile(SourceTreePath("program/shell/tests/data/unreadable.hex")));
  // Header 44, then the record with 2 for the length, 8 for "nothing" and its zero, 1 for the kind
  // and 4 for the picture's length, then two index entries of 4: 44 + 15 + 8 = 67.
  ASSERT_EQ(golden.size(), 67u);
  EXPECT_EQ(ReadWholeFile(Output), golden);
}

// The length field has 16 bits: a longer name is cut, never wrapped round.
TEST_F(ThumbnailRegistryTest, ANameTooLongForItsFieldIsCut) {
  ASSERT_TRUE(WriteWholeFile(Scratch / "nothing.xyz", "no picture"));
  // Taken modulo 65536, this length would come out as 4464 and the reader would lose its place.
  // Cut to 65534 letters plus the zero, the name has 65535 bytes, the most the field can hold.
  std::string const name(70000, 'n');
  List(Scratch / "nothing.xyz", name.c_str());
  ASSERT_TRUE(Build(TSize(100, 100), false));
  TRegistry const registry = Parse(ReadWholeFile(Output), 1);
  ASSERT_EQ(registry.Records.size(), 1u);
  EXPECT_EQ(registry.Records[0].Name, std::string(65534, 'n') + '\0');
  EXPECT_EQ(registry.Records[0].Kind, 0);
  EXPECT_EQ(registry.Index, (std::vector<std::uint32_t>{0xA123456Bu, 44}));
}

// The three refusals build on each other: each step supplies what the one before lacked, so only
// the reason named in its message is left. The folder is checked once at the end for all of them.
TEST_F(ThumbnailRegistryTest, NothingToBuildWritesNothing) {
  ASSERT_TRUE(WriteWholeFile(Scratch / "one.png", "no picture"));
  EXPECT_FALSE(Build(TSize(100, 100), false)) << "an empty list";
  Files.Append(new TFileName((Scratch / "one.png").c_str()));
  EXPECT_FALSE(Build(TSize(100, 100), false)) << "a file without its display name";
  Names.Add(TString<char>("one"));
  EXPECT_FALSE(Build(TSize(0, 100), false)) << "no room for a thumbnail";
  EXPECT_EQ(FolderContents(Scratch.Path()), std::set<std::string>{"one.png"});
}

// --- Failures and the previous file --------------------------------------------------

TEST_F(ThumbnailRegistryTest, AFailedWriteKeepsThePreviousFileAndLeavesNoOther) {
  // One picture listed three times gives three records and thus five writes: 1 for the header, 2
  // to 4 for the records, 5 for the index.
  WriteSolidPng(Scratch / "a.png", 120, 80, RGB(0, 0, 255));
  List(Scratch / "a.png", "a");
  List(Scratch / "a.png", "b");
  List(Scratch / "a.png", "c");
  // Writes: the header, one per record, the index.
  struct TCase {
    char const* What;
    int FailingWrite;
  };
  for (TCase const c : {TCase{"header", 1}, TCase{"first record", 2}, TCase{"index", 5}}) {
    SCOPED_TRACE(c.What);
    ASSERT_TRUE(WriteWholeFile(Output, "the previous registry"));
    // Reset right before the build, so that neither the last case nor the writing of the old file
    // shifts the count.
    gWrites = 0;
    gFailingWrite = c.FailingWrite;
    EXPECT_FALSE(Build(TSize(100, 100), false));
    // Equality shows that the build reached the failing write and tried no further one in the
    // folder.
    EXPECT_EQ(gWrites.load(), c.FailingWrite);
    EXPECT_EQ(ReadWholeFile(Output), "the previous registry");
    EXPECT_EQ(FolderContents(Scratch.Path()), (std::set<std::string>{"a.png", "thumbs.reg"}));
  }
  // Once more without an old file: a build that fails at its last write must not leave a registry
  // that was not there before.
  DeleteFileA(Output.c_str());
  gWrites = 0;
  gFailingWrite = 5;
  EXPECT_FALSE(Build(TSize(100, 100), false));
  EXPECT_EQ(FolderContents(Scratch.Path()), std::set<std::string>{"a.png"});
}

// --- The dialog, as a person sees and cancels it --------------------------------------

struct TCancelRun {
  DWORD Started = 0;
  DWORD FirstProgress = 0;
  bool Clicked = false;
  std::string Text;
  int GaugeValue = -1;
  COLORREF Pixel = CLR_INVALID;
  COLORREF Expected = 0;
};
// Global because a timer callback gets no pointer of ours; the test resets it before the build and
// reads it afterwards.
TCancelRun gRun;

// Stores the first visible builder dialog and ends the enumeration with FALSE. If there is none,
// the caller's handle stays null.
BOOL CALLBACK FindBuilderDialog(HWND window, LPARAM result) {
  if (IsWindowVisible(window) &&
      dynamic_cast<TCreateThumbnailRegistryDialog*>(GetWindowPtr(window))) {
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
  }
  return TRUE;
}

// Reads the screen and not the control's own surface, so the colour is what is really visible,
// including anything that covers the control.
COLORREF ScreenPixelAtCentre(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  HDC const screen = GetDC(nullptr);
  COLORREF const pixel = GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return pixel;
}

// A left click at the centre of the control through the system's input queue.
void ClickCentreOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  int const x = (r.left + r.right) / 2;
  int const y = (r.top + r.bottom) / 2;
  SetCursorPos(x, y);
  INPUT input[2] = {};
  for (INPUT& i : input) {
    i.type = INPUT_MOUSE;
    // Absolute mouse input counts from 0 to 65535 across the main screen. On a width of 1024, x =
    // 512 becomes 32800 and the last pixel, 1023, becomes 65535.
    i.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    i.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  }
  input[0].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

// Runs in the dialog's own loop: waits for the first thumbnail to be shown,
// reads what the person sees, then presses Cancel.
void CALLBACK WatchAndCancel(HWND, UINT, UINT_PTR, DWORD) {
  // The timer goes on until the build returns, so ticks after the click must do nothing.
  if (gRun.Clicked) {
    return;
  }
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindBuilderDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) {
    return;
  }
  auto* const gauge = dynamic_cast<Gauge*>(GetWindowPtr(GetDlgItem(dialog, kThumbnailGauge)));
  // The gauge stays at 0 until a file is done, and before that there is no thumbnail to look at;
  // the next tick tries again.
  if (gauge == nullptr || gauge->GetValue() == 0) {
    return;
  }
  if (gRun.FirstProgress == 0) {
    // Starts the two seconds allowed for painting. After them the click comes whatever the colour,
    // so a picture that never shows fails the comparison in the test and does not let the build
    // run to its end.
    gRun.FirstProgress = GetTickCount();
  }
  gRun.Pixel = ScreenPixelAtCentre(GetDlgItem(dialog, kThumbnailPicture));
  // The picture shows once the control has painted.
  if (gRun.Pixel != gRun.Expected && GetTickCount() - gRun.FirstProgress < 2000) {
    return;
  }
  char text[MAX_PATH] = {};
  GetDlgItemTextA(dialog, kThumbnailFileText, text, sizeof text);
  gRun.Text = text;
  gRun.GaugeValue = gauge->GetValue();
  // Text and gauge are read before the click, as the dialog may close because of it.
  gRun.Clicked = true;
  ClickCentreOf(GetDlgItem(dialog, IDCANCEL));
}

TEST_F(ThumbnailRegistryTest, CancelPressedDuringTheBuildKeepsThePreviousFile) {
  COLORREF const colour = RGB(200, 40, 120);
  WriteSolidPng(Scratch / "pic.png", 300, 200, colour);
  // Twenty files make 22 writes, with the header and the index. At 150 ms each the build takes at
  // least 3.3 seconds, enough for the timer to see the first thumbnail, wait up to two seconds and
  // still cancel in time.
  int const count = 20;
  for (int i = 0; i < count; ++i) {
    List(Scratch / "pic.png", "pic");
  }
  ASSERT_TRUE(WriteWholeFile(Output, "the previous registry"));
  gWriteDelay = 150;
  gRun = TCancelRun();
  gRun.Expected = colour;
  // The timer belongs to no window but to this thread, so its callback runs when the dialog's loop
  // inside Build dispatches messages.
  UINT_PTR const timer = SetTimer(nullptr, 0, 50, &WatchAndCancel);
  bool const built = Build(TSize(100, 100), true);
  KillTimer(nullptr, timer);

  EXPECT_TRUE(gRun.Clicked);
  EXPECT_FALSE(built);
  EXPECT_EQ(gRun.Pixel, colour) << "the thumbnail shown";
  EXPECT_NE(gRun.Text.find("pic.png"), std::string::npos) << gRun.Text;
  // The gauge runs to 1000, so each of the 20 files is worth 50: at least one was done when Cancel
  // was pressed, but not all.
  EXPECT_GE(gRun.GaugeValue, 1000 / count);
  EXPECT_LT(gRun.GaugeValue, 1000);
  // The build stopped after the file it was on, far from the end.
  EXPECT_LT(gWrites.load(), count);
  EXPECT_EQ(ReadWholeFile(Output), "the previous registry");
  EXPECT_EQ(FolderContents(Scratch.Path()), (std::set<std::string>{"pic.png", "thumbs.reg"}));
}

} // namespace
