/*
 * Turns the two cursor numbers into Qt's hand cursors, others into the arrow.
 */
#include "controls/RXConst.h"

#include <QCursor>

QCursor RxCursor(int cursor)
{
    switch (cursor) {
    case crHand: return QCursor(Qt::PointingHandCursor);
    case crDragHand: return QCursor(Qt::ClosedHandCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}
