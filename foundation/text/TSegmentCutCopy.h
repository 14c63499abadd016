// One edit of a text: at a position, cut a number of characters and insert a
// text. A list of edits sorted by position (then by order) is applied to a
// source text in one pass by CopyAndMerge.
#ifndef FOUNDATION_TEXT_TSEGMENTCUTCOPY_H
#define FOUNDATION_TEXT_TSEGMENTCUTCOPY_H

#include "foundation/BascorApi.h"
#include "foundation/core/TDoubleList.h"
#include "foundation/text/TString.h"

template <class T> class TFlexList;

template <class T> class BASCOR_API TSegmentCutCopy : public TListElement {
public:
  TSegmentCutCopy();
  TSegmentCutCopy(long position, long cutLength, TString<T> const& text, int order);
  ~TSegmentCutCopy() override;

  // By position, then by order.
  int Compare(TObject const& other, int mode) const override;

  long GetPosition() const { return m_position; }
  long GetCutLength() const { return m_cutLength; }
  TString<T> const& GetText() const { return m_text; }
  int GetOrder() const { return m_order; }

private:
  long m_position;
  long m_cutLength;
  TString<T> m_text;
  int m_order;
};

extern template class TSegmentCutCopy<char>;
extern template class TSegmentCutCopy<unsigned short>;

// source with the edits applied in list order. Cuts and positions beyond the
// end of source stop at its end.
BASCOR_API TString<char> CopyAndMerge(TString<char> const& source,
                                      TFlexList<TSegmentCutCopy<char>> const& edits);
BASCOR_API TString<unsigned short>
CopyAndMerge(TString<unsigned short> const& source,
             TFlexList<TSegmentCutCopy<unsigned short>> const& edits);

#endif
