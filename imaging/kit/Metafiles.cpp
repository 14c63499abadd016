// WMF and EMF: checked record by record, then played by the system's GDI into
// a 24-bit DIB section at the metafile's own size at 96 dots per inch; and
// recorded from RGB pixels at the image's own size.
#include "imaging/kit/KitInternal.h"
#include "imaging/kit/MetafileRecords.h"

#include <windows.h>

#include <cmath>
#include <vector>

namespace {

using imagekit::ByteReader;
using imagekit::Fail;

// OpenPicture tells a placeable WMF by these first four bytes, and ImageKitWriteWmf puts them in
// front of its own output.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmfSignature = 0x464D4520;
// 0.01 mm per inch.
constexpr double kFrameUnitsPerInch = 2540.0;
constexpr double kScreenDpi = 96.0;
// A picture larger than this on either side is refused before playing.
constexpr std::int64_t kMostSide = 30000;

// Owns its metafile handle, so every early return of the renderer frees it. OpenPicture sets
// either wmf or emf, and the renderer chooses its way of playing by which one is there. It is
// passed by reference: a copy would delete the same handle twice.
struct Picture {
  std::vector<unsigned char> checked; // a WMF's records that GDI may play
  HMETAFILE wmf = nullptr;
  HENHMETAFILE emf = nullptr;
  RECT placeable{}; // the placeable header's box, in the metafile's units
  std::int64_t width = 0;
  std::int64_t height = 0;

