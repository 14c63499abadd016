/*
 * Turns a table of tips into a sorted list and steps through it in a dialog. ShowManagerTips hands
 * the manager's help file and stored index to ShowProgramTipOfTheDay, which passes the lines of
 * Tips.htm through ReadTips, fills and sorts the dialog's list and then creates the window.
 * Current is the position that the commands move and ShowCurrentTip draws from, decoding the text
 * only at that point. On cleanup the following position goes back through the store callback, so
 * the next run continues from there. OnTipOfTheDayCommand separately decides whether a start-up
 * shows tips at all.
 */
#include "program/shell/TipOfTheDay.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/files/TFileName.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/docview/TDocManager.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int StartupStateValue = 0;

namespace {

enum : int {
  kClose = 2,
  kPrevious = 101,
  kNext = 102,
  kIcon = 105,
  kTitle = 106,
  kText = 107,
  kPosition = 108,
  kTipIcon = 16018,
};

// The cell's text without its tags ("<TD>" and "</TD>"); false when the
// line is too short to hold them.
bool CellText(std::string const& line, std::string& text) {
  // Four characters of opening tag and five of closing tag make 9; without this check the
  // subtraction below would wrap around. Only the length is checked, not the tags: "<TD>12</TD>"
  // has 11 characters and gives the 2 from offset 4, "12".
  if (line.size() < 9) {
    return false;
  }
  text = line.substr(4, line.size() - 9);
  return true;
}

int Decimal(std::string const& text) {
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

std::u16string Widen(char const* text) {
  // A length of -1 makes the count include the terminating zero, which the final resize drops
  // again. A failed conversion gives 0, and the one-character string then shrinks to an empty one.
  int const length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::u16string wide(static_cast<size_t>(length > 0 ? length : 1), u'\0');
  if (length > 0) {
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<wchar_t*>(&wide[0]), length);
  }
  wide.resize(wide.size() - 1);
  return wide;
}

std::string Narrow(std::u16string const& wide) {
  int const length = ::WideCharToMultiByte(
      CP_ACP, 0, reinterpret_cast<wchar_t const*>(wide.c_str()), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
  if (length > 0) {
    ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<wchar_t const*>(wide.c_str()), -1, &text[0],
                          length, nullptr, nullptr);
  }
  text.resize(text.size() - 1);
  return text;
}

// The search resumes behind the inserted text, so a replacement is never scanned again and the
// loop ends even if it contains the searched text.
void ReplaceAll(std::u16string& text, std::u16string const& from, std::u16string const& to) {
  for (size_t at = text.find(from); at != std::u16string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

} // namespace

// Orders by priority, then category byte by byte, then sequence, with the number as the last
// tie-breaker; the mode argument is ignored.
int TTipOfTheDay::Compare(TObject const& other, int) const {
  auto const& tip = static_cast<TTipOfTheDay const&>(other);
  if (Priority != tip.Priority) {
    return Priority < tip.Priority ? -1 : 1;
  }
  int const category = std::strcmp(Category.c_str(), tip.Category.c_str());
  if (category != 0) {
    return category < 0 ? -1 : 1;
  }
  if (Sequence != tip.Sequence) {
    return Sequence < tip.Sequence ? -1 : 1;
  }
  return Number < tip.Number ? -1 : Number > tip.Number ? 1 : 0;
}

std::vector<TTipOfTheDay*> ReadTips(std::vector<std::string> const& lines) {
  std::vector<TTipOfTheDay*> tips;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A row needs six more lines after its marker, so one cut off by the end of the file is passed
    // over.
    if (lines[i] != "<TR>" || i + 6 >= lines.size()) {
      continue;
    }
    std::string cells[6];
    bool whole = true;
    for (int c = 0; c < 6 && whole; ++c) {
      whole = CellText(lines[i + 1 + static_cast<size_t>(c)], cells[c]);
    }
    // Only the marker line is skipped here, so a "<TR>" among the following lines can still begin
    // a tip.
    if (!whole) {
      continue;
    }
    auto* const tip = new TTipOfTheDay;
    tip->Number = Decimal(cells[0]);
    tip->Title = TString<char>(cells[1].c_str());
    tip->Category = TString<char>(cells[2].c_str());
    // The match is exact, so "high" in lower case ranks 3 like an unknown word.
    tip->Priority = cells[3] == "High" ? 1 : cells[3] == "Normal" ? 2 : 3;
    tip->Sequence = Decimal(cells[4]);
    tip->Text = TString<char>(cells[5].c_str());
    tips.push_back(tip);
    // Together with the loop's own step this moves past the marker and its six cells.
    i += 6;
  }
  return tips;
}

TString<char> DecodeTipText(TString<char> const& text) {
  std::u16string wide = Widen(text.c_str());
  // Line breaks go before the entities: a "<BR>" spelled as "&lt;BR&gt;" therefore ends up as
  // visible text, not as a new line.
  ReplaceAll(wide, u"<BR>", u"\n");
  ReplaceAll(wide, u"&quot;", u"\"");
  ReplaceAll(wide, u"&gt;", u">");
  ReplaceAll(wide, u"&lt;", u"<");
  size_t from = 0;
  for (;;) {
    size_t const at = wide.find(u"&#", from);
    if (at == std::u16string::npos) {
      break;
    }
    size_t end = at + 2;
    unsigned long code = 0;
    // Digits stop being added once the code passes 0xFFFF, which keeps a long number from
    // overflowing. For 70000 the fifth digit ends the loop and the check below rejects it.
    while (end < wide.size() && wide[end] >= u'0' && wide[end] <= u'9' && code <= 0xFFFF) {
      code = code * 10 + static_cast<unsigned long>(wide[end] - u'0');
      ++end;
    }
    bool const digits = end > at + 2;
    if (!digits || end >= wide.size() || wide[end] != u';' || code == 0 || code > 0xFFFF) {
      // Not a reference the reader can stand behind: left as written.
      from = at + 2;
      continue;
    }
    wide.replace(at, end + 1 - at, 1, static_cast<char16_t>(code));
    // Continues after the decoded character, so "&#38;#60;" becomes "&#60;" and is not decoded a
    // second time.
    from = at + 1;
  }
  return TString<char>(Narrow(wide).c_str());
}

// --- Dialog ----------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TTipOfTheDayDialog, Dialog)
EV_COMMAND(kPrevious, CmPrevious), EV_COMMAND(kNext, CmNext), END_RESPONSE_TABLE;

TTipOfTheDayDialog::TTipOfTheDayDialog(TWindow* parent, std::function<void(int)> store)
    : Dialog(parent, kTipDialog), Store(std::move(store)) {
  SetIdentity("TipOfTheDay");
}

TTipOfTheDayDialog::~TTipOfTheDayDialog() {
  // WM_SETFONT does not give the control ownership of the font, so the dialog deletes it.
  if (Bold) {
    ::DeleteObject(Bold);
  }
}

void TTipOfTheDayDialog::SetupWindow() {
  Dialog::SetupWindow();
  HWND const title = ::GetDlgItem(Handle, kTitle);
  LOGFONTA font{};
  // A control that uses the system font answers null, and the default GUI font then serves as the
  // model; only the weight is changed.
  HFONT const current = reinterpret_cast<HFONT>(::SendMessageA(title, WM_GETFONT, 0, 0));
  ::GetObjectA(current ? current : ::GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfWeight = FW_BOLD;
  Bold = ::CreateFontIndirectA(&font);
  ::SendMessageA(title, WM_SETFONT, reinterpret_cast<WPARAM>(Bold), TRUE);
  if (TModule* const module = GetLocalizedRsc()) {
    HICON const icon = ::LoadIconA(module->GetHandle(), MAKEINTRESOURCEA(kTipIcon));
    if (icon) {
      ::SendDlgItemMessageA(Handle, kIcon, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
  }
  ShowCurrentTip();
}

void TTipOfTheDayDialog::CleanupWindow() {
  if (Store) {
    // After the last tip this equals Count: with 5 tips, closing on index 4 stores 5, which the
    // next showing turns into 0.
    Store(Current + 1);
  }
  Dialog::CleanupWindow();
}

void TTipOfTheDayDialog::ShowCurrentTip() {
  TListElement* e = Tips.GetFirst();
  for (int i = 0; e && i < Current; ++i) {
    e = e->GetNext();
  }
  auto* const tip = static_cast<TTipOfTheDay*>(e);
  if (tip == nullptr || Handle == nullptr) {
    return;
  }
  ::SetDlgItemTextA(Handle, kTitle, DecodeTipText(tip->Title).c_str());
  ::SetDlgItemTextA(Handle, kText, DecodeTipText(tip->Text).c_str());
  char position[32];
  std::snprintf(position, sizeof position, "%d/%d", Current + 1, Count);
  ::SetDlgItemTextA(Handle, kPosition, position);
}

void TTipOfTheDayDialog::CmPrevious() {
  // Wraps round at the start: with 3 tips, index 0 goes to 2.
  Current = Current == 0 ? Count - 1 : Current - 1;
  ShowCurrentTip();
}

void TTipOfTheDayDialog::CmNext() {
  Current = Current + 1 >= Count ? 0 : Current + 1;
  ShowCurrentTip();
}

TTipOfTheDayDialog* ShowProgramTipOfTheDay(TWindow* parent, TString<char> const& helpFile,
                                           int storedIndex, std::function<void(int)> store) {
  ::InitCommonControls();
  if (helpFile.IsEmpty()) {
    return nullptr;
  }
  auto* const dialog = new TTipOfTheDayDialog(parent, std::move(store));
  std::vector<TTipOfTheDay*> tips;
  try {
    TFileName const folder = TFileName(helpFile.c_str()).GetPath();
    TFileName const tipsFile(static_cast<unsigned short const*>(folder), "Tips.htm");
    TArray<TString<char>> read;
    TFile::ReadLines(tipsFile, read, false, false);
    std::vector<std::string> lines;
    for (int i = 0; i < read.GetNumBusySlots(); ++i) {
      lines.emplace_back(read[i].c_str());
    }
    tips = ReadTips(lines);
  } catch (AException const&) {
    // A tips file that cannot be read gives no tips, as an empty one does.
    for (TTipOfTheDay* tip : tips) {
      delete tip;
    }
    tips.clear();
  }
  if (tips.empty()) {
    delete dialog;
    return nullptr;
  }
  for (TTipOfTheDay* tip : tips) {
    dialog->Tips.Append(tip);
  }
  // Current counts in sorted order, so a stored index refers to this order and not to the file's.
  dialog->Tips.Sort();
  dialog->Count = static_cast<int>(tips.size());
  // Count and Current must be set before Create, because SetupWindow shows the current tip. An
  // index beyond a list that has become shorter starts again at 0.
  dialog->Current = storedIndex >= dialog->Count || storedIndex < 0 ? 0 : storedIndex;
  if (dialog->Create()) {
    dialog->ShowWindow(SW_SHOW);
  }
  return dialog;
}

void OnTipOfTheDayCommand(int tipsPreference, int argCount, HWND mainWindow,
                          std::function<void()> const& showTips) {
  // The value 3 needs bit 1 set elsewhere as well; from 0 this command alone reaches 1 and shows
  // nothing.
  StartupStateValue |= 1;
  if (argCount <= 1 && tipsPreference != 0 && StartupStateValue == 3 && showTips) {
    showTips();
  }
  if (mainWindow) {
    ::SetForegroundWindow(mainWindow);
  }
}

TTipOfTheDayDialog* ShowManagerTips(TDocManager& manager, TWindow* parent) {
  // The callback keeps this pointer until the dialog's cleanup, so the manager must outlive the
  // dialog.
  TDocManager* const target = &manager;
  return ShowProgramTipOfTheDay(parent, manager.GetHelpFileName(), manager.GetTipIndex(),
                                [target](int index) { target->SetTipIndex(index); });
}
