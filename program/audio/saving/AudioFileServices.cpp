/*
 * Answers questions about audio files before they are read together or written over, and renders a
 * document to disk. The checks look for an open document attached to a name first and turn to the
 * disk only when there is none. Rendering pulls float blocks for each channel through iterators
 * over one shared buffer, converts them to the first file's sample format and writes them to a
 * temporary file. That file takes the target's name only after its header is finished and it is
 * closed.
 */
#include "program/audio/saving/AudioFileServices.h"

#include "foundation/errors/TException.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/gadgets/StatusBar.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/FileBuffers.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/shell/LocalizedTexts.h"

#include <memory>

namespace {

// Keeps character codes below 256 and turns the rest into '?'. The result can differ from the real
// name, so it serves for messages and not for opening files.
TString<char> NarrowName(TFileName const& name) {
  TString<char> text;
  TString<unsigned short> const& wide = name.GetName();
  for (unsigned long i = 0; i < wide.GetLength(); ++i)
    text += static_cast<char>(wide.c_str()[i] < 256 ? wide.c_str()[i] : '?');
  return text;
}

// Replaces every "%s" by hand instead of using a printf call, so other percent signs in the text,
// or any in the file name, pass through unchanged. A '%' at the very end is harmless, since p[1]
// is then the closing zero.
TString<char> WithName(char const* text, TFileName const& name) {
  TString<char> out;
  TString<char> const narrow = NarrowName(name);
  for (char const* p = text; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += narrow;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The pointer still belongs to the document manager. The first attached wave wins, and null means
// that no open document uses the file.
TWave* OpenWaveOf(TFileName const& name) {
  TDocManager* const manager = DocManager();
  if (manager == nullptr)
    return nullptr;
  for (TDocument* document : manager->GetDocList())
    if (auto* wave = dynamic_cast<TWave*>(document); wave != nullptr && wave->IsAttachedTo(name))
      return wave;
  return nullptr;
}

// The header's pattern and frame count; raises the reader's errors (silent
// unless report).
std::int64_t ReadHeader(TFileName const& name, TSamplePattern& pattern, bool report) {
  TAudioFile file{TSamplePattern()};
  WAVEFORMATEX* compressed = nullptr;
  file.Open(name, false, report, &compressed, nullptr);
  std::free(compressed);
  // Copies just the sample pattern part of the file object. It runs after a successful Open, so
  // the caller's pattern keeps its old value when Open throws.
  pattern = file;
  return file.GetLength();
}

} // namespace

std::int64_t GetFrameCountOfFile(TFileName const& name, TSamplePattern const& pattern, bool guess) {
  if (guess) {
    std::int64_t const size = TFile::GetSize(name, true);
    // Four bytes make one 16-bit stereo frame: 176400 bytes give 44100 frames, while 176402 give
    // -1. The header is not looked at.
    return size > 0 && size % 4 == 0 ? size / 4 : -1;
  }
  try {
    TSamplePattern header;
    std::int64_t const frames = ReadHeader(name, header, false);
    // Only rate, bit depth and channel count have to agree; other parts of the format are not
    // compared.
    if (header.SampleRate != pattern.SampleRate ||
        header.Format.BitDepth != pattern.Format.BitDepth ||
        header.GetChannelCount() != pattern.GetChannelCount())
      return -1;
    return frames;
  } catch (AException const&) {
    return -1; // An unreadable header matches no pattern.
  }
}

TString<char> OverwriteQuestion(std::vector<TFileName> const& existing) {
  if (existing.empty())
    return TString<char>();
  TString<char> text(
      ProgramText(existing.size() == 1 ? kTextAudioFileExists : kTextAudioFilesExist));
  text += "\n";
  std::size_t shown = 0;
  for (TFileName const& name : existing) {
    // The limit is tested before a name is added: 16 files are all listed with no closing line,
    // while 17 give 16 names and then the text for more files.
    if (shown == 16) {
      text += ProgramText(kTextAudioMoreFiles);
      text += "\n";
      break;
    }
    text += "\"";
    text += NarrowName(name);
    text += "\"\n";
    ++shown;
  }
  text += ProgramText(kTextAudioOverwrite);
  text += "((i=!))";
  return text;
}

bool ConfirmOverwrite(std::vector<TFileName> const& names, char const* message) {
  std::vector<TFileName> existing;
  for (TFileName const& name : names) {
    // An open document ends the whole check at once, even if earlier names already exist on disk,
    // so no overwrite question follows. The test does not depend on whether the file exists.
    if (OpenWaveOf(name) != nullptr) {
      StopMessage(
          WithName(message != nullptr ? message : ProgramText(kTextAudioFileInDocument), name)
              .c_str());
      return false;
    }
    if (TFile::Exist(name, TFile::T_File))
      existing.push_back(name);
  }
  if (existing.empty())
    return true;
  // Only the answer 0 counts as consent; any other result keeps the files.
  return ShowMessage(nullptr, OverwriteQuestion(existing).c_str(), nullptr, 0, 1) == 0;
}

bool CheckFilesMatch(std::vector<TFileName> const& files, bool rates, bool channels,
                     TSamplePattern* pattern, bool showErrors) {
  TSamplePattern first;
  bool haveFirst = false;
  for (TFileName const& name : files) {
    TSamplePattern current;
    if (TWave* const wave = OpenWaveOf(name)) {
      current = wave->GetSamplePattern();
    } else {
      try {
        // Either exception ends the check at the first file that cannot be read. A message appears
        // only when errors are wanted and the exception carries a text.
        ReadHeader(name, current, showErrors);
      } catch (TException const& e) {
        if (showErrors && e.HasText())
          WarnAudioUser(e.GetText());
        return false;
      } catch (AException const& e) {
        if (showErrors && !e.why().IsEmpty())
          WarnAudioUser(e.why().c_str());
        return false;
      }
    }
    // The first file is the yardstick for the rest. The caller's pattern is set here, so it is
    // filled even if a later file differs and the result is false. With an empty list it stays
    // untouched and the result is true.
    if (!haveFirst) {
      first = current;
      haveFirst = true;
      if (pattern != nullptr)
        *pattern = first;
      continue;
    }
    if (rates && current.SampleRate != first.SampleRate) {
      if (showErrors)
        WarnAudioUser(ProgramText(kTextAudioRatesDiffer));
      return false;
    }
    if (channels && current.GetChannelCount() != first.GetChannelCount()) {
      if (showErrors)
        WarnAudioUser(ProgramText(kTextAudioChannelsDiffer));
      return false;
    }
  }
  return true;
}

// Returns false only when the document has no first audio file. Later errors and a cancel leave as
// exceptions, after the temporary file has been dropped.
bool RenderWaveToOwnFormat(TWave& wave, TFileName const& name, AutoProgressBar* progress,
                           std::int64_t* counter) {
  TAudioFile const* const source = wave.GetAudioFile(0);
  if (source == nullptr)
    return false;
  long const kBlock = 4096;
  int const channels = wave.GetChannelCount() == 2 ? 2 : 1;
  TSamplePattern pattern = *source;
  pattern.Channels.SetChannelCount(channels);
  pattern.Interleaved = 1;
  std::int64_t const length = wave.GetLength();
  std::int64_t size = length;
  // Written beside the target and put in its place only when whole, so that
  // a cancel or a failure leaves a file of that name as it was.
  static unsigned short const suffix[] = {'.', 't', 'm', 'p', 0};
  TString<unsigned short> tempText = name.GetName();
  // The suffix goes after the whole name, so "take.wav" is written as "take.wav.tmp".
  tempText += suffix;
  TFileName const temp(tempText);
  TAudioFile* const target = CreateAudioFileWithHeader(temp, -1, source->TypeCode, false, pattern,
                                                       nullptr, &size, nullptr);
  // The new file is nobody's: it closes with the released files.
  struct TRelease {
    TAudioFile* File;
    // The object stands outside the try block, so the owner is detached after CloseDataFiles on
    // the good path and on the failing one.
    ~TRelease() { File->DetachOwner(); }
  } release{target};
  try {
    TFileBufferSpec spec;
    InitFileBufferSpec(spec, 0x85, 0, 0xC0000000u, 2);
    // All channel iterators read through this one buffer and share its spec. Both are declared
    // before the iterators and so outlive them.
    TFileReadBuffer buffer(wave, spec, 0, 0);
    std::vector<std::unique_ptr<TWaveInIterator>> iterators;
    std::vector<std::vector<float>> blocks(static_cast<std::size_t>(channels),
                                           std::vector<float>(kBlock));
    std::vector<float*> pointers;
    for (int c = 0; c < channels; ++c) {
      // The range is given by its last frame and not by its length, hence length - 1.
      iterators.emplace_back(
          new TWaveInIterator(spec, &buffer, c, &wave.GetChannel(c), 0, length - 1, 0));
      pointers.push_back(blocks[static_cast<std::size_t>(c)].data());
    }
    int const frameSize = pattern.GetFrameSize();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kBlock * frameSize));
    target->DataFile->Seek(target->DataOffset, TFile::SO_Begin, true);
    for (std::int64_t done = 0; done < length;) {
      // The last block may be shorter: 10000 frames are written as 4096, 4096 and 1808.
      long const n = static_cast<long>(length - done < kBlock ? length - done : kBlock);
      for (int c = 0; c < channels; ++c) {
        // A short read is filled up with silence, so each block has its full n frames and the size
        // given to FinishHeader matches what was written.
        long const got = iterators[static_cast<std::size_t>(c)]->ReadFloat(
            &pointers[static_cast<std::size_t>(c)], 0, n, false);
        std::fill(pointers[static_cast<std::size_t>(c)] + got,
                  pointers[static_cast<std::size_t>(c)] + n, 0.0f);
      }
      ConvertSamplesFromFloat(pointers.data(), 0, channels, n, out.data(), 0, pattern.Format.Code);
      target->DataFile->Write(out.data(), static_cast<unsigned long>(n * frameSize), false);
      done += n;
      // The counter moves before the progress call, because that call throws on a cancel and the
      // rest of the loop is then skipped.
      if (counter != nullptr)
        *counter = done;
      if (progress != nullptr)
        progress->NotifyProgress(static_cast<long>(done), StatusBar::ThrowOnCancel);
    }
    // The header and the close come before the move, so the target name never refers to an
    // unfinished file. A throw in any of these steps reaches the handler below.
    target->FinishHeader(length * frameSize);
    target->CloseDataFiles(false);
    TFile::MoveAnywhere(temp, name, false);
  } catch (...) {
    // The file is closed before it is deleted, since Windows normally refuses to delete a file
    // that is still open.
    target->CloseDataFiles(true);
    TFile::Delete(temp, false, true);
    throw;
  }
  return true;
}
