// The rate converter's quality and speed: for 44100 -> 48000, 48000 -> 44100
// and 96000 -> 44100, through the high-quality filter of the file writer
// and the document's own filter, the stop-band rejection (the largest alias
// or image of tones at -1 dBFS, measured by an FFT with a Kaiser window of
// beta 20) and the pass-band edge (the last tone within 0.1 dB), then the
// time to convert a minute of stereo in one run (the input made beforehand).
// Goals for the high-quality filter: at least 125 dB and 95 % of the lower
// Nyquist frequency.
#include "bench/BenchSupport.h"
#include "program/audio/format/TResampler.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace {

double const kPi = 4.0 * std::atan(1.0);
std::size_t const kFft = 65536;

void Fft(std::vector<std::complex<double>>& a) {
  std::size_t const n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    if (i < j)
      std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    double const angle = -2.0 * kPi / double(len);
    std::complex<double> const w(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> u(1.0, 0.0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        std::complex<double> const x = a[i + k];
        std::complex<double> const y = a[i + k + len / 2] * u;
        a[i + k] = x + y;
        a[i + k + len / 2] = x - y;
        u *= w;
      }
    }
  }
}

// Converts a tone and returns the output.
std::vector<float> Convert(int from, int to, TResamplerFilter const& filter, double frequency,
                           long frames) {
  TResamplerFilter f = filter;
  double const ratio = double(from) / to;
  if (ratio > 1.0 && filter.Phases != kResamplerBasic.Phases)
    f.HalfWidth = static_cast<int>(std::ceil(f.HalfWidth * ratio));
  int const margin = std::max(128, 2 * f.HalfWidth + 2);
  TResampler resampler(1, frames, from, margin, to, f);
  TBlockSet in;
  TBlockSet out;
  AllocBlockSet(in, 1, 2048);
  AllocBlockSet(out, 1, 2048);
  std::vector<float> result;
  double const amplitude = std::pow(10.0, -1.0 / 20.0);
  long const total = frames + 2 * margin;
  for (long at = 0; at < total; at += 2048) {
    long const n = std::min(2048L, total - at);
    for (long i = 0; i < n; ++i) {
      long const t = at + i - margin;
      in.Channels[0][i] =
          t < 0 || t >= frames
              ? 0.0f
              : static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * t / from));
    }
    in.Used = n;
    for (int code = resampler.Process(in, out, 0);; code = resampler.Process(in, out, 1)) {
      result.insert(result.end(), out.Channels[0], out.Channels[0] + out.Used);
      if (code != kBlockWriteAgain)
        break;
    }
  }
  in.Used = 0;
  for (int code = resampler.Process(in, out, 2);; code = resampler.Process(in, out, 1)) {
    result.insert(result.end(), out.Channels[0], out.Channels[0] + out.Used);
    if (code != kBlockWriteAgain)
      break;
  }
  FreeBlockSet(in);
  FreeBlockSet(out);
  return result;
}

