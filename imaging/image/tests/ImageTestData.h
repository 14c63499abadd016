// What the image tests share: where the fixtures lie, the picture they all
// hold (base.ppm, made by data/make_fixtures.py), a scratch folder, the
// pixel-reading helpers, and the files kept for the peer check.
#ifndef IMAGING_IMAGE_TESTS_IMAGETESTDATA_H
#define IMAGING_IMAGE_TESTS_IMAGETESTDATA_H

#include "imaging/image/TImage.h"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace imagetest {

using Rgb = std::array<int, 3>;
using Bytes = std::vector<unsigned char>;

// The Windows path of a file of the source tree (CARVOSSA_TEST_DATA is a
// Unix path, which Wine shows under drive Z:).
inline std::string SourcePath(std::string const& relative) {
  char const* root = std::getenv("CARVOSSA_TEST_DATA");
  std::string path = std::string(root ? root : ".") + "/" + relative;
  if (path[0] == '/') {
    path = "Z:" + path;
  }
  for (char& c : path) {
    if (c == '/') {
      c = '\\';
    }
  }
  return path;
}

inline std::string Fixture(std::string const& name) {
  return SourcePath("imaging/image/tests/data/" + name);
}

inline Bytes ReadAll(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kBaseWidth = 32;
constexpr int kBaseHeight = 24;

// The fixtures' picture, by the same rule as make_fixtures.py.
inline Rgb BasePixel(int x, int y) {
  if (y < 12) {
    return x < 16 ? Rgb{255, 0, 0} : Rgb{0, 128, 255};
  }
  return Rgb{x / 2 * 16, (y - 12) / 3 * 60, 255 - x / 2 * 16};
}

inline Rgb PixelAt(TImage& image, int x, int y) {
  unsigned char const* p = image.GetImagePointer() + (std::size_t(y) * image.GetSize().cx + x) * 3;
  image.ReleaseImagePointer();
  return Rgb{p[0], p[1], p[2]};
}

inline int Grey(Rgb const& c) {
  return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
}

// An image of the fixtures' picture, made without any reader.
inline void MakeBase(TImage& image) {
  image.AllocateBlank(SIZE{kBaseWidth, kBaseHeight});
  unsigned char* p = image.GetImagePointer();
  for (int y = 0; y < kBaseHeight; ++y) {
    for (int x = 0; x < kBaseWidth; ++x, p += 3) {
      Rgb const c = BasePixel(x, y);
      p[0] = static_cast<unsigned char>(c[0]);
      p[1] = static_cast<unsigned char>(c[1]);
      p[2] = static_cast<unsigned char>(c[2]);
    }
  }
  image.ReleaseImagePointer();
}

// A file and the pixels it should hold, kept under CARVOSSA_PEER_DIR for the
// peer check, which decodes the file with another program outside Wine.
inline void KeepForPeerCheck(std::string const& saved, std::string const& name, TImage& expected) {
  char const* folder = std::getenv("CARVOSSA_PEER_DIR");
  if (!folder || !*folder) {
    return;
  }
  std::string base = folder;
  if (base[0] == '/') {
    base = "Z:" + base;
  }
  CreateDirectoryA(base.c_str(), nullptr);
  base += "\\" + name;
  CopyFileA(saved.c_str(), base.c_str(), FALSE);
  std::ofstream ppm(base + ".ppm", std::ios::binary);
  ppm << "P6\n" << expected.GetSize().cx << " " << expected.GetSize().cy << "\n255\n";
  ppm.write(reinterpret_cast<char const*>(expected.GetImagePointer()),
            std::streamsize(expected.GetSize().cx) * expected.GetSize().cy * 3);
  expected.ReleaseImagePointer();
}

// A fresh empty folder under the system's temporary folder, removed with
// its files when the object goes.
class ScratchFolder {
public:
  explicit ScratchFolder(char const* name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    m_path = std::string(temp) + name + std::to_string(GetCurrentProcessId());
    Empty();
    CreateDirectoryA(m_path.c_str(), nullptr);
  }
  ~ScratchFolder() {
    Empty();
    RemoveDirectoryA(m_path.c_str());
  }
  ScratchFolder(ScratchFolder const&) = delete;
  ScratchFolder& operator=(ScratchFolder const&) = delete;

  std::string File(std::string const& name) const { return m_path + "\\" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE const find = FindFirstFileA((m_path + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string const name = found.cFileName;
        if (name != "." && name != "..") {
          names.push_back(name);
        }
      } while (FindNextFileA(find, &found));
      FindClose(find);
    }
    return names;
  }

private:
  void Empty() const {
    for (std::string const& name : Names()) {
      DeleteFileA(File(name).c_str());
    }
  }
  std::string m_path;
};

} // namespace imagetest

#endif
