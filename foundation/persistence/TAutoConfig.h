// Auto-configuration: static objects register a module's load and save
// functions for its settings; the application runs every entry of one set
// against its preferences tree at start and at exit.
#ifndef FOUNDATION_PERSISTENCE_TAUTOCONFIG_H
#define FOUNDATION_PERSISTENCE_TAUTOCONFIG_H

#include "foundation/BascorApi.h"
#include "foundation/files/TFileName.h"

class TConfig;

class BASCOR_API TAutoConfig {
public:
  typedef void (*TLoadFunction)(TConfig& config, void* data);
  typedef void (*TSaveFunction)(TConfig& config, int param, void* data);
  typedef void (*TFileLoadFunction)(TFileName& file, char const* section, void* data);
  typedef void (*TFileSaveFunction)(TFileName& file, char const* section, void* data);

  // An entry whose settings live in the group section of the tree.
  TAutoConfig(char const* const section, TLoadFunction load, TSaveFunction save, int set,
              void* data);
  // An entry that keeps its settings in a file of its own.
  TAutoConfig(TFileLoadFunction load, TFileSaveFunction save, char const* fileName,
              char const* section, int set, void* data);
  TAutoConfig(TAutoConfig const& other) = default;
  TAutoConfig& operator=(TAutoConfig const& other) = default;
  // Entries stay registered for the life of the program: the registry may
  // still be walked after a static entry has been destroyed only when the
  // program ends, so the destructor leaves the list alone.
  ~TAutoConfig() = default;

  friend BASCOR_API void LoadAllRegisteredConfig(TConfig& config, int set);
  friend BASCOR_API void SaveAllRegisteredConfig(TConfig& config, int param, int set);

private:
  void Register();
  void Run(TConfig& config, bool load, int param);

  char const* m_section;
  TLoadFunction m_load;
  TSaveFunction m_save;
  TFileLoadFunction m_fileLoad;
  TFileSaveFunction m_fileSave;
  void* m_data;
  int m_set;
  TAutoConfig* m_next;
  TFileName m_fileName;
  bool m_isFileEntry;
};

// Runs every registered entry of the set, newest first; an entry that throws
// ends only itself.
BASCOR_API void LoadAllRegisteredConfig(TConfig& config, int set);
BASCOR_API void SaveAllRegisteredConfig(TConfig& config, int param, int set);

#endif
