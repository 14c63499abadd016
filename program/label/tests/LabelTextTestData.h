// What the text tests share: the interface language for a scope (the default
// face follows it), a fixture with the English interface, and a CD of five
// tracks in a variable set.
#ifndef PROGRAM_LABEL_TESTS_LABELTEXTTESTDATA_H
#define PROGRAM_LABEL_TESTS_LABELTEXTTESTDATA_H

#include "framework/docview/TDocManager.h"
#include "program/label/TUserVariableSet.h"
#include "program/shell/tests/ProgramTestSupport.h"

#include <string>

namespace LabelTextTest {

class TLanguageScope {
public:
  explicit TLanguageScope(int language) : Previous(TDocManager::GetLanguage()) {
    TDocManager::SetLanguage(language);
  }
  ~TLanguageScope() { TDocManager::SetLanguage(Previous); }
  TLanguageScope(TLanguageScope const&) = delete;
  TLanguageScope& operator=(TLanguageScope const&) = delete;

private:
  int Previous;
};

enum : int { kEnglish = 9, kTrackCommentId = 15 };

class TEnglishTest : public ProgramTest::TLanguageFilesTest {
private:
  TLanguageScope English{kEnglish};
};

// Tracks 1 to 5 numbered "n", titled "Track n", lasting "n:00"; track 2
// alone has the comment "Live".
inline TUserVariableSet FiveTracks() {
  using TText = TString<unsigned short>;
  TUserVariableSet set;
  set.AddBuiltInVariables();
  set.SetVariable(kTrackCountId, -1, TText("5").c_str(), 5);
  for (int i = 0; i < 5; ++i) {
    std::string const n = std::to_string(i + 1);
    set.SetVariable(kTrackNumberId, i, TText(n.c_str()).c_str(), i + 1);
    set.SetVariable(kTrackTitleId, i, TText(("Track " + n).c_str()).c_str(), 0);
    set.SetVariable(kTrackLengthId, i, TText((n + ":00").c_str()).c_str(), 0);
  }
  set.SetVariable(kTrackCommentId, 1, TText("Live").c_str(), 0);
  return set;
}

} // namespace LabelTextTest

#endif
