// The label document and its template: the document manager creates, opens,
// saves and copies label documents through them. The document is a label set
// (TLabel) that saves itself as a label file, a tagged tree of type
// "Qz Label 1.000a"; it counts as changed while any unit has undoable
// changes after the last save. The label view is made through a creator
// that the view's module installs. UI thread only.
#ifndef PROGRAM_LABEL_TLABELDOCUMENT_H
#define PROGRAM_LABEL_TLABELDOCUMENT_H

#include "framework/docview/TDocTemplate.h"
#include "framework/docview/TDocument.h"
#include "program/label/TLabel.h"

class TWindow;

class TView;

class TLabelDocument : public TDocument, public TLabel {
public:
  // A new, untitled document (a named one for a file being opened) of the
  // label template with a copy of the variables.
  TLabelDocument(TFileName const* name, TUserVariableSet const& variables);
  // A copy: mode 4 keeps only the frames, layouts, options and variables.
  TLabelDocument(TLabelDocument const& source, EOpenMode mode);
  ~TLabelDocument() override;

  bool IsChanged() const override;
  TDocument* OpenCopy(EOpenMode mode) const override;
  TDocument* CreateCopy(EOpenMode mode) const override;
  // Always the 8 bytes 8, 0: a label keeps nothing in window layouts.
  TPackedMemento* CreatePackedMemento() override;
  // Writes the label file; a failure is posted and answers false with the
  // markers and the changed flag as they were.
  bool OnSave(TFileFormat const& format, TFileName const& name, ESaveMode mode, bool* updateName,
              int index, TFileWritingOptions const* options, bool first, bool second) override;

  // What OnSave does: writes the file, then sets the operation markers and
  // clears the changed state; a failure is posted and answers false.
  bool SaveLabel(TFileName const& name);
  // Writes the label file without the document's bookkeeping; raises the
  // foundation's exception when it fails (the old file stays whole).
  void WriteLabelFile(TFileName const& name) const;

  bool ClearHistoriesOnSave = false;
};

class TLabelFactory : public TDocTemplate {
public:
  TLabelFactory();
  ~TLabelFactory() override;

  TDocument* OpenDoc(TFileName const& name, DocMemento const* memento, bool withView, bool openFlag,
                     bool asTemplate, bool forceNew, void* extra) override;
  TView* CreateView(TDocument& document, ViewMemento const* memento) override;
  DocMemento* CreateUnpackedDocMemento(TPackedMemento const* packed) override;
  // The view's placement; none for a block that is not exactly the view's.
  ViewMemento* CreateUnpackedViewMemento(TPackedMemento const* packed) override;
};

// The single label template.
TLabelFactory& LabelTemplate();

// Makes the label view of a document; installed by the view's module. Without
// one, documents open without a view.
typedef TView* (*TLabelViewCreator)(TLabelDocument& document, ViewMemento const* memento,
                                    int flags);
void SetLabelViewCreator(TLabelViewCreator creator);
TView* CreateLabelView(TLabelDocument& document, ViewMemento const* memento, int flags);

// A new untitled label with a copy of the variables; null without memory.
TLabelDocument* CreateLabelDocument(TUserVariableSet const& variables);
// Opens a label file: null (and nothing open) when it is no label file,
// damaged or unreadable; a damaged or unreadable one is reported once.
TLabelDocument* OpenLabelDocument(TFileName const& name, DocMemento const* memento, bool withView);

// Runs the label templates dialog for a CD of the type with the variables;
// installed by the dialog's module. Without one, nothing opens.
typedef void (*TTemplateDialogRunner)(int cdType, TUserVariableSet const& variables,
                                      bool fromDescription);
void SetTemplateDialogRunner(TTemplateDialogRunner runner);
void RunTemplateDialog(int cdType, TUserVariableSet const& variables, bool fromDescription);

#endif
