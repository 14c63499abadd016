// Screenshot program: the thumbnail registry builder's progress dialog in the
// middle of a build of ten pictures (the image fixtures and two drawn ones),
// with the last thumbnail, its file and the gauge at 50%. The build holds
// there (a slow disk, played through the write-fault seam) until a mouse
// button or a key is pressed, or for 20 seconds, then runs to its end.
#include "foundation/files/TFile.h"
#include "foundation/system/TModule.h"
#include "foundation/tests/TestData.h"
#include "framework/docview/VeryFirstInit.h"
#include "framework/graphics/tests/GraphicsTestSupport.h"
#include "framework/window/TApplication.h"
#include "framework/window/TUIThreadData.h"
#include "imaging/image/TImage.h"
#include "program/shell/ThumbnailRegistry.h"

#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The write that would store the sixth record: five thumbnails are done.
constexpr int kHoldingWrite = 7;
constexpr DWORD kHoldMs = 20000;

std::string gFolder;
HANDLE gRelease = nullptr;
// Relaxed: only picks out one write among those of several threads.
std::atomic<long> gWrites{0};

std::string FixtureFolder() {
  // Started by hand rather than by the test command: the source tree it was
  // built from.
  if (!std::getenv("CARVOSSA_TEST_DATA")) {
    _putenv_s("CARVOSSA_TEST_DATA", CARVOSSA_SOURCE_DIR);
  }
  return SourceTreePath("imaging/image/tests/data/");
}

// Colour bands round a bright disc: a picture whose reduction one can judge.
void WriteDrawnPicture(std::string const& path, int width, int height, double turn) {
  TImage image;
  if (image.AllocateBlank(SIZE{width, height}) != 0) {
    return;
  }
  unsigned char* p = image.GetImagePointer();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 3) {
      double const dx = x - width / 2.0, dy = y - height / 2.0;
      double const angle = std::atan2(dy, dx) + turn;
      double const radius = std::sqrt(dx * dx + dy * dy) / (height / 2.0);
      double const light = radius < 0.35 ? 1.0 : 0.55 + 0.45 * std::cos(radius * 9.0);
      for (int c = 0; c < 3; ++c) {
        double const wave = 0.5 + 0.5 * std::cos(angle - c * 2.094);
        p[c] = static_cast<unsigned char>(255.0 * (radius < 0.35 ? 1.0 : wave * light));
      }
    }
  }
  image.ReleaseImagePointer();
  image.SaveToFile(path.c_str(), TImage::FormatPng);
}

unsigned long HoldingWrite(TFile const& file, unsigned long) {
  std::string const name(TString<char>(file.GetName().GetName().c_str()).c_str());
  if (name.compare(0, gFolder.size(), gFolder) != 0) {
    return 0;
  }
  if (gWrites.fetch_add(1, std::memory_order_relaxed) + 1 == kHoldingWrite) {
    WaitForSingleObject(gRelease, kHoldMs);
  } else {
    Sleep(60);
  }
  return 0;
}

// The build goes on as soon as the person acts, so that Cancel answers.
void CALLBACK WatchPerson(HWND, UINT, UINT_PTR, DWORD) {
  for (int key : {VK_LBUTTON, VK_RBUTTON, VK_ESCAPE, VK_SPACE, VK_RETURN}) {
    if (GetAsyncKeyState(key) < 0) {
      SetEvent(gRelease);
    }
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  VeryFirstInit(nullptr);
  TApplication app("ThumbnailShowcase");
  GraphicsTest::TCommonRscScope resources;
  TModule english((ProgramFolder() + "system\\EnglishRsc_Kv.dll").c_str(), true, true);
  SetLocalizedRsc(&english, false);

  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  gFolder = std::string(temp) + "ThumbnailShowcase";
  CreateDirectoryA(gFolder.c_str(), nullptr);
  std::string const fixtures = FixtureFolder();
  std::string const drawn[2] = {gFolder + "\\Colour wheel.png", gFolder + "\\Turned wheel.png"};
  WriteDrawnPicture(drawn[0], 640, 400, 0.0);
  WriteDrawnPicture(drawn[1], 480, 480, 1.5);
  std::string const files[] = {fixtures + "png.png",
                               fixtures + "jpeg.jpg",
                               fixtures + "bmp24.bmp",
                               fixtures + "tiff_lzw.tif",
                               drawn[0],
                               fixtures + "metafile.emf",
                               fixtures + "pcx24.pcx",
                               fixtures + "tga24.tga",
                               fixtures + "psd_rle.psd",
                               drawn[1]};
  TDoubleList list(true);
  TArray<TString<char>> names;
  for (std::string const& file : files) {
    list.Append(new TFileName(file.c_str()));
    names.Add(TString<char>(file.substr(file.rfind('\\') + 1).c_str()));
  }

  gRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  TFile::SetWriteFault(&HoldingWrite);
  UINT_PTR const timer = SetTimer(nullptr, 0, 50, &WatchPerson);
  bool const built = BuildThumbnailRegistry(TFileName((gFolder + "\\thumbs.reg").c_str()), list,
                                            names, TSize(100, 100), true);
  KillTimer(nullptr, timer);
  TFile::SetWriteFault(nullptr);
  CloseHandle(gRelease);
  for (std::string const& file : {drawn[0], drawn[1], gFolder + "\\thumbs.reg"}) {
    DeleteFileA(file.c_str());
  }
  RemoveDirectoryA(gFolder.c_str());
  return built ? 0 : 1;
}
