#pragma once
// The class library's frame: a sub-window declared like a form and embedded in windows. Windows tell frames from
// other containers by this class; a frame's hint names it in choosers and menus.
#include <QString>
#include <QWidget>

class TFrame : public QWidget {
    Q_OBJECT
public:
    explicit TFrame(QWidget* parent = nullptr);

    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint) { m_hint = hint; }
    // A number for the program's own use (windows order their frames by it).
    int Tag = 0;

private:
    QString m_hint;
};

// The frame a widget is, or none.
inline TFrame* AsFrame(QObject* object)
{
    return qobject_cast<TFrame*>(object);
}
