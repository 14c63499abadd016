/*
 * Keeps one process-wide table of custom colours and carries it, and logical fonts, between memory
 * and a settings tree. The reading and writing functions each record the tree's current group
 * first and return to it on every way out, so callers can mix them with their own moves. Reading
 * starts from defaults and enters a group just when it exists; writing goes down into the group
 * and then stores the values.
 */
#include "framework/dialogs/ChooserSettings.h"

#include <cstring>

namespace {

constexpr int kItalicFlag = 0x1;
constexpr int kUnderlineFlag = 0x2;
constexpr int kStrikeOutFlag = 0x4;

TColor gCustomColors[kCustomColorCount] = {
    TColor(COLORREF(0x0000FF)), TColor(COLORREF(0xFFFF00)), TColor(COLORREF(0x00FF00)),
    TColor(COLORREF(0x000080)), TColor(COLORREF(0xFF0000)), TColor(COLORREF(0x808000)),
    TColor(COLORREF(0xF0FBFF)), TColor(COLORREF(0xC0C0C0)), TColor(COLORREF(0x00FFFF)),
    TColor(COLORREF(0xC0DCC0)), TColor(COLORREF(0x800000)), TColor(COLORREF(0x008000)),
    TColor(COLORREF(0x800080)), TColor(COLORREF(0xA4FFFF)), TColor(COLORREF(0x808080)),
    TColor(COLORREF(0xA4A0A0)),
};

// Puts the tree back where it stood, whatever happens in between.
class TConfigPlace {
public:
  // Must be made before the first move, since it records the group that is current at that moment.
  explicit TConfigPlace(TConfig& config) : m_config(config), m_key(config.GetCurrentKey()) {}
  ~TConfigPlace() { m_config.MoveTo(m_key); }
  TConfigPlace(TConfigPlace const&) = delete;
  TConfigPlace& operator=(TConfigPlace const&) = delete;

private:
  TConfig& m_config;
  TConfigKey* m_key;
};

} // namespace

TColor* GetCustomColors() {
  return gCustomColors;
}

void ReadCustomColors(TConfig& config) {
  TConfigPlace const place(config);
  if (!config.MoveDownIfExist("CustomColors")) {
    return;
  }
  for (int i = 0; i < kCustomColorCount; ++i) {
    unsigned long const value =
        config.GetValue(static_cast<unsigned long>(gCustomColors[i].GetStoredValue()), "C", i);
    gCustomColors[i] = TColor(static_cast<COLORREF>(value));
  }
}

void WriteCustomColors(TConfig& config) {
  TConfigPlace const place(config);
  config.MoveDown("CustomColors");
  for (int i = 0; i < kCustomColorCount; ++i) {
    config.SetValue(static_cast<unsigned long>(gCustomColors[i].GetStoredValue()), "C", i);
  }
}

void InitLogicalFont(LOGFONTA& font) {
  std::memset(&font, 0, sizeof font);
  font.lfHeight = -8;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = PROOF_QUALITY;
  std::strcpy(font.lfFaceName, "Small Fonts");
}

void ReadFont(TConfig& config, char const* group, int index, LOGFONTA& font) {
  // Filled first, so a missing group still leaves a complete font. Character set and quality are
  // not stored and come from here.
  InitLogicalFont(font);
  TConfigPlace const place(config);
  if (group && !config.MoveDownIfExist(group, index)) {
    return;
  }
  font.lfHeight = config.GetValue(-8, "Height");
  font.lfWeight = config.GetValue(FW_NORMAL, "Weight");
  int const flags = config.GetValue(0, "Flags");
  font.lfItalic = (flags & kItalicFlag) ? 1 : 0;
  font.lfUnderline = (flags & kUnderlineFlag) ? 1 : 0;
  font.lfStrikeOut = (flags & kStrikeOutFlag) ? 1 : 0;
  TString<char> const name = config.GetValue("Small Fonts", "Name");
  std::strncpy(font.lfFaceName, name.c_str(), LF_FACESIZE - 1);
  // strncpy adds no terminator when the name has 31 or more characters, so the last of the 32 is
  // set here.
  font.lfFaceName[LF_FACESIZE - 1] = 0;
}

void WriteFont(TConfig& config, char const* group, int index, LOGFONTA const& font) {
  TConfigPlace const place(config);
  if (group) {
    config.MoveDown(group, index);
  }
  config.SetValue(static_cast<int>(font.lfHeight), "Height");
  config.SetValue(static_cast<int>(font.lfWeight), "Weight");
  // An italic, struck-out font gives 1 | 4 = 5, which ReadFont splits with the same masks.
  int const flags = (font.lfItalic ? kItalicFlag : 0) | (font.lfUnderline ? kUnderlineFlag : 0) |
                    (font.lfStrikeOut ? kStrikeOutFlag : 0);
  config.SetValue(flags, "Flags");
  // lfFaceName may fill its 32 characters without a terminator; the extra zero ends the copy.
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, font.lfFaceName, LF_FACESIZE);
  config.SetValue(name, "Name");
}
