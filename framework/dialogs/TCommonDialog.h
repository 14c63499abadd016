// The system's colour and font dialogs as framework dialogs: the system runs
// them, and the framework object binds to them through the dialog procedure
// (the dialogs' hook), so that it sees their messages as it sees those of any
// dialog. The makers' variants disable the program's other top windows while
// they are open; the colour dialog opens at its parent's corner, and
// AskColor asks for one colour with the process's custom colours.
#ifndef FRAMEWORK_DIALOGS_TCOMMONDIALOG_H
#define FRAMEWORK_DIALOGS_TCOMMONDIALOG_H

#include "framework/dialogs/TDialog.h"
#include "framework/graphics/TColor.h"

#include <windows.h>

#include <commdlg.h>

#include <cstdint>

class UVELLE_API TCommonDialog : public TDialog {
public:
  TCommonDialog(TWindow* parent, char const* title = nullptr, TModule* module = nullptr);

  char const* GetCDTitle() const { return CDTitle; }

  // A common dialog cannot be modeless: creating one fails.
  HWND DoCreate() override;
  // IDCANCEL unless a derived class runs a system dialog.
  int DoExecute() override;
  // OK, Cancel and the close box belong to the system's dialog, which reads
  // its controls back before it ends.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
  void SetupWindow() override;
  // The system's hook: the framework's dialog procedure.
  static LPCCHOOKPROC Hook();

private:
  char const* CDTitle;
};

class UVELLE_API TChooseColorDialog : public TCommonDialog {
public:
  class UVELLE_API TData {
  public:
    explicit TData(unsigned long flags = 0, bool allocCustomColors = false);
    TData(unsigned long flags, TColor const& color, bool allocCustomColors = false);
    ~TData();
    TData(TData const&) = delete;
    TData& operator=(TData const&) = delete;

    std::uint32_t Flags;
    std::uint32_t Error;
    TColor Color;
    // The 16 colours the dialog shows and updates.
    TColor* CustColors;
    // Allocated (zero) by the record itself when asked for, else null.
    TColor* OwnCustColors;
  };

  TChooseColorDialog(TWindow* parent, TData& data, TResId templateName = TResId(0),
                     char const* title = nullptr, TModule* module = nullptr);

  // Selects the colour in the open dialog.
  void SetRGBColor(TColor const& color);
  int DoExecute() override;

  CHOOSECOLORA const& GetChooseColor() const { return Cc; }

protected:
  TData& Data;
  CHOOSECOLORA Cc;
};

// Disables the other top windows while it runs and opens with its top-left
// corner on that of the parent's client area.
class UVELLE_API ChooseColorDialog : public TChooseColorDialog {
public:
  ChooseColorDialog(TWindow* parent, TData& data, unsigned templateId = 0,
                    char const* title = nullptr, TModule* module = nullptr);
  int DoExecute() override;

protected:
  void SetupWindow() override;
};

// Asks for one colour, the dialog fully open with the process's custom
// colours. False, with the colour unchanged, when the person cancels.
UVELLE_API bool AskColor(TWindow* parent, unsigned long& color);

class UVELLE_API TChooseFontDialog : public TCommonDialog {
public:
  class UVELLE_API TData {
  public:
    TData();

    std::uint32_t Flags;
    std::uint32_t Error;
    HDC DC;
    LOGFONTA LogFont;
    std::int32_t PointSize;
    TColor Color;
    char* Style;
    std::uint16_t FontType;
    std::int32_t SizeMin;
    std::int32_t SizeMax;
  };

  TChooseFontDialog(TWindow* parent, TData& data, TResId templateName = TResId(0),
                    char const* title = nullptr, TModule* module = nullptr);
  int DoExecute() override;

  CHOOSEFONTA const& GetChooseFont() const { return Cf; }

protected:
  TData& Data;
  CHOOSEFONTA Cf;
};

// Disables the other top windows while it runs.
class UVELLE_API FontDialog : public TChooseFontDialog {
public:
  FontDialog(TWindow* parent, TChooseFontDialog::TData& data, int templateId = 0,
             char const* title = nullptr, TModule* module = nullptr);
  int DoExecute() override;
};

#endif
