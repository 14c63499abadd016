// The version texts of a module's file (product name and version, legal
// notice, special build), read once from its version resource, so that the
// about box always agrees with the file's properties.
#ifndef FRAMEWORK_DIALOGS_PROJECTRCVERSION_H
#define FRAMEWORK_DIALOGS_PROJECTRCVERSION_H

#include "foundation/text/TString.h"
#include "framework/UvelleApi.h"

#include <memory>

class TModule;

class UVELLE_API ProjectRCVersion {
public:
  // A null module reads the program file.
  explicit ProjectRCVersion(TModule* module);
  virtual ~ProjectRCVersion();
  ProjectRCVersion(ProjectRCVersion const&) = delete;
  ProjectRCVersion& operator=(ProjectRCVersion const&) = delete;

  // On success the text points into the object (valid while it lives); false
  // when the file has no version resource or no such value.
  bool GetProductName(char*& text);
  bool GetProductVersion(char*& text);
  bool GetCopyright(char*& text);
  bool GetDebug(char*& text);

private:
  bool GetValue(char const* key, char*& text);

  unsigned* m_translation = nullptr;
  std::unique_ptr<unsigned char[]> m_block;
};

// The about box's product line: name, the template's word and the version;
// the name alone when the version is empty.
UVELLE_API TString<char> AboutProductLine(char const* name, char const* word, char const* version);

#endif
