// The base of every named settings object that the user keeps as a file (page
// layouts, text-variable sets, file-format settings). The derived class owns
// the data and writes and reads it as one group of a tagged tree; this base
// owns everything about the files: the kind's preset folder and extension,
// the type name that marks the kind's files, the current file with its title,
// the hidden last-used and temporary files, and the protocol by which the
// derived class tells whether its data differ from the file they came from.
// Preset files are outside input: a damaged file ends as a warning, never as
// a crash, and a failed save leaves the previous file as it was.
#ifndef PROGRAM_SHELL_TPRESETOBJECT_H
#define PROGRAM_SHELL_TPRESETOBJECT_H

#include "foundation/files/TFileName.h"
#include "foundation/text/TString.h"

class AException;
class TTaggedInputStream;
class TTaggedOutputStream;

class TPresetObject {
public:
  // What Load and Save hand the derived class as the long of RestoreState and
  // WriteState, and the group they name.
  static constexpr long kLoading = 1;
  static constexpr long kSaving = 0;
  static constexpr char const* kPresetGroup = "pre";
  static constexpr char const* kBaseGroup = "bas";
  static constexpr int kTempSlots = 5;

  // A relative folder lies below the program's folder; an empty extension
  // is "fpr".
  TPresetObject(char const* kindName, TFileName const& folder, unsigned short const* extension);
  // Everything empty: a derived copy constructor fills it by assignment.
  TPresetObject();
  // A copy has not loaded the last-used file yet; an assignment copies that too.
  TPresetObject(TPresetObject const& other);
  TPresetObject& operator=(TPresetObject const& other);
  virtual ~TPresetObject();

  // False, silently, for a missing file or one of another kind; false with a
  // warning for a damaged one (the derived data may then be partly read).
  // record makes the file the current file.
  virtual bool Load(TFileName const& file, bool record);
  // Creates missing folders; a failure is shown as a warning and the file
  // that was there stays as it was. hidden gives the file the hidden
  // attribute; record makes it the current file.
  virtual void Save(TFileName const& file, bool hidden, bool record);
  // Whether the data differ from the current file's; the base never does.
  virtual bool IsModified();
  // Forgets the copy of the current file that IsModified compares with.
  virtual void DiscardFileCopy();
  // The derived data as the group (group, index); RestoreState answers
  // whether the group was there.
  virtual bool RestoreState(TTaggedInputStream& in, long context, char const* group, int index) = 0;
  virtual void WriteState(TTaggedOutputStream& out, long context, char const* group,
                          int index) const = 0;

  // The current file's full path as "ofn" in the group, which a derived
  // writer writes first as "bas". The stream's group is kept.
  void WriteFileName(TTaggedOutputStream& out, char const* group, int index) const;
  // False when the group is missing. A stored file that no longer exists
  // is dropped. The stream's group is kept, exceptions included.
  bool ReadFileName(TTaggedInputStream& in, char const* group, int index);
  void RefreshTitle();

  TFileName GetLastFileName() const;
  // n from 0 to kTempSlots - 1.
  TFileName GetTempFileName(int n) const;
  // "Preset-n" without extension.
  TFileName GetNumberedFileName(int n) const;

  // Loads the last-used file unrecorded until that has once succeeded;
  // answers whether it has.
  bool LoadLast();
  // Hidden and unrecorded: the current file and title stay.
  void SaveLast();
  // When other has no current file: other loads this object's current file
  // when it exists, else other's current file is cleared.
  void LoadCurrentFileInto(TPresetObject& other) const;
  // A name of the preset folder, with or without the extension; an empty
  // name and a failed load are told to the user. On success the preset is
  // also kept as the last-used one.
  bool LoadByName(char const* name);
  void SaveNumbered(int n);
  bool LoadNumbered(int n);

  bool HasLoadedLast() const { return LastLoaded; }

  // Read directly by the preset box and the derived classes.
  TFileName PresetFolder;
  TString<unsigned short> Extension;
  TString<char> KindName;
  TFileName CurrentFile;
  TString<char> Title;

protected:
  // How Load and Save tell the user of a failure (the document manager's
  // warning).
  static void Warn(AException const& failure);

private:
  TFileName FileInFolder(TString<unsigned short> const& title) const;

  bool LastLoaded = false;
};

#endif
