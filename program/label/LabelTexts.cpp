#include "program/label/LabelTexts.h"

ELabelText const kNamedLabelTexts[] = {
    kTextLabelTemplateDescription,
    kTextLabelDocumentDescription,
    kTextLabelFileFilter,
    kTextUndoCreateLabelObject,
    kTextUndoChangeLabelObject,
    kTextUndoChangePageLayout,
    kTextPictureUnreadable,
    kTextLabelFront,
    kTextLabelBack,
    kTextLabelDisc,
};
int const kNamedLabelTextCount = sizeof kNamedLabelTexts / sizeof kNamedLabelTexts[0];
