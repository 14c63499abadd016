// What the document/view shell asks a wave when it saves: filters, captions,
// the offered title, name checks and the save question. A wave over two
// files (one a channel) is saved as two files, index 1 the left and 2 the
// right.
#include "foundation/files/TFileNameFilter.h"
#include "framework/dialogs/MessageBoxes.h"
#include "program/audio/document/TWave.h"
#include "program/audio/document/WaveSaveOptions.h"
#include "program/audio/format/FormatPlugins.h"
#include "program/audio/format/TAudioFile.h"
#include "program/audio/format/TAudioFileFormat.h"
#include "program/shell/LocalizedTexts.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Entries marked %s go through FormatText with one value; the others are shown or appended as they
// are.
enum ESavingNameText : int {
  kTextSaveAskUnchangedAudio = 2454, // %s the document
  kTextSaveAskChangedAudio = 2455,   // %s the document
  kTextSaveLeftAs = 2456,
  kTextSaveRightAs = 2457,
  kTextSaveDocumentAs = 2458, // %s the document's title
  kTextSaveChannelClash = 2459,
  kTextUntitledFile = 2460,
  kTextCompressedSuffix = 2461,
  kTextBuildingSuffix = 2462,
};

// The returned string is built while the converted temporary still exists, so no pointer into it
// outlives the call.
std::string Narrow(TString<unsigned short> const& text) {
  return text.to_astr().c_str();
}

// Ends with a 0 so that data() can be passed as a C string; empty text gives just that 0.
std::vector<unsigned short> Wide(std::string const& text) {
  std::vector<unsigned short> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// The cast to unsigned char matters: tolower is undefined for the negative values a plain char can
// hold.
std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The program text is the format string, so it may hold no placeholder besides one %s. Results
// beyond 1023 characters are cut.
std::string FormatText(int entry, std::string const& value) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, ProgramText(entry), value.c_str());
  return buffer;
}

// A dot counts only if no folder separator follows it: "song.WAV" gives "WAV", while "a.b\c" gives
// nothing. The case is kept.
std::string ExtensionOf(std::string const& title) {
  std::size_t const dot = title.rfind('.');
  if (dot == std::string::npos || title.find_first_of("\\/", dot) != std::string::npos)
    return std::string();
  return title.substr(dot + 1);
}

// Replaces what follows the last dot or adds an extension: "take.aif" and "take" both become
// "take.mp3". Separators are not looked for, so pass a title and not a path.
std::string ChangeExtension(std::string const& title, char const* extension) {
  std::size_t const dot = title.rfind('.');
  return (dot == std::string::npos ? title : title.substr(0, dot)) + "." + extension;
}

// A negative result means no filter has the extension, and callers then fall back to wav.
int FilterOf(TFileNameFilterSet const& set, std::string const& extension) {
  if (extension.empty())
    return -1;
  std::vector<unsigned short> const wide = Wide(Lower(extension));
  return set.FindExtension(wide.data(), nullptr);
}

// The wave-format tag an encoder's options write, or 0.
int EncoderTag(TFileWritingOptions const* options) {
  auto const* encoding = dynamic_cast<TWaveFileEncodingOptions const*>(options);
  return encoding != nullptr && encoding->Format != nullptr ? encoding->Format->wFormatTag : 0;
}

// Compares names without regard to case, as Windows file names do.
bool SameName(TFileName const& a, TFileName const& b) {
  return Lower(Narrow(a.GetName())) == Lower(Narrow(b.GetName()));
}

// A filter without patterns counts as accepting any type, just like one with "*" or "*.*" among
// its patterns.
bool IsAnyTypeFilter(TFileNameFilter const& filter) {
  int const count = filter.GetNumPatterns();
  for (int i = 0; i < count; ++i) {
    std::string const pattern = Narrow(filter.GetPattern(i));
    if (pattern == "*.*" || pattern == "*")
      return true;
  }
  return count == 0;
}

// Joins the patterns in the form EnsureAllowedExtension is given below, such as "*.aif;*.aiff".
std::string PatternList(TFileNameFilter const& filter) {
  std::string list;
  for (int i = 0; i < filter.GetNumPatterns(); ++i) {
    if (!list.empty())
      list += ";";
    list += Narrow(filter.GetPattern(i));
  }
  return list;
}

