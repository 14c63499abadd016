// The label editor's texts in the program's string file, by position.
#ifndef PROGRAM_LABEL_LABELTEXTS_H
#define PROGRAM_LABEL_LABELTEXTS_H

enum ELabelText : int {
  kTextLabelTemplateDescription = 857,
  kTextLabelDocumentDescription = 2042,
  kTextLabelFileFilter = 2043,
  kTextUndoCreateLabelObject = 2062,
  kTextUndoChangeLabelObject = 2063,
  kTextUndoChangePageLayout = 2079,
  kTextCentimetreUnit = 2077,
  kTextPictureUnreadable = 2164,
  kTextTilePicture = 2095,
  // The image chooser's filters, each "{name}Description|patterns", and the
  // item of every picture type.
  kTextImageFilterFirst = 2165,
  kTextImageFilterLast = 2172,
  kTextImageFilterAll = 2174,
  kTextLabelFront = 2046,
  kTextLabelBack = 2047,
  kTextLabelDisc = 2048,
};

// Every named position, for the test that each has its text.
extern ELabelText const kNamedLabelTexts[];
extern int const kNamedLabelTextCount;

#endif
