/*
 * Encodes a wave document into a compressed audio file through a library loaded at run time, and
 * keeps the encoding options between runs. An export pulls float blocks from the document, has the
 * encoder turn them into 16-bit samples for the library, and moves the result onto the target's
 * name only after the encoder has ended well. The encoder must be opened, written to and ended in
 * that order. Two pieces of state are shared by the whole program: the loaded library with its
 * entry points, and the default options with their changed flag.
 */
#include "program/audio/saving/WmaExport.h"

#include "foundation/errors/TException.h"
#include "foundation/persistence/TAutoConfig.h"
#include "foundation/persistence/TTaggedStream.h"
#include "program/audio/document/SampleCollector.h"
#include "program/audio/document/TWave.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/audio/format/SampleConversion.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/saving/WaveSaving.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Frames per pass of the export loop; a full stereo block becomes 16384 * 2 * 2 = 65536 bytes for
// the library.
constexpr long kExportBlockFrames = 16384;
constexpr unsigned long kMostTextCharacters = 200;
constexpr char kOptionsType[] = "WmfEncOptions";

// Only the tag is filled in; the real rate, channels and bit rate live in the options' own fields.
WAVEFORMATEX MarkerFormat() {
  WAVEFORMATEX marker{};
  marker.wFormatTag = kWmaMarkerTag;
  return marker;
}

// An empty Path stands for the default location. Tried records a failed load too, so it is not
// repeated until FreeWmaEncoderLibrary resets the record.
struct TLibrary {
  TFileName Path;
  HMODULE Module = nullptr;
  bool Tried = false;
  TWmfInit Init = nullptr;
  TWmfWrite Write = nullptr;
  TWmfEnd End = nullptr;
};
TLibrary& Library() {
  static TLibrary library;
  return library;
}

// Answers true only when the module and its WMF_Init were found. Write and End may still be null
// here, so their callers test them.
bool LoadLibraryOnce() {
  TLibrary& library = Library();
  if (!library.Tried) {
    library.Tried = true;
    TFileName const path = library.Path.IsEmpty()
                               ? TFileName::CreateApplicationRelative("System\\Wmf.dll")
                               : library.Path;
    TString<unsigned short> const& wide = path.GetName();
    library.Module = LoadLibraryW(reinterpret_cast<wchar_t const*>(wide.c_str()));
    if (library.Module != nullptr) {
      library.Init = reinterpret_cast<TWmfInit>(
          reinterpret_cast<void*>(GetProcAddress(library.Module, "WMF_Init")));
      library.Write = reinterpret_cast<TWmfWrite>(
          reinterpret_cast<void*>(GetProcAddress(library.Module, "WMF_Write")));
      library.End = reinterpret_cast<TWmfEnd>(
          reinterpret_cast<void*>(GetProcAddress(library.Module, "WMF_End")));
    }
  }
  return library.Module != nullptr && library.Init != nullptr;
}

TString<unsigned short> Limited(TString<unsigned short> const& text) {
  if (text.GetLength() <= kMostTextCharacters)
    return text;
  TString<unsigned short> out;
  for (unsigned long i = 0; i < kMostTextCharacters; ++i)
    out += text.c_str()[i];
  return out;
}

// Takes each byte as the character of the same number. The unsigned step matters: 0xE9 becomes
// 0x00E9, where a signed char would extend to 0xFFE9.
TString<unsigned short> Widen(TString<char> const& text) {
  TString<unsigned short> out;
  for (unsigned long i = 0; i < text.GetLength() && i < kMostTextCharacters; ++i)
    out += static_cast<unsigned short>(static_cast<unsigned char>(text.c_str()[i]));
  return out;
}

// The reverse of Widen for characters below 256; others become '?', so such a character in a title
// does not survive the options file.
TString<char> Narrow(TString<unsigned short> const& text) {
  TString<char> out;
  for (unsigned long i = 0; i < text.GetLength(); ++i) {
    unsigned short const c = text.c_str()[i];
    out += static_cast<char>(c < 256 ? c : '?');
  }
  return out;
}

void Warn(int position) {
  WarnAudioUser(ProgramText(position));
}

} // namespace

