#pragma once
// The binary template stream: page records, object frames with their end offsets, the dictionary and the
// report information, as template files, blobs, the stored form data and ".frt" files carry them. The
// operations themselves are members of TfrPage, TfrPages and TfrReport; this unit adds what they share.
#include <QString>

class QIODevice;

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

// Where the object frame being read ends: its offset in a template of version 24 or later, -1 where no frame
// says so (older templates, prepared pages). An object whose record has no length of its own reads up to it.
extern qint64 frObjectFrameEnd;
// Raised by an object that cannot find the end of its record: the stream cannot be read on, the whole
// template is refused (never taken for the failure of one frame that could be skipped).
[[noreturn]] void frTemplateStreamDamaged(QIODevice& stream, const QString& what);
