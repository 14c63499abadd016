// Pixel conversions: grey, the octree quantizer and the optimal palette,
// device-dependent bitmaps and packed DIBs, drawing, bilinear resizing, box
// reduction and flips.
#include "imaging/kit/KitInternal.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using imagekit::Fail;

// Gate shared by the conversions that take a whole RGB image: null, empty or larger than
// kMaxPixelBytes is refused with kImageKitBadParam. The product is formed in 64 bits, so a size
// past 32 bits is compared as it is. Callers that only return on false rely on the error having
// been set here.
bool CheckImage(unsigned char const* rgb, std::uint32_t width, std::uint32_t height) {
  if (!rgb || width == 0 || height == 0 ||
      std::uint64_t{width} * height * 3 > imagekit::kMaxPixelBytes) {
    return Fail(kImageKitBadParam);
  }
  return true;
}

// Colour reduction after Gervautz and Purgathofer: colours go into an octree
// eight levels deep; while there are more leaves than wanted, the deepest
// node with children folds them into itself.
class Octree {
public:
  // The root is made in the body, not in the initializer list: NewNode writes to m_reducible and
  // m_nodes, which are declared after m_root and would not yet be constructed there.
  explicit Octree(unsigned most) : m_most(most) { m_root = NewNode(0); }

  // Walks down one colour bit per channel and level until it meets a leaf, making missing nodes on
  // the way. A node that was folded earlier is a leaf, so later colours of its region stop there
  // and join its sums instead of growing new children.
  void Add(unsigned char r, unsigned char g, unsigned char b) {
    Node* node = m_root;
    for (unsigned level = 0; !node->leaf; ++level) {
      unsigned const i = Child(r, g, b, level);
      if (!node->children[i]) {
        node->children[i] = NewNode(level + 1);
      }
      node = node->children[i];
    }
    node->count += 1;
    node->r += r;
    node->g += g;
    node->b += b;
    // One fold may not be enough: folding a node with a single child removes one leaf and adds
    // one, so the count stays the same and the loop goes on to the next node. With three children
    // the count drops by two.
    while (m_leaves > m_most) {
      Fold();
    }
  }

  // The palette (at most `most` entries); each leaf learns its index.
  unsigned MakePalette(RGBQUAD* palette) {
    // Call this after the last Add, since a later fold would change the leaves, and before the
    // first Index, which reads the numbers given out here. Add leaves at most m_most leaves
    // behind, so that bounds the entries written.
    unsigned n = 0;
    Walk(m_root, palette, n);
    return n;
  }

  // Follows the same path as Add. A colour that was added finds its leaf, or the ancestor its leaf
  // was folded into. The tree must hold at least one colour, so that every inner node has a child
  // to fall back on.
  unsigned char Index(unsigned char r, unsigned char g, unsigned char b) const {
    Node const* node = m_root;
    for (unsigned level = 0; !node->leaf; ++level) {
      Node const* next = node->children[Child(r, g, b, level)];
      if (!next) {
        // A colour that was not added: any child's subtree will do.
        for (Node const* c : node->children) {
          if (c) {
            next = c;
            break;
          }
        }
      }
      node = next;
    }
    // The cast keeps the whole number because callers ask for at most 256 colours, which makes 255
    // the highest index.
    return static_cast<unsigned char>(node->index);
  }

private:
  // count and the r, g, b sums describe the pixels that ended in this node and have meaning only
  // while it is a leaf. nextReducible chains the inner nodes of one level.
  struct Node {
    bool leaf = false;
    std::uint64_t count = 0, r = 0, g = 0, b = 0;
    Node* children[8] = {};
    Node* nextReducible = nullptr;
    unsigned index = 0;
  };

