#pragma once
// The OEM code page of an Italian Windows (850): names and comments of ZIP archives made on MS-DOS and by the
// Windows tools of the school office are stored in it.
#include <QByteArray>
#include <QString>

namespace OemCodePage {
QString Decode(const QByteArray& bytes);
QString Decode(const char* data, qsizetype size);
// A character that code page 850 cannot hold becomes "?".
QByteArray Encode(QStringView text);
}
