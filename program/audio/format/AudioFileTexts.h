// The program's texts that the audio file layer shows or raises, named once;
// errors of the header readers carry these texts (Raise...).
#ifndef PROGRAM_AUDIO_FORMAT_AUDIOFILETEXTS_H
#define PROGRAM_AUDIO_FORMAT_AUDIOFILETEXTS_H

#include "foundation/files/TFileName.h"

enum EAudioFileText : int {
  kTextAudioCannotOpen = 328, // followed by the file name in parentheses
  kTextAudioNotAiff = 329,
  kTextAudioNoSampleData = 330,
  kTextAudioUnsupported = 331, // with the file name
  kTextAudioCorrupt = 350,
  kTextRiffCannotOpen = 332, // followed by the system's error code
  kTextRiffNotWave = 333,
  kTextRiffOverrun = 334,
  kTextRiffCannotWrite = 335, // followed by the system's error code
  kTextAudioNoFrames = 371,
  kTextAudioNoMpegDriver = 372,
  kTextAudioNoMp3Driver = 373,
  kTextAudioBuildingPeaks = 413,
  kTextAudioNotAu = 556,
  kTextAudioAuUnsupported = 557,
  kTextAudioObjectBusy = 561,
  kTextAudioChannelsDiffer = 1682,
  kTextAudioRatesDiffer = 1683,
  kTextAudioFileInDocument = 1712, // %s: the file name
  kTextAudioFilesExist = 1713,
  kTextAudioFileExists = 1714,
  kTextAudioOverwrite = 1715,
  kTextAudioMoreFiles = 1796,
  kTextParisBad = 836,
  kTextWriterTooLarge = 1834,
  kTextWriterNoPeakFile = 1862,
  kTextSaveFailedFor = 2381, // %s: the target
  kTextWriterFailed = 2382,
  kTextSaveWriteProtected = 354, // %s: the target
  kTextSaveCompressedAsk = 367,  // %s: the file's title
  kTextSaveAskReload = 368,
  kTextSaveProgress = 436,
  kTextPluginRefusesDepth = 1856, // %s: the plug-in, %s: the bit depth
  kTextAcmNoCodec = 365,
  kTextAcmEncodingFailed = 370,
  kTextAcmDecodingFailed = 371,
  kTextAcmNoChooser = 903,
  kTextAcmChooserTitle = 904,
  kTextAcmUnsupported = 905,
  kTextAcmEncoding = 973,
  kTextAcmDecoding = 974,
  kTextMono = 461,
  kTextStereo = 462,
  kTextWmaInitFailed = 1716,
  kTextWmaInitRefused = 1717,
  kTextWmaInitError = 1718, // %d: the library's code
  kTextWmaWriteFailed = 1719,
  kTextWmaTypePage = 517,
  kTextWmaAttributesPage = 914,
  kTextMixingToMono = 433,
  kTextSavingTask = 2237,
  kTextNoMatchingPreset = 2389,
  kTextNoAttributes = 1699,
  kTextInsertAudioFile = 838,
  kTextAudioDepthUnsupported = 2470,       // %d: the bits
  kTextAudioFloatDepthUnsupported = 2471,  // %d: the bits
  kTextAudioChannelsUnsupported = 2472,    // %d: the channels
  kTextAudioCompressionUnsupported = 2473, // %s: the compression's id
  kTextPluginRefusesChannels = 2474,       // %s: the plug-in, %d: the channels
};

extern EAudioFileText const kNamedAudioFileTexts[];
extern int const kNamedAudioFileTextCount;

// A TException with the program's text at the position.
[[noreturn]] void RaiseAudioText(int position);
// The text, two line feeds and the file name in parentheses.
[[noreturn]] void RaiseAudioTextWithName(int position, TFileName const& name);
// The unsupported format's text, a line saying what the file holds that is
// not supported (the position's text formatted with the value), and the file
// name in parentheses.
[[noreturn]] void RaiseAudioUnsupported(int position, int value, TFileName const& name);
[[noreturn]] void RaiseAudioUnsupported(int position, char const* value, TFileName const& name);
// An exception without text: the caller asked for no report.
[[noreturn]] void RaiseSilent();

#endif
