// The record database that keeps the window layouts: its file against a
// listing written by hand from the format, damaged files, the read-only state
// and writes that fail.
#include "foundation/memory/NH_Heap.h"
#include "foundation/tests/TestData.h"
#include "framework/docview/TDatabase.h"
#include "framework/docview/tests/DocViewTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using DocViewTest::ReadFile;
using DocViewTest::TTempFolder;

// The bytes of a commented hex listing.
std::string FromListing(std::string const& listing) {
  std::string bytes;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    // Cuts the comment off, as letters such as "a" or "c" in it would count as hex digits. Without
    // a "#" find gives npos and the whole line stays.
    line = line.substr(0, line.find('#'));
    std::string digits;
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c))) {
        digits += c;
      }
    }
    // Takes two digits for a byte, so "4D 00" becomes two bytes. Pairs do not run over a line end,
    // and an odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
  }
  return bytes;
}

std::string Golden() {
  return FromListing(ReadFile(SourceTreePath("framework/docview/tests/data/layout-golden.hex")));
}

// Copied byte for byte into and out of a record's fixed part, right behind the header, so the
// order and width of the fields are part of the file format.
struct TLayoutFields {
  std::int32_t Kind;
  std::int32_t Order;
  std::int32_t DocumentId;
};

// Counts the record's header too: DATORN_HEADER_SIZE and the 12 bytes of TLayoutFields must fit
// into it.
constexpr unsigned short kFixedSize = 40;

TLayoutFields ReadFields(TDatabase const& db, unsigned long record) {
  unsigned char fixed[kFixedSize] = {};
  EXPECT_EQ(db.GetFixedPart(record, fixed, sizeof fixed), kFixedSize);
  TLayoutFields fields{};
  // Copied rather than read through a cast pointer, because a byte buffer need not be aligned for
  // the fields.
  std::memcpy(&fields, fixed + DATORN_HEADER_SIZE, sizeof fields);
  return fields;
}

unsigned long AddLayoutRecord(TDatabase& db, short type, TLayoutFields fields, char const* text,
                              std::string const& data) {
  unsigned char fixed[kFixedSize] = {};
  std::memcpy(fixed + DATORN_HEADER_SIZE, &fields, sizeof fields);
  TRecordMaker maker(type, kFixedSize, fixed);
  // A null text or empty data leaves the part out altogether instead of storing an empty one.
  if (text) {
    maker.AppendVarString(1, text);
  }
  if (!data.empty()) {
    maker.AppendVarData(5, data.data(), static_cast<unsigned long>(data.size()));
  }
  // Must come last: AddRecord refuses a record without the stop mark and returns 0.
  maker.AppendVarStop();
  return db.AddRecord(maker);
}

// The length is given because the text constructor would stop at the first zero byte.
std::string const kMemento("\x04\x00\x00\x00", 4);

TEST(LayoutDatabaseTest, ReadsTheHandWrittenFileAndWritesItBackByteForByte) {
  TTempFolder folder;
  std::string const golden = Golden();
  ASSERT_EQ(golden.size(), 148u);
  {
    TDatabase db(TFileName(folder.Write("golden.dat", golden).c_str()), "Carvossa", 5,
                 DATORN_CREATE);
    EXPECT_EQ(db.GetOpenState(), DATORN_STATE_READ);
    EXPECT_FALSE(db.IsReadOnly());
    // The file already holds this type, so registering it gives the id stored there and the
    // records can be found under it.
    EXPECT_EQ(db.RegisterType("MDILayout", 1), 1);
    TDatabase::TFinder finder(db, 1);
    unsigned long const doc = finder.GetFirst();
    ASSERT_NE(doc, 0u);
    TLayoutFields const docFields = ReadFields(db, doc);
    EXPECT_EQ(docFields.Kind, 0);
    EXPECT_EQ(docFields.DocumentId, 7);
    EXPECT_STREQ(db.GetVarString(doc, 1).c_str(), "Txt");
    unsigned long size = 0;
    // The caller owns the block it gets and must give it back through NH_Heap.
    void* data = db.LoadVarData(doc, 5, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(data), size), kMemento);
    NH_Heap::FreeMem(data);
    // A part that the record does not have gives null and sets the size to 0.
    EXPECT_EQ(db.LoadVarData(doc, 4, &size), nullptr);
    EXPECT_EQ(size, 0u);
    unsigned long const view = finder.GetNext();
    ASSERT_NE(view, 0u);
    EXPECT_EQ(ReadFields(db, view).Kind, 1);
    // The size may be left out by passing null.
    EXPECT_EQ(db.LoadVarData(view, 5, nullptr), nullptr);
    EXPECT_EQ(finder.GetNext(), 0u);
  }
  {
    // The second half builds the same two records through the program. The inner scope closes the
    // database before its file is compared with the listing.
    TDatabase db(TFileName(folder.Path("made.dat").c_str()), "Carvossa", 5, DATORN_CREATE);
    EXPECT_EQ(db.GetOpenState(), DATORN_STATE_NEW);
    short const type = db.RegisterType("MDILayout", 1);
    EXPECT_NE(AddLayoutRecord(db, type, {0, 0, 7}, "Txt", kMemento), 0u);
    EXPECT_NE(AddLayoutRecord(db, type, {1, 0, 7}, nullptr, ""), 0u);
  }
  EXPECT_EQ(folder.Read("made.dat"), golden);
  // Writing goes through a temporary file beside the real one, which must not be left behind.
  EXPECT_FALSE(folder.Exists("made.dat.tmp"));
}

