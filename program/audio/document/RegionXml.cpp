/*
 * Builds the XML description of a copied region and, on request, appends it to descriptions
 * already on the clipboard. The earlier text goes first, so a joined text still opens with the
 * declaration and the next copy can join it again. The clipboard is read during the call, so a
 * joining caller must build the text before replacing the clipboard's contents.
 */
#include "program/audio/document/RegionXml.h"

#include "foundation/text/StringUtilities.h"
#include "framework/docview/TDocument.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

char const kDeclaration[] = "<?xml version=\"1\"?>";

bool StartsWithDeclaration(char const* text) {
  std::size_t const n = sizeof kDeclaration - 1;
  for (std::size_t i = 0; i < n; ++i) {
    // Text shorter than the declaration, the empty text included, ends here before anything past
    // its terminator is read.
    if (text[i] == 0)
      return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(kDeclaration[i])))
      return false;
  }
  return true;
}

} // namespace

TString<char> EscapeRegionFileName(char const* name) {
  std::string out;
  for (char const* p = name; *p != 0; ++p) {
    if (*p == '&')
      out += "&amp;";
    else
      out += *p;
  }
  return TString<char>(out.c_str());
}

TString<char> ConcatWithText(TString<char> const& first, char const* second) {
  std::string text(first.c_str(), first.GetLength());
  // A null second text counts as empty.
  text += second != nullptr ? second : "";
  return TString<char>(text.c_str());
}

TString<char> BuildRegionXml(TDocument const& document, std::int32_t const* range, bool join) {
  TString<char> result;
  if (document.GetUntitledIndex() <= 0) {
    TString<char> const name(document.GetFileName(0).GetName().to_astr());
    TString<char> const escaped = EscapeRegionFileName(name.c_str());
    char const* const format = "<?xml version=\"1\"?>\n<qel-xml version=\"1\">\n<region "
                               "id=\"1\">\n<filename>%s</filename>\n<start>%d</start>\n<end>%d</"
                               "end>\n%s%s%s%s</region>\n</qel-xml>\n";
    // The 48 spare bytes cover two numbers of at most 11 characters each and the terminator; the
    // placeholders counted in the format's length add further room.
    std::size_t const size = std::strlen(format) + escaped.GetLength() + 48;
    std::string buffer(size, '\0');
    int const written = std::snprintf(&buffer[0], size, format, escaped.c_str(), int(range[0]),
                                      int(range[1]), "", "", "", "");
    // Cuts the unused tail; a failed print leaves an empty description.
    buffer.resize(written > 0 ? std::size_t(written) : 0);
    result = TString<char>(buffer.c_str());
  }
  if (join) {
    TString<char> const earlier = GetTextFromClipboard();
    // The limit applies to the earlier text alone, so the joined result may be longer than it.
    if (earlier.GetLength() <= kRegionJoinLimit && StartsWithDeclaration(earlier.c_str()))
      result = ConcatWithText(earlier, result.c_str());
  }
  return result;
}
