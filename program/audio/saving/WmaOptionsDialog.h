// The WMA export's options dialog: a property sheet with the encoding type
// (a grid of bit rate, sample rate and channels, the cells that differ from
// the document greyed) and the texts the file carries.
#ifndef PROGRAM_AUDIO_SAVING_WMAOPTIONSDIALOG_H
#define PROGRAM_AUDIO_SAVING_WMAOPTIONSDIALOG_H

#include "framework/propsheets/PropertyDialog.h"
#include "program/audio/format/SampleFormat.h"
#include "program/audio/saving/WmaExport.h"

#include <windows.h>

class TSftBox;
class TStringEditControl;

// The colours of a type cell that does not match the document.
constexpr COLORREF kWmaMismatchText = 0x808080;
constexpr COLORREF kWmaMismatchBack = 0xFFFFFF;

class TWmfEncodingType : public PropertyPage {
public:
  enum : int { kResourceId = 172, kTypeBox = 101 };
  TWmfEncodingType(TWmaEncodingOptions& options, TSamplePattern const& document);
  bool SaveData() override;
  TSftBox* GetBox() const { return Box; }

protected:
  void SetupWindow() override;

private:
  TWmaEncodingOptions& Options;
  TSamplePattern Document;
  TSftBox* Box;
};

class TWmfEncodingAttributes : public PropertyPage {
public:
  enum : int {
    kResourceId = 173,
    kTitle = 102,
    kAuthor = 104,
    kDescription = 105,
    kCopyright = 118,
  };
  explicit TWmfEncodingAttributes(TWmaEncodingOptions& options);
  bool SaveData() override;

private:
  TWmaEncodingOptions& Options;
  TStringEditControl* Edits[4];
};

class TWmfExportOptionsMain : public PropertyDialog {
public:
  enum : int { kResourceId = 171 };
  TWmfExportOptionsMain(TWindow* parent, TSamplePattern const& document,
                        TWmaEncodingOptions& options);
};

// Works on a copy of start (or of the process's defaults); OK gives the
// result in out, makes it the defaults and has them written at exit.
bool RunWmaExportOptionsDialog(TWindow* owner, TSamplePattern const& document,
                               TWmaEncodingOptions const* start, TWmaEncodingOptions& out);

#endif
