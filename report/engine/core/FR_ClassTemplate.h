#pragma once
// The binary template stream: page records, object frames with their end offsets, the dictionary and the
// report information, as template files, blobs, the stored form data and ".frt" files carry them. The
// operations themselves are members of TfrPage, TfrPages and TfrReport; this unit adds what they share.
#include <QString>

// Markers of the template stream's blocks.
enum : quint8 {
    frtmPage = 0xFF,
    frtmDictionary = 0xFE,
    frtmDataManager = 0xFD,
    frtmInformation = 0xFC,
};

// Object type codes above this one mark no object frame.
inline constexpr int frMaxObjectTypeCode = 10;

// The message of a template naming add-in classes that are not registered; `names` each followed by a CR.
QString frMissingClassesMessage(const QString& names);

// The file name with its extension replaced (or added when it has none); `extension` starts with ".".
QString frChangeFileExt(const QString& fileName, const QString& extension);
