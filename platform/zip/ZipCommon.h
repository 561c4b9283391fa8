#pragma once
// What the two built-in libraries share: talking to the caller's callback, entry names, file masks.
#include "platform/zip/ZipLibraries.h"

#include <QList>
#include <QRegularExpression>

struct zip;

namespace ZipLibraries {

// Calls the caller's callback and remembers when it asked to stop.
class Reporter {
public:
    Reporter(void* caller, Callback callback) : m_caller(caller), m_callback(callback) {}

    // The record after the call, answers included. After a stop request the callback is not called again.
    CallbackRecord& Call(int action, qint64 value = 0, const QString& text = {}, qint32 flag = 0);
    bool Stopped() const { return m_stopped; }
    void Note(const QString& text) { Call(Message, 0, text); }
    void Skip(const QString& file, SkipReason reason) { Call(Skipped, reason, file); }

private:
    void* m_caller;
    Callback m_callback;
    CallbackRecord m_record;
    bool m_stopped = false;
};

// File masks with "*" and "?", matched against whole names without regard to case; "\" counts as "/".
class MaskMatcher {
public:
    explicit MaskMatcher(const QStringList& masks);
    bool IsEmpty() const { return m_patterns.isEmpty(); }
    bool Matches(const QString& name) const;

private:
    QList<QRegularExpression> m_patterns;
};

// The entry's name as text: UTF-8 when the entry says so, the OEM code page when it was made on MS-DOS, OS/2 or
// Windows, else UTF-8 when the bytes are valid UTF-8 and Windows-1252 otherwise.
QString EntryName(zip* archive, qint64 index);

// libzip's message for an error code.
QString ErrorText(int zipError, int systemError = 0);

bool HasWildcards(const QString& name);

}  // namespace ZipLibraries
