/*
 * Moves a preset's data between the derived class and its files, and keeps the current file and
 * the title in step. Load and Save do all the file work; the last-used, numbered and by-name
 * variants only build a name and choose whether the file is recorded. Both catch the exceptions of
 * the streams and pass them to Warn, so callers of Load see just true or false and callers of Save
 * see nothing. The derived class takes part through RestoreState and WriteState.
 */
#include "program/shell/TPresetObject.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/persistence/TTaggedStream.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"

#include <cstring>

namespace {

TString<unsigned short> Wide(char const* text) {
  return TString<unsigned short>(text);
}

// The kind's type name is compared as stored: byte for byte, with case.
bool IsSameKind(TString<char> const& typeName, TString<char> const& kindName) {
  // The lengths are compared first, so memcmp never reads past the shorter name.
  return typeName.GetLength() == kindName.GetLength() &&
         std::memcmp(typeName.c_str(), kindName.c_str(), kindName.GetLength()) == 0;
}

} // namespace

TPresetObject::TPresetObject(char const* kindName, TFileName const& folder,
                             unsigned short const* extension)
    : PresetFolder(TFileName::CreateApplicationRelative(folder.GetName())),
      Extension(extension && extension[0] ? TString<unsigned short>(extension) : Wide("fpr")),
      KindName(kindName), Title(ProgramText(kTextPresetUntitled)) {}

TPresetObject::TPresetObject() = default;

TPresetObject::TPresetObject(TPresetObject const& other)
    : PresetFolder(other.PresetFolder), Extension(other.Extension), KindName(other.KindName),
      CurrentFile(other.CurrentFile), Title(other.Title) {}

TPresetObject& TPresetObject::operator=(TPresetObject const& other) {
  if (this != &other) {
    PresetFolder = other.PresetFolder;
    Extension = other.Extension;
    KindName = other.KindName;
    CurrentFile = other.CurrentFile;
    Title = other.Title;
    LastLoaded = other.LastLoaded;
  }
  return *this;
}

TPresetObject::~TPresetObject() = default;

void TPresetObject::Warn(AException const& failure) {
  if (ReportFailure(failure, TReportTime::kAfterCurrentMessage)) {
    return;
  }
  // Without a document manager (a tool or a test without the shell) the
  // failure is still told, in the same words.
  auto const* const own = dynamic_cast<TException const*>(&failure);
  TString<char> text = failure.why();
  // An exception of the program's own type can carry a text even when why() is empty; any other
  // kind is shown as why() gives it.
  if (text.IsEmpty() && own) {
    text = own->GetText();
  }
  StopMessage(text.c_str());
}

bool TPresetObject::Load(TFileName const& file, bool record) {
  if (file.IsEmpty() || !TFile::Exist(file, TFile::T_File)) {
    return false;
  }
  try {
    TTaggedInputStream in(true, file);
    // The type name is checked before RestoreState, so a file of another kind leaves the present
    // data untouched.
    if (!IsSameKind(in.TypeName, KindName)) {
      return false;
    }
    RestoreState(in, kLoading, kPresetGroup, 0);
    // Recorded only after the data were read: an exception above skips this, and the former
    // current file and title stay.
    if (record) {
      CurrentFile = file;
      RefreshTitle();
    }
    // The data were just replaced, so a copy kept for comparison no longer fits, recorded or not.
    DiscardFileCopy();
    return true;
  } catch (AException const& failure) {
    Warn(failure);
    return false;
  }
}

void TPresetObject::Save(TFileName const& file, bool hidden, bool record) {
  try {
    // The new file is written in the target folder, which therefore has to exist before SaveAs.
    TFile::EnsurePath(file.GetPath(), true);
    TTaggedOutputStream out(true, KindName.c_str());
    WriteState(out, kSaving, kPresetGroup, 0);
    // The tagged save writes beside the old file and replaces it only when
    // the new one is complete.
    out.SaveAs(file, false, hidden);
    // A failed SaveAs throws past this point, so the current file never names a file that this
    // call did not write.
    if (record) {
      CurrentFile = file;
      RefreshTitle();
    }
  } catch (AException const& failure) {
    Warn(failure);
  }
}

