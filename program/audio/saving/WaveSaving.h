// Saving an audio document: the document's samples rendered into a new file
// beside the target, which takes the target's place (and its peak file's)
// only once whole, so that any failure leaves the files on disk and the
// document as they were. Also the save converted to another channel count
// or rate, with the mono mix-down that never clips.
#ifndef PROGRAM_AUDIO_SAVING_WAVESAVING_H
#define PROGRAM_AUDIO_SAVING_WAVESAVING_H

#include "foundation/errors/TException.h"
#include "foundation/files/TFileName.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/sync/TVitalInterThreadMessage.h"
#include "framework/docview/TDocument.h"
#include "program/audio/document/WaveSaveOptions.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/shell/BackgroundTasks.h"

#include <windows.h>

#include <cstdint>
#include <memory>

class AutoProgressBar;
class TDocManager;
class TWave;

// A free name beside the target (same folder and extension) to write to;
// PutWrittenInPlace then gives the written file and its peak file the
// target's names, the old ones going only once the new ones are in place.
// A failure raises with every name as it was.
TFileName WriteNameBeside(TFileName const& target);
void PutWrittenInPlace(TFileName const& written, TFileName const& target);

// Built by every save; a save on the calling thread deletes it unposted. Its
// reception (a save in the background) brings the document up to date.
class TMessAfterFileSaving : public TVitalInterThreadMessage {
public:
  TMessAfterFileSaving() { SetMessageCode(0); }
  void OnReception() override;
  std::int32_t DocumentId = 0;
  bool Result = false;
  int SaveMode = 0;
  int Selection = 0;
  bool DeleteAfterHandling = true;
  TFileName OldName;
  TFileName NewName;
  bool AskToReload = false;
};

// The status bar's progress, titled by a program text, over a count that
// may pass 32 bits (shown after 500 ms); Notify answers false once the
// person cancelled.
class TAudioProgress {
public:
  TAudioProgress(std::int64_t total, int titleEntry);
  ~TAudioProgress();
  TAudioProgress(TAudioProgress const&) = delete;
  TAudioProgress& operator=(TAudioProgress const&) = delete;
  bool Notify(std::int64_t done);

private:
  int Shift = 0;
  std::unique_ptr<AutoProgressBar> Bar;
};

// After a save that may have changed the sound: unless the program is
// closing, a document in a frame asks (OK/Cancel) whether to reload it
// from its file, and OK posts the frame's reload command.
void OfferReloadAfterSaving(TDocument& document);

// The wave's own save (TWave::OnSave, which reaches it through
// WaveSaveHooks): a compressed document asks first and is encoded again, the
// encoded and converted modes write their options' format, and every other
// save renders the document into a file of the chosen type.
bool SaveWaveDocument(TWave& wave, TFileFormat const& format, TFileName const& name, int mode,
                      bool* updateName, int index, TFileWritingOptions const* options,
                      bool refuseReload);

// Tells the person why a save failed: the exception's own text, else the
// text a file error carries, else the fallback entry's text; never an empty
// box.
void WarnSaveFailure(AException const& error, int fallbackEntry);

// The fraction done; false stops the save (which then fails).
using TSaveProgress = bool (*)(double fraction, void* data);

// The transaction: channel -1 writes every channel, 0 or 1 that channel
// alone. False (after saying why) leaves target, its peak file and the
// document as they were.
bool WriteWaveFile(TWave& wave, TAudioFileFormat const& format, TFileName const& name, int channel,
                   int mode, TSaveProgress progress, void* progressData);
// selection: 0 all channels, 1 the left, 2 the right. oldName is the
// document's name before the save, for the message.
bool SaveWaveToFile(TWave& wave, TAudioFileFormat const& format, TFileName const& name,
                    TFileName const& oldName, int mode, int selection, TSaveProgress progress,
                    void* progressData, bool refuseReload, bool discardMessage);
// A copy of the document in another channel count or rate; a stereo
// document mixed to mono is scaled down only as far as its sum exceeds 1.0.
bool SaveWaveConverted(TWave& wave, TSamplePattern const& target, TFileName const& name);

// The seam the save questions go through (a yes/no box by default):
// answers true for yes.
using TSaveQuestion = bool (*)(char const* text);
TSaveQuestion SetSaveQuestion(TSaveQuestion question);
bool AskSaveQuestion(char const* text);

// A save in the background: the same save on a task's thread, its progress
// under the task's lock for the controller, a stop request ending it as a
// failure; the message about it goes to the main thread. The document stays
// busy until the message arrives.
class TAudioFileSaving : public TTask {
public:
  TAudioFileSaving(TWave& wave, TAudioFileFormat const& format, TFileName const& name, int mode,
                   int selection);
  double GetProgress();

protected:
  TThreadController* CreateController() override;
  unsigned long MainLoop() override;

private:
  static bool Report(double fraction, void* data);

  TCriticalSection Lock;
  TWave* Wave;
  std::int32_t DocumentId;
  TDocManager* Manager;
  TAudioFileFormat Format;
  // Copies of their own, made on the main thread before the task runs.
  TFileName Name;
  TFileName OldName;
  int Mode;
  int Selection;
  double Done = 0;
  double Total = 1;
};

class TAudioFileSavingController : public TThreadController {
public:
  explicit TAudioFileSavingController(TAudioFileSaving& task);
  double GetProgress() override;

private:
  TAudioFileSaving& Task;
};

#endif
