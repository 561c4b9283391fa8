/*
 * Uses the Qt parent-child relation as the list's only storage of actions.
 */
#include "platform/ui/ActnList.h"

#include <QAction>

void TActionList::Add(QAction* action)
{
    action->setParent(this);
}

QList<QAction*> TActionList::Actions() const
{
    return findChildren<QAction*>(Qt::FindDirectChildrenOnly);
}
