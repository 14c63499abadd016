// What the audio document's tests share: waves over files of known samples,
// a view that records every view message, and a wave view stand-in with a
// fixed number of frames per pixel.
#ifndef PROGRAM_AUDIO_DOCUMENT_TESTS_WAVETESTSUPPORT_H
#define PROGRAM_AUDIO_DOCUMENT_TESTS_WAVETESTSUPPORT_H

#include "framework/docview/TView.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/tests/AudioFixtures.h"
#include "program/audio/format/tests/AudioTestSupport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AudioTest {

using TFrames = std::vector<std::vector<std::int32_t>>;

// Every sample of the document at 24-bit scale, exactly.
TFrames Read24(TWave& wave);
// Distinct samples over the whole range of the depth (24-bit scale).
std::int32_t Noise16(long frame, int channel);
std::int32_t Noise24(long frame, int channel);
// Interleaved signed 32-bit samples (24-bit scale shifted up by 8) of the
// frames from first on, count of them (all of them by default), for the
// outside peers.
void WriteS32(std::string const& path, TFrames const& frames, std::size_t first = 0,
              std::size_t count = std::size_t(-1));

struct TViewMessage {
  int Id;
  long A;
  long B;
  bool operator==(TViewMessage const& other) const {
    return Id == other.Id && A == other.A && B == other.B;
  }
};
std::ostream& operator<<(std::ostream& out, TViewMessage const& message);

// Attached to the document for its life; delete it before the document.
class TRecordingView : public TView {
public:
  explicit TRecordingView(TDocument& document);
  int OnViewMessage(int message, long a, long b) override;
  std::vector<TViewMessage> Log;
};

class TStubNavigationView : public TWaveNavigationView {
public:
  std::int64_t FramesForPixels(int pixels) const override { return pixels * FramesPerPixel; }
  std::int64_t GetVisibleFrames() const override { return VisibleFrames; }
  void ScrollToShow(std::int64_t position, int mode) override {
    Scrolls.push_back({position, mode});
  }
  std::int64_t FramesPerPixel = 10;
  std::int64_t VisibleFrames = 1000;
  struct TScroll {
    std::int64_t Position;
    int Mode;
  };
  std::vector<TScroll> Scrolls;
};

class TWaveTest : public TAudioFilesTest {
protected:
  void TearDown() override;
  // A wave over a new 16-bit file of the samples (24-bit scale).
  TWave* OpenWave(char const* name, int channels, long frames, TSampleFunction const& sample,
                  std::uint32_t code = kSfInt16LE, int rate = 44100);
  // A distinct ramp: frame x 256 (left), its negation (right).
  static std::int32_t Ramp(long frame, int channel) {
    return static_cast<std::int32_t>((frame % 30000) * (channel == 0 ? 256 : -256));
  }
  std::vector<TWave*> Waves;
};

} // namespace AudioTest

#endif
