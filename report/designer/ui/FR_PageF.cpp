#include "report/designer/ui/FR_PageF.h"

#include <QCloseEvent>
#include <QKeyEvent>

TfrPageForm::TfrPageForm(QWidget* designer) : QWidget(designer, Qt::Tool)
{
    setObjectName(QStringLiteral("frPageForm"));
    resize(112, 86);
}

bool TfrPageForm::TranslateKey(int& key, Qt::KeyboardModifiers& modifiers)
{
    if (modifiers == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C: key = Qt::Key_Insert; return true;
        case Qt::Key_X: key = Qt::Key_Delete; modifiers = Qt::ShiftModifier; return true;
        case Qt::Key_V: key = Qt::Key_Insert; modifiers = Qt::ShiftModifier; return true;
        case Qt::Key_A: return false;
        default: break;
        }
    }
    return true;
}

void TfrPageForm::closeEvent(QCloseEvent* event)
{
    // The designer closes it when another page is chosen or the designer goes.
    event->ignore();
}

void TfrPageForm::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!TranslateKey(key, modifiers)) {
        if (OnSelectAll)
            OnSelectAll();
    }
    if (OnKey && OnKey(key, modifiers))
        return;
    QWidget::keyPressEvent(event);
}

void TfrPageForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (OnResized)
        OnResized();
}

void TfrPageForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (OnResized)
        OnResized();
}
