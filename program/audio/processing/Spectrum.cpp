/*
 * Turns blocks of samples into what a spectrum display draws. A tapered block goes through the
 * Hartley transform, is folded into magnitudes and phases, and the magnitudes are scaled to pixel
 * heights against a reference. Mono and stereo transforms share one routine that walks the array
 * by stride and offset. The window tables are the one state kept between calls; everything else
 * works on the caller's arrays or on new ones.
 */
#include "program/audio/processing/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double const kPi = 3.14159265358979323846;

// The transform over every stride-th double from the offset on.
void Transform(int flags, int n, double const* source, double* x, int stride, int offset) {
  auto at = [&](int i) -> double& { return x[static_cast<std::ptrdiff_t>(i) * stride + offset]; };
  auto in = [&](int i) { return source[static_cast<std::ptrdiff_t>(i) * stride + offset]; };
  if (n < 1) {
    return;
  }
  int bits = 0;
  while ((1 << bits) < n) {
    ++bits;
  }
  auto reversed = [bits](int i) {
    int r = 0;
    for (int b = 0; b < bits; ++b) {
      r = (r << 1) | ((i >> b) & 1);
    }
    return r;
  };
  // The butterflies need bit-reversed input: with n = 8, index 1 (001) trades places with 4 (100).
  // In place, the test r > i swaps each pair once; a second swap would undo the first.
  if (source == x) {
    for (int i = 0; i < n; ++i) {
      int const r = reversed(i);
      if (r > i) {
        std::swap(at(i), at(r));
      }
    }
  } else {
    for (int i = 0; i < n; ++i) {
      at(reversed(i)) = in(i);
    }
  }
  for (int j = 0; j + 1 < n; j += 2) {
    double const a = at(j);
    double const b = at(j + 1);
    at(j) = a + b;
    at(j + 1) = a - b;
  }
  // Each pass joins two neighbouring transforms of length g into one of 2g. Entries 0 and g/2 need
  // no multiplication, as their cosine and sine are 0 or 1, so they are done outside the loop over
  // k.
  for (int g = 2; g <= n / 2; g *= 2) {
    double const c1 = std::cos(kPi / g);
    double const s1 = std::sin(kPi / g);
    for (int j = 0; j < n; j += 2 * g) {
      double t = at(j + g);
      at(j + g) = at(j) - t;
      at(j) = at(j) + t;
      t = at(j + 3 * g / 2);
      at(j + 3 * g / 2) = at(j + g / 2) - t;
      at(j + g / 2) = at(j + g / 2) + t;
      double c = c1;
      double s = s1;
      for (int k = 1; k < g / 2; ++k) {
        // Both t1 and t2 are taken before any write, since the four entries they feed are also
        // their inputs. c and s then advance by the angle pi/g through the addition formulas.
        double const t1 = c * at(j + g + k) + s * at(j + 2 * g - k);
        double const t2 = s * at(j + g + k) - c * at(j + 2 * g - k);
        at(j + g + k) = at(j + k) - t1;
        at(j + k) = at(j + k) + t1;
        at(j + 2 * g - k) = at(j + g - k) - t2;
        at(j + g - k) = at(j + g - k) + t2;
        double const next = c * c1 - s * s1;
        s = s * c1 + c * s1;
        c = next;
      }
    }
  }
  // The Hartley transform is its own inverse up to the factor n, so one scaled and one unscaled
  // run give the input back.
  if (!(flags & kSpectrumNoScale)) {
    for (int i = 0; i < n; ++i) {
      at(i) /= n;
    }
  }
}

int WindowKind(int flags) {
  for (int kind :
       {kWindowHamming, kWindowHann, kWindowBlackman, kWindowBlackmanHarris, kWindowLinear}) {
    if (flags & kind) {
      return kind;
    }
  }
  return 0;
}

// One window table for the process, per routine.
struct TWindowTable {
  // No kind is -1, so the first Get builds the table. The pointer it returns holds until the next
  // rebuild of the same table.
  int Kind = -1;
  int Taper = -1;
  int Size = -1;
  std::vector<double> Values;

  double const* Get(int flags, int taper, int n) {
    int const kind = WindowKind(flags);
    if (kind == Kind && taper == Taper && n == Size) {
      return Values.data();
    }
    Kind = kind;
    Taper = taper;
    Size = n;
    Values.assign(static_cast<std::size_t>(n), 1.0);
    // d spans both tapers together: taper 10 with n = 1000 gives 200, thus 100 values at each end.
    // The lower limit of 2 keeps d - 1 from becoming 0, and the wide product keeps long blocks
    // from overflowing.
    int const d =
        taper != 0 ? std::max(2, static_cast<int>(static_cast<long long>(taper) * n / 50)) : 0;
    int const half = d / 2;
    for (int i = 0; i < n / 2; ++i) {
      double w = 1;
      if (i < half) {
        double const theta = 2 * kPi * i / (d - 1);
        switch (kind) {
        case kWindowHamming:
          w = 0.54 - 0.46 * std::cos(theta);
          break;
        case kWindowHann:
          w = 0.5 - 0.5 * std::cos(theta);
          break;
        case kWindowBlackman:
          w = 0.42 - 0.5 * std::cos(theta) + 0.08 * std::cos(2 * theta);
          break;
        case kWindowBlackmanHarris:
          w = 0.35875 - 0.48829 * std::cos(theta) + 0.14128 * std::cos(2 * theta) -
              0.01168 * std::cos(3 * theta);
          break;
        case kWindowLinear:
          w = static_cast<double>(i) / half;
          break;
        default:
          w = 1;
          break;
        }
      }
      Values[static_cast<std::size_t>(i)] = w;
      Values[static_cast<std::size_t>(n - 1 - i)] = w;
    }
    return Values.data();
  }
};

