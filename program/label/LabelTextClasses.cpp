/*
 * Registers the box text and list classes with makers that each return a new object with an
 * all-zero rectangle, allocated with new.
 */
#include "program/label/LabelObjectFactory.h"
#include "program/label/TLabelBoxText.h"
#include "program/label/TLabelList.h"

namespace {

TLabelObject* MakeBoxText() {
  return new TLabelBoxText(TRect(0, 0, 0, 0));
}

TLabelObject* MakeList() {
  return new TLabelList(TRect(0, 0, 0, 0));
}

} // namespace

void RegisterLabelTextClasses() {
  RegisterLabelObjectClass(kLabelBoxTextClass, MakeBoxText);
  RegisterLabelObjectClass(kLabelListClass, MakeList);
}