  ~Picture() {
    if (wmf) {
      DeleteMetaFile(wmf);
    }
    if (emf) {
      DeleteEnhMetaFile(emf);
    }
  }
};

// With 1440 units to the inch, 2880 units give 192 pixels. A reversed box gives a negative size,
// which the renderer refuses later.
std::int64_t Pixels(std::int64_t units, double unitsPerInch) {
  return static_cast<std::int64_t>(std::llround(units * kScreenDpi / unitsPerInch));
}

// The first four bytes choose between three forms: placeable WMF, EMF and plain WMF. On false the
// picture may already hold a handle, which its destructor frees.
bool OpenPicture(unsigned char const* data, std::size_t size, Picture& picture) {
  ByteReader in(data, size);
  std::uint32_t key = 0;
  // The limit on size lets the later casts to UINT keep the full value.
  if (size > 0x7FFFFFFF || !in.U32(key)) {
    return false;
  }
  if (key == kPlaceableKey) {
    std::uint32_t handle = 0, left = 0, top = 0, right = 0, bottom = 0, inch = 0;
    // The order matters: a zero inch is refused before Pixels divides by it, and the move to byte
    // 22 must succeed before size - 22 is computed.
    if (!in.U16(handle) || !in.U16(left) || !in.U16(top) || !in.U16(right) || !in.U16(bottom) ||
        !in.U16(inch) || inch == 0 || !in.Seek(22) ||
        !imagekit::CheckWmf(data + 22, size - 22, picture.checked)) {
      return false;
    }
    // The box is signed 16-bit but was read unsigned, so the casts bring negative edges back:
    // 0xFF9C becomes -100. With a right edge of 860 and 96 units an inch the width is then 960
    // pixels.
    picture.placeable = RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                             static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
    picture.width = Pixels(std::int64_t{picture.placeable.right} - picture.placeable.left, inch);
    picture.height = Pixels(std::int64_t{picture.placeable.bottom} - picture.placeable.top, inch);
    imagekit::NoteRequest(picture.checked.size());
    picture.wmf =
        SetMetaFileBitsEx(static_cast<UINT>(picture.checked.size()), picture.checked.data());
    return picture.wmf != nullptr;
  }
  // A plain WMF cannot be taken for an EMF here: its type 1 is followed by the header length 9 in
  // the same four bytes, which makes 0x00090001 and not 1.
  if (key == EMR_HEADER) {
    std::uint32_t skip = 0, headerSize = 0, signature = 0, bytes = 0;
    std::uint32_t frame[4] = {};
    // The 16 bytes skipped are the bounds in device units. The size is taken from the frame behind
    // them, in 0.01 mm, which does not depend on the recording device.
    if (!in.U32(headerSize) || !in.Skip(16) || !in.U32(frame[0]) || !in.U32(frame[1]) ||
        !in.U32(frame[2]) || !in.U32(frame[3]) || !in.U32(signature) ||
        signature != kEmfSignature || !in.U32(skip) || !in.U32(bytes) || bytes > size ||
        headerSize < 88 || !imagekit::CheckEmf(data, bytes)) {
      return false;
    }
    auto const l = static_cast<std::int32_t>(frame[0]), t = static_cast<std::int32_t>(frame[1]);
    auto const r = static_cast<std::int32_t>(frame[2]), b = static_cast<std::int32_t>(frame[3]);
    picture.width = Pixels(std::int64_t{r} - l, kFrameUnitsPerInch);
    picture.height = Pixels(std::int64_t{b} - t, kFrameUnitsPerInch);
    // Only the length stated in the header was checked, so the same length is handed to GDI and
    // any bytes after it are left out.
    picture.emf = SetEnhMetaFileBits(bytes, data);
    return picture.emf != nullptr;
  }
  // A WMF without the placeable header gives no size of its own: the system
  // converts it, and the converted picture's frame gives the size. The
  // conversion plays the records inside GDI, so it gets the checked ones.
  if (!imagekit::CheckWmf(data, size, picture.checked)) {
    return false;
  }
  imagekit::NoteRequest(picture.checked.size());
  picture.emf = SetWinMetaFileBits(static_cast<UINT>(picture.checked.size()),
                                   picture.checked.data(), nullptr, nullptr);
  ENHMETAHEADER header{};
  // The result of the conversion is an EMF that CheckEmf has not seen; its records meet their
  // checks in PlayEmfRecord. If its header cannot be read, the destructor frees the handle.
  if (!picture.emf || !GetEnhMetaFileHeader(picture.emf, sizeof(header), &header)) {
    return false;
  }
  picture.width =
      Pixels(std::int64_t{header.rclFrame.right} - header.rclFrame.left, kFrameUnitsPerInch);
  picture.height =
      Pixels(std::int64_t{header.rclFrame.bottom} - header.rclFrame.top, kFrameUnitsPerInch);
  return true;
}

// What the playing callbacks share: the reach of the picture, and whether a
// record went beyond it, which ends the playing and refuses the picture.
struct Playing {
  imagekit::TDeviceReach reach;
  bool beyondReach = false;
};

// Records go to GDI one by one, each only after its checks. The EMF's
// records were checked whole before; here its creations may not fill a slot
// that holds an object, which GDI would lose, and the drawing must stay
// within the reach of the picture.
int CALLBACK PlayEmfRecord(HDC dc, HANDLETABLE* table, ENHMETARECORD const* record, int objects,
                           LPARAM data) {
  auto* playing = reinterpret_cast<Playing*>(data);
  auto const* bytes = reinterpret_cast<unsigned char const*>(record);
  auto const count = static_cast<std::uint32_t>(objects);
  // Kinds without checks are passed over here, since the EMF is enumerated from its full bytes.
  // Returning 1 goes on to the next record; 0 ends the enumeration.
  if (imagekit::CheckEmfRecord(bytes, record->nSize, count) != imagekit::ERecordCheck::kPlay) {
    return 1;
  }
  DWORD const type = record->iType;
  // The first parameter of these three is the slot to fill. It can index the table directly
  // because the check above held it between 1 and the number of handles.
  if ((type == EMR_CREATEPEN || type == EMR_CREATEBRUSHINDIRECT ||
       type == EMR_EXTCREATEFONTINDIRECTW) &&
      table->objectHandle[record->dParm[0]] != nullptr) {
    playing->beyondReach = true;
    return 0;
  }
  // Must run before the record is played: the DC still has the mapping, pen and font that this
  // record will be drawn with.
  if (!imagekit::EmfRecordWithinReach(dc, bytes, record->nSize, playing->reach)) {
    playing->beyondReach = true;
    return 0;
  }
  PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
  return 1;
}

int CALLBACK PlayWmfRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int objects,
                           LPARAM data) {
  auto* playing = reinterpret_cast<Playing*>(data);
  auto const* bytes = reinterpret_cast<unsigned char const*>(record);
  // A WMF record counts its size in 16-bit words, while the checks take bytes.
  std::size_t const size = std::size_t{record->rdSize} * 2;
  if (imagekit::CheckWmfRecord(bytes, size, static_cast<std::uint32_t>(objects)) !=
      imagekit::ERecordCheck::kPlay) {
    return 1;
  }
  // There is no test for an occupied slot as in the EMF callback, because WMF creations name no
  // slot: they take the first free one, and CheckWmf has made sure that there is one.
  if (!imagekit::WmfRecordWithinReach(dc, bytes, size, playing->reach)) {
    playing->beyondReach = true;
    return 0;
  }
  PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
  return 1;
}

} // namespace

