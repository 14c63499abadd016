// The image library against ImageMagick: decoding and encoding a
// 24-megapixel JPEG and PNG and a bilinear resize to half size, through
// TImage, and ImageMagick's convert doing the same on the same files in the
// same run. Ours is timed around the calls; convert as a whole command (a
// Unix program, started through Wine), so its figure includes its start.
#include "bench/BenchSupport.h"
#include "imaging/image/TImage.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

int const kWidth = 6000;
int const kHeight = 4000;
int const kImageRepetitions = 3;

// A picture with smooth areas, edges and fine detail, as photographs have.
void Paint(TImage& image) {
  image.AllocateBlank(SIZE{kWidth, kHeight});
  unsigned char* p = image.GetImagePointer();
  std::uint32_t noise = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x, p += 3) {
      noise = noise * 1103515245u + 12345u;
      int const grain = static_cast<int>((noise >> 16) & 15);
      p[0] = static_cast<unsigned char>((x * 255 / kWidth + grain) & 255);
      p[1] = static_cast<unsigned char>(((x / 300 + y / 300) % 2 ? 200 : 40) + grain);
      p[2] = static_cast<unsigned char>((y * 255 / kHeight) ^ (x & 32 ? grain : 0));
    }
  }
  image.ReleaseImagePointer();
}

void WritePpm(TImage& image, std::string const& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  out.write(reinterpret_cast<char const*>(image.GetImagePointer()),
            std::streamsize(kWidth) * kHeight * 3);
  image.ReleaseImagePointer();
}

bool s_failed = false;

std::string s_winTime, s_unixTime;

template <class A> void Figure(char const* name, A ours, std::string const& command) {
  TMedians const m = CompareSeconds(
      ours,
      [&] {
        double const s = RunUnix(command, s_winTime, s_unixTime);
        s_failed = s_failed || s < 0;
        return s;
      },
      kImageRepetitions);
  std::printf("%s ours %.0f ms convert %.0f ms ratio %.2f\n", name, m.ours * 1000, m.base * 1000,
              m.ratio);
}

} // namespace

int main() {
  // A folder beside the program, under drive Z:, so that both sides name
  // the same files.
  char program[MAX_PATH];
  std::string folder(program, GetModuleFileNameA(nullptr, program, MAX_PATH));
  folder = folder.substr(0, folder.find_last_of('\\')) + "\\bench-images";
  if (folder.compare(0, 2, "Z:") != 0) {
    std::printf("image benchmark: the program is not on drive Z:, convert cannot see it\n");
    return 1;
  }
  std::string unixFolder = folder.substr(2);
  for (char& c : unixFolder) {
    if (c == '\\') {
      c = '/';
    }
  }
  CreateDirectoryA(folder.c_str(), nullptr);
  auto win = [&](char const* name) { return folder + "\\" + name; };
  auto unix = [&](char const* name) { return unixFolder + "/" + name; };
  std::string const convert = "/usr/bin/convert ";
  s_winTime = win("convert.time");
  s_unixTime = unix("convert.time");

  TImage source;
  Paint(source);
  WritePpm(source, win("source.ppm"));
  source.SaveToFile(win("source.jpg").c_str(), TImage::FormatJpeg);
  source.SaveToFile(win("source.png").c_str(), TImage::FormatPng);

  TImage image;
  Figure(
      "image jpeg decode 24 MP",
      [&] {
        return Seconds([&] { image.LoadFromFile(win("source.jpg").c_str(), TImage::FormatJpeg); });
      },
      convert + unix("source.jpg") + " null:");
  Figure(
      "image jpeg encode 24 MP",
      [&] {
        return Seconds([&] { source.SaveToFile(win("ours.jpg").c_str(), TImage::FormatJpeg); });
      },
      convert + unix("source.ppm") + " -quality 75 " + unix("theirs.jpg"));
  Figure(
      "image png decode 24 MP",
      [&] {
        return Seconds([&] { image.LoadFromFile(win("source.png").c_str(), TImage::FormatPng); });
      },
      convert + unix("source.png") + " null:");
  Figure(
      "image png encode 24 MP",
      [&] {
        return Seconds([&] { source.SaveToFile(win("ours.png").c_str(), TImage::FormatPng); });
      },
      convert + unix("source.ppm") + " " + unix("theirs.png"));
  TImage decoded;
  decoded.LoadFromFile(win("source.jpg").c_str(), TImage::FormatJpeg);
  Figure(
      "image bilinear resize to half",
      [&] { return Seconds([&] {
              image.CopyResized(SIZE{kWidth / 2, kHeight / 2}, decoded);
            }); },
      convert + unix("source.ppm") + " -filter Triangle -resize 50% null:");
  if (s_failed) {
    std::printf("image benchmark: a convert command failed; its figures mean nothing\n");
  }
  for (char const* name : {"source.ppm", "source.jpg", "source.png", "ours.jpg", "ours.png",
                           "theirs.jpg", "theirs.png", "convert.time"}) {
    DeleteFileA(win(name).c_str());
  }
  RemoveDirectoryA(folder.c_str());
  return 0;
}
