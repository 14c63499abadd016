/*
 * Answers whole-word, line and column questions by scanning the text itself, with one template per
 * question behind the 8-bit and 16-bit overloads.
 */
#include "foundation/text/TextPositions.h"

#include "foundation/text/StringChars.h"

namespace {

template <class T> bool WholeWord(T const* text, long first, long length) {
  if (first > 0 && StringChars::IsWordChar(text[first - 1])) {
    return false;
  }
  // Reads the character just after the range, so a range reaching the end of the text needs its
  // terminator there. At first 0 there is no character before to test.
  return !StringChars::IsWordChar(text[first + length]);
}

template <class T> long LineIndex(T const* text, long length, bool* atLineFeed) {
  long lines = 0;
  for (long i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      ++lines;
    }
  }
  if (atLineFeed) {
    *atLineFeed = text[length] == '\n';
  }
  return lines;
}

template <class T> long OffsetFromStartOfLine(T const* text, long position) {
  long start = position;
  // Stops just after the previous line feed or at 0. In "ab\ncd" position 4 walks back to 3 and
  // gives column 1.
  while (start > 0 && text[start - 1] != '\n') {
    --start;
  }
  return position - start;
}

} // namespace

bool IsWholeWord(char const* text, long first, long length) {
  return WholeWord(text, first, length);
}
bool IsWholeWord(unsigned short const* text, long first, long length) {
  return WholeWord(text, first, length);
}

long FindLineIndex(char const* text, long length, bool* atLineFeed) {
  return LineIndex(text, length, atLineFeed);
}
long FindLineIndex(unsigned short const* text, long length, bool* atLineFeed) {
  return LineIndex(text, length, atLineFeed);
}

long FindOffsetFromStartOfLine(char const* text, long position) {
  return OffsetFromStartOfLine(text, position);
}
long FindOffsetFromStartOfLine(unsigned short const* text, long position) {
  return OffsetFromStartOfLine(text, position);
}
