// The label set of a label document: the case front, the case back with its
// spines and the disc, with the document's options and text variables, and
// the program-wide state around it: the options new labels start with (the
// last closed label's, kept in "Presets\Label\Options.dat"), the "LabelEdit"
// settings and the type name of label files. UI thread only.
#ifndef PROGRAM_LABEL_TLABEL_H
#define PROGRAM_LABEL_TLABEL_H

#include "foundation/files/TFileName.h"
#include "framework/docview/TDocument.h"
#include "program/label/TLabelOptions.h"
#include "program/label/TLabelUnit.h"
#include "program/label/TUserVariableSet.h"

class TConfig;
class TLabel;
class TLabelDocument;
class TWindow;

// The type name of every label file.
extern char const kLabelSignature[];
// The type name of the options file.
extern char const kLabelOptionsSignature[];

// The options the next new label starts with.
TLabelOptions& DefaultLabelOptions();
// "Presets\Label\Options.dat" below the program's folder.
TFileName const& LabelOptionsFileName();
// The folder and filter index the image chooser starts with.
TString<unsigned short>& LabelImageFolder();
int& LabelImageFilterIndex();

// The "LabelEdit" settings: the image chooser's folder and filter, and the
// default options from the options file (left alone when it is missing, of
// another type, damaged or unreadable).
void LoadLabelEditSettings(TConfig& config);
// Writes the chooser's values and saves the default options; the previous
// options file stays whole when the save fails.
void SaveLabelEditSettings(TConfig& config);

// Runs the dialog of a new object on it; true when the user confirmed it.
typedef bool (*TLabelObjectEditor)(TLabelObject& object, TLabel& label);
// Installed by the object dialogs; without one a new object is taken as it is.
void SetLabelObjectEditor(TLabelObjectEditor editor);
// The installed dialog on the object; false without one.
bool RunLabelObjectEditor(TLabelObject& object, TLabel& label);

class TLabel {
public:
  // The drawing tools that make objects.
  enum ETool { kToolText = 2, kToolCircle = 3, kToolLine = 4, kToolImage = 5, kToolTrackList = 6 };

  TLabel(TLabelDocument* document, TUserVariableSet const& variables);
  // Units copied (objects with new ids, no history); mode 4 keeps only the
  // frames.
  TLabel(TLabel const& source, TLabelDocument* document, EOpenMode mode);
  // Hands its options on to the next new label.
  ~TLabel();
  TLabel& operator=(TLabel const&) = delete;

  // 1 the back, 2 the disc, anything else the front; the unit evaluates its
  // variables and the view repaints.
  void SetCurrentUnit(int kind);
  void EvaluateVariables();
  // Makes an object of the tool's kind in the current unit, lets the user
  // edit it and inserts it as one undo step (then the current object); a
  // cancelled dialog leaves nothing. Returns the object, or null.
  TLabelObject* CreateLabelObjectAt(TRect const& rect, int tool, bool select);
  TLabelUnit& GetUnit(int kind);

  // The "cda" group of the label file: "cdf", "cdb", "cdd" the units, "opt"
  // the options, "uva" the variables. Picture names are stored relative to
  // folder, the label file's.
  void WriteState(TTaggedOutputStream& out, TFileName const& folder, char const* tag,
                  int index) const;
  // A missing group leaves the label set as it was.
  bool RestoreState(TTaggedInputStream& in, TFileName const& folder, char const* tag, int index);

  TLabelUnit Front;
  TLabelUnit Back;
  TLabelUnit Disc;
  TLabelUnit* CurrentUnit;
  TLabelOptions Options;
  // A closed label hands its options to the next new one; a preview that
  // nobody edited must not.
  bool PassesOptionsOn = true;
  TUserVariableSet Variables;
  TLabelDocument* Document;
  // The label view's window while it is attached.
  TWindow* View = nullptr;
};

#endif
