/*
 * Turns header bytes into a tree of chunk entries, derives the name of a marker file, and produces
 * header bytes by writing a real file. The parser checks its arguments and hands over to a
 * recursive walk, which appends to the parent it is given and calls itself for each list. The
 * image builder goes through the disk: it creates a temporary file, closes it, loads its bytes and
 * deletes it.
 */
#include "program/audio/document/ChunkImage.h"

#include "foundation/files/TFile.h"
#include "program/audio/format/RiffChunks.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileFormat.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::uint32_t Word(std::uint8_t const* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// Recursion narrows the range: a list passes its own end down, so a child that claims more than
// its list holds is cut there and counts as incomplete.
bool Walk(std::uint8_t const* image, std::size_t size, TChunkImageEntry& parent, std::size_t offset,
          std::size_t end, int depth) {
  end = std::min(end, size);
  while (offset + 8 <= end) {
    std::uint8_t const* header = image + offset;
    if (!IsPrintableChunkId(header))
      return true;
    TChunkImageEntry entry;
    entry.Id = Word(header);
    entry.Size = Word(header + 4);
    entry.Offset = offset;
    entry.Depth = depth;
    std::size_t const body = offset + 8;
    // Chunks are padded to an even length: a size of 5 takes 6 bytes, while the entry's Size stays
    // 5.
    std::size_t const stated = std::size_t(entry.Size) + (entry.Size & 1u);
    // Compared as a remainder, since the loop condition guarantees body <= end and a huge stated
    // size cannot push an offset past the image.
    bool const whole = stated <= end - body;
    std::size_t const stop = whole ? body + stated : end;
    if (std::memcmp(header, "LIST", 4) == 0) {
      entry.IsList = true;
      if (depth + 1 > kMaxRiffNesting) {
        parent.Children.push_back(std::move(entry));
        return false;
      }
      // The list's form type comes first.
      bool const inner = Walk(image, size, entry, std::min(body + 4, stop), stop, depth + 1);
      // Added only after the inner walk, because the entry is moved with its children; a failed
      // walk still keeps what it found.
      parent.Children.push_back(std::move(entry));
      if (!inner)
        return false;
    } else if (std::memcmp(header, "data", 4) != 0 && std::memcmp(header, "PAD ", 4) != 0) {
      entry.Content.assign(image + body, image + stop);
      parent.Children.push_back(std::move(entry));
    }
    if (!whole)
      return false;
    offset = stop;
  }
  return true;
}

} // namespace

bool IsPrintableChunkId(std::uint8_t const* id) {
  for (int i = 0; i < 4; ++i)
    if (id[i] < 0x20 || id[i] > 0x7E)
      return false;
  return true;
}

bool ParseChunkImage(std::uint8_t const* image, std::size_t size, TChunkImageEntry& parent,
                     std::size_t offset, std::size_t end) {
  if (image == nullptr || offset > size)
    return false;
  return Walk(image, size, parent, offset, end, parent.Depth + 1);
}

TFileName MarkerFileName(TFileName const& name, bool mustExist) {
  std::string const extension = name.GetName().GetExtension().to_astr().c_str();
  if (extension.empty())
    return TFileName();
  std::string known = TString<unsigned short>(KnownAudioExtensions()).to_astr().c_str();
  std::string lower;
  for (char c : extension)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Bars on both ends let the first and last extension match, and make the search match whole
  // ones: "wa" is not found in "|wav|".
  known = "|" + known + "|";
  for (char& c : known)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (known.find("|" + lower + "|") == std::string::npos)
    return TFileName();
  TString<unsigned short> const& full = name.GetName();
  std::vector<unsigned short> marker(full.c_str(), full.c_str() + full.GetLength());
  // Only the extension's characters are cut, so "take.wav" becomes "take.mrk".
  marker.resize(marker.size() - extension.size());
  for (char c : std::string("mrk"))
    marker.push_back(static_cast<unsigned short>(c));
  // The name is passed on as a bare pointer, so it needs its terminating zero.
  marker.push_back(0);
  TFileName const result(marker.data());
  if (mustExist && !TFile::Exist(result, TFile::T_File))
    return TFileName();
  return result;
}

std::vector<std::uint8_t> BuildWaveHeaderImage(TSamplePattern const& pattern, TDoubleList* chunks) {
  unsigned short const prefix[] = {'h', 'd', 'r', 0};
  unsigned short const extension[] = {'w', 'a', 'v', 0};
  TFileName const name = TFile::GetTempName(nullptr, prefix, extension);
  std::vector<std::uint8_t> image;
  try {
    std::int64_t size = 0;
    std::unique_ptr<TAudioFile> file(
        CreateAudioFileWithHeader(name, -1, kTypeWave, false, pattern, chunks, &size, nullptr));
    // The file object must be gone before its file is loaded by name and deleted.
    file.reset();
    unsigned int bytes = 0;
    void* const data = TFile::LoadFile(name, &bytes, nullptr, true);
    if (data != nullptr && bytes > 0)
      image.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + bytes);
    std::free(data);
  } catch (...) {
    TFile::Delete(name, false, true);
    throw;
  }
  TFile::Delete(name, false, true);
  return image;
}
