#include "program/shell/ThumbnailRegistry.h"

#include "program/shell/ProgramGlobals.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "framework/dialogs/TBitmapControl.h"
#include "framework/gadgets/Gauge.h"
#include "framework/window/TApplication.h"
#include "framework/window/TFrameWindow.h"
#include "framework/window/TUIThreadData.h"
#include "imaging/image/TImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr UINT_PTR kProgressTimer = 1;
constexpr unsigned kProgressMs = 100;
constexpr int kGaugeRange = 1000;
constexpr std::size_t kLeastPictureBuffer = 384000;

void PutU16(unsigned char* at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void PutU32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

void AppendU32(std::vector<unsigned char>& out, std::uint32_t value) {
  unsigned char bytes[4];
  PutU32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

// An image no larger than the largest thumbnail is stored as it is, so the
// buffer must hold the PNG of such an image even when deflate cannot shrink
// it: its raw rows with their filter bytes, plus the stream's and the
// format's framing.
std::size_t PictureBufferSize(TSize const& largest) {
  std::uint64_t const raw =
      (static_cast<std::uint64_t>(largest.cx) * 3 + 1) * static_cast<std::uint64_t>(largest.cy);
  std::uint64_t const framed = raw + raw / 1000 + 64 * 1024;
  return static_cast<std::size_t>(std::max<std::uint64_t>(kLeastPictureBuffer, framed));
}

// At least one pixel: a thin strip must not shrink to nothing, which the
// reduction would refuse and leave the image at its full size.
long ScaledSide(long side, double factor, long limit) {
  long const scaled = std::lround(side * factor);
  return std::max(1L, std::min(scaled, limit));
}

// Reduces the image to the largest size and saves it as PNG into the buffer.
// KindNone with length 0 when nothing usable was written.
ThumbReg::EKind MakePicture(TImage& image, TSize const& largest, bool eightBit,
                            std::vector<unsigned char>& buffer, std::uint32_t& length) {
  length = 0;
  SIZE const size = image.GetSize();
  double const sx = size.cx > largest.cx ? static_cast<double>(largest.cx) / size.cx : 1.0;
  double const sy = size.cy > largest.cy ? static_cast<double>(largest.cy) / size.cy : 1.0;
  double const factor = std::min(sx, sy);
  ThumbReg::EKind kind = ThumbReg::KindPng24;
  TImage::EFormat format = TImage::FormatPng;
  if (factor < 1.0) {
    SIZE const reduced{ScaledSide(size.cx, factor, largest.cx),
                       ScaledSide(size.cy, factor, largest.cy)};
    if (image.Reduce(reduced) != 0) {
      return ThumbReg::KindNone;
    }
    if (eightBit) {
      kind = ThumbReg::KindPng8;
      format = TImage::FormatPng8;
    }
  }
  // An empty image answers an error code where a save answers its byte
  // count; only a count that fits the buffer is a picture.
  if (!image.IsValid()) {
    return ThumbReg::KindNone;
  }
  int const written =
      image.SaveToMemory(buffer.data(), static_cast<unsigned>(buffer.size()), format);
  if (written <= 0 || static_cast<std::size_t>(written) > buffer.size()) {
    return ThumbReg::KindNone;
  }
  length = static_cast<std::uint32_t>(written);
  return kind;
}

void AppendName(std::vector<unsigned char>& record, TString<char> const& name) {
  std::size_t const bytes = std::min<std::size_t>(name.GetLength(), ThumbReg::kMaxNameBytes - 1);
  unsigned char count[2];
  PutU16(count, static_cast<std::uint32_t>(bytes + 1));
  record.insert(record.end(), count, count + 2);
  auto const* text = reinterpret_cast<unsigned char const*>(name.c_str());
  record.insert(record.end(), text, text + bytes);
  record.push_back(0);
}

void RunWorker(ThumbnailJob& job) {
  std::vector<unsigned char> picture(PictureBufferSize(job.Largest));
  std::vector<std::uint32_t> index;
  index.reserve(1000);
  index.push_back(ThumbReg::kIndexMarker);
  std::vector<unsigned char> record;
  int i = 0;
  for (TListElement const* element = job.Files.GetFirst(); element;
       element = element->GetNext(), ++i) {
    if (job.Cancel.load()) {
      break;
    }
    auto const& file = static_cast<TFileName const&>(*element);
    TImage image;
    TString<char> const path(file.GetName().c_str());
    bool const loaded = image.LoadFromFile(path.c_str());
    // Loading is the long part: a cancel that came meanwhile stops here,
    // before a record is begun, so the records written are always whole.
    if (job.Cancel.load()) {
      break;
    }
    std::uint32_t length = 0;
    ThumbReg::EKind const kind =
        loaded ? MakePicture(image, job.Largest, job.EightBit, picture, length)
               : ThumbReg::KindNone;
    index.push_back(static_cast<std::uint32_t>(job.Output.GetCurrentPos()));
    record.clear();
    AppendName(record, job.Names[i]);
    record.push_back(kind);
    AppendU32(record, length);
    record.insert(record.end(), picture.begin(), picture.begin() + length);
    job.Output.Write(record.data(), static_cast<unsigned long>(record.size()), true);

    HBITMAP bitmap = nullptr;
    if (loaded && image.CopyToCBitmap(bitmap, nullptr) != 0 && bitmap) {
      ::DeleteObject(bitmap);
      bitmap = nullptr;
    }
    TAutoLock lock(job);
    ++job.FilesDone;
    if (bitmap) {
      // A picture the dialog had no time to take is replaced by the newer one.
      if (job.LastBitmap) {
        ::DeleteObject(job.LastBitmap);
      }
      job.LastBitmap = bitmap;
      job.LastFile = file;
      ++job.ImagesDone;
    }
  }
  std::vector<unsigned char> bytes(index.size() * 4);
  for (std::size_t k = 0; k < index.size(); ++k) {
    PutU32(&bytes[k * 4], index[k]);
  }
  job.Output.Write(bytes.data(), static_cast<unsigned long>(bytes.size()), true);
  job.Finished = !job.Cancel.load();
}

void WriteHeader(TFile& file, int count, TSize const& largest) {
  unsigned char header[ThumbReg::kHeaderSize] = {};
  std::memcpy(header, ThumbReg::kSignature, sizeof ThumbReg::kSignature);
  PutU32(header + 8, ThumbReg::kVersion);
  PutU32(header + 12, 0);
  PutU32(header + 16, static_cast<std::uint32_t>(count));
  PutU32(header + 20, static_cast<std::uint32_t>(largest.cx));
  PutU32(header + 24, static_cast<std::uint32_t>(largest.cy));
  file.Write(header, sizeof header, true);
}

} // namespace

// --- The job ------------------------------------------------------------------

ThumbnailJob::ThumbnailJob(TFile& output, TDoubleList const& files,
                           TArray<TString<char>> const& names, TSize const& largest, bool eightBit)
    : Output(output), Files(files), Names(names), Largest(largest), EightBit(eightBit) {}

ThumbnailJob::~ThumbnailJob() {
  if (LastBitmap) {
    ::DeleteObject(LastBitmap);
  }
}

void ThumbnailWorker(void* job, void*) {
  auto& work = *static_cast<ThumbnailJob*>(job);
  bool const ran = GuardedCall(
      false,
      [&] {
        RunWorker(work);
        return true;
      },
      work.Failure);
  if (!ran) {
    work.Failed = true;
  }
}

// --- The dialog ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TCreateThumbnailRegistryDialog, Dialog)
EV_MESSAGE(WM_TIMER, EvTimer, v_WPARAM), END_RESPONSE_TABLE;

TCreateThumbnailRegistryDialog::TCreateThumbnailRegistryDialog(TWindow* parent, ThumbnailJob& job)
    : Dialog(parent, kThumbnailDialog),
      Picture(new TBitmapControl(this, kThumbnailPicture, 0, TBitmapControl::SunkenFrame)),
      Worker(&ThumbnailWorker, &job, nullptr), TimerId(0), ShownFiles(0), ShownImages(0),
      Progress(nullptr), Job(job) {
  Picture->SetFixedSize(job.Largest);
  CreateBitmapButton(IDCANCEL, kCancelButtonBitmap);
  CreateStaticText(kThumbnailFileText);
}

TCreateThumbnailRegistryDialog::~TCreateThumbnailRegistryDialog() = default;

void TCreateThumbnailRegistryDialog::SetupWindow() {
  // The template's place of the picture, before the control takes the
  // largest thumbnail's size.
  TRect place;
  GetPositionInDialog(kThumbnailPicture, place);
  Dialog::SetupWindow();
  TimerId = SetTimer(kProgressTimer, kProgressMs);
  Progress = new Gauge(this, "%d%%", kThumbnailGauge, Gauge::SunkenBorder);
  Progress->SetRange(0, kGaugeRange);
  Attach(Progress, nullptr);
  LayOut(place);
  // A worker that cannot start fails the build; the timer closes the dialog.
  if (!Worker.SetupAndRun(&Worker, 0, false, 0)) {
    Job.Failed = true;
  }
}

// The picture keeps the template's top and is centred; what lies below it
// moves with its height, and the dialog widens when the picture needs it.
void TCreateThumbnailRegistryDialog::LayOut(TRect const& place) {
  TRect picture;
  if (!GetPositionInDialog(kThumbnailPicture, picture)) {
    return;
  }
  TRect const client = GetClientRect();
  int const dy = static_cast<int>(picture.Height() - place.Height());
  int const dx = std::max(0, static_cast<int>(picture.Width() + 2 * place.left - client.Width()));
  int const width = static_cast<int>(client.Width()) + dx;
  SetPositionInDialog(kThumbnailPicture, TPoint((width - picture.Width()) / 2, place.top), false);
  for (int id : {kThumbnailFileText, kThumbnailGauge}) {
    TRect rect;
    if (GetPositionInDialog(id, rect)) {
      SetPositionInDialog(id, TRect(rect.left, rect.top + dy, rect.right + dx, rect.bottom + dy),
                          false);
    }
  }
  MovePositionBy(IDCANCEL, dx / 2, dy, false);
  TRect const window = GetWindowRect();
  SetWindowPos(nullptr, 0, 0, window.Width() + dx, window.Height() + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(*this, CenterOnParent);
}

void TCreateThumbnailRegistryDialog::CleanupWindow() {
  if (TimerId) {
    KillTimer(TimerId);
    TimerId = 0;
  }
  Dialog::CleanupWindow();
  Job.Cancel = true;
  Worker.WaitForEnd(INFINITE);
}

void TCreateThumbnailRegistryDialog::EvTimer(WPARAM id) {
  if (id != kProgressTimer) {
    return;
  }
  ShowProgress();
  if (Job.Finished.load() || Job.Failed.load()) {
    KillTimer(TimerId);
    TimerId = 0;
    PostMessageA(WM_CLOSE);
  }
}

void TCreateThumbnailRegistryDialog::ShowProgress() {
  TAutoLock lock(Job);
  if (Job.FilesDone != ShownFiles) {
    ShownFiles = Job.FilesDone;
    int const count = std::max(1, Job.Files.GetCount());
    Progress->SetValue(
        static_cast<int>(static_cast<std::int64_t>(ShownFiles) * kGaugeRange / count));
  }
  if (Job.ImagesDone != ShownImages) {
    ShownImages = Job.ImagesDone;
    ShownFile = Job.LastFile;
    SetText(kThumbnailFileText, TString<char>(ShownFile.GetName().c_str()));
    if (Job.LastBitmap) {
      Picture->SetNewBitmap(Job.LastBitmap, AutoDelete);
      Job.LastBitmap = nullptr;
    }
  }
}

// --- Building -----------------------------------------------------------------

bool BuildThumbnailRegistry(TFileName const& output, TDoubleList const& files,
                            TArray<TString<char>> const& names, TSize const& largest,
                            bool eightBit) {
  int const count = files.GetCount();
  if (count == 0 || names.GetCount() != count || largest.cx <= 0 || largest.cy <= 0) {
    return false;
  }
  TFileName folder = output.GetPath();
  if (folder.IsEmpty()) {
    folder = TFileName(PP_CurrentPath);
  }
  // A file of its own beside the target, deleted when it closes unless the
  // build completed: a cancel or a failure leaves the previous file alone.
  TFile file;
  try {
    if (!file.Open(folder, TFile::OF_TempName | TFile::OF_ReadWrite | TFile::OF_ShareRead |
                               TFile::OF_DeleteAtClose | TFile::OF_Quiet)) {
      return false;
    }
    WriteHeader(file, count, largest);
  } catch (AException const&) {
    return false;
  }

  ThumbnailJob job(file, files, names, largest, eightBit);
  {
    TCreateThumbnailRegistryDialog dialog(ProgramMainWindow(), job);
    dialog.Execute();
  }
  if (!job.Finished.load()) {
    return false;
  }
  TFileName const written = file.GetName();
  try {
    file.UnsetDeleteOnClose();
    file.Close();
    TFile::MoveInsidePartition(written, output);
  } catch (AException const&) {
    TFile::Delete(written, false, true);
    return false;
  }
  return true;
}
