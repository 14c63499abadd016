/*
 * Turns text positions into thrown exceptions for the audio file layer. The functions that take a
 * position look its text up with ProgramText and throw it alone or joined with a file name. The
 * two for unsupported formats first fill a value into the text, then share one helper that puts
 * the result on a line of its own. None of them returns, so callers need no error path behind the
 * call. A table of text positions and its length are kept beside them.
 */
#include "program/audio/format/AudioFileTexts.h"

#include "foundation/errors/TException.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdio>

// The header declares this array without a bound, so other files need the count below to walk it.
EAudioFileText const kNamedAudioFileTexts[] = {kTextAudioCannotOpen,
                                               kTextAudioNotAiff,
                                               kTextAudioNoSampleData,
                                               kTextAudioUnsupported,
                                               kTextAudioCorrupt,
                                               kTextRiffCannotOpen,
                                               kTextRiffNotWave,
                                               kTextRiffOverrun,
                                               kTextRiffCannotWrite,
                                               kTextAudioNoFrames,
                                               kTextAudioNoMpegDriver,
                                               kTextAudioNoMp3Driver,
                                               kTextAudioBuildingPeaks,
                                               kTextAudioNotAu,
                                               kTextAudioAuUnsupported,
                                               kTextAudioObjectBusy,
                                               kTextAudioChannelsDiffer,
                                               kTextAudioRatesDiffer,
                                               kTextAudioFileInDocument,
                                               kTextAudioFilesExist,
                                               kTextAudioFileExists,
                                               kTextAudioOverwrite,
                                               kTextAudioMoreFiles,
                                               kTextParisBad,
                                               kTextWriterTooLarge,
                                               kTextWriterNoPeakFile,
                                               kTextWriterFailed,
                                               kTextSaveWriteProtected,
                                               kTextSaveCompressedAsk,
                                               kTextSaveAskReload,
                                               kTextSaveProgress,
                                               kTextPluginRefusesDepth,
                                               kTextAcmNoCodec,
                                               kTextAcmEncodingFailed,
                                               kTextAcmDecodingFailed,
                                               kTextAcmNoChooser,
                                               kTextAcmChooserTitle,
                                               kTextAcmUnsupported,
                                               kTextAcmEncoding,
                                               kTextAcmDecoding,
                                               kTextMono,
                                               kTextStereo,
                                               kTextWmaInitFailed,
                                               kTextWmaInitRefused,
                                               kTextWmaInitError,
                                               kTextWmaWriteFailed,
                                               kTextWmaTypePage,
                                               kTextWmaAttributesPage,
                                               kTextMixingToMono,
                                               kTextSavingTask,
                                               kTextNoMatchingPreset,
                                               kTextNoAttributes,
                                               kTextInsertAudioFile,
                                               kTextAudioDepthUnsupported,
                                               kTextAudioFloatDepthUnsupported,
                                               kTextAudioChannelsUnsupported,
                                               kTextAudioCompressionUnsupported,
                                               kTextPluginRefusesChannels};
// Computed here because sizeof needs the array's bound, which the header does not give; a row
// added above is counted without further change.
int const kNamedAudioFileTextCount =
    static_cast<int>(sizeof kNamedAudioFileTexts / sizeof kNamedAudioFileTexts[0]);

// The position is a plain int, so an EAudioFileText converts to it implicitly.
void RaiseAudioText(int position) {
  throw TException(ProgramText(position));
}

void RaiseAudioTextWithName(int position, TFileName const& name) {
  throw TException(GetMessageWithFileName(ProgramText(position), name).c_str());
}

namespace {
// Joins the general unsupported text, a line feed and the caller's line, then lets
// GetMessageWithFileName add the name. The line must arrive already formatted, as no value is
// filled in here.
[[noreturn]] void RaiseUnsupportedLine(char const* line, TFileName const& name) {
  TString<char> text(ProgramText(kTextAudioUnsupported));
  text += "\n";
  text += line;
  throw TException(GetMessageWithFileName(text.c_str(), name).c_str());
}
} // namespace

// The text at position serves as the format of snprintf, so it must hold one %d and no other
// placeholder. With kTextAudioDepthUnsupported and 12, its %d becomes 12. A line longer than 511
// characters is cut and still ends in a null.
void RaiseAudioUnsupported(int position, int value, TFileName const& name) {
  char line[512];
  std::snprintf(line, sizeof line, ProgramText(position), value);
  RaiseUnsupportedLine(line, name);
}

// For texts with a single %s, such as kTextAudioCompressionUnsupported; value must be a
// null-terminated string. Texts with two placeholders, such as kTextPluginRefusesChannels, fit
// neither overload, as just one argument is passed.
void RaiseAudioUnsupported(int position, char const* value, TFileName const& name) {
  char line[512];
  std::snprintf(line, sizeof line, ProgramText(position), value);
  RaiseUnsupportedLine(line, name);
}

// The type is the same as for the other raises, so a handler for TException also receives this one
// and can tell it by its missing text.
void RaiseSilent() {
  throw TException();
}
