#include "report/engine/core/FR_ClassProgress.h"

#include <QCoreApplication>

TfrProgressHook frProgressHook;

void frShowProgressDetail(const QString& text)
{
    if (frProgressHook.SetDetail)
        frProgressHook.SetDetail(text);
}

void frProcessPendingEvents()
{
    if (frProgressHook.ProcessEvents)
        frProgressHook.ProcessEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}
