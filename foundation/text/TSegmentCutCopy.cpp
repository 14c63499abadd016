/*
 * Holds single edits of a text and merges a list of them into a new string without changing the
 * source. Compare gives the sort order that Merge relies on: Merge walks the list once and moves
 * only forward through the source.
 */
#include "foundation/text/TSegmentCutCopy.h"

#include "foundation/core/TFlexList.h"

#include <algorithm>

template <class T>
TSegmentCutCopy<T>::TSegmentCutCopy() : m_position(0), m_cutLength(0), m_order(-1) {}

template <class T>
TSegmentCutCopy<T>::TSegmentCutCopy(long position, long cutLength, TString<T> const& text,
                                    int order)
    : m_position(position), m_cutLength(cutLength), m_text(text), m_order(order) {}

template <class T> TSegmentCutCopy<T>::~TSegmentCutCopy() {}

template <class T> int TSegmentCutCopy<T>::Compare(TObject const& other, int) const {
  // The cast is unchecked: other must be an edit of the same character type.
  TSegmentCutCopy const& that = static_cast<TSegmentCutCopy const&>(other);
  if (m_position != that.m_position) {
    return m_position < that.m_position ? -1 : 1;
  }
  return m_order < that.m_order ? -1 : (m_order > that.m_order ? 1 : 0);
}

template class TSegmentCutCopy<char>;
template class TSegmentCutCopy<unsigned short>;

namespace {

// With "abcdef" and the edits (1, cut 2, "X") and (4, cut 0, "Y"), the pieces are a, X, d, Y and
// ef, giving "aXdYef".
template <class T>
TString<T> Merge(TString<T> const& source, TFlexList<TSegmentCutCopy<T>> const& edits) {
  unsigned long const length = source.GetLength();
  TString<T> result{TLength(length)};
  unsigned long copied = 0;
  for (TSegmentCutCopy<T> const* edit : edits) {
    unsigned long const position = static_cast<unsigned long>(
        std::clamp<long>(edit->GetPosition(), 0, static_cast<long>(length)));
    // copied never moves back. An edit that starts inside a stretch already cut repeats no source
    // text; its own cut and insertion take effect from copied on.
    if (position > copied) {
      result.Append(source.c_str() + copied, position - copied);
      copied = position;
    }
    unsigned long const cut = static_cast<unsigned long>(std::max(edit->GetCutLength(), 0L));
    // Limiting the cut to what is left keeps copied within length, so the subtractions cannot
    // wrap.
    copied += std::min(cut, length - copied);
    result.Append(edit->GetText());
  }
  result.Append(source.c_str() + copied, length - copied);
  return result;
}

} // namespace

TString<char> CopyAndMerge(TString<char> const& source,
                           TFlexList<TSegmentCutCopy<char>> const& edits) {
  return Merge(source, edits);
}

TString<unsigned short> CopyAndMerge(TString<unsigned short> const& source,
                                     TFlexList<TSegmentCutCopy<unsigned short>> const& edits) {
  return Merge(source, edits);
}
