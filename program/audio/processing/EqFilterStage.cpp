#include "program/audio/processing/EqFilterStage.h"

#include "program/audio/processing/EqProcessor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kBlockFrames = 4096;
constexpr int kMaxSections = 5;

// One second-order section, a0 normalised to 1 (first-order ones have b2
// and a2 at 0), with the transposed direct form II state of two channels.
struct TSection {
  double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
  double State[2][2] = {{0, 0}, {0, 0}};

  double Run(int channel, double x) {
    double* s = State[channel];
    double const y = B0 * x + s[0];
    s[0] = B1 * x - A1 * y + s[1];
    s[1] = B2 * x - A2 * y;
    return y;
  }
};

// tan(w/2) of the corner: the bilinear transform with s = (1/t)(1 - z^-1) /
// (1 + z^-1) in units of the corner maps it onto itself.
double WarpedTan(double corner, double rate) {
  return std::tan(kPi * corner / rate);
}

// (n1 s + n0) / (d1 s + d0), s in units of the corner.
TSection FirstOrder(double t, double n1, double n0, double d1, double d0) {
  double const u = 1.0 / t;
  double const a0 = d1 * u + d0;
  TSection s;
  s.B0 = (n1 * u + n0) / a0;
  s.B1 = (n0 - n1 * u) / a0;
  s.A1 = (d0 - d1 * u) / a0;
  return s;
}

// (s^2 + an s + 1) / (s^2 + ad s + 1), s in units of the centre.
TSection SecondOrder(double t, double an, double ad) {
  double const t2 = t * t;
  double const a0 = 1 + ad * t + t2;
  TSection s;
  s.B0 = (1 + an * t + t2) / a0;
  s.B1 = (2 * t2 - 2) / a0;
  s.B2 = (1 - an * t + t2) / a0;
  s.A1 = (2 * t2 - 2) / a0;
  s.A2 = (1 - ad * t + t2) / a0;
  return s;
}

// A corner the transform can take: above 0 and below the Nyquist frequency.
bool UsableCorner(double corner, double rate) {
  return corner > 0 && corner < rate * 0.5;
}

int DesignSections(FilterStageRecord const& r, TSection* sections) {
  double const rate = r.SampleRate;
  int count = 0;
  if (r.LowShelfGain != 0 && UsableCorner(r.LowShelfCorner, rate)) {
    // Each of the two takes half the gain: |H|^2 of one is the page's factor.
    double const g = std::pow(10.0, std::abs(r.LowShelfGain) / 40.0);
    double const t = WarpedTan(r.LowShelfCorner, rate);
    TSection const s = r.LowShelfGain > 0 ? FirstOrder(t, 1, g, 1, 1) : FirstOrder(t, 1, 1, 1, g);
    sections[count++] = s;
    sections[count++] = s;
  }
  if (r.HighShelfGain != 0 && UsableCorner(r.HighShelfCorner, rate)) {
    double const g = std::pow(10.0, std::abs(r.HighShelfGain) / 40.0);
    double const t = WarpedTan(r.HighShelfCorner, rate);
    TSection const s = r.HighShelfGain > 0 ? FirstOrder(t, g, 1, 1, 1) : FirstOrder(t, 1, 1, g, 1);
    sections[count++] = s;
    sections[count++] = s;
  }
  if (r.PeakGain != 0 && UsableCorner(r.PeakCentre, rate)) {
    double const k = std::pow(10.0, std::abs(r.PeakGain) / 20.0);
    double const q = r.PeakQ > 0 ? r.PeakQ : 1;
    double const t = WarpedTan(r.PeakCentre, rate);
    sections[count++] =
        r.PeakGain > 0 ? SecondOrder(t, k / q, 1 / q) : SecondOrder(t, 1 / q, k / q);
  }
  return count;
}

} // namespace

void RunEqFilterStage(FilterStageRecord* record) {
  if (record == nullptr || record->Frames <= 0 || record->Read == nullptr ||
      record->Write == nullptr) {
    return;
  }
  FilterStageRecord& r = *record;
  int const channels = std::clamp(r.Channels, 1, 2);
  TSection sections[kMaxSections];
  int const count = DesignSections(r, sections);

  // The stage's memory comes from the host; a host without it still gets
  // every frame through a small buffer of our own.
  float local[256 * 2];
  std::int32_t block = 256;
  float* buffer = local;
  float* hosted = nullptr;
  if (r.Alloc != nullptr) {
    hosted = static_cast<float*>(r.Alloc(static_cast<std::uint32_t>(kBlockFrames * channels * 4)));
  }
  if (hosted != nullptr) {
    buffer = hosted;
    block = kBlockFrames;
  }
  auto progress = [&](double fraction) {
    if (r.Progress != nullptr) {
      r.Progress(r.User, static_cast<float>(fraction));
    }
  };
  progress(0.0);
  std::int32_t done = 0;
  while (done < r.Frames) {
    std::int32_t const want = std::min(block, r.Frames - done);
    std::int32_t got = r.Read(r.User, buffer, want);
    if (got <= 0) {
      break;
    }
    got = std::min(got, want);
    for (std::int32_t i = 0; i < got; ++i) {
      for (int c = 0; c < channels; ++c) {
        float& sample = buffer[i * channels + c];
        double v = sample;
        for (int s = 0; s < count; ++s) {
          v = sections[s].Run(c, v);
        }
        sample = static_cast<float>(v);
      }
    }
    r.Write(r.User, buffer, got);
    done += got;
    progress(static_cast<double>(done) / r.Frames);
  }
  if (hosted != nullptr && r.Free != nullptr) {
    r.Free(hosted);
  }
}
