#pragma once
// The class library's string list: lines, each with an integer "object" beside it, and "Name=Value" lines read
// and written by name. Names and lines compare without regard to case.
#include <QList>
#include <QString>
#include <QStringList>

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(const QStringList& lines);

    int Count() const { return static_cast<int>(m_lines.size()); }
    bool IsEmpty() const { return m_lines.isEmpty(); }
    void Clear();
    int Add(const QString& text, qint64 object = 0);
    void Delete(int index);
    const QString& Strings(int index) const { return m_lines.at(index); }
    void SetStrings(int index, const QString& text) { m_lines[index] = text; }
    qint64 Objects(int index) const { return m_objects.at(index); }
    void SetObjects(int index, qint64 object) { m_objects[index] = object; }
    // First line equal to `text`, -1 when absent.
    int IndexOf(const QString& text) const;
    const QStringList& Lines() const { return m_lines; }

    // Every line followed by CR LF. Setting splits at CR LF, CR or LF; objects become 0.
    QString Text() const;
    void SetText(const QString& text);

    // "Name=Value" lines: the part before the first "=" is the name.
    QString Names(int index) const;
    int IndexOfName(const QString& name) const;
    // The value of the first line with that name; empty when there is none.
    QString Values(const QString& name) const;
    // Replaces the value of the first line with that name, appends a line when there is none; an empty value
    // deletes the line.
    void SetValues(const QString& name, const QString& value);

private:
    QStringList m_lines;
    QList<qint64> m_objects;
};
