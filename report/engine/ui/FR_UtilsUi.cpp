/*
 * Finds the control under a point by walking down the widget tree, and switches a group of
 * controls between enabled and disabled looks.
 */
#include "report/engine/ui/FR_UtilsUi.h"

#include "platform/Color.h"

#include <QLabel>
#include <QWidget>

QWidget* frFindControlAtPoint(QWidget* parent, const QPoint& point)
{
    if (!parent)
        return nullptr;
    const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Qt stacks later siblings above earlier ones by default, so the backward walk meets the
    // topmost match first.
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        QWidget* child = children[i];
        if (child->isHidden() || child->isWindow() || !child->geometry().contains(point))
            continue;
        // The point is moved into the child's own coordinates: (50, 40) over a child at (30, 10)
        // becomes (20, 30).
        if (QWidget* inner = frFindControlAtPoint(child, point - child->pos()))
            return inner;
        return child;
    }
    return nullptr;
}

void frEnableControls(const QList<QWidget*>& controls, bool enabled)
{
    for (QWidget* control : controls) {
        // Null entries are skipped, so a caller's list may have gaps.
        if (!control)
            continue;
        control->setEnabled(enabled);
        QPalette palette = control->palette();
        if (qobject_cast<QLabel*>(control)) {
            const QColor text = ColorToQColor(enabled ? clWindowText : clGrayText);
            palette.setColor(QPalette::WindowText, text);
            palette.setColor(QPalette::Disabled, QPalette::WindowText, text);
        } else {
            const QColor face = ColorToQColor(enabled ? clWindow : clBtnFace);
            palette.setColor(QPalette::Base, face);
            palette.setColor(QPalette::Disabled, QPalette::Base, face);
        }
        control->setPalette(palette);
    }
}
