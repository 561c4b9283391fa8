/*
 * Guards that push and pop entries of Qt's stack of override cursors; without a QGuiApplication
 * they do nothing.
 */
#include "platform/Cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace Cursors {

namespace {
bool HaveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
}  // namespace

ScopedOverride::ScopedOverride(Qt::CursorShape shape)
{
    if (!HaveGui())
        return;
    QGuiApplication::setOverrideCursor(QCursor(shape));
    m_set = true;
}

ScopedOverride::~ScopedOverride()
{
    // The application or the override stack may be gone by the time the guard ends, so both are
    // checked again.
    if (!m_set || !HaveGui() || !QGuiApplication::overrideCursor())
        return;
    QGuiApplication::restoreOverrideCursor();
}

ScopedNormal::ScopedNormal()
{
    if (!HaveGui() || !QGuiApplication::overrideCursor())
        return;
    m_saved = new QList<QCursor>;
    // The newest cursor comes off first. Prepending leaves the oldest at the front, so the
    // destructor can set them again from front to back and rebuild the same stack.
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        m_saved->prepend(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

ScopedNormal::~ScopedNormal()
{
    if (!m_saved)
        return;
    if (HaveGui())
        for (const QCursor& cursor : *m_saved)
            QGuiApplication::setOverrideCursor(cursor);
    delete m_saved;
}

Qt::CursorShape Current()
{
    if (!HaveGui())
        return Qt::ArrowCursor;
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

}  // namespace Cursors
