// The small dialogs of the label view: an object's position and size in
// centimetres, the variable an object's visibility depends on, and the
// label's preferences (grid, print switches, serial number). The first two
// work on copies and the view turns a confirmed change into one undo step;
// the preferences change the options directly. UI thread only.
#ifndef PROGRAM_LABEL_TLABELOBJECTDIALOGS_H
#define PROGRAM_LABEL_TLABELOBJECTDIALOGS_H

#include "foundation/core/Geometry.h"
#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"
#include "program/label/TLabelOptions.h"

#include <cstdint>

class TLabelObject;
class TLabelView;
class TRealNumberEditControl;

enum : int {
  kLabelPreferencesTemplate = 228,
  kLabelObjectSizeTemplate = 237,
  kLabelConditionTemplate = 238,
  kApplyBitmap = 22207,
};

class TLabelObjectSizeDialog : public Dialog {
public:
  TLabelObjectSizeDialog(TWindow* parent, TLabelView& view, TLabelObject& object);
  bool SaveData() override;
  void CloseWindow(int retVal = 0) override;
  void CmApply();
  TRect const& GetRect() const { return Rect; }

private:
  TLabelView& View;
  TLabelObject& Object;
  TRect Rect;
  TRealNumberEditControl* Edits[4];

  DECLARE_RESPONSE_TABLE(TLabelObjectSizeDialog);
};

class TLabelObjectConditionDialog : public Dialog {
public:
  TLabelObjectConditionDialog(TWindow* parent, TLabelView& view, TLabelObject& object);
  bool SaveData() override;
  void CloseWindow(int retVal = 0) override;
  void CmChoose();
  void CeWhileChecked(TCommandEnabler& enabler);
  TString<char> const& GetVariable() const { return Variable; }
  bool GetSwitch() const { return Switch; }

private:
  TLabelView& View;
  TString<char> Variable;
  bool Switch;

  DECLARE_RESPONSE_TABLE(TLabelObjectConditionDialog);
};

class TLabelPreferencesDialog : public Dialog {
public:
  TLabelPreferencesDialog(TWindow* parent, TLabelOptions const& options);
  void CloseWindow(int retVal = 0) override;
  TLabelOptions const& GetOptions() const { return Options; }

private:
  TLabelOptions Options;
  TRealNumberEditControl* GridX;
  TRealNumberEditControl* GridY;
  TRealNumberEditControl* Serial;
};

// The bottom edge an image object takes for a picture: the width is kept and
// the picture's aspect ratio extends the object downwards, in 64 bits so that
// tall pictures do not overflow; the old bottom for a picture without width
// or a result outside 32 bits.
std::int32_t ImageBottomForPicture(TRect const& rect, std::int32_t width, std::int32_t height);

#endif
