/*
 * Gives a new frame a starting size of 320 by 240.
 */
#include "platform/ui/Frame.h"

TFrame::TFrame(QWidget* parent) : QWidget(parent)
{
    resize(320, 240);
}
