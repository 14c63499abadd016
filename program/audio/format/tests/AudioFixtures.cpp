/*
 * Writes audio files whose samples come from a function, and records progress titles for the
 * tests. The samples are converted into one interleaved block in memory, written at the offset the
 * header writer chose, and then the header is finished with the byte count. The title recorder
 * lends its status bar and clock to StatusBar's static hooks and is reached through a static
 * pointer, so one may live at a time.
 */
#include "program/audio/format/tests/AudioFixtures.h"

#include "framework/gadgets/StatusBar.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace AudioTest {

bool MakeAudioFile(std::string const& path, int type, TSamplePattern const& pattern, long frames,
                   TSampleFunction const& source, bool pad, TDoubleList* chunks,
                   TInstrumentInfo* instrument) {
  std::int64_t size = 0;
  std::unique_ptr<TAudioFile> file(CreateAudioFileWithHeader(TFileName(path.c_str()), -1, type, pad,
                                                             pattern, chunks, &size, instrument));
  EXPECT_NE(file, nullptr);
  if (file == nullptr)
    return false;
  int const channels = pattern.Channels.Count;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(frames * pattern.GetFrameSize()));
  for (long f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      // The cursor gets the channel's first sample, the frame index and the channel count as its
      // step.
      TSampleCursor const cursor{data.data() + c * pattern.Format.GetBytesPerSample(),
                                 pattern.Format.Code, f, channels};
      WriteSampleFromInt24(cursor, source(f, c));
    }
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  if (!data.empty())
    file->DataFile->Write(data.data(), static_cast<unsigned long>(data.size()), false);
  // The header was created before the data size was settled here, so finishing it comes last.
  file->FinishHeader(static_cast<std::int64_t>(data.size()));
  return true;
}

TProgressTitles* TProgressTitles::Current = nullptr;

TProgressTitles::TProgressTitles() : Bar(std::make_unique<StatusBar>()) {
  Current = this;
  StatusBar::SetProgressBar(Bar.get());
  StatusBar::SetClock(&Clock);
}

TProgressTitles::~TProgressTitles() {
  // The hooks are taken back before the Bar member is destroyed.
  StatusBar::SetClock(nullptr);
  StatusBar::SetProgressBar(nullptr);
  Current = nullptr;
}

// Serves as the clock, so a title is picked up when the bar asks for the time; the same title seen
// again in a row is kept once.
unsigned long TProgressTitles::Clock() {
  if (Current != nullptr) {
    std::string const title = Current->Bar->GetGaugeTitle().c_str();
    if (!title.empty() && (Current->Titles.empty() || Current->Titles.back() != title))
      Current->Titles.push_back(title);
  }
  return 1000000;
}

std::string ProgressTitle(int position) {
  return Text(position) + " %d%%";
}

} // namespace AudioTest