  // Takes one bit of each channel, the highest at level 0, and joins them as red, green, blue into
  // 0 to 7. For (200, 100, 50) the top bits are 1, 0, 0, giving child 4; at level 1 they are 1, 1,
  // 0, giving child 6. The level must be 0 to 7, or the shift would go negative.
  static unsigned Child(unsigned char r, unsigned char g, unsigned char b, unsigned level) {
    unsigned const shift = 7 - level;
    return ((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1);
  }

  // Level 8 lies below the last colour bit, so a leaf made there stands for exactly one colour.
  // Other nodes go to the head of their level's reducible list, which makes Fold take the newest
  // first. Nodes are held by pointer, so their addresses survive the growth of m_nodes.
  Node* NewNode(unsigned level) {
    m_nodes.push_back(std::make_unique<Node>());
    Node* node = m_nodes.back().get();
    if (level == 8) {
      node->leaf = true;
      ++m_leaves;
    } else {
      node->nextReducible = m_reducible[level];
      m_reducible[level] = node;
    }
    return node;
  }

  // Turns one inner node into a leaf that carries the sums of its children. It needs an unfolded
  // root, which holds whenever there are more than two leaves.
  void Fold() {
    int level = 7;
    // Taking the deepest level that has inner nodes ensures that the children are all leaves: an
    // inner child would be listed one level further down. Their sums are therefore complete and no
    // subtree is lost.
    while (level > 0 && !m_reducible[level]) {
      --level;
    }
    Node* node = m_reducible[level];
    m_reducible[level] = node->nextReducible;
    for (Node*& child : node->children) {
      if (child) {
        node->count += child->count;
        node->r += child->r;
        node->g += child->g;
        node->b += child->b;
        // Only the link goes; the node itself stays in m_nodes until the tree is destroyed.
        child = nullptr;
        --m_leaves;
      }
    }
    node->leaf = true;
    ++m_leaves;
  }

  void Walk(Node* node, RGBQUAD* palette, unsigned& n) {
    if (node->leaf) {
      node->index = n;
      // The palette colour is the mean of the leaf's pixels, rounded to nearest by adding half the
      // count: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3. A count of 0 is replaced by 1 to
      // keep the division defined.
      std::uint64_t const c = node->count ? node->count : 1;
      palette[n++] = RGBQUAD{static_cast<BYTE>((node->b + c / 2) / c),
                             static_cast<BYTE>((node->g + c / 2) / c),
                             static_cast<BYTE>((node->r + c / 2) / c), 0};
      return;
    }
    for (Node* child : node->children) {
      if (child) {
        Walk(child, palette, n);
      }
    }
  }

  unsigned m_most;
  unsigned m_leaves = 0;
  Node* m_root;
  // Heads of the lists of inner nodes, by level 0 to 7; level 8 has leaves only and needs none.
  Node* m_reducible[8] = {};
  std::vector<std::unique_ptr<Node>> m_nodes;
};

// The image's own colours when there are at most `most`, in first-seen order.
bool ExactColours(unsigned char const* rgb, std::size_t count, unsigned most,
                  std::unordered_map<std::uint32_t, unsigned>& indexes) {
  // Gives up at the first colour beyond the limit, so an image rich in colours costs only a short
  // scan. On false the map is left partly filled and callers must not use it.
  for (std::size_t i = 0; i < count; ++i, rgb += 3) {
    // The key is 0xRRGGBB: (1, 2, 3) becomes 0x010203. FillExactPalette and the lookup in
    // ImageKitRgbTo8Bit depend on this layout.
    std::uint32_t const key = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    if (indexes.find(key) == indexes.end()) {
      if (indexes.size() == most) {
        return false;
      }
      unsigned const next = static_cast<unsigned>(indexes.size());
      indexes.emplace(key, next);
    }
  }
  return true;
}

void FillExactPalette(std::unordered_map<std::uint32_t, unsigned> const& indexes,
                      RGBQUAD* palette) {
  for (auto const& [key, index] : indexes) {
    // RGBQUAD starts with blue, which is the key's low byte; the casts drop the higher channels.
    palette[index] = RGBQUAD{static_cast<BYTE>(key), static_cast<BYTE>(key >> 8),
                             static_cast<BYTE>(key >> 16), 0};
  }
}

// Pixels at most this far apart feed the palette of a large image: the
// palette needs the spread of colours, not every pixel.
std::size_t PaletteStep(std::size_t count) {
  // The step is 1 below 524288 pixels, so smaller images are read in full. A million pixels give
  // step 3, about 333334 samples.
  return std::max<std::size_t>(1, count / 262144);
}

// A BITMAPINFO of a 24-bit bottom-up DIB and its bits, from RGB rows.
struct Dib {
  BITMAPINFOHEADER header{};
  std::vector<unsigned char> bits;

