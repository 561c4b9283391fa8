#pragma once
// The decoration of the program's dialogs: a title and a close button only. Without the customising hint a window
// manager decorates a dialog as it likes, minimise and maximise included.
#include <Qt>

inline Qt::WindowFlags CloseOnlyDialogFlags(Qt::WindowType type = Qt::Dialog)
{
    return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}
