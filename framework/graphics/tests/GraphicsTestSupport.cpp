#include "framework/graphics/tests/GraphicsTestSupport.h"

#include "foundation/tests/TestData.h"
#include "framework/window/TUIThreadData.h"

#include <cstdio>

namespace GraphicsTest {

std::string DataPath(char const* name) {
  return SourceTreePath(std::string("framework/graphics/tests/data/") + name);
}

std::vector<unsigned char> ReadData(char const* name) {
  std::vector<unsigned char> bytes;
  std::FILE* const file = std::fopen(DataPath(name).c_str(), "rb");
  if (!file) {
    return bytes;
  }
  int c;
  while ((c = std::fgetc(file)) != EOF) {
    bytes.push_back(static_cast<unsigned char>(c));
  }
  std::fclose(file);
  return bytes;
}

HINSTANCE TestResources() {
  static HINSTANCE const module = ::LoadLibraryA((ProgramFolder() + "GraphicsTestRsc.dll").c_str());
  return module;
}

HINSTANCE CommonResources() {
  static HINSTANCE const module = ::LoadLibraryA((ProgramFolder() + "CommonRsc_Kv.dll").c_str());
  return module;
}

TCommonRscScope::TCommonRscScope(HINSTANCE module)
    : Saved(GetCommonRsc()), Module("CommonRsc", module) {
  SetCommonRsc(&Module, false);
}

TCommonRscScope::~TCommonRscScope() {
  SetCommonRsc(Saved, false);
}

TCanvas::TCanvas(int width, int height) : Bitmap(Screen, width, height), Dc(Bitmap) {
  ::PatBlt(Dc, 0, 0, width, height, WHITENESS);
}

} // namespace GraphicsTest
