/*
 * Turns "key=value" lines into the variables of a label, opens a label with them, and writes such
 * lines in the form it reads. The parser cuts the text into lines; each line sets its variable at
 * once and also leaves its numbers in a parse state. Track positions are computed only after the
 * last line, because each one depends on the pauses and lengths of the tracks before it. Opening a
 * label works on a copy of the given variable set, and the template name that the parser returns
 * decides between opening that template and asking the user.
 */
#include "program/label/CdDescription.h"

#include "foundation/files/TFileName.h"
#include "framework/docview/TDocManager.h"
#include "program/label/TLabelDocument.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using TText = TString<unsigned short>;

constexpr int kAudioInPauseText = 2121;
// Stands both for a bracket number that was not given and for the variable that belongs to no
// track.
constexpr int kNone = -1;
// Numbers from outside stop growing here: any larger track or index lies
// outside the working ranges anyway.
constexpr long kNumberCap = 1000000000L;

enum : int {
  kTrackCommentId = 15,
  kPauseId = 17,
  kTrackStartPauseId = 18,
  kTrackStartAudioId = 19,
  kIsrcId = 20,
  kCdTimeId = 23,
  kCdTimeAllId = 24,
  kIndexTimeA0Id = 30,
  kIndexTimeA1Id = 31,
  kIndexTimeR0Id = 32,
  kCdTitleId = 50,
  kFileCountId = 52,
  kFileName1Id = 56,
  kFileName2Id = 57,
  kFileName3Id = 58,
  kCdTextTitleTId = 37,
  kCdTextTitleId = 43,
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// A text of blanks alone gives an empty string: begin runs to the end and the second loop stops at
// begin.
std::string Trim(std::string const& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) {
    ++begin;
  }
  while (end > begin && IsBlank(text[end - 1])) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// Leading decimal digits; none give 0.
long LeadingNumber(std::string const& text) {
  long value = 0;
  for (char c : text) {
    // The first other character ends the number, a sign included: "12:30" gives 12 and "-5" gives
    // 0.
    if (c < '0' || c > '9') {
      break;
    }
    value = std::min(kNumberCap, value * 10 + (c - '0'));
  }
  return value;
}

// Case does not matter, so "tracktitle" matches "TrackTitle"; the whole name must match, which
// keeps "CdTextTitle" apart from "CdTextTitleT".
bool SameKey(std::string const& a, char const* b) {
  return lstrcmpiA(a.c_str(), b) == 0;
}

// "Key", "Key(n)" or "Key(n)(m)": the name and the numbers (kNone for none).
void SplitKey(std::string const& key, std::string& name, int& n, int& m) {
  std::size_t const open = key.find('(');
  // Without a bracket open is npos and the whole key becomes the name.
  name = Trim(key.substr(0, open));
  n = m = kNone;
  std::size_t at = open;
  for (int* number : {&n, &m}) {
    // The second bracket must follow the first one's end directly: "IndexTime(2)(5)" gives 2 and
    // 5, but "IndexTime(2) (5)" leaves m at kNone.
    if (at == std::string::npos || at >= key.size() || key[at] != '(') {
      break;
    }
    std::size_t const close = key.find(')', at);
    // When the closing bracket is missing, the rest of the key is taken as the number's text and
    // the search ends there.
    std::string const inside =
        key.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    // Empty brackets count as no number, while brackets with other text give 0, so "Pause()" means
    // the template itself and "Pause(x)" track 0.
    if (!Trim(inside).empty()) {
      *number = static_cast<int>(LeadingNumber(Trim(inside)));
    }
    at = close == std::string::npos ? close : close + 1;
  }
}

TText Wide(std::string const& text) {
  return TText(text.c_str());
}

std::string FileBaseName(std::string const& path) {
  // The colon is a separator too, so "C:live.cue" gives "live.cue".
  std::size_t const slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the lines leave behind for the steps after the last line. The arrays start at zero, which
// for an index time means that none was given. The totals are 64 bits wide because three lengths
// of 1000000000 already exceed a 32-bit long.
struct TParseState {
  long Pause[kCdDescriptionTracks] = {};
  long Length[kCdDescriptionTracks] = {};
  long IndexTime[kCdDescriptionTracks][kCdDescriptionIndexes] = {};
  int TrackLines = 0;
  long long TotalLength = 0;
  long long TotalWithPauses = 0;
  std::vector<std::string> RootFiles;
  std::string Template;
  int CdType = kMixedCd;
};

// Guards the arrays of TParseState, which are indexed by the number in the brackets as it stands,
// counted from 0.
bool TrackInRange(int n) {
  return n >= 0 && n < kCdDescriptionTracks;
}

bool IndexInRange(int m) {
  return m >= 0 && m < kCdDescriptionIndexes;
}

// The per-track keys that take a text: their variable for track n, or the
// template itself without a number.
struct TTextKey {
  char const* Key;
  int FixedId;
};
TTextKey const kTrackTextKeys[] = {
    {"TrackTitle", kTrackTitleId},     {"TrackComment", kTrackCommentId}, {"ISRC", kIsrcId},
    {"CdTextTitleT", kCdTextTitleTId}, {"CdTextPerformerT", 38},          {"CdTextSongWriterT", 39},
    {"CdTextComposerT", 40},           {"CdTextArrangerT", 41},           {"CdTextMessT", 42}};
// These keys have one variable for the whole disc: a bracket number is checked for its range and
// then ignored.
TTextKey const kPlainTextKeys[] = {{"CdTitle", kCdTitleId}, {"CdTextTitle", kCdTextTitleId},
                                   {"CdTextPerformer", 44}, {"CdTextSongWriter", 45},
                                   {"CdTextComposer", 46},  {"CdTextArranger", 47},
                                   {"CdTextMess", 48}};

void ApplyLine(TUserVariableSet& set, TParseState& state, std::string const& line) {
  // The first equals sign divides the line, so a value may contain further ones.
  std::size_t const equals = line.find('=');
  if (equals == std::string::npos || equals == 0) {
    return;
  }
  std::string const value = Trim(line.substr(equals + 1));
  // An empty value does not clear anything; the variable keeps what the copied set had.
  if (value.empty()) {
    return;
  }
  std::string name;
  int n = kNone;
  int m = kNone;
  SplitKey(Trim(line.substr(0, equals)), name, n, m);
  // A number that is given must lie in the working range.
  if ((n != kNone && !TrackInRange(n)) || (m != kNone && !IndexInRange(m))) {
    return;
  }
  long const number = LeadingNumber(value);
  for (TTextKey const& key : kTrackTextKeys) {
    if (SameKey(name, key.Key)) {
      set.SetVariable(key.FixedId, n, Wide(value).c_str(), 0.0);
      return;
    }
  }
  for (TTextKey const& key : kPlainTextKeys) {
    if (SameKey(name, key.Key)) {
      set.SetVariable(key.FixedId, kNone, Wide(value).c_str(), 0.0);
      return;
    }
  }
  if (SameKey(name, "TrackLength")) {
    // A length without a track number sets only the template's variable and stays out of the
    // totals and the track count.
    if (n == kNone) {
      set.SetVariable(kTrackLengthId, kNone, nullptr, static_cast<double>(number));
      return;
    }
    state.Length[n] = number;
    set.SetVariable(kTrackLengthId, n, nullptr, static_cast<double>(number));
    state.TotalLength += number;
    state.TotalWithPauses += number;
    ++state.TrackLines;
  } else if (SameKey(name, "Pause")) {
    if (n == kNone) {
      set.SetVariable(kPauseId, kNone, nullptr, static_cast<double>(number));
      return;
    }
    state.Pause[n] = number;
    set.SetVariable(kPauseId, n, nullptr, static_cast<double>(number));
    // A pause counts only in the second total: one track of length 1000 with a pause of 150 gives
    // 1000 and 1150.
    state.TotalWithPauses += number;
  } else if (SameKey(name, "IndexTime")) {
    if (n == kNone || m == kNone) {
      return;
    }
    state.IndexTime[n][m] = number;
    set.SetVariable(kLastIndexTimeId, n, nullptr, static_cast<double>(number), m);
  } else if (SameKey(name, "IndexName")) {
    if (n == kNone || m == kNone) {
      return;
    }
    set.SetVariable(kIndexNameId, n, Wide(value).c_str(), 0.0, m);
  } else if (SameKey(name, "EAN")) {
    set.SetVariable(kUpcEanId, kNone, Wide(value).c_str(), 0.0);
  } else if (SameKey(name, "AudioInPause")) {
    // The value is not stored: a line with any value that is not empty sets the program's own
    // text.
    set.SetVariable(kAudioInPauseId, kNone, TText(ProgramText(kAudioInPauseText)).c_str(), 0.0);
  } else if (SameKey(name, "RootContents")) {
    // Entries past kMaxRootContents are dropped, in the order of arrival, before the list is
    // sorted.
    if (static_cast<int>(state.RootFiles.size()) < kMaxRootContents) {
      state.RootFiles.push_back(value);
    }
  } else if (SameKey(name, "NumFiles")) {
    set.SetVariable(kFileCountId, kNone, Wide(value).c_str(), static_cast<double>(number));
  } else if (SameKey(name, "Type")) {
    // Unlike the keys, these values are compared with their case; anything but "Audio" and "Data"
    // gives a mixed CD.
    state.CdType = value == "Audio" ? kAudioCd : value == "Data" ? kDataCd : kMixedCd;
  } else if (SameKey(name, "Template")) {
    state.Template = value;
  } else if (SameKey(name, "FileName")) {
    std::string const base = FileBaseName(value);
    // Without a dot the position is npos and the first variable gets the whole base name.
    // "C:\cds\live.cue" gives "live", "live.cue" and the full path.
    std::size_t const dot = base.find_last_of('.');
    set.SetVariable(kFileName1Id, kNone, Wide(base.substr(0, dot)).c_str(), 0.0);
    set.SetVariable(kFileName2Id, kNone, Wide(base).c_str(), 0.0);
    set.SetVariable(kFileName3Id, kNone, Wide(value).c_str(), 0.0);
  }
}

void ComputeTracks(TUserVariableSet& set, TParseState const& state) {
  // The number of TrackLength lines is taken as the number of tracks, and tracks 0 to count - 1
  // are used; the sender must therefore number them from 0 without gaps. At most 99 are computed.
  int const count = std::min(state.TrackLines, kCdDescriptionTracks - 1);
  set.SetVariable(kTrackCountId, kNone, Wide(std::to_string(count)).c_str(),
                  static_cast<double>(count));
  set.SetVariable(kCdTimeId, kNone, nullptr, static_cast<double>(state.TotalLength));
  set.SetVariable(kCdTimeAllId, kNone, nullptr, static_cast<double>(state.TotalWithPauses));
  long long position = 0;
  for (int t = 0; t < count; ++t) {
    // position runs along the disc. With pauses of 150 and a first length of 1000, track 0 has its
    // pause at 0 and its audio at 150, track 1 its pause at 1150 and its audio at 1300.
    set.SetVariable(kTrackStartPauseId, t, nullptr, static_cast<double>(position));
    position += state.Pause[t];
    set.SetVariable(kTrackStartAudioId, t, nullptr, static_cast<double>(position));
    set.SetVariable(kTrackNumberId, t, nullptr, static_cast<double>(t + 1));
    // The first index time of 0 ends the track's list, so indexes after a gap get no computed
    // times.
    for (int x = 0; x < kCdDescriptionIndexes && state.IndexTime[t][x] > 0; ++x) {
      long long const v = state.IndexTime[t][x];
      // The same index from three origins. For v = 500 in a track whose pause is 150 and whose
      // audio starts at 1300, these are 650 from the pause's start, 1800 from the disc's start,
      // and 1650 with this track's pause taken off.
      set.SetVariable(kIndexTimeR0Id, t, nullptr, static_cast<double>(v + state.Pause[t]), x);
      set.SetVariable(kIndexTimeA0Id, t, nullptr, static_cast<double>(position + v), x);
      set.SetVariable(kIndexTimeA1Id, t, nullptr,
                      static_cast<double>(position + v - state.Pause[t]), x);
    }
    position += state.Length[t];
  }
}

} // namespace

TString<char> TUserVariableSet::ParseCdDescription(char const* text, int* cdType) {
  // Comes before the first line is applied, as it would otherwise remove variables that this
  // description has just set.
  RemoveIndexedVariables();
  // The working data is large for a stack frame on a worker's stack.
  auto state = std::make_unique<TParseState>();
  std::string const all = text ? text : "";
  std::size_t at = 0;
  while (at < all.size()) {
    // Either character ends a line; a CR LF pair yields an empty line between the two, which is
    // skipped below.
    std::size_t const end = all.find_first_of("\r\n", at);
    std::string const line =
        Trim(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (!line.empty()) {
      ApplyLine(*this, *state, line);
    }
    if (end == std::string::npos) {
      break;
    }
    at = end + 1;
  }
  if (!state->RootFiles.empty()) {
    // The sender's order is not kept: the names are sorted without regard to case and joined into
    // one text of several lines.
    std::sort(state->RootFiles.begin(), state->RootFiles.end(),
              [](std::string const& a, std::string const& b) {
                return lstrcmpiA(a.c_str(), b.c_str()) < 0;
              });
    std::string joined;
    for (std::size_t i = 0; i < state->RootFiles.size(); ++i) {
      if (i) {
        joined += "\r\n";
      }
      joined += state->RootFiles[i];
    }
    SetVariable(kRootFilesId, kNone, Wide(joined).c_str(), 0.0);
  }
  // Without a numbered TrackLength line neither the track count nor the total times are set.
  if (state->TrackLines > 0) {
    ComputeTracks(*this, *state);
  }
  // Both steps follow the last SetVariable, so that they cover the computed variables too.
  SortCanonical();
  RefreshFormattedValues(-1);
  if (cdType) {
    *cdType = state->CdType;
  }
  return TString<char>(state->Template.c_str());
}

TLabelDocument* OpenLabelFromParameters(TUserVariableSet const& set, char const* text) {
  TUserVariableSet parsed(set);
  int cdType = kMixedCd;
  TString<char> const templateName = parsed.ParseCdDescription(text, &cdType);
  // The answer is null here even though the dialog has been given the parsed variables and the CD
  // type.
  if (templateName.IsEmpty()) {
    RunTemplateDialog(cdType, parsed, true);
    return nullptr;
  }
  // The template is read into an untitled copy, as the templates dialog's
  // OK makes one: the label that opens is new, so a save never overwrites
  // the template.
  TLabelDocument* const source = OpenLabelDocument(TFileName(templateName.c_str()), nullptr, false);
  if (source == nullptr) {
    return nullptr;
  }
  auto* const label = static_cast<TLabelDocument*>(source->CreateCopy(2));
  // The source is needed only for the copy and goes away before the null check, so it is not left
  // behind when the copy fails.
  source->Delete();
  if (label == nullptr) {
    return nullptr;
  }
  // The variables must be in place before the evaluation, and the view is created last, on a label
  // that already has its final texts.
  label->Variables = parsed;
  label->Options.ShowCodes = false;
  label->EvaluateVariables();
  label->SetChanged(true);
  CreateLabelView(*label, nullptr, 0);
  return label;
}

void OpenLabelFromParameterString(TString<unsigned short> const& text) {
  TUserVariableSet const* const global = GetGlobalUserVariables();
  if (global == nullptr) {
    return;
  }
  // The converted string is a temporary that lives until the end of this statement, long enough
  // for the call.
  OpenLabelFromParameters(*global, text.to_astr().c_str());
}

void AppendCdDescriptionNumber(TString<char>& text, char const* key, int n, int m, long number) {
  AppendCdDescriptionText(text, n, m, std::to_string(number).c_str(), key);
}

// Key "IndexTime" with n = 2, m = 5 and value "300" gives "IndexTime(2)(5)=300". Give m only
// together with n: alone it would be written as the first bracket and read back as n.
void AppendCdDescriptionText(TString<char>& text, int n, int m, char const* value,
                             char const* key) {
  if (!text.IsEmpty()) {
    text += "\n";
  }
  text += key;
  if (n >= 0) {
    text += "(";
    text += std::to_string(n).c_str();
    text += ")";
  }
  if (m >= 0) {
    text += "(";
    text += std::to_string(m).c_str();
    text += ")";
  }
  text += "=";
  text += value;
}
