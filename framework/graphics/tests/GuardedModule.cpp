/*
 * Builds a module image in memory that has headers and a resource tree but no code, so that
 * resource lookups can be fed bytes chosen by a test. Page 0 holds the headers and the tree; each
 * slot then has its own data pages followed by one inaccessible page. Set places a slot's bytes
 * flush against that page, so reading even one byte past the resource faults at once. The
 * constructor fixes the slots' types, ids and capacity, and Set may replace the contents as often
 * as needed. ReadHexListing turns a text listing into such bytes.
 */
#include "framework/graphics/tests/GuardedModule.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace GraphicsTest {

namespace {

// The DOS header takes 0x40 bytes and the NT headers follow directly, ending below 0x200 in both
// 32-bit and 64-bit builds. The resource tree starts there and must fit in the rest of the first
// page, since slot 0 begins right behind it.
constexpr std::size_t kHeadersAt = 0;
constexpr std::size_t kNtHeadersAt = 0x40;
constexpr std::size_t kDirectoryAt = 0x200;

std::size_t PageSize() {
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  return info.dwPageSize;
}

template <class T> T* At(unsigned char* base, std::size_t offset) {
  return reinterpret_cast<T*>(base + offset);
}

// A directory of id entries at `offset`; answers where its entries start.
std::size_t PutDirectory(unsigned char* root, std::size_t offset, std::size_t count) {
  auto* const directory = At<IMAGE_RESOURCE_DIRECTORY>(root, offset);
  std::memset(directory, 0, sizeof *directory);
  directory->NumberOfIdEntries = static_cast<WORD>(count);
  return offset + sizeof(IMAGE_RESOURCE_DIRECTORY);
}

// Offsets count from the root directory. The top bit tells the system that the target is another
// directory; without it the target is a data entry.
void PutEntry(unsigned char* root, std::size_t at, int id, std::size_t target, bool directory) {
  auto* const entry = At<IMAGE_RESOURCE_DIRECTORY_ENTRY>(root, at);
  std::memset(entry, 0, sizeof *entry);
  entry->Name = static_cast<DWORD>(id);
  entry->OffsetToData = static_cast<DWORD>(target) | (directory ? 0x80000000u : 0);
}

} // namespace

