#include "framework/dialogs/MessageShowStatus.h"

#include "foundation/files/TFile.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<TMessageShowStatus>& ProcessSet() {
  static std::unique_ptr<TMessageShowStatus> set;
  return set;
}

} // namespace

TMessageShowStatus::TMessageShowStatus(TFileName const& file) : m_file(file) {
  try {
    if (TFile::Exist(m_file, TFile::T_File)) {
      TFile::ReadLines(m_file, m_hidden, true, true);
    }
  } catch (...) {
    // A damaged or unreadable file only means every message shows again.
    m_hidden.Clear();
  }
}

bool TMessageShowStatus::IsShown(char const* key) const {
  for (int i = 0; i < m_hidden.GetCount(); ++i) {
    if (std::strcmp(m_hidden[i].c_str(), key) == 0) {
      return false;
    }
  }
  return true;
}

void TMessageShowStatus::SetShown(char const* key, bool shown) {
  if (!key || !*key || IsShown(key) == shown) {
    return;
  }
  if (shown) {
    for (int i = 0; i < m_hidden.GetCount(); ++i) {
      if (std::strcmp(m_hidden[i].c_str(), key) == 0) {
        m_hidden.Cut(i);
        break;
      }
    }
  } else {
    m_hidden.Append(TString<char>(key));
  }
  try {
    TFile::WriteLines(m_file, m_hidden, false, false);
  } catch (...) {
    // The choice then lasts for this run only; a message box is no place to
    // report a settings file.
  }
}

TMessageShowStatus& TMessageShowStatus::Process() {
  std::unique_ptr<TMessageShowStatus>& set = ProcessSet();
  if (!set) {
    set.reset(new TMessageShowStatus(DefaultFile()));
  }
  return *set;
}

void TMessageShowStatus::ForgetProcess() {
  ProcessSet().reset();
}

TFileName TMessageShowStatus::DefaultFile() {
  return TFileName::CreateApplicationRelative("system\\MessageShowStatus.set");
}
