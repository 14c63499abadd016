/*
 * Checks the spectrum functions against results reached another way: a direct Hartley sum, closed
 * window formulas, and heights and frequencies worked out by hand. Block supplies repeatable
 * signals both to the transform checks and to the last test. That test writes pairs of input and
 * output files with a manifest for a separate computation, and is skipped unless its environment
 * variable names a folder. Several calls pass one buffer as input and output, so working in place
 * is tested too.
 */
#include "program/audio/processing/Spectrum.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double const kPi = 3.14159265358979323846;

// The transform by its definition: sum of x cas(2 pi n k / N).
std::vector<double> DirectHartley(std::vector<double> const& x) {
  std::size_t const n = x.size();
  std::vector<double> h(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t i = 0; i < n; ++i) {
      // The product is reduced modulo n first, since cas repeats every n steps; the angle stays
      // below one turn and keeps its precision. For n = 8, i = 5, k = 7 the product 35 becomes 3.
      double const a = 2 * kPi * static_cast<double>((i * k) % n) / static_cast<double>(n);
      h[k] += x[i] * (std::cos(a) + std::sin(a));
    }
  }
  return h;
}

// Tones and seeded noise, the same on both targets.
std::vector<double> Block(int n, int kind) {
  std::vector<double> x(static_cast<std::size_t>(n));
  // The seed depends on size and kind, so blocks differ from each other but repeat on every run: n
  // = 8 with kind 1 starts from 74 + 248 + 1 = 323.
  std::uint32_t state =
      74u + static_cast<std::uint32_t>(n) * 31u + static_cast<std::uint32_t>(kind);
  for (int i = 0; i < n; ++i) {
    // Unsigned 32-bit arithmetic wraps by definition, which keeps the sequence the same on every
    // target.
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^23 lie from 0 up to just under 2, so the noise lies from -1
    // up to just under 1.
    double const noise = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    // The first tone makes exactly 3 turns per block and falls on a bin. The second lies 0.37 of a
    // bin off, so it spreads over its neighbours.
    double const tone = 0.7 * std::sin(2 * kPi * 3.0 * i / n) +
                        0.2 * std::cos(2 * kPi * (n / 4 + 0.37) * i / n + 0.5);
    x[static_cast<std::size_t>(i)] = kind == 0 ? tone : kind == 1 ? noise : tone + 0.1 * noise;
  }
  return x;
}

// Gives 1 for an all-zero input, so that a tolerance multiplied by the result never shrinks to
// zero.
double Largest(std::vector<double> const& v) {
  double m = 0;
  for (double d : v) {
    m = std::max(m, std::fabs(d));
  }
  return m > 0 ? m : 1;
}

TEST(Spectrum, ImpulseSpreadsEvenlyAndTransformsMatchTheirDefinition) {
  for (int n : {8, 64}) {
    std::vector<double> impulse(static_cast<std::size_t>(n), 0.0);
    impulse[0] = 1;
    std::vector<double> out(impulse.size());
    // Only x[0] is set and cas(0) is 1, so each sum is 1. Flags of 0 divide by n, giving 1/8 or
    // 1/64; kSpectrumNoScale leaves the 1.
    HartleyTransform(0, n, impulse.data(), out.data());
    for (double v : out) {
      EXPECT_DOUBLE_EQ(1.0 / n, v);
    }
    HartleyTransform(kSpectrumNoScale, n, impulse.data(), impulse.data());
    for (double v : impulse) {
      EXPECT_DOUBLE_EQ(1.0, v);
    }
  }
  for (int n : {2, 4, 16, 256}) {
    std::vector<double> const x = Block(n, 2);
    std::vector<double> const want = DirectHartley(x);
    std::vector<double> got = x;
    HartleyTransform(kSpectrumNoScale, n, got.data(), got.data());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(want[k], got[k], 1e-9 * Largest(want)) << n << " " << k;
    }
  }
  // Two channels: the second only with its flag.
  int const n = 32;
  // The channels carry different signals, a tone and noise, so a mix-up between them would show.
  std::vector<double> const left = Block(n, 0);
  std::vector<double> const right = Block(n, 1);
  std::vector<double> pairs;
  for (int i = 0; i < n; ++i) {
    pairs.push_back(left[static_cast<std::size_t>(i)]);
    pairs.push_back(right[static_cast<std::size_t>(i)]);
  }
  // Only the even entries of this result are compared, as without the flag just the first channel
  // is asked for.
  std::vector<double> one(pairs.size());
  HartleyTransformStereo(0, n, pairs.data(), one.data());
  std::vector<double> both = pairs;
  HartleyTransformStereo(kSpectrumBothChannels, n, both.data(), both.data());
  std::vector<double> l = left;
  std::vector<double> r = right;
  HartleyTransform(0, n, l.data(), l.data());
  HartleyTransform(0, n, r.data(), r.data());
  for (int i = 0; i < n; ++i) {
    EXPECT_DOUBLE_EQ(l[static_cast<std::size_t>(i)], one[2 * static_cast<std::size_t>(i)]);
    EXPECT_DOUBLE_EQ(l[static_cast<std::size_t>(i)], both[2 * static_cast<std::size_t>(i)]);
    EXPECT_DOUBLE_EQ(r[static_cast<std::size_t>(i)], both[2 * static_cast<std::size_t>(i) + 1]);
  }
}

