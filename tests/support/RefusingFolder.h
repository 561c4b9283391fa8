#pragma once
// A folder on a disk that refuses to be written, as the teacher's disks do: full (to the last few bytes), read-only,
// or a folder the program may not write in. Full and read-only put a small file system (tmpfs) over the folder,
// holding the files the folder held; that needs the right to mount, and without it Ready() is false and Why() says
// so. A folder that may not be written in loses its write permission, and this thread the capabilities that let
// root write all the same, so that the refusal is the same whoever runs the tests. Everything is put back when the
// object goes.
#include <QDateTime>
#include <QList>
#include <QString>

class RefusingFolder {
public:
    enum Kind { Full, ReadOnly, Denied };

    // `free`: the bytes a full disk keeps free.
    RefusingFolder(const QString& folder, Kind kind, qint64 free = 0);
    ~RefusingFolder();
    RefusingFolder(const RefusingFolder&) = delete;
    RefusingFolder& operator=(const RefusingFolder&) = delete;

    bool Ready() const { return m_why.isEmpty(); }
    QString Why() const { return m_why; }

    // The file in the folder that takes up a full disk's space.
    static QString FillerName();

private:
    bool Mount(qint64 size);
    bool Fill(qint64 free);
    bool Deny();

    QString m_folder;
    QString m_why;
    bool m_mounted = false;
    bool m_denied = false;
    unsigned m_mode = 0;
    quint32 m_effective[2] = {0, 0};  // the capabilities this thread had
};
