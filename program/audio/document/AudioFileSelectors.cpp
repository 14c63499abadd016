/*
 * Asks the user for a file name through the common file selector, either to open an audio file or
 * to save a text, and also empties filter lists. Both questions go the same way: a selector gets
 * its kind, Prepare fills in the shared settings, Select runs the dialog and Chosen reads the
 * answer. The caller's name is both the suggestion and the result, so it can change only after
 * Select has succeeded. Saving then checks the choice against the given name, writes the text and
 * reports a failed write itself.
 */
#include "program/audio/document/AudioFileSelectors.h"

#include "foundation/errors/TException.h"
#include "foundation/files/TFile.h"
#include "foundation/system/TFileSelector.h"
#include "foundation/system/TModule.h"
#include "framework/base/TUIThreadCore.h"
#include "framework/dialogs/MessageBoxes.h"
#include "framework/docview/TDocManager.h"
#include "framework/window/TUIThreadData.h"
#include "framework/window/TWindow.h"
#include "program/audio/document/PeripheryTexts.h"
#include "program/shell/FailureReports.h"
#include "program/shell/LocalizedTexts.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets what both dialogs share; the kind and the default extension are left to the caller. A null
// owner or an absent localized module becomes a null handle.
void Prepare(TFileSelector& selector, TWindow* owner, TFileName const& name, char const* filters,
             int help) {
  selector.m_owner = owner != nullptr ? owner->GetHandle() : nullptr;
  TModule* const localized = GetLocalizedRsc();
  selector.m_templateModule = localized != nullptr ? localized->GetHandle() : nullptr;
  selector.m_filters = TFileNameFilterSet(filters, nullptr, ProgramText(kTextAllFilesFilter));
  selector.m_help = help;
  selector.m_fileName = name;
}

// Compares without regard to case, so Notes.txt and notes.txt count as the same name.
bool SameName(TFileName const& a, TFileName const& b) {
  return ::lstrcmpiW(reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(a)),
                     reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(b))) == 0;
}

std::string NarrowName(TFileName const& name) {
  // The last byte is kept out of the conversion and stays zero, so the returned text is
  // terminated.
  char buffer[MAX_PATH * 2] = {};
  ::WideCharToMultiByte(CP_ACP, 0,
                        reinterpret_cast<wchar_t const*>(static_cast<unsigned short const*>(name)),
                        -1, buffer, sizeof buffer - 1, nullptr, nullptr);
  return buffer;
}

// The file the user chose; the given name when the selection holds none.
TFileName Chosen(TFileSelector& selector, TFileName const& given) {
  TFileName const* const first = selector.m_selectedFiles.GetFirst();
  return first != nullptr ? *first : given;
}

} // namespace

void ClearFilterList(TFileNameFilterSet& list, bool freeMemory) {
  list.Cut(0, list.GetNumBusySlots());
  if (freeMemory) {
    list.FreeMemory();
  }
}

TFileName SelectAudioFileName(TWindow* owner, TFileName& name, bool withHelp) {
  TFileSelector selector;
  selector.m_kind = TFileSelector::kOpenDialog;
  Prepare(selector, owner, name, ProgramText(kTextAudioFilter),
          withHelp ? kAudioSelectorHelpId : 0);
  if (selector.Select()) {
    name = Chosen(selector, name);
  }
  return name;
}

bool SaveTextAsFile(TWindow* owner, TFileName& name, TString<char> const& text, bool keepName) {
  TFileSelector selector;
  selector.m_kind = TFileSelector::kSaveDialog;
  Prepare(selector, owner, name, ProgramText(kTextTextFilter), keepName ? 0 : kAudioSelectorHelpId);
  selector.m_defaultExtension = "txt";
  if (!selector.Select()) {
    return false;
  }
  TFileName const chosen = Chosen(selector, name);
  // An empty given name binds nothing, so any choice is then accepted. A refused choice does not
  // stop the save: after the message the text is written under the unchanged name.
  if (keepName && !name.IsEmpty() && !SameName(chosen, name)) {
    std::string const given = NarrowName(name);
    std::vector<char> message(std::strlen(ProgramText(kTextSavedUnderGivenName)) + given.size() +
                              1);
    std::snprintf(message.data(), message.size(), ProgramText(kTextSavedUnderGivenName),
                  given.c_str());
    StopMessage(message.data());
  } else {
    name = chosen;
  }
  try {
    // Written beside the old file and put in place only when complete.
    TFile::SaveFile(name, text.c_str(), static_cast<unsigned int>(text.GetLength()), nullptr,
                    false);
  } catch (AException const& e) {
    ReportFailure(e, TReportTime::kNow);
    return false;
  }
  return true;
}