TEST(Spectrum, PolarFormWindowsHeightsAndFrequencies) {
  std::vector<double> zeros(16, 0.0);
  // Filled with 5 beforehand, so the zeros found afterwards must have been written by the call.
  std::vector<double> polar(16, 5.0);
  EXPECT_EQ(0.0, HartleyToPolar(0, 16, zeros.data(), polar.data()));
  for (double v : polar) {
    EXPECT_EQ(0.0, v);
  }
  // A cosine and a sine at bin 2: magnitude 1, phases 0 and 90 degrees.
  int const n = 16;
  for (int sine = 0; sine < 2; ++sine) {
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
      double const a = 2 * kPi * 2 * i / n;
      x[static_cast<std::size_t>(i)] = sine ? std::sin(a) : std::cos(a);
    }
    HartleyTransform(0, n, x.data(), x.data());
    std::vector<double> p(n);
    // Magnitudes stand at index k and phases in degrees at n / 2 + k, so bin 2 of 16 points is
    // read from p[2] and p[10]. Bin 3 must stay empty because the tone makes whole turns.
    EXPECT_NEAR(1.0, HartleyToPolar(0, n, x.data(), p.data()), 1e-12);
    EXPECT_NEAR(1.0, p[2], 1e-12);
    EXPECT_NEAR(sine ? 90.0 : 0.0, p[n / 2 + 2], 1e-9);
    EXPECT_NEAR(0.0, p[3], 1e-12);
  }

  std::vector<double> ones(8, 1.0);
  std::vector<double> w(8);
  // A taper of 50 at both ends covers the whole block. The formula divides by n - 1 = 7, which
  // brings both end points to zero; the last gets a tolerance for the rounding of cos(2 pi).
  ApplyWindow(kWindowHann, 50, 8, ones.data(), w.data());
  EXPECT_EQ(0.0, w[0]);
  EXPECT_NEAR(0.0, w[7], 1e-15);
  EXPECT_NEAR(0.5 - 0.5 * std::cos(2 * kPi * 3 / 7), w[3], 1e-15);
  // 25 percent of 8 is two points at each end, shaped like a Hann window of 4 points: the second
  // is 0.5 - 0.5 cos(2 pi / 3) = 0.75, and the middle stays at 1.
  ApplyWindow(kWindowHann, 25, 8, ones.data(), w.data());
  EXPECT_EQ(0.0, w[0]);
  EXPECT_NEAR(0.75, w[1], 1e-15);
  EXPECT_EQ(1.0, w[2]) << "a taper of 25 shapes two points at each end";
  EXPECT_NEAR(0.75, w[6], 1e-15);
  ApplyWindow(0, 50, 8, ones.data(), w.data());
  EXPECT_EQ(ones, w);
  std::vector<double> pairs(16, 1.0);
  // The data is interleaved, so index 2 is the first channel of frame 1. Its 0.25 is one step of a
  // ramp that rises over half the block, 4 frames.
  ApplyWindowStereo(kWindowLinear, 50, 8, pairs.data(), pairs.data());
  EXPECT_EQ(0.0, pairs[0]);
  EXPECT_EQ(1.0, pairs[1]) << "the second channel only with its flag";
  EXPECT_EQ(0.25, pairs[2]);

  double const values[] = {0, 50, 100, 200, 0.1};
  int heights[5] = {};
  // Full height is 100 at the reference 200, so a value of 50 gives 50 / 200 * 100 = 25.
  ScaleToHeights(0, 100, 200, 5, values, heights);
  EXPECT_EQ(0, heights[0]);
  EXPECT_EQ(25, heights[1]);
  EXPECT_EQ(100, heights[3]);
  // On this scale half the reference still reaches 87, where the linear rule would give 50, and
  // the tiny 0.1 ends at 0.
  ScaleToHeights(kSpectrumLogarithmic, 100, 200, 5, values, heights);
  EXPECT_NEAR(100, heights[3], 1);
  EXPECT_EQ(87, heights[2]);
  EXPECT_EQ(0, heights[4]);
  ScaleToHeights(0, 100, 1.0, 5, values, heights);
  EXPECT_EQ(0, heights[3]) << "no reference, no heights";

  int count = 0;
  // Ten octaves of 3 steps and the end point make 31 entries. Entry 9 is three octaves up, 20 * 8
  // = 160; the last would be 20 * 1024 = 20480 and is expected rounded to 20500.
  std::vector<std::int32_t> const table =
      BuildFrequencyTable(kSpectrumLogarithmic, 20, 10, 3, &count);
  EXPECT_EQ(31, count);
  ASSERT_EQ(31u, table.size());
  EXPECT_EQ(20, table[0]);
  EXPECT_EQ(20500, table.back());
  EXPECT_EQ(160, table[9]);
  // Without the logarithmic flag the octave from 100 to 200 is cut into four equal steps of 25.
  std::vector<std::int32_t> const linear = BuildFrequencyTable(0, 100, 1, 4, &count);
  EXPECT_EQ((std::vector<std::int32_t>{100, 125, 150, 175, 200}), linear);
}

