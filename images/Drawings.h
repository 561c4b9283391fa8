#pragma once
// The pictures of the framework's image library, drawn by this project: command icons, tool-bar glyphs, logos
// and the splash. Each is drawn from vector shapes at the size asked for.
#include <QImage>
#include <QList>
#include <QString>

namespace Drawings {

struct Picture {
    QString name;
    bool icon;            // an icon (several sizes) or a bitmap (one size)
    QList<QImage> sizes;  // one image for a bitmap
};

// Every picture of the library; `version` is printed on the splash.
QList<Picture> All(const QString& version);

// The bitmaps the program carries in itself (the control library's button glyphs), 16-colour pixel drawings.
QList<Picture> ProgramPictures();
// The date edit's button and the calendars' arrows, carried in the program with the others.
QList<Picture> CalendarPictures();

}  // namespace Drawings
