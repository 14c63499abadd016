// What the colour and font choosers keep between runs: the process's 16
// custom colours, shared by every colour question, and fonts in settings
// groups ("Height", "Weight", "Flags", "Name").
#ifndef FRAMEWORK_DIALOGS_CHOOSERSETTINGS_H
#define FRAMEWORK_DIALOGS_CHOOSERSETTINGS_H

#include "foundation/persistence/TConfig.h"
#include "framework/UvelleApi.h"
#include "framework/graphics/TColor.h"

#include <windows.h>

constexpr int kCustomColorCount = 16;

// The process's table, as the colour chooser shows and updates it.
UVELLE_API TColor* GetCustomColors();
// Group "CustomColors", key "C" at index 0 to 15; a missing value keeps the
// table's entry. The tree's current group is the same afterwards.
UVELLE_API void ReadCustomColors(TConfig& config);
UVELLE_API void WriteCustomColors(TConfig& config);

// Height -8, weight 400, "Small Fonts", proof quality, default character set.
UVELLE_API void InitLogicalFont(LOGFONTA& font);
// With a group, the font is in that group at the index; without, in the
// current group. Missing values give InitLogicalFont's.
UVELLE_API void ReadFont(TConfig& config, char const* group, int index, LOGFONTA& font);
UVELLE_API void WriteFont(TConfig& config, char const* group, int index, LOGFONTA const& font);

#endif