TEST(LayoutDatabaseTest, DamagedFilesOpenEmptyAndTheNextWriteMakesAGoodFile) {
  std::string const golden = Golden();
  struct TCase {
    char const* Name;
    // The offsets in the cases are positions in the 148 bytes of the listing, so a change to the
    // listing moves them.
    std::function<void(std::string&)> Damage;
  };
  TCase const cases[] = {
      {"wrong signature", [](std::string& f) { f[0] = 'X'; }},
      {"wrong version", [](std::string& f) { f[8] = 2; }},
      {"more types than the table holds", [](std::string& f) { f[10] = 65; }},
      {"owner longer than the file", [](std::string& f) { f[16] = static_cast<char>(0xF0); }},
      {"a record longer than the file", [](std::string& f) { f[42] = 0x10; }},
      {"a record shorter than its parts", [](std::string& f) { f[41] = 0x30; }},
      {"a type id never registered", [](std::string& f) { f[45] = 2; }},
      {"a fixed part beyond its record", [](std::string& f) { f[47] = 0x50; }},
      {"a part longer than its record", [](std::string& f) { f[83] = 0x40; }},
      {"no stop mark", [](std::string& f) { f[142] = 1; }},
      {"more records than stored", [](std::string& f) { f[12] = 3; }},
      {"fewer records than stored", [](std::string& f) { f[12] = 1; }},
      {"no end mark", [](std::string& f) { f.resize(f.size() - 4); }},
      {"bytes after the end mark", [](std::string& f) { f += "END"; }},
  };
  std::vector<std::pair<std::string, std::string>> inputs;
  for (TCase const& c : cases) {
    // Each case damages a fresh copy, so no file has more than one fault.
    std::string file = golden;
    c.Damage(file);
    inputs.emplace_back(c.Name, file);
  }
  // Cuts at each length from 0 to 147. Even a file of no bytes counts as damaged, unlike a missing
  // one, which opens as new.
  for (std::size_t n = 0; n < golden.size(); ++n) {
    inputs.emplace_back("cut to " + std::to_string(n) + " bytes", golden.substr(0, n));
  }
  for (auto const& input : inputs) {
    TTempFolder folder;
    std::string const path = folder.Write("layout.dat", input.second);
    {
      TDatabase db(TFileName(path.c_str()), "Carvossa", 5, DATORN_CREATE);
      EXPECT_EQ(db.GetOpenState(), DATORN_STATE_DAMAGED) << input.first;
      EXPECT_FALSE(db.IsReadOnly()) << input.first;
      short const type = db.RegisterType("MDILayout", 1);
      EXPECT_EQ(TDatabase::TFinder(db, type).GetFirst(), 0u) << input.first;
      // Document 3 differs from the 7 of the listing, so an old record that survived could not
      // pass for the new one.
      EXPECT_NE(AddLayoutRecord(db, type, {0, 0, 3}, "New", ""), 0u) << input.first;
    }
    // The first database has been closed by its scope, so this one sees only what reached the
    // file.
    TDatabase again(TFileName(path.c_str()), "Carvossa", 5, DATORN_CREATE);
    EXPECT_EQ(again.GetOpenState(), DATORN_STATE_READ) << input.first;
    unsigned long const record = TDatabase::TFinder(again, 1).GetFirst();
    EXPECT_EQ(ReadFields(again, record).DocumentId, 3) << input.first;
  }
}

