// The text a copy puts on the clipboard beside the audio: where the copied
// region comes from (file name, first and last frame) in a small XML form
// that other programs read. Joined copies are complete texts one after the
// other.
#ifndef PROGRAM_AUDIO_DOCUMENT_REGIONXML_H
#define PROGRAM_AUDIO_DOCUMENT_REGIONXML_H

#include "foundation/text/TString.h"

#include <cstdint>

class TDocument;

// Clipboard text longer than this is not joined: the new description then
// stands alone.
constexpr unsigned long kRegionJoinLimit = 1024ul * 1024ul;

// range: first and last frame. Empty for an untitled document (with join:
// the clipboard's earlier description alone).
TString<char> BuildRegionXml(TDocument const& document, std::int32_t const* range, bool join);
TString<char> ConcatWithText(TString<char> const& first, char const* second);
// The file name as the description writes it: "&" becomes "&amp;".
TString<char> EscapeRegionFileName(char const* name);

#endif
