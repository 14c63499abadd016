/*
 * Builds a test audio file by having the production code write the header, converting the source
 * function's 24-bit values to the pattern's sample format in memory, and writing them as one block
 * at the data offset.
 */
#include "program/audio/files/tests/AudioFixtures.h"

#include "program/audio/files/SampleConversion.h"
#include "program/audio/files/TAudioFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace AudioTest {

bool MakeAudioFile(std::string const& path, int type, TSamplePattern const& pattern, long frames,
                   TSampleFunction const& source, bool pad) {
  std::int64_t size = 0;
  std::unique_ptr<TAudioFile> file(CreateAudioFileWithHeader(TFileName(path.c_str()), -1, type, pad,
                                                             pattern, nullptr, &size, nullptr));
  EXPECT_NE(file, nullptr);
  if (file == nullptr)
    return false;
  int const channels = pattern.Channels.Count;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(frames * pattern.GetFrameSize()));
  for (long f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      // The cursor starts at the channel's sample in frame 0, and f with the channel count finds
      // the place in the interleaved buffer.
      TSampleCursor const cursor{data.data() + c * pattern.Format.GetBytesPerSample(),
                                 pattern.Format.Code, f, channels};
      WriteSampleFromInt24(cursor, source(f, c));
    }
  file->DataFile->Seek(file->DataOffset, TFile::SO_Begin, true);
  if (!data.empty())
    file->DataFile->Write(data.data(), static_cast<unsigned long>(data.size()), false);
  // The header is completed last, once the number of data bytes is known.
  file->FinishHeader(static_cast<std::int64_t>(data.size()));
  return true;
}

} // namespace AudioTest