TWindowTable gMonoWindow;
TWindowTable gStereoWindow;

} // namespace

void HartleyTransform(int flags, int n, double const* source, double* destination) {
  Transform(flags, n, source, destination, 1, 0);
}

void HartleyTransformStereo(int flags, int n, double const* source, double* destination) {
  Transform(flags, n, source, destination, 2, 0);
  // Without the flag, the second channel of the destination is not written.
  if (flags & kSpectrumBothChannels) {
    Transform(flags, n, source, destination, 2, 1);
  }
}

double HartleyToPolar(int, int n, double const* source, double* destination) {
  if (source != destination) {
    std::copy(source, source + n, destination);
  }
  int const h = n / 2;
  if (h + 1 < n) {
    // Afterwards entry h + k holds what was at n - k, so each k finds its mirror partner at the
    // distance h, and magnitude and phase can replace the pair in place.
    std::reverse(destination + h + 1, destination + n);
  }
  double largest = 0;
  for (int k = 1; k < h; ++k) {
    double const h1 = destination[k];
    double const h2 = destination[h + k];
    double const sum = h1 + h2;
    // The guard keeps the phase's division finite; the magnitude of silence
    // stays 0.
    double const divisor = std::fabs(sum) < 1e-32 ? 1e-32 : sum;
    double const difference = h1 - h2;
    double const magnitude = std::sqrt(difference * difference + sum * sum);
    // atan covers -90 to 90 degrees, so the sign of the divisor picks the half circle: difference
    // 1 with sum -1 gives -45 + 180 = 135, and difference -1 with sum 1 gives -45 + 360 = 315.
    double phase = std::atan(difference / divisor) * 180 / kPi + (divisor >= 0 ? 360 : 180);
    if (phase >= 360) {
      phase -= 360;
    }
    destination[k] = magnitude;
    destination[h + k] = phase;
    largest = std::max(largest, magnitude);
  }
  if (h < n) {
    destination[h] = std::fabs(destination[h]);
  }
  return largest;
}

void ApplyWindow(int flags, int taper, int n, double const* source, double* destination) {
  double const* table = gMonoWindow.Get(flags, taper, n);
  for (int i = 0; i < n; ++i) {
    destination[i] = source[i] * table[i];
  }
}

void ApplyWindowStereo(int flags, int taper, int n, double const* source, double* destination) {
  double const* table = gStereoWindow.Get(flags, taper, n);
  for (int i = 0; i < n; ++i) {
    destination[2 * i] = source[2 * i] * table[i];
    destination[2 * i + 1] =
        (flags & kSpectrumBothChannels) ? source[2 * i + 1] * table[i] : source[2 * i + 1];
  }
}

void ScaleToHeights(int flags, int height, double reference, int count, double const* values,
                    int* heights) {
  for (int i = 0; i < count; ++i) {
    if (reference <= 1.000001) {
      heights[i] = 0;
    } else if (flags & kSpectrumLogarithmic) {
      // The logarithmic scale spans a factor of 256: the reference reaches the full height, a
      // sixteenth of it about half, and 1/256 or less stays at 0. Values above the reference are
      // not capped.
      heights[i] = static_cast<int>(height / std::log10(256.0) *
                                    std::log10(std::max(values[i] * 256 / reference, 1.0)));
    } else {
      heights[i] = static_cast<int>(values[i] * height / reference);
    }
  }
}

std::vector<std::int32_t> BuildFrequencyTable(int flags, int lowest, int octaves, int steps,
                                              int* count) {
  int const n = octaves * steps + 1;
  if (count != nullptr) {
    *count = n;
  }
  std::vector<std::int32_t> table;
  for (int k = 0; k < n; ++k) {
    double f = 0;
    if (flags & kSpectrumLogarithmic) {
      f = lowest * std::pow(2.0, static_cast<double>(k) / steps);
    } else {
      f = lowest + k * (lowest * std::pow(2.0, octaves) - lowest) / (n > 1 ? n - 1 : 1);
    }
    auto d = static_cast<std::int32_t>(f);
    // Rounds to the nearest 5, 10 or 500 as the values grow: 443 becomes 445, 1234 becomes 1230
    // and 12345 becomes 12500. Below 100 the fraction is just dropped, so fine steps can repeat an
    // entry.
    if (d >= 100 && d <= 999) {
      d = d + 2 - (d + 2) % 5;
    } else if (d >= 1000 && d <= 9999) {
      d = d + 5 - (d + 5) % 10;
    } else if (d > 9999) {
      d = d + 250 - (d + 250) % 500;
    }
    table.push_back(d);
  }
  return table;
}