// Bit rate, sample rate and channels: stereo rows first, then mono, each group by falling bit
// rate. LoadWmaOptions accepts only a combination found here.
TWmaEncodingType const kWmaEncodingTypes[30] = {
    {160000, 44100, 2}, {128000, 44100, 2}, {96000, 44100, 2}, {80000, 44100, 2}, {64000, 44100, 2},
    {64000, 32000, 2},  {48000, 44100, 2},  {48000, 32000, 2}, {44000, 32000, 2}, {40000, 32000, 2},
    {36000, 32000, 2},  {32000, 32000, 2},  {32000, 22050, 2}, {22000, 32000, 2}, {22000, 22050, 2},
    {20000, 22050, 2},  {20000, 16000, 2},  {16000, 16000, 2}, {12000, 8000, 2},  {32000, 44100, 1},
    {32000, 32000, 1},  {20000, 32000, 1},  {20000, 22050, 1}, {16000, 22050, 1}, {16000, 16000, 1},
    {12000, 16000, 1},  {10000, 16000, 1},  {10000, 11050, 1}, {8000, 11050, 1},  {8000, 8000, 1}};

// ---------------------------------------------------------------------------
// Options.

TWmaEncodingOptions::TWmaEncodingOptions() : TWaveFileEncodingOptions(nullptr) {
  // The marker is a local, so Format gets a clone that outlives it.
  WAVEFORMATEX const marker = MarkerFormat();
  Format = CloneWaveFormat(&marker);
}

TWmaEncodingOptions::TWmaEncodingOptions(TWmaEncodingOptions const& other)
    : TWaveFileEncodingOptions(other), Title(other.Title), Author(other.Author),
      Copyright(other.Copyright), Description(other.Description), BitRate(other.BitRate),
      SampleRate(other.SampleRate), Channels(other.Channels), Drm(other.Drm) {}

// Format is not assigned: the object keeps the one it was built with.
TWmaEncodingOptions& TWmaEncodingOptions::operator=(TWmaEncodingOptions const& other) {
  Title = other.Title;
  Author = other.Author;
  Copyright = other.Copyright;
  Description = other.Description;
  BitRate = other.BitRate;
  SampleRate = other.SampleRate;
  Channels = other.Channels;
  Drm = other.Drm;
  return *this;
}

TWmaEncodingOptions::~TWmaEncodingOptions() = default;

// For 160000, 44100 and 2 the text is "160 kbps, 44100 Hz, " followed by the program's word for
// stereo.
TString<char> TWmaEncodingOptions::GetDescription() const {
  char text[64];
  std::snprintf(text, sizeof text, "%d kbps, %d Hz, ", static_cast<int>(BitRate / 1000),
                static_cast<int>(SampleRate));
  TString<char> out(text);
  out += ProgramText(Channels > 1 ? kTextStereo : kTextMono);
  return out;
}

// Handed out by reference for editing. Whoever changes them must also set WmaDefaultsChanged, or
// SaveOptionsEntry writes nothing.
TWmaEncodingOptions& WmaDefaults() {
  static TWmaEncodingOptions defaults;
  return defaults;
}

bool& WmaDefaultsChanged() {
  static bool changed = false;
  return changed;
}

// A missing file, another type name or no "cfg" section leaves the options untouched.
void LoadWmaOptions(TFileName const& file, TWmaEncodingOptions& options) {
  if (!TFile::Exist(file, TFile::T_File))
    return;
  try {
    TTaggedInputStream in(true, file, true);
    if (std::strcmp(in.TypeName.c_str(), kOptionsType) != 0 || !in.MoveDown("cfg"))
      return;
    // Only what an encoding type can hold is taken.
    int const bitRate = in.GetValue(static_cast<int>(options.BitRate), "bra");
    int const sampleRate = in.GetValue(static_cast<int>(options.SampleRate), "sra");
    int const channels = in.GetValue(static_cast<int>(options.Channels), "nch");
    // The three values are taken together or not at all: 160000 with 32000 Hz stereo matches no
    // row, so the former three stay.
    for (TWmaEncodingType const& type : kWmaEncodingTypes)
      if (type.BitRate == bitRate && type.SampleRate == sampleRate && type.Channels == channels) {
        options.BitRate = bitRate;
        options.SampleRate = sampleRate;
        options.Channels = channels;
      }
    options.Drm = in.GetValue(options.Drm != 0, "drm") ? 1 : 0;
    options.Title = Widen(in.GetValue(Narrow(options.Title).c_str(), "tit"));
    options.Author = Widen(in.GetValue(Narrow(options.Author).c_str(), "aut"));
    options.Copyright = Widen(in.GetValue(Narrow(options.Copyright).c_str(), "cop"));
    options.Description = Widen(in.GetValue(Narrow(options.Description).c_str(), "des"));
  } catch (AException const&) {
    // A damaged file costs only the defaults.
  }
}