bool TPresetObject::IsModified() {
  return false;
}

void TPresetObject::DiscardFileCopy() {}

void TPresetObject::WriteFileName(TTaggedOutputStream& out, char const* group, int index) const {
  // The visit puts the stream back to its former group at the end of the scope, which is why no
  // MoveUp follows MoveDown.
  TGroupVisit const visit(out);
  out.MoveDown(group, index);
  out.SetValue(CurrentFile.GetName().c_str(), "ofn");
}

bool TPresetObject::ReadFileName(TTaggedInputStream& in, char const* group, int index) {
  TGroupVisit const visit(in);
  if (!in.MoveDown(group, index)) {
    return false;
  }
  // The present name serves as the default, so a group without "ofn" keeps the current file; the
  // existence test below then applies to it too.
  CurrentFile = in.GetValue(CurrentFile.GetName().c_str(), "ofn");
  if (!CurrentFile.IsEmpty() && !TFile::Exist(CurrentFile, TFile::T_File)) {
    CurrentFile = TFileName();
  }
  RefreshTitle();
  return true;
}

void TPresetObject::RefreshTitle() {
  if (CurrentFile.IsEmpty()) {
    Title = ProgramText(kTextPresetUntitled);
  } else {
    Title = TString<char>(CurrentFile.GetTitle(false).c_str());
  }
}

TFileName TPresetObject::FileInFolder(TString<unsigned short> const& title) const {
  TFileName name(PresetFolder);
  name.Append(title.c_str());
  return name;
}

TFileName TPresetObject::GetLastFileName() const {
  // With the extension "fpr" this is "__last__.fpr".
  return FileInFolder(Wide("__last__.") + Extension);
}

TFileName TPresetObject::GetTempFileName(int n) const {
  // Slot 3 with the extension "fpr" gives "__temp__3.fpr".
  return FileInFolder(Wide("__temp__") + TString<unsigned short>(n) + Wide(".") + Extension);
}

TFileName TPresetObject::GetNumberedFileName(int n) const {
  return FileInFolder(Wide("Preset-") + TString<unsigned short>(n));
}

bool TPresetObject::LoadLast() {
  // After one success the file is not read again, so later calls cannot overwrite what the user
  // has changed since. A failed attempt leaves the flag false, and the next call tries again.
  if (!LastLoaded && Load(GetLastFileName(), false)) {
    LastLoaded = true;
  }
  return LastLoaded;
}

void TPresetObject::SaveLast() {
  Save(GetLastFileName(), true, false);
}

void TPresetObject::LoadCurrentFileInto(TPresetObject& other) const {
  // A current file already chosen in other wins and is never replaced here.
  if (!other.CurrentFile.IsEmpty()) {
    return;
  }
  if (!CurrentFile.IsEmpty() && TFile::Exist(CurrentFile, TFile::T_File)) {
    other.Load(CurrentFile, true);
  } else {
    other.CurrentFile = TFileName();
  }
}

bool TPresetObject::LoadByName(char const* name) {
  if (!name || !name[0]) {
    ExclamMessage(ProgramText(kTextPresetNoName));
    return false;
  }
  TString<unsigned short> title(name);
  TString<unsigned short> const ending = Wide(".") + Extension;
  // The ending is added only where it is absent: with "fpr", "A4" becomes "A4.fpr" and "A4.fpr"
  // stays.
  if (!title.EndsWith(ending.c_str(), false)) {
    title = title + ending;
  }
  if (Load(FileInFolder(title), true)) {
    // The last-used file takes the data just loaded, so a later LoadLast in a new object finds
    // this preset.
    SaveLast();
    return true;
  }
  TString<char> text;
  text.Format(ProgramText(kTextPresetLoadFailed), name);
  ExclamMessage(text.c_str());
  return false;
}

void TPresetObject::SaveNumbered(int n) {
  Save(GetNumberedFileName(n), false, true);
}

bool TPresetObject::LoadNumbered(int n) {
  return Load(GetNumberedFileName(n), true);
}
