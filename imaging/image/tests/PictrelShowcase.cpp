// Screenshot program: one window that draws every image fixture at its own
// size (Draw), one tile cut from a fixture (DrawCrop) and one fixture
// stretched (StretchDraw), each under its file name.
#include "imaging/image/TImage.h"
#include "imaging/image/tests/ImageFixtures.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every fixture a viewer opens, the outside ones last.
std::vector<char const*> const kFiles = [] {
  std::vector<char const*> names(std::begin(imagetest::kFormatFixtures),
                                 std::end(imagetest::kFormatFixtures));
  names.insert(names.end(), std::begin(imagetest::kOutsideFixtures),
               std::end(imagetest::kOutsideFixtures));
  return names;
}();

struct Loaded {
  std::string name;
  TImage image;
};

std::vector<std::unique_ptr<Loaded>> s_images;

std::string DataFolder() {
  char const* root = std::getenv("CARVOSSA_TEST_DATA");
  std::string path = root ? root : CARVOSSA_SOURCE_DIR;
  path += "/imaging/image/tests/data/";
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

void Label(HDC dc, int x, int y, std::string const& text) {
  TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

void Paint(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  int x = 10, y = 10;
  for (auto const& loaded : s_images) {
    SIZE const size = loaded->image.GetSize();
    SIZE text{};
    GetTextExtentPoint32A(dc, loaded->name.c_str(), static_cast<int>(loaded->name.size()), &text);
    LONG const width = std::max({size.cx, text.cx, LONG{100}});
    if (x + width + 10 > 760) {
      x = 10;
      y += 90;
    }
    Label(dc, x, y, loaded->name);
    loaded->image.Draw(dc, POINT{x, y + 18}, loaded->image.GetImagePalette());
    x += width + 20;
  }
  y += 100;
  if (!s_images.empty()) {
    TImage& first = s_images.front()->image;
    Label(dc, 10, y, "DrawCrop of bmp24.bmp (16, 8)-(32, 24)");
    first.DrawCrop(dc, POINT{10, y + 18}, RECT{16, 8, 32, 24}, nullptr);
    Label(dc, 300, y, "StretchDraw of png.png to 256 x 192");
    s_images[4]->image.StretchDraw(dc, RECT{300, y + 18, 556, y + 210});
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC const dc = BeginPaint(window, &ps);
    Paint(dc);
    EndPaint(window, &ps);
    return 0;
  }
  case WM_DESTROY:
    PostQuitMessage(0);
    return 0;
  default:
    return DefWindowProcA(window, message, w, l);
  }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  std::string const folder = DataFolder();
  for (char const* file : kFiles) {
    auto loaded = std::make_unique<Loaded>();
    loaded->name = file;
    loaded->image.LoadFromFile((folder + file).c_str());
    s_images.push_back(std::move(loaded));
  }
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = "PictrelShowcase";
  RegisterClassA(&windowClass);
  HWND const window =
      CreateWindowA("PictrelShowcase", "Pictrel: every fixture", WS_OVERLAPPEDWINDOW, 0, 0, 800,
                    640, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  EndImageLib();
  return 0;
}