// Raw doubles without a header, so a reader has to take the number of values from the manifest.
void WriteDoubles(std::string const& path, std::vector<double> const& values) {
  std::ofstream file(path.c_str(), std::ios::binary);
  file.write(reinterpret_cast<char const*>(values.data()),
             static_cast<std::streamsize>(values.size() * sizeof(double)));
}

// Blocks for the outside computation with numpy (spectrum-peer-check.py).
TEST(Spectrum, BlocksForTheOutsideComputation) {
  char const* dir = std::getenv("CARVOSSA_SPECTRUM_PEER_DIR");
  if (dir == nullptr) {
    GTEST_SKIP() << "no peer folder (the ctest run sets CARVOSSA_SPECTRUM_PEER_DIR)";
  }
  // Wine by default maps drive Z: to the root of the host's file system, which turns a host path
  // into one this program can open.
  std::string const folder = std::string("Z:") + dir;
  CreateDirectoryA(folder.c_str(), nullptr);
  std::ofstream manifest((folder + "/manifest.txt").c_str(), std::ios::binary);
  struct Op {
    char const* name;
    int flags;
    bool window;
  };
  Op const ops[] = {
      {"hartley", 0, false},
      {"hartley-raw", kSpectrumNoScale, false},
      {"hamming", kWindowHamming, true},
      {"hann", kWindowHann, true},
      {"blackman", kWindowBlackman, true},
      {"blackman-harris", kWindowBlackmanHarris, true},
      {"linear", kWindowLinear, true},
  };
  int written = 0;
  for (int n = 8; n <= 4096; n *= 2) {
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<double> const x = Block(n, kind);
      for (Op const& op : ops) {
        std::vector<double> out(x.size());
        if (op.window) {
          ApplyWindow(op.flags, 50, n, x.data(), out.data());
        } else {
          HartleyTransform(op.flags, n, x.data(), out.data());
        }
        std::string const name =
            std::string(op.name) + "-" + std::to_string(n) + "-" + std::to_string(kind);
        WriteDoubles(folder + "/" + name + ".in", x);
        WriteDoubles(folder + "/" + name + ".out", out);
        // One line for each pair of files, such as "hann-64-2 hann 64": the base name, the
        // operation and the block size.
        manifest << name << " " << op.name << " " << n << "\n";
        ++written;
      }
    }
  }
  // Ten sizes from 2^3 to 2^12, three kinds of signal and seven operations make 210 pairs.
  EXPECT_EQ(10 * 3 * 7, written);
}

} // namespace
