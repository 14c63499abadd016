// The dialogs in which the user sets the look of one label object: a text
// box, a circle, a line and a track list. Each edits a working copy; Apply
// writes the copy into the live object while the dialog stays open (the view
// hides its selection meanwhile), and the view's runner keeps a backup that
// Cancel restores, however often Apply was pressed. UI thread only.
#ifndef PROGRAM_LABEL_TLABELSTYLEDIALOGS_H
#define PROGRAM_LABEL_TLABELSTYLEDIALOGS_H

#include "framework/dialogs/Dialog.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelList.h"
#include "program/label/TLabelShapes.h"

class TCommandEnabler;
class TGroupBoxEx;
class TLabelColorSwatch;
class TLabelView;
class TRealNumberEditControl;

enum : int {
  kLabelBoxTextTemplate = 230,
  kLabelCircleTemplate = 234,
  kLabelLineTemplate = 235,
  kLabelListTemplate = 239,
  kLabelImageOpenTemplate = 21004,
};

// Control ids the four dialogs share.
enum ELabelStyleControl : int {
  kStyleBorderGroup = 100,
  kStyleBorderThickness = 102,
  kStyleBorderColor = 104,
  kStyleRoundCorners = 105,
  kStyleCornerSize = 107,
  kStyleBackgroundGroup = 108,
  kStyleBackgroundColor = 110,
  kStyleApply = 111,
  kStyleTextGroup = 112,
  kStyleText = 113,
  kStyleFont = 114,
  kStyleVariable = 115,
  kStyleMargin = 117,
  kStyleWordWrap = 119,
  kStyleDottedLeader = 120,
  kStyleHorizontal = 200,
  kStyleVertical = 300,
  kStyleRotation = 400,
  kListFirstTrack = 151,
  kListLastTrack = 152,
  kListExtraText = 153,
  kListExtraVariable = 154,
  kListExtraFont = 155,
};

// What the four dialogs share: Apply, OK saving first, the swatches, the
// numeric fields and the border and background groups.
class TLabelStyleDialog : public Dialog {
public:
  TLabelStyleDialog(TWindow* parent, int templateId, char const* identity, TLabelView& view);
  void CloseWindow(int retVal = 0) override;
  void CmApply();
  // The control rules of the border and background groups.
  void CeFrameRule(TCommandEnabler& enabler);

protected:
  // Writes the working copy into the edited object.
  virtual void AssignToObject() = 0;
  TLabelColorSwatch* MakeSwatch(int id, COLORREF color);
  TRealNumberEditControl* MakeNumber(int id, double value, double minimum, double maximum,
                                     char const* history, int entries);
  TRealNumberEditControl* MakeMargin(std::int32_t margin);
  // Groups 100 and 108 with their fields, for text boxes and track lists.
  void MakeTextFrame(TLabelTextFrame const& frame);
  void SaveTextFrame(TLabelTextFrame& frame);
  bool ChooseFont(TLabelTextStyle& style);
  bool IsBorderOn() const;
  bool IsBackgroundOn() const;

  TLabelView& View;
  TGroupBoxEx* BorderGroup = nullptr;
  TGroupBoxEx* BackgroundGroup = nullptr;
  TLabelColorSwatch* BorderColor = nullptr;
  TLabelColorSwatch* BackgroundColor = nullptr;
  TRealNumberEditControl* Thickness = nullptr;
  TRealNumberEditControl* CornerSize = nullptr;
  TRealNumberEditControl* Margin = nullptr;

  DECLARE_RESPONSE_TABLE(TLabelStyleDialog);
};

class TLabelBoxTextDialog : public TLabelStyleDialog {
public:
  TLabelBoxTextDialog(TWindow* parent, TLabelView& view, TLabelBoxText& object);
  bool SaveData() override;
  void CmFont();
  void CmVariable();
  void CeTextRule(TCommandEnabler& enabler);
  TLabelBoxText const& GetCopy() const { return Copy; }

protected:
  void AssignToObject() override;

private:
  TLabelBoxText& Object;
  TLabelBoxText Copy;

  DECLARE_RESPONSE_TABLE(TLabelBoxTextDialog);
};

class TLabelCircleDialog : public TLabelStyleDialog {
public:
  TLabelCircleDialog(TWindow* parent, TLabelView& view, TLabelCircle& object);
  bool SaveData() override;
  TLabelCircle const& GetCopy() const { return Copy; }

protected:
  void AssignToObject() override;

private:
  TLabelCircle& Object;
  TLabelCircle Copy;

  DECLARE_RESPONSE_TABLE(TLabelCircleDialog);
};

class TLabelLineDialog : public TLabelStyleDialog {
public:
  TLabelLineDialog(TWindow* parent, TLabelView& view, TLabelLine& object);
  bool SaveData() override;
  TLabelLine const& GetCopy() const { return Copy; }

protected:
  void AssignToObject() override;

private:
  TLabelLine& Object;
  TLabelLine Copy;
};

class TLabelListDialog : public TLabelStyleDialog {
public:
  TLabelListDialog(TWindow* parent, TLabelView& view, TLabelList& object);
  bool SaveData() override;
  void CmLineFont();
  void CmExtraFont();
  void CmVariable();
  TLabelList const& GetCopy() const { return Copy; }

protected:
  void AssignToObject() override;

private:
  TLabelList& Object;
  TLabelList Copy;
  TRealNumberEditControl* FirstTrack = nullptr;
  TRealNumberEditControl* LastTrack = nullptr;

  DECLARE_RESPONSE_TABLE(TLabelListDialog);
};

// The image file chooser of the label commands, starting in the remembered
// folder with the remembered filter; empty when cancelled.
TFileName AskImageFileName(TFileName const& current);

#endif