// Compares whole entries between the separators, so "wav" does not match "wave". Only the list is
// lowered; the extension must already be in lower case.
bool ListHas(char const* list, std::string const& extension) {
  std::string const text = Lower(list);
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("|;", pos);
    if (end == std::string::npos)
      end = text.size();
    if (text.compare(pos, end - pos, extension) == 0)
      return true;
    pos = end + 1;
  }
  return false;
}

// The type a typed extension names: the plug-ins' extensions, then the
// built-in ones (with AIFF's long forms, which the AIFF filter offers too).
int TypeOfExtension(std::string const& typed) {
  std::string const extension = Lower(typed);
  if (extension.empty())
    return kTypeUnknown;
  // Plug-ins that cannot write are passed over. The first match wins, so a plug-in takes
  // precedence over a built-in type with the same extension.
  for (int i = 0; TFileInputOutputPlugin const* p = PluginAt(i); ++i)
    if ((p->Descriptor.Flags & kPluginWritable) && ListHas(p->Descriptor.Extensions, extension))
      return p->Descriptor.TypeCode;
  if (extension == "aiff" || extension == "aifc")
    return kTypeAiff;
  std::vector<unsigned short> const wide = Wide(extension);
  return TypeCodeFromExtension(wide.data(), true);
}

// Plug-in names are tried first, then the built-in ones. Any other name, "wav" among them, means a
// wave file.
int TypeOfFilter(TFileNameFilter const& filter) {
  std::string const name = Lower(filter.GetIntName().c_str());
  if (TFileInputOutputPlugin const* plugin = FindPluginByName(name.c_str()))
    return plugin->Descriptor.TypeCode;
  if (name == "aiff")
    return kTypeAiff;
  if (name == "au")
    return kTypeAu;
  if (name == "raw")
    return kTypeRaw;
  return kTypeWave;
}

} // namespace

// The wave counts as unchanged only if both channels' lists equal those last saved; a difference
// in one is enough for the other question.
TString<char> TWave::GetSaveQueryMessage() const {
  bool const unchanged = AreVirtualFilesEqual(ChannelList[0], SavedChannels[0]) &&
                         AreVirtualFilesEqual(ChannelList[1], SavedChannels[1]);
  std::string const name = GetDecoratedName(13).c_str();
  return TString<char>(
      FormatText(unchanged ? kTextSaveAskUnchangedAudio : kTextSaveAskChangedAudio, name).c_str());
}

TString<char> TWave::GetFileSelectorCaptionForSaveAs(int index) const {
  if (index == 1)
    return TString<char>(ProgramText(kTextSaveLeftAs));
  if (index == 2)
    return TString<char>(ProgramText(kTextSaveRightAs));
  return TString<char>(
      FormatText(kTextSaveDocumentAs, TDocument::GetTitle(true, false).c_str()).c_str());
}

// Picks the filter by the title's extension. An empty title, or an extension no filter has,
// selects the wav filter.
int TWave::GetFileSaveFilterIndex(TFileNameFilterSet const& set, TString<char> const& title,
                                  ESaveMode, TFileWritingOptions const*) {
  int const wave = set.FindFilterIndexFromIntName("wav");
  if (title.IsEmpty())
    return wave;
  int const found = FilterOf(set, ExtensionOf(title.c_str()));
  return found >= 0 ? found : wave;
}

// Index 0 offers the document's own name, 1 and 2 those of the channel files. An empty title is
// returned when there is no name to offer, as for index 0 of a two-file wave or a file with "$$$"
// in its name.
TString<char> TWave::GetFileTitleForSaving(ESaveMode mode, TFileNameFilterSet const& set,
                                           TFileWritingOptions const* options, int index) const {
  TFileName name;
  if (index <= 0) {
    if (FileCount < 2)
      name = TDocument::GetFileName(0);
  } else if (FileCount == 2 && index <= 2 && Files[index - 1] != nullptr) {
    TFileName const data = Files[index - 1]->GetFileName();
    if (Narrow(data.GetName()).find("$$$") == std::string::npos)
      name = data;
  }
  std::string title = Narrow(name.GetTitle(true));
  if (title.empty())
    return TString<char>();
  if (static_cast<int>(mode) == kSaveEncoded) {
    switch (EncoderTag(options)) {
    case 0x50:
      title = ChangeExtension(title, "mp2");
      break;
    case 0x55:
      title = ChangeExtension(title, "mp3");
      break;
    case 0x24:
      title = ChangeExtension(title, "wma");
      break;
    default:
      break;
    }
  }
  // Checked after the encoder's extension is set, so that too must be known to the filters:
  // "take.mp3" without a matching filter is offered as "take.wav".
  if (FilterOf(set, ExtensionOf(title)) < 0)
    title = ChangeExtension(title, "wav");
  return TString<char>(title.c_str());
}

