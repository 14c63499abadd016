/*
 * Carries out a save of a wave document from the caller's mode, format and options. Saving a
 * compressed document under its name, encoding and converting each take a path of their own and
 * return from it; everything else goes through the plain file writer. Failures raised as
 * exceptions end in a message box and a false result. The flag behind updateName is only ever
 * cleared here, so the caller sets it beforehand.
 */
#include "program/audio/saving/WaveSaving.h"

#include "foundation/errors/TException.h"
#include "framework/window/TFrameWindow.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveHeaderImage.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/saving/CompressedWave.h"
#include "program/audio/saving/WmaExport.h"
#include "program/audio/saving/WmaOptionsDialog.h"
#include "program/shell/LocalizedTexts.h"

namespace {

// The program's text with its "%s" replaced by the text.
TString<char> FormatWithName(int position, TString<char> const& name) {
  TString<char> out;
  bool placed = false;
  // Only the first "%s" is replaced, and the inserted name isn't scanned, so a "%s" within a title
  // stays as it is.
  for (char const* p = ProgramText(position); *p; ++p) {
    if (!placed && p[0] == '%' && p[1] == 's') {
      out += name;
      placed = true;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

} // namespace

bool SaveWaveDocument(TWave& wave, TFileFormat const& format, TFileName const& name, int mode,
                      bool* updateName, int index, TFileWritingOptions const* options,
                      bool refuseReload) {
  if (!wave.CanModify(true))
    return false;
  int const saveMode = mode;
  auto const* audioFormat = dynamic_cast<TAudioFileFormat const*>(&format);
  int const chosenType = wave.ChosenSaveType;
  // The chosen type serves one save: it is taken and cleared before anything can fail, so a
  // cancelled save doesn't pass it on to the next.
  wave.ChosenSaveType = kTypeUnknown;
  // The caller's format wins if it is an audio format, then the type chosen before, then the
  // document's own format.
  TAudioFileFormat const chosen = audioFormat != nullptr       ? *audioFormat
                                  : chosenType != kTypeUnknown ? TAudioFileFormat(chosenType)
                                                               : wave.FileFormat;
  try {
    if (saveMode == TDocument::SaveUnderName && wave.WaveFormat != nullptr) {
      TString<char> const question =
          FormatWithName(kTextSaveCompressedAsk, wave.GetTitle(true, false));
      if (!AskSaveQuestion(question.c_str()))
        return false;
      bool saved = false;
      if (wave.WaveFormat->wFormatTag == kWmaMarkerTag) {
        // A WMA document is written again with the options the person
        // confirms.
        TWmaEncodingOptions wma;
        if (!RunWmaExportOptionsDialog(wave.GetFrameWindow(), wave, nullptr, wma))
          return false;
        saved = SaveCompressedWave(wave, name, wma, true);
      } else {
        TWaveFileEncodingOptions const encoding(wave.WaveFormat);
        saved = SaveCompressedWave(wave, name, encoding, true);
      }
      if (!saved)
        return false;
      // The undo steps go only after the encoded file was saved; each refusal or failure above
      // returns with them intact.
      wave.ClearUndoMementos(false);
      OfferReloadAfterSaving(wave);
      return true;
    }
    if (saveMode == kSaveEncoded) {
      auto const* encoding = dynamic_cast<TWaveFileEncodingOptions const*>(options);
      if (updateName != nullptr)
        *updateName = false;
      // Missing options, or options of another kind, make the save fail without a message.
      return encoding != nullptr && SaveCompressedWave(wave, name, *encoding, true);
    }
    if (saveMode == kSaveConverted) {
      auto const* converted = dynamic_cast<TWaveFileWritingOptions const*>(options);
      if (updateName != nullptr)
        *updateName = false;
      return converted != nullptr && SaveWaveConverted(wave, converted->Pattern, name);
    }
  } catch (AException const& error) {
    WarnSaveFailure(error, kTextWriterFailed);
    return false;
  }
  // A copy, or one channel written out of a one-file document, leaves the
  // document over its files and under its name.
  if (updateName != nullptr &&
      (saveMode == TDocument::SaveCopy || (index != 0 && wave.GetAudioFileCount() < 2)))
    *updateName = false;
  bool saved = false;
  // Read before the save, which may put other files under the document. Index 0 and 1 both give
  // file 0, index 2 gives file 1.
  TFileName const oldName = wave.TDocument::GetFileName(index > 0 ? index - 1 : 0);
  try {
    TAudioFileFormat const target = WithEncoderHeader(wave, chosen, index);
    // The last argument drops the completion message, since this call runs the save itself and
    // reports the new name below.
    saved = SaveWaveToFile(wave, target, name, wave.GetFileName(), saveMode, index, nullptr,
                           nullptr, refuseReload, true);
  } catch (AException const& error) {
    WarnSaveFailure(error, kTextWriterFailed);
    return false;
  }
  if (saved && saveMode != TDocument::SaveCopy)
    wave.ReportSaved(oldName, name);
  return saved;
}