TEST(LayoutDatabaseTest, RecordsThatBreakTheFormatAreRefused) {
  TTempFolder folder;
  TDatabase db(TFileName(folder.Path("layout.dat").c_str()), "Carvossa", 1, DATORN_CREATE);
  short const type = db.RegisterType("MDILayout", 1);
  TRecordMaker unfinished(type, kFixedSize, nullptr);
  unfinished.AppendVarString(1, "no stop");
  EXPECT_EQ(db.AddRecord(unfinished), 0u);
  TRecordMaker unknownType(static_cast<short>(type + 1), kFixedSize, nullptr);
  // The stop mark is there, which leaves the unknown type as the only reason to refuse the record.
  unknownType.AppendVarStop();
  EXPECT_EQ(db.AddRecord(unknownType), 0u);
  // Neither refused record has left anything behind.
  EXPECT_EQ(TDatabase::TFinder(db, type).GetFirst(), 0u);
  // An empty name gets 0, which is no valid type id.
  EXPECT_EQ(db.RegisterType("", 1), 0);
  EXPECT_EQ(db.RegisterType("MDILayout", 1), type) << "a known name keeps its id";
}

TEST(LayoutDatabaseTest, AFileThatCannotBeWrittenOpensReadOnlyAndKeepsItsBytes) {
  TTempFolder folder;
  std::string const golden = Golden();
  std::string const path = folder.Write("layout.dat", golden);
  // Another program reading the file without sharing writes.
  HANDLE const holder = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // While this handle is open others may read the file but not write it, which is what makes the
  // database read-only.
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  {
    TDatabase db(TFileName(path.c_str()), "Carvossa", 5, DATORN_CREATE);
    EXPECT_TRUE(db.IsReadOnly());
    EXPECT_EQ(db.GetOpenState(), DATORN_STATE_READ);
    short const type = db.RegisterType("MDILayout", 1);
    EXPECT_NE(TDatabase::TFinder(db, type).GetFirst(), 0u) << "its records are read";
    // The results are not checked here: what matters is that neither change reaches the file.
    db.DeleteAllRecords(type);
    AddLayoutRecord(db, type, {0, 0, 9}, "Other", "");
  }
  ::CloseHandle(holder);
  EXPECT_EQ(folder.Read("layout.dat"), golden);
  EXPECT_FALSE(folder.Exists("layout.dat.tmp"));
}

TEST(LayoutDatabaseTest, AFailedWriteLeavesThePreviousFile) {
  TTempFolder folder;
  std::string const golden = Golden();
  std::string const path = folder.Write("layout.dat", golden);
  TDatabase db(TFileName(path.c_str()), "Carvossa", 5, DATORN_CREATE);
  short const type = db.RegisterType("MDILayout", 1);
  // A folder where the temporary file must go makes every write fail.
  ASSERT_TRUE(::CreateDirectoryA((path + ".tmp").c_str(), nullptr));
  {
    // Holds the writing back until Commit, so the deletion and the new record go to the file
    // together or not at all.
    TDatabase::TUpdate update(db);
    EXPECT_TRUE(db.DeleteAllRecords(type)) << "nothing is written inside an update";
    EXPECT_NE(AddLayoutRecord(db, type, {0, 0, 9}, "Other", ""), 0u);
    EXPECT_EQ(folder.Read("layout.dat"), golden);
    // The folder stands where the temporary file should go, so the write fails before the real
    // file is touched.
    EXPECT_FALSE(update.Commit());
  }
  EXPECT_NE(db.GetLastError(), 0u);
  EXPECT_EQ(folder.Read("layout.dat"), golden);
  ::RemoveDirectoryA((path + ".tmp").c_str());
  // The database still holds in memory what the failed commit could not write. This next write
  // therefore stores that record as well as the new one.
  EXPECT_NE(AddLayoutRecord(db, type, {1, 0, 9}, nullptr, ""), 0u) << "writable again";
  TDatabase again(TFileName(path.c_str()), "Carvossa", 5, DATORN_CREATE);
  TDatabase::TFinder finder(again, 1);
  // First comes the record from the failed update, then the one added after it. The listing's two
  // records are gone, since their deletion was stored too.
  EXPECT_EQ(ReadFields(again, finder.GetFirst()).DocumentId, 9);
  EXPECT_EQ(ReadFields(again, finder.GetNext()).Kind, 1);
  EXPECT_EQ(finder.GetNext(), 0u);
}

} // namespace