  // A null part means the whole image; otherwise the rectangle must lie inside it, since nothing
  // is clipped here.
  Dib(unsigned char const* rgb, std::uint32_t width, std::uint32_t height, RECT const* part) {
    RECT const whole{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    RECT const r = part ? *part : whole;
    auto const w = static_cast<std::uint32_t>(r.right - r.left);
    auto const h = static_cast<std::uint32_t>(r.bottom - r.top);
    header.biSize = sizeof(header);
    header.biWidth = static_cast<LONG>(w);
    // A positive height marks the DIB as bottom-up, which is why the loop below stores row y at h
    // - 1 - y.
    header.biHeight = static_cast<LONG>(h);
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::uint32_t const stride = imagekit::DibStride(w);
    // Zero filling also settles the bytes between the end of a row's pixels and the stride, which
    // the loop does not write.
    bits.assign(std::size_t{stride} * h, 0);
    for (std::uint32_t y = 0; y < h; ++y) {
      // The source row keeps the full image width even for a part. With width 100 and a part at
      // left 10, top 5, the first pixel is at (5 × 100 + 10) × 3 = 1530.
      unsigned char const* in = rgb + ((std::size_t{y} + r.top) * width + r.left) * 3;
      unsigned char* out = bits.data() + std::size_t{h - 1 - y} * stride;
      for (std::uint32_t x = 0; x < w; ++x, in += 3, out += 3) {
        // DIB pixels are stored blue, green, red, so the outer channels change places.
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
  }
  // The header alone can pass as a BITMAPINFO because a 24-bit BI_RGB bitmap has no colour table
  // to read behind it.
  BITMAPINFO const* Info() const { return reinterpret_cast<BITMAPINFO const*>(&header); }
};

// Selects and realizes a palette for a drawing and puts the old one back.
class PaletteScope {
public:
  // With a null palette, or when the selection fails, m_old stays null and the destructor leaves
  // the context alone.
  PaletteScope(HDC dc, HPALETTE palette) : m_dc(dc) {
    if (palette) {
      m_old = SelectPalette(dc, palette, FALSE);
      RealizePalette(dc);
    }
  }
  ~PaletteScope() {
    if (m_old) {
      SelectPalette(m_dc, m_old, FALSE);
    }
  }
  // A copy would put the old palette back a second time.
  PaletteScope(PaletteScope const&) = delete;
  PaletteScope& operator=(PaletteScope const&) = delete;

private:
  HDC m_dc;
  HPALETTE m_old = nullptr;
};

// Draws the whole DIB into the target rectangle, scaling when w and h differ from its own size,
// and sets the last error for the calling draw function either way.
bool Blit(HDC dc, Dib const& dib, int x, int y, int w, int h) {
  int const sw = dib.header.biWidth, sh = dib.header.biHeight;
  if (StretchDIBits(dc, x, y, w, h, 0, 0, sw, sh, dib.bits.data(), dib.Info(), DIB_RGB_COLORS,
                    SRCCOPY) == 0) {
    return Fail(kImageKitDeviceContext);
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}

} // namespace

// The weights add up to 1000, so white stays 255; pure red gives 299 × 255 / 1000 = 76. The grey
// buffer may be the RGB buffer itself, because byte i is written after bytes 3i to 3i + 2 have
// been read.
bool ImageKitRgbToGrey(unsigned char const* rgb, unsigned char* grey, std::uint32_t width,
                       std::uint32_t height) {
  if (!CheckImage(rgb, width, height) || !grey) {
    return Fail(kImageKitBadParam);
  }
  std::size_t const count = std::size_t{width} * height;
  for (std::size_t i = 0; i < count; ++i, rgb += 3) {
    // 0.299 R + 0.587 G + 0.114 B with exact weights, truncated.
    grey[i] = static_cast<unsigned char>((299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2]) / 1000);
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}

bool ImageKitRgbTo8Bit(unsigned char const* rgb, unsigned char* indexes, std::uint32_t width,
                       std::uint32_t height, int colours, RGBQUAD* palette) {
  if (!CheckImage(rgb, width, height) || !indexes || !palette || colours < 2 || colours > 256) {
    return Fail(kImageKitBadParam);
  }
  // All 256 entries are cleared whatever the number of colours, so the caller must supply a full
  // 256-entry array.
  std::fill(palette, palette + 256, RGBQUAD{0, 0, 0, 0});
  std::size_t const count = std::size_t{width} * height;
  std::unordered_map<std::uint32_t, unsigned> exact;
  // With few enough colours the result is lossless and the octree is not built.
  if (ExactColours(rgb, count, static_cast<unsigned>(colours), exact)) {
    FillExactPalette(exact, palette);
    for (std::size_t i = 0; i < count; ++i) {
      unsigned char const* p = rgb + 3 * i;
      // ExactColours has entered every pixel's key, so this lookup finds an entry and never
      // inserts one.
      indexes[i] = static_cast<unsigned char>(exact[p[0] << 16 | p[1] << 8 | p[2]]);
    }
  } else {
    Octree tree(static_cast<unsigned>(colours));
    // Indexes need a second pass: until the last pixel is in, a fold can still merge leaves, and
    // numbers exist only after MakePalette.
    for (std::size_t i = 0; i < count; ++i) {
      tree.Add(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    tree.MakePalette(palette);
    for (std::size_t i = 0; i < count; ++i) {
      indexes[i] = tree.Index(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}

bool ImageKitCalcOptimalPalette(unsigned char const* rgb, std::uint32_t width, std::uint32_t height,
                                int colours, RGBQUAD* palette) {
  if (!CheckImage(rgb, width, height) || !palette || colours < 2 || colours > 256) {
    return Fail(kImageKitBadParam);
  }
  std::fill(palette, palette + 256, RGBQUAD{0, 0, 0, 0});
  std::size_t const count = std::size_t{width} * height;
  std::size_t const step = PaletteStep(count);
  std::unordered_map<std::uint32_t, unsigned> exact;
  // At step 1 the palette equals the one ImageKitRgbTo8Bit makes. A sampled image goes straight to
  // the octree, which still returns the sampled colours unchanged, though in tree order, if they
  // do not exceed the limit.
  if (step == 1 && ExactColours(rgb, count, static_cast<unsigned>(colours), exact)) {
    FillExactPalette(exact, palette);
  } else {
    Octree tree(static_cast<unsigned>(colours));
    for (std::size_t i = 0; i < count; i += step) {
      tree.Add(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    tree.MakePalette(palette);
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}

HBITMAP ImageKitRgbToDdb(unsigned char const* rgb, std::uint32_t width, std::uint32_t height,
                         HDC dc, HPALETTE palette) {
  if (!CheckImage(rgb, width, height) || !dc) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  Dib const dib(rgb, width, height, nullptr);
  // The palette has to be selected while CreateDIBitmap maps the colours to the device; the scope
  // restores the old one on both return paths.
  PaletteScope const scope(dc, palette);
  HBITMAP const bitmap =
      CreateDIBitmap(dc, &dib.header, CBM_INIT, dib.bits.data(), dib.Info(), DIB_RGB_COLORS);
  if (!bitmap) {
    Fail(kImageKitCreateDib);
    return nullptr;
  }
  ImageKitSetLastError(kImageKitOk);
  return bitmap;
}

// Builds a packed DIB, the header with the bits directly behind it, in a block that passes to the
// caller.
HGLOBAL ImageKitRgbToDib(unsigned char const* rgb, std::uint32_t width, std::uint32_t height) {
  if (!CheckImage(rgb, width, height)) {
    return nullptr;
  }
  Dib const dib(rgb, width, height, nullptr);
  HGLOBAL const block = GlobalAlloc(GMEM_FIXED, sizeof(dib.header) + dib.bits.size());
  if (!block) {
    Fail(kImageKitNoMemory);
    return nullptr;
  }
  // For a GMEM_FIXED block the handle is the address, so no GlobalLock is needed.
  auto* p = static_cast<unsigned char*>(block);
  BITMAPINFOHEADER header = dib.header;
  header.biSizeImage = static_cast<DWORD>(dib.bits.size());
  // 3780 pixels per metre is about 96 per inch.
  header.biXPelsPerMeter = header.biYPelsPerMeter = 3780;
  std::memcpy(p, &header, sizeof(header));
  std::memcpy(p + sizeof(header), dib.bits.data(), dib.bits.size());
  ImageKitSetLastError(kImageKitOk);
  return block;
}

HGLOBAL ImageKitReadSourceToDib(ImageKitSource* source) {
  if (!source) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  // An unrecognised source comes back as kKitTypeUnknown and ends in the default branch of the
  // callee, with kImageKitBadParam.
  return ImageKitReadSourceToDibAs(source, ImageKitGuessSourceType(source));
}

// Two stages: the format's reader yields an RGB block and the size, then ImageKitRgbToDib makes
// the DIB from it.
HGLOBAL ImageKitReadSourceToDibAs(ImageKitSource* source, std::uint32_t type) {
  if (!source) {
    Fail(kImageKitBadParam);
    return nullptr;
  }
  std::uint32_t w = 0, h = 0;
  HGLOBAL pixels = nullptr;
  switch (type) {
  case kKitTypeBmp:
    pixels = ImageKitReadBmp(source, &w, &h);
    break;
  case kKitTypeJpeg:
    pixels = ImageKitReadJpeg(source, &w, &h);
    break;
  case kKitTypePng:
    pixels = ImageKitReadPng(source, &w, &h);
    break;
  case kKitTypePcx:
    pixels = ImageKitReadPcx(source, &w, &h);
    break;
  case kKitTypeTiff:
    pixels = ImageKitReadTiff(source, &w, &h);
    break;
  case kKitTypePsd:
    pixels = ImageKitReadPsd(source, &w, &h);
    break;
  case kKitTypeTga:
    pixels = ImageKitReadTga(source, &w, &h);
    break;
  case kKitTypeWmf:
  case kKitTypeEmf:
    // Metafiles have no pixels of their own, so they are rendered at 100 percent over mid-grey.
    pixels = ImageKitRenderMetafileMemory(source->data, source->size, &w, &h, RGB(128, 128, 128),
                                          100, 100);
    break;
  case kKitTypeWbmp:
    Fail(kImageKitBadDepth);
    return nullptr;
  default:
    Fail(kImageKitBadParam);
    return nullptr;
  }
  // The reader has already set the last error, which is passed on untouched.
  if (!pixels) {
    return nullptr;
  }
  HGLOBAL const dib = ImageKitRgbToDib(static_cast<unsigned char*>(pixels), w, h);
  // The intermediate block is freed whether or not the DIB could be made; the result is a separate
  // copy.
  GlobalFree(pixels);
  return dib;
}

bool ImageKitDrawRgb(HDC dc, unsigned char const* rgb, std::uint32_t width, std::uint32_t height,
                     int x, int y, HPALETTE palette) {
  if (!CheckImage(rgb, width, height) || !dc) {
    return Fail(kImageKitBadParam);
  }
  Dib const dib(rgb, width, height, nullptr);
  PaletteScope const scope(dc, palette);
  return Blit(dc, dib, x, y, static_cast<int>(width), static_cast<int>(height));
}

bool ImageKitDrawRgbCrop(HDC dc, unsigned char const* rgb, std::uint32_t width,
                         std::uint32_t height, int x, int y, RECT const& crop, HPALETTE palette) {
  RECT part{};
  RECT const whole{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // The crop is clipped to the image, and one that misses it entirely is an error. What remains is
  // drawn from x, y at its own size: a crop from -10 to 50 across becomes 50 pixels wide, starting
  // at x.
  if (!CheckImage(rgb, width, height) || !dc || !IntersectRect(&part, &crop, &whole)) {
    return Fail(kImageKitBadParam);
  }
  Dib const dib(rgb, width, height, &part);
  PaletteScope const scope(dc, palette);
  return Blit(dc, dib, x, y, part.right - part.left, part.bottom - part.top);
}

bool ImageKitStretchDrawRgb(HDC dc, unsigned char const* rgb, std::uint32_t width,
                            std::uint32_t height, RECT const& target, HPALETTE palette) {
  if (!CheckImage(rgb, width, height) || !dc) {
    return Fail(kImageKitBadParam);
  }
  Dib const dib(rgb, width, height, nullptr);
  PaletteScope const scope(dc, palette);
  int const oldMode = SetStretchBltMode(dc, HALFTONE);
  POINT oldOrigin{};
  // Windows asks for the brush origin to be set after choosing HALFTONE, or the halftone pattern
  // may be misaligned. Mode and origin are both put back below, even when the drawing failed.
  SetBrushOrgEx(dc, 0, 0, &oldOrigin);
  bool const ok = Blit(dc, dib, target.left, target.top, target.right - target.left,
                       target.bottom - target.top);
  SetStretchBltMode(dc, oldMode);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  return ok;
}

// Bilinear scaling that reads two source pixels per axis for a target pixel. Going from 8 to 2
// columns it reads 1, 2 and 5, 6; ImageKitReduceRgb averages all of them instead.
bool ImageKitResizeRgb(unsigned char const* source, std::uint32_t sourceWidth,
                       std::uint32_t sourceHeight, unsigned char* target, std::uint32_t targetWidth,
                       std::uint32_t targetHeight, int bytesPerPixel) {
  if (!source || !target || sourceWidth == 0 || sourceHeight == 0 || targetWidth == 0 ||
      targetHeight == 0 || bytesPerPixel < 1 || bytesPerPixel > 4) {
    return Fail(kImageKitBadParam);
  }
  auto const bpp = static_cast<std::size_t>(bytesPerPixel);
  // Pixel centres map onto pixel centres; weights in 1/256.
  struct Tap {
    std::uint32_t a, b;
    unsigned weight; // of b
  };
  auto taps = [](std::uint32_t from, std::uint32_t to) {
    std::vector<Tap> out(to);
    for (std::uint32_t i = 0; i < to; ++i) {
      // From 4 to 2, target 0 falls at 0.5 × 4 / 2 - 0.5 = 0.5, halfway between pixels 0 and 1,
      // with weight 128. When enlarging, the first positions can be negative and are held at 0.
      double const at = std::max(0.0, (i + 0.5) * from / to - 0.5);
      auto const a = std::min(static_cast<std::uint32_t>(at), from - 1);
      // At the far edge b equals a, so the weight no longer matters and no read passes the last
      // pixel.
      std::uint32_t const b = std::min(a + 1, from - 1);
      auto const weight = static_cast<unsigned>((at - a) * 256 + 0.5);
      out[i] = Tap{a, b, std::min(weight, 256u)};
    }
    return out;
  };
  std::vector<Tap> const xs = taps(sourceWidth, targetWidth);
  std::vector<Tap> const ys = taps(sourceHeight, targetHeight);
  std::size_t const sourceRow = std::size_t{sourceWidth} * bpp;
  std::vector<unsigned> upper(std::size_t{targetWidth} * bpp), lower(upper.size());
  for (std::uint32_t y = 0; y < targetHeight; ++y) {
    unsigned char const* rowA = source + ys[y].a * sourceRow;
    unsigned char const* rowB = source + ys[y].b * sourceRow;
    unsigned const wy = ys[y].weight;
    unsigned char* out = target + std::size_t{y} * targetWidth * bpp;
    for (std::uint32_t x = 0; x < targetWidth; ++x) {
      Tap const& t = xs[x];
      for (std::size_t c = 0; c < bpp; ++c) {
        // Each horizontal blend is scaled by 256 and the vertical one by 256 again, hence the
        // final shift by 16, with 32768 rounding to nearest. Values 10 and 20 at weight 64 give
        // 3200 here, and 12.5, rounded to 13, if wy is 0. The largest sum, 255 × 65536 + 32768,
        // fits 32 bits.
        unsigned const top =
            rowA[t.a * bpp + c] * (256 - t.weight) + rowA[t.b * bpp + c] * t.weight;
        unsigned const bottom =
            rowB[t.a * bpp + c] * (256 - t.weight) + rowB[t.b * bpp + c] * t.weight;
        out[x * bpp + c] =
            static_cast<unsigned char>((top * (256 - wy) + bottom * wy + 32768) >> 16);
      }
    }
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}

// Shrinks by averaging the block of source pixels behind each target pixel. Enlarging is refused,
// which guarantees that every block holds at least one pixel and n below is never 0.
bool ImageKitReduceRgb(unsigned char const* source, std::uint32_t sourceWidth,
                       std::uint32_t sourceHeight, unsigned char* target, std::uint32_t targetWidth,
                       std::uint32_t targetHeight, int bytesPerPixel) {
  if (!source || !target || targetWidth == 0 || targetHeight == 0 || targetWidth > sourceWidth ||
      targetHeight > sourceHeight || bytesPerPixel < 1 || bytesPerPixel > 4) {
    return Fail(kImageKitBadParam);
  }
  auto const bpp = static_cast<std::size_t>(bytesPerPixel);
  std::vector<std::uint64_t> sums(std::size_t{targetWidth} * bpp);
  for (std::uint32_t y = 0; y < targetHeight; ++y) {
    // Block edges at whole source pixels: [i × from / to, (i + 1) × from / to).
    auto const y0 = static_cast<std::uint32_t>(std::uint64_t{y} * sourceHeight / targetHeight);
    // A block ends where the next begins, so no row is skipped or counted twice: 5 rows into 2
    // give rows 0 to 1 and 2 to 4.
    auto const y1 = static_cast<std::uint32_t>(std::uint64_t{y + 1} * sourceHeight / targetHeight);
    std::fill(sums.begin(), sums.end(), 0);
    for (std::uint32_t sy = y0; sy < y1; ++sy) {
      unsigned char const* row = source + std::size_t{sy} * sourceWidth * bpp;
      for (std::uint32_t x = 0; x < targetWidth; ++x) {
        auto const x0 = static_cast<std::uint32_t>(std::uint64_t{x} * sourceWidth / targetWidth);
        auto const x1 =
            static_cast<std::uint32_t>(std::uint64_t{x + 1} * sourceWidth / targetWidth);
        for (std::uint32_t sx = x0; sx < x1; ++sx) {
          for (std::size_t c = 0; c < bpp; ++c) {
            sums[x * bpp + c] += row[sx * bpp + c];
          }
        }
      }
    }
    unsigned char* out = target + std::size_t{y} * targetWidth * bpp;
    for (std::uint32_t x = 0; x < targetWidth; ++x) {
      // These edges must follow the same formula as in the summing loop, or n would not match the
      // number of pixels added.
      auto const x0 = static_cast<std::uint32_t>(std::uint64_t{x} * sourceWidth / targetWidth);
      auto const x1 = static_cast<std::uint32_t>(std::uint64_t{x + 1} * sourceWidth / targetWidth);
      std::uint64_t const n = std::uint64_t{x1 - x0} * (y1 - y0);
      for (std::size_t c = 0; c < bpp; ++c) {
        out[x * bpp + c] = static_cast<unsigned char>((sums[x * bpp + c] + n / 2) / n);
      }
    }
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}

// Works in place; rowLength is in bytes, including any padding. With an odd height the middle row
// stays: of 5 rows, 0 swaps with 4 and 1 with 3. A height of 0 succeeds without touching anything.
bool ImageKitFlipVertical(unsigned char* pixels, std::uint32_t rowLength, std::uint32_t height) {
  if (!pixels || rowLength == 0) {
    return Fail(kImageKitBadParam);
  }
  for (std::uint32_t y = 0; y < height / 2; ++y) {
    std::swap_ranges(pixels + std::size_t{y} * rowLength, pixels + std::size_t{y + 1} * rowLength,
                     pixels + std::size_t{height - 1 - y} * rowLength);
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}

bool ImageKitFlipHorizontal(unsigned char* pixels, std::uint32_t width, std::uint32_t height,
                            int bytesPerPixel) {
  if (!pixels || width == 0 || bytesPerPixel < 1) {
    return Fail(kImageKitBadParam);
  }
  auto const bpp = static_cast<std::size_t>(bytesPerPixel);
  for (std::uint32_t y = 0; y < height; ++y) {
    unsigned char* row = pixels + std::size_t{y} * width * bpp;
    for (std::uint32_t x = 0; x < width / 2; ++x) {
      // Whole pixels are swapped, so the channel order inside them is kept. Rows are taken as
      // unpadded, width × bpp bytes apart.
      std::swap_ranges(row + x * bpp, row + (x + 1) * bpp, row + (width - 1 - x) * bpp);
    }
  }
  ImageKitSetLastError(kImageKitOk);
  return true;
}
