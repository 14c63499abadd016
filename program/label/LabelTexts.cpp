/*
 * Lists string positions in one array that can be walked by index. A new enumerator must be added
 * here by hand; 2165 to 2172 are casts because the enumeration names only the ends of that run.
 */
#include "program/label/LabelTexts.h"

ELabelText const kNamedLabelTexts[] = {
    kTextLabelTemplateDescription,
    kTextLabelDocumentDescription,
    kTextLabelFileFilter,
    kTextUndoCreateLabelObject,
    kTextUndoChangeLabelObject,
    kTextUndoChangePageLayout,
    kTextCentimetreUnit,
    kTextPictureUnreadable,
    kTextTilePicture,
    static_cast<ELabelText>(2165),
    static_cast<ELabelText>(2166),
    static_cast<ELabelText>(2167),
    static_cast<ELabelText>(2168),
    static_cast<ELabelText>(2169),
    static_cast<ELabelText>(2170),
    static_cast<ELabelText>(2171),
    static_cast<ELabelText>(2172),
    kTextImageFilterAll,
    kTextLabelFront,
    kTextLabelBack,
    kTextLabelDisc,
};
// Computed from the array, so it follows when entries are added.
int const kNamedLabelTextCount = sizeof kNamedLabelTexts / sizeof kNamedLabelTexts[0];