// Completes the name's extension, works out the file type and refuses clashing names.
// ChosenSaveType holds a type only after a true return; each refusal leaves it unknown.
bool TWave::AdjustFileNameForSaving(TFileName& name, ESaveMode mode, TFileNameFilter const& filter,
                                    int index) {
  ChosenSaveType = kTypeUnknown;
  int type = kTypeUnknown;
  if (IsAnyTypeFilter(filter)) {
    // With an any-type filter the typed extension decides. If it names no type, the name is held
    // to .wav.
    type = TypeOfExtension(Narrow(name.GetName().GetExtension()));
    if (type == kTypeUnknown) {
      EnsureAllowedExtension(name, "*.wav");
      type = kTypeWave;
    }
  } else {
    EnsureAllowedExtension(name, PatternList(filter).c_str());
    type = TypeOfFilter(filter);
  }
  // A converted save may not go onto a file this wave is attached to.
  if (static_cast<int>(mode) == kSaveConverted && IsAttachedTo(name)) {
    AlertNameAlreadyUsed();
    return false;
  }
  ChosenSaveType = type;
  if (index <= 0)
    return true;
  if (FileCount == 2) {
    if (index <= 2) {
      // The channel files must differ, so saving the left is checked against the right's current
      // name and the other way round.
      TAudioFile const* const other = Files[index == 1 ? 1 : 0];
      if (other != nullptr && SameName(name, other->GetFileName())) {
        ChosenSaveType = kTypeUnknown;
        StopMessage(ProgramText(kTextSaveChannelClash));
        return false;
      }
    }
    return true;
  }
  // A wave not held in two files is being split by channel here, and neither part may take the
  // name of the document itself.
  if (SameName(name, TDocument::GetFileName(0))) {
    ChosenSaveType = kTypeUnknown;
    AlertNameAlreadyUsed();
    return false;
  }
  return true;
}

// With two files a name is new only if neither has it; a missing file is skipped.
bool TWave::IsNewFileName(TFileName const& name) const {
  if (FileCount < 2)
    return TDocument::IsNewFileName(name);
  for (TAudioFile const* file : Files)
    if (file != nullptr && SameName(name, file->GetFileName()))
      return false;
  return true;
}

bool TWave::HasCompressedFormat() const {
  return WaveFormat != nullptr;
}

// A two-file wave shows both names, as in "left.wav | right.wav", and an unnamed part shows the
// untitled text with a number counted from 1. Compressed and instance suffixes appear only for
// other waves.
TString<char> TWave::GetTitle(bool withExtension, bool markChanged) const {
  std::string title;
  if (FileCount == 2) {
    for (int i = 0; i < 2; ++i) {
      if (i == 1)
        title += " | ";
      TFileName const data = Files[i] != nullptr ? Files[i]->GetFileName() : TFileName();
      if (data.GetName().GetLength() == 0) {
        title += ProgramText(kTextUntitledFile);
        title += std::to_string(GetUntitledIndex() + 1);
      } else {
        title += Narrow(data.GetTitle(withExtension));
      }
    }
  } else {
    // The base title is asked for without its change mark because the mark is added below, after
    // the suffixes and for both kinds of wave.
    title = TDocument::GetTitle(withExtension, false).c_str();
    if (HasCompressedFormat())
      title += ProgramText(kTextCompressedSuffix);
    if (!GetInstanceText().IsEmpty()) {
      title += " (#";
      title += GetInstanceText().c_str();
      title += ")";
    }
  }
  if (markChanged && IsChanged())
    title += " *";
  if (DocumentState == 2)
    title += ProgramText(kTextBuildingSuffix);
  return TString<char>(title.c_str());
}

void TWave::ComplementSelectSaveFile(TFileSelector&) {
  // The saving's hook for a wave's own options; nothing to add.
}
