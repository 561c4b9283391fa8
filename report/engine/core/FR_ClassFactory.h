#pragma once
// The object factory and the engine's lookups by name: report objects by type code (and class name for
// add-ins), "Object.Property" names, the rotated font of vertical text and the calculation-error message.
#include "platform/Canvas.h"
#include "platform/Exceptions.h"

#include <QString>

class TfrObject;
class TfrView;

// 0 text, 1 picture, 2 band, 3 subreport, 4 line: the built-in classes; 10: the registered add-in class of that
// exact name (EClassNotFound with the accumulated missing-class text when there is none); other codes: none.
// Every object created gets the next ObjectId.
TfrView* frCreateObjectByType(int type, const QString& className);

// The missing-class state (frBuildFailed and frBuildErrorText): names of add-in classes asked for but not
// registered, each followed by a carriage return. The template reader clears it before reading.
void frClearMissingClasses();

struct TfrObjectProperty {
    TfrObject* Object = nullptr;
    QString Property;
};
// "Memo1.Visible", "Page2.Visible" (page 2 of the active report), "Font.Size" (a property of the active object).
// Without a dot the active object and the whole name. The object found has its descriptor list.
TfrObjectProperty frFindObjectProperty(const QString& name);

// A copy of the font turned 90 degrees counter-clockwise (escapement 900).
TFont frCreateRotatedFont(const TFont& font);

// Builds the message of an expression that failed while building (also kept in frBuildErrorText), sets the
// error flag and the active report's StopRequested, which ends the build.
QString frCalcErrorMessage(const QString& errorMessage);
inline QString frCalcErrorMessage(const Exception& error) { return frCalcErrorMessage(error.Message()); }
