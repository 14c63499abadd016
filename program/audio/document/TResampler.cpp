#include "program/audio/document/TResampler.h"

#include <algorithm>
#include <cmath>

void TResampler::Init(int channels, long, int inRate, int, int outRate) {
  Channels = channels;
  Step = outRate > 0 && inRate > 0 ? double(inRate) / outRate : 1.0;
  Position = 0;
  Consumed = 0;
  Produced = 0;
  OutputLimit = -1;
  History.assign(static_cast<std::size_t>(channels), std::vector<float>());
}

int TResampler::Process(float const* const* in, long inFrames, float* const* out, long outCapacity,
                        long* outFrames, int mode) {
  *outFrames = 0;
  if (mode == 0 && in != nullptr && inFrames > 0) {
    for (int c = 0; c < Channels; ++c)
      History[std::size_t(c)].insert(History[std::size_t(c)].end(), in[c], in[c] + inFrames);
    Consumed += inFrames;
  }
  bool const drain = mode == 2 || (OutputLimit >= 0 && in == nullptr);
  std::size_t const have = Channels > 0 ? History[0].size() : 0;
  // The last input frame pairs with a silent one when draining.
  double const end = drain ? double(have) : double(have) - 1.0;
  std::int64_t const limit =
      OutputLimit >= 0 ? static_cast<std::int64_t>(std::ceil(double(OutputLimit) / Step)) : -1;
  long n = 0;
  while (n < outCapacity && Position < end && (limit < 0 || Produced < limit)) {
    std::size_t const i = static_cast<std::size_t>(Position);
    double const f = Position - double(i);
    for (int c = 0; c < Channels; ++c) {
      std::vector<float> const& h = History[std::size_t(c)];
      float const a = h[i];
      float const b = i + 1 < h.size() ? h[i + 1] : 0.0f;
      out[c][n] = static_cast<float>(a + (b - a) * f);
    }
    ++n;
    ++Produced;
    Position += Step;
  }
  *outFrames = n;
  std::size_t const used = std::min(have, static_cast<std::size_t>(Position));
  if (used > 0) {
    for (auto& h : History)
      h.erase(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(used));
    Position -= double(used);
  }
  bool const more = n == outCapacity &&
                    Position < (drain ? double(have - used) : double(have - used) - 1.0) &&
                    (limit < 0 || Produced < limit);
  if (more)
    return kMoreOutput;
  return n > 0 ? kOutputReady : kNeedInput;
}