// The type name and tags must match those LoadWmaOptions reads. A failure to write raises, which
// SaveOptionsEntry relies on.
void SaveWmaOptions(TFileName const& file, TWmaEncodingOptions const& options) {
  TTaggedOutputStream out(true, kOptionsType);
  out.MoveDown("cfg");
  out.SetValue(static_cast<int>(options.BitRate), "bra");
  out.SetValue(static_cast<int>(options.SampleRate), "sra");
  out.SetValue(static_cast<int>(options.Channels), "nch");
  out.SetValue(options.Drm != 0, "drm");
  out.SetValue(Narrow(Limited(options.Title)).c_str(), "tit");
  out.SetValue(Narrow(Limited(options.Author)).c_str(), "aut");
  out.SetValue(Narrow(Limited(options.Copyright)).c_str(), "cop");
  out.SetValue(Narrow(Limited(options.Description)).c_str(), "des");
  out.MoveUp();
  TFile::EnsurePath(file.GetPath(), true);
  out.SaveAs(file, true, false);
}

namespace {
// A name without a drive is taken relative to the program's folder, not the current directory.
TFileName OptionsFile(TFileName const& file) {
  return file.ContainsDrive() ? file : TFileName::CreateApplicationRelative(file.GetName());
}
void LoadOptionsEntry(TFileName& file, char const*, void*) {
  LoadWmaOptions(OptionsFile(file), WmaDefaults());
}
void SaveOptionsEntry(TFileName& file, char const*, void*) {
  if (!WmaDefaultsChanged())
    return;
  try {
    SaveWmaOptions(OptionsFile(file), WmaDefaults());
    // Cleared only after the write succeeded, so after a failure the next call tries again.
    WmaDefaultsChanged() = false;
  } catch (AException const&) {
    // The defaults stay in force for this run; the file keeps the last ones.
  }
}
// Constructed at program start to tie both callbacks to the file. The defaults are a function's
// static, so they exist whenever a callback first asks for them.
TAutoConfig const g_optionsEntry(LoadOptionsEntry, SaveOptionsEntry, "system\\WmfEncOptions.dat",
                                 kOptionsType, 0, nullptr);
} // namespace

// ---------------------------------------------------------------------------
// The library and the encoder.

void SetWmaLibraryPath(TFileName const& path) {
  // Freeing first also resets Tried, so the next Open loads from the new path instead of keeping
  // the old module.
  FreeWmaEncoderLibrary();
  Library().Path = path;
}

// Call it with no encoder open: the entry points become null, after which a running encoder's
// Write fails and its End no longer reaches the library.
void FreeWmaEncoderLibrary() {
  TLibrary& library = Library();
  if (library.Module != nullptr)
    FreeLibrary(library.Module);
  // Resetting the record drops the pointers into the unloaded module but would clear the path as
  // well, so that is carried over.
  TFileName const path = library.Path;
  library = TLibrary();
  library.Path = path;
}

TWmaFileEncoder::TWmaFileEncoder(TWmaEncodingOptions const& options, TFileName const& target,
                                 TSamplePattern const& source)
    : Options(options), Target(target), Source(source) {}

// Covers an encoder left by an exception: it ends as a failure, which deletes the partial file.
TWmaFileEncoder::~TWmaFileEncoder() {
  if (Handle != 0 && !Ended)
    End(false);
}

// A library that cannot be loaded gives false without a message. Otherwise the handle alone
// decides the answer; the error code only chooses the warning.
bool TWmaFileEncoder::Open() {
  if (!LoadLibraryOnce())
    return false;
  TWmfParameters parameters{};
  parameters.SourceChannels = Source.GetChannelCount();
  parameters.SourceRate = Source.SampleRate;
  parameters.Title = Options.Title.c_str();
  parameters.Author = Options.Author.c_str();
  parameters.Copyright = Options.Copyright.c_str();
  parameters.Description = Options.Description.c_str();
  parameters.BitRate = Options.BitRate;
  parameters.SampleRate = Options.SampleRate;
  parameters.Channels = Options.Channels;
  parameters.Drm = Options.Drm;
  std::int32_t variable = 0;
  std::int32_t error = 0;
  Handle = Library().Init(Target.GetName().c_str(), &variable, &parameters, &error);
  if (error == 1000) {
    Warn(kTextWmaInitFailed);
  } else if (error == 1001) {
    Warn(kTextWmaInitRefused);
  } else if (error != 0) {
    char code[32];
    std::snprintf(code, sizeof code, "%ld", static_cast<long>(error));
    TString<char> text;
    bool placed = false;
    // The number is placed by hand, so the program text never serves as a printf format. Only the
    // first %d or %s is replaced, and the extra step skips its letter.
    for (char const* p = ProgramText(kTextWmaInitError); *p; ++p) {
      if (!placed && p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
        text += code;
        placed = true;
        ++p;
      } else {
        text += *p;
      }
    }
    WarnAudioUser(text.c_str());
  }
  return Handle != 0;
}

