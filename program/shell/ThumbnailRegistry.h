// The thumbnail registry builder: a "thumbreg" file of small PNG pictures of
// a list of image files, written by a worker thread under a modal progress
// dialog that shows the last picture and a gauge and lets the user cancel.
// The file is written beside its target and takes its place only when it is
// complete: a cancelled or failed build leaves the previous file as it was.
#ifndef PROGRAM_SHELL_THUMBNAILREGISTRY_H
#define PROGRAM_SHELL_THUMBNAILREGISTRY_H

#include "foundation/core/Geometry.h"
#include "foundation/core/TArray.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/errors/GuardedCall.h"
#include "foundation/files/TFileName.h"
#include "foundation/sync/TCriticalSection.h"
#include "foundation/text/TString.h"
#include "foundation/threads/TThread.h"
#include "framework/dialogs/Dialog.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

class Gauge;
class TBitmapControl;
class TFile;

// The file's layout: all integers little-endian.
namespace ThumbReg {
constexpr char kSignature[8] = {'t', 'h', 'u', 'm', 'b', 'r', 'e', 'g'};
constexpr std::uint32_t kVersion = 100;
constexpr std::uint32_t kHeaderSize = 44;
constexpr std::uint32_t kIndexMarker = 0xA123456Bu;
// A display name's length field counts its terminating zero.
constexpr std::uint32_t kMaxNameBytes = 0xFFFFu;
enum EKind : std::uint8_t { KindNone = 0, KindPng24 = 1, KindPng8 = 2 };
} // namespace ThumbReg

// The progress dialog's template and controls.
constexpr int kThumbnailDialog = 261;
constexpr int kThumbnailPicture = 100;
constexpr int kThumbnailFileText = 101;
constexpr int kThumbnailGauge = 102;
constexpr int kCancelButtonBitmap = 22101;

// What the worker and the dialog share. The last finished image and the
// counts change under the job's lock; the flags are atomic.
struct ThumbnailJob : public TMultithreadedObject {
  ThumbnailJob(TFile& output, TDoubleList const& files, TArray<TString<char>> const& names,
               TSize const& largest, bool eightBit);
  ~ThumbnailJob();
  ThumbnailJob(ThumbnailJob const&) = delete;
  ThumbnailJob& operator=(ThumbnailJob const&) = delete;

  TFile& Output;
  TDoubleList const& Files;
  TArray<TString<char>> const& Names;
  TSize Largest;
  bool EightBit;
  std::atomic<bool> Cancel{false};
  std::atomic<bool> Finished{false};
  std::atomic<bool> Failed{false};
  // Why the worker stopped, when it failed.
  TFailureSlot Failure;

  // Files handled so far, pictures or not: the gauge follows them.
  long FilesDone = 0;
  // The last image that gave a picture, counted so that the dialog sees a
  // new one even when a file is listed twice. The job owns the bitmap until
  // the dialog takes it.
  long ImagesDone = 0;
  TFileName LastFile;
  HBITMAP LastBitmap = nullptr;
};

// The worker's entry on its TWorkThread (the job comes first).
void ThumbnailWorker(void* job, void* unused);

class TCreateThumbnailRegistryDialog : public Dialog {
public:
  TCreateThumbnailRegistryDialog(TWindow* parent, ThumbnailJob& job);
  ~TCreateThumbnailRegistryDialog() override;

  void EvTimer(WPARAM id);

protected:
  void SetupWindow() override;
  // Cancels the build and waits for the worker: the job lives no longer than
  // the dialog's caller.
  void CleanupWindow() override;

private:
  void LayOut(TRect const& place);
  void ShowProgress();

  TBitmapControl* Picture;
  TWorkThread Worker;
  UINT_PTR TimerId;
  TFileName ShownFile;
  long ShownFiles;
  long ShownImages;
  Gauge* Progress;
  ThumbnailJob& Job;

  DECLARE_RESPONSE_TABLE(TCreateThumbnailRegistryDialog);
};

// Writes the registry of the files (one display name per file, in the same
// order) with thumbnails no larger than largest; with eightBit, scaled
// pictures are stored with an 8-bit palette. True when the file was written
// completely; false (and the previous file untouched) when the list is empty,
// the names do not match the files, the user cancelled or writing failed.
bool BuildThumbnailRegistry(TFileName const& output, TDoubleList const& files,
                            TArray<TString<char>> const& names, TSize const& largest,
                            bool eightBit);

#endif
