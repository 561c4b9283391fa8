#pragma once
// Keys for the designer's window tests.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace DsgTests {

// Types the text into the widget as a keyboard would, a key per character (the two halves of one outside the basic
// plane in one key): also the characters the test library's key names do not cover.
inline void Type(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, length);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &release);
        i += length - 1;
    }
}

}  // namespace DsgTests
