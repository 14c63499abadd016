// Makes label objects by their class id: the creator of a unit's object list
// when a label file is read, and of the editing commands. Each object kind
// registers one maker; the frames and the shapes are registered here, the
// text kinds by RegisterLabelTextClasses beside them. UI thread only.
#ifndef PROGRAM_LABEL_LABELOBJECTFACTORY_H
#define PROGRAM_LABEL_LABELOBJECTFACTORY_H

#include "program/label/TLabelObject.h"

class TObject;

// A new object of one kind with its defaults and a new id.
typedef TLabelObject* (*TLabelObjectMaker)();

// Null for a class id no kind registered.
TLabelObject* CreateLabelObject(long classId);
// CreateLabelObject as the list creator (TObjectCreator) of a unit.
TObject* CreateLabelObjectForList(long classId, long data);
// Adds or replaces the maker of a class id.
void RegisterLabelObjectClass(long classId, TLabelObjectMaker maker);
bool IsLabelObjectClassRegistered(long classId);

// Registers the text box and the track list (class ids 100 and 104);
// defined beside those classes and called once, before the first object is
// made.
void RegisterLabelTextClasses();

#endif
