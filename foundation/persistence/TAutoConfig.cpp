/*
 * Entries link themselves into one global list as they are constructed, and the load and save
 * functions walk that list, running those whose set number matches. An entry either calls its
 * functions with the configuration tree moved to its section, or hands them its own file name and
 * leaves the tree alone.
 */
#include "foundation/persistence/TAutoConfig.h"

#include "foundation/persistence/TConfig.h"

namespace {
// Constant-initialised, so entries built during static construction find it
// ready whatever the order of the translation units.
TAutoConfig* s_firstEntry = nullptr;
} // namespace

// The section pointer is stored, not copied, so the text must outlive the entry.
TAutoConfig::TAutoConfig(char const* const section, TLoadFunction load, TSaveFunction save, int set,
                         void* data)
    : m_section(section), m_load(load), m_save(save), m_fileLoad(nullptr), m_fileSave(nullptr),
      m_data(data), m_set(set), m_next(nullptr), m_isFileEntry(false) {
  Register();
}

TAutoConfig::TAutoConfig(TFileLoadFunction load, TFileSaveFunction save, char const* fileName,
                         char const* section, int set, void* data)
    : m_section(section), m_load(nullptr), m_save(nullptr), m_fileLoad(load), m_fileSave(save),
      m_data(data), m_set(set), m_next(nullptr), m_fileName(fileName), m_isFileEntry(true) {
  Register();
}

void TAutoConfig::Register() {
  // Pushing at the head means entries registered as A, B, C run as C, B, A.
  m_next = s_firstEntry;
  s_firstEntry = this;
}

void TAutoConfig::Run(TConfig& config, bool load, int param) {
  if (m_isFileEntry) {
    if (load && m_fileLoad) {
      m_fileLoad(m_fileName, m_section, m_data);
    } else if (!load && m_fileSave) {
      m_fileSave(m_fileName, m_section, m_data);
    }
    return;
  }
  TConfigKey* const current = config.GetCurrentKey();
  try {
    // A null or empty section runs the function at the caller's current key.
    if (m_section && *m_section) {
      config.MoveDown(m_section);
    }
    if (load && m_load) {
      m_load(config, m_data);
    } else if (!load && m_save) {
      m_save(config, param, m_data);
    }
  } catch (...) {
    // The callers swallow the exception and go on, so the next entry must find the tree at the
    // same key as this one did.
    config.MoveTo(current);
    throw;
  }
  config.MoveTo(current);
}

void LoadAllRegisteredConfig(TConfig& config, int set) {
  for (TAutoConfig* entry = s_firstEntry; entry; entry = entry->m_next) {
    if (entry->m_set == set) {
      try {
        // The 0 goes unused, since load functions take no param.
        entry->Run(config, true, 0);
      } catch (...) {
        // One module's failing settings must not keep the others from loading.
      }
    }
  }
}

void SaveAllRegisteredConfig(TConfig& config, int param, int set) {
  for (TAutoConfig* entry = s_firstEntry; entry; entry = entry->m_next) {
    if (entry->m_set == set) {
      try {
        entry->Run(config, false, param);
      } catch (...) {
        // One module's failing settings must not keep the others from being saved.
      }
    }
  }
}
