/*
 * Runs the property sheet on which a WMA export's encoding type and descriptive texts are chosen.
 * RunWmaExportOptionsDialog makes one working copy of the options, and both pages hold a reference
 * to that copy. The pages fill their controls from it and write back in SaveData. The copy reaches
 * the caller and the process defaults only after OK, so a cancelled dialog changes neither.
 */
#include "program/audio/saving/WmaOptionsDialog.h"

#include "framework/controls/TSftKits.h"
#include "framework/valueedit/TStringEditControl.h"
#include "kits/combrix/SftBox.h"
#include "program/audio/format/AudioFileTexts.h"
#include "program/shell/LocalizedTexts.h"

#include <cstdio>

namespace {

// Must equal the number of rows in kWmaEncodingTypes, since it bounds both the fill loop and the
// row check in SaveData.
constexpr int kTypeCount = 30;
constexpr int kMostTextLength = 200;
constexpr int kHistoryEntries = 20;

// Optimal widths for the three cells' texts.
int CellWidth(HWND box, char const* widest) {
  HDC const dc = ::GetDC(box);
  HGDIOBJ const old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  ::GetTextExtentPoint32A(dc, widest, lstrlenA(widest), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(box, dc);
  // The 12 pixels are room beside the text, so a text 50 pixels wide gives a column of 62.
  return size.cx + 12;
}

} // namespace

// ---------------------------------------------------------------------------

TWmfEncodingType::TWmfEncodingType(TWmaEncodingOptions& options, TSamplePattern const& document)
    : PropertyPage(kResourceId, GetLocalizedRsc()), Options(options), Document(document),
      Box(new TSftBox(this, kTypeBox, 0, 0, 0, 0)) {
  // A drop-down list of the kit, made in the place of the template's frame.
  Box->GetAttr().Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | SFTBOX_KIND_DROPDOWNLIST;
  Box->GetAttr().ExStyle = WS_EX_CLIENTEDGE;
}

void TWmfEncodingType::SetupWindow() {
  PropertyPage::SetupWindow();
  HWND const box = Box->GetHandle();
  // Index 0 is mono and 1 is stereo. The stereo text also stands for the widest entry when the
  // third column is measured.
  char const* const channelTexts[] = {ProgramText(kTextMono), ProgramText(kTextStereo)};
  SFTBOX_COLUMN columns[3] = {};
  char const* const widest[] = {"160 kbps", "44100 Hz", channelTexts[1]};
  for (int c = 0; c < 3; ++c) {
    columns[c].Width = CellWidth(box, widest[c]);
    columns[c].TextColor = -1;
    columns[c].BackColor = static_cast<INT32>(::GetSysColor(COLOR_BTNFACE));
    columns[c].SelTextColor = -1;
    columns[c].SelBackColor = -1;
    columns[c].Title = "";
    columns[c].Shown = 1;
  }
  SftBox_SetColumns(box, 3, columns);
  // Anything but two channels counts as mono here, so a document with six channels has its stereo
  // rows greyed.
  int const documentChannels = Document.GetChannelCount() == 2 ? 2 : 1;
  // Stays 0 when no row equals the options in all three values. The first type is then selected,
  // and SaveData would store it.
  int chosen = 0;
  for (int row = 0; row < kTypeCount; ++row) {
    TWmaEncodingType const& type = kWmaEncodingTypes[row];
    char text[96];
    // The tabs part the three cells. A row of 128000, 44100 and 2 becomes "128 kbps", "44100 Hz"
    // and the stereo text.
    std::snprintf(text, sizeof text, "%d kbps\t%d Hz\t%s", static_cast<int>(type.BitRate / 1000),
                  static_cast<int>(type.SampleRate), channelTexts[type.Channels > 1 ? 1 : 0]);
    int const index = SftBox_AddString_A(box, text);
    // The table row travels with the item, so SaveData finds the type without relying on the
    // item's position.
    SftBox_SetItemData(box, index, static_cast<DWORD>(row));
    // Column 1 is the rate and column 2 the channels. Only the differing cell is recoloured, and
    // the row can still be chosen.
    if (type.SampleRate != Document.SampleRate)
      SftBox_SetCellColors(box, index, 1, kWmaMismatchText, kWmaMismatchBack);
    if (type.Channels != documentChannels)
      SftBox_SetCellColors(box, index, 2, kWmaMismatchText, kWmaMismatchBack);
    if (type.BitRate == Options.BitRate && type.SampleRate == Options.SampleRate &&
        type.Channels == Options.Channels)
      chosen = row;
  }
  // A table row serves as a box index here, which holds as long as the box keeps the rows in the
  // order they were added.
  SftBox_SetCurSel(box, chosen);
  SftBox_MakeRowVisible(box, chosen);
}

bool TWmfEncodingType::SaveData() {
  HWND const box = Box->GetHandle();
  // Without a window there is no selection to read, and the options keep their type.
  if (box != nullptr) {
    int const index = SftBox_GetCurSel(box);
    int const row = index >= 0 ? static_cast<int>(SftBox_GetItemData(box, index)) : 0;
    // No selection, or item data outside the table, falls back to row 0, so the index stays within
    // the thirty rows.
    TWmaEncodingType const& type = kWmaEncodingTypes[row >= 0 && row < kTypeCount ? row : 0];
    Options.BitRate = type.BitRate;
    Options.SampleRate = type.SampleRate;
    Options.Channels = type.Channels;
  }
  return PropertyPage::SaveData();
}

// ---------------------------------------------------------------------------

TWmfEncodingAttributes::TWmfEncodingAttributes(TWmaEncodingOptions& options)
    : PropertyPage(kResourceId, GetLocalizedRsc()), Options(options) {
  SetIdentity("DialogWmfAttributes");
  struct TField {
    int Id;
    TString<unsigned short> const* Text;
    char const* History;
  } const fields[] = {{kTitle, &options.Title, "Title"},
                      {kAuthor, &options.Author, "Author"},
                      {kCopyright, &options.Copyright, "Copyright"},
                      {kDescription, &options.Description, "Description"}};
  for (int i = 0; i < 4; ++i) {
    TStringEditControl* const edit = TSimpleEditControl::New(this, fields[i].Id, *fields[i].Text);
    edit->SetMaxLength(kMostTextLength);
    edit->AllowHistory(fields[i].History, kHistoryEntries, false, false, false);
    Edits[i] = edit;
  }
}

bool TWmfEncodingAttributes::SaveData() {
  TString<unsigned short>* const texts[] = {&Options.Title, &Options.Author, &Options.Copyright,
                                            &Options.Description};
  // An edit without a window is passed over, which leaves its text in the options as it was.
  for (int i = 0; i < 4; ++i)
    if (Edits[i]->GetHandle() != nullptr) {
      *texts[i] = Edits[i]->GetText();
      Edits[i]->UpdateHistory();
    }
  return PropertyPage::SaveData();
}

// ---------------------------------------------------------------------------

TWmfExportOptionsMain::TWmfExportOptionsMain(TWindow* parent, TSamplePattern const& document,
                                             TWmaEncodingOptions& options)
    : PropertyDialog(parent, kResourceId, Tab::Stacked | Tab::SingleHeight, kResourceId, true,
                     GetLocalizedRsc()) {
  CreateBitmapButton(IDOK, 22100);
  CreateBitmapButton(IDCANCEL, 22101);
  CreateBitmapButton(20014, 22102);
  // The order fixes the tab numbers: 0 is the type page and 1 the texts, and callers that select a
  // tab by number depend on it.
  Add(ProgramText(kTextWmaTypePage), new TWmfEncodingType(options, document));
  Add(ProgramText(kTextWmaAttributesPage), new TWmfEncodingAttributes(options));
}

bool RunWmaExportOptionsDialog(TWindow* owner, TSamplePattern const& document,
                               TWmaEncodingOptions const* start, TWmaEncodingOptions& out) {
  // Declared before the dialog so that it outlives it, because both pages keep references to it.
  TWmaEncodingOptions working(start != nullptr ? *start : WmaDefaults());
  TWmfExportOptionsMain dialog(owner, document, working);
  if (dialog.Execute() != IDOK)
    return false;
  out = working;
  WmaDefaults() = working;
  WmaDefaultsChanged() = true;
  return true;
}
