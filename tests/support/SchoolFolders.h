#pragma once
// Working folders and school packages as the import's tests and its fuzz target lay them out and compare them.
// Header only, QtCore alone: the fuzz target includes it without the test support library.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <functional>

namespace SchoolFolders {

using Snapshot = QMap<QString, QByteArray>;

// Every entry below a folder, hidden ones too, with its bytes (a link as "-> target", a folder as "/").
inline Snapshot Take(const QString& folder)
{
    Snapshot out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = QDir(folder).relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            out.insert(rel, "-> " + QFile::encodeName(info.symLinkTarget()));
        } else if (info.isDir()) {
            out.insert(rel, "/");
        } else {
            QFile f(info.filePath());
            out.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
        }
    }
    return out;
}

// `folder` emptied and filled with the plain files of `files` (name relative to it, bytes); false when one cannot
// be written.
inline bool Lay(const QString& folder, const Snapshot& files)
{
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile f(folder + u'/' + it.key());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(it.value()) != it.value().size())
            return false;
    }
    return true;
}

// The plain files of a school folder (the demo school's, for one) by name, each passed through `change` when given:
// the entries of a package built from it, or a working folder laid out from it.
inline Snapshot SchoolFiles(const QString& schoolFolder,
                            const std::function<QByteArray(const QString& name, QByteArray data)>& change = {})
{
    Snapshot out;
    const QDir school(schoolFolder);
    for (const QString& name : school.entryList(QDir::Files)) {
        QFile f(school.filePath(name));
        QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        out.insert(name, change ? change(name, std::move(data)) : data);
    }
    return out;
}

}  // namespace SchoolFolders
