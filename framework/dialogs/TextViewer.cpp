/*
 * Writes lines to a temporary file and passes it to a replaceable viewer function. The atomic
 * pointer to that function is never null, because SetTextViewer stores the system's viewer in
 * place of null.
 */
#include "framework/dialogs/TextViewer.h"

#include "foundation/files/TFile.h"
#include "foundation/system/TSystem.h"

#include <atomic>

namespace {

void SystemViewer(TFileName const& file, bool wait) {
  TSystem::ViewTextFile(file, wait);
}

std::atomic<TTextViewer> Viewer{&SystemViewer};

} // namespace

TFileName GetTextViewerFile(char const* title) {
  // A null or empty title gives Text.txt.
  TString<char> name(title && title[0] ? title : "Text");
  name += ".txt";
  return TFileName(static_cast<unsigned short const*>(TFileName::GetTempPathA()), name.c_str());
}

void ViewTextFile(TArray<TString<char>> const& lines, char const* title, bool wait) {
  TFileName const file = GetTextViewerFile(title);
  TFile::WriteLines(file, lines, false, false);
  Viewer.load()(file, wait);
}

TTextViewer SetTextViewer(TTextViewer viewer) {
  return Viewer.exchange(viewer ? viewer : &SystemViewer);
}