// Returns a block of packed RGB rows, top row first, which belongs to the caller. The outputs
// width and height are written only on success; a failure returns null.
HGLOBAL ImageKitRenderMetafileMemory(unsigned char const* data, std::size_t size,
                                     std::uint32_t* width, std::uint32_t* height,
                                     COLORREF background, int scaleX, int scaleY) {
  if (!data || !width || !height || scaleX <= 0 || scaleY <= 0) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  // GDI's metafile calls go one at a time through the kit.
  imagekit::KitLock const lock;
  // Declared after the lock, so it is destroyed first and its metafile handle is deleted while the
  // lock is still held.
  Picture picture;
  if (!OpenPicture(data, size, picture)) {
    Fail(kImageKitBadMetafile);
    return nullptr;
  }
  // The scales are percentages and the result is cut down: 125 pixels at 50 give 62, and 1 pixel
  // at 50 gives 0, which is refused below. The products are made in 64 bits.
  std::int64_t const w = picture.width * scaleX / 100, h = picture.height * scaleY / 100;
  if (w <= 0 || h <= 0 || w > kMostSide || h > kMostSide) {
    Fail(kImageKitBadMetafile);
    return nullptr;
  }
  auto const uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
  HGLOBAL const block = imagekit::AllocPixels(uw, uh, 3);
  if (!block) {
    return nullptr;
  }
  BITMAPINFOHEADER info{};
  info.biSize = sizeof(info);
  info.biWidth = static_cast<LONG>(w);
  // A negative height makes the rows run from the top down, in the order of the output, so the
  // copy below needs no flip.
  info.biHeight = -static_cast<LONG>(h);
  info.biPlanes = 1;
  info.biBitCount = 24;
  void* bits = nullptr;
  HDC const dc = CreateCompatibleDC(nullptr);
  HBITMAP const section = dc ? CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info),
                                                DIB_RGB_COLORS, &bits, nullptr, 0)
                             : nullptr;
  if (!section) {
    if (dc) {
      DeleteDC(dc);
    }
    GlobalFree(block);
    Fail(section ? kImageKitDeviceContext : kImageKitCreateDib);
    return nullptr;
  }
  HGDIOBJ const old = SelectObject(dc, section);
  RECT const all{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  // The metafile need not paint every pixel, so the background is laid down before it plays.
  HBRUSH const brush = CreateSolidBrush(background);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  // The reach is taken from the scaled size, since the mapping set up for playing leads to those
  // pixels.
  Playing playing{imagekit::ReachOfPicture(w, h)};
  bool played = false;
  if (picture.wmf) {
    // The mode must be set first, because the extents have effect only in a scalable mode. The
    // placeable box is then stretched over the bitmap: with a box from 0 to 1440 and 96 pixels,
    // unit 720 lands on pixel 48.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, picture.placeable.left, picture.placeable.top, nullptr);
    SetWindowExtEx(dc, picture.placeable.right - picture.placeable.left,
                   picture.placeable.bottom - picture.placeable.top, nullptr);
    SetViewportExtEx(dc, static_cast<int>(w), static_cast<int>(h), nullptr);
    played = EnumMetaFile(dc, picture.wmf, PlayWmfRecord, reinterpret_cast<LPARAM>(&playing)) != 0;
  } else {
    // GDI fits the picture's frame to the given rectangle itself, so no window or viewport is set
    // up here.
    played = EnumEnhMetaFile(dc, picture.emf, PlayEmfRecord, &playing, &all) != 0;
  }
  // The flag is tested on its own, so that a stop by a callback refuses the picture whatever the
  // enumeration returned.
  played = played && !playing.beyondReach;
  // GDI may batch drawing calls; they have to be finished before the bits are read straight from
  // memory.
  GdiFlush();
  std::uint32_t const stride = imagekit::DibStride(uw);
  auto* out = static_cast<unsigned char*>(block);
  for (std::uint32_t y = 0; y < uh; ++y) {
    // Rows of the section are padded to 4 bytes while the output is packed, so the input pointer
    // is set anew for each row and the output pointer just runs on. The DIB keeps blue first,
    // hence the swap of the outer bytes.
    unsigned char const* in = static_cast<unsigned char const*>(bits) + std::size_t{y} * stride;
    for (std::uint32_t x = 0; x < uw; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
  if (!played) {
    GlobalFree(block);
    Fail(kImageKitBadMetafile);
    return nullptr;
  }
  *width = uw;
  *height = uh;
  ImageKitSetLastError(kImageKitOk);
  return block;
}

HGLOBAL ImageKitRenderMetafileFile(char const* path, std::uint32_t* width, std::uint32_t* height,
                                   COLORREF background, int scaleX, int scaleY) {
  ImageKitSource* source = ImageKitOpenFileSource(path);
  if (!source) {
    return nullptr;
  }
  HGLOBAL const pixels = ImageKitRenderMetafileMemory(source->data, source->size, width, height,
                                                      background, scaleX, scaleY);
  // The source is closed only after rendering, which reads its bytes; the pixels returned are in a
  // block of their own.
  ImageKitCloseSource(source);
  return pixels;
}

namespace {

// The image as a 24-bit bottom-up DIB for recording.
std::vector<unsigned char> DibBits(unsigned char const* rgb, std::uint32_t width,
                                   std::uint32_t height, BITMAPINFOHEADER& info) {
  info = BITMAPINFOHEADER{};
  info.biSize = sizeof(info);
  info.biWidth = static_cast<LONG>(width);
  info.biHeight = static_cast<LONG>(height);
  info.biPlanes = 1;
  info.biBitCount = 24;
  std::uint32_t const stride = imagekit::DibStride(width);
  // The zero fill gives the padding at the end of each row a fixed value, as the loop writes only
  // the pixels.
  std::vector<unsigned char> bits(std::size_t{stride} * height, 0);
  // Wine's WMF recorder copies biSizeImage bytes of bits: it must be set.
  info.biSizeImage = static_cast<DWORD>(bits.size());
  for (std::uint32_t y = 0; y < height; ++y) {
    unsigned char const* in = rgb + std::size_t{y} * width * 3;
    // A positive height means the bottom row comes first: of 3 rows, input row 0 goes to row 2 of
    // the DIB.
    unsigned char* out = bits.data() + std::size_t{height - 1 - y} * stride;
    for (std::uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return bits;
}

// Both writers call this before recording, so width and height fit a signed 16-bit box and are not
// zero. The pixels may take at most 2^30 bytes: 10000 by 10000 is 300 million and passes, 20000 by
// 20000 is 1.2 billion and does not.
bool CheckRecording(ImageKitSink* sink, unsigned char const* rgb, std::uint32_t width,
                    std::uint32_t height) {
  // A WMF record's size is counted in 16-bit words in 32 bits, and the
  // placeable box is 16-bit.
  if (!sink || !rgb || width == 0 || height == 0 || width > 32767 || height > 32767 ||
      std::uint64_t{width} * height * 3 > (std::uint64_t{1} << 30)) {
    return Fail(kImageKitBadParam);
  }
  return true;
}

} // namespace

std::uint32_t ImageKitWriteWmf(ImageKitSink* sink, unsigned char const* rgb, std::uint32_t width,
                               std::uint32_t height, int) {
  if (!CheckRecording(sink, rgb, width, height)) {
    return 0;
  }
  BITMAPINFOHEADER info{};
  std::vector<unsigned char> const bits = DibBits(rgb, width, height, info);
  imagekit::KitLock const lock;
  HDC const dc = CreateMetaFileA(nullptr);
  if (!dc) {
    Fail(kImageKitDeviceContext);
    return 0;
  }
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // One logical unit stands for one pixel, which matches the box written into the placeable header
  // below.
  SetWindowExtEx(dc, static_cast<int>(width), static_cast<int>(height), nullptr);
  int const w = static_cast<int>(width), h = static_cast<int>(height);
  bool const drawn =
      StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits.data(),
                    reinterpret_cast<BITMAPINFO const*>(&info), DIB_RGB_COLORS, SRCCOPY) != 0;
  // Closing ends the DC and must happen even when drawing failed, or the DC would stay open. The
  // metafile it gives back then has to be deleted.
  HMETAFILE const metafile = CloseMetaFile(dc);
  if (!metafile || !drawn) {
    if (metafile) {
      DeleteMetaFile(metafile);
    }
    Fail(kImageKitDeviceContext);
    return 0;
  }
  UINT const size = GetMetaFileBitsEx(metafile, 0, nullptr);
  imagekit::ByteWriter out;
  // The placeable header: the box in units of 1/96 inch, so one unit a pixel.
  out.U32(kPlaceableKey);
  out.U16(0);
  out.U16(0);
  out.U16(0);
  out.U16(width);
  out.U16(height);
  out.U16(96);
  out.U32(0);
  std::uint32_t checksum = 0;
  // The checksum is the exclusive or of the ten words before it, so it must come after all of
  // them. For 2 by 1 pixels: 0xCDD7 ^ 0x9AC6 ^ 2 ^ 1 ^ 96 = 0x5772.
  for (std::size_t i = 0; i < 20; i += 2) {
    checksum ^= out.bytes[i] | (std::uint32_t{out.bytes[i + 1]} << 8);
  }
  out.U16(checksum);
  // The header is now 22 bytes long, the offset at which OpenPicture expects the metafile itself.
  // Room is made first so that GDI can write its bits in place behind it.
  std::size_t const at = out.bytes.size();
  out.Fill(0, size);
  bool const copied = size && GetMetaFileBitsEx(metafile, size, out.bytes.data() + at) == size;
  // Deleted before the result is looked at, so that success and failure both free the handle.
  DeleteMetaFile(metafile);
  if (!copied) {
    Fail(kImageKitDeviceContext);
    return 0;
  }
  return imagekit::Emit(sink, out.bytes);
}

// The frame passed to GDI is what gives the size when the file is read back: 100 pixels become
// 2646 units, and Pixels turns 2646 * 96 / 2540 = 100.006 into 100 again.
std::uint32_t ImageKitWriteEmf(ImageKitSink* sink, unsigned char const* rgb, std::uint32_t width,
                               std::uint32_t height) {
  if (!CheckRecording(sink, rgb, width, height)) {
    return 0;
  }
  BITMAPINFOHEADER info{};
  std::vector<unsigned char> const bits = DibBits(rgb, width, height, info);
  // The frame is the image's size at 96 dots per inch, in 0.01 mm.
  RECT const frame{0, 0, static_cast<LONG>(std::lround(width * kFrameUnitsPerInch / kScreenDpi)),
                   static_cast<LONG>(std::lround(height * kFrameUnitsPerInch / kScreenDpi))};
  imagekit::KitLock const lock;
  HDC const dc = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
  if (!dc) {
    Fail(kImageKitDeviceContext);
    return 0;
  }
  int const w = static_cast<int>(width), h = static_cast<int>(height);
  bool const drawn =
      StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits.data(),
                    reinterpret_cast<BITMAPINFO const*>(&info), DIB_RGB_COLORS, SRCCOPY) != 0;
  // As with the WMF, closing turns the DC into a metafile handle and is done before drawn is
  // tested, so that neither is left behind.
  HENHMETAFILE const metafile = CloseEnhMetaFile(dc);
  if (!metafile || !drawn) {
    if (metafile) {
      DeleteEnhMetaFile(metafile);
    }
    Fail(kImageKitDeviceContext);
    return 0;
  }
  UINT const size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<unsigned char> bytes(size);
  // A size of zero counts as a failure before any copy is tried, and a copy of another length than
  // announced is refused.
  bool const copied = size && GetEnhMetaFileBits(metafile, size, bytes.data()) == size;
  DeleteEnhMetaFile(metafile);
  if (!copied) {
    Fail(kImageKitDeviceContext);
    return 0;
  }
  return imagekit::Emit(sink, bytes);
}