TGuardedModule::TGuardedModule(std::vector<TSlot> const& slots, std::size_t capacity) {
  Page = PageSize();
  // Rounds up to whole pages: with 4096-byte pages a capacity of 5000 takes 2. Three such slots
  // need 1 + 3 * (2 + 1) = 10 pages, counting the header page and a guard page each.
  SlotPages = (capacity + Page - 1) / Page;
  std::size_t const pages = 1 + slots.size() * (SlotPages + 1);
  Base = static_cast<unsigned char*>(
      ::VirtualAlloc(nullptr, pages * Page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (Base == nullptr) {
    // Without memory there are no slots either, so Set must not be called on such an object; the
    // destructor copes with the null base.
    return;
  }
  auto* const dos = At<IMAGE_DOS_HEADER>(Base, kHeadersAt);
  dos->e_magic = IMAGE_DOS_SIGNATURE;
  dos->e_lfanew = kNtHeadersAt;
  auto* const nt = At<IMAGE_NT_HEADERS>(Base, kNtHeadersAt);
  nt->Signature = IMAGE_NT_SIGNATURE;
#ifdef _WIN64
  // Machine and optional header follow the build, because the image is read by the very process
  // that made it.
  nt->FileHeader.Machine = IMAGE_FILE_MACHINE_AMD64;
#else
  nt->FileHeader.Machine = IMAGE_FILE_MACHINE_I386;
#endif
  nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER);
  nt->FileHeader.Characteristics = IMAGE_FILE_DLL | IMAGE_FILE_EXECUTABLE_IMAGE;
  nt->OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR_MAGIC;
  nt->OptionalHeader.SectionAlignment = static_cast<DWORD>(Page);
  nt->OptionalHeader.FileAlignment = 0x200;
  nt->OptionalHeader.SizeOfImage = static_cast<DWORD>(pages * Page);
  nt->OptionalHeader.SizeOfHeaders = static_cast<DWORD>(Page);
  nt->OptionalHeader.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;

  // Types, then names, in ascending ids: the system looks ids up by halving.
  std::map<int, std::map<int, std::size_t>> tree;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Each slot needs a type and id pair of its own. A repeated pair would keep the later index
    // only and leave the earlier slot without the data entry that Set writes to.
    tree[slots[i].Type][slots[i].Id] = i;
  }
  unsigned char* const root = Base + kDirectoryAt;
  // Size of the root directory, its type entries and one name directory per type. The loop below
  // adds, for each slot, a name entry, a language directory and its single entry. One type with
  // two ids gives 40 + 2 * 32 = 104, the offset of the first data entry.
  std::size_t const dataEntries = sizeof(IMAGE_RESOURCE_DIRECTORY) * (1 + tree.size()) +
                                  sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) * tree.size();
  std::size_t next = 0;
  std::size_t typeEntry = PutDirectory(root, next, tree.size());
  next = dataEntries;
  for (auto const& type : tree) {
    next += type.second.size() *
            (2 * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY) + sizeof(IMAGE_RESOURCE_DIRECTORY));
  }
  // Directories first, then the data entries that the last level points at.
  std::size_t dataAt = next;
  // Back to just behind the root's entries: the first pass only measured, this one writes. Both
  // must count the same structures, or the directories would run into the data entries.
  next = sizeof(IMAGE_RESOURCE_DIRECTORY) + tree.size() * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
  Entries.assign(slots.size(), nullptr);
  for (auto const& type : tree) {
    PutEntry(root, typeEntry, type.first, next, true);
    typeEntry += sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    std::size_t nameEntry = PutDirectory(root, next, type.second.size());
    next = nameEntry + type.second.size() * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
    for (auto const& name : type.second) {
      PutEntry(root, nameEntry, name.first, next, true);
      nameEntry += sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
      std::size_t const languageEntry = PutDirectory(root, next, 1);
      // One language entry with id 0, the neutral language, ends each branch and points at the
      // slot's data entry.
      PutEntry(root, languageEntry, 0, dataAt, false);
      next = languageEntry + sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY);
      // The tree is walked in id order, but the entries are stored under the slot's own index, so
      // Set can use the numbering of the constructor's list.
      Entries[name.second] = At<IMAGE_RESOURCE_DATA_ENTRY>(root, dataAt);
      dataAt += sizeof(IMAGE_RESOURCE_DATA_ENTRY);
    }
  }
  nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress = kDirectoryAt;
  nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].Size =
      static_cast<DWORD>(dataAt);

  for (std::size_t i = 0; i < slots.size(); ++i) {
    // The page just past slot i's data. With 2 pages per slot, slot 0 has pages 1 and 2 and guard
    // 3, slot 1 has pages 4 and 5 and guard 6.
    unsigned char* const end = Base + (1 + i * (SlotPages + 1) + SlotPages) * Page;
    DWORD old;
    ::VirtualProtect(end, Page, PAGE_NOACCESS, &old);
    SlotEnds.push_back(end);
    // Starts the slot as an empty resource whose address is the guard page itself, so any read
    // faults until bytes are set.
    Set(i, {});
  }
}

// Releases headers, slots and guard pages in one call, so resource pointers obtained from the
// image end with this object.
TGuardedModule::~TGuardedModule() {
  if (Base) {
    ::VirtualFree(Base, 0, MEM_RELEASE);
  }
}

void TGuardedModule::Set(std::size_t slot, std::vector<unsigned char> const& bytes) {
  // Bytes beyond the slot's pages are cut off at the end. The limit is the capacity rounded up to
  // pages, not the capacity that was asked for.
  std::size_t const size = std::min(bytes.size(), SlotPages * Page);
  // Placed from the end backwards: 10 bytes start 10 before the guard page. The start therefore
  // has no particular alignment.
  unsigned char* const start = SlotEnds[slot] - size;
  if (size) {
    std::memcpy(start, bytes.data(), size);
  }
  // Unlike the offsets inside the tree, this one counts from the image base.
  Entries[slot]->OffsetToData = static_cast<DWORD>(start - Base);
  Entries[slot]->Size = static_cast<DWORD>(size);
  Entries[slot]->CodePage = 0;
  Entries[slot]->Reserved = 0;
}

// Reads pairs of hex digits, with anything after # ignored. Other characters are skipped, so "4D
// 5A" and "4D5A" are the same, but a prefix such as 0x would add its 0 as a digit. A file that
// cannot be opened gives an empty vector.
std::vector<unsigned char> ReadHexListing(std::string const& path) {
  std::ifstream file(path);
  std::vector<unsigned char> bytes;
  std::string line;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find('#'));
    std::string digits;
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c))) {
        digits += c;
      }
    }
    // Pairs are formed within a line and a single digit left at its end is dropped: "4D 5" gives
    // just 4D.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
      bytes.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
  }
  return bytes;
}

} // namespace GraphicsTest