// The Kaiser window (beta 20) over kFft frames and its sum.
std::vector<double> const& Window(double& sum) {
  static std::vector<double> window;
  static double total = 0.0;
  if (window.empty()) {
    window.resize(kFft);
    double const i0 = BesselI0(20.0);
    for (std::size_t i = 0; i < kFft; ++i) {
      double const r = 2.0 * double(i) / double(kFft - 1) - 1.0;
      window[i] = BesselI0(20.0 * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0;
      total += window[i];
    }
  }
  sum = total;
  return window;
}

std::size_t Middle(std::vector<float> const& x) {
  return x.size() > kFft ? (x.size() - kFft) / 2 : 0;
}

// The spectrum (dB against a full-scale sine) of kFft frames from the middle.
std::vector<double> Spectrum(std::vector<float> const& x) {
  double sum = 0.0;
  std::vector<double> const& window = Window(sum);
  std::vector<std::complex<double>> a(kFft);
  std::size_t const from = Middle(x);
  for (std::size_t i = 0; i < kFft && from + i < x.size(); ++i)
    a[i] = x[from + i] * window[i];
  Fft(a);
  std::vector<double> db(kFft / 2);
  for (std::size_t k = 0; k < kFft / 2; ++k)
    db[k] = 20.0 * std::log10(std::abs(a[k]) * 2.0 / sum + 1e-30);
  return db;
}

// The level (dB) of the tone at exactly its frequency.
double ToneLevel(std::vector<float> const& x, double frequency, double rate) {
  double sum = 0.0;
  std::vector<double> const& window = Window(sum);
  std::complex<double> acc(0.0, 0.0);
  std::size_t const from = Middle(x);
  for (std::size_t i = 0; i < kFft && from + i < x.size(); ++i) {
    double const w = -2.0 * kPi * frequency * double(from + i) / rate;
    acc += x[from + i] * window[i] * std::complex<double>(std::cos(w), std::sin(w));
  }
  return 20.0 * std::log10(std::abs(acc) * 2.0 / sum + 1e-30);
}

struct TResult {
  double Rejection;
  double Edge;
};

TResult Measure(int from, int to, TResamplerFilter const& filter) {
  double const lower = std::min(from, to) / 2.0;
  long const frames = long(double(kFft) * from / to) + 4096;
  TResult result{1000.0, 0.0};
  // Tones below the lower Nyquist frequency: their images (going up) or
  // nothing else (going down) may show; every bin more than a few bins from
  // the tone counts as alias or image.
  bool flat = true;
  double const source = from / 2.0;
  for (double f = 500.0; f < source; f += (f > lower * 0.9 && f < lower * 1.1) ? 97.0 : 1000.0) {
    std::vector<float> const out = Convert(from, to, filter, f, frames);
    std::vector<double> const db = Spectrum(out);
    double const binHz = double(to) / double(kFft);
    double worst = -1000.0;
    for (std::size_t k = 0; k < db.size(); ++k)
      if (f >= lower || std::fabs(double(k) * binHz - f) > 40.0 * binHz)
        worst = std::max(worst, db[k]);
    result.Rejection = std::min(result.Rejection, -1.0 - worst);
    if (f < lower && flat) {
      if (std::fabs(ToneLevel(out, f, to) + 1.0) <= 0.1)
        result.Edge = f;
      else
        flat = false;
    }
  }
  result.Edge = 100.0 * result.Edge / lower;
  return result;
}

// Seconds to convert a minute of stereo (a tone on the left, noise on the
// right) through the filter, both channels in one run, the input made
// beforehand so that only the converter is timed.
double StereoMinute(int from, int to, TResamplerFilter const& filter) {
  TResamplerFilter f = filter;
  double const ratio = double(from) / to;
  if (ratio > 1.0 && filter.Phases != kResamplerBasic.Phases)
    f.HalfWidth = static_cast<int>(std::ceil(f.HalfWidth * ratio));
  int const margin = std::max(128, 2 * f.HalfWidth + 2);
  long const frames = from * 60L;
  long const total = frames + 2 * margin;
  std::vector<float> left(std::size_t(total), 0.0f);
  std::vector<float> right(std::size_t(total), 0.0f);
  unsigned seed = 1;
  for (long t = 0; t < frames; ++t) {
    left[std::size_t(t + margin)] =
        static_cast<float>(0.5 * std::sin(2.0 * kPi * 1000.0 * t / from));
    seed = seed * 1103515245u + 12345u;
    right[std::size_t(t + margin)] = float((seed >> 16) & 0x7FFF) / 32768.0f - 0.5f;
  }
  TBlockSet out;
  AllocBlockSet(out, 2, 2048);
  double const seconds = Seconds([&] {
    TResampler resampler(2, frames, from, margin, to, f);
    float* channels[2];
    TBlockSet in;
    in.Channels = channels;
    in.Count = 2;
    in.Capacity = 2048;
    for (long at = 0; at < total; at += 2048) {
      channels[0] = left.data() + at;
      channels[1] = right.data() + at;
      in.Used = std::min(2048L, total - at);
      for (int code = resampler.Process(in, out, 0); code == kBlockWriteAgain;
           code = resampler.Process(in, out, 1)) {
      }
    }
  });
  FreeBlockSet(out);
  return seconds;
}

} // namespace

int main() {
  struct {
    int From;
    int To;
  } const rates[] = {{44100, 48000}, {48000, 44100}, {96000, 44100}};
  struct {
    char const* Name;
    TResamplerFilter Filter;
  } const filters[] = {{"high quality", kResamplerHighQuality}, {"document", kResamplerBasic}};
  for (auto const& r : rates)
    for (auto const& f : filters) {
      TResult const m = Measure(r.From, r.To, f.Filter);
      double const seconds = StereoMinute(r.From, r.To, f.Filter);
      std::printf("%d -> %d %-12s rejection %6.1f dB, pass band to %5.1f %% of the lower Nyquist, "
                  "%.2f s a stereo minute\n",
                  r.From, r.To, f.Name, m.Rejection, m.Edge, seconds);
    }
  return 0;
}
