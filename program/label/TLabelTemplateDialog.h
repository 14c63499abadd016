// The label templates dialog: lists the label templates of a CD type (one
// folder each below "Presets\Label\Templates"), previews the selected one
// with the dialog's variables filled in, and on OK opens an untitled copy;
// the empty-label button starts from nothing. It serves the new-label
// command and CD descriptions without a named template.
#ifndef PROGRAM_LABEL_TLABELTEMPLATEDIALOG_H
#define PROGRAM_LABEL_TLABELTEMPLATEDIALOG_H

#include "framework/controls/TControl.h"
#include "framework/dialogs/Dialog.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/TPlainList.h"

#include <cstdint>
#include <string>
#include <vector>

class TLabelDocument;
class TLabelTemplateDialog;

enum : int {
  kTemplateDialog = 236,
  kTemplateList = 100,
  kTemplatePreview = 101,
  kTemplateEmptyLabel = 102,
  kTemplateAudio = 200,
  kTemplateData = 201,
  kTemplateAudioData = 202,
};

class TTemplateList : public TPlainList {
public:
  TTemplateList(TLabelTemplateDialog* dialog, int id);
  void OnSelectionChange(bool fromKit) override;

private:
  TLabelTemplateDialog* Dialog;
};

class TLabelTemplatePreview : public TControl {
public:
  TLabelTemplatePreview(TLabelTemplateDialog* dialog, int id);
  char const* GetClassName() override { return "LabelTemplatePreview"; }
  void GetWindowClass(WNDCLASSA& windowClass) override;
  void Paint(TDC& dc, bool erase, TRect& area, TPrintHelper const* printHelper) override;

private:
  TLabelTemplateDialog* Dialog;
};

class TLabelTemplateDialog : public Dialog {
public:
  TLabelTemplateDialog(TWindow* parent, int cdType, TUserVariableSet const& variables);
  ~TLabelTemplateDialog() override;

  TLabelDocument* GetPreviewDocument() const { return PreviewDocument; }
  TTemplateList* GetList() const { return List; }
  TLabelTemplatePreview* GetPreview() const { return Preview; }
  int GetCdType() const { return CdType; }
  // The templates left out because they do not open as labels, full names.
  std::vector<std::string> const& GetSkipped() const { return Skipped; }

  void FillList();
  void LoadPreview();
  void CmAudio();
  void CmData();
  void CmAudioData();
  void CmEmptyLabel();

protected:
  void SetupWindow() override;

private:
  void SwitchTo(int cdType);
  std::int32_t& RememberedRow(int cdType);
  void DeletePreview();

  TTemplateList* List;
  TLabelTemplatePreview* Preview = nullptr;
  std::int32_t CdType;
  TUserVariableSet Variables;
  TLabelDocument* PreviewDocument = nullptr;
  std::int32_t Remembered[3] = {0, 0, 0};
  std::vector<std::string> Skipped;

  DECLARE_RESPONSE_TABLE(TLabelTemplateDialog);
};

// The folder of a CD type's templates (any type but 2 and 3 is audio).
TFileName TemplateFolder(int cdType);
// The runner that RunTemplateDialog calls: the dialog with the main window
// as parent; OK opens an untitled copy of the chosen template.
void RunLabelTemplateDialog(int cdType, TUserVariableSet const& variables, bool fromDescription);

#endif
