/*
 * Inserts the samples of an open data file into a wave. The file is wrapped in a temporary wave of
 * the given pattern, whose whole range is then inserted at the position, and the temporary wave is
 * deleted afterwards, also when the insertion throws.
 */
#include "foundation/files/TFile.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

#include <memory>

TWave* CreateTempWaveFromFile(TFile* dataFile, int fileType, TSamplePattern const& pattern) {
  TAudioFile* const file = NewAudioFileFromOpenFile(fileType, dataFile, pattern);
  TWave* wave = nullptr;
  try {
    wave = new TWave(file, TFileName("$temp"), true, nullptr);
    wave->MarkAsTemporary();
  } catch (...) {
    // A wave that failed half-way has let the file go already; the file
    // leaves the open-file list with its data file when deleted.
    if (wave != nullptr)
      wave->Delete();
    else
      delete file;
    throw;
  }
  return wave;
}

void InsertRawFileAsWave(TWave& wave, std::uint32_t channels, TFile* dataFile, int fileType,
                         TSamplePattern const& pattern, std::int64_t position, bool notify,
                         bool select, bool record) {
  // Takes over dataFile at once, so the early return below deletes it too.
  std::unique_ptr<TFile> data(dataFile);
  int const frameSize = pattern.GetFrameSize();
  // Only whole frames count: 1003 bytes at 4 bytes a frame give 250, and the last 3 bytes are left
  // out.
  std::int64_t const frames = frameSize > 0 ? data->GetSize() / frameSize : 0;
  if (frames <= 0)
    return;
  wave.LockAccess();
  struct TUnlock {
    TWave& Wave;
    ~TUnlock() { Wave.UnlockAccess(); }
  } const unlock{wave};
  TWave* const temp = CreateTempWaveFromFile(data.release(), fileType, pattern);
  // Declared after the unlock guard and therefore run before it: the temporary wave goes while the
  // target is still locked.
  struct TDeleteTemp {
    TWave* Temp;
    ~TDeleteTemp() { Temp->Delete(); }
  } const deleteTemp{temp};
  std::uint32_t const whole = pattern.GetChannelCount() == 1 ? 1u : 3u;
  wave.InsertWave(position, channels, 0, *temp, 0, frames - 1, whole, notify, select, record, true,
                  TString<char>(ProgramText(kTextInsertAudioFile)));
}