bool TWmaFileEncoder::Write(float const* const* channels, long frames) {
  if (Library().Write == nullptr || Handle == 0)
    return false;
  int const count = Source.GetChannelCount() == 2 ? 2 : 1;
  std::size_t const bytes = std::size_t(count) * std::size_t(frames) * 2;
  // The buffer only grows, so a shorter last block reuses it; the library is therefore given the
  // byte count, not the buffer's size.
  if (Pcm.size() < bytes)
    Pcm.resize(bytes);
  ConvertSamplesFromFloat(channels, 0, count, frames, Pcm.data(), 0, kSfInt16LE);
  if (!Library().Write(Handle, Pcm.data(), static_cast<std::int32_t>(bytes))) {
    Warn(kTextWmaWriteFailed);
    return false;
  }
  return true;
}

// Success tells whether the writing before went well. A failed or cancelled export deletes the
// target without another warning here; a repeated call does nothing and answers true.
bool TWmaFileEncoder::End(bool success) {
  if (Ended)
    return true;
  Ended = true;
  bool answer = true;
  if (Library().End != nullptr && Handle != 0)
    answer = Library().End(Handle) != 0;
  if (!answer && success)
    Warn(kTextWmaWriteFailed);
  if (!answer || !success)
    TFile::Delete(Target, false, true);
  return answer;
}

bool ExportWma(TWave& wave, TFileName const& name, TWmaEncodingOptions const& options,
               TSaveProgress progress, void* progressData) {
  // The library writes beside the target, which is replaced only by a
  // whole file.
  TFileName const written = WriteNameBeside(name);
  bool ok = false;
  try {
    TWmaFileEncoder encoder(options, written, wave);
    if (!encoder.Open())
      return false;
    int const channels = wave.GetChannelCount() == 2 ? 2 : 1;
    std::int64_t const length = wave.GetLength();
    // The mask has one bit per channel: 3 takes both, 1 the first alone.
    TSampleCollector collector(wave, channels == 2 ? 3u : 1u, kSfFloat32LE);
    collector.AddRange(0, length);
    std::vector<std::vector<float>> blocks(2, std::vector<float>(kExportBlockFrames));
    float* pointers[2] = {blocks[0].data(), blocks[1].data()};
    std::unique_ptr<TAudioProgress> bar;
    // The bar exists exactly when there is no callback, which is what the loop's choice between
    // them relies on.
    if (progress == nullptr)
      bar = std::make_unique<TAudioProgress>(length, kTextAcmEncoding);
    // An empty document skips the loop and still ends as a success.
    ok = true;
    std::int64_t done = 0;
    for (long got; ok && (got = collector.ReadOrThrow(pointers, kExportBlockFrames)) > 0;) {
      ok = encoder.Write(pointers, got);
      done += got;
      if (ok)
        ok = progress != nullptr
                 ? progress(length > 0 ? double(done) / double(length) : 1.0, progressData)
                 : bar->Notify(done);
    }
    // End stands first so that it runs after a failure or a cancel too; "&& ok" then keeps that
    // failure even when the library closed the file properly.
    ok = encoder.End(ok) && ok;
  } catch (AException const& error) {
    WarnAudioUser(error.why().IsEmpty() ? ProgramText(kTextWmaWriteFailed) : error.why().c_str());
    ok = false;
  }
  // The encoder went out of scope with the try block, so it has already been ended when the file
  // is deleted.
  if (!ok) {
    TFile::Delete(written, false, true);
    return false;
  }
  try {
    // A failure here raises with the target's names unchanged, so only the new file has to be
    // removed.
    PutWrittenInPlace(written, name);
  } catch (AException const& error) {
    TFile::Delete(written, false, true);
    WarnSaveFailure(error, kTextWriterFailed);
    return false;
  }
  return true;
}
