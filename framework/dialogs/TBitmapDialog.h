// A dialog that shows one picture in a bitmap control that scrolls lines of
// text over a part of it and closes the dialog on a click: the about box.
#ifndef FRAMEWORK_DIALOGS_TBITMAPDIALOG_H
#define FRAMEWORK_DIALOGS_TBITMAPDIALOG_H

#include "foundation/core/TArray.h"
#include "foundation/text/TString.h"
#include "framework/dialogs/Dialog.h"
#include "framework/dialogs/TBitmapControl.h"
#include "framework/graphics/TColor.h"

// The template of the bitmap dialog and its bitmap control.
constexpr int kBitmapDialogTemplate = 21003;
constexpr int kBitmapDialogControl = 100;

class UVELLE_API TBitmapDialog : public Dialog {
public:
  // The lines are the caller's and must outlive the dialog; the scroll
  // rectangle is in the bitmap control's client coordinates.
  TBitmapDialog(TWindow* parent, int resId, TArray<TString<char>> const& lines,
                TRect const& scrollRect, TColor textColor);
  ~TBitmapDialog() override;

  TArray<TString<char>> const& GetLines() const { return *Lines; }
  TRect const& GetScrollRect() const { return ScrollRect; }
  TColor GetTextColor() const { return TextColor; }
  TBitmapControlEx* GetBitmapControl() const { return BitmapControl; }

protected:
  void SetupWindow() override;

  TArray<TString<char>> const* Lines;
  TRect ScrollRect;
  TBitmapControlEx* BitmapControl;
  TColor TextColor;
};

#endif
