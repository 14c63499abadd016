// The layout database on a large valid file: opening a file of 25,000 and of
// 100,000 records (each a 40-byte fixed part and its stop mark, 4.2 MB at
// 100,000) and walking every record of its type with its fixed part read, as
// the layout restore does. The baseline does the same work on the same bytes
// by hand in the same run: the file read whole and its records walked once.
// Each figure is the median of kRepetitions runs; the time of four times the
// records over the time of the smaller file says whether the work grows
// linearly (about 4) or worse.
#include "bench/BenchSupport.h"
#include "framework/docview/TDatabase.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned short kFixedSize = 40;
constexpr long kGrowBy = 5;

std::string FilePath(int records) {
  char folder[MAX_PATH];
  ::GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "bench_layout_" + std::to_string(records) + ".dat";
}

// Writes the file through the database itself, in one update.
bool WriteFile(std::string const& path, int records, short* type) {
  ::DeleteFileA(path.c_str());
  TDatabase db(TFileName(path.c_str()), "Bench", kGrowBy, DATORN_CREATE);
  *type = db.RegisterType("MDILayout", 1);
  TDatabase::TUpdate update(db);
  for (int i = 0; i < records; ++i) {
    unsigned char fixed[kFixedSize] = {};
    std::int32_t const fields[3] = {i % 2, i, i / 2};
    std::memcpy(fixed + DATORN_HEADER_SIZE, fields, sizeof fields);
    TRecordMaker maker(*type, kFixedSize, fixed);
    maker.AppendVarStop();
    if (db.AddRecord(maker) == 0) {
      return false;
    }
  }
  return update.Commit();
}

// Opens the file and walks its records; the sum of their orders, which the
// baseline must match.
long long OpenAndWalk(std::string const& path, short type, double* open, double* walk) {
  double const t0 = Now();
  TDatabase db(TFileName(path.c_str()), "Bench", kGrowBy, 0);
  double const t1 = Now();
  long long sum = 0;
  TDatabase::TFinder finder(db, type);
  for (unsigned long record = finder.GetFirst(); record; record = finder.GetNext()) {
    unsigned char fixed[kFixedSize];
    if (db.GetFixedPart(record, fixed, sizeof fixed) == kFixedSize) {
      std::int32_t order = 0;
      std::memcpy(&order, fixed + DATORN_HEADER_SIZE + 4, sizeof order);
      sum += order;
    }
  }
  double const t2 = Now();
  *open = t1 - t0;
  *walk = t2 - t1;
  return sum;
}

// The same by hand: the file read whole, its records found by their
// lengths and each fixed part copied out.
long long ReadAndWalkByHand(std::string const& path, double* open, double* walk) {
  double const t0 = Now();
  HANDLE const file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size{};
  ::GetFileSizeEx(file, &size);
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD got = 0;
  ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  ::CloseHandle(file);
  double const t1 = Now();
  std::uint16_t types = 0;
  std::uint32_t records = 0;
  std::uint32_t owner = 0;
  std::memcpy(&types, &bytes[10], 2);
  std::memcpy(&records, &bytes[12], 4);
  std::memcpy(&owner, &bytes[16], 4);
  std::size_t at = 20 + owner;
  for (std::uint16_t i = 0; i < types; ++i) {
    std::uint16_t length = 0;
    std::memcpy(&length, &bytes[at + 2], 2);
    at += 4 + length;
  }
  long long sum = 0;
  for (std::uint32_t i = 0; i < records; ++i) {
    std::uint32_t length = 0;
    std::memcpy(&length, &bytes[at], 4);
    unsigned char fixed[kFixedSize];
    std::memcpy(fixed, &bytes[at], kFixedSize);
    std::int32_t order = 0;
    std::memcpy(&order, fixed + DATORN_HEADER_SIZE + 4, sizeof order);
    sum += order;
    at += length;
  }
  double const t2 = Now();
  *open = t1 - t0;
  *walk = t2 - t1;
  return sum;
}

struct TFigures {
  double Open;
  double Walk;
  double BaseOpen;
  double BaseWalk;
};

bool Measure(int records, TFigures& figures) {
  std::string const path = FilePath(records);
  short type = 0;
  if (!WriteFile(path, records, &type)) {
    std::printf("layout database: the file of %d records could not be written\n", records);
    return false;
  }
  std::vector<double> open;
  std::vector<double> walk;
  std::vector<double> baseOpen;
  std::vector<double> baseWalk;
  bool same = true;
  for (int i = 0; i < kRepetitions; ++i) {
    double o = 0;
    double w = 0;
    double bo = 0;
    double bw = 0;
    long long ours = 0;
    long long base = 0;
    if (i % 2 == 0) {
      ours = OpenAndWalk(path, type, &o, &w);
      base = ReadAndWalkByHand(path, &bo, &bw);
    } else {
      base = ReadAndWalkByHand(path, &bo, &bw);
      ours = OpenAndWalk(path, type, &o, &w);
    }
    same = same && ours == base && ours == static_cast<long long>(records) * (records - 1) / 2;
    open.push_back(o);
    walk.push_back(w);
    baseOpen.push_back(bo);
    baseWalk.push_back(bw);
  }
  ::DeleteFileA(path.c_str());
  figures = {Median(open), Median(walk), Median(baseOpen), Median(baseWalk)};
  if (!same) {
    std::printf("layout database: the walk of %d records read other values\n", records);
  }
  return same;
}

void Print(char const* what, int records, double ours, double base) {
  char label[64];
  std::snprintf(label, sizeof label, "layout-db-%s-%d", what, records);
  std::printf("%s %.1f ms baseline(by hand) %.1f ms ratio %.4f\n", label, ours * 1e3, base * 1e3,
              base / ours);
  std::printf("%s: %.1f ms\n", label, ours * 1e3);
}

} // namespace

int main() {
  TFigures small{};
  TFigures large{};
  if (!Measure(25000, small) || !Measure(100000, large)) {
    return 1;
  }
  Print("open", 25000, small.Open, small.BaseOpen);
  Print("walk", 25000, small.Walk, small.BaseWalk);
  Print("open", 100000, large.Open, large.BaseOpen);
  Print("walk", 100000, large.Walk, large.BaseWalk);
  std::printf("layout-db-open growth 25000 to 100000 records: x%.1f (linear: 4)\n",
              large.Open / small.Open);
  std::printf("layout-db-walk growth 25000 to 100000 records: x%.1f (linear: 4)\n",
              large.Walk / small.Walk);
  return 0;
}
